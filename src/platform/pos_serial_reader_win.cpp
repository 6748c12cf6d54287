#include "platform/pos_serial_reader.h"

#include <QElapsedTimer>

#include <algorithm>

#include <windows.h>

namespace {

[[noreturn]] void posSerialFailWin(const QString &devicePath, const char *what)
{
    const DWORD code = GetLastError();
    throw PosSerialException(
        QStringLiteral("%1: %2 (error %3)").arg(devicePath, QLatin1String(what)).arg(code).toStdString());
}

class PosSerialHandle
{
public:
    explicit PosSerialHandle(HANDLE h) : m_h(h) {}
    ~PosSerialHandle()
    {
        if (m_h != INVALID_HANDLE_VALUE)
            CloseHandle(m_h);
    }
    PosSerialHandle(const PosSerialHandle &) = delete;
    PosSerialHandle &operator=(const PosSerialHandle &) = delete;
    HANDLE get() const { return m_h; }

private:
    HANDLE m_h;
};

} // namespace

QByteArray PosSerialReader::readFirstBlockNow(const QString &devicePath, std::chrono::milliseconds limit)
{
    const std::wstring path = devicePath.toStdWString();
    const PosSerialHandle port(
        CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (port.get() == INVALID_HANDLE_VALUE)
        posSerialFailWin(devicePath, "cannot open");

    // A device that takes no time-outs is no port: it is read as a file, whose empty read is its end.
    COMMTIMEOUTS probe{};
    const bool isPort = GetCommTimeouts(port.get(), &probe) != 0;

    QElapsedTimer clock;
    clock.start();
    const auto wait = [&](std::chrono::milliseconds left) -> PosSerialWait {
        if (isPort) {
            // Read time-outs only, no line setting: ReadFile returns as soon as a byte is there,
            // with what has arrived, or empty once what is left of the limit has passed.
            COMMTIMEOUTS timeouts{};
            timeouts.ReadIntervalTimeout = MAXDWORD;
            timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
            timeouts.ReadTotalTimeoutConstant = DWORD(std::clamp<qint64>(left.count(), 1, MAXDWORD - 1));
            if (!SetCommTimeouts(port.get(), &timeouts))
                posSerialFailWin(devicePath, "cannot set the read time-out");
        }
        char buffer[maxBlockBytes];
        DWORD got = 0;
        if (!ReadFile(port.get(), buffer, DWORD(sizeof buffer), &got, nullptr))
            posSerialFailWin(devicePath, "cannot read");
        return {QByteArray(buffer, qsizetype(got)), got == 0 && !isPort};
    };
    return firstBlock(devicePath, limit, wait, [&] { return std::chrono::milliseconds(clock.elapsed()); });
}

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

    // Read time-outs only, no line setting: ReadFile returns as soon as a byte is there, with what
    // has arrived, or empty once the limit passed. A device that is no port keeps its own.
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
    const qint64 ms = std::max<qint64>(1, limit.count());
    timeouts.ReadTotalTimeoutConstant = DWORD(std::min<qint64>(ms, MAXDWORD - 1));
    const bool isPort = SetCommTimeouts(port.get(), &timeouts) != 0;

    QElapsedTimer clock;
    clock.start();
    char buffer[maxBlockBytes];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(port.get(), buffer, DWORD(sizeof buffer), &got, nullptr))
            posSerialFailWin(devicePath, "cannot read");
        if (got > 0)
            return QByteArray(buffer, qsizetype(got));
        if (!isPort || clock.elapsed() >= ms)
            throw PosSerialException(QStringLiteral("%1: nothing arrived in time").arg(devicePath).toStdString());
    }
}

/*
 * Reads a serial device on POSIX systems by giving firstBlock a wait built from poll and read. A
 * small owner closes the descriptor on every way out, exceptions included. Failures carry the
 * path, the failed step and the system's text.
 */
#include "platform/pos_serial_reader.h"

#include <QElapsedTimer>

#include <algorithm>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// Takes the error as an argument, so errno is read before building the text can change it.
[[noreturn]] void posSerialFail(const QString &devicePath, const char *what, int error)
{
    throw PosSerialException(
        QStringLiteral("%1: %2: %3").arg(devicePath, QLatin1String(what), QString::fromLocal8Bit(std::strerror(error)))
            .toStdString());
}

class PosSerialFd
{
public:
    explicit PosSerialFd(int fd) : m_fd(fd) {}
    ~PosSerialFd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor twice.
    PosSerialFd(const PosSerialFd &) = delete;
    PosSerialFd &operator=(const PosSerialFd &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

QByteArray PosSerialReader::readFirstBlockNow(const QString &devicePath, std::chrono::milliseconds limit)
{
    const QByteArray path = devicePath.toLocal8Bit();
    // Not the controlling terminal, and an open that never waits for a modem line.
    const PosSerialFd fd(::open(path.constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0)
        posSerialFail(devicePath, "cannot open", errno);

    QElapsedTimer clock;
    clock.start();
    const auto wait = [&](std::chrono::milliseconds left) -> PosSerialWait {
        pollfd p{fd.get(), POLLIN, 0};
        // At most a minute per wait, which keeps the count within poll's int; firstBlock asks
        // again. With 90000 ms left, the first wait gets 60000.
        const int ready = ::poll(&p, 1, int(std::min<qint64>(left.count(), 60000)));
        if (ready < 0) {
            // A signal cut the wait short; the empty result sends firstBlock back to the time
            // left.
            if (errno == EINTR)
                return {};
            posSerialFail(devicePath, "cannot wait", errno);
        }
        if (ready == 0)
            return {};
        char buffer[maxBlockBytes];
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n > 0)
            return {QByteArray(buffer, qsizetype(n))};
        if (n == 0)
            return {QByteArray(), true};
        // The descriptor does not block, so a read that finds nothing after all counts as an empty
        // wait.
        if (errno == EAGAIN || errno == EINTR)
            return {};
        posSerialFail(devicePath, "cannot read", errno);
    };
    return firstBlock(devicePath, limit, wait, [&] { return std::chrono::milliseconds(clock.elapsed()); });
}

/*
 * Blocks writing to a file by one of two routes, chosen in the constructor: the immutable
 * attribute when the effective user is root on Linux, the permission bits otherwise. m_immutable
 * and m_active record what took effect, and restore() reads them to choose what to undo.
 */
#include "support/read_only_file.h"

#include <QFile>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace {

#ifdef Q_OS_LINUX
// Sets or clears the immutable attribute; an empty text on success, the reason otherwise.
QString setImmutableAttribute(const QString &path, bool on)
{
    // A read-only descriptor is enough for the attribute calls, and O_NONBLOCK keeps the open from
    // waiting on a FIFO.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    int flags = 0;
    QString failure;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
        failure = QString::fromLocal8Bit(std::strerror(errno));
    } else {
        // Only the immutable bit changes; the file's other attributes are written back as they
        // were read.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0)
            failure = QString::fromLocal8Bit(std::strerror(errno));
    }
    ::close(fd);
    return failure;
}
#endif

} // namespace

ReadOnlyFile::ReadOnlyFile(const QString &path)
    : m_path(path)
{
#ifdef Q_OS_LINUX
    if (::geteuid() == 0) {
        const QString failure = setImmutableAttribute(path, true);
        m_immutable = failure.isEmpty();
        m_active = m_immutable;
        if (!m_active)
            m_failure = QStringLiteral("the immutable attribute could not be set: ") + failure;
        // There is no fallback to the mode bits, which would not stop root: a failed attribute
        // leaves the object inactive.
        return;
    }
#endif
    m_active = QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    if (!m_active)
        m_failure = QStringLiteral("the file could not be made read-only");
}

ReadOnlyFile::~ReadOnlyFile()
{
    restore();
}

void ReadOnlyFile::restore()
{
#ifdef Q_OS_LINUX
    if (m_immutable) {
        setImmutableAttribute(m_path, false);
        return;
    }
#endif
    if (m_active)
        QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                          | QFileDevice::ReadOther);
}

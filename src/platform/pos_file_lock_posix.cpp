#include "platform/pos_file_lock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// flock locks belong to the open file, not to the process: a second descriptor of the same
// process conflicts like another process would, and the lock goes with the last descriptor.
struct PosFileLock::Handle
{
    int fd = -1;
};

namespace {

int openFileForLock(const QString &path, int flags)
{
    const QByteArray native = QFile::encodeName(path);
    int fd;
    do {
        fd = ::open(native.constData(), flags | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool fileLockNow(int fd)
{
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

} // namespace

PosFileLock::PosFileLock(QString path, std::unique_ptr<Handle> handle)
    : m_path(std::move(path))
    , m_handle(std::move(handle))
{
}

PosFileLock::~PosFileLock()
{
    if (m_handle && m_handle->fd >= 0) {
        // Removed while still locked: nobody can take the name for a live holder in between.
        ::unlink(QFile::encodeName(m_path).constData());
        ::close(m_handle->fd);
    }
}

std::unique_ptr<PosFileLock> PosFileLock::create(const QString &path)
{
    const int fd = openFileForLock(path, O_RDWR | O_CREAT | O_EXCL);
    if (fd < 0)
        return nullptr;
    struct stat opened{};
    struct stat named{};
    // Another process may have found the new file unlocked and removed it before our lock: the
    // name must still lead to the file we locked.
    if (!fileLockNow(fd) || ::fstat(fd, &opened) != 0 || ::stat(QFile::encodeName(path).constData(), &named) != 0
        || opened.st_ino != named.st_ino || opened.st_dev != named.st_dev) {
        ::close(fd);
        return nullptr;
    }
    auto handle = std::make_unique<Handle>();
    handle->fd = fd;
    return std::unique_ptr<PosFileLock>(new PosFileLock(path, std::move(handle)));
}

bool PosFileLock::isHeld(const QString &path)
{
    const int fd = openFileForLock(path, O_RDONLY);
    if (fd < 0)
        return false;
    const bool free = fileLockNow(fd);
    ::close(fd); // also lets go of our own test lock
    return !free;
}

bool PosFileLock::removeIfFree(const QString &path)
{
    const int fd = openFileForLock(path, O_RDONLY);
    if (fd < 0)
        return errno == ENOENT;
    const bool free = fileLockNow(fd);
    if (free)
        ::unlink(QFile::encodeName(path).constData());
    ::close(fd);
    return free;
}

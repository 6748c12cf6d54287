#include "platform/pos_protected_file.h"

#include "platform/pos_protected_file_form.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString protectedFileErrno(const char *what)
{
    return QString::fromLatin1(what) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

bool protectedFileWriteAll(int fd, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += n;
    }
    return true;
}

} // namespace

bool PosProtectedFile::write(const QString &path, const QByteArray &secret, QString *error)
{
    // mkstemp creates the file with mode 0600 and O_EXCL: it is never readable by anyone else, not
    // even for a moment, and never an existing file or link someone else left.
    QByteArray temp = QFile::encodeName(path) + QByteArrayLiteral(".XXXXXX");
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = protectedFileErrno("create");
        return false;
    }
    const QByteArray content = PosProtectedFileForm::wrap(PosProtectedFileForm::userOnlyMark, secret);
    const bool written = protectedFileWriteAll(fd, content) && ::fsync(fd) == 0;
    const QString failure = written ? QString() : protectedFileErrno("write");
    ::close(fd);
    if (!written || ::rename(temp.constData(), QFile::encodeName(path).constData()) != 0) {
        if (error)
            *error = written ? protectedFileErrno("rename") : failure;
        ::unlink(temp.constData());
        return false;
    }
    return true;
}

std::optional<QByteArray> PosProtectedFile::read(const QString &path)
{
    // Without O_NONBLOCK a FIFO put in the file's place would hold the open until a writer came.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat st{};
    // Only a plain file of this user that nobody else may read or write counts as protected.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0
        || st.st_size > PosProtectedFileForm::maxBytes) {
        ::close(fd);
        return std::nullopt;
    }
    QByteArray content(qsizetype(st.st_size), Qt::Uninitialized);
    qint64 done = 0;
    while (done < content.size()) {
        const ssize_t n = ::read(fd, content.data() + done, size_t(content.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    ::close(fd);
    if (done != content.size())
        return std::nullopt;
    return PosProtectedFileForm::unwrap(PosProtectedFileForm::userOnlyMark, content);
}

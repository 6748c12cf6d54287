#pragma once

#include <QString>

#include <memory>

// A lock on a file that the operating system gives up when its holder ends, however it ends (a
// kill or a power cut included): flock on Linux, LockFileEx on Windows. Whether a holder is alive
// is asked of the lock itself, never of a process id or a time stamp written into the file.
class PosFileLock
{
public:
    ~PosFileLock();

    PosFileLock(const PosFileLock &) = delete;
    PosFileLock &operator=(const PosFileLock &) = delete;

    // Creates the file (which must not exist yet) and locks it, for as long as the returned object
    // lives; it is removed again when the object goes. Null when the file exists or cannot be made.
    static std::unique_ptr<PosFileLock> create(const QString &path);
    // True while some live holder keeps the file locked. A missing or unopenable file has none.
    static bool isHeld(const QString &path);
    // Removes the file when nobody holds it; true when it is gone afterwards.
    static bool removeIfFree(const QString &path);

    QString path() const { return m_path; }

private:
    struct Handle;
    PosFileLock(QString path, std::unique_ptr<Handle> handle);

    QString m_path;
    std::unique_ptr<Handle> m_handle;
};

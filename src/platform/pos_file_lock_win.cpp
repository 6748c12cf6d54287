#include "platform/pos_file_lock.h"

#include <QDir>

#include <windows.h>

// The holder's handle deletes the file when it closes, so a holder that ended, however it
// ended, leaves no file behind; others open it sharing deletion so that this stays possible.
struct PosFileLock::Handle
{
    HANDLE file = INVALID_HANDLE_VALUE;
};

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::wstring lockNativePath(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

bool fileLockNow(HANDLE file)
{
    OVERLAPPED where{};
    return LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &where) != 0;
}

void fileUnlock(HANDLE file)
{
    OVERLAPPED where{};
    UnlockFileEx(file, 0, 1, 0, &where);
}

} // namespace

PosFileLock::PosFileLock(QString path, std::unique_ptr<Handle> handle)
    : m_path(std::move(path))
    , m_handle(std::move(handle))
{
}

PosFileLock::~PosFileLock()
{
    if (m_handle && m_handle->file != INVALID_HANDLE_VALUE)
        CloseHandle(m_handle->file); // unlocks and deletes
}

std::unique_ptr<PosFileLock> PosFileLock::create(const QString &path)
{
    const HANDLE file = CreateFileW(lockNativePath(path).c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return nullptr;
    if (!fileLockNow(file)) {
        CloseHandle(file);
        return nullptr;
    }
    auto handle = std::make_unique<Handle>();
    handle->file = file;
    return std::unique_ptr<PosFileLock>(new PosFileLock(path, std::move(handle)));
}

bool PosFileLock::isHeld(const QString &path)
{
    const HANDLE file = CreateFileW(lockNativePath(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false; // gone, or being deleted because its holder closed it
    const bool free = fileLockNow(file);
    if (free)
        fileUnlock(file);
    CloseHandle(file);
    return !free;
}

bool PosFileLock::removeIfFree(const QString &path)
{
    if (isHeld(path))
        return false;
    return DeleteFileW(lockNativePath(path).c_str()) != 0 || GetLastError() == ERROR_FILE_NOT_FOUND;
}

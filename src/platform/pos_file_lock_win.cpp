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

// Whether the name still leads to the file open as `file`.
bool fileNamedBy(HANDLE file, const std::wstring &name)
{
    const HANDLE named = CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
    if (named == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION ours{};
    BY_HANDLE_FILE_INFORMATION theirs{};
    const bool same = GetFileInformationByHandle(file, &ours) && GetFileInformationByHandle(named, &theirs)
                      && ours.dwVolumeSerialNumber == theirs.dwVolumeSerialNumber
                      && ours.nFileIndexHigh == theirs.nFileIndexHigh && ours.nFileIndexLow == theirs.nFileIndexLow;
    CloseHandle(named);
    return same;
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
    const std::wstring name = lockNativePath(path);
    const HANDLE file = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return nullptr;
    // Another process may have found the new file unlocked and removed it before our lock: the
    // name must still lead to the file we locked.
    if (!fileLockNow(file) || !fileNamedBy(file, name)) {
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
    // Removed through the handle that holds the lock, never by name after the lock is let go: a
    // holder that took the file in between would lose its name.
    const HANDLE file = CreateFileW(lockNativePath(path).c_str(), GENERIC_READ | DELETE, kShareAll, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND;
    bool removed = false;
    if (fileLockNow(file)) {
        FILE_DISPOSITION_INFO dispose{};
        dispose.DeleteFile = TRUE;
        removed = SetFileInformationByHandle(file, FileDispositionInfo, &dispose, DWORD(sizeof dispose)) != 0;
        fileUnlock(file);
    }
    CloseHandle(file);
    return removed;
}

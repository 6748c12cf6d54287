/*
 * Stores a secret on disk as a DPAPI blob inside a marked wrapper, and gets it back. Writing
 * encrypts first, wraps the blob and then replaces the file in one step; reading goes the other
 * way, from a bounded read through the unwrapping to the decryption. One helper serves both
 * directions. Reading reports a failure as an empty optional, writing as false with an optional
 * text.
 */
#include "platform/pos_protected_file.h"

#include "platform/pos_protected_file_form.h"

#include <QFile>
#include <QSaveFile>

#include <windows.h>
#include <dpapi.h>

namespace {

// The bytes protected with DPAPI for the current user: only a process of the same Windows user
// removes the protection again.
std::optional<QByteArray> protectedFileTransform(const QByteArray &in, bool protect)
{
    DATA_BLOB input;
    input.pbData = reinterpret_cast<BYTE *>(const_cast<char *>(in.constData()));
    input.cbData = DWORD(in.size());
    DATA_BLOB output{};
    // With the user interface forbidden, a call that would need a prompt fails instead of waiting
    // for an answer.
    const BOOL ok = protect ? CryptProtectData(&input, L"velmora", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output)
                            : CryptUnprotectData(&input, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output);
    if (!ok)
        return std::nullopt;
    QByteArray result(reinterpret_cast<const char *>(output.pbData), int(output.cbData));
    // After decrypting, the system's buffer holds the plain secret, so it is wiped before
    // LocalFree gives it back to the heap.
    if (!protect)
        SecureZeroMemory(output.pbData, output.cbData);
    LocalFree(output.pbData);
    return result;
}

} // namespace

bool PosProtectedFile::write(const QString &path, const QByteArray &secret, QString *error)
{
    const std::optional<QByteArray> blob = protectedFileTransform(secret, true);
    if (!blob) {
        if (error)
            *error = QStringLiteral("CryptProtectData failed (%1)").arg(GetLastError());
        return false;
    }
    const QByteArray content = PosProtectedFileForm::wrap(PosProtectedFileForm::dpapiMark, *blob);
    // QSaveFile writes to a temporary file and puts it in place of the path on commit, so a failed
    // write leaves the earlier file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

std::optional<QByteArray> PosProtectedFile::read(const QString &path)
{
    // Opened as a handle first, so that only a file on disk is read: a pipe or a device put in its
    // place could keep the read waiting.
    const HANDLE handle = CreateFileW(reinterpret_cast<LPCWSTR>(path.utf16()), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info)
        || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        CloseHandle(handle);
        return std::nullopt;
    }
    // One byte over the limit, so that an oversized file yields more than maxBytes bytes and
    // cannot pass for one that just fits.
    QByteArray content(PosProtectedFileForm::maxBytes + 1, Qt::Uninitialized);
    qsizetype done = 0;
    DWORD n = 0;
    while (done < content.size()
           && ReadFile(handle, content.data() + done, DWORD(content.size() - done), &n, nullptr) && n > 0)
        done += qsizetype(n);
    CloseHandle(handle);
    content.truncate(done);
    const std::optional<QByteArray> blob = PosProtectedFileForm::unwrap(PosProtectedFileForm::dpapiMark, content);
    if (!blob)
        return std::nullopt;
    return protectedFileTransform(*blob, false);
}

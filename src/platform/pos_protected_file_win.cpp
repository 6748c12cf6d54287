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
    const BOOL ok = protect ? CryptProtectData(&input, L"velmora", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output)
                            : CryptUnprotectData(&input, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output);
    if (!ok)
        return std::nullopt;
    QByteArray result(reinterpret_cast<const char *>(output.pbData), int(output.cbData));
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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const std::optional<QByteArray> blob =
        PosProtectedFileForm::unwrap(PosProtectedFileForm::dpapiMark, file.read(PosProtectedFileForm::maxBytes + 1));
    if (!blob)
        return std::nullopt;
    return protectedFileTransform(*blob, false);
}

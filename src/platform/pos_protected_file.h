#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// A small secret in a file that only the current user of this computer can read back: on Windows
// the bytes are protected with DPAPI for the current user; elsewhere the file is the user's alone
// (mode 0600 from the moment it is created, written beside and renamed into place) and carries a
// short mark of its form. Never logs the secret.
class PosProtectedFile
{
public:
    // Replaces the file with the secret. False, with the reason in `error`, when it could not be
    // written; nothing is left behind then.
    static bool write(const QString &path, const QByteArray &secret, QString *error = nullptr);
    // The secret; none when the file is missing, cannot be read, is not the current user's alone
    // or its protection cannot be removed.
    static std::optional<QByteArray> read(const QString &path);
};

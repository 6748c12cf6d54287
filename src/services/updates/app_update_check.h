#pragma once

#include "core/pos_api_client.h"
#include "models/app_update_status.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// Asks the server whether a newer version of the terminal exists. Sent without a bearer token and
// only once; every failure counts as no update, so an unreachable server never blocks the terminal.
// It opens nothing: the screens decide with openableDownloadUrl what they may hand to the system.
class AppUpdateCheck
{
public:
    // The version reported when the platform gives none.
    static inline const QString fallbackVersion = QStringLiteral("0.2.18");

    using VersionSource = std::function<QString()>;

    // Without a source, the application's own version (QCoreApplication::applicationVersion).
    explicit AppUpdateCheck(std::shared_ptr<PosApiClient> client, VersionSource installedVersion = {});

    // The installed version, trimmed; the fallback when it is empty or cannot be read.
    QString installedVersion() const;

    // Never fails.
    QCoro::Task<AppUpdateStatus> check();

    // The download address that may be handed to the system's web handler: trimmed, an absolute
    // http or https address with a host. None for anything else (a blank text, a file, a script, a
    // program's own scheme).
    static std::optional<QUrl> openableDownloadUrl(const std::optional<QString> &address);

private:
    std::shared_ptr<PosApiClient> m_client;
    VersionSource m_installedVersion;
};

#pragma once

#include "core/json.h"

#include <QString>

#include <optional>

// The server's answer to the update check: whether a newer version exists and how urgent it is.
class AppUpdateStatus
{
public:
    // No update: available false, phase "ok", everything else none.
    AppUpdateStatus() = default;
    AppUpdateStatus(bool updateAvailable, QString phase, std::optional<QString> latestVersion,
                    std::optional<QString> downloadUrl, std::optional<QString> message,
                    std::optional<qint64> secondsRemaining, std::optional<QString> forceAfterAt);

    static AppUpdateStatus noUpdate() { return {}; }
    // Texts take the text form of whatever the key holds; "update_available" counts only as the
    // boolean true; "seconds_remaining" is an integer or integer text, else none.
    static AppUpdateStatus fromJson(const Json &answer);

    bool updateAvailable() const { return m_updateAvailable; }
    // As sent: neither trimmed nor lower-cased.
    const QString &phase() const { return m_phase; }
    const std::optional<QString> &latestVersion() const { return m_latestVersion; }
    const std::optional<QString> &downloadUrl() const { return m_downloadUrl; }
    const std::optional<QString> &message() const { return m_message; }
    const std::optional<qint64> &secondsRemaining() const { return m_secondsRemaining; }
    const std::optional<QString> &forceAfterAt() const { return m_forceAfterAt; }

    bool isForced() const { return m_updateAvailable && m_phase == QLatin1String("forced"); }
    bool isGrace() const { return m_updateAvailable && m_phase == QLatin1String("grace"); }

    Json toJson() const;

    bool operator==(const AppUpdateStatus &) const = default;

private:
    bool m_updateAvailable = false;
    QString m_phase = QStringLiteral("ok");
    std::optional<QString> m_latestVersion;
    std::optional<QString> m_downloadUrl;
    std::optional<QString> m_message;
    std::optional<qint64> m_secondsRemaining;
    std::optional<QString> m_forceAfterAt;
};

#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

class PosSecureStore;
class PosPreferences;

// The bearer token of the signed-in user, in memory only. On first use it deletes the token that
// older versions kept on disk, from both stores.
class PosTokenStorage
{
public:
    static inline const QString legacyTokenKey = QStringLiteral("velmora_pos_token");

    // Without stores given, the process-wide ones are used.
    PosTokenStorage(PosSecureStore *secureStore = nullptr, PosPreferences *prefs = nullptr);

    QCoro::Task<std::optional<QString>> getToken();
    QCoro::Task<void> saveToken(std::optional<QString> token);
    // Whether a token is held now (no stores are touched).
    bool hasToken() const { return m_token.has_value(); }

private:
    QCoro::Task<void> clearPersistedOnce();

    PosSecureStore *m_secure;
    PosPreferences *m_prefs;
    std::optional<QString> m_token;
    bool m_legacyCleared = false;
};

/*
 * Keeps a trimmed token in memory and hands it out through coroutines. Reads and saves both pass
 * through a one-time deletion of the copies in the secure store and the preferences.
 */
#include "core/pos_token_storage.h"

#include "platform/pos_preferences.h"
#include "platform/pos_secure_store.h"

PosTokenStorage::PosTokenStorage(PosSecureStore *secureStore, PosPreferences *prefs)
    : m_secure(secureStore)
    , m_prefs(prefs)
{
}

QCoro::Task<void> PosTokenStorage::clearPersistedOnce()
{
    if (m_legacyCleared)
        co_return;
    // Set before the deletions start, so a call that arrives meanwhile neither repeats nor waits.
    m_legacyCleared = true;
    // Each store has its own try, so a failure in the first does not skip the second. The flag is
    // already set, so this object does not repeat a failed deletion.
    try {
        PosSecureStore &secure = m_secure ? *m_secure : PosSecureStore::instance();
        co_await secure.remove(legacyTokenKey);
    } catch (...) {
    }
    try {
        PosPreferences &prefs = m_prefs ? *m_prefs : PosPreferences::instance();
        prefs.remove(legacyTokenKey);
    } catch (...) {
    }
}

QCoro::Task<std::optional<QString>> PosTokenStorage::getToken()
{
    co_await clearPersistedOnce();
    if (!m_token)
        co_return std::nullopt;
    const QString t = m_token->trimmed();
    if (t.isEmpty())
        co_return std::nullopt;
    co_return t;
}

QCoro::Task<void> PosTokenStorage::saveToken(std::optional<QString> token)
{
    co_await clearPersistedOnce();
    if (!token || token->trimmed().isEmpty())
        m_token.reset();
    else
        m_token = token->trimmed();
}

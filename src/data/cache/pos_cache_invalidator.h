#pragma once

#include <QCoroTask>

class PosGlobalCache;

// Maps each event of the application to the cache domains that it makes stale. Created once by
// its cache, and lives inside it.
class PosCacheInvalidator
{
public:
    explicit PosCacheInvalidator(PosGlobalCache &cache)
        : m_cache(cache)
    {
    }

    // Sign-out, also the forced one after an HTTP 401: every domain and every recorded text.
    QCoro::Task<void> onLogout() const;
    // Settings, then every menu, in memory and on disk.
    QCoro::Task<void> onSettingsUpdated() const;
    QCoro::Task<void> onPrintConfigUpdated() const;
    QCoro::Task<void> onDebtAccountsChanged() const;
    QCoro::Task<void> onFloorPlanSaved() const;
    // The menu of every language, in memory and on disk.
    QCoro::Task<void> onLocaleChanged() const;
    QCoro::Task<void> onMenuRefreshRequested() const;

private:
    PosGlobalCache &m_cache;
};

#pragma once

#include <QCoroTask>

#include <memory>

class PosGlobalCache;

// How screens report changes to reference data: each operation goes to the cache's invalidator
// and completes when the cache has finished, disk removals included.
class CacheInvalidationUseCases
{
public:
    explicit CacheInvalidationUseCases(std::shared_ptr<PosGlobalCache> cache)
        : m_cache(std::move(cache))
    {
    }

    QCoro::Task<void> onLogout() const;
    QCoro::Task<void> onSettingsUpdated() const;
    QCoro::Task<void> onPrintConfigUpdated() const;
    QCoro::Task<void> onDebtAccountsChanged() const;
    QCoro::Task<void> onFloorPlanSaved() const;
    QCoro::Task<void> onLocaleChanged() const;
    QCoro::Task<void> onMenuRefreshRequested() const;

private:
    std::shared_ptr<PosGlobalCache> m_cache;
};

/*
 * Passes each reported change on to the matching operation of the cache's invalidator, holding no
 * state but the shared cache. These are plain functions and not coroutines: m_cache is read during
 * the call, and the caller gets the invalidator's own task to await. The cache must not be null.
 */
#include "data/cache/cache_invalidation_use_cases.h"

#include "data/cache/pos_global_cache.h"

QCoro::Task<void> CacheInvalidationUseCases::onLogout() const
{
    return m_cache->invalidator().onLogout();
}

QCoro::Task<void> CacheInvalidationUseCases::onSettingsUpdated() const
{
    return m_cache->invalidator().onSettingsUpdated();
}

QCoro::Task<void> CacheInvalidationUseCases::onPrintConfigUpdated() const
{
    return m_cache->invalidator().onPrintConfigUpdated();
}

QCoro::Task<void> CacheInvalidationUseCases::onDebtAccountsChanged() const
{
    return m_cache->invalidator().onDebtAccountsChanged();
}

QCoro::Task<void> CacheInvalidationUseCases::onFloorPlanSaved() const
{
    return m_cache->invalidator().onFloorPlanSaved();
}

QCoro::Task<void> CacheInvalidationUseCases::onLocaleChanged() const
{
    return m_cache->invalidator().onLocaleChanged();
}

QCoro::Task<void> CacheInvalidationUseCases::onMenuRefreshRequested() const
{
    return m_cache->invalidator().onMenuRefreshRequested();
}

/*
 * Hands each application event to one clearing call of the cache and returns that call's task
 * without awaiting it here, so a caller that needs the copies gone from disk must await the
 * returned task.
 */
#include "data/cache/pos_cache_invalidator.h"

#include "data/cache/pos_global_cache.h"

QCoro::Task<void> PosCacheInvalidator::onLogout() const
{
    return m_cache.clearAll();
}

QCoro::Task<void> PosCacheInvalidator::onSettingsUpdated() const
{
    // clearSettings calls clearMenu(true) itself, so the menus need no call here.
    return m_cache.clearSettings();
}

QCoro::Task<void> PosCacheInvalidator::onPrintConfigUpdated() const
{
    return m_cache.clearPrintConfig();
}

QCoro::Task<void> PosCacheInvalidator::onDebtAccountsChanged() const
{
    return m_cache.clearDebtAccounts();
}

QCoro::Task<void> PosCacheInvalidator::onFloorPlanSaved() const
{
    return m_cache.clearFloorPlan();
}

QCoro::Task<void> PosCacheInvalidator::onLocaleChanged() const
{
    return m_cache.clearMenu(true);
}

QCoro::Task<void> PosCacheInvalidator::onMenuRefreshRequested() const
{
    return m_cache.clearMenu(true);
}

/*
 * Passes reads of reference data on to the shared cache, whose task goes straight back to the
 * caller, so waiting and failures are the cache's own. The force flag travels through unchanged.
 * Two answers come at once, without a task: whether a floor plan is on its way, and whether a
 * polled value changed. The cache must not be null.
 */
#include "data/cache/cached_query_use_cases.h"

#include "data/cache/pos_global_cache.h"
#include "domain/services/pos_cache_domain_hash.h"

// The cache's coroutines hold the cache themselves, so these only pass the call on.

QCoro::Task<PosMenuCatalogEntity> CachedQueryUseCases::getMenuCatalog(bool force) const
{
    return m_cache->getMenuCatalog(force);
}

bool CachedQueryUseCases::floorPlanOnItsWay() const
{
    return m_cache->floorPlanOnItsWay();
}

QCoro::Task<PosFloorPlanEntity> CachedQueryUseCases::getFloorPlan(bool force) const
{
    return m_cache->getFloorPlan(force);
}

QCoro::Task<JsonSnapshot> CachedQueryUseCases::getPrintConfig(bool force) const
{
    return m_cache->getPrintConfig(force);
}

QCoro::Task<PosSettingsEntity> CachedQueryUseCases::getPosSettings(bool force) const
{
    return m_cache->getPosSettings(force);
}

QCoro::Task<PosDebtAccountsEntity> CachedQueryUseCases::getDebtAccountsMeta() const
{
    return m_cache->getDebtAccountsMeta();
}

QCoro::Task<QList<PosDebtAccountEntity>> CachedQueryUseCases::getDebtAccounts() const
{
    return m_cache->getDebtAccounts();
}

QCoro::Task<PosReportEntity> CachedQueryUseCases::getShiftTablesSnapshot() const
{
    return m_cache->getShiftTablesSnapshot();
}

QCoro::Task<void> CachedQueryUseCases::prefetchSettlementContext(bool force) const
{
    return m_cache->prefetchSettlementContext(force);
}

bool CachedQueryUseCases::syncPollSnapshot(const QString &domain, const Json &value) const
{
    // The one call that bypasses m_cache: the comparison is made by PosCacheDomainHash.
    return PosCacheDomainHash::markChanged(domain, value);
}

#pragma once

#include "core/json.h"
#include "core/json_snapshot.h"
#include "domain/entities/pos_debt_accounts_entity.h"
#include "domain/entities/pos_menu_catalog_entity.h"
#include "domain/entities/pos_settings_entity.h"
#include "domain/entities/pos_snapshot_entity.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>

class PosGlobalCache;

// How screens read reference data: each operation is the global cache's operation of the same
// name, over the one cache of the bundle.
class CachedQueryUseCases
{
public:
    explicit CachedQueryUseCases(std::shared_ptr<PosGlobalCache> cache)
        : m_cache(std::move(cache))
    {
    }

    QCoro::Task<PosMenuCatalogEntity> getMenuCatalog(bool force = false) const;
    QCoro::Task<PosFloorPlanEntity> getFloorPlan(bool force = false) const;
    // A read of the floor plan asked for now would take the answer of a fetch on its way.
    bool floorPlanOnItsWay() const;
    QCoro::Task<JsonSnapshot> getPrintConfig(bool force = false) const;
    QCoro::Task<PosSettingsEntity> getPosSettings(bool force = false) const;
    QCoro::Task<PosDebtAccountsEntity> getDebtAccountsMeta() const;
    QCoro::Task<QList<PosDebtAccountEntity>> getDebtAccounts() const;
    QCoro::Task<PosReportEntity> getShiftTablesSnapshot() const;
    QCoro::Task<void> prefetchSettlementContext(bool force = false) const;
    // PosCacheDomainHash::markChanged: true when the value differs from the last one recorded.
    bool syncPollSnapshot(const QString &domain, const Json &value) const;

private:
    std::shared_ptr<PosGlobalCache> m_cache;
};

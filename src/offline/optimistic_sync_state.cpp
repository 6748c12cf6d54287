#include "offline/optimistic_sync_state.h"

#include "offline/entity_sync_scope.h"

OptimisticSyncState &OptimisticSyncState::instance()
{
    static auto *state = new OptimisticSyncState;
    return *state;
}

void OptimisticSyncState::mark(const QString &scopeKey, PosSyncStatus status)
{
    if (status == PosSyncStatus::synced)
        m_states.remove(scopeKey);
    else
        m_states.insert(scopeKey, status);
    emit changed();
}

void OptimisticSyncState::markOrder(const QString &tableKey, PosSyncStatus status)
{
    mark(EntitySyncScope::order(tableKey), status);
}

void OptimisticSyncState::markOrderItem(const QString &tableKey, qint64 lineId)
{
    mark(EntitySyncScope::orderItem(tableKey, lineId), PosSyncStatus::localPending);
}

void OptimisticSyncState::markPayment(const QString &settlementId)
{
    mark(EntitySyncScope::payment(settlementId), PosSyncStatus::localPending);
}

std::optional<PosSyncStatus> OptimisticSyncState::statusOf(const QString &scopeKey) const
{
    const auto it = m_states.constFind(scopeKey);
    if (it == m_states.constEnd())
        return std::nullopt;
    return *it;
}

void OptimisticSyncState::clear()
{
    m_states.clear();
    emit changed();
}

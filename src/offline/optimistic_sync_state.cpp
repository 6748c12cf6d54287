/*
 * Keeps a status per scope key and ties line and payment marks to the queued changes that caused
 * them. A mark records its change in two mirrored maps, so finishing that change finds its keys
 * directly and drops only those no other change still holds.
 */
#include "offline/optimistic_sync_state.h"

#include "offline/entity_sync_scope.h"

OptimisticSyncState &OptimisticSyncState::instance()
{
    // Never deleted, so the reference stays valid while other static objects are destroyed at
    // exit.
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

void OptimisticSyncState::markOrderItem(const QString &tableKey, qint64 lineId, const QString &mutationId)
{
    const QString key = EntitySyncScope::orderItem(tableKey, lineId);
    hold(key, mutationId);
    mark(key, PosSyncStatus::localPending);
}

void OptimisticSyncState::markPayment(const QString &settlementId, const QString &mutationId)
{
    const QString key = EntitySyncScope::payment(settlementId);
    hold(key, mutationId);
    mark(key, PosSyncStatus::localPending);
}

void OptimisticSyncState::hold(const QString &scopeKey, const QString &mutationId)
{
    // Without a change id the mark has no holder: finishMutation cannot remove it, only marking it
    // synced or clear() can.
    if (mutationId.isEmpty())
        return;
    m_holders[scopeKey].insert(mutationId);
    m_heldByChange[mutationId].insert(scopeKey);
}

void OptimisticSyncState::finishMutation(const QString &mutationId)
{
    const QSet<QString> keys = m_heldByChange.take(mutationId);
    bool changedAny = false;
    for (const QString &key : keys) {
        auto it = m_holders.find(key);
        if (it == m_holders.end())
            continue;
        it->remove(mutationId);
        // If changes A and B both marked a line, finishing A leaves B as holder and the mark
        // stays; finishing B removes it, whatever status it has by then.
        if (it->isEmpty()) {
            m_holders.erase(it);
            // The removal stands first because a true changedAny would otherwise short-circuit it
            // and leave later keys marked.
            changedAny = m_states.remove(key) > 0 || changedAny;
        }
    }
    if (changedAny)
        emit changed();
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
    m_holders.clear();
    m_heldByChange.clear();
    emit changed();
}

#include "moc_optimistic_sync_state.cpp"

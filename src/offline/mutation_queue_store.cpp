#include "offline/mutation_queue_store.h"

#include "offline/pos_local_database.h"
#include "offline/pos_sync_events.h"

MutationQueueStore::MutationQueueStore(PosLocalDatabase &db, PosSyncEvents &events)
    : m_db(db)
    , m_events(events)
{
}

MutationQueueStore &MutationQueueStore::instance()
{
    static auto *store = new MutationQueueStore(PosLocalDatabase::instance(), PosSyncEvents::instance());
    return *store;
}

QCoro::Task<void> MutationQueueStore::enqueue(PosMutationRecord record)
{
    return m_db.upsertMutation(std::move(record));
}

QCoro::Task<QList<PosMutationRecord>> MutationQueueStore::loadPending()
{
    return m_db.loadPendingMutations();
}

QCoro::Task<QList<PosMutationRecord>> MutationQueueStore::loadAll()
{
    return m_db.loadAllMutations();
}

QCoro::Task<QSet<QString>> MutationQueueStore::loadPendingTables()
{
    return m_db.loadPendingTableKeys();
}

QCoro::Task<std::optional<PosMutationRecord>> MutationQueueStore::load(QString id)
{
    return m_db.loadMutation(std::move(id));
}

QCoro::Task<bool> MutationQueueStore::markSyncing(QString id)
{
    PosSyncEvents &events = m_events;
    const bool claimed = co_await m_db.claimMutation(std::move(id));
    if (claimed)
        events.notifyQueueChanged();
    co_return claimed;
}

QCoro::Task<PosLocalDatabase::MutationClaim> MutationQueueStore::claim(QString id)
{
    PosSyncEvents &events = m_events;
    PosLocalDatabase::MutationClaim claim = co_await m_db.claimAndLoadMutation(std::move(id));
    if (claim.claimed)
        events.notifyQueueChanged();
    co_return claim;
}

QCoro::Task<void> MutationQueueStore::markSynced(QString id, bool notify)
{
    PosSyncEvents &events = m_events;
    co_await m_db.updateMutationStatus(std::move(id), PosMutationStatus::synced);
    if (notify)
        events.notifyQueueChanged();
}

QCoro::Task<void> MutationQueueStore::markFailed(QString id, QString error)
{
    PosSyncEvents &events = m_events;
    co_await m_db.recordMutationFailure(std::move(id), std::move(error), PosMutationStatus::failed);
    events.notifyQueueChanged();
}

QCoro::Task<void> MutationQueueStore::requeue(QString id)
{
    PosSyncEvents &events = m_events;
    co_await m_db.updateMutationStatus(std::move(id), PosMutationStatus::pending);
    events.notifyQueueChanged();
}

QCoro::Task<void> MutationQueueStore::markForRetry(QString id, QString error)
{
    PosSyncEvents &events = m_events;
    co_await m_db.recordMutationFailure(std::move(id), std::move(error), PosMutationStatus::pending);
    events.notifyQueueChanged();
}

QCoro::Task<void> MutationQueueStore::removeSyncedOlderThan()
{
    return m_db.purgeSyncedOlderThan();
}

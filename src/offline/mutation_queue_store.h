#pragma once

#include "offline/pos_local_database.h"
#include "offline/pos_mutation_record.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

class PosSyncEvents;

// The write-ahead queue of table changes, over the table mutation_queue. Database errors reach
// the caller. The status changes that say so announce a queue change.
class MutationQueueStore
{
public:
    MutationQueueStore(PosLocalDatabase &db, PosSyncEvents &events);

    static MutationQueueStore &instance();

    // Inserts the record, or replaces the row with the same id. No announcement.
    QCoro::Task<void> enqueue(PosMutationRecord record);
    // "pending" and "syncing" rows, oldest first.
    QCoro::Task<QList<PosMutationRecord>> loadPending();
    QCoro::Task<QList<PosMutationRecord>> loadAll();
    // The tables of the pending and syncing rows.
    QCoro::Task<QSet<QString>> loadPendingTables();
    // The row of one mutation as it stands now; none when it is gone.
    QCoro::Task<std::optional<PosMutationRecord>> load(QString id);

    // Claims the row for sending: pending -> syncing in one conditional update. True only when
    // this process got it; false when another sender holds it or it is no longer pending (done
    // meanwhile). Announces a queue change when claimed.
    QCoro::Task<bool> markSyncing(QString id);
    // markSyncing and a read of the row in one call: the row as it is now, claimed or not.
    QCoro::Task<PosLocalDatabase::MutationClaim> claim(QString id);
    QCoro::Task<void> markSynced(QString id, bool notify = true);
    // Status "failed", retry count + 1, the error stored. Announces.
    QCoro::Task<void> markFailed(QString id, QString error);
    // Status "pending"; retry count and error unchanged. Announces.
    QCoro::Task<void> requeue(QString id);
    // A failure to be tried again: status "pending", retry count + 1 and the error, in one
    // statement (what markFailed followed by requeue leaves, without the half-way state).
    // Announces.
    QCoro::Task<void> markForRetry(QString id, QString error);
    // Deletes synced rows older than 7 days. No announcement.
    QCoro::Task<void> removeSyncedOlderThan();

private:
    PosLocalDatabase &m_db;
    PosSyncEvents &m_events;
};

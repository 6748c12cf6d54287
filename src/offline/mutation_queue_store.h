#pragma once

#include "offline/mutation_queue_sql.h"
#include "offline/pos_local_database.h"
#include "offline/pos_mutation_record.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class PosSyncEvents;

// The one door to the write-ahead queue of table changes (table mutation_queue): every query,
// every status change and every "queue changed" announcement goes through here. Database errors
// reach the caller.
//
// Which commits reach the disk before they return: writing a change (the cashier is told it is
// saved), claiming it and keeping the basis its sender read (the mark a send is judged by after a
// power cut: without it the change would go again blind), marking it synced with the snapshot of
// its answer (else a power cut would send again a change the server holds) and recording a
// failure (the attempt count bounds the resends, and a refused change is never sent again).
// Putting back a claimed row that was not sent only has to hold while its process lives: lost
// with the power, it is a row of a sender that is gone, judged before it goes again.
class MutationQueueStore
{
public:
    MutationQueueStore(PosLocalDatabase &db, PosSyncEvents &events);

    static MutationQueueStore &instance();

    PosLocalDatabase &database() const { return m_db; }

    // Inserts the record at the end of the queue, or replaces the row with the same id (which
    // then moves to the end). No announcement.
    QCoro::Task<void> enqueue(PosMutationRecord record);
    // "pending" and "syncing" rows in queue order (the order they were written, whatever the
    // clock said), all of them.
    QCoro::Task<QList<PosMutationRecord>> loadPending();
    // The first `limit` of them: what one pass may send.
    QCoro::Task<QList<PosMutationRecord>> loadPendingWindow(int limit);
    // The ids and tables of the rows a pass may send now (MutationQueueSql::selectSendable): the
    // first `limit` rows of tables that no live sender elsewhere, and none of `busy`, holds, and
    // that are not `waiting`.
    QCoro::Task<QList<MutationQueueSql::OpenHead>> loadSendable(int limit, QSet<QString> busy, QSet<QString> waiting = {});
    QCoro::Task<QList<PosMutationRecord>> loadAll();
    // The tables of the pending and syncing rows.
    QCoro::Task<QSet<QString>> loadPendingTables();
    // The row of one mutation as it stands now; none when it is gone.
    QCoro::Task<std::optional<PosMutationRecord>> load(QString id);

    // A change about to be sent, written in one full commit: the row, at the end of the queue;
    // when `claim` is set and no earlier pending or syncing row touches one of its tables, its
    // claim; and with `snapshot`, its table's snapshot patched as the queued change leaves it.
    // No announcement: announceWaiting() says when it is left to the sync worker.
    struct Written
    {
        bool behind = false; // an earlier change of one of its tables waits
        bool claimed = false;
        qint64 seq = 0; // the row's place in the queue
        std::optional<PosLocalDatabase::SnapshotPatched> snapshot;
    };
    QCoro::Task<Written> write(PosMutationRecord record, bool claim,
                               std::optional<PosLocalDatabase::SnapshotPatch> snapshot = std::nullopt);
    // Wakes the sync worker: a change waits in the queue.
    void announceWaiting();

    // Claims the row for sending: pending -> syncing for this process, or a syncing row whose
    // claimant has ended. True only when this process got it now; false when another sender
    // holds it or it is no longer pending (done meanwhile). markSyncing announces a claim,
    // claim() does not.
    QCoro::Task<bool> markSyncing(QString id);
    QCoro::Task<bool> claim(QString id);
    // Several rows claimed in one commit, each as claim() would, and also when this process
    // claimed it earlier and could not put it back (the caller leaves out every row some part of
    // this process is sending); each comes back as it is now.
    struct Claim
    {
        QString id;
        bool claimed = false;
        std::optional<PosMutationRecord> row;
    };
    QCoro::Task<QList<Claim>> claimBatch(QStringList ids);
    // One row as a pass chose it: claimed as claimBatch claims, but only while it is the version
    // the pass saw (`seq`): a row written again since moved to the end of the queue and waits for
    // a later pass.
    QCoro::Task<Claim> claimSeen(QString id, qint64 seq);
    // The job of claimSeen, for work already on the database thread.
    static Claim claimSeenOn(PosDatabaseConnection &c, const QString &id, qint64 seq);
    // Claimed rows that were not sent go back to pending as they were. No announcement.
    QCoro::Task<void> release(QStringList ids);

    // Sets the status, and the retry count and last error only when given; "syncing" is reached
    // only by a claim. No announcement.
    QCoro::Task<void> updateStatus(QString id, PosMutationStatus status, std::optional<int> retryCount = std::nullopt,
                                   std::optional<QString> lastError = std::nullopt);
    QCoro::Task<void> markSynced(QString id, bool notify = true);

    // The row a sender claimed and sent, as it read it: the status changes below that take it
    // change only that version of the row, and only while this process's claim on it holds. A
    // row written again under the same id while the first version was on its way (a settlement
    // keeps its id) stays queued with its new content, to be sent in turn.
    struct Sent
    {
        QString id;
        qint64 seq = 0;
    };
    QCoro::Task<void> markSynced(Sent row, bool notify = true);
    // The payload of the version `row` of a change this process claimed, with the basis its
    // sender read before it goes out (PosUnansweredChange::inFlight). Fails when the row is no
    // longer claimed here, or the write fails: the change must not go out then.
    QCoro::Task<void> keepBasis(Sent row, Json payload);
    static void keepBasisOn(PosDatabaseConnection &c, const Sent &row, const Json &payload);

    // See markFailed (id) below.
    QCoro::Task<void> markFailed(Sent row, QString error, bool notify = true, bool toldAlready = false);
    // The server refused the change and its own state wins (a conflict rule counts it as done):
    // "synced", never sent again, the error stored, and the refusal kept for the cashier.
    QCoro::Task<void> markOverruled(Sent row, QString error, bool notify = true);
    // markFailed of a change the server refused, and in the same commit its snapshot patch
    // undone (unless the snapshot changed since). Announces. No refusal is kept for later: the
    // caller that sent it shows the refusal at once.
    QCoro::Task<void> markRefused(Sent row, QString error, std::optional<PosLocalDatabase::SnapshotPatch> patch,
                                  std::optional<PosLocalDatabase::SnapshotPatched> patched);
    QCoro::Task<void> requeue(Sent row, bool notify = true);
    // See markForRetry (id) below.
    QCoro::Task<void> markForRetry(Sent row, QString error, bool notify = true, bool tell = false);
    // A change that went out and got no answer, whose outcome what the server holds could not
    // decide: back to "pending", uncounted, with `payload` (the stored payload marked with what it
    // is to be judged against, PosUnansweredChange::marked), so that the next send, of either
    // process and after a restart, judges before it posts. In a full commit; announced unless
    // `notify` is false (a pass that ends on it waits for the server's next answer instead).
    QCoro::Task<void> markUnanswered(Sent row, Json payload, bool notify = true);
    // Such a change whose outcome the server's state, read back, cannot tell (another change came
    // in between): never sent blind, so "synced", with `payload` and the note stored, the table's
    // snapshot written as read back, and a notice kept for the cashier to check the table. No
    // settlement behind it is bound to the order read back. In one full commit; announces.
    QCoro::Task<void> markUncertain(Sent row, Json payload, QString note, std::optional<PosLocalDatabase::SnapshotChange> snapshot);
    // The server holds the change: in one commit the row is marked synced and the table's
    // snapshot written or deleted (a failing snapshot write is logged and leaves the mark). Gives
    // whether the change's table still has pending or syncing rows, read in that commit (the only
    // pending state a delivery changes); none when that read failed (the change is stored all the
    // same).
    QCoro::Task<std::optional<bool>> markDelivered(Sent row, std::optional<PosLocalDatabase::SnapshotChange> snapshot,
                                                   bool notify = false);
    // markDelivered, and in the same commit the claim of the row `nextId` (as claimSeen claims
    // version `nextSeq`), read as it is then: the next row a pass sends, without a commit of its
    // own. The caller holds `nextId` in the in-flight set before this is called, so that every
    // write of that row queued before the hold is seen.
    struct Delivered
    {
        bool nextRead = false; // false when the claim or read failed: the caller claims it itself
        bool nextClaimed = false;
        std::optional<PosMutationRecord> next;
        std::optional<bool> tableStillQueued; // as markDelivered gives it
    };
    QCoro::Task<Delivered> markDeliveredAndClaim(Sent row, std::optional<PosLocalDatabase::SnapshotChange> snapshot, QString nextId,
                                                 qint64 nextSeq);
    // The job of markDeliveredAndClaim, for work already on the database thread (`now` is the
    // time text of the mark).
    static Delivered deliverAndClaimOn(PosDatabaseConnection &c, const Sent &row,
                                       const std::optional<PosLocalDatabase::SnapshotChange> &snapshot, const QString &now,
                                       const QString &nextId, qint64 nextSeq);
    // Status "failed", retry count + 1, the error stored: the change is never sent again. Its
    // refusal is kept for the cashier (loadRefusals) unless `toldAlready`: its sender showed the
    // refusal on the spot.
    QCoro::Task<void> markFailed(QString id, QString error, bool notify = true, bool toldAlready = false);
    // Status "pending"; retry count and error unchanged.
    QCoro::Task<void> requeue(QString id, bool notify = true);
    // A failure to be tried again: status "pending", retry count + 1 and the error, in one
    // statement (what markFailed followed by requeue leaves, without the half-way state). With
    // `tell`, the refusal is kept for the cashier until it is read or the change reaches the
    // server, and told again only with other words.
    QCoro::Task<void> markForRetry(QString id, QString error, bool notify = true, bool tell = false);
    // The changes the server refused whose refusal the cashier has not read yet, in queue order:
    // the ones never sent again, and the ones still to be tried again ("pending" or "syncing").
    QCoro::Task<QList<PosMutationRecord>> loadRefusals();
    // The cashier has read these refusals (each as the version that was shown). No announcement.
    QCoro::Task<void> closeRefusals(QList<Sent> rows);
    // Deletes synced rows older than 7 days (an unread refusal stays). No announcement.
    QCoro::Task<void> removeSyncedOlderThan();
    // removeSyncedOlderThan, then loadPendingTables, in one job: the end of a sync pass wakes
    // the database thread once for both.
    QCoro::Task<QSet<QString>> removeSyncedOlderThanAndLoadPendingTables();

private:
    // One status change of one row (guarded by `sentSeq` when given), then the announcement.
    QCoro::Task<void> change(QString id, std::optional<qint64> sentSeq, PosMutationStatus status, bool countFailure,
                             std::optional<QString> error, bool durable, bool notify,
                             MutationQueueSql::RefusalNotice notice = MutationQueueSql::RefusalNotice::none,
                             std::optional<Json> payload = std::nullopt);

    PosLocalDatabase &m_db;
    PosSyncEvents &m_events;
};

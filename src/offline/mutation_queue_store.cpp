/*
 * Puts each read or status change of the change queue into a job for the database worker and gives
 * the caller a task for its outcome. A change enters by a write, is claimed together with the mark
 * its send is judged by, and leaves the "syncing" state through one of the outcome calls
 * (delivered, failed, retried, requeued and so on). Steps that belong together, such as a status
 * and the table's snapshot, share one transaction. An outcome given as a Sent row (id and seq)
 * touches only the version that was sent, while one given by id alone touches whatever version is
 * stored. Listeners are told only after the job has finished.
 */
#include "offline/mutation_queue_store.h"

#include "core/pos_json_type_error.h"
#include "offline/mutation_queue_sql.h"
#include "offline/pos_local_database.h"
#include "offline/pos_settlement_order.h"
#include "offline/pos_sync_events.h"
#include "offline/pos_unanswered_change.h"

#include <QDebug>

MutationQueueStore::MutationQueueStore(PosLocalDatabase &db, PosSyncEvents &events)
    : m_db(db)
    , m_events(events)
{
}

MutationQueueStore &MutationQueueStore::instance()
{
    // Made on the first call and never deleted, so no destructor of the store runs at exit while
    // other static objects are being torn down.
    static auto *store = new MutationQueueStore(PosLocalDatabase::instance(), PosSyncEvents::instance());
    return *store;
}

void MutationQueueStore::announceWaiting()
{
    // Sends the notification without touching the database. It serves changes made without one:
    // enqueue, write and markDeliveredAndClaim send none themselves, and many outcome calls can be
    // told not to.
    m_events.notifyQueueChanged();
}

// Queues the change without claiming it or patching a snapshot. An id that is queued already is
// replaced and moves to the end with a new seq, so a sender still holding the old seq can no
// longer settle the row.
QCoro::Task<void> MutationQueueStore::enqueue(PosMutationRecord record)
{
    // The row (JSON text, time stamp) is made on the worker, not on the UI thread.
    return m_db.run<void>([record = std::move(record)](PosDatabaseConnection &c) {
        c.inTransaction([&] { MutationQueueSql::insert(c, record); });
    });
}

QCoro::Task<QList<PosMutationRecord>> MutationQueueStore::loadPending()
{
    return m_db.run<QList<PosMutationRecord>>([](PosDatabaseConnection &c) { return MutationQueueSql::selectOpen(c); });
}

QCoro::Task<QList<PosMutationRecord>> MutationQueueStore::loadPendingWindow(int limit)
{
    return m_db.run<QList<PosMutationRecord>>([limit](PosDatabaseConnection &c) { return MutationQueueSql::selectOpen(c, limit); });
}

QCoro::Task<QList<MutationQueueSql::OpenHead>> MutationQueueStore::loadSendable(int limit, QSet<QString> busy, QSet<QString> waiting)
{
    // The sets are captured by value because the job runs later on the worker, when the parameters
    // of this call are gone.
    return m_db.run<QList<MutationQueueSql::OpenHead>>(
        [limit, busy, waiting](PosDatabaseConnection &c) { return MutationQueueSql::selectSendable(c, limit, busy, waiting); });
}

QCoro::Task<QList<PosMutationRecord>> MutationQueueStore::loadAll()
{
    return m_db.run<QList<PosMutationRecord>>([](PosDatabaseConnection &c) { return MutationQueueSql::selectAll(c); });
}

QCoro::Task<QSet<QString>> MutationQueueStore::loadPendingTables()
{
    return m_db.run<QSet<QString>>([](PosDatabaseConnection &c) { return MutationQueueSql::selectOpenTables(c); });
}

QCoro::Task<std::optional<PosMutationRecord>> MutationQueueStore::load(QString id)
{
    return m_db.run<std::optional<PosMutationRecord>>([id](PosDatabaseConnection &c) { return MutationQueueSql::select(c, id); });
}

namespace {

// A claimed change carries, written with its claim, what its send is judged against should it go
// unanswered (PosUnansweredChange::claimedPayload): the server's order of its table as this
// terminal holds it, `known` when the caller has it at hand (the copy a commit just wrote, or
// read before a patch), else read now. Gives the payload with that mark; none when it stays as
// it is.
std::optional<Json> queueStoreClaimedPayload(PosDatabaseConnection &c, const PosMutationRecord &row, bool takenOver, bool readsFirst,
                                             const std::optional<PosLocalDatabase::SnapshotChange> &known)
{
    // The basis is passed as a function, so the snapshot is read only if claimedPayload asks for
    // it.
    return PosUnansweredChange::claimedPayload(row.type(), row.payload(), takenOver, readsFirst, [&] {
        // `order` is a pointer, so "no order" needs an object that outlives the branches below;
        // this shared empty value is never changed.
        static const std::optional<Json> none;
        std::optional<Json> stored;
        const std::optional<Json> *order = &stored;
        bool read = true;
        // A known copy counts only for its own table. When a delivery for table 4 also claims a
        // next row of table 7, the copy of table 4 is passed over and that of table 7 is read from
        // the database.
        if (known && known->tableKey == row.table()) {
            order = &known->order;
        } else {
            // A failed read does not stop the claim. `read` becomes false, so that basis can tell
            // a copy that could not be read from one that does not exist.
            try {
                stored = PosLocalDatabase::readSnapshotUnchecked(c, row.table());
            } catch (const std::exception &e) {
                read = false;
                qWarning() << "MutationQueueStore: the snapshot of table" << row.table() << "was not read:" << e.what();
            }
        }
        // A stored copy that is not a server's order counts as no order, but `read` stays true
        // because the read itself succeeded.
        if (!PosUnansweredChange::isServerOrder(*order))
            order = &none;
        try {
            return PosUnansweredChange::basis(row.type(), row.payload(), *order, read);
        } catch (const PosJsonTypeError &) {
            // A copy the id and quantity rules refuse stands for no copy.
            return PosUnansweredChange::basis(row.type(), row.payload(), std::nullopt, read);
        }
    });
}

// The mark of a row just claimed (queueStoreClaimedPayload), written; `row` becomes the row as it
// is then.
void queueStoreMarkClaimed(PosDatabaseConnection &c, PosMutationRecord &row, bool takenOver, bool readsFirst,
                           const std::optional<PosLocalDatabase::SnapshotChange> &known = std::nullopt)
{
    const std::optional<Json> payload = queueStoreClaimedPayload(c, row, takenOver, readsFirst, known);
    if (!payload)
        return;
    // The stored row and the caller's record get the same payload, so the record can be used
    // afterwards without reading the row again.
    MutationQueueSql::setPayload(c, row.id(), *payload);
    PosMutationRecord::Changes changes;
    changes.payload = *payload;
    row = row.copyWith(changes);
}

// The claim of one row with its mark, in the caller's transaction and in one write: the row is
// read first, so that the mark goes with the claim; the row as it is afterwards. `readsFirst`:
// the claimant is a replay, which reads a table it holds no server copy of before it sends.
MutationQueueStore::Claim queueStoreClaim(PosDatabaseConnection &c, const QString &id, bool takeOwnStrays, std::optional<qint64> seq,
                                          bool readsFirst, const std::optional<PosLocalDatabase::SnapshotChange> &known = std::nullopt)
{
    // There are three outcomes: no row found (only the id is set), a row found but not claimed
    // (the row as it was read), and a claimed row (status syncing, with its mark). A caller must
    // therefore look at `claimed` and not just at whether a row is there.
    MutationQueueStore::Claim one;
    one.id = id;
    const std::optional<MutationQueueSql::ClaimableRow> found = MutationQueueSql::selectClaimable(c, id);
    if (!found)
        return one;
    one.row = found->record;
    bool takenOver = false;
    // `takenOver` is set here and needed by the next step: a row left "syncing" by an earlier
    // sender may already have gone out, which matters for the mark.
    if (!MutationQueueSql::mayClaim(c, *found, takeOwnStrays, seq, &takenOver))
        return one;
    std::optional<Json> payload = queueStoreClaimedPayload(c, found->record, takenOver, readsFirst, known);
    // Writes status and mark only if the row is still the version and claimant read above. When it
    // is not, the row is returned unclaimed and the mark is dropped.
    if (!MutationQueueSql::setClaimed(c, *found, payload))
        return one;
    PosMutationRecord::Changes changes;
    // The result is built from the record read and the values just written, which saves a second
    // read of the row.
    changes.status = PosMutationStatus(PosMutationStatus::syncing);
    if (payload)
        changes.payload = std::move(*payload);
    one.claimed = true;
    one.row = found->record.copyWith(changes);
    return one;
}

} // namespace

QCoro::Task<MutationQueueStore::Written> MutationQueueStore::write(PosMutationRecord record, bool claim,
                                                                  std::optional<PosLocalDatabase::SnapshotPatch> snapshot)
{
    // The time stamp is taken when write is called, not when the worker gets to the job. The row,
    // the snapshot patch and the claim share one transaction, so a patched table cannot be stored
    // without the queued change that explains it.
    return m_db.run<Written>([record = std::move(record), claim, patch = std::move(snapshot), now = m_db.nowText()](PosDatabaseConnection &c) {
        return c.inTransaction([&] {
            Written written;
            written.seq = MutationQueueSql::insert(c, record);
            // This comes after the insert, because the insert gives the row its place. If a row
            // with seq 10 is open at the same table and this one gets seq 11, `behind` is true,
            // the claim below is skipped and the row stays pending until its turn.
            written.behind = MutationQueueSql::hasOpenRowBefore(c, record.id(), PosMutationRecord::touchedTables(record.payload()));
            // The patch is applied even when the change has to wait behind others, so the local
            // copy of the table shows it at once.
            if (patch)
                written.snapshot = PosLocalDatabase::patchSnapshot(c, *patch, now);
            if (claim && !written.behind) {
                // Needs neither a seq nor the taking of strays, as the row was inserted in this
                // same transaction.
                written.claimed = MutationQueueSql::claim(c, record.id());
                if (written.claimed) {
                    // The table as it was before the change's own patch.
                    PosMutationRecord row = record;
                    std::optional<PosLocalDatabase::SnapshotChange> before;
                    // By now the stored snapshot already contains this change. A mark taken from
                    // it would compare the change with itself, so the copy from before the patch
                    // is handed over. Without a written patch `before` stays empty and the stored
                    // copy is read.
                    if (written.snapshot && written.snapshot->written)
                        before = PosLocalDatabase::SnapshotChange{row.table(), written.snapshot->before};
                    queueStoreMarkClaimed(c, row, false, false, before);
                }
            }
            return written;
        });
    });
}

// Leaves rows this connection has already claimed alone, since the caller does not vouch that
// nobody here is sending them. claimBatch and claimSeen do take such strays.
QCoro::Task<bool> MutationQueueStore::claim(QString id)
{
    return m_db.run<bool>([id](PosDatabaseConnection &c) {
        return c.inTransaction([&] { return queueStoreClaim(c, id, false, std::nullopt, false).claimed; });
    });
}

QCoro::Task<bool> MutationQueueStore::markSyncing(QString id)
{
    // Held as a local reference so that the code after the co_await does not go through `this`.
    // The other coroutines here do the same.
    PosSyncEvents &events = m_events;
    const bool claimed = co_await claim(std::move(id));
    if (claimed)
        events.notifyQueueChanged();
    co_return claimed;
}

// Claims all ids in one transaction and gives one result per id, in the order given, including
// those not claimed. As it takes this connection's strays, the ids must not include rows that some
// part of this process is sending.
QCoro::Task<QList<MutationQueueStore::Claim>> MutationQueueStore::claimBatch(QStringList ids)
{
    return m_db.run<QList<Claim>>([ids](PosDatabaseConnection &c) {
        return c.inTransaction(
            [&] {
                QList<Claim> claims;
                for (const QString &id : ids)
                    claims.append(queueStoreClaim(c, id, true, std::nullopt, true));
                return claims;
            });
    });
}

// Claims the row only while it still has the seq the caller saw. If it was seen at seq 12 and has
// since been rewritten as 15, the result is not claimed and the row waits for a later pass.
QCoro::Task<MutationQueueStore::Claim> MutationQueueStore::claimSeen(QString id, qint64 seq)
{
    return m_db.run<Claim>([id, seq](PosDatabaseConnection &c) { return claimSeenOn(c, id, seq); });
}

// The same claim for code that already runs on the worker and holds the connection, so it needs no
// job of its own.
MutationQueueStore::Claim MutationQueueStore::claimSeenOn(PosDatabaseConnection &c, const QString &id, qint64 seq)
{
    return c.inTransaction([&] { return queueStoreClaim(c, id, true, seq, true); });
}

void MutationQueueStore::keepBasisOn(PosDatabaseConnection &c, const Sent &row, const Json &payload)
{
    c.inTransaction(
        [&] {
            // Throws instead of returning quietly, so the caller learns that the row was rewritten
            // or claimed elsewhere and does not go on as if its basis were stored.
            if (!MutationQueueSql::setClaimedPayload(c, row.id, row.seq, payload))
                throw std::runtime_error("the change is no longer claimed here");
        });
}

QCoro::Task<void> MutationQueueStore::keepBasis(Sent row, Json payload)
{
    return m_db.run<void>([row, payload = std::move(payload)](PosDatabaseConnection &c) { keepBasisOn(c, row, payload); });
}

QCoro::Task<void> MutationQueueStore::release(QStringList ids)
{
    return m_db.run<void>([ids](PosDatabaseConnection &c) {
        // The weaker durability is enough here. If this commit were lost, the row would still be
        // "syncing" for a claimant that is gone, and a later claim can take it over.
        c.inTransaction([&] { MutationQueueSql::release(c, ids); }, PosDatabaseConnection::Durability::normal);
    });
}

// Sets the status whatever version of the row is stored, and notifies nobody. A given retry count
// replaces the stored one instead of raising it, in the same transaction as the status.
QCoro::Task<void> MutationQueueStore::updateStatus(QString id, PosMutationStatus status, std::optional<int> retryCount,
                                                   std::optional<QString> lastError)
{
    return m_db.run<void>([id, status, retryCount, lastError](PosDatabaseConnection &c) {
        c.inTransaction([&] {
            MutationQueueSql::setStatus(c, id, status, false, lastError);
            if (retryCount)
                c.exec(QStringLiteral("UPDATE mutation_queue SET retry_count = ? WHERE id = ?"), {*retryCount, id});
        });
    });
}

// Common path of most outcome calls below, which differ only in their arguments. With `sentSeq`, a
// row rewritten meanwhile stays as it is: if seq 12 was sent and the row is now seq 15, nothing
// changes and 15 is still to be sent. The number of rows changed is not passed on, and this case
// is no error.
QCoro::Task<void> MutationQueueStore::change(QString id, std::optional<qint64> sentSeq, PosMutationStatus status, bool countFailure,
                                              std::optional<QString> error, bool durable, bool notify,
                                              MutationQueueSql::RefusalNotice notice, std::optional<Json> payload)
{
    PosSyncEvents &events = m_events;
    // Built before the await: GCC 12 mishandles a lambda made inside a co_await expression.
    std::function<void(PosDatabaseConnection &)> job = [id, sentSeq, status, countFailure, error, durable, notice,
                                                        payload = std::move(payload)](PosDatabaseConnection &c) {
        // Only the non-durable case opens a transaction here, because that is where the weaker
        // durability is asked for.
        if (durable)
            MutationQueueSql::setStatus(c, id, status, countFailure, error, sentSeq, notice, payload);
        else
            c.inTransaction([&] { MutationQueueSql::setStatus(c, id, status, countFailure, error, sentSeq, notice, payload); },
                            PosDatabaseConnection::Durability::normal);
    };
    co_await m_db.run<void>(std::move(job));
    // Reached only when the job succeeded: a failing job throws at the co_await, and no change is
    // announced.
    if (notify)
        events.notifyQueueChanged();
}

// Settles the row by id alone, whatever version is stored. A sender that knows the seq it sent
// uses the overload below, which cannot mark a newer change as synced.
QCoro::Task<void> MutationQueueStore::markSynced(QString id, bool notify)
{
    return change(std::move(id), std::nullopt, PosMutationStatus::synced, false, std::nullopt, true, notify);
}

QCoro::Task<void> MutationQueueStore::markSynced(Sent row, bool notify)
{
    return change(std::move(row.id), row.seq, PosMutationStatus::synced, false, std::nullopt, true, notify);
}

namespace {

// Whether the table of the row `id` still has pending or syncing rows; none when that read failed.
std::optional<bool> queueStoreTableStillQueued(PosDatabaseConnection &c, const QString &id)
{
    // The error is caught here because this runs inside the delivery's transaction, where a
    // failing read would otherwise undo the delivery itself. The empty result means "unknown",
    // which a caller must not take for "nothing queued".
    try {
        return MutationQueueSql::hasOpenRowsAtTableOf(c, id);
    } catch (const std::exception &e) {
        qWarning() << "MutationQueueStore: reading whether table of" << id << "has changes queued failed:" << e.what();
        return std::nullopt;
    }
}

// The commit of MutationQueueStore::markDelivered (with the claim of `next` when given).
MutationQueueStore::Delivered queueStoreDeliver(PosDatabaseConnection &c, const MutationQueueStore::Sent &row,
                                                const std::optional<PosLocalDatabase::SnapshotChange> &change, const QString &now,
                                                const QString &nextId = QString(), qint64 nextSeq = 0)
{
    // The order of steps matters. The sent row is settled first, so it no longer counts as open;
    // then the server's copy is stored, then the next row is claimed, and the table is checked
    // last. A next row claimed at the same table is "syncing" and so still makes
    // `tableStillQueued` true.
    MutationQueueStore::Delivered next;
    c.inTransaction([&] {
        MutationQueueSql::setStatus(c, row.id, PosMutationStatus::synced, false, std::nullopt, row.seq);
        // The server's answer to the version sent is its state, whether or not a newer version
        // of the row waits behind it.
        if (change) {
            PosLocalDatabase::writeSnapshot(c, *change, now);
            // Stays before the claim below, so that the next row is read with whatever this step
            // has stored.
            PosSettlementOrder::bindAfter(c, row.id, row.seq, *change);
        }
        // markDelivered passes no next id, so this block is skipped and the fields about the next
        // row keep their defaults.
        if (!nextId.isEmpty()) {
            // A failing claim or read undoes only itself: the mark above stands.
            const std::exception_ptr failed = c.inSavepoint([&] {
                // The copy just written serves as the basis of a next change of the same table.
                const MutationQueueStore::Claim claim = queueStoreClaim(c, nextId, true, nextSeq, true, change);
                next.nextClaimed = claim.claimed;
                next.next = claim.row;
            });
            // Lets the caller tell a next row that was looked at but could not be claimed
            // (`nextRead` true, `nextClaimed` false) from an attempt that failed.
            next.nextRead = !failed;
            if (failed) {
                // The savepoint undoes the database writes but not these variables, which may
                // already be set when the failure comes. They are cleared so that the result does
                // not report a claim that was rolled back.
                next.nextClaimed = false;
                next.next.reset();
                qWarning() << "MutationQueueStore: claiming the next row failed";
            }
        }
        // Read in the commit: a read transaction of its own would take the lock once more for
        // every change.
        next.tableStillQueued = queueStoreTableStillQueued(c, row.id);
    });
    return next;
}

} // namespace

// Settles the sent version and stores the server's copy in one commit. Gives whether the table
// still has open rows, or none when that could not be read.
QCoro::Task<std::optional<bool>> MutationQueueStore::markDelivered(Sent row, std::optional<PosLocalDatabase::SnapshotChange> snapshot,
                                                                   bool notify)
{
    PosSyncEvents &events = m_events;
    std::function<std::optional<bool>(PosDatabaseConnection &)> job = [row, change = std::move(snapshot),
                                                                       now = m_db.nowText()](PosDatabaseConnection &c) {
        return queueStoreDeliver(c, row, change, now).tableStillQueued;
    };
    const std::optional<bool> stillQueued = co_await m_db.run<std::optional<bool>>(std::move(job));
    if (notify)
        events.notifyQueueChanged();
    co_return stillQueued;
}

// Delivers one row and claims the next in a single commit, which saves a transaction per change
// when a sender works through a queue. It does not notify, so that is left to the caller.
QCoro::Task<MutationQueueStore::Delivered> MutationQueueStore::markDeliveredAndClaim(Sent row,
                                                                                     std::optional<PosLocalDatabase::SnapshotChange> snapshot,
                                                                                     QString nextId, qint64 nextSeq)
{
    // A failing commit throws to the caller as markDelivered's does.
    return m_db.run<Delivered>([row, change = std::move(snapshot), now = m_db.nowText(), nextId, nextSeq](PosDatabaseConnection &c) {
        return deliverAndClaimOn(c, row, change, now, nextId, nextSeq);
    });
}

// For code already on the worker. It has no store object to ask for the time, so the caller passes
// `now`.
MutationQueueStore::Delivered MutationQueueStore::deliverAndClaimOn(PosDatabaseConnection &c, const Sent &row,
                                                                    const std::optional<PosLocalDatabase::SnapshotChange> &snapshot,
                                                                    const QString &now, const QString &nextId, qint64 nextSeq)
{
    return queueStoreDeliver(c, row, snapshot, now, nextId, nextSeq);
}

// Raises the retry count and leaves the row "failed", which senders do not pick up. With
// `toldAlready` no notice is kept, as the cashier has heard of the refusal.
QCoro::Task<void> MutationQueueStore::markFailed(QString id, QString error, bool notify, bool toldAlready)
{
    return change(std::move(id), std::nullopt, PosMutationStatus::failed, true, std::move(error), true, notify, toldAlready ? MutationQueueSql::RefusalNotice::none : MutationQueueSql::RefusalNotice::keep);
}

QCoro::Task<void> MutationQueueStore::markFailed(Sent row, QString error, bool notify, bool toldAlready)
{
    return change(std::move(row.id), row.seq, PosMutationStatus::failed, true, std::move(error), true, notify, toldAlready ? MutationQueueSql::RefusalNotice::none : MutationQueueSql::RefusalNotice::keep);
}

// The row ends as synced, so it is not sent again and no retry is counted, yet the error and its
// notice stay. The clean-up therefore keeps the row until closeRefusals ends the notice.
QCoro::Task<void> MutationQueueStore::markOverruled(Sent row, QString error, bool notify)
{
    return change(std::move(row.id), row.seq, PosMutationStatus::synced, false, std::move(error), true, notify,
                  MutationQueueSql::RefusalNotice::keep);
}

QCoro::Task<QList<PosMutationRecord>> MutationQueueStore::loadRefusals()
{
    return m_db.run<QList<PosMutationRecord>>([](PosDatabaseConnection &c) { return MutationQueueSql::selectRefusals(c); });
}

// Each row goes with the seq that was shown. If the cashier read the refusal of seq 20 and the
// change was then rewritten as 24 and refused again, closing 20 leaves the notice of 24 in place.
QCoro::Task<void> MutationQueueStore::closeRefusals(QList<Sent> rows)
{
    QList<std::pair<QString, qint64>> shown;
    for (const Sent &row : rows)
        shown.append({row.id, row.seq});
    return m_db.run<void>([shown](PosDatabaseConnection &c) { c.inTransaction([&] { MutationQueueSql::closeRefusals(c, shown); }); });
}

// Marks the sent version failed and takes its patch back out of the local snapshot in one commit,
// so the table does not go on showing a change the server refused.
QCoro::Task<void> MutationQueueStore::markRefused(Sent row, QString error, std::optional<PosLocalDatabase::SnapshotPatch> patch,
                                                   std::optional<PosLocalDatabase::SnapshotPatched> patched)
{
    PosSyncEvents &events = m_events;
    std::function<void(PosDatabaseConnection &)> job = [row, error, patch = std::move(patch), patched = std::move(patched),
                                                        now = m_db.nowText()](PosDatabaseConnection &c) {
        c.inTransaction([&] {
            // No notice is asked for here, so this refusal will not appear in loadRefusals.
            MutationQueueSql::setStatus(c, row.id, PosMutationStatus::failed, true, error, row.seq);
            // Undoing needs both the patch and the result it had when it was applied; with either
            // missing, the snapshot is left alone.
            if (patch && patched)
                PosLocalDatabase::undoSnapshotPatch(c, *patch, *patched, now);
        });
    };
    co_await m_db.run<void>(std::move(job));
    events.notifyQueueChanged();
}

// Puts the row back as if it had not been tried: no retry counted, no error given, and the mark of
// its claim dropped. Not durable, for the same reason as release.
QCoro::Task<void> MutationQueueStore::requeue(QString id, bool notify)
{
    return change(std::move(id), std::nullopt, PosMutationStatus::pending, false, std::nullopt, false, notify);
}

QCoro::Task<void> MutationQueueStore::requeue(Sent row, bool notify)
{
    return change(std::move(row.id), row.seq, PosMutationStatus::pending, false, std::nullopt, false, notify);
}

// Unlike requeue, this counts a failed try and stores the error durably. With `tell`, a refusal
// repeated in words the cashier has already read raises no new notice.
QCoro::Task<void> MutationQueueStore::markForRetry(QString id, QString error, bool notify, bool tell)
{
    return change(std::move(id), std::nullopt, PosMutationStatus::pending, true, std::move(error), true, notify,
                  tell ? MutationQueueSql::RefusalNotice::keepNewWords : MutationQueueSql::RefusalNotice::none);
}

QCoro::Task<void> MutationQueueStore::markForRetry(Sent row, QString error, bool notify, bool tell)
{
    return change(std::move(row.id), row.seq, PosMutationStatus::pending, true, std::move(error), true, notify,
                  tell ? MutationQueueSql::RefusalNotice::keepNewWords : MutationQueueSql::RefusalNotice::none);
}

// The row goes back to pending with the given payload. Passing it is what keeps the mark: without
// a payload a pending row loses it, and the next send could not be judged against the state before
// this one. No retry is counted.
QCoro::Task<void> MutationQueueStore::markUnanswered(Sent row, Json payload, bool notify)
{
    return change(std::move(row.id), row.seq, PosMutationStatus::pending, false, std::nullopt, true, notify,
                  MutationQueueSql::RefusalNotice::none, std::move(payload));
}

QCoro::Task<void> MutationQueueStore::markUncertain(Sent row, Json payload, QString note,
                                                     std::optional<PosLocalDatabase::SnapshotChange> snapshot)
{
    PosSyncEvents &events = m_events;
    std::function<void(PosDatabaseConnection &)> job = [row, payload = std::move(payload), note, change = std::move(snapshot),
                                                        now = m_db.nowText()](PosDatabaseConnection &c) {
        c.inTransaction([&] {
            // Ends as synced so that the change is not sent a second time, while the note is kept
            // as a notice for the cashier and the payload is stored with it.
            MutationQueueSql::setStatus(c, row.id, PosMutationStatus::synced, false, note, row.seq,
                                        MutationQueueSql::RefusalNotice::keep, payload);
            // The order read back may be anyone's: a settlement queued behind names no order it
            // did not name before, and is set aside when its turn comes.
            if (change)
                PosLocalDatabase::writeSnapshot(c, *change, now);
        });
    };
    co_await m_db.run<void>(std::move(job));
    events.notifyQueueChanged();
}

QCoro::Task<void> MutationQueueStore::removeSyncedOlderThan()
{
    // Seven days before the database's clock: 7 * 24 * 3600 * 1000 = 604800000 ms. At noon on the
    // 15th, synced rows written before noon on the 8th go, except those with an open notice.
    const QString cutoff = m_db.timeText(m_db.now().addMSecs(-qint64(7) * 24 * 3600 * 1000));
    return m_db.run<void>([cutoff](PosDatabaseConnection &c) { MutationQueueSql::deleteSyncedBefore(c, cutoff); });
}

QCoro::Task<QSet<QString>> MutationQueueStore::removeSyncedOlderThanAndLoadPendingTables()
{
    const QString cutoff = m_db.timeText(m_db.now().addMSecs(-qint64(7) * 24 * 3600 * 1000));
    // One job does both, which saves a second trip to the worker. The clean-up deletes only synced
    // rows, so it cannot change which tables count as open.
    return m_db.run<QSet<QString>>([cutoff](PosDatabaseConnection &c) {
        MutationQueueSql::deleteSyncedBefore(c, cutoff);
        return MutationQueueSql::selectOpenTables(c);
    });
}

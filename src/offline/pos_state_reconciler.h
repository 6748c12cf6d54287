#pragma once

#include "core/json.h"
#include "domain/entities/pos_table_order_entity.h"
#include "offline/pos_local_database.h"
#include "offline/pos_mutation_record.h"
#include "offline/pos_mutation_type.h"

#include <QCoroTask>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class MutationQueueStore;
class PosSyncEvents;

// Keeps the local order snapshot of every table this terminal works on (the server's last order
// with the queued changes applied on top), builds the optimistic order that answers a queued
// change, merges server answers, and knows which tables still have changes in the queue.
class PosStateReconciler
{
public:
    using FetchTableOrder = std::function<QCoro::Task<PosTableOrderEntity>(QString tableKey)>;

    PosStateReconciler(PosLocalDatabase &db, MutationQueueStore &store, PosSyncEvents &events);

    static PosStateReconciler &instance();

    // Recomputes the tables with pending or syncing mutations; the set is replaced in one step.
    QCoro::Task<void> refreshPendingTables();
    // The same, with the set read in a job of the caller's (the sync worker's end of a pass).
    void setPendingTables(QSet<QString> tables) { m_pendingTables = std::move(tables); }
    // From memory: the order applier asks on every applied order.
    bool hasPendingMutationsForTable(const QString &tableKey) const { return m_pendingTables.contains(tableKey); }
    QSet<QString> pendingTables() const { return m_pendingTables; }

    // Stores the entity's order as the table's snapshot; a missing or finished order clears it.
    QCoro::Task<void> saveSnapshot(QString tableKey, PosTableOrderEntity entity);
    // Deletes the snapshot and forgets the table as pending until the next refresh.
    QCoro::Task<void> clearSnapshot(QString tableKey);

    // The queued (or accepted-for-later) answer with "offline_queued" true, the optimistic "order"
    // built from the table's snapshot and "sync_status" "local_pending".
    QCoro::Task<Json> wrapOfflineResponse(Json payload, Json answer, PosMutationType kind);
    // What the change does to its table's snapshot, for the commit that queues it: the optimistic
    // order wrapOfflineResponse builds. Draws the optimistic line ids it needs now.
    QCoro::Task<PosLocalDatabase::SnapshotPatch> snapshotPatch(Json payload, PosMutationType kind);
    // The answer wrapped around the optimistic order that snapshotPatch made, as
    // wrapOfflineResponse wraps it; the table counts as pending from now on, unless the change
    // settles it.
    Json wrapQueued(const Json &payload, Json answer, PosMutationType kind, Json order);
    // A server answer to a sent mutation: its order becomes the table's snapshot (a finished one,
    // or one that does not read, clears it), then the table is announced as reconciled.
    QCoro::Task<void> mergeFromReplay(PosMutationRecord record, std::optional<Json> answer);
    // What a delivered change leaves as its table's snapshot, written by the queue store in the
    // commit that marks the change synced: the answer's order, none (deleted) for a finished one
    // or one that does not read; nothing at all when the answer holds no order. A move's target
    // order ("to_order" of the table "to_table_id") is kept or cleared by the same rules. Never
    // throws.
    static std::optional<PosLocalDatabase::SnapshotChange> snapshotOf(const PosMutationRecord &record, const Json &answer);
    // After that commit: whether the change's table still has changes queued (when that could be
    // read; no other table's pending state changes with it), and the table announced as
    // reconciled.
    void delivered(const PosMutationRecord &record, std::optional<bool> tableStillQueued);
    // Refetches every pending table; a table that fails is skipped.
    QCoro::Task<void> reconcileOnResume(FetchTableOrder fetch);
    // The server's order of one table becomes its snapshot, and the table is announced as
    // reconciled; a failed fetch is logged and leaves the snapshot as it was (false). When the
    // server has no order for the table the snapshot stays, unless `dropWithoutOrder`.
    QCoro::Task<bool> refetchTable(QString tableKey, FetchTableOrder fetch, bool dropWithoutOrder = false);

    // The next optimistic line id: negative, below every id in the stored snapshots, never
    // repeated in the process.
    QCoro::Task<qint64> nextOptimisticLineId();
    // Reads the stored snapshots once, so that takeOptimisticLineId starts below every id they
    // hold; later calls return at once.
    QCoro::Task<void> primeOptimisticLineIds();
    bool optimisticLineIdsPrimed() const { return m_lineIdsPrimed; }
    // The next optimistic line id without waiting: the same counter as nextOptimisticLineId.
    // Before priming it counts down from −1 (−2 first).
    qint64 takeOptimisticLineId();

    // The table's stored order snapshot, or none.
    QCoro::Task<std::optional<Json>> loadSnapshot(QString tableKey);
    // Where this reconciler announces reconciled tables.
    PosSyncEvents &events() const { return m_events; }

    // Pure patches, exposed for the engine's tests and the flows.
    static Json emptyOrder(const QString &tableKey);
    // A line the queue's patch put on a table's copy for an item of an addition not yet on the
    // server: it carries no name or price of its own, and no kitchen mark.
    static bool isQueuedAdditionLine(const Json &line);
    static Json kitchenDispatchPatch(Json order);
    static bool isFinishedOrder(const Json &order);

private:
    QCoro::Task<void> storeOrder(QString tableKey, Json order);
    // What a server answer leaves as its table's snapshot: nothing changes when it holds no order
    // (`changes` false); else its order, or none (deleted) for a finished one or one that does not
    // read. Never throws.
    struct AnswerCopy
    {
        bool changes = false;
        std::optional<Json> order;
    };
    static AnswerCopy answerCopy(const PosMutationRecord &record, const std::optional<Json> &answer);
    // An order answered for a table, as its copy (a kitchen send's lines marked sent when
    // `dispatched`): none for a finished order or one that does not read. Never throws.
    static std::optional<Json> copyOf(Json order, const QString &tableKey, bool dispatched);
    // The change applied to the order; an addition takes its line ids from `lineIds`, in turn.
    static Json patchedOrder(Json order, const Json &payload, PosMutationType kind, const QList<qint64> &lineIds);
    static Json wrapped(Json answer, Json order);
    QCoro::Task<QList<qint64>> drawLineIds(const Json &payload, PosMutationType kind);

    PosLocalDatabase &m_db;
    MutationQueueStore &m_store;
    PosSyncEvents &m_events;
    QSet<QString> m_pendingTables;
    std::optional<qint64> m_lastLineId;
    bool m_lineIdsPrimed = false;
};

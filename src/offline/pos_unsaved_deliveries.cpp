/*
 * Holds marks the database would not take and writes them later from a single background
 * coroutine. The keep functions append an entry to one list and start the writer unless it is
 * running; the entry's filled fields tell the writer which store call to make. The writer works
 * from the front and moves on only after a successful write, so a failing entry delays those
 * behind it. After a write it releases the id, then announces the change and the waiting queue.
 */
#include "offline/pos_unsaved_deliveries.h"

#include "core/pos_detached.h"
#include "offline/optimistic_sync_state.h"
#include "offline/pos_state_reconciler.h"

#include <QCoroTimer>
#include <QDebug>
#include <QPointer>

PosUnsavedDeliveries::PosUnsavedDeliveries(MutationQueueStore &store, PosStateReconciler &reconciler, OptimisticSyncState &syncState,
                                           QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_reconciler(reconciler)
    , m_syncState(syncState)
{
}

// Entries still in the list go unwritten and their holds go with them; a suspended writeKept()
// notices through its QPointer.
PosUnsavedDeliveries::~PosUnsavedDeliveries() = default;

void PosUnsavedDeliveries::keep(PosMutationRecord record, MutationQueueStore::Sent sent,
                                std::optional<PosLocalDatabase::SnapshotChange> snapshot,
                                std::unique_ptr<MutationInflightRegistry::Hold> hold)
{
    qWarning().noquote() << QStringLiteral("PosUnsavedDeliveries: %1 %2 reached the server; its mark waits for the database")
                                .arg(record.type().wireName(), record.id());
    // With refusal, unanswered and unsent all left empty, writeKept() takes its last branch and
    // marks the change delivered.
    m_kept.push_back(Kept{std::move(record), std::move(sent), std::move(snapshot), std::move(hold), {}, {}, {}, {}});
    startWriting();
}

void PosUnsavedDeliveries::keepRefusal(PosMutationRecord record, MutationQueueStore::Sent sent, QString error,
                                       PosLocalDatabase::SnapshotPatch patch, PosLocalDatabase::SnapshotPatched patched,
                                       std::unique_ptr<MutationInflightRegistry::Hold> hold)
{
    qWarning().noquote() << QStringLiteral("PosUnsavedDeliveries: %1 %2 was refused; its mark waits for the database")
                                .arg(record.type().wireName(), record.id());
    // The error makes `refusal` engaged even when its text is empty, as writeKept() tests for
    // presence and not for content.
    m_kept.push_back(Kept{std::move(record), std::move(sent), std::nullopt, std::move(hold), std::move(error), std::move(patch),
                          std::move(patched), {}});
    startWriting();
}

void PosUnsavedDeliveries::keepUnanswered(PosMutationRecord record, MutationQueueStore::Sent sent, Json payload,
                                          std::unique_ptr<MutationInflightRegistry::Hold> hold)
{
    qWarning().noquote() << QStringLiteral("PosUnsavedDeliveries: %1 %2 went out without an answer; its mark waits for the database")
                                .arg(record.type().wireName(), record.id());
    m_kept.push_back(Kept{std::move(record), std::move(sent), std::nullopt, std::move(hold), {}, {}, {}, std::move(payload)});
    startWriting();
}

void PosUnsavedDeliveries::keepUnsent(PosMutationRecord record, MutationQueueStore::Sent sent,
                                      std::unique_ptr<MutationInflightRegistry::Hold> hold)
{
    qWarning().noquote() << QStringLiteral("PosUnsavedDeliveries: %1 %2 did not reach the server; its return to the queue waits for the database")
                                .arg(record.type().wireName(), record.id());
    m_kept.push_back(Kept{std::move(record), std::move(sent), std::nullopt, std::move(hold), {}, {}, {}, {}, true});
    startWriting();
}

void PosUnsavedDeliveries::startWriting()
{
    // A running writer reaches the new entry by itself, since its loop goes on until the list is
    // empty; a second one would work on the same front entry.
    if (!m_writing)
        posRunDetached(writeKept(), QStringLiteral("PosUnsavedDeliveries: "));
}

QCoro::Task<void> PosUnsavedDeliveries::writeKept()
{
    // The object may be destroyed while the coroutine is suspended, so `self` is checked after the
    // awaits before any member is touched.
    QPointer<PosUnsavedDeliveries> self(this);
    m_writing = true;
    while (self && !m_kept.empty()) {
        // The pause comes before the first try too: three changes kept together are all written
        // after 750 ms at the earliest, 250 ms for each.
        co_await QCoro::sleepFor(retryPause);
        if (!self)
            co_return;
        // The reference stays valid across the awaits below: appending to a std::list moves no
        // element, and only this loop removes one.
        Kept &kept = m_kept.front();
        std::optional<bool> pending;
        bool saved = false;
        try {
            // Only the version that was sent: a row written again meanwhile stays queued.
            if (kept.unsent) {
                QCoro::Task<void> mark = m_store.requeue(kept.sent);
                co_await std::move(mark);
            } else if (kept.unanswered) {
                QCoro::Task<void> mark = m_store.markUnanswered(kept.sent, *kept.unanswered);
                co_await std::move(mark);
            } else if (kept.refusal) {
                QCoro::Task<void> mark = m_store.markRefused(kept.sent, *kept.refusal, kept.patch, kept.patched);
                co_await std::move(mark);
            } else {
                QCoro::Task<std::optional<bool>> mark = m_store.markDelivered(kept.sent, kept.snapshot);
                pending = co_await std::move(mark);
            }
            saved = true;
        } catch (const std::exception &e) {
            qDebug().noquote() << QStringLiteral("PosUnsavedDeliveries: the mark of %1 is still not written: %2")
                                      .arg(kept.sent.id, QString::fromUtf8(e.what()));
        }
        if (!self)
            co_return;
        // The entry stays at the front and is tried again after another pause, with no limit on
        // the number of tries.
        if (!saved)
            continue;
        // Moved out before the pop, so that the hold outlives the list entry and the id stays in
        // flight through the follow-up below.
        Kept done = std::move(m_kept.front());
        m_kept.pop_front();
        // Only a delivery has an answer to reconcile and an optimistic mutation to finish here;
        // the other three kinds just get their row written.
        if (!done.refusal && !done.unanswered && !done.unsent) {
            m_reconciler.delivered(done.record, pending);
            m_syncState.finishMutation(done.sent.id);
        }
        // Released before the signal and the announcement, so that whoever reacts to them no
        // longer finds the id held by this entry.
        done.hold.reset();
        emit written(done.sent.id);
        // The changes queued behind it may go now.
        m_store.announceWaiting();
    }
    // No await lies between finding the list empty and this reset, so a change kept afterwards
    // starts a new writer.
    if (self)
        m_writing = false;
}

#include "moc_pos_unsaved_deliveries.cpp"

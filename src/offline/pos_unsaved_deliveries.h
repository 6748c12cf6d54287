#pragma once

#include "offline/mutation_inflight_registry.h"
#include "offline/mutation_queue_store.h"
#include "offline/pos_local_database.h"
#include "offline/pos_mutation_record.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <list>
#include <memory>
#include <optional>

class OptimisticSyncState;
class PosStateReconciler;

// Changes the server has taken, or refused, or that went out without an answer, whose mark could
// not be written (another process
// holding the file's write lock for longer than the busy time-out, a full disk). Each is kept here
// with its id held in the in-flight set, so that no sender of this process sends it again, and its
// mark (with the snapshot of the answer, or the refused change's snapshot patch undone) is
// written as soon as the database takes it. Only a process that ends before then leaves the row
// to be sent again by the next one.
class PosUnsavedDeliveries : public QObject
{
    Q_OBJECT

public:
    // Between two tries; each try also waits up to the busy time-out for the lock.
    static constexpr std::chrono::milliseconds retryPause{250};

    PosUnsavedDeliveries(MutationQueueStore &store, PosStateReconciler &reconciler, OptimisticSyncState &syncState,
                         QObject *parent = nullptr);
    ~PosUnsavedDeliveries() override;

    // Keeps the mark of the version `sent` of `record`; `hold` keeps the id in the in-flight set
    // until the mark is written.
    void keep(PosMutationRecord record, MutationQueueStore::Sent sent, std::optional<PosLocalDatabase::SnapshotChange> snapshot,
              std::unique_ptr<MutationInflightRegistry::Hold> hold);
    // Keeps the "failed" mark of the version `sent` of a change the server refused.
    void keepRefusal(PosMutationRecord record, MutationQueueStore::Sent sent, QString error, PosLocalDatabase::SnapshotPatch patch,
                     PosLocalDatabase::SnapshotPatched patched, std::unique_ptr<MutationInflightRegistry::Hold> hold);
    // Keeps the "pending, to be judged" mark (the marked `payload`, PosUnansweredChange) of the
    // version `sent` of a change that went out without an answer.
    void keepUnanswered(PosMutationRecord record, MutationQueueStore::Sent sent, Json payload,
                        std::unique_ptr<MutationInflightRegistry::Hold> hold);
    // Keeps the return to "pending" of the version `sent` of a change that did not reach the server
    // (its mark of a send in flight dropped with it).
    void keepUnsent(PosMutationRecord record, MutationQueueStore::Sent sent, std::unique_ptr<MutationInflightRegistry::Hold> hold);
    int size() const { return int(m_kept.size()); }

signals:
    // The mark of `id` is on disk now.
    void written(const QString &id);

private:
    struct Kept
    {
        PosMutationRecord record;
        MutationQueueStore::Sent sent;
        std::optional<PosLocalDatabase::SnapshotChange> snapshot;
        std::unique_ptr<MutationInflightRegistry::Hold> hold;
        // A refusal: its error, and the snapshot patch to undo.
        std::optional<QString> refusal;
        std::optional<PosLocalDatabase::SnapshotPatch> patch;
        std::optional<PosLocalDatabase::SnapshotPatched> patched;
        // A change sent without an answer: its marked payload.
        std::optional<Json> unanswered;
        // A change that did not reach the server: back to pending.
        bool unsent = false;
    };
    void startWriting();
    QCoro::Task<void> writeKept();

    MutationQueueStore &m_store;
    PosStateReconciler &m_reconciler;
    OptimisticSyncState &m_syncState;
    std::list<Kept> m_kept;
    bool m_writing = false;
};

#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class ConnectivityProbe;
class MutationInflightRegistry;
class MutationQueueStore;
class OptimisticSyncState;
class PosLocalDatabase;
class PosPreferences;
class PosSendGate;
class PosStateReconciler;
class PosSyncEvents;
class PosUnsavedDeliveries;

// What the transaction engine and the sync worker of one process share: the database with its
// queue store and reconciler, the on-screen sync state, the announcements, the in-flight set,
// and the clocks and timers they run on. The program uses processWide(); a test, a benchmark or
// a stand-in for a second process builds one over a file of its own and changes what it needs.
class PosOfflineContext
{
public:
    // Runs `wake` once after `wait`, unless the handle it gives has gone before.
    using WakeFunction = std::function<std::unique_ptr<QObject>(std::chrono::milliseconds wait, std::function<void()> wake)>;

    PosOfflineContext(const PosOfflineContext &) = delete;
    PosOfflineContext &operator=(const PosOfflineContext &) = delete;
    ~PosOfflineContext();

    // The process-wide instances.
    static std::shared_ptr<PosOfflineContext> processWide();
    // A store, reconciler, sync state and in-flight set of its own over `db` (which must outlive
    // the context), announcing on the process-wide events.
    static std::shared_ptr<PosOfflineContext> over(PosLocalDatabase &db);
    // The same over a database of its own on `path`.
    static std::shared_ptr<PosOfflineContext> overFile(const QString &path, PosPreferences *prefs = nullptr);

    PosLocalDatabase &db;
    MutationQueueStore &store;
    PosStateReconciler &reconciler;
    OptimisticSyncState &syncState;
    PosSyncEvents &events;
    MutationInflightRegistry &inflight;
    // Delivered changes whose mark waits for the database.
    PosUnsavedDeliveries &unsaved;

    // The turns of the sync pass's changes on the wire (the pass and the sends it started apart).
    std::shared_ptr<PosSendGate> sendGate;

    // Set when the process is about to end: the engine then only queues its changes, and the sync
    // worker starts no new send.
    bool closing = false;

    // Each engine and each sync worker asks for a probe of its own.
    std::function<std::shared_ptr<ConnectivityProbe>()> makeProbe;
    // The time stamp of a new change.
    std::function<QDateTime()> clock;
    // The sync worker's back-off jitter (a whole number in [0, bound)) and its monotonic
    // milliseconds.
    std::function<int(int bound)> random;
    std::function<qint64()> clockMs;
    // The one-shot timers that wake the sync worker when a back-off ends, and the table read-backs
    // that wait to be tried again.
    WakeFunction wakeAfter;

private:
    struct Owned;
    PosOfflineContext(std::unique_ptr<Owned> owned, PosLocalDatabase &db, MutationQueueStore &store, PosStateReconciler &reconciler,
                      OptimisticSyncState &syncState, PosSyncEvents &events, MutationInflightRegistry &inflight,
                      PosUnsavedDeliveries &unsaved);
    std::unique_ptr<Owned> m_owned;
};

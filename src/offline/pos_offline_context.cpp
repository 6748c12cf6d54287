/*
 * Builds the set of offline services that work together, either from the process-wide instances or
 * fresh over one database. The context reaches them all by reference; those it made itself also
 * sit in Owned, which is null for processWide(). The clocks, the random source, the timers and the
 * probe factory begin as real ones, but are plain function members that a caller may replace after
 * building.
 */
#include "offline/pos_offline_context.h"

#include "offline/connectivity_probe.h"
#include "offline/mutation_inflight_registry.h"
#include "offline/mutation_queue_store.h"
#include "offline/optimistic_sync_state.h"
#include "offline/pos_local_database.h"
#include "offline/pos_send_gate.h"
#include "offline/pos_state_reconciler.h"
#include "offline/pos_sync_events.h"
#include "offline/pos_unsaved_deliveries.h"

#include <QCoroTimer>
#include <QRandomGenerator>
#include <QTimer>

// Members are destroyed in reverse order, so the reconciler goes before the store it was given,
// and both before the database. db stays null unless overFile() fills it.
struct PosOfflineContext::Owned
{
    std::unique_ptr<PosLocalDatabase> db;
    std::unique_ptr<MutationQueueStore> store;
    std::unique_ptr<PosStateReconciler> reconciler;
    std::unique_ptr<OptimisticSyncState> syncState;
    std::unique_ptr<MutationInflightRegistry> inflight;
    // After the in-flight set: its kept marks hold ids of it, and go first.
    std::unique_ptr<PosUnsavedDeliveries> unsaved;
};

PosOfflineContext::PosOfflineContext(std::unique_ptr<Owned> owned, PosLocalDatabase &db_, MutationQueueStore &store_,
                                     PosStateReconciler &reconciler_, OptimisticSyncState &syncState_, PosSyncEvents &events_,
                                     MutationInflightRegistry &inflight_, PosUnsavedDeliveries &unsaved_)
    : db(db_)
    , store(store_)
    , reconciler(reconciler_)
    , syncState(syncState_)
    , events(events_)
    , inflight(inflight_)
    , unsaved(unsaved_)
    , sendGate(std::make_shared<PosSendGate>())
    , makeProbe([] { return std::make_shared<ConnectivityProbe>(); })
    , clock([] { return QDateTime::currentDateTime(); })
    , random([](int bound) { return int(QRandomGenerator::global()->bounded(bound)); })
    , clockMs([] {
        // The steady clock does not jump when the system time is set, so differences between two
        // readings hold; a single reading is no time of day.
        return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
    })
    , wakeAfter([](std::chrono::milliseconds wait, std::function<void()> wake) -> std::unique_ptr<QObject> {
        auto timer = std::make_unique<QTimer>();
        timer->setSingleShot(true);
        // The timer is also the receiver, so destroying the returned handle removes timer and
        // connection together, and wake does not run.
        QObject::connect(timer.get(), &QTimer::timeout, timer.get(), std::move(wake));
        timer->start(wait);
        return timer;
    })
    , m_owned(std::move(owned))
{
}

PosOfflineContext::~PosOfflineContext() = default;

std::shared_ptr<PosOfflineContext> PosOfflineContext::processWide()
{
    // Never deleted, so the static context below, which holds only a reference to it, cannot be
    // left with a dangling one at exit.
    static auto *unsaved =
        new PosUnsavedDeliveries(MutationQueueStore::instance(), PosStateReconciler::instance(), OptimisticSyncState::instance());
    static const std::shared_ptr<PosOfflineContext> context(new PosOfflineContext(
        nullptr, PosLocalDatabase::instance(), MutationQueueStore::instance(), PosStateReconciler::instance(),
        OptimisticSyncState::instance(), PosSyncEvents::instance(), MutationInflightRegistry::instance(), *unsaved));
    return context;
}

std::shared_ptr<PosOfflineContext> PosOfflineContext::over(PosLocalDatabase &db)
{
    auto owned = std::make_unique<Owned>();
    PosSyncEvents &events = PosSyncEvents::instance();
    owned->store = std::make_unique<MutationQueueStore>(db, events);
    owned->reconciler = std::make_unique<PosStateReconciler>(db, *owned->store, events);
    owned->syncState = std::make_unique<OptimisticSyncState>();
    owned->inflight = std::make_unique<MutationInflightRegistry>();
    owned->unsaved = std::make_unique<PosUnsavedDeliveries>(*owned->store, *owned->reconciler, *owned->syncState);
    // Taken before the move: the order in which arguments are evaluated is not fixed, so reading
    // through owned in the same call could meet an empty pointer. The services stay where they are
    // on the heap.
    Owned &o = *owned;
    return std::shared_ptr<PosOfflineContext>(
        new PosOfflineContext(std::move(owned), db, *o.store, *o.reconciler, *o.syncState, events, *o.inflight, *o.unsaved));
}

std::shared_ptr<PosOfflineContext> PosOfflineContext::overFile(const QString &path, PosPreferences *prefs)
{
    auto db = std::make_unique<PosLocalDatabase>(path);
    if (prefs)
        db->setPreferences(prefs);
    std::shared_ptr<PosOfflineContext> context = over(*db);
    // Only the pointer moves, not the database, so the references the services took in over() stay
    // good while the context now owns it.
    context->m_owned->db = std::move(db);
    return context;
}

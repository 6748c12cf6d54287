#include "offline/pos_sync_worker.h"

#include "core/pos_api_exception.h"
#include "core/pos_detached.h"
#include "core/pos_network_exception.h"
#include "observability/pos_observability.h"
#include "offline/connectivity_probe.h"
#include "offline/entity_sync_scope.h"
#include "offline/mutation_inflight_registry.h"
#include "offline/mutation_queue_store.h"
#include "offline/optimistic_sync_state.h"
#include "offline/pos_local_database.h"
#include "offline/pos_state_reconciler.h"
#include "offline/pos_sync_events.h"
#include "offline/pos_transaction_engine.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QDebug>
#include <QPointer>
#include <QRandomGenerator>

#include <cmath>

namespace {

const QString kLogPrefix = QStringLiteral("PosSyncWorker: ");

// How a replay ended.
enum class Outcome {
    answered,   // the server took the change
    refused,    // a failure for the conflict rules
    notSent,    // no answer of the server (time-out, lost connection, not its JSON): try again later
    signedOut,  // 401: the session is gone; the attempt does not count
};

// The table whose order shows this mutation's state: "table", else "from_table".
QString orderTableOf(const Json &payload)
{
    for (const char *key : {"table", "from_table"}) {
        if (payload.is_object() && payload.contains(key) && !payload[key].is_null())
            return PosMutationRecord::jsonText(payload[key]);
    }
    return {};
}

// Scoped: the mutation is released from the in-flight set on every way out.
struct InflightClaim
{
    MutationInflightRegistry *registry;
    QString id;
    ~InflightClaim() { registry->release(id); }
};

} // namespace

PosSyncWorker::PosSyncWorker(ReplayFunction replay, SessionCheck hasSession, QObject *parent)
    : PosSyncWorker(std::move(replay), std::move(hasSession), Options{}, parent)
{
}

PosSyncWorker::PosSyncWorker(ReplayFunction replay, SessionCheck hasSession, Options o, QObject *parent)
    : QObject(parent)
    , m_replay(std::move(replay))
    , m_hasSession(hasSession ? std::move(hasSession) : SessionCheck([] { return true; }))
    , m_db(o.db ? o.db : &PosLocalDatabase::instance())
    , m_store(o.store ? o.store : &MutationQueueStore::instance())
    , m_reconciler(o.reconciler ? o.reconciler : &PosStateReconciler::instance())
    , m_syncState(o.syncState ? o.syncState : &OptimisticSyncState::instance())
    , m_events(o.events ? o.events : &PosSyncEvents::instance())
    , m_inflight(o.inflight ? o.inflight : &MutationInflightRegistry::instance())
    , m_probe(o.probe ? o.probe : std::make_shared<ConnectivityProbe>())
    , m_delay(o.delay ? std::move(o.delay) : DelayFunction([](std::chrono::milliseconds wait) { return QCoro::sleepFor(wait); }))
    , m_random(o.random ? std::move(o.random) : RandomSource([](int bound) { return int(QRandomGenerator::global()->bounded(bound)); }))
    , m_clockMs(o.clockMs ? std::move(o.clockMs) : [] {
        return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
    })
    , m_resolver(*m_db)
{
}

PosSyncWorker::~PosSyncWorker() = default;

int PosSyncWorker::batchSizeFor(int n)
{
    if (n <= 5)
        return std::max(n, 0);
    if (n >= 60)
        return 20;
    const double share = std::clamp((n - 5) / 40.0, 0.0, 1.0);
    return 5 + int(std::round(share * 15)); // std::round: halves away from zero
}

void PosSyncWorker::startDetached(QCoro::Task<void> task)
{
    posRunDetached(std::move(task), kLogPrefix);
}

void PosSyncWorker::start()
{
    if (m_started)
        return;
    m_started = true;

    // The GUI application tells the foreground; a console process (tests, tools) has none and
    // stays in the foreground. Connected by name so that this layer needs no GUI module.
    if (QCoreApplication *app = QCoreApplication::instance()) {
        if (app->metaObject()->indexOfSignal("applicationStateChanged(Qt::ApplicationState)") >= 0)
            connect(app, SIGNAL(applicationStateChanged(Qt::ApplicationState)), this,
                    SLOT(onApplicationStateChanged(Qt::ApplicationState)));
    }
    m_events->onQueueChanged(this, [this] { startDetached(flush()); });
    m_events->onConnectivityChanged(this, [this](bool reachable) {
        if (reachable)
            startDetached(flush());
    });
    startDetached(_probeConnectivity(false, true));
    startDetached(flush());
}

void PosSyncWorker::onApplicationStateChanged(Qt::ApplicationState state)
{
    didChangeAppLifecycleState(state == Qt::ApplicationActive ? PosAppLifecycleState::resumed : PosAppLifecycleState::inactive);
}

void PosSyncWorker::didChangeAppLifecycleState(PosAppLifecycleState state)
{
    m_foreground = state == PosAppLifecycleState::resumed;
    if (!m_foreground)
        return;
    startDetached(_probeConnectivity(true, false));
    startDetached(_onResume());
}

QCoro::Task<void> PosSyncWorker::_onResume()
{
    QPointer<PosSyncWorker> self(this);
    PosSyncEvents *events = m_events;
    co_await flush();
    if (!self)
        co_return;
    events->notifyFlushComplete();
    events->notifyReconcileAll();
}

QCoro::Task<void> PosSyncWorker::_probeConnectivity(bool force, bool initial)
{
    QPointer<PosSyncWorker> self(this);
    std::shared_ptr<ConnectivityProbe> probe = m_probe;
    const bool reachable = co_await probe->isOnline(force || initial);
    if (!self)
        co_return;
    if (reachable != m_lastReachable) {
        m_lastReachable = reachable;
        m_events->notifyConnectivity(reachable);
    }
}

QCoro::Task<void> PosSyncWorker::flush()
{
    QPointer<PosSyncWorker> self(this);
    if (m_flushing || !m_foreground || !m_hasSession())
        co_return;

    std::shared_ptr<ConnectivityProbe> probe = m_probe;
    const bool online = co_await probe->isOnline(true);
    if (!self || !online)
        co_return;

    QList<PosMutationRecord> loaded = co_await m_store->loadPending();
    if (!self || loaded.isEmpty())
        co_return;

    // Checked again after the awaits, and set with no pause in between: two passes never overlap.
    if (m_flushing || !m_foreground || !m_hasSession())
        co_return;
    m_flushing = true;
    struct ClearMark
    {
        QPointer<PosSyncWorker> worker;
        ~ClearMark()
        {
            if (worker)
                worker->m_flushing = false;
        }
    } clearMark{self};

    co_await runPass(std::move(loaded));
}

QCoro::Task<void> PosSyncWorker::runPass(QList<PosMutationRecord> loaded)
{
    QPointer<PosSyncWorker> self(this);
    // The collaborators outlive the worker.
    MutationQueueStore *store = m_store;
    PosStateReconciler *reconciler = m_reconciler;
    PosSyncEvents *events = m_events;

    const qint64 startedAt = m_clockMs();
    co_await PosObservability::syncStarted();
    if (!self)
        co_return;

    const int n = int(loaded.size());
    const int batch = batchSizeFor(n);
    Pass pass;

    for (const PosMutationRecord &listed : loaded) {
        if (!self)
            co_return;
        if (!m_foreground || pass.counter >= batch || !m_hasSession())
            break;
        std::exception_ptr error;
        try {
            co_await replayOne(listed, &pass);
        } catch (...) {
            error = std::current_exception();
        }
        if (error) {
            // A failure of the queue, the resolver or the reconciler ends the pass. A row still
            // held by us goes back to the queue, so that neither this process nor another keeps
            // it "syncing" for ever.
            if (self && pass.ownedRow) {
                try {
                    co_await store->requeue(*pass.ownedRow);
                } catch (...) {
                }
            }
            std::rethrow_exception(error);
        }
        if (!self)
            co_return;
        if (pass.ended)
            break;
    }
    const int counter = pass.counter;
    const bool passEnded = pass.ended;

    co_await store->removeSyncedOlderThan();
    if (!self)
        co_return;
    co_await reconciler->refreshPendingTables();
    if (!self)
        co_return;
    if (counter > 0) {
        // Built outside the await: GCC 12 rejects braced lists inside a co_await expression.
        Json summary = Json::object();
        summary["latency_ms"] = m_clockMs() - startedAt;
        summary["processed"] = counter;
        co_await PosObservability::syncCompleted(std::move(summary));
        if (!self)
            co_return;
        events->notifyFlushComplete();
    }
    if (!passEnded && counter >= batch && counter < n)
        events->notifyQueueChanged();
}

QCoro::Task<void> PosSyncWorker::replayOne(PosMutationRecord listed, Pass *pass)
{
    QPointer<PosSyncWorker> self(this);
    MutationQueueStore *store = m_store;
    PosStateReconciler *reconciler = m_reconciler;
    OptimisticSyncState *syncState = m_syncState;
    PosSyncEvents *events = m_events;
    MutationInflightRegistry *inflight = m_inflight;

    const QSet<QString> tables = PosMutationRecord::touchedTables(listed.payload());
    if (tables.intersects(pass->heldBack)) {
        // Waits too, and so do the later changes of every table it touches (a transfer links two).
        pass->heldBack.unite(tables);
        co_return;
    }

    // The engine or another pass is sending it.
    if (inflight->isHeld(listed.id()) || !inflight->tryClaim(listed.id())) {
        pass->heldBack.unite(tables);
        co_return;
    }
    InflightClaim inflightClaim{inflight, listed.id()};

    // The row's claim, across processes. Not ours: done meanwhile (skip it), or being sent by
    // another process (its table waits).
    // The row comes back as it is now: the list may be stale (a retry count raised meanwhile, the
    // row replaced by a new write of the same id).
    const PosLocalDatabase::MutationClaim claim = co_await store->claim(listed.id());
    const std::optional<PosMutationRecord> &current = claim.row;
    if (!claim.claimed) {
        if (current && (current->status() == PosMutationStatus::pending || current->status() == PosMutationStatus::syncing))
            pass->heldBack.unite(tables);
        co_return;
    }
    pass->ownedRow = listed.id();
    if (!self)
        co_return;
    if (!current || current->status() != PosMutationStatus::syncing) {
        pass->ownedRow.reset();
        if (current && current->status() == PosMutationStatus::pending)
            pass->heldBack.unite(tables);
        co_return;
    }
    const PosMutationRecord record = *current;
    const QString table = orderTableOf(record.payload());
    const QString scopeKey = EntitySyncScope::mutationTable(record.type(), record.payload());
    auto markTable = [syncState, table](PosSyncStatus status) {
        if (!table.isEmpty())
            syncState->markOrder(table, status);
    };
    markTable(PosSyncStatus::syncing);

    const int r = record.retryCount();
    if (r > 0) {
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(PosTransactionEngine::backoffFor(r))
            + std::chrono::milliseconds(m_random(jitterBoundMs));
        co_await m_delay(wait);
        if (!self)
            co_return;
    }
    if (!m_foreground || !m_hasSession()) {
        // Left the foreground or signed out during the wait: back in the queue untouched.
        co_await store->requeue(record.id());
        pass->ownedRow.reset();
        if (!self)
            co_return;
        markTable(PosSyncStatus::localPending);
        pass->ended = true;
        co_return;
    }
    syncState->mark(scopeKey, PosSyncStatus::syncing);

    Outcome outcome = Outcome::answered;
    Json answer;
    std::exception_ptr failure;
    try {
        answer = co_await m_replay(record);
    } catch (const PosApiException &e) {
        outcome = e.statusCode() == 401 ? Outcome::signedOut : Outcome::refused;
        failure = std::current_exception();
    } catch (const PosNetworkException &) {
        outcome = Outcome::notSent;
        failure = std::current_exception();
    } catch (...) {
        outcome = Outcome::refused;
        failure = std::current_exception();
    }
    if (!self)
        co_return;

    switch (outcome) {
    case Outcome::answered:
        ++pass->counter;
        // The row says "synced" in the same commit as the answer's order; a snapshot that cannot
        // be written does not undo the mark, so the change is never sent twice. The pending
        // tables are refreshed and the table announced.
        co_await reconciler->completeDelivered(record, answer);
        pass->ownedRow.reset();
        if (!self)
            co_return;
        events->notifyQueueChanged();
        syncState->mark(scopeKey, PosSyncStatus::synced);
        markTable(PosSyncStatus::synced);
        co_return;
    case Outcome::signedOut:
    case Outcome::notSent:
        // Not an answer to the change: the attempt does not count, and the pass ends.
        co_await store->requeue(record.id());
        pass->ownedRow.reset();
        if (!self)
            co_return;
        syncState->mark(scopeKey, PosSyncStatus::localPending);
        markTable(PosSyncStatus::localPending);
        pass->ended = true;
        co_return;
    case Outcome::refused:
        break;
    }

    ++pass->counter;
    const bool done = co_await m_resolver.handleReplayError(record, failure);
    if (!self)
        co_return;
    const QString text = PosConflictResolver::failureText(failure);
    if (done) {
        co_await store->markSynced(record.id());
        pass->ownedRow.reset();
        if (!self)
            co_return;
        syncState->mark(scopeKey, PosSyncStatus::synced);
        markTable(PosSyncStatus::synced);
        for (const QString &t : tables)
            events->notifyReconciled(t);
    } else if (r + 1 < maxAttempts) {
        co_await store->markForRetry(record.id(), text);
        pass->ownedRow.reset();
        if (!self)
            co_return;
        syncState->mark(scopeKey, PosSyncStatus::localPending);
        markTable(PosSyncStatus::localPending);
        pass->heldBack.unite(tables);
    } else {
        co_await store->markFailed(record.id(), text);
        pass->ownedRow.reset();
        if (!self)
            co_return;
        syncState->mark(scopeKey, PosSyncStatus::failed);
        markTable(PosSyncStatus::failed);
        pass->heldBack.unite(tables);
        Json payload = Json::object();
        payload["mutation_type"] = record.type().wireName().toStdString();
        payload["error"] = text.toStdString();
        co_await PosObservability::emitEvent(QStringLiteral("sync_failed"), QStringLiteral("_global"), std::move(payload));
    }
}

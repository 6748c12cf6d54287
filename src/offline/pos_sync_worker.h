#pragma once

#include "core/json.h"
#include "offline/pos_conflict_resolver.h"
#include "offline/pos_mutation_record.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class ConnectivityProbe;
class MutationInflightRegistry;
class MutationQueueStore;
class OptimisticSyncState;
class PosLocalDatabase;
class PosStateReconciler;
class PosSyncEvents;

// The application's lifecycle as the worker sees it; only "resumed" is the foreground.
enum class PosAppLifecycleState { resumed, inactive, hidden, paused, detached };

// Empties the mutation queue: on every queue change, on the network coming back and on each
// return to the foreground, and only while in the foreground, it replays the pending mutations
// oldest first in batches, with back-off between attempts and conflict rules for refusals. It has
// no timer: nothing is retried while nothing triggers it.
class PosSyncWorker : public QObject
{
    Q_OBJECT

public:
    // Sends one mutation again through the direct variant of its endpoint; yields the server's answer.
    using ReplayFunction = std::function<QCoro::Task<Json>(PosMutationRecord)>;
    // True while the current facade holds a bearer token.
    using SessionCheck = std::function<bool()>;
    // Waits the given time (back-off).
    using DelayFunction = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;
    // A whole number in [0, bound), uniform.
    using RandomSource = std::function<int(int bound)>;

    static constexpr int maxAttempts = 5;
    static constexpr int jitterBoundMs = 500;

    struct Options
    {
        // Null members take the process-wide instances (and a probe of the worker's own).
        PosLocalDatabase *db = nullptr; // for the conflict log
        MutationQueueStore *store = nullptr;
        PosStateReconciler *reconciler = nullptr;
        OptimisticSyncState *syncState = nullptr;
        PosSyncEvents *events = nullptr;
        MutationInflightRegistry *inflight = nullptr;
        std::shared_ptr<ConnectivityProbe> probe;
        DelayFunction delay;                 // empty: a timer
        RandomSource random;                 // empty: the global generator
        std::function<qint64()> clockMs;     // monotonic milliseconds, for the pass latency
    };

    PosSyncWorker(ReplayFunction replay, SessionCheck hasSession, QObject *parent = nullptr);
    PosSyncWorker(ReplayFunction replay, SessionCheck hasSession, Options options, QObject *parent = nullptr);
    ~PosSyncWorker() override;

    // Idempotent: follows the application's lifecycle, subscribes to queue and connectivity
    // changes, and starts the first probe and pass. There is no stop.
    void start();
    // One pass over the queue.
    QCoro::Task<void> flush();
    void didChangeAppLifecycleState(PosAppLifecycleState state);

    bool isStarted() const { return m_started; }
    bool isForeground() const { return m_foreground; }
    bool isFlushing() const { return m_flushing; }

    // Mutations replayed by one pass when n are loaded.
    static int batchSizeFor(int n);

private slots:
    void onApplicationStateChanged(Qt::ApplicationState state);

private:
    QCoro::Task<void> _probeConnectivity(bool force = false, bool initial = false);
    QCoro::Task<void> _onResume();
    // What one pass has done so far.
    struct Pass
    {
        int counter = 0;     // replays answered by the server
        bool ended = false;  // no point going on (signed out, no answer, left the foreground)
        // Tables whose earlier change was skipped, put back or failed in this pass: their later
        // changes wait for the next pass, so that a table's changes reach the server in order.
        QSet<QString> heldBack;
        std::optional<QString> ownedRow; // claimed ("syncing") by us and not yet moved on
    };

    QCoro::Task<void> runPass(QList<PosMutationRecord> loaded);
    QCoro::Task<void> replayOne(PosMutationRecord listed, Pass *pass);
    void startDetached(QCoro::Task<void> task);

    ReplayFunction m_replay;
    SessionCheck m_hasSession;
    PosLocalDatabase *m_db;
    MutationQueueStore *m_store;
    PosStateReconciler *m_reconciler;
    OptimisticSyncState *m_syncState;
    PosSyncEvents *m_events;
    MutationInflightRegistry *m_inflight;
    std::shared_ptr<ConnectivityProbe> m_probe;
    DelayFunction m_delay;
    RandomSource m_random;
    std::function<qint64()> m_clockMs;
    PosConflictResolver m_resolver;

    bool m_flushing = false;
    bool m_started = false;
    bool m_lastReachable = true;
    bool m_foreground = true;
};

#include "offline/pos_sync_worker.h"

#include "core/pos_api_client.h"
#include "core/pos_api_exception.h"
#include "core/pos_detached.h"
#include "core/pos_network_exception.h"
#include "core/pos_table_unread_exception.h"
#include "core/pos_table_unread_exception.h"
#include "observability/pos_observability.h"
#include "offline/connectivity_probe.h"
#include "offline/entity_sync_scope.h"
#include "offline/mutation_inflight_registry.h"
#include "offline/mutation_queue_store.h"
#include "offline/optimistic_sync_state.h"
#include "offline/pos_local_database.h"
#include "offline/pos_offline_context.h"
#include "offline/pos_send_gate.h"
#include "offline/pos_state_reconciler.h"
#include "offline/pos_sync_events.h"
#include "offline/pos_transaction_engine.h"
#include "offline/pos_unanswered_change.h"
#include "offline/pos_unanswered_outcome.h"
#include "offline/pos_unsaved_deliveries.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QDebug>
#include <QDeadlineTimer>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>

#include <cmath>

namespace {

const QString kSyncLogPrefix = QStringLiteral("PosSyncWorker: ");

// Holds the announcements of reconciled tables while it lives (PosSyncEvents::holdReconciled).
class HeldAnnouncements
{
public:
    explicit HeldAnnouncements(std::shared_ptr<PosOfflineContext> context)
        : m_context(std::move(context))
    {
        m_context->events.holdReconciled();
    }
    ~HeldAnnouncements() { m_context->events.releaseReconciled(); }
    HeldAnnouncements(const HeldAnnouncements &) = delete;
    HeldAnnouncements &operator=(const HeldAnnouncements &) = delete;

private:
    std::shared_ptr<PosOfflineContext> m_context;
};

} // namespace

// Holds the announcements of the tables a flush sends to until it ends: each is announced once
// then (PosSyncEvents::holdReconciled), while every other table is announced as it comes.
class PosSyncWorker::HeldTables
{
public:
    explicit HeldTables(std::shared_ptr<PosOfflineContext> context)
        : m_context(std::move(context))
    {
    }
    ~HeldTables()
    {
        for (const QString &table : std::as_const(m_tables))
            m_context->events.releaseReconciled(table);
    }
    HeldTables(const HeldTables &) = delete;
    HeldTables &operator=(const HeldTables &) = delete;

    void add(const QSet<QString> &tables)
    {
        for (const QString &table : tables) {
            if (!table.isEmpty() && !m_tables.contains(table)) {
                m_tables.insert(table);
                m_context->events.holdReconciled(table);
            }
        }
    }

private:
    std::shared_ptr<PosOfflineContext> m_context;
    QSet<QString> m_tables;
};

namespace {

// The table whose order shows this mutation's state: "table", else "from_table".
QString syncOrderTableOf(const Json &payload)
{
    for (const char *key : {"table", "from_table"}) {
        if (payload.is_object() && payload.contains(key) && !payload[key].is_null())
            return PosMutationRecord::jsonText(payload[key]);
    }
    return {};
}

bool isStillOpen(const std::optional<PosMutationRecord> &row)
{
    return row && (row->status() == PosMutationStatus::pending || row->status() == PosMutationStatus::syncing);
}

} // namespace

// What a send of a row marks: its row in the queue, its sync scope and the order of its table.
struct PosSyncWorker::SentRow
{
    explicit SentRow(const PosMutationRecord &record)
        : id(record.id())
        , tables(PosMutationRecord::touchedTables(record.payload()))
        , sent{record.id(), record.queueSeq()}
        , table(syncOrderTableOf(record.payload()))
        , scopeKey(EntitySyncScope::mutationTable(record.type(), record.payload()))
    {
    }
    void mark(OptimisticSyncState &syncState, PosSyncStatus status) const
    {
        syncState.mark(scopeKey, status);
        if (!table.isEmpty())
            syncState.markOrder(table, status);
    }

    QString id;
    QSet<QString> tables;
    MutationQueueStore::Sent sent;
    QString table;
    QString scopeKey;
};

PosSyncWorker::PosSyncWorker(ReplayFunction replay, SessionCheck hasSession, std::shared_ptr<PosOfflineContext> context, QObject *parent)
    : QObject(parent)
    , m_replay(std::move(replay))
    , m_hasSession(hasSession ? std::move(hasSession) : SessionCheck([] { return true; }))
    , m_context(context ? std::move(context) : PosOfflineContext::processWide())
    , m_probe(m_context->makeProbe())
    , m_resolver(m_context->db)
    , m_retries(m_context, [this] { onRetryDue(); })
    , m_lanes(m_context, [this] { onRetryDue(); })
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
    posRunDetached(std::move(task), kSyncLogPrefix);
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
    m_context->events.onQueueChanged(this, [this] { startDetached(flush()); });
    // A change the engine could not send because its table did not read: that lane waits, told.
    m_context->events.onTableUnread(this, [this](const QString &table) { m_lanes.readFailed(table); });
    m_context->events.onConnectivityChanged(this, [this](bool reachable) {
        if (reachable)
            startDetached(flush());
    });
    // The probe asks the internet, not the restaurant's server: a server that stopped answering
    // and came back changes nothing there. Its next answer to any request is the sign.
    PosSyncEvents *events = &m_context->events;
    PosApiClient::setAnswerListener([events] { events->notifyServerAnswered(); });
    m_context->events.onServerAnswered(this, [this] {
        if (!m_awaitingServer)
            return;
        m_awaitingServer = false;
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
    if (!m_foreground) {
        // A send already started goes out and is marked; nothing after it.
        endCurrentRun();
        tellLanes();
        return;
    }
    startDetached(_probeConnectivity(true, false));
    startDetached(_onResume());
}

QCoro::Task<void> PosSyncWorker::_onResume()
{
    QPointer<PosSyncWorker> self(this);
    // Held until every table is announced: the tables the flush touched are read with the rest.
    const HeldAnnouncements held(m_context);
    PosSyncEvents *events = &m_context->events;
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
    announceReachability(reachable);
}

void PosSyncWorker::announceReachability(bool reachable)
{
    if (reachable == m_lastReachable)
        return;
    m_lastReachable = reachable;
    m_context->events.notifyConnectivity(reachable);
}

bool PosSyncWorker::maySend() const
{
    return !m_stopped && m_foreground && m_hasSession();
}

void PosSyncWorker::endCurrentRun()
{
    if (m_runCancel)
        m_runCancel->store(true);
}

void PosSyncWorker::stop()
{
    m_stopped = true;
    m_retries.stop();
    m_lanes.stop();
    QObject::disconnect(&m_context->events, nullptr, this, nullptr);
    endCurrentRun();
    // A send apart that waits for its turn goes out no more.
    m_context->sendGate->setOpen(false);
    tellLanes();
    m_followUp = false;
    if (!m_flushing)
        emit passesEnded();
}

QCoro::Task<bool> PosSyncWorker::finishBeforeExit(std::chrono::milliseconds bound)
{
    QPointer<PosSyncWorker> self(this);
    std::shared_ptr<PosOfflineContext> context = m_context;
    const QDeadlineTimer deadline(bound);
    context->closing = true;
    stop();
    while (self && m_flushing) {
        if (deadline.hasExpired())
            co_return false;
        co_await qCoro(this, &PosSyncWorker::passesEnded, std::chrono::milliseconds(deadline.remainingTime()));
    }
    MutationInflightRegistry &inflight = context->inflight;
    while (!inflight.isEmpty()) {
        if (deadline.hasExpired())
            co_return false;
        co_await qCoro(&inflight, &MutationInflightRegistry::emptied, std::chrono::milliseconds(deadline.remainingTime()));
    }
    co_return true;
}

QCoro::Task<void> PosSyncWorker::flush()
{
    QPointer<PosSyncWorker> self(this);
    if (m_flushing) {
        // A change may have been queued behind a row this pass is sending: it is not dropped. A
        // pass waiting for its sends apart takes it in its next round.
        m_followUp = true;
        if (m_pass && m_pass->apart > 0) {
            m_roundWanted = true;
            tellLanes();
        }
        co_return;
    }
    if (!maySend())
        co_return;
    m_flushing = true;
    m_context->sendGate->setOpen(true);
    // The tables the flush sends to are announced once, when it ends: each is read once after it,
    // not after each of its changes. Every other table is announced as it comes.
    HeldTables held(m_context);
    struct ClearMark
    {
        QPointer<PosSyncWorker> worker;
        ~ClearMark()
        {
            if (!worker)
                return;
            worker->m_flushing = false;
            if (worker->m_stopped)
                emit worker->passesEnded();
        }
    } clearMark{self};

    do {
        m_followUp = false;
        std::exception_ptr failed;
        try {
            co_await runPass(&held);
        } catch (...) {
            failed = std::current_exception();
        }
        if (!self)
            co_return;
        if (failed) {
            // Logged, and the pass asked for meanwhile still runs: a failing pass never leaves the
            // queue waiting for an unrelated trigger.
            qWarning().noquote() << kSyncLogPrefix + QStringLiteral("a pass failed: %1").arg(PosConflictResolver::failureText(failed));
            m_awaitingServer = true;
        }
    } while (m_followUp && maySend());
}

// Suspends the pass until tellLanes() resumes it: once for each wait, however often it is told
// meanwhile.
struct PosSyncWorker::LaneNews
{
    PosSyncWorker *worker;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { worker->m_laneWaiter = handle; }
    void await_resume() const noexcept {}
};

void PosSyncWorker::tellLanes()
{
    // From the event loop: the pass does not resume inside whoever told it.
    QPointer<PosSyncWorker> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self)
                return;
            if (std::coroutine_handle<> waiter = std::exchange(self->m_laneWaiter, {}))
                waiter.resume();
        },
        Qt::QueuedConnection);
}

QCoro::Task<void> PosSyncWorker::runPass(HeldTables *announcements)
{
    QPointer<PosSyncWorker> self(this);
    std::shared_ptr<PosOfflineContext> context = m_context;
    std::optional<QList<MutationQueueSql::OpenHead>> heads = co_await openPass();
    if (!self || !heads)
        co_return;
    const qint64 startedAt = context->clockMs();
    // Awaited after the walk: its row is queued now, so the database thread writes it together
    // with the claim of the first row, in one wake-up, and in this order.
    QCoro::Task<void> started = PosObservability::syncStarted();
    Pass pass;
    pass.loaded = int(heads->size());
    pass.batch = batchSizeFor(pass.loaded);
    pass.announcements = announcements;
    m_pass = &pass;
    std::exception_ptr error;
    try {
        co_await walkRounds(std::move(*heads), &pass);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    co_await apartEnded(&pass);
    if (!self)
        co_return;
    m_pass = nullptr;
    co_await started; // a failed write of the event is logged by the bus, never thrown
    if (!self)
        co_return;
    co_await closePass(&pass, error ? error : pass.failed, startedAt);
}

QCoro::Task<std::optional<QList<MutationQueueSql::OpenHead>>> PosSyncWorker::openPass()
{
    QPointer<PosSyncWorker> self(this);
    // The collaborators outlive the worker.
    std::shared_ptr<PosOfflineContext> context = m_context;
    std::shared_ptr<ConnectivityProbe> probe = m_probe;
    // Only the rows this pass may send are read, however long the queue has grown: the head of
    // every lane that no live sender holds (another process's, or a send of this one) and that
    // does not wait, and the rows behind it. The read writes nothing, so it runs while the probe
    // asks and is dropped when the network is gone; a row that a sender took meanwhile is met by
    // the hold and the claim, as before.
    m_awaitingServer = false;
    QCoro::Task<QList<MutationQueueSql::OpenHead>> loading = context->store.loadSendable(windowSize, context->inflight.ids(), m_lanes.held());
    const bool online = co_await probe->isOnline(true);
    if (!self)
        co_return std::nullopt;
    announceReachability(online);
    if (!online) {
        m_awaitingServer = true;
        co_return std::nullopt;
    }
    QList<MutationQueueSql::OpenHead> heads = co_await loading;
    if (!self || heads.isEmpty() || !maySend())
        co_return std::nullopt;
    co_return heads;
}

QCoro::Task<void> PosSyncWorker::walkRounds(QList<MutationQueueSql::OpenHead> heads, Pass *pass)
{
    QPointer<PosSyncWorker> self(this);
    std::shared_ptr<PosOfflineContext> context = m_context;
    for (;;) {
        m_roundWanted = false;
        co_await walkLanes(heads, pass);
        if (!self)
            co_return;
        // The sends apart go on while their tables are read; what they free, and what is queued
        // meanwhile, goes in this pass.
        while (pass->apart > 0 && !m_roundWanted && !pass->ended && maySend())
            co_await LaneNews{this};
        if (!m_roundWanted || pass->ended || !maySend() || pass->counter >= pass->batch)
            co_return;
        heads = co_await context->store.loadSendable(windowSize, context->inflight.ids(), m_lanes.held());
        if (!self)
            co_return;
    }
}

QCoro::Task<void> PosSyncWorker::walkLanes(const QList<MutationQueueSql::OpenHead> &heads, Pass *pass)
{
    QPointer<PosSyncWorker> self(this);
    for (qsizetype i = 0; i < heads.size(); ++i) {
        const MutationQueueSql::OpenHead &head = heads.at(i);
        if (pass->ended || pass->counter + pass->apart >= pass->batch || !maySend())
            break;
        if (pass->sentByRun.contains(head.id))
            continue;
        if (head.tables.intersects(pass->heldBack)) {
            // Behind a change of its lane that waits: it waits too, and so do the rows behind it
            // of the other table it touches.
            pass->heldBack.unite(head.tables);
            continue;
        }
        std::optional<Taken> taken = co_await takeHead(heads, i, pass);
        if (!self)
            co_return;
        if (!taken)
            continue;
        co_await sendTaken(std::move(*taken), heads, i, pass);
        if (!self)
            co_return;
    }
}

QCoro::Task<std::optional<PosSyncWorker::Taken>> PosSyncWorker::takeHead(const QList<MutationQueueSql::OpenHead> &heads, qsizetype i,
                                                                         Pass *pass)
{
    QPointer<PosSyncWorker> self(this);
    std::shared_ptr<PosOfflineContext> context = m_context;
    const MutationQueueSql::OpenHead &head = heads.at(i);
    // One row is claimed at a time, just before it is sent (the next one in the commit that marks
    // the one before it delivered): a pass that waits on a slow send holds no other table from
    // another process.
    if (!pass->ahead || pass->ahead->id != head.id) {
        pass->ahead.reset();
        // Some part of this process may have started sending it since the pass chose it.
        auto hold = std::make_unique<MutationInflightRegistry::Hold>(context->inflight, head.id);
        if (!hold->held()) {
            // Being sent by another part of this process: its lane waits.
            pass->heldBack.unite(head.tables);
            co_return std::nullopt;
        }
        if (m_route) {
            // A run on the database thread claims it and sends it with the rows after it, unless it
            // needs a back-off or a read; a row it does not take comes back as the one ahead.
            Chain chain = chainAfter(heads, i, pass);
            co_await replayRun(std::move(hold), std::nullopt, head, pass, std::move(chain));
            if (!self)
                co_return std::nullopt;
        } else {
            const MutationQueueStore::Claim claim = co_await context->store.claimSeen(head.id, head.seq);
            if (!self)
                co_return std::nullopt;
            if (claim.claimed)
                pass->claimed.append(head.id);
            pass->ahead = Pass::Ahead{};
            pass->ahead->id = head.id;
            pass->ahead->hold = std::move(hold);
            pass->ahead->claimed = claim.claimed;
            pass->ahead->row = claim.row;
        }
        if (!pass->ahead || pass->ahead->id != head.id)
            co_return std::nullopt;
    }
    Pass::Ahead ahead = std::move(*pass->ahead);
    pass->ahead.reset();
    if (!ahead.claimed || !ahead.row) {
        // Done meanwhile (skip it), or being sent by another sender (its lane waits).
        if (isStillOpen(ahead.row))
            pass->heldBack.unite(head.tables);
        co_return std::nullopt;
    }
    // Made in place: GCC 12 mishandles aggregate temporaries in coroutines.
    std::optional<Taken> taken;
    taken.emplace(std::move(ahead.hold), *ahead.row);
    co_return taken;
}

QCoro::Task<void> PosSyncWorker::sendTaken(Taken taken, const QList<MutationQueueSql::OpenHead> &heads, qsizetype i, Pass *pass)
{
    const PosMutationRecord record = taken.record;
    const QSet<QString> tables = PosMutationRecord::touchedTables(record.payload());
    if (record.status() != PosMutationStatus::syncing) {
        pass->claimed.removeAll(record.id());
        pass->heldBack.unite(tables);
        co_return;
    }
    const std::chrono::milliseconds wait = record.retryCount() > 0 ? retryWait(record) : std::chrono::milliseconds(0);
    if (wait.count() > 0) {
        // Refused before, and its back-off is not over: its lane waits, and is woken when it ends;
        // the claim goes back with the pass's other unsent rows.
        if (!m_retries.remaining(record.id()))
            m_retries.refused(record.id(), wait);
        m_lanes.waitBackoff(tables, wait);
        pass->heldBack.unite(tables);
        co_return;
    }
    pass->announcements->add(tables);
    if (readsFirst(record)) {
        // Its table is read before it goes: sent apart, so that a read that hangs holds this lane
        // alone. A read that answers at once keeps the lanes in the order of the queue.
        QPointer<PosSyncWorker> self(this);
        pass->heldBack.unite(tables);
        ++pass->apart;
        auto apart = std::make_shared<Apart>();
        startDetached(sendApart(std::move(taken.hold), record, pass, apart));
        if (!pass->slowReads)
            co_await graceFor(apart);
        if (!self || apart->done)
            co_return;
        // The others go on; what it frees goes in a later round. Reads are slow now: the next
        // ones are not waited for.
        apart->passMovedOn = true;
        pass->slowReads = true;
        co_return;
    }
    if (m_route && PosReplayLine::sendsAtOnce(record)) {
        MutationQueueSql::OpenHead first;
        first.id = record.id();
        first.tables = tables;
        first.seq = record.queueSeq();
        Chain chain = chainAfter(heads, i, pass);
        co_await replayRun(std::move(taken.hold), record, std::move(first), pass, std::move(chain));
        co_return;
    }
    // The next row this pass would send if this one is delivered: claimed in the same commit.
    QString nextId;
    qint64 nextSeq = 0;
    if (pass->counter + pass->apart + 1 < pass->batch) {
        if (const std::optional<MutationQueueSql::OpenHead> next = nextAfter(heads, i, pass)) {
            nextId = next->id;
            nextSeq = next->seq;
        }
    }
    co_await replayOne(std::move(taken.hold), record, pass, std::move(nextId), nextSeq);
}

bool PosSyncWorker::readsFirst(const PosMutationRecord &record)
{
    return PosUnansweredChange::isUnread(record.payload()) || PosUnansweredChange::isJudgedFirst(record.payload());
}

std::optional<MutationQueueSql::OpenHead> PosSyncWorker::nextAfter(const QList<MutationQueueSql::OpenHead> &heads, qsizetype i,
                                                                  const Pass *pass)
{
    QSet<QString> waiting = pass->heldBack;
    for (qsizetype j = i + 1; j < heads.size(); ++j) {
        const MutationQueueSql::OpenHead &next = heads.at(j);
        if (!next.tables.intersects(waiting))
            return next;
        waiting.unite(next.tables);
    }
    return std::nullopt;
}

PosSyncWorker::Chain PosSyncWorker::chainAfter(const QList<MutationQueueSql::OpenHead> &heads, qsizetype i, Pass *pass)
{
    // The rows the pass would send after its row `i` while each is delivered, each held now: the
    // run claims them in the marks' commits.
    Chain chain;
    QSet<QString> waiting = pass->heldBack;
    const qsizetype room = pass->batch - pass->counter - pass->apart - 1;
    for (qsizetype j = i + 1; j < heads.size() && chain.links.size() < room; ++j) {
        const MutationQueueSql::OpenHead &next = heads.at(j);
        if (next.tables.intersects(waiting)) {
            waiting.unite(next.tables);
            continue;
        }
        auto nextHold = std::make_unique<MutationInflightRegistry::Hold>(m_context->inflight, next.id);
        if (!nextHold->held())
            break; // being sent by another part of this process: the pass meets it in turn
        PosReplayLine::Link link;
        link.id = next.id;
        link.seq = next.seq;
        chain.links.append(link);
        chain.holds.push_back(std::move(nextHold));
        chain.tables.unite(next.tables);
    }
    return chain;
}

QCoro::Task<void> PosSyncWorker::graceFor(std::shared_ptr<Apart> apart)
{
    QPointer<PosSyncWorker> self(this);
    const QDeadlineTimer deadline(apartGrace);
    QTimer::singleShot(apartGrace, this, [this] { tellLanes(); });
    while (self && !apart->done && !deadline.hasExpired())
        co_await LaneNews{this};
}

QCoro::Task<void> PosSyncWorker::sendApart(std::unique_ptr<MutationInflightRegistry::Hold> hold, PosMutationRecord record, Pass *pass,
                                           std::shared_ptr<Apart> apart)
{
    QPointer<PosSyncWorker> self(this);
    const QSet<QString> tables = PosMutationRecord::touchedTables(record.payload());
    std::exception_ptr error;
    bool delivered = false;
    try {
        delivered = co_await replayOne(std::move(hold), std::move(record), pass, QString(), 0);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (error && !pass->failed)
        pass->failed = error;
    // Delivered: the rest of its lane goes in this pass, in a later round when the pass has
    // moved on meanwhile.
    if (delivered)
        pass->heldBack.subtract(tables);
    --pass->apart;
    apart->done = true;
    if (apart->passMovedOn)
        m_roundWanted = true;
    tellLanes();
}

QCoro::Task<void> PosSyncWorker::apartEnded(Pass *pass)
{
    QPointer<PosSyncWorker> self(this);
    while (self && pass->apart > 0)
        co_await LaneNews{this};
}

QCoro::Task<void> PosSyncWorker::closePass(Pass *pass, std::exception_ptr error, qint64 startedAt)
{
    QPointer<PosSyncWorker> self(this);
    std::shared_ptr<PosOfflineContext> context = m_context;
    // A row claimed ahead but not sent is no longer held. Claimed rows that were not sent, or not
    // moved on because the pass failed, go back to the queue, so that neither this process nor
    // another keeps them "syncing" for ever.
    pass->ahead.reset();
    if (!pass->claimed.isEmpty()) {
        try {
            co_await context->store.release(pass->claimed);
        } catch (...) {
            if (!error)
                error = std::current_exception();
        }
        if (!self)
            co_return;
    }
    if (error)
        std::rethrow_exception(error);
    if (pass->unanswered)
        m_awaitingServer = true;
    co_await tidyAfterPass();
    if (!self)
        co_return;
    // The summary's row and the event log's trim are queued together, in this order, so that the
    // trim counts the events of this pass and the database thread takes both in one wake-up.
    std::optional<QCoro::Task<void>> completed;
    if (pass->counter > 0) {
        Json summary = Json::object();
        summary["latency_ms"] = context->clockMs() - startedAt;
        summary["processed"] = pass->counter;
        completed.emplace(PosObservability::syncCompleted(std::move(summary)));
    }
    QCoro::Task<bool> trimmed = context->db.trimEventLog();
    if (completed) {
        co_await *completed;
        if (!self)
            co_return;
        context->events.notifyFlushComplete();
    }
    try {
        co_await trimmed;
    } catch (const std::exception &e) {
        qWarning().noquote() << kSyncLogPrefix + QStringLiteral("the event log was not trimmed: %1").arg(QString::fromUtf8(e.what()));
    }
    if (!self)
        co_return;
    if (!pass->ended && pass->counter >= pass->batch && pass->counter < pass->loaded)
        context->store.announceWaiting();
}

QCoro::Task<void> PosSyncWorker::tidyAfterPass()
{
    QPointer<PosSyncWorker> self(this);
    std::shared_ptr<PosOfflineContext> context = m_context;
    // The housekeeping may fail (the file busy, a full disk) without holding back the next change:
    // its failure is logged, and the next batch is still announced. The sweep and the pending
    // tables are one job.
    std::optional<QSet<QString>> pendingTables;
    try {
        pendingTables = co_await context->store.removeSyncedOlderThanAndLoadPendingTables();
    } catch (const std::exception &e) {
        qWarning().noquote() << kSyncLogPrefix + QStringLiteral("the sweep failed: %1").arg(QString::fromUtf8(e.what()));
    }
    if (!self || !pendingTables)
        co_return;
    // A lane with nothing queued holds nothing and is not told.
    m_lanes.keepOnly(*pendingTables);
    context->reconciler.setPendingTables(std::move(*pendingTables));
}

QCoro::Task<bool> PosSyncWorker::replayOne(std::unique_ptr<MutationInflightRegistry::Hold> hold, PosMutationRecord record, Pass *pass,
                                           QString nextId, qint64 nextSeq)
{
    QPointer<PosSyncWorker> self(this);
    SentRow(record).mark(m_context->syncState, PosSyncStatus::syncing);

    Json answer;
    std::exception_ptr failure;
    try {
        answer = co_await m_replay(record);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return false;
    // The server took it and only its answer was lost: delivered, with nothing to merge.
    if (failure && PosConflictResolver::sendFailureOf(failure) == PosConflictResolver::SendFailure::applied) {
        failure = nullptr;
        answer = Json::object();
    }
    if (failure) {
        co_await settleFailure(record, failure, pass, &hold);
        co_return false;
    }
    co_return co_await markDelivered(std::move(hold), std::move(record), std::move(answer), pass, std::move(nextId), nextSeq);
}

QCoro::Task<bool> PosSyncWorker::markDelivered(std::unique_ptr<MutationInflightRegistry::Hold> hold, PosMutationRecord record, Json answer,
                                               Pass *pass, QString nextId, qint64 nextSeq)
{
    QPointer<PosSyncWorker> self(this);
    std::shared_ptr<PosOfflineContext> context = m_context;
    const QString id = record.id();
    const SentRow row(record);
    ++pass->counter;
    answered(record, pass);
    // The row says "synced" in the same commit as the answer's order; a snapshot that cannot be
    // written does not undo the mark, so the change is never sent twice.
    const std::optional<PosLocalDatabase::SnapshotChange> snapshot = PosStateReconciler::snapshotOf(record, answer);
    // The next row is held before the job that claims it is queued.
    std::unique_ptr<MutationInflightRegistry::Hold> nextHold;
    if (!nextId.isEmpty() && !m_stopped) {
        nextHold = std::make_unique<MutationInflightRegistry::Hold>(context->inflight, nextId);
        if (!nextHold->held())
            nextHold.reset();
    }
    // Chosen outside the await: GCC 12 mishandles a temporary of a conditional in a co_await.
    QString claimNext;
    if (nextHold)
        claimNext = nextId;
    // The delivered row never goes back to the queue from this pass, whatever happens next.
    pass->claimed.removeAll(id);
    MutationQueueStore::Delivered delivered;
    bool saved = false;
    try {
        delivered = co_await context->store.markDeliveredAndClaim(row.sent, snapshot, std::move(claimNext), nextSeq);
        saved = true;
    } catch (const std::exception &e) {
        qWarning().noquote() << kSyncLogPrefix + QStringLiteral("the mark of %1 was not written: %2").arg(id, QString::fromUtf8(e.what()));
    }
    if (!saved) {
        // The server has it: this process never sends it again, and writes the mark as soon as
        // the database takes it. The pass ends; the queue behind waits for the database too.
        context->unsaved.keep(record, row.sent, snapshot, std::move(hold));
        pass->heldBack.unite(row.tables);
        endPass(pass, false);
        co_return true;
    }
    if (!self)
        co_return false;
    if (nextHold && delivered.nextRead) {
        // Filled member by member: GCC 12 mishandles aggregate temporaries in coroutines.
        pass->ahead = Pass::Ahead{};
        pass->ahead->id = nextId;
        pass->ahead->hold = std::move(nextHold);
        pass->ahead->claimed = delivered.nextClaimed;
        pass->ahead->row = delivered.next;
        if (delivered.nextClaimed)
            pass->claimed.append(nextId);
    }
    m_retries.forget(id);
    context->reconciler.delivered(record, delivered.pendingTables);
    row.mark(context->syncState, PosSyncStatus::synced);
    context->syncState.finishMutation(id);
    co_return true;
}

void PosSyncWorker::endPass(Pass *pass, bool serverSilent)
{
    pass->ended = true;
    pass->unanswered = pass->unanswered || serverSilent;
    // The sends apart that have not gone out yet wait for the next pass too.
    m_context->sendGate->setOpen(false);
    if (serverSilent) {
        for (const QString &table : std::as_const(pass->silentTables))
            m_lanes.release(table);
    }
}

void PosSyncWorker::answered(const PosMutationRecord &record, Pass *pass)
{
    pass->silentInARow = 0;
    for (const QString &table : PosMutationRecord::touchedTables(record.payload()))
        m_lanes.release(table);
}

void PosSyncWorker::holdUnread(const PosMutationRecord &record, const std::exception_ptr &failure, Pass *pass)
{
    qWarning().noquote() << kSyncLogPrefix
            + QStringLiteral("%1 %2 waits: %3").arg(record.type().wireName(), record.id(), PosConflictResolver::failureText(failure));
    // Not an answer to the change: the attempt does not count, and the claim goes back with the
    // other unsent rows. Its lane waits for its table's next read, told; no other lane does.
    const SentRow row(record);
    row.mark(m_context->syncState, PosSyncStatus::localPending);
    pass->heldBack.unite(row.tables);
    bool answered = false;
    try {
        std::rethrow_exception(failure);
    } catch (const PosTableUnreadException &e) {
        answered = e.answered();
    } catch (...) {
    }
    readFailed(PosMutationRecord::tableOf(record.payload()), !answered, pass);
}

void PosSyncWorker::readFailed(const QString &table, bool silent, Pass *pass)
{
    if (silent) {
        pass->silentTables.insert(table);
        // Nothing has answered twice in a row: the server is out of reach, not these tables,
        // which are neither held nor told for it.
        if (++pass->silentInARow >= 2) {
            endPass(pass, true);
            return;
        }
    }
    m_lanes.readFailed(table);
}

std::chrono::milliseconds PosSyncWorker::retryWait(const PosMutationRecord &record)
{
    if (const std::optional<std::chrono::milliseconds> left = m_retries.remaining(record.id()))
        return *left;
    return m_lanes.backoff(record.retryCount());
}

void PosSyncWorker::retryLater(const PosMutationRecord &record)
{
    // Counted from the refusal: the change is sent again when it ends, whatever else happens.
    m_retries.refused(record.id(), m_lanes.backoff(record.retryCount() + 1));
}

void PosSyncWorker::onRetryDue()
{
    // In the background a pass sends nothing; the return to the foreground starts one.
    if (!m_stopped && m_foreground)
        startDetached(flush());
}


QCoro::Task<void> PosSyncWorker::settleFailure(PosMutationRecord record, std::exception_ptr failure, Pass *pass,
                                               std::unique_ptr<MutationInflightRegistry::Hold> *hold)
{
    switch (PosConflictResolver::sendFailureOf(failure)) {
    case PosConflictResolver::SendFailure::refused:
        // The change's own: the rules decide, and its lane waits for the next pass.
        co_await settleRefusal(std::move(record), std::move(failure), pass);
        co_return;
    case PosConflictResolver::SendFailure::unanswered:
        co_await settleUnanswered(std::move(record), std::move(failure), pass, hold);
        co_return;
    case PosConflictResolver::SendFailure::tableUnread:
        // Its table's: that lane waits.
        holdUnread(record, failure, pass);
        co_return;
    case PosConflictResolver::SendFailure::notSent:
    case PosConflictResolver::SendFailure::signedOut:
    case PosConflictResolver::SendFailure::applied:
        break;
    }
    // The server's, or the session's: no answer to the change, the attempt does not count, and the
    // pass ends; the row is put back with the other unsent ones.
    const SentRow row(record);
    row.mark(m_context->syncState, PosSyncStatus::localPending);
    pass->heldBack.unite(row.tables);
    endPass(pass, true);
}

QCoro::Task<void> PosSyncWorker::settleRefusal(PosMutationRecord record, std::exception_ptr failure, Pass *pass)
{
    QPointer<PosSyncWorker> self(this);
    std::shared_ptr<PosOfflineContext> context = m_context;
    MutationQueueStore &store = context->store;
    OptimisticSyncState &syncState = context->syncState;
    const SentRow row(record);
    const QString table = PosMutationRecord::tableOf(record.payload());
    try {
        std::rethrow_exception(failure);
    } catch (const PosApiException &e) {
        if (e.statusCode() >= 200 && e.statusCode() <= 299)
            qWarning().noquote() << kSyncLogPrefix + QStringLiteral("%1 %2 was answered %3 with a body that is not the server's JSON")
                                                          .arg(record.type().wireName(), row.id)
                                                          .arg(e.statusCode());
    } catch (...) {
    }

    ++pass->counter;
    answered(record, pass);
    const PosConflictResolver::Rule rule = co_await m_resolver.resolveReplayError(record, failure);
    if (!self)
        co_return;
    const QString text = rule.note.isEmpty() ? PosConflictResolver::failureText(failure) : rule.note;
    if (rule.countsAsDone) {
        m_retries.forget(row.id);
        // Not sent again either way; where the server's state won, the change is not on the
        // server as the cashier made it, and its refusal is kept for the cashier.
        if (rule.overrules)
            co_await store.markOverruled(row.sent, text, false);
        else
            co_await store.markSynced(row.sent, false);
        pass->claimed.removeAll(row.id);
        if (!self)
            co_return;
        if (rule.overrules)
            context->events.notifyChangeRefused(table, record.type().wireName(), text, true);
        row.mark(syncState, PosSyncStatus::synced);
        syncState.finishMutation(row.id);
        for (const QString &t : row.tables)
            context->events.notifyReconciled(t);
    } else if (record.retryCount() + 1 < maxAttempts && !rule.final) {
        co_await store.markForRetry(row.sent, text, false, /*tell=*/true);
        pass->claimed.removeAll(row.id);
        if (!self)
            co_return;
        retryLater(record);
        // Its lane waits out the back-off; the other lanes go on.
        if (const std::optional<std::chrono::milliseconds> wait = m_retries.remaining(row.id))
            m_lanes.waitBackoff(row.tables, *wait);
        context->events.notifyChangeRefused(table, record.type().wireName(), text, false);
        row.mark(syncState, PosSyncStatus::localPending);
        pass->heldBack.unite(row.tables);
    } else {
        co_await failForGood(std::move(record), text, pass);
    }
}

QCoro::Task<void> PosSyncWorker::failForGood(PosMutationRecord record, QString text, Pass *pass)
{
    QPointer<PosSyncWorker> self(this);
    std::shared_ptr<PosOfflineContext> context = m_context;
    const SentRow row(record);
    m_retries.forget(row.id);
    co_await context->store.markFailed(row.sent, text, false);
    pass->claimed.removeAll(row.id);
    if (!self)
        co_return;
    context->events.notifyChangeRefused(PosMutationRecord::tableOf(record.payload()), record.type().wireName(), text, true);
    row.mark(context->syncState, PosSyncStatus::failed);
    context->syncState.finishMutation(row.id);
    pass->heldBack.unite(row.tables);
    Json payload = Json::object();
    payload["mutation_type"] = record.type().wireName().toStdString();
    payload["error"] = text.toStdString();
    co_await PosObservability::emitEvent(QStringLiteral("sync_failed"), QStringLiteral("_global"), std::move(payload));
}

QCoro::Task<void> PosSyncWorker::settleUnanswered(PosMutationRecord record, std::exception_ptr failure, Pass *pass,
                                                  std::unique_ptr<MutationInflightRegistry::Hold> *hold)
{
    QPointer<PosSyncWorker> self(this);
    std::shared_ptr<PosOfflineContext> context = m_context;
    OptimisticSyncState &syncState = context->syncState;
    const SentRow row(record);
    const QString table = PosMutationRecord::tableOf(record.payload());
    std::optional<PosNetworkException> unknown;
    try {
        std::rethrow_exception(failure);
    } catch (const PosNetworkException &e) {
        unknown = e;
    }
    // The row is settled here whatever happens: never put back with the unsent ones.
    pass->claimed.removeAll(row.id);
    std::unique_ptr<MutationInflightRegistry::Hold> held = hold ? std::move(*hold) : nullptr;
    QCoro::Task<PosUnansweredOutcome::Settled> settling =
        PosUnansweredOutcome::settle(context, record, row.sent, *unknown, std::move(held), /*notify=*/false);
    const PosUnansweredOutcome::Settled settled = co_await std::move(settling);
    if (!self)
        co_return;
    if (settled.setAside) {
        // The server answered the read: the cashier checks the table, shown as the server has it.
        ++pass->counter;
        answered(record, pass);
        context->events.notifyChangeRefused(table, record.type().wireName(), PosUnansweredChange::setAsideNote, true);
        row.mark(syncState, PosSyncStatus::synced);
        syncState.finishMutation(row.id);
        for (const QString &t : row.tables)
            context->events.notifyReconciled(t);
        co_return;
    }
    // Kept to be judged: its lane waits for its table's next read, told; the other lanes go on,
    // unless nothing has answered twice in a row.
    if (settled.firstTime)
        context->events.notifyChangeUnanswered(table);
    row.mark(syncState, PosSyncStatus::localPending);
    pass->heldBack.unite(row.tables);
    readFailed(table, true, pass);
}

// The holds of a run's rows, the first's and the chain's: each goes as soon as the pass is done
// with its row, and the rest when the run's step ends.
struct PosSyncWorker::RunHolds
{
    QString firstId;
    std::unique_ptr<MutationInflightRegistry::Hold> first;
    Chain chain;

    std::unique_ptr<MutationInflightRegistry::Hold> take(const QString &id)
    {
        if (id == firstId)
            return std::move(first);
        for (qsizetype k = 0; k < chain.links.size(); ++k) {
            if (chain.links.at(k).id == id && chain.holds.at(size_t(k)))
                return std::move(chain.holds.at(size_t(k)));
        }
        return nullptr;
    }
};

QCoro::Task<void> PosSyncWorker::replayRun(std::unique_ptr<MutationInflightRegistry::Hold> hold, std::optional<PosMutationRecord> record,
                                           MutationQueueSql::OpenHead firstHead, Pass *pass, Chain chain)
{
    QPointer<PosSyncWorker> self(this);
    std::shared_ptr<PosOfflineContext> context = m_context;
    // Held in the body, not the parameters, which live as long as the coroutine's frame: the rows
    // this run did not take are free again for the rest of the pass as soon as it returns.
    RunHolds holds;
    holds.firstId = firstHead.id;
    holds.first = std::move(hold);
    holds.chain = std::move(chain);
    pass->announcements->add(firstHead.tables);
    pass->announcements->add(holds.chain.tables);
    // A row the run claims itself is marked as it is sent (onSending).
    if (record)
        SentRow(*record).mark(context->syncState, PosSyncStatus::syncing);
    std::optional<PosReplayRoute> route;
    std::exception_ptr noRoute;
    try {
        route = co_await m_route();
    } catch (...) {
        noRoute = std::current_exception();
    }
    if (!self)
        co_return;
    // The run's changes take one turn on the wire, as a change sent by itself does.
    PosSendGate::Turn turn;
    if (route && maySend()) {
        try {
            turn = co_await context->sendGate->enter();
        } catch (const PosNetworkException &) {
        }
        if (!self)
            co_return;
    }
    if (!route || !turn || !maySend()) {
        // No facade to send through (signed out meanwhile), or stopped: back in the queue untouched.
        if (record)
            SentRow(*record).mark(context->syncState, PosSyncStatus::localPending);
        pass->heldBack.unite(firstHead.tables);
        endPass(pass, false);
        if (noRoute)
            std::rethrow_exception(noRoute);
        co_return;
    }
    auto cancel = std::make_shared<std::atomic_bool>(false);
    m_runCancel = cancel;
    std::function<QCoro::Task<PosReplayLine::Result>(PosDatabaseConnection &, QNetworkAccessManager &)> work =
        [run = makeRun(*route, record, firstHead, holds.chain.links, cancel)](PosDatabaseConnection &c, QNetworkAccessManager &network) {
            return PosReplayLine::run(c, network, run);
        };
    PosReplayLine::Result result = co_await context->db.runAsync<PosReplayLine::Result>(std::move(work));
    if (!self)
        co_return;
    if (m_runCancel == cancel)
        m_runCancel.reset();
    co_await takeRunResult(std::move(result), &holds, *route, pass);
}

PosReplayLine::Run PosSyncWorker::makeRun(const PosReplayRoute &route, const std::optional<PosMutationRecord> &record,
                                          const MutationQueueSql::OpenHead &first, const QList<PosReplayLine::Link> &chain,
                                          std::shared_ptr<std::atomic_bool> cancel) const
{
    std::shared_ptr<PosOfflineContext> context = m_context;
    PosReplayLine::Run run;
    run.route = route;
    if (record) {
        run.first = record;
    } else {
        PosReplayLine::Link link;
        link.id = first.id;
        link.seq = first.seq;
        run.claimFirst = link;
    }
    run.chain = chain;
    run.now = context->db.nowText();
    run.cancel = std::move(cancel);
    // Published on this thread in the order of the changes, before the pass learns how the run
    // ended (both are posted to this thread).
    QObject *uiThread = QCoreApplication::instance();
    run.onDelivered = [context, uiThread](PosMutationRecord r, std::optional<QSet<QString>> pendingTables) {
        QMetaObject::invokeMethod(
            uiThread,
            [context, r = std::move(r), pendingTables = std::move(pendingTables)] {
                context->reconciler.delivered(r, pendingTables);
                SentRow(r).mark(context->syncState, PosSyncStatus::synced);
                context->syncState.finishMutation(r.id());
            },
            Qt::QueuedConnection);
    };
    run.onSending = [context, uiThread](PosMutationRecord r) {
        QMetaObject::invokeMethod(
            uiThread, [context, r = std::move(r)] { SentRow(r).mark(context->syncState, PosSyncStatus::syncing); }, Qt::QueuedConnection);
    };
    return run;
}

QCoro::Task<void> PosSyncWorker::takeRunResult(PosReplayLine::Result result, RunHolds *holds, PosReplayRoute route, Pass *pass)
{
    for (const QString &id : result.claimed)
        pass->claimed.append(id);
    for (const QString &id : result.delivered) {
        ++pass->counter;
        pass->claimed.removeAll(id);
        pass->sentByRun.insert(id);
        holds->take(id).reset();
    }
    // The row the pass takes on with (as it would a row it claimed itself), when there is one.
    auto aheadIs = [&](const QString &id, bool claimed, std::optional<PosMutationRecord> row) {
        pass->ahead = Pass::Ahead{};
        pass->ahead->id = id;
        pass->ahead->hold = holds->take(id);
        pass->ahead->claimed = claimed;
        pass->ahead->row = std::move(row);
    };
    switch (result.stop) {
    case PosReplayLine::Stop::chainEnd:
        break;
    case PosReplayLine::Stop::ahead:
        if (result.ahead.nextRead)
            aheadIs(result.aheadId, result.ahead.nextClaimed, result.ahead.next);
        break;
    case PosReplayLine::Stop::notTaken:
        // Claimed but due for a back-off or a read, or not claimed.
        aheadIs(holds->firstId, result.firstClaim.claimed, result.firstClaim.row);
        break;
    case PosReplayLine::Stop::unsaved: {
        // The server has it: as replayOne, never sent again by this process, marked when the
        // database takes it; the pass ends.
        const PosMutationRecord &r = *result.record;
        pass->claimed.removeAll(r.id());
        pass->sentByRun.insert(r.id());
        ++pass->counter;
        pass->heldBack.unite(PosMutationRecord::touchedTables(r.payload()));
        endPass(pass, false);
        m_context->unsaved.keep(r, result.sent, result.snapshot, holds->take(r.id()));
        break;
    }
    case PosReplayLine::Stop::cancelled: {
        const PosMutationRecord &r = *result.record;
        if (r.id() != holds->firstId && maySend()) {
            // The copy ended (a new table session, another facade) but the pass may go on: the
            // row, claimed and held, is sent next through a fresh copy.
            aheadIs(r.id(), true, r);
            break;
        }
        // Not sent: back in the queue with the other unsent rows.
        SentRow(r).mark(m_context->syncState, PosSyncStatus::localPending);
        pass->heldBack.unite(PosMutationRecord::touchedTables(r.payload()));
        pass->ended = true;
        break;
    }
    case PosReplayLine::Stop::failed:
        co_await takeFailedRun(*result.record, result.failure, result.tokenSent, holds->take(result.record->id()), route, pass);
        break;
    }
}

QCoro::Task<void> PosSyncWorker::takeFailedRun(PosMutationRecord record, std::exception_ptr failure, bool tokenSent,
                                               std::unique_ptr<MutationInflightRegistry::Hold> hold, PosReplayRoute route, Pass *pass)
{
    QPointer<PosSyncWorker> self(this);
    pass->sentByRun.insert(record.id());
    // The copy had no unauthorized handling of its own: the facade's client runs it, as its own
    // send would have before failing.
    bool unauthorized = false;
    try {
        std::rethrow_exception(failure);
    } catch (const PosApiException &e) {
        unauthorized = e.statusCode() == 401;
    } catch (...) {
    }
    if (unauthorized && tokenSent && route.rejectSession) {
        try {
            co_await route.rejectSession();
        } catch (const std::exception &e) {
            qWarning().noquote() << kSyncLogPrefix + QStringLiteral("the unauthorized handling failed: %1").arg(QString::fromUtf8(e.what()));
        }
        if (!self)
            co_return;
    }
    co_await settleFailure(std::move(record), std::move(failure), pass, &hold);
}

#include "moc_pos_sync_worker.cpp"

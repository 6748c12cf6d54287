#include "offline/pos_sync_worker.h"

#include "core/pos_api_client.h"
#include "core/pos_api_exception.h"
#include "core/pos_detached.h"
#include "core/pos_network_exception.h"
#include "core/pos_table_unread_exception.h"
#include "observability/pos_observability.h"
#include "offline/connectivity_probe.h"
#include "offline/entity_sync_scope.h"
#include "offline/mutation_inflight_registry.h"
#include "offline/mutation_queue_store.h"
#include "offline/optimistic_sync_state.h"
#include "offline/pos_local_database.h"
#include "offline/pos_offline_context.h"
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

// The rows a pass would send after its row `i` while each is delivered, at most `room`, each held
// now: a run on the database thread claims them in the marks' commits.
struct ReplayChain
{
    QList<PosReplayLine::Link> links;
    std::vector<std::unique_ptr<MutationInflightRegistry::Hold>> holds;
};

ReplayChain replayChainAfter(const QList<MutationQueueSql::OpenHead> &sendable, qsizetype i, QSet<QString> waiting, qsizetype room,
                             MutationInflightRegistry &inflight)
{
    ReplayChain chain;
    for (qsizetype j = i + 1; j < sendable.size() && chain.links.size() < room; ++j) {
        const MutationQueueSql::OpenHead &next = sendable.at(j);
        if (next.tables.intersects(waiting)) {
            waiting.unite(next.tables);
            continue;
        }
        auto nextHold = std::make_unique<MutationInflightRegistry::Hold>(inflight, next.id);
        if (!nextHold->held())
            break; // being sent by another part of this process: the pass meets it in turn
        PosReplayLine::Link link;
        link.id = next.id;
        link.seq = next.seq;
        chain.links.append(link);
        chain.holds.push_back(std::move(nextHold));
    }
    return chain;
}

} // namespace

PosSyncWorker::PosSyncWorker(ReplayFunction replay, SessionCheck hasSession, std::shared_ptr<PosOfflineContext> context, QObject *parent)
    : QObject(parent)
    , m_replay(std::move(replay))
    , m_hasSession(hasSession ? std::move(hasSession) : SessionCheck([] { return true; }))
    , m_context(context ? std::move(context) : PosOfflineContext::processWide())
    , m_probe(m_context->makeProbe())
    , m_resolver(m_context->db)
    , m_retries(m_context, [this] { onRetryDue(); })
    , m_tableReads(m_context, [this] { onRetryDue(); })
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
        endCurrentRun();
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
    if (reachable != m_lastReachable) {
        m_lastReachable = reachable;
        m_context->events.notifyConnectivity(reachable);
    }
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
    m_tableReads.stop();
    QObject::disconnect(&m_context->events, nullptr, this, nullptr);
    endCurrentRun();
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
        // A change may have been queued behind a row this pass is sending: it is not dropped.
        m_followUp = true;
        co_return;
    }
    if (m_stopped || !m_foreground || !m_hasSession())
        co_return;
    m_flushing = true;
    // The tables the flush touches are announced once, when it ends: each is read once after it,
    // not after each of its changes.
    const HeldAnnouncements held(m_context);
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
            co_await runPass();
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
    } while (m_followUp && !m_stopped && m_foreground && m_hasSession());
}

QCoro::Task<void> PosSyncWorker::runPass()
{
    QPointer<PosSyncWorker> self(this);
    // The collaborators outlive the worker.
    std::shared_ptr<PosOfflineContext> context = m_context;
    MutationQueueStore &store = context->store;
    std::shared_ptr<ConnectivityProbe> probe = m_probe;

    // Only the rows this pass may send are read, however long the queue has grown: the head of
    // every table that no live sender holds (another process's, or a send of this one), and the
    // rows behind it. A live sender's claims hold back only their own tables. The read writes
    // nothing, so it runs while the probe asks and is dropped when the network is gone; a row
    // that a sender took meanwhile is met by the hold and the claim below, as before.
    m_awaitingServer = false;
    QSet<QString> busy = context->inflight.ids();
    const QSet<QString> awaitingRead = tablesAwaitingRead();
    QCoro::Task<QList<MutationQueueSql::OpenHead>> loading = store.loadSendable(windowSize, std::move(busy), awaitingRead);
    const bool online = co_await probe->isOnline(true);
    if (!self)
        co_return;
    if (online != m_lastReachable) {
        m_lastReachable = online;
        context->events.notifyConnectivity(online);
    }
    if (!online) {
        m_awaitingServer = true;
        co_return;
    }
    const QList<MutationQueueSql::OpenHead> sendable = co_await loading;
    if (!self || sendable.isEmpty() || m_stopped || !m_foreground || !m_hasSession())
        co_return;

    const qint64 startedAt = context->clockMs();
    // Awaited after the walk: its row is queued now, so the database thread writes it together
    // with the claim of the first row, in one wake-up, and in this order.
    QCoro::Task<void> started = PosObservability::syncStarted();

    const int n = int(sendable.size());
    const int batch = batchSizeFor(n);
    Pass pass;

    std::exception_ptr error;
    try {
        // One row is claimed at a time, just before it is sent (the next one in the commit that
        // marks the one before it delivered): a pass that waits on a slow send holds no other
        // table from another process.
        for (qsizetype i = 0; i < sendable.size(); ++i) {
            const MutationQueueSql::OpenHead &head = sendable.at(i);
            if (pass.ended || m_stopped || !m_foreground || pass.counter >= batch || !m_hasSession())
                break;
            if (pass.sentByRun.contains(head.id))
                continue;
            if (head.tables.intersects(pass.heldBack)) {
                // Behind a change of its table that waits: it waits too, and so do the rows
                // behind it of the other table it touches.
                pass.heldBack.unite(head.tables);
                continue;
            }
            std::unique_ptr<MutationInflightRegistry::Hold> hold;
            bool claimed = false;
            std::optional<PosMutationRecord> row;
            if (!pass.ahead || pass.ahead->id != head.id) {
                pass.ahead.reset();
                // Some part of this process may have started sending it since the pass chose it.
                hold = std::make_unique<MutationInflightRegistry::Hold>(context->inflight, head.id);
                if (hold->held() && m_route) {
                    // A run on the database thread claims it and sends it with the rows after it,
                    // unless it needs a back-off; a row it does not take comes back as the one ahead.
                    ReplayChain chain = replayChainAfter(sendable, i, pass.heldBack, batch - pass.counter - 1, context->inflight);
                    PosReplayLine::Link first;
                    first.id = head.id;
                    first.seq = head.seq;
                    co_await replayRun(std::move(hold), std::nullopt, first, head.tables, &pass, std::move(chain.links), std::move(chain.holds));
                    if (!self)
                        co_return;
                    if (!pass.ahead || pass.ahead->id != head.id)
                        continue;
                } else if (hold->held()) {
                    const MutationQueueStore::Claim claim = co_await store.claimSeen(head.id, head.seq);
                    if (!self)
                        co_return;
                    claimed = claim.claimed;
                    row = claim.row;
                    if (claimed)
                        pass.claimed.append(head.id);
                }
            }
            if (pass.ahead && pass.ahead->id == head.id) {
                hold = std::move(pass.ahead->hold);
                claimed = pass.ahead->claimed;
                row = std::move(pass.ahead->row);
            }
            pass.ahead.reset();
            if (!hold->held() || !claimed) {
                // Done meanwhile (skip it), or being sent by another sender (its tables wait).
                if (!hold->held() || isStillOpen(row))
                    pass.heldBack.unite(head.tables);
                continue;
            }
            // The next row this pass would send if this one is delivered.
            QString nextId;
            qint64 nextSeq = 0;
            if (pass.counter + 1 < batch) {
                QSet<QString> waiting = pass.heldBack;
                for (qsizetype j = i + 1; j < sendable.size() && nextId.isEmpty(); ++j) {
                    const MutationQueueSql::OpenHead &next = sendable.at(j);
                    if (next.tables.intersects(waiting)) {
                        waiting.unite(next.tables);
                        continue;
                    }
                    nextId = next.id;
                    nextSeq = next.seq;
                }
            }
            const PosMutationRecord record = row ? *row : PosMutationRecord::create(head.id, PosMutationType::createOrder, Json::object(), QDateTime());
            if (m_route && PosReplayLine::sendsAtOnce(record)) {
                ReplayChain chain = replayChainAfter(sendable, i, pass.heldBack, batch - pass.counter - 1, context->inflight);
                PosReplayLine::Link first;
                first.id = record.id();
                first.seq = record.queueSeq();
                co_await replayRun(std::move(hold), record, first, PosMutationRecord::touchedTables(record.payload()), &pass,
                                   std::move(chain.links), std::move(chain.holds));
            } else {
                co_await replayOne(std::move(hold), record, &pass, nextId, nextSeq);
            }
            if (!self)
                co_return;
        }
    } catch (...) {
        error = std::current_exception();
    }
    // A row claimed ahead but not sent is no longer held.
    pass.ahead.reset();
    if (!self)
        co_return;
    co_await started; // a failed write of the event is logged by the bus, never thrown
    if (!self)
        co_return;
    // Claimed rows that were not sent, or not moved on because the pass failed, go back to the
    // queue, so that neither this process nor another keeps them "syncing" for ever.
    if (!pass.claimed.isEmpty()) {
        try {
            co_await store.release(pass.claimed);
        } catch (...) {
            if (!error)
                error = std::current_exception();
        }
        if (!self)
            co_return;
    }
    if (error)
        std::rethrow_exception(error);

    const int counter = pass.counter;
    if (pass.unanswered)
        m_awaitingServer = true;
    // The housekeeping below may fail (the file busy, a full disk) without holding back the next
    // change: its failure is logged, and the next batch is still announced.
    // The sweep and the pending tables are one job.
    std::optional<QSet<QString>> pendingTables;
    try {
        pendingTables = co_await store.removeSyncedOlderThanAndLoadPendingTables();
    } catch (const std::exception &e) {
        qWarning().noquote() << kSyncLogPrefix + QStringLiteral("the sweep failed: %1").arg(QString::fromUtf8(e.what()));
    }
    if (!self)
        co_return;
    if (pendingTables) {
        // A table with nothing queued starts its read back-off afresh.
        for (auto it = m_unreadTables.begin(); it != m_unreadTables.end();) {
            if (pendingTables->contains(it.key())) {
                ++it;
                continue;
            }
            m_tableReads.forget(it.key());
            it = m_unreadTables.erase(it);
        }
        context->reconciler.setPendingTables(std::move(*pendingTables));
    }
    // The summary's row and the event log's trim are queued together, in this order, so that the
    // trim counts the events of this pass and the database thread takes both in one wake-up.
    std::optional<QCoro::Task<void>> completed;
    if (counter > 0) {
        Json summary = Json::object();
        summary["latency_ms"] = context->clockMs() - startedAt;
        summary["processed"] = counter;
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
    if (!pass.ended && counter >= batch && counter < n)
        store.announceWaiting();
}

QCoro::Task<void> PosSyncWorker::replayOne(std::unique_ptr<MutationInflightRegistry::Hold> hold, PosMutationRecord record, Pass *pass,
                                           QString nextId, qint64 nextSeq)
{
    QPointer<PosSyncWorker> self(this);
    std::shared_ptr<PosOfflineContext> context = m_context;
    MutationQueueStore &store = context->store;
    OptimisticSyncState &syncState = context->syncState;

    const QString id = record.id();
    const QSet<QString> tables = PosMutationRecord::touchedTables(record.payload());
    if (record.status() != PosMutationStatus::syncing) {
        pass->claimed.removeAll(id);
        pass->heldBack.unite(tables);
        co_return;
    }
    // The version read with the claim is the one sent: its status changes leave a newer one alone.
    const MutationQueueStore::Sent sent{id, record.queueSeq()};
    const QString table = syncOrderTableOf(record.payload());
    const QString scopeKey = EntitySyncScope::mutationTable(record.type(), record.payload());
    auto markTable = [&syncState, table](PosSyncStatus status) {
        if (!table.isEmpty())
            syncState.markOrder(table, status);
    };
    markTable(PosSyncStatus::syncing);

    if (record.retryCount() > 0) {
        const std::chrono::milliseconds wait = retryWait(record);
        if (wait.count() > 0) {
            co_await context->delay(wait);
            if (!self)
                co_return;
        }
    }
    if (m_stopped || !m_foreground || !m_hasSession()) {
        // Stopped, left the foreground or signed out during the wait: back in the queue untouched
        // (below).
        markTable(PosSyncStatus::localPending);
        pass->heldBack.unite(tables);
        pass->ended = true;
        co_return;
    }
    syncState.mark(scopeKey, PosSyncStatus::syncing);

    Json answer;
    std::exception_ptr failure;
    try {
        answer = co_await m_replay(record);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // The server took it and only its answer was lost: delivered, with nothing to merge.
    if (failure && PosConflictResolver::sendFailureOf(failure) == PosConflictResolver::SendFailure::applied) {
        failure = nullptr;
        answer = Json::object();
    }

    if (!failure) {
        ++pass->counter;
        // The row says "synced" in the same commit as the answer's order; a snapshot that cannot
        // be written does not undo the mark, so the change is never sent twice.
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
            delivered = co_await store.markDeliveredAndClaim(sent, snapshot, std::move(claimNext), nextSeq);
            saved = true;
        } catch (const std::exception &e) {
            qWarning().noquote() << kSyncLogPrefix + QStringLiteral("the mark of %1 was not written: %2").arg(id, QString::fromUtf8(e.what()));
        }
        if (!saved) {
            // The server has it: this process never sends it again, and writes the mark as soon as
            // the database takes it. The pass ends; the queue behind waits for the database too.
            context->unsaved.keep(record, sent, snapshot, std::move(hold));
            pass->heldBack.unite(tables);
            pass->ended = true;
            co_return;
        }
        if (!self)
            co_return;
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
        context->reconciler.delivered(record, delivered.tableStillQueued);
        syncState.mark(scopeKey, PosSyncStatus::synced);
        markTable(PosSyncStatus::synced);
        syncState.finishMutation(id);
        co_return;
    }

    co_await settleFailure(record, failure, pass, &hold);
}

void PosSyncWorker::holdUnreadTable(const PosMutationRecord &record, const std::exception_ptr &failure, Pass *pass)
{
    bool answered = false;
    try {
        std::rethrow_exception(failure);
    } catch (const PosTableUnreadException &e) {
        answered = e.answered();
        qWarning().noquote() << kSyncLogPrefix
                + QStringLiteral("%1 %2 waits: %3").arg(record.type().wireName(), record.id(), QString::fromUtf8(e.what()));
    } catch (...) {
    }
    // Not an answer to the change: the attempt does not count, and the claim goes back with the
    // other unsent rows. Its table, and the rows behind it, wait; nothing else does.
    pass->heldBack.unite(PosMutationRecord::touchedTables(record.payload()));
    const QString table = PosMutationRecord::tableOf(record.payload());
    if (!answered && pass->unansweredRead && pass->unansweredRead->counter == pass->counter) {
        // Two tables' reads without an answer, and nothing answered in between: the server is out
        // of reach, not these tables. The pass ends, and the queue waits for the server's answer.
        undoTableReadDelay(pass->unansweredRead->table);
        pass->ended = true;
        pass->unanswered = true;
        return;
    }
    delayTableRead(table);
    if (answered) {
        pass->unansweredRead.reset();
        return;
    }
    pass->unansweredRead = Pass::UnansweredRead{};
    pass->unansweredRead->table = table;
    pass->unansweredRead->counter = pass->counter;
}

void PosSyncWorker::delayTableRead(const QString &table)
{
    const int failures = ++m_unreadTables[table];
    const auto backoff = std::chrono::duration_cast<std::chrono::milliseconds>(PosTransactionEngine::backoffFor(failures - 1))
        + std::chrono::milliseconds(m_context->random(jitterBoundMs));
    m_tableReads.refused(table, backoff);
}

void PosSyncWorker::undoTableReadDelay(const QString &table)
{
    m_tableReads.forget(table);
    auto failures = m_unreadTables.find(table);
    if (failures != m_unreadTables.end() && --*failures <= 0)
        m_unreadTables.erase(failures);
}

QSet<QString> PosSyncWorker::tablesAwaitingRead() const
{
    QSet<QString> waiting;
    for (auto it = m_unreadTables.cbegin(); it != m_unreadTables.cend(); ++it) {
        const std::optional<std::chrono::milliseconds> left = m_tableReads.remaining(it.key());
        if (left && left->count() > 0)
            waiting.insert(it.key());
    }
    return waiting;
}

std::chrono::milliseconds PosSyncWorker::retryWait(const PosMutationRecord &record)
{
    if (const std::optional<std::chrono::milliseconds> left = m_retries.remaining(record.id()))
        return *left;
    return std::chrono::duration_cast<std::chrono::milliseconds>(PosTransactionEngine::backoffFor(record.retryCount()))
        + std::chrono::milliseconds(m_context->random(jitterBoundMs));
}

void PosSyncWorker::retryLater(const PosMutationRecord &record)
{
    // Counted from the refusal: the change is sent again when it ends, whatever else happens.
    const auto backoff = std::chrono::duration_cast<std::chrono::milliseconds>(PosTransactionEngine::backoffFor(record.retryCount() + 1))
        + std::chrono::milliseconds(m_context->random(jitterBoundMs));
    m_retries.refused(record.id(), backoff);
}

void PosSyncWorker::onRetryDue()
{
    // In the background a pass sends nothing; the return to the foreground starts one.
    if (!m_stopped && m_foreground)
        startDetached(flush());
}

// What a failed send of a row marks: its row in the queue, its sync scope and the order of its
// table.
struct PosSyncWorker::FailedRow
{
    explicit FailedRow(const PosMutationRecord &record)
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

QCoro::Task<void> PosSyncWorker::settleFailure(PosMutationRecord record, std::exception_ptr failure, Pass *pass,
                                               std::unique_ptr<MutationInflightRegistry::Hold> *hold)
{
    QPointer<PosSyncWorker> self(this);
    std::shared_ptr<PosOfflineContext> context = m_context;
    MutationQueueStore &store = context->store;
    OptimisticSyncState &syncState = context->syncState;
    const FailedRow row(record);
    const QString &id = row.id;
    const QSet<QString> &tables = row.tables;
    const MutationQueueStore::Sent &sent = row.sent;
    const int r = record.retryCount();

    const PosConflictResolver::SendFailure kind = PosConflictResolver::sendFailureOf(failure);
    if (kind == PosConflictResolver::SendFailure::unanswered) {
        co_await settleUnanswered(std::move(record), std::move(failure), pass, hold);
        co_return;
    }
    if (kind == PosConflictResolver::SendFailure::tableUnread) {
        row.mark(syncState, PosSyncStatus::localPending);
        holdUnreadTable(record, failure, pass);
        co_return;
    }
    if (kind != PosConflictResolver::SendFailure::refused) {
        // Not an answer to the change: the attempt does not count, and the pass ends; the row is
        // put back with the other unsent ones.
        row.mark(syncState, PosSyncStatus::localPending);
        pass->heldBack.unite(tables);
        pass->ended = true;
        pass->unanswered = true;
        co_return;
    }
    try {
        std::rethrow_exception(failure);
    } catch (const PosApiException &e) {
        if (e.statusCode() >= 200 && e.statusCode() <= 299)
            qWarning().noquote() << kSyncLogPrefix + QStringLiteral("%1 %2 was answered %3 with a body that is not the server's JSON")
                                                          .arg(record.type().wireName(), id)
                                                          .arg(e.statusCode());
    } catch (...) {
    }

    ++pass->counter;
    const PosConflictResolver::Rule rule = co_await m_resolver.resolveReplayError(record, failure);
    if (!self)
        co_return;
    const QString text = rule.note.isEmpty() ? PosConflictResolver::failureText(failure) : rule.note;
    if (rule.countsAsDone) {
        m_retries.forget(id);
        // Not sent again either way; where the server's state won, the change is not on the
        // server as the cashier made it, and its refusal is kept for the cashier.
        if (rule.overrules)
            co_await store.markOverruled(sent, text, false);
        else
            co_await store.markSynced(sent, false);
        pass->claimed.removeAll(id);
        if (!self)
            co_return;
        if (rule.overrules)
            context->events.notifyChangeRefused(PosMutationRecord::tableOf(record.payload()), record.type().wireName(), text, true);
        row.mark(syncState, PosSyncStatus::synced);
        syncState.finishMutation(id);
        for (const QString &t : tables)
            context->events.notifyReconciled(t);
    } else if (r + 1 < maxAttempts && !rule.final) {
        co_await store.markForRetry(sent, text, false, /*tell=*/true);
        pass->claimed.removeAll(id);
        if (!self)
            co_return;
        retryLater(record);
        context->events.notifyChangeRefused(PosMutationRecord::tableOf(record.payload()), record.type().wireName(), text, false);
        row.mark(syncState, PosSyncStatus::localPending);
        pass->heldBack.unite(tables);
    } else {
        m_retries.forget(id);
        co_await store.markFailed(sent, text, false);
        pass->claimed.removeAll(id);
        if (!self)
            co_return;
        context->events.notifyChangeRefused(PosMutationRecord::tableOf(record.payload()), record.type().wireName(), text, true);
        row.mark(syncState, PosSyncStatus::failed);
        syncState.finishMutation(id);
        pass->heldBack.unite(tables);
        Json payload = Json::object();
        payload["mutation_type"] = record.type().wireName().toStdString();
        payload["error"] = text.toStdString();
        co_await PosObservability::emitEvent(QStringLiteral("sync_failed"), QStringLiteral("_global"), std::move(payload));
    }
}

QCoro::Task<void> PosSyncWorker::settleUnanswered(PosMutationRecord record, std::exception_ptr failure, Pass *pass,
                                                  std::unique_ptr<MutationInflightRegistry::Hold> *hold)
{
    QPointer<PosSyncWorker> self(this);
    std::shared_ptr<PosOfflineContext> context = m_context;
    OptimisticSyncState &syncState = context->syncState;
    const FailedRow row(record);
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
        context->events.notifyChangeRefused(PosMutationRecord::tableOf(record.payload()), record.type().wireName(),
                                            PosUnansweredChange::setAsideNote, true);
        row.mark(syncState, PosSyncStatus::synced);
        syncState.finishMutation(row.id);
        for (const QString &t : row.tables)
            context->events.notifyReconciled(t);
        co_return;
    }
    // Kept to be judged: the server is out of reach, so the pass ends and the queue waits for its
    // answer.
    if (settled.firstTime)
        context->events.notifyChangeUnanswered(PosMutationRecord::tableOf(record.payload()));
    row.mark(syncState, PosSyncStatus::localPending);
    pass->heldBack.unite(row.tables);
    pass->ended = true;
    pass->unanswered = true;
}

QCoro::Task<void> PosSyncWorker::replayRun(std::unique_ptr<MutationInflightRegistry::Hold> hold, std::optional<PosMutationRecord> record,
                                           PosReplayLine::Link first, QSet<QString> firstTables, Pass *pass, QList<PosReplayLine::Link> chain,
                                           std::vector<std::unique_ptr<MutationInflightRegistry::Hold>> holds)
{
    QPointer<PosSyncWorker> self(this);
    std::shared_ptr<PosOfflineContext> context = m_context;
    // The parameters live as long as the coroutine's frame, which may outlast its return: the
    // rows this run did not take are free again for the rest of the pass as soon as it returns.
    struct ReleaseHolds
    {
        std::unique_ptr<MutationInflightRegistry::Hold> &hold;
        std::vector<std::unique_ptr<MutationInflightRegistry::Hold>> &holds;
        ~ReleaseHolds()
        {
            holds.clear();
            hold.reset();
        }
    } releaseHolds{hold, holds};

    // The marks of a change being sent, and of one delivered, as replayOne makes them.
    auto markSending = [context](const PosMutationRecord &r) {
        const QString table = syncOrderTableOf(r.payload());
        if (!table.isEmpty())
            context->syncState.markOrder(table, PosSyncStatus::syncing);
        context->syncState.mark(EntitySyncScope::mutationTable(r.type(), r.payload()), PosSyncStatus::syncing);
    };
    auto markSettled = [context](const PosMutationRecord &r, PosSyncStatus status) {
        const QString table = syncOrderTableOf(r.payload());
        context->syncState.mark(EntitySyncScope::mutationTable(r.type(), r.payload()), status);
        if (!table.isEmpty())
            context->syncState.markOrder(table, status);
    };

    // A row the run claims itself is marked as it is sent (onSending).
    if (record)
        markSending(*record);
    std::optional<PosReplayRoute> route;
    std::exception_ptr noRoute;
    try {
        route = co_await m_route();
    } catch (...) {
        noRoute = std::current_exception();
    }
    if (!self)
        co_return;
    if (!route || m_stopped || !m_foreground || !m_hasSession()) {
        // No facade to send through (signed out meanwhile): back in the queue untouched.
        if (record)
            markSettled(*record, PosSyncStatus::localPending);
        pass->heldBack.unite(firstTables);
        pass->ended = true;
        if (noRoute)
            std::rethrow_exception(noRoute);
        co_return;
    }

    PosReplayLine::Run run;
    run.route = *route;
    if (record)
        run.first = record;
    else
        run.claimFirst = first;
    run.chain = chain;
    run.now = context->db.nowText();
    auto cancel = std::make_shared<std::atomic_bool>(false);
    m_runCancel = cancel;
    run.cancel = cancel;
    // Published on this thread in the order of the changes, before the pass learns how the run
    // ended (both are posted to this thread).
    QObject *uiThread = QCoreApplication::instance();
    run.onDelivered = [context, uiThread, markSettled](PosMutationRecord r, std::optional<bool> tableStillQueued) {
        QMetaObject::invokeMethod(
            uiThread,
            [context, markSettled, r = std::move(r), tableStillQueued] {
                context->reconciler.delivered(r, tableStillQueued);
                markSettled(r, PosSyncStatus::synced);
                context->syncState.finishMutation(r.id());
            },
            Qt::QueuedConnection);
    };
    run.onSending = [uiThread, markSending](PosMutationRecord r) {
        QMetaObject::invokeMethod(uiThread, [markSending, r = std::move(r)] { markSending(r); }, Qt::QueuedConnection);
    };

    std::function<QCoro::Task<PosReplayLine::Result>(PosDatabaseConnection &, QNetworkAccessManager &)> work =
        [run = std::move(run)](PosDatabaseConnection &c, QNetworkAccessManager &network) { return PosReplayLine::run(c, network, run); };
    PosReplayLine::Result result = co_await context->db.runAsync<PosReplayLine::Result>(std::move(work));
    if (!self)
        co_return;
    if (m_runCancel == cancel)
        m_runCancel.reset();

    // The holds of the chain by id; the first row's is `hold`.
    auto takeHold = [&](const QString &id) -> std::unique_ptr<MutationInflightRegistry::Hold> {
        if (id == first.id)
            return std::move(hold);
        for (qsizetype k = 0; k < chain.size(); ++k) {
            if (chain.at(k).id == id && holds.at(size_t(k)))
                return std::move(holds.at(size_t(k)));
        }
        return nullptr;
    };
    for (const QString &id : result.claimed)
        pass->claimed.append(id);
    for (const QString &id : result.delivered) {
        ++pass->counter;
        pass->claimed.removeAll(id);
        pass->sentByRun.insert(id);
        takeHold(id).reset();
    }

    switch (result.stop) {
    case PosReplayLine::Stop::chainEnd:
        break;
    case PosReplayLine::Stop::ahead:
        if (result.ahead.nextRead) {
            pass->ahead = Pass::Ahead{};
            pass->ahead->id = result.aheadId;
            pass->ahead->hold = takeHold(result.aheadId);
            pass->ahead->claimed = result.ahead.nextClaimed;
            pass->ahead->row = result.ahead.next;
        }
        break;
    case PosReplayLine::Stop::unsaved: {
        // The server has it: as replayOne, never sent again by this process, marked when the
        // database takes it; the pass ends.
        const PosMutationRecord &r = *result.record;
        pass->claimed.removeAll(r.id());
        pass->sentByRun.insert(r.id());
        ++pass->counter;
        pass->heldBack.unite(PosMutationRecord::touchedTables(r.payload()));
        pass->ended = true;
        context->unsaved.keep(r, result.sent, result.snapshot, takeHold(r.id()));
        break;
    }
    case PosReplayLine::Stop::cancelled: {
        const PosMutationRecord &r = *result.record;
        if (r.id() != first.id && !m_stopped && m_foreground && m_hasSession()) {
            // The copy ended (a new table session, another facade) but the pass may go on: the
            // row, claimed and held, is sent next through a fresh copy.
            pass->ahead = Pass::Ahead{};
            pass->ahead->id = r.id();
            pass->ahead->hold = takeHold(r.id());
            pass->ahead->claimed = true;
            pass->ahead->row = r;
            break;
        }
        // Not sent: back in the queue with the other unsent rows.
        markSettled(r, PosSyncStatus::localPending);
        pass->heldBack.unite(PosMutationRecord::touchedTables(r.payload()));
        pass->ended = true;
        break;
    }
    case PosReplayLine::Stop::notTaken:
        // Claimed but due for a back-off, or not claimed: the pass goes on with it as it would
        // with a row it claimed itself.
        pass->ahead = Pass::Ahead{};
        pass->ahead->id = first.id;
        pass->ahead->hold = takeHold(first.id);
        pass->ahead->claimed = result.firstClaim.claimed;
        pass->ahead->row = result.firstClaim.row;
        break;
    case PosReplayLine::Stop::failed: {
        const PosMutationRecord r = *result.record;
        pass->sentByRun.insert(r.id());
        std::unique_ptr<MutationInflightRegistry::Hold> failedHold = takeHold(r.id());
        // The copy had no unauthorized handling of its own: the facade's client runs it, as its
        // own send would have before failing.
        bool unauthorized = false;
        try {
            std::rethrow_exception(result.failure);
        } catch (const PosApiException &e) {
            unauthorized = e.statusCode() == 401;
        } catch (...) {
        }
        if (unauthorized && result.tokenSent && route->rejectSession) {
            try {
                co_await route->rejectSession();
            } catch (const std::exception &e) {
                qWarning().noquote() << kSyncLogPrefix + QStringLiteral("the unauthorized handling failed: %1").arg(QString::fromUtf8(e.what()));
            }
            if (!self)
                co_return;
        }
        co_await settleFailure(r, result.failure, pass, &failedHold);
        break;
    }
    }
}

#include "moc_pos_sync_worker.cpp"

/*
 * Tracks settlements waiting in the offline queue and reports how each one ends. Queue events
 * start refresh(), which sorts pending settlements into never refused and being retried, compares
 * them with the previous pass and finds those that ended or were just refused. It then updates the
 * two member hashes, the floor-plan tiles and the stored wake-up actions before emitting refused,
 * reached and changed. Since refresh() suspends while reading the store, it allows one run at a
 * time and checks after each read that the object still exists.
 */
#include "data/table_order/queued_settlements.h"

#include "core/pos_detached.h"
#include "core/pos_json_reader.h"
#include "data/cache/pos_floor_plan_live_sync.h"
#include "offline/mutation_queue_store.h"
#include "offline/pos_context_registry.h"
#include "offline/pos_local_database.h"
#include "offline/pos_offline_context.h"
#include "offline/pos_sync_events.h"

#include <QCoroSignal>
#include <QPointer>
#include <QSet>

namespace {

const QString kQueuedSettlementsLog = QStringLiteral("QueuedSettlements: ");

// The same settlement waits at the table in `in`.
bool queuedHolds(const QHash<QString, QueuedSettlements::Waiting> &in, const QString &table, const QueuedSettlements::Waiting &w)
{
    // Comparing ids as well as tables means that a new settlement at the same table does not pass
    // for the old one.
    const auto kept = in.constFind(table);
    return kept != in.constEnd() && kept->settlementId == w.settlementId;
}

QSet<QString> queuedTables(const QHash<QString, QueuedSettlements::Waiting> &in)
{
    return QSet<QString>(in.keyBegin(), in.keyEnd());
}

} // namespace

QueuedSettlements::QueuedSettlements(std::weak_ptr<PosOfflineContext> context)
    : m_context(std::move(context))
{
    const std::shared_ptr<PosOfflineContext> ctx = m_context.lock();
    if (!ctx)
        return;
    // Once this callback has reset m_context, a later refresh() finds no context and leaves the
    // known state as it is.
    posGoWithContextDatabase(this, *ctx, [this] { m_context.reset(); });
    // Every way a queued change can end is announced on one of these.
    ctx->events.onQueueChanged(this, [this] { refreshSoon(); });
    ctx->events.onReconciled(this, [this](const QString &) { refreshSoon(); });
    connect(&ctx->events, &PosSyncEvents::flushComplete, this, [this] { refreshSoon(); });
}

QueuedSettlements &QueuedSettlements::of(const std::shared_ptr<PosOfflineContext> &context)
{
    return posContextRegistry<QueuedSettlements>(context, [context] { return new QueuedSettlements(context); });
}

std::optional<QueuedSettlements::Waiting> QueuedSettlements::waiting(const QString &tableKey) const
{
    const auto it = m_waiting.constFind(tableKey);
    if (it == m_waiting.constEnd())
        return std::nullopt;
    return *it;
}

bool QueuedSettlements::holdsOrder(const QString &tableKey, std::optional<qint64> orderId) const
{
    const auto it = m_waiting.constFind(tableKey);
    // A missing orderId matches nothing, even when a settlement waits at the table.
    return it != m_waiting.constEnd() && orderId && it->orderId == orderId;
}

void QueuedSettlements::whenReached(const QString &tableKey, std::function<void()> action)
{
    // One action per table: inserting again replaces the earlier one. refresh() takes it out
    // before running it, so it runs at most once.
    m_onReached.insert(tableKey, std::move(action));
}

void QueuedSettlements::refreshSoon()
{
    posRunDetached(refresh(), kQueuedSettlementsLog);
}

void QueuedSettlements::keepTileClosed(const QString &tableKey)
{
    bool ok = false;
    const qint64 tableId = tableKey.toLongLong(&ok);
    PosFloorPlanLiveSync &live = PosFloorPlanLiveSync::instance();
    // A table that already has a patch keeps it, and a key that is not a number has no tile to
    // close.
    if (ok && !live.patchOf(tableId))
        live.applyTableReleased(nullptr, tableId);
}

QCoro::Task<void> QueuedSettlements::refresh()
{
    // One read at a time; an announcement during a read asks for one more.
    if (m_refreshing) {
        // The flag does not count: three announcements during one pass lead to one further pass.
        // The waiting callers resume when the running refresh emits refreshed().
        m_again = true;
        co_await qCoro(this, &QueuedSettlements::refreshed);
        co_return;
    }
    QPointer<QueuedSettlements> self(this);
    m_refreshing = true;
    do {
        // Cleared before the read, so an announcement that arrives while it is suspended is still
        // seen by the loop condition.
        m_again = false;
        const std::shared_ptr<PosOfflineContext> ctx = m_context.lock();
        if (!ctx)
            break;
        QHash<QString, Waiting> now;
        QHash<QString, Waiting> retrying;
        QHash<QString, QString> words;
        std::optional<std::exception_ptr> failure;
        try {
            const QList<PosMutationRecord> pending = co_await ctx->store.loadPending();
            for (const PosMutationRecord &r : pending) {
                // Other queued changes, and settlements without a table, are not tracked here.
                if (r.type() != PosMutationType::settleOrder || r.table().isEmpty())
                    continue;
                const Waiting waiting{r.id(), PosJsonReader::tolerant(r.payload()).wholeNumber("order_id")};
                // Refused before: the server's order stands until it takes the settlement.
                if (r.retryCount() > 0) {
                    // Keyed by table, so a later record in the list replaces an earlier one in the
                    // same hash.
                    retrying.insert(r.table(), waiting);
                    words.insert(r.table(), r.lastError().value_or(QString()));
                } else {
                    now.insert(r.table(), waiting);
                }
            }
        } catch (...) {
            // Stored so that the check on self below runs first whether the read succeeded or
            // failed.
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (failure)
            break; // what is known stays; the next announcement reads again
        // The ones gone from the queue (reached the server, or refused by it for good), and the
        // ones the server has just refused for now.
        QList<Ended> ended;
        // The walk below suspends at store.load(), so it iterates over copies held in the
        // coroutine frame. They also serve as the old state when working out differs.
        const QHash<QString, Waiting> beforeWaiting = m_waiting;
        const QHash<QString, Waiting> beforeRetrying = m_retrying;
        for (const QHash<QString, Waiting> *before : {&beforeWaiting, &beforeRetrying}) {
            for (auto it = before->cbegin(); it != before->cend(); ++it) {
                if (queuedHolds(now, it.key(), *it))
                    continue;
                if (queuedHolds(retrying, it.key(), *it)) {
                    // Reported only on the step from waiting to retrying: a retry count going from
                    // 0 to 1 announces the refusal, going from 1 to 2 does not.
                    if (before == &beforeWaiting)
                        ended.append({it.key(), words.value(it.key()), true, false});
                    continue;
                }
                // Stays empty unless the stored row is marked failed; an empty refusal is handled
                // as reached further down.
                std::optional<QString> refusal;
                try {
                    const std::optional<PosMutationRecord> row = co_await ctx->store.load(it->settlementId);
                    if (row && row->status() == PosMutationStatus::failed)
                        refusal = row->lastError().value_or(QString());
                } catch (...) {
                    // Gone or unreadable: the server's own state shows from now on.
                }
                if (!self)
                    co_return;
                ended.append({it.key(), refusal, false, before == &beforeRetrying});
            }
        }
        // The sets compare only table keys. A settlement replaced by another at the same table
        // leaves them equal but adds an entry to ended, which is why that is tested too.
        const bool differs = queuedTables(now) != queuedTables(beforeWaiting) || queuedTables(retrying) != queuedTables(beforeRetrying)
                             || !ended.isEmpty();
        // Assigned before any signal goes out, so a receiver that calls waiting() or holdsOrder()
        // gets the new state.
        m_waiting = now;
        m_retrying = retrying;
        for (const QString &table : m_waiting.keys())
            keepTileClosed(table);
        for (const Ended &e : ended) {
            bool ok = false;
            const qint64 tableId = e.table.toLongLong(&ok);
            // If another settlement already waits at this table, its tile must stay closed, so the
            // patch is kept.
            if (ok && !m_waiting.contains(e.table))
                PosFloorPlanLiveSync::instance().clearPatch(tableId);
            // The receipt's wake-up waits while the settlement is tried again.
            const std::function<void()> action = e.triedAgain ? std::function<void()>() : m_onReached.take(e.table);
            // On a final refusal the action has been taken out of m_onReached and is dropped
            // without running. A settlement refused earlier emits no second refused().
            if (e.refusal) {
                if (!e.refusedBefore)
                    emit refused(e.table, *e.refusal);
            } else {
                if (action)
                    action();
                emit reached(e.table);
            }
            // A receiver may delete this object, so the loop stops before the next entry touches a
            // member.
            if (!self)
                co_return;
        }
        if (differs)
            emit changed();
    } while (self && m_again);
    if (self) {
        // Reset before refreshed() is emitted, so a caller woken by the signal can start a new
        // refresh at once. A pass that broke off early also ends here, so waiting callers are
        // still resumed.
        m_refreshing = false;
        emit refreshed();
    }
}

#include "moc_queued_settlements.cpp"

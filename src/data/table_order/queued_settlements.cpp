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

} // namespace

QueuedSettlements::QueuedSettlements(std::weak_ptr<PosOfflineContext> context)
    : m_context(std::move(context))
{
    const std::shared_ptr<PosOfflineContext> ctx = m_context.lock();
    if (!ctx)
        return;
    // A context may outlive its database (a read cut off by the database's end holds it): the
    // registry goes with the file it reads.
    connect(&ctx->db, &QObject::destroyed, this, [this] {
        m_context.reset();
        deleteLater();
    });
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
    return it != m_waiting.constEnd() && orderId && it->orderId == orderId;
}

void QueuedSettlements::whenReached(const QString &tableKey, std::function<void()> action)
{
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
    if (ok && !live.patchOf(tableId))
        live.applyTableReleased(nullptr, tableId);
}

QCoro::Task<void> QueuedSettlements::refresh()
{
    // One read at a time; an announcement during a read asks for one more.
    if (m_refreshing) {
        m_again = true;
        co_await qCoro(this, &QueuedSettlements::refreshed);
        co_return;
    }
    QPointer<QueuedSettlements> self(this);
    m_refreshing = true;
    do {
        m_again = false;
        const std::shared_ptr<PosOfflineContext> ctx = m_context.lock();
        if (!ctx)
            break;
        QHash<QString, Waiting> now;
        std::optional<std::exception_ptr> failure;
        try {
            const QList<PosMutationRecord> pending = co_await ctx->store.loadPending();
            for (const PosMutationRecord &r : pending) {
                if (r.type() != PosMutationType::settleOrder || r.table().isEmpty())
                    continue;
                now.insert(r.table(), Waiting{r.id(), PosJsonReader::tolerant(r.payload()).wholeNumber("order_id")});
            }
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (failure)
            break; // what is known stays; the next announcement reads again
        // The ones gone from the queue: reached the server, or refused by it.
        QList<std::pair<QString, std::optional<QString>>> ended;
        const QHash<QString, Waiting> before = m_waiting;
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            const auto kept = now.constFind(it.key());
            if (kept != now.constEnd() && kept->settlementId == it->settlementId)
                continue;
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
            ended.append({it.key(), refusal});
        }
        const bool differs = QSet<QString>(now.keyBegin(), now.keyEnd()) != QSet<QString>(before.keyBegin(), before.keyEnd())
                             || !ended.isEmpty();
        m_waiting = now;
        for (const QString &table : m_waiting.keys())
            keepTileClosed(table);
        for (const auto &[table, refusal] : ended) {
            bool ok = false;
            const qint64 tableId = table.toLongLong(&ok);
            if (ok && !m_waiting.contains(table))
                PosFloorPlanLiveSync::instance().clearPatch(tableId);
            const std::function<void()> action = m_onReached.take(table);
            if (refusal) {
                emit refused(table, *refusal);
            } else {
                if (action)
                    action();
                emit reached(table);
            }
            if (!self)
                co_return;
        }
        if (differs)
            emit changed();
    } while (self && m_again);
    if (self) {
        m_refreshing = false;
        emit refreshed();
    }
}

#include "moc_queued_settlements.cpp"

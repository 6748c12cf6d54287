/*
 * Holds tiles for tables with unsent changes and lets them go once the queue has none left.
 * keepUntilSent() records a table; a reconciled change or a finished flush calls releaseSoon(),
 * which starts release() only if something is held. That reads the waiting tables from the store
 * and clears the live patch of each held table not among them.
 */
#include "data/table_order/pending_table_tiles.h"

#include "core/pos_detached.h"
#include "data/cache/pos_floor_plan_live_sync.h"
#include "offline/mutation_queue_store.h"
#include "offline/pos_context_registry.h"
#include "offline/pos_local_database.h"
#include "offline/pos_offline_context.h"
#include "offline/pos_state_reconciler.h"
#include "offline/pos_sync_events.h"

#include <QPointer>

PendingTableTiles::PendingTableTiles(std::weak_ptr<PosOfflineContext> context)
    : m_context(std::move(context))
{
    const std::shared_ptr<PosOfflineContext> ctx = m_context.lock();
    if (!ctx)
        return;
    posGoWithContextDatabase(this, *ctx, [this] { m_context.reset(); });
    // A change that reaches the server announces its table, with the tables still waiting read.
    ctx->events.onReconciled(this, [this](const QString &) { releaseSoon(); });
    connect(&ctx->events, &PosSyncEvents::flushComplete, this, [this] { releaseSoon(); });
}

PendingTableTiles &PendingTableTiles::of(const std::shared_ptr<PosOfflineContext> &context)
{
    return posContextRegistry<PendingTableTiles>(context, [context] { return new PendingTableTiles(context); });
}

void PendingTableTiles::keepUntilSent(qint64 tableId)
{
    m_kept.insert(tableId);
}

void PendingTableTiles::releaseSoon()
{
    if (!m_kept.isEmpty())
        posRunDetached(release(), QStringLiteral("PendingTableTiles: "));
}

QCoro::Task<void> PendingTableTiles::release()
{
    QPointer<PendingTableTiles> self(this);
    const std::shared_ptr<PosOfflineContext> ctx = m_context.lock();
    if (!ctx)
        co_return;
    const QSet<QString> waiting = co_await ctx->store.loadPendingTables();
    // The object may have been destroyed during the read, so members are touched only after this
    // check.
    if (!self)
        co_return;
    // values() returns a separate list, so removing from m_kept cannot disturb the loop. With 4
    // and 9 held and "9" waiting, only 4 is released.
    for (const qint64 tableId : m_kept.values()) {
        if (waiting.contains(QString::number(tableId)))
            continue;
        m_kept.remove(tableId);
        PosFloorPlanLiveSync::instance().clearPatch(tableId);
    }
}

#include "moc_pending_table_tiles.cpp"

/*
 * Matches the queue's pending changes against the tables that do not read, and signals when the
 * result differs. A new set of tables or a change of the queue starts a detached refresh, which
 * rebuilds the list from the store and swaps it in whole.
 */
#include "offline/pos_held_tables.h"

#include "core/pos_detached.h"
#include "offline/mutation_queue_store.h"
#include "offline/pos_context_registry.h"
#include "offline/pos_offline_context.h"
#include "offline/pos_sync_events.h"

#include <QPointer>

PosHeldTables::PosHeldTables(std::weak_ptr<PosOfflineContext> context)
    : m_context(std::move(context))
{
    const std::shared_ptr<PosOfflineContext> ctx = m_context.lock();
    if (!ctx)
        return;
    posGoWithContextDatabase(this, *ctx, [this] { m_context.reset(); });
    // What waits at a held table changes with the queue.
    ctx->events.onQueueChanged(this, [this] {
        if (!m_unread.isEmpty())
            refreshSoon();
    });
}

PosHeldTables &PosHeldTables::of(const std::shared_ptr<PosOfflineContext> &context)
{
    return posContextRegistry<PosHeldTables>(context, [context] { return new PosHeldTables(context); });
}

void PosHeldTables::setUnread(QSet<QString> tables)
{
    if (tables == m_unread)
        return;
    m_unread = std::move(tables);
    refreshSoon();
}

void PosHeldTables::refreshSoon()
{
    posRunDetached(refresh(), QStringLiteral("PosHeldTables: "));
}

QCoro::Task<void> PosHeldTables::refresh()
{
    // The second caller returns at once, before the list is renewed; the running loop does its
    // read.
    if (m_refreshing) {
        m_again = true;
        co_return;
    }
    QPointer<PosHeldTables> self(this);
    m_refreshing = true;
    do {
        // Cleared before the read, so that a request arriving while it is suspended is not lost.
        m_again = false;
        const std::shared_ptr<PosOfflineContext> ctx = m_context.lock();
        QList<Held> now;
        if (ctx && !m_unread.isEmpty()) {
            QList<PosMutationRecord> open;
            try {
                open = co_await ctx->store.loadPending();
            } catch (...) {
                // What was told stays; the next change of the queue reads again.
                open.clear();
                now = m_held;
            }
            // The object may have gone during the read; no member may be touched then.
            if (!self)
                co_return;
            for (const PosMutationRecord &row : std::as_const(open)) {
                const QSet<QString> tables = PosMutationRecord::touchedTables(row.payload());
                for (const QString &table : tables) {
                    if (!m_unread.contains(table))
                        continue;
                    // Searched in order to keep first appearance: rows A on T5, B on T3, C on T5
                    // give T5 with A and C, then T3 with B.
                    auto held = std::find_if(now.begin(), now.end(), [&](const Held &h) { return h.table == table; });
                    if (held == now.end()) {
                        now.append(Held{table, {}});
                        held = now.end() - 1;
                    }
                    held->waiting.append(row.type());
                }
            }
        }
        // Compared before the move below overwrites the old list.
        const bool differs = now.size() != m_held.size()
            || !std::equal(now.cbegin(), now.cend(), m_held.cbegin(), [](const Held &a, const Held &b) {
                   return a.table == b.table && a.waiting == b.waiting;
               });
        m_held = std::move(now);
        if (differs)
            emit changed();
    } while (self && m_again);
    if (self)
        m_refreshing = false;
}

#include "moc_pos_held_tables.cpp"

/*
 * Tracks two kinds of wait by table: failed reads, counted in m_reads and timed by m_readAgain,
 * and back-offs, kept as end times in m_backoffEnd. The held method joins both for a pass that
 * chooses rows, while only the failed reads are passed on to PosHeldTables, through publish.
 */
#include "offline/pos_sync_lanes.h"

#include "offline/pos_held_tables.h"
#include "offline/pos_offline_context.h"
#include "offline/pos_transaction_engine.h"

#include <algorithm>

PosSyncLanes::PosSyncLanes(std::shared_ptr<PosOfflineContext> context, std::function<void()> onDue)
    : m_context(std::move(context))
    , m_readAgain(m_context, std::move(onDue))
{
}

std::chrono::milliseconds PosSyncLanes::backoff(int failures) const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(PosTransactionEngine::backoffFor(failures))
        + std::chrono::milliseconds(m_context->random(jitterBoundMs));
}

void PosSyncLanes::readFailed(const QString &table)
{
    // A read is cheap; the long back-off is for changes the server refused.
    const int failures = ++m_reads[table];
    // The count before this failure sets the wait: the first waits about 1 second plus jitter, the
    // fourth about 8, and from the fifth, 16 seconds is cut to 15.
    m_readAgain.refused(table, std::min(backoff(failures - 1), std::chrono::milliseconds(readAgainWithin)));
    publish();
}

void PosSyncLanes::release(const QString &table)
{
    if (!m_reads.remove(table))
        return;
    m_readAgain.forget(table);
    publish();
}

void PosSyncLanes::waitBackoff(const QSet<QString> &tables, std::chrono::milliseconds wait)
{
    const qint64 end = m_context->clockMs() + wait.count();
    // A longer wait already running is never shortened; a table without one counts as 0.
    for (const QString &table : tables)
        m_backoffEnd[table] = std::max(m_backoffEnd.value(table), end);
}

void PosSyncLanes::keepOnly(const QSet<QString> &queuedTables)
{
    bool changed = false;
    // Ends already past are dropped here too, even for tables that still have changes queued.
    for (auto it = m_backoffEnd.begin(); it != m_backoffEnd.end();)
        it = queuedTables.contains(it.key()) && *it > m_context->clockMs() ? std::next(it) : m_backoffEnd.erase(it);
    for (auto it = m_reads.begin(); it != m_reads.end();) {
        if (queuedTables.contains(it.key())) {
            ++it;
            continue;
        }
        // Forgotten before the erase, which invalidates the iterator that supplies the key.
        m_readAgain.forget(it.key());
        it = m_reads.erase(it);
        changed = true;
    }
    if (changed)
        publish();
}

QSet<QString> PosSyncLanes::held() const
{
    QSet<QString> tables = m_readAgain.waiting();
    const qint64 now = m_context->clockMs();
    for (auto it = m_backoffEnd.cbegin(); it != m_backoffEnd.cend(); ++it)
        if (*it > now)
            tables.insert(it.key());
    return tables;
}

QSet<QString> PosSyncLanes::unread() const
{
    QSet<QString> tables;
    for (auto it = m_reads.cbegin(); it != m_reads.cend(); ++it)
        tables.insert(it.key());
    return tables;
}

void PosSyncLanes::stop()
{
    m_readAgain.stop();
}

void PosSyncLanes::publish()
{
    const QSet<QString> now = unread();
    // A repeated failure raises a table's count but leaves the set equal, so nothing is passed on
    // again.
    if (now == m_told)
        return;
    m_told = now;
    PosHeldTables::of(m_context).setUnread(now);
}

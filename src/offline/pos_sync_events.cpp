/*
 * Posts each notification to the event loop of the thread this object lives in and emits the
 * matching signal there, so callers on other threads never run a listener themselves. Reconciled
 * announcements also pass through holds: while one applies, table keys collect in m_heldTables and
 * a request to reconcile everything sets m_heldAll. The release calls lower the counters and let
 * releaseHeld emit what is free. Holds are posted the same way as announcements, so the counters
 * are touched on one thread and need no lock.
 */
#include "offline/pos_sync_events.h"

#include <utility>

PosSyncEvents &PosSyncEvents::instance()
{
    // Created on first use and never deleted; the thread that calls first becomes the one where
    // the signals are emitted.
    static auto *events = new PosSyncEvents;
    return *events;
}

void PosSyncEvents::notifyQueueChanged()
{
    QMetaObject::invokeMethod(this, [this] { emit queueChanged(); }, Qt::QueuedConnection);
}

void PosSyncEvents::notifyConnectivity(bool reachable)
{
    QMetaObject::invokeMethod(this, [this, reachable] { emit connectivityChanged(reachable); }, Qt::QueuedConnection);
}

void PosSyncEvents::notifyReconciled(const QString &tableKey)
{
    QMetaObject::invokeMethod(
        this,
        [this, tableKey] {
            // Tested when the posted call runs, not when it was made, so a hold posted earlier by
            // the same thread already counts.
            if (m_holds == 0 && !m_tableHolds.contains(tableKey))
                emit reconciled(tableKey);
            else if (!m_heldTables.contains(tableKey))
                m_heldTables.append(tableKey);
        },
        Qt::QueuedConnection);
}

void PosSyncEvents::notifyFlushComplete()
{
    QMetaObject::invokeMethod(this, [this] { emit flushComplete(); }, Qt::QueuedConnection);
}

void PosSyncEvents::notifyReconcileAll()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Every table is read then: a table held now is read once, when its hold ends.
            if (m_holds == 0 && m_tableHolds.isEmpty())
                emit reconcileAll();
            else
                m_heldAll = true;
        },
        Qt::QueuedConnection);
}

void PosSyncEvents::holdReconciled()
{
    QMetaObject::invokeMethod(this, [this] { ++m_holds; }, Qt::QueuedConnection);
}

void PosSyncEvents::releaseReconciled()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            // A release without a hold is ignored. With two nested holds the first release leaves
            // 1 and returns; the second reaches 0 and goes on.
            if (m_holds == 0 || --m_holds > 0)
                return;
            releaseHeld();
        },
        Qt::QueuedConnection);
}

void PosSyncEvents::holdReconciled(const QString &tableKey)
{
    QMetaObject::invokeMethod(this, [this, tableKey] { ++m_tableHolds[tableKey]; }, Qt::QueuedConnection);
}

void PosSyncEvents::releaseReconciled(const QString &tableKey)
{
    QMetaObject::invokeMethod(
        this,
        [this, tableKey] {
            auto held = m_tableHolds.find(tableKey);
            if (held == m_tableHolds.end() || --*held > 0)
                return;
            // The entry must go at zero: the other methods test for a hold with contains, so a key
            // left with count 0 would hold its table for ever.
            m_tableHolds.erase(held);
            releaseHeld();
        },
        Qt::QueuedConnection);
}

void PosSyncEvents::releaseHeld()
{
    // Reached too when a single table's hold ends while a process-wide one still runs.
    if (m_holds > 0)
        return;
    if (m_heldAll) {
        // Every table is read again anyway, once no hold is left: a table's own announcement would
        // only read it twice.
        if (!m_tableHolds.isEmpty())
            return;
        m_heldAll = false;
        m_heldTables.clear();
        emit reconcileAll();
        return;
    }
    // The tables no hold keeps any more, in the order they were announced.
    QStringList stillHeld;
    QStringList released;
    // With A, B and C waiting and only B still held, A and C are announced now and B stays for its
    // own release.
    for (const QString &table : std::as_const(m_heldTables))
        (m_tableHolds.contains(table) ? stillHeld : released).append(table);
    m_heldTables = stillHeld;
    for (const QString &table : std::as_const(released))
        emit reconciled(table);
}

void PosSyncEvents::notifyDeliveredNotSaved(const QString &tableKey)
{
    QMetaObject::invokeMethod(this, [this, tableKey] { emit deliveredNotSaved(tableKey); }, Qt::QueuedConnection);
}

void PosSyncEvents::notifyChangeUnanswered(const QString &tableKey)
{
    QMetaObject::invokeMethod(this, [this, tableKey] { emit changeUnanswered(tableKey); }, Qt::QueuedConnection);
}

void PosSyncEvents::notifyTableUnread(const QString &tableKey)
{
    QMetaObject::invokeMethod(this, [this, tableKey] { emit tableUnread(tableKey); }, Qt::QueuedConnection);
}

void PosSyncEvents::notifyServerAnswered()
{
    QMetaObject::invokeMethod(this, [this] { emit serverAnswered(); }, Qt::QueuedConnection);
}

void PosSyncEvents::notifyChangeRefused(const QString &tableKey, const QString &mutationType, const QString &message, bool final)
{
    QMetaObject::invokeMethod(
        this, [this, tableKey, mutationType, message, final] { emit changeRefused(tableKey, mutationType, message, final); },
        Qt::QueuedConnection);
}

#include "moc_pos_sync_events.cpp"

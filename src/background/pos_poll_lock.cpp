#include "background/pos_poll_lock.h"

#include "util/pos_signal_waiter.h"

#include <QCoroSignal>
#include <QDebug>
#include <QLoggingCategory>
#include <QPointer>

namespace {

// Every poll takes and frees its lock, several times a second: the lines are for a developer who
// turns them on (QT_LOGGING_RULES="velmora.poll_lock.debug=true"), not for the normal log.
Q_LOGGING_CATEGORY(lcPosPollLock, "velmora.poll_lock", QtInfoMsg)

} // namespace

PosPollLock::PosPollLock(QString name, QObject *parent)
    : QObject(parent)
    , m_name(std::move(name))
{
}

PosPollLock &PosPollLock::appOrders()
{
    static PosPollLock lock(QStringLiteral("app_orders"));
    return lock;
}

PosPollLock &PosPollLock::printQueue()
{
    static PosPollLock lock(QStringLiteral("print_queue"));
    return lock;
}

PosPollLock &PosPollLock::floorPlan()
{
    static PosPollLock lock(QStringLiteral("floor_plan"));
    return lock;
}

bool PosPollLock::tryAcquire()
{
    if (m_held) {
        log(QStringLiteral("acquire skipped — concurrent caller while lock held"));
        return false;
    }
    m_held = true;
    log(QStringLiteral("acquired depth=1"));
    return true;
}

void PosPollLock::releaseLock()
{
    m_held = false;
    log(QStringLiteral("released"));
    emit released();
}

QCoro::Task<void> PosPollLock::waitUntilFree()
{
    QPointer<PosPollLock> self(this);
    // Another action may take the lock between the release and this caller's turn: wait again.
    while (self && self->m_held) {
        PosSignalWaiter waiter(self.data(), &PosPollLock::released);
        co_await qCoro(&waiter, &PosSignalWaiter::fired);
    }
}

void PosPollLock::log(const QString &message) const
{
    qCDebug(lcPosPollLock).noquote() << QStringLiteral("POLL_LOCK[") + m_name + QStringLiteral("] ") + message;
}

#include "moc_pos_poll_lock.cpp"

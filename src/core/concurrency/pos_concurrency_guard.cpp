#include "core/concurrency/pos_concurrency_guard.h"

#include <QCoroTimer>
#include <QDebug>
#include <QDeadlineTimer>

namespace {
// Kept out of the coroutines: GCC cannot build QStringLiteral inside a coroutine body.
const QString kConflict = QStringLiteral("concurrency_conflict");
const QString kAcquired = QStringLiteral("concurrency_lock_acquired");
const QString kReleased = QStringLiteral("concurrency_lock_released");
// Brace-built JSON stays out of co_await expressions too (GCC 12 rejects initializer lists there).
Json ownerPayload(const QString &owner)
{
    return Json{{"owner", owner.toStdString()}};
}
Json conflictPayload(const QString &owner, const QString &holder)
{
    return Json{{"owner", owner.toStdString()}, {"holder", holder.toStdString()}};
}
} // namespace

PosConcurrencyException::PosConcurrencyException(QString scope, std::optional<QString> holder)
    : std::runtime_error(("Concurrency lock held on " + scope + (holder ? " by " + *holder : QString())).toStdString())
    , m_scope(std::move(scope))
    , m_holder(std::move(holder))
{
}

PosConcurrencyGuard::PosConcurrencyGuard()
    : PosConcurrencyGuard(Timing{})
{
}

PosConcurrencyGuard::PosConcurrencyGuard(Timing timing, Recorder recorder)
    : m_timing(timing)
    , m_recorder(std::move(recorder))
{
}

PosConcurrencyGuard &PosConcurrencyGuard::instance()
{
    static auto *guard = new PosConcurrencyGuard;
    return *guard;
}

QString PosConcurrencyGuard::tableScope(const QString &tableKey)
{
    return QStringLiteral("table:") + tableKey;
}

QString PosConcurrencyGuard::orderScope(qint64 orderId)
{
    return QStringLiteral("order:") + QString::number(orderId);
}

QString PosConcurrencyGuard::settleScope(const QString &key)
{
    return QStringLiteral("settle:") + key;
}

std::optional<QString> PosConcurrencyGuard::lockHolder(const QString &scope) const
{
    const auto it = m_holders.constFind(scope);
    if (it == m_holders.cend())
        return std::nullopt;
    return *it;
}

QCoro::Task<void> PosConcurrencyGuard::acquire(QString scope, QString owner)
{
    QDeadlineTimer deadline(m_timing.giveUpAfter);
    // The look and the take below run without a pause between them, so two waiters cannot both
    // take a free scope.
    while (m_holders.contains(scope)) {
        if (deadline.hasExpired()) {
            const QString holder = m_holders.value(scope);
            co_await record(kConflict, scope, conflictPayload(owner, holder));
            // The holder may have let go while the conflict was written; report the one we saw.
            throw PosConcurrencyException(scope, holder);
        }
        co_await QCoro::sleepFor(m_timing.pollInterval);
    }
    m_holders.insert(scope, owner);
    co_await record(kAcquired, scope, ownerPayload(owner));
}

QCoro::Task<void> PosConcurrencyGuard::release(QString scope, QString owner)
{
    m_holders.remove(scope);
    co_await record(kReleased, scope, ownerPayload(owner));
}

QCoro::Task<void> PosConcurrencyGuard::record(QString type, QString scope, Json payload)
{
    if (!m_recorder)
        co_return;
    // A lost record must never keep a scope held or hide the action's own outcome.
    try {
        Recorder recorder = m_recorder;
        co_await recorder(std::move(type), std::move(scope), std::move(payload));
    } catch (const std::exception &e) {
        qWarning().noquote() << "PosConcurrencyGuard: event not recorded:" << e.what();
    } catch (...) {
        qWarning().noquote() << "PosConcurrencyGuard: event not recorded";
    }
}

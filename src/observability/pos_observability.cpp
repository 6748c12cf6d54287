/*
 * Turns named happenings at the terminal into events on the process-wide bus. The named operations
 * fix the event type and build the scope from a key, then pass through emitEvent(), which hands
 * the event to the bus. The lock guard reaches the same bus through a recorder that has to be
 * attached first. Nothing is stored here, so the operations share no state of their own.
 */
#include "observability/pos_observability.h"

#include "core/concurrency/pos_concurrency_guard.h"
#include "observability/pos_event_bus.h"

namespace {
const QString kGlobal = QStringLiteral("_global");
// The prefix keeps equal keys of different kinds apart: key "12" becomes "order:12" here and
// "payment:12" below.
QString orderScope(const QString &key) { return QStringLiteral("order:") + key; }
QString paymentScope(const QString &key) { return QStringLiteral("payment:") + key; }
QString printScope(const QString &job) { return QStringLiteral("print_job:") + job; }
} // namespace

QCoro::Task<void> PosObservability::emitEvent(QString type, QString scope, std::optional<Json> payload)
{
    // There is no co_await here: the caller receives the bus's own task and awaits that directly.
    return PosEventBus::instance().emitEvent(std::move(type), std::move(scope), std::move(payload));
}

QCoro::Task<void> PosObservability::syncStarted()
{
    return emitEvent(QStringLiteral("sync_started"), kGlobal);
}

QCoro::Task<void> PosObservability::syncCompleted(Json payload)
{
    return emitEvent(QStringLiteral("sync_completed"), kGlobal, std::move(payload));
}

QCoro::Task<void> PosObservability::orderCreated(QString key)
{
    // Without a payload argument the event carries std::nullopt, which is not the same as an empty
    // JSON object.
    return emitEvent(QStringLiteral("order_created"), orderScope(key));
}

QCoro::Task<void> PosObservability::orderUpdated(QString key, Json payload)
{
    return emitEvent(QStringLiteral("order_updated"), orderScope(key), std::move(payload));
}

QCoro::Task<void> PosObservability::itemAdded(QString key, Json payload)
{
    return emitEvent(QStringLiteral("item_added"), orderScope(key), std::move(payload));
}

QCoro::Task<void> PosObservability::itemRemoved(QString key, Json payload)
{
    return emitEvent(QStringLiteral("item_removed"), orderScope(key), std::move(payload));
}

QCoro::Task<void> PosObservability::tableTransferred(QString key, Json payload)
{
    return emitEvent(QStringLiteral("table_transferred"), QStringLiteral("table:") + key, std::move(payload));
}

QCoro::Task<void> PosObservability::paymentStarted(QString key, Json payload)
{
    return emitEvent(QStringLiteral("payment_started"), paymentScope(key), std::move(payload));
}

QCoro::Task<void> PosObservability::paymentCompleted(QString key, Json payload)
{
    return emitEvent(QStringLiteral("payment_completed"), paymentScope(key), std::move(payload));
}

QCoro::Task<void> PosObservability::printRequested(QString job)
{
    return emitEvent(QStringLiteral("print_requested"), printScope(job));
}

QCoro::Task<void> PosObservability::printAcknowledged(QString job)
{
    return emitEvent(QStringLiteral("print_acknowledged"), printScope(job));
}

QCoro::Task<void> PosObservability::printFailed(QString job, Json payload)
{
    return emitEvent(QStringLiteral("print_failed"), printScope(job), std::move(payload));
}

void PosObservability::attachConcurrencyGuard()
{
    // The recorder captures nothing and looks the bus up on each call, so it holds no reference
    // that could dangle. The guard's plain Json is wrapped into the optional that the bus is given
    // elsewhere in this class.
    PosConcurrencyGuard::instance().setRecorder([](QString type, QString scope, Json payload) -> QCoro::Task<void> {
        return PosEventBus::instance().emitEvent(std::move(type), std::move(scope), std::move(payload));
    });
}

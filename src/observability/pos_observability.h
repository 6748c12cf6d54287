#pragma once

#include "core/json.h"

#include <QCoroTask>
#include <QString>

#include <optional>

// The named events of the terminal, one operation per event type; each hands its event to the
// process-wide bus. Keys are table keys; jobs are print job ids ("receipt:" + order id).
class PosObservability
{
public:
    // Any event; used directly where no named operation exists ("sync_failed").
    static QCoro::Task<void> emitEvent(QString type, QString scope, std::optional<Json> payload = std::nullopt);

    static QCoro::Task<void> syncStarted();
    static QCoro::Task<void> syncCompleted(Json payload);
    static QCoro::Task<void> orderCreated(QString key);
    static QCoro::Task<void> orderUpdated(QString key, Json payload);
    static QCoro::Task<void> itemAdded(QString key, Json payload);
    static QCoro::Task<void> itemRemoved(QString key, Json payload);
    static QCoro::Task<void> tableTransferred(QString key, Json payload);
    static QCoro::Task<void> paymentStarted(QString key, Json payload);
    static QCoro::Task<void> paymentCompleted(QString key, Json payload);
    static QCoro::Task<void> printRequested(QString job);
    static QCoro::Task<void> printAcknowledged(QString job);
    static QCoro::Task<void> printFailed(QString job, Json payload);

    // Makes the bus the recorder of the process-wide lock guard, so its takes, releases and
    // conflicts reach the event log.
    static void attachConcurrencyGuard();
};

#pragma once

#include "core/json.h"
#include "observability/pos_event_record.h"

#include <QCoroTask>
#include <QObject>

#include <optional>

class PosEventStore;

// The process-wide event bus: builds the record, broadcasts it and has it stored.
class PosEventBus : public QObject
{
    Q_OBJECT

public:
    explicit PosEventBus(PosEventStore &store, QObject *parent = nullptr);

    static PosEventBus &instance();

    // Completes when the record has been broadcast, the store asked to append it and observers
    // notified. Never fails because of storage: a failed append is written to the debug log.
    QCoro::Task<void> emitEvent(QString type, QString scope, std::optional<Json> payload = std::nullopt);

signals:
    // The broadcast stream; delivered after the emitting code has reached its next pause.
    void eventRecorded(const PosEventRecord &record);
    // Observers: after each emission.
    void changed();

private:
    PosEventStore &m_store;
};

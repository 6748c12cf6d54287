/*
 * Announces an event to listeners and has the store append it. The broadcast is queued before the
 * append starts, so a storage failure is only logged and cannot hold it back; the change signal
 * follows once the append has ended, whether it worked or not.
 */
#include "observability/pos_event_bus.h"

#include "core/pos_uuid.h"
#include "observability/pos_event_store.h"

#include <QDebug>
#include <QPointer>

PosEventBus::PosEventBus(PosEventStore &store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
}

PosEventBus &PosEventBus::instance()
{
    static auto *bus = new PosEventBus(PosEventStore::instance());
    return *bus;
}

QCoro::Task<void> PosEventBus::emitEvent(QString type, QString scope, std::optional<Json> payload)
{
    // This record's id and time are its own: the store generates another pair for the row it
    // writes.
    const PosEventRecord record = PosEventRecord::create(generatePosUuid(), type, scope, QDateTime::currentDateTime(),
                                                         payload.value_or(Json::object()));
    // Queued, so no listener runs inside the emitter.
    QMetaObject::invokeMethod(this, [this, record] { emit eventRecorded(record); }, Qt::QueuedConnection);

    // The bus may be destroyed while the append is pending; this guard keeps the last signal from
    // being emitted on a dead object.
    QPointer<PosEventBus> self(this);
    PosEventStore &store = m_store;
    try {
        co_await store.append(std::move(type), std::move(scope), std::move(payload));
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("PosEventBus persist failed: ") + QString::fromUtf8(e.what());
    } catch (...) {
        qDebug().noquote() << QStringLiteral("PosEventBus persist failed: unknown error");
    }
    if (!self)
        co_return;
    emit changed();
}

#include "moc_pos_event_bus.cpp"

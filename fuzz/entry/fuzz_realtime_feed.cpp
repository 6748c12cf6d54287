#include "fuzz/entry/pos_fuzz_entry.h"

#include "core/pos_json_reader.h"
#include "offline/pos_realtime_client.h"
#include "offline/pos_realtime_transport.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTimer>

namespace {

// Far beyond a worker's decode of the largest frame, even under the sanitizers; reached only when
// its result never comes back.
constexpr int kAsideBoundMs = 20000;

// What the client's dispatch reads of an event: its id, and for an order event the table, the
// order and the web-table alert, as the real-time client reads them.
QString readRealtimeEvent(const Json &event)
{
    const PosJsonReader reader = PosJsonReader::tolerant(event);
    const std::optional<qint64> id = PosRealtimeClient::eventId(event);
    reader.text("event", QString());
    const Json *payloadValue = reader.object("payload");
    const PosRealtimeClient::OrderEvent order =
        PosRealtimeClient::readOrderEvent(payloadValue ? *payloadValue : Json::object(), id.value_or(0));
    QString alert = QStringLiteral("none");
    if (order.alert)
        alert = QStringLiteral("%1 items at %2")
                    .arg(order.alert->itemsCount ? QString::number(*order.alert->itemsCount) : QStringLiteral("none"),
                         order.alert->total ? QString::number(*order.alert->total, 'f', 0) : QStringLiteral("none"));
    else if (order.alertFlagged)
        alert = QStringLiteral("refused");
    return QStringLiteral("id %1 table %2 order %3 alert %4")
        .arg(id ? QString::number(*id) : QStringLiteral("none"))
        .arg(order.tableId)
        .arg(order.orderId)
        .arg(alert);
}

// The events one transport makes of the frame. A large frame is decoded on a worker: the event
// loop runs until its result has been handled, so that what it yields is counted ("pending" if
// it never comes).
QString realtimeEventsThrough(PosRealtimeTransport &transport, const QString &text, int &events)
{
    events = 0;
    bool handled = false;
    QObject::connect(&transport, &PosRealtimeTransport::waitingFramesHandled, &transport, [&handled] { handled = true; });
    transport.receiveText(text);
    if (transport.isDecodingAside()) {
        QTimer bound;
        bound.setSingleShot(true);
        bound.start(kAsideBoundMs);
        // Each pass waits for the next event: the worker's result or the bound.
        while (!handled && bound.isActive())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (!handled)
            return QStringLiteral("pending");
    }
    return QString::number(events);
}

} // namespace

QString PosFuzzEntry::realtimeFeed(QByteArrayView bytes)
{
    const QString text = QString::fromUtf8(bytes);
    int events = 0;
    QStringList read;
    PosRealtimeTransport::Handlers handlers;
    handlers.event = [&events, &read](Json event) {
        ++events;
        read << readRealtimeEvent(event);
    };
    PosBridgeTransport bridge(QString(), handlers, {});
    PosPusherReverbTransport pusher(QString(), QStringLiteral("pos-events"), handlers, {});
    const QString bridged = realtimeEventsThrough(bridge, text, events);
    const QString pushed = realtimeEventsThrough(pusher, text, events);

    QString replay = QStringLiteral("refused");
    if (const std::optional<QList<Json>> page = PosRealtimeClient::replayEvents(bytes)) {
        for (const Json &event : *page)
            read << readRealtimeEvent(event);
        replay = QString::number(page->size());
    }
    read.removeDuplicates();
    return QStringLiteral("bridge %1; pusher %2; replay %3; read [%4]").arg(bridged, pushed, replay, read.join(QStringLiteral(", ")));
}

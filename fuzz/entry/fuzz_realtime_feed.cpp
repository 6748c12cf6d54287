#include "fuzz/entry/pos_fuzz_entry.h"

#include "core/pos_json_reader.h"
#include "offline/pos_realtime_client.h"
#include "offline/pos_realtime_transport.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

// Far beyond a worker's decode of the largest frame, even under the sanitizers; reached only when
// its result never comes back.
constexpr int kAsideBoundMs = 20000;

// What the client's dispatch reads of an event.
void readRealtimeEvent(const Json &event)
{
    const PosJsonReader reader = PosJsonReader::tolerant(event);
    if (const Json *id = reader.value("id"))
        PosJson::wholeNumberValue(*id);
    reader.text("event", QString());
    const Json *payloadValue = reader.object("payload");
    const Json empty = Json::object();
    const PosJsonReader payload = PosJsonReader::tolerant(payloadValue ? *payloadValue : empty).withNumericText();
    payload.wholeNumber("table_id", 0);
    payload.wholeNumber("order_id", 0);
    payload.isTrue("web_table_alert");
    payload.wholeNumber("items_count");
    payload.text("table_label");
    payload.text("table_id");
    payload.number("total");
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
    PosRealtimeTransport::Handlers handlers;
    handlers.event = [&events](Json event) {
        ++events;
        readRealtimeEvent(event);
    };
    PosBridgeTransport bridge(QString(), handlers, {});
    PosPusherReverbTransport pusher(QString(), QStringLiteral("pos-events"), handlers, {});
    const QString bridged = realtimeEventsThrough(bridge, text, events);
    const QString pushed = realtimeEventsThrough(pusher, text, events);

    QString replay = QStringLiteral("refused");
    if (const std::optional<QList<Json>> page = PosRealtimeClient::replayEvents(bytes)) {
        for (const Json &event : *page)
            readRealtimeEvent(event);
        replay = QString::number(page->size());
    }
    return QStringLiteral("bridge %1; pusher %2; replay %3").arg(bridged, pushed, replay);
}

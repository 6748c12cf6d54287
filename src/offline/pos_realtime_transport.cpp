#include "offline/pos_realtime_transport.h"

#include "core/pos_json_decode.h"
#include "core/pos_json_reader.h"
#include "offline/pos_realtime_url.h"

#include <QWebSocket>

std::optional<Json> PosRealtimeTransport::frameObject(const QString &text)
{
    Json frame = PosJson::decode(text);
    if (frame.is_discarded() || !frame.is_object())
        return std::nullopt;
    return frame;
}

PosRealtimeTransport::PosRealtimeTransport(QString address, Handlers handlers, Timing timing, QObject *parent)
    : QObject(parent)
    , m_address(std::move(address))
    , m_handlers(std::move(handlers))
    , m_timing(timing)
{
    m_liveness.setSingleShot(true);
    connect(&m_liveness, &QTimer::timeout, this, &PosRealtimeTransport::onLivenessTimeout);
}

PosRealtimeTransport::~PosRealtimeTransport()
{
    disconnectSocket();
}

void PosRealtimeTransport::openSocket(const QUrl &url)
{
    disconnectSocket();
    m_ended = false;
    m_awaitingPong = false;
    m_socket = std::make_unique<QWebSocket>();
    QWebSocket *socket = m_socket.get();
    // Refused while it arrives, not after the whole message has been assembled in memory.
    socket->setMaxAllowedIncomingFrameSize(maxMessageBytes);
    socket->setMaxAllowedIncomingMessageSize(maxMessageBytes);
    connect(socket, &QWebSocket::connected, this, [this] {
        noteActivity();
        onOpened();
    });
    connect(socket, &QWebSocket::textMessageReceived, this, [this](const QString &text) {
        noteActivity();
        receiveText(text);
    });
    connect(socket, &QWebSocket::binaryMessageReceived, this, [this] { noteActivity(); });
    connect(socket, &QWebSocket::pong, this, [this] { noteActivity(); });
    connect(socket, &QWebSocket::disconnected, this, &PosRealtimeTransport::ended);
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, &PosRealtimeTransport::ended);
    socket->open(url);
}

void PosRealtimeTransport::receiveText(const QString &text)
{
    if (text.size() > maxFrameChars)
        return;
    onText(text);
}

void PosRealtimeTransport::disconnectSocket()
{
    m_subscribed = false;
    m_liveness.stop();
    if (!m_socket)
        return;
    // Late signals of the old socket reach nobody.
    std::unique_ptr<QWebSocket> socket = std::move(m_socket);
    socket->disconnect(this);
    socket->abort();
    socket.release()->deleteLater();
}

void PosRealtimeTransport::sendText(const QString &text)
{
    if (m_socket)
        m_socket->sendTextMessage(text);
}

void PosRealtimeTransport::pingSocket()
{
    if (m_socket)
        m_socket->ping();
}

void PosRealtimeTransport::markSubscribed()
{
    m_subscribed = true;
    if (m_handlers.subscribed)
        m_handlers.subscribed();
}

void PosRealtimeTransport::emitEvent(Json event)
{
    if (m_handlers.event)
        m_handlers.event(std::move(event));
}

void PosRealtimeTransport::noteActivity()
{
    m_awaitingPong = false;
    m_liveness.start(m_timing.activityTimeout);
}

void PosRealtimeTransport::onLivenessTimeout()
{
    if (!m_socket)
        return;
    if (m_awaitingPong) {
        // Nothing since the ping: the line is dead even if the socket does not know it.
        ended();
        return;
    }
    m_awaitingPong = true;
    sendLivenessPing();
    m_liveness.start(m_timing.pongWait);
}

void PosRealtimeTransport::ended()
{
    if (m_ended)
        return;
    m_ended = true;
    disconnectSocket();
    if (m_handlers.disconnected)
        m_handlers.disconnected();
}

PosPusherReverbTransport::PosPusherReverbTransport(QString address, QString channel, Handlers handlers, Timing timing,
                                                   QObject *parent)
    : PosRealtimeTransport(std::move(address), std::move(handlers), timing, parent)
    , m_channel(std::move(channel))
{
}

void PosPusherReverbTransport::connectSocket()
{
    disconnectSocket();
    if (m_address.trimmed().isEmpty())
        return;
    openSocket(PosRealtimeUrl::connectUri(m_address));
}

void PosPusherReverbTransport::onText(const QString &text)
{
    const std::optional<Json> frame = frameObject(text);
    if (!frame)
        return;
    const PosJsonReader reader = PosJsonReader::tolerant(*frame);
    const QString event = reader.text("event", QString());
    if (event == QLatin1String("pusher:connection_established")) {
        // The announced activity timeout (seconds, in the data text) sets the liveness check.
        if (const std::optional<Json> data = frameObject(reader.string("data", QString()))) {
            const std::optional<double> seconds = PosJsonReader::tolerant(*data).number("activity_timeout");
            if (seconds && *seconds > 0 && *seconds < 86400)
                setActivityTimeout(std::chrono::milliseconds(qint64(*seconds * 1000)));
        }
        Json subscribe = Json::object();
        subscribe["event"] = "pusher:subscribe";
        subscribe["data"] = Json{{"channel", m_channel.toStdString()}};
        sendText(QString::fromStdString(subscribe.dump()));
        return;
    }
    if (event == QLatin1String("pusher_internal:subscription_succeeded")) {
        markSubscribed();
        return;
    }
    if (event == QLatin1String("pusher:ping")) {
        // Servers of version 7 drop a client that does not answer.
        sendText(QStringLiteral(R"({"event":"pusher:pong","data":{}})"));
        return;
    }
    if (event.startsWith(QLatin1String("pusher:")) || event.startsWith(QLatin1String("pusher_internal:")))
        return;
    const Json *data = reader.value("data");
    std::optional<Json> payload;
    if (data && data->is_string())
        payload = frameObject(QString::fromStdString(data->get<std::string>()));
    else if (data && data->is_object())
        payload = *data;
    if (payload && payload->contains("id") && payload->contains("event"))
        emitEvent(std::move(*payload));
}

void PosPusherReverbTransport::sendLivenessPing()
{
    sendText(QStringLiteral(R"({"event":"pusher:ping","data":{}})"));
}

void PosBridgeTransport::connectSocket()
{
    disconnectSocket();
    const std::optional<QString> address = PosRealtimeUrl::normalize(m_address);
    if (!address)
        return;
    openSocket(QUrl(*address));
}

void PosBridgeTransport::onText(const QString &text)
{
    if (std::optional<Json> event = frameObject(text))
        emitEvent(std::move(*event));
}

void PosBridgeTransport::onOpened()
{
    markSubscribed();
}

void PosBridgeTransport::sendLivenessPing()
{
    pingSocket();
}

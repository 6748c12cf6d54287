#include "offline/pos_realtime_transport.h"

#include "core/pos_detached.h"
#include "core/pos_json_decode.h"
#include "core/pos_json_reader.h"
#include "offline/pos_realtime_url.h"
#include "platform/pos_blocking_call.h"

#include <QPointer>
#include <QWebSocket>

namespace {

bool isProtocolEvent(const QString &event)
{
    return event.startsWith(QLatin1String("pusher:")) || event.startsWith(QLatin1String("pusher_internal:"));
}

} // namespace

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
    m_waitingFrames.push_back(text);
    if (!m_decodingAside)
        handleWaitingFrames();
}

void PosRealtimeTransport::handleWaitingFrames()
{
    const quint64 generation = m_frameGeneration;
    // A handler may close the connection, which empties the queue and starts a new generation.
    while (!m_waitingFrames.empty() && !m_decodingAside && generation == m_frameGeneration) {
        QString text = std::move(m_waitingFrames.front());
        m_waitingFrames.pop_front();
        if (text.size() > decodeAsideChars) {
            m_decodingAside = true;
            posRunDetached(decodeAside(std::move(text)), QStringLiteral("PosRealtimeTransport: "));
            return;
        }
        if (std::optional<Json> frame = frameDecoder()(text))
            onFrame(std::move(*frame));
    }
}

QCoro::Task<void> PosRealtimeTransport::decodeAside(QString text)
{
    QPointer<PosRealtimeTransport> self(this);
    const quint64 generation = m_frameGeneration;
    // Made before the await: GCC 12 mishandles temporaries inside a co_await.
    QCoro::Task<std::optional<Json>> decoding = PosBlockingCall::run<std::optional<Json>>(
        QThreadPool::globalInstance(), [text = std::move(text), decode = frameDecoder()] { return decode(text); });
    std::optional<Json> frame = co_await std::move(decoding);
    if (!self || generation != m_frameGeneration)
        co_return;
    m_decodingAside = false;
    if (frame)
        onFrame(std::move(*frame));
    if (!self || generation != m_frameGeneration)
        co_return;
    handleWaitingFrames();
    if (self && !m_decodingAside)
        emit waitingFramesHandled();
}

void PosRealtimeTransport::disconnectSocket()
{
    m_subscribed = false;
    // Frames of this connection still waiting, or being decoded aside, are for nobody now.
    ++m_frameGeneration;
    m_waitingFrames.clear();
    m_decodingAside = false;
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

std::optional<Json> PosPusherReverbTransport::decodeFrame(const QString &text)
{
    std::optional<Json> frame = frameObject(text);
    if (!frame || isProtocolEvent(PosJsonReader::tolerant(*frame).text("event", QString())))
        return frame;
    const auto data = frame->find("data");
    if (data != frame->end() && data->is_string()) {
        std::optional<Json> payload = frameObject(QString::fromStdString(data->get<std::string>()));
        *data = payload ? std::move(*payload) : Json(nullptr);
    }
    return frame;
}

void PosPusherReverbTransport::onFrame(Json frame)
{
    const PosJsonReader reader = PosJsonReader::tolerant(frame);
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
    if (isProtocolEvent(event))
        return;
    // An event's data text was decoded with the frame.
    const Json *data = reader.value("data");
    if (data && data->is_object() && data->contains("id") && data->contains("event"))
        emitEvent(std::move(frame.at("data")));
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

void PosBridgeTransport::onFrame(Json frame)
{
    emitEvent(std::move(frame));
}

void PosBridgeTransport::onOpened()
{
    markSubscribed();
}

void PosBridgeTransport::sendLivenessPing()
{
    pingSocket();
}

#include "moc_pos_realtime_transport.cpp"

/*
 * Keeps a growing log of restaurant events and delivers it two ways: pushed live over WebSocket
 * and fetched in pages through the replay route. A change reaches publish() through the sink set
 * in the constructor, is logged, and goes out through broadcast(), which frames it by client kind.
 * New sockets reach onTcpConnection(), which refuses them, mutes them or hands them to the
 * WebSocket server; after the handshake onWebSocket() sorts them by path into m_clients. The
 * senders walk that list and the disconnect handler prunes it. Call listen() before advertise(),
 * because the announced block carries the port.
 */
#include "standin/event_feed.h"

#include "standin/json_util.h"
#include "standin/route_support.h"

#include <QCryptographicHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>

namespace standin {

// m_ws never listens itself: m_tcp accepts the connections, so that onTcpConnection() can step in
// before any handshake.
EventFeed::EventFeed(Restaurant &restaurant, Server &server, QObject *parent)
    : QObject(parent)
    , m_restaurant(restaurant)
    , m_tcp(std::make_unique<QTcpServer>())
    , m_ws(std::make_unique<QWebSocketServer>(QStringLiteral("velmora-standin"), QWebSocketServer::NonSecureMode))
{
    m_restaurant.setEventSink([this](const QString &event, const Json &payload) { publish(event, payload); });
    connect(m_tcp.get(), &QTcpServer::newConnection, this, &EventFeed::onTcpConnection);
    connect(m_ws.get(), &QWebSocketServer::newConnection, this, &EventFeed::onWebSocket);

    authedRoute(server, restaurant, QStringLiteral("GET"), replayPath, Need::signedIn(),
                [this](const Request &req, const Caller &) {
                    // Without a value from queryInteger, after_id counts as 0, the start of the
                    // log, and limit as a full page. A larger limit is cut: limit=500 gives at
                    // most 200 events.
                    const qint64 after = queryInteger(req, "after_id", 0).value_or(0);
                    const qint64 limit = std::min<qint64>(queryInteger(req, "limit", 1).value_or(replayPageLimit), replayPageLimit);
                    return replay(after, limit);
                });
}

EventFeed::~EventFeed()
{
    // Both callbacks capture `this`, so they are emptied before the feed goes. The restaurant must
    // therefore outlive the feed.
    m_restaurant.setEventSink({});
    m_restaurant.setRealtimeBlock({});
    for (const Client &c : std::as_const(m_clients))
        if (c.socket)
            c.socket->abort();
}

bool EventFeed::listen(quint16 port)
{
    return m_tcp->listen(QHostAddress::LocalHost, port);
}

quint16 EventFeed::port() const
{
    return m_tcp->serverPort();
}

QString EventFeed::socketAddress(const QString &path) const
{
    return QStringLiteral("ws://127.0.0.1:%1%2").arg(port()).arg(path);
}

// The port is read once, here, and is 0 while the feed is not listening. Calling again replaces
// the whole block, including fields changed through advertised().
void EventFeed::advertise(const QString &transport)
{
    const bool pusher = transport == QLatin1String("reverb");
    m_block = Json{{"enabled", true},
                   {"transport", transport.toStdString()},
                   {"channel", m_channel.toStdString()},
                   {"replay_url", replayPath.toStdString()}};
    if (pusher)
        m_block["reverb"] = Json{{"key", m_appKey.toStdString()}, {"host", "127.0.0.1"}, {"scheme", "http"}, {"port", port()}};
    else
        m_block["ws_url"] = socketAddress(QStringLiteral("/bridge")).toStdString();
    // Reads m_block at each call, so later edits through advertised() show up. latest_event_id
    // follows the log unless a test has put its own value into the block.
    m_restaurant.setRealtimeBlock([this] {
        Json block = m_block;
        if (!block.contains("latest_event_id"))
            block["latest_event_id"] = latestId();
        return block;
    });
}

qint64 EventFeed::publish(const QString &event, const Json &payload)
{
    // Ids run from 1 without gaps, as an empty log counts as 0. The record is logged before it is
    // sent, so a client that asks for a replay on receiving it finds it there.
    const qint64 id = latestId() + 1;
    const Json record{{"id", id}, {"event", event.toStdString()}, {"payload", payload}};
    m_events.append(record);
    broadcast(event, record.dump());
    return id;
}

// A bridge client gets `text` bare and needs no subscription. A Pusher client gets it as a JSON
// string inside "data", not as a nested object, so it has to decode twice.
void EventFeed::broadcast(const QString &eventName, const std::string &text)
{
    for (const Client &c : std::as_const(m_clients)) {
        if (!c.socket || c.socket->state() != QAbstractSocket::ConnectedState)
            continue;
        if (!c.pusher)
            c.socket->sendTextMessage(QString::fromStdString(text));
        else if (c.subscribed)
            send(c.socket, Json{{"event", eventName.toStdString()}, {"channel", m_channel.toStdString()}, {"data", text}});
    }
}

void EventFeed::sendEventFrame(const QString &eventName, const QString &data)
{
    broadcast(eventName, data.toStdString());
}

void EventFeed::resend(qint64 id)
{
    for (const Json &e : std::as_const(m_events))
        if (e.value("id", qint64(0)) == id)
            broadcast(ju::text(e.value("event", Json())), e.dump());
}

void EventFeed::sendRaw(const QString &text)
{
    for (const Client &c : std::as_const(m_clients))
        if (c.socket && c.socket->state() == QAbstractSocket::ConnectedState)
            c.socket->sendTextMessage(text);
}

// The log is in rising id order, so a page holds the oldest events after afterId and the caller
// goes on from the last id it got. With 300 events logged, after_id=50 and limit=200 give ids 51
// to 250; after_id=250 then gives the last 50.
Json EventFeed::replay(qint64 afterId, qint64 limit)
{
    Json list = Json::array();
    for (const Json &e : std::as_const(m_events)) {
        if (e.value("id", qint64(0)) <= afterId)
            continue;
        if (qint64(list.size()) >= limit)
            break;
        list.push_back(e);
    }
    emit replayServed(afterId, int(list.size()));
    return Json{{"events", list}};
}

void EventFeed::dropAll(bool abort)
{
    // Works on a copy and empties m_clients first, because closing a socket can emit disconnected
    // at once, and that handler removes entries from m_clients.
    const QList<Client> clients = m_clients;
    m_clients.clear();
    for (const Client &c : clients) {
        if (!c.socket)
            continue;
        if (abort)
            c.socket->abort();
        else
            c.socket->close(QWebSocketProtocol::CloseCodeGoingAway);
        c.socket->deleteLater();
    }
    // Silent sockets never became QWebSockets, so there is no closing handshake to hold: they are
    // reset whatever `abort` says.
    for (const QPointer<QTcpSocket> &s : std::as_const(m_silentSockets))
        if (s) {
            resetConnection(s);
            s->deleteLater();
        }
    m_silentSockets.clear();
}

void EventFeed::sendPings()
{
    for (const Client &c : std::as_const(m_clients)) {
        if (!c.socket)
            continue;
        // A Pusher client answers with a text frame, counted in onClientText(); a bridge client
        // answers with a pong control frame, counted by the handler set in onWebSocket().
        if (c.pusher)
            send(c.socket, Json{{"event", "pusher:ping"}, {"data", Json::object()}});
        else
            c.socket->ping();
    }
}

int EventFeed::openSockets() const
{
    int n = 0;
    for (const Client &c : m_clients)
        n += c.socket && c.socket->state() == QAbstractSocket::ConnectedState ? 1 : 0;
    return n + int(m_silentSockets.size());
}

int EventFeed::subscribedSockets() const
{
    int n = 0;
    for (const Client &c : m_clients)
        n += c.socket && c.subscribed ? 1 : 0;
    return n;
}

void EventFeed::onTcpConnection()
{
    while (QTcpSocket *socket = m_tcp->nextPendingConnection()) {
        // Refusals are used up before silence applies, one per connection: after
        // refuseHandshakes(2) the third connection is the first to be handled normally or muted.
        if (m_refusals > 0) {
            --m_refusals;
            // The upgrade request is read and refused with a 503.
            connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                // The property marks the socket as answered, so a request arriving in several
                // pieces gets one 503, not one per piece.
                if (!socket->readAll().isEmpty() && socket->property("refused").isNull()) {
                    socket->setProperty("refused", true);
                    socket->write("HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    socket->disconnectFromHost();
                }
            });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            continue;
        }
        if (!m_silent) {
            m_ws->handleConnection(socket);
            continue;
        }
        // Answers the handshake by hand, then neither sends nor reads anything.
        m_silentSockets.append(socket);
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, socket, [socket, buffer] {
            // A blank line at the end means the handshake was answered; without this check later
            // data would draw another 101.
            if (buffer->endsWith("\r\n\r\n"))
                return;
            buffer->append(socket->readAll());
            if (!buffer->contains("\r\n\r\n"))
                return;
            QByteArray key;
            // The header name with its colon is 18 characters long. trimmed() also drops the "\r"
            // that splitting at "\n" leaves behind.
            for (const QByteArray &line : buffer->split('\n'))
                if (line.toLower().startsWith("sec-websocket-key:"))
                    key = line.mid(18).trimmed();
            // The accept value of RFC 6455: SHA-1 over the client's key and the protocol's fixed
            // GUID, in Base64. A client fails the connection when it does not match.
            const QByteArray accept = QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1).toBase64();
            socket->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: "
                          + accept + "\r\n\r\n");
            // Bytes that arrived behind the request would leave the buffer without a blank line at
            // its end, so one is added to trip the check at the top.
            buffer->append("\r\n\r\n");
            socket->setReadBufferSize(1); // reads no further
        });
    }
}

void EventFeed::onWebSocket()
{
    while (QWebSocket *socket = m_ws->nextPendingConnection()) {
        // path() leaves out the query, so parameters a Pusher client adds there do not affect the
        // match.
        const QString path = socket->requestUrl().path();
        const bool bridge = path == QLatin1String("/bridge");
        const bool pusher = path == QStringLiteral("/app/") + m_appKey;
        if (!bridge && !pusher) {
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("unknown path"));
            socket->deleteLater();
            continue;
        }
        ++m_connections;
        m_clients.append(Client{socket, pusher, false});
        connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString &text) { onClientText(socket, text); });
        connect(socket, &QWebSocket::pong, this, [this] {
            ++m_pongs;
            emit pongReceived();
        });
        connect(socket, &QWebSocket::disconnected, this, [this, socket] {
            m_clients.removeIf([socket](const Client &c) { return c.socket == socket; });
            socket->deleteLater();
        });
        if (pusher) {
            const qint64 serial = ++m_socketSerial;
            // Gives "1.4001" for the first Pusher socket and "2.4002" for the second. The protocol
            // wants this event's "data" as a JSON string, hence the inner dump().
            const QString socketId = QStringLiteral("%1.%2").arg(serial).arg(4000 + serial);
            const Json data{{"socket_id", socketId.toStdString()}, {"activity_timeout", m_activityTimeout}};
            send(socket, Json{{"event", "pusher:connection_established"}, {"data", data.dump()}});
        }
        emit clientConnected();
    }
}

void EventFeed::onClientText(QWebSocket *socket, const QString &text)
{
    // Frames are recorded before any check, so bridge text and malformed JSON show up in
    // clientFrames() too. The client is looked up after the signal, since a slot may have dropped
    // the sockets.
    m_clientFrames.append(text);
    emit clientFrame(text);
    Client *client = clientFor(socket);
    if (!client || !client->pusher)
        return;
    const Json frame = Json::parse(text.toStdString(), nullptr, false);
    if (frame.is_discarded() || !frame.is_object())
        return;
    const QString event = ju::text(frame.value("event", Json()));
    if (event == QLatin1String("pusher:subscribe")) {
        const Json data = frame.value("data", Json::object());
        const QString channel = data.is_object() ? ju::text(data.value("channel", Json())) : QString();
        // A public channel: no "auth" needed, an empty one is accepted as a real client sends it.
        const QString auth = data.is_object() ? ju::text(data.value("auth", Json(""))) : QString();
        // "data" that is not an object leaves the channel empty and is refused here. A refusal
        // keeps the socket open.
        if (channel != m_channel || !auth.isEmpty()) {
            send(socket, Json{{"event", "pusher:error"}, {"data", Json{{"code", 4009}, {"message", "subscription refused"}}}});
            return;
        }
        client->subscribed = true;
        send(socket, Json{{"event", "pusher_internal:subscription_succeeded"}, {"channel", channel.toStdString()}, {"data", "{}"}});
        emit subscribed();
    } else if (event == QLatin1String("pusher:ping")) {
        if (!m_withholdPongs)
            send(socket, Json{{"event", "pusher:pong"}, {"data", Json::object()}});
    } else if (event == QLatin1String("pusher:pong")) {
        ++m_pongs;
        emit pongReceived();
    }
}

// The pointer leads into m_clients and holds only until that list changes; null means the socket
// was already dropped.
EventFeed::Client *EventFeed::clientFor(QWebSocket *socket)
{
    for (Client &c : m_clients)
        if (c.socket == socket)
            return &c;
    return nullptr;
}

void EventFeed::send(QWebSocket *socket, const Json &frame)
{
    socket->sendTextMessage(QString::fromStdString(frame.dump()));
}

} // namespace standin

#include "moc_event_feed.cpp"

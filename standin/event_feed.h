#pragma once

#include "standin/restaurant.h"
#include "standin/standin_server.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class QTcpServer;
class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

namespace standin {

// The server's real-time side: a log of events with rising ids, the replay route, and a WebSocket
// server on a loopback port of its own that speaks the Pusher protocol (version 7, one public
// channel) at "/app/{key}" and the plain bridge (one event per text frame) at "/bridge". It
// publishes the restaurant's state changes, and misbehaves on demand.
class EventFeed : public QObject
{
    Q_OBJECT

public:
    static inline const QString replayPath = QStringLiteral("/api/v1/pos/events/replay");
    static constexpr int replayPageLimit = 200;

    // Publishes `restaurant`'s changes from now on; the replay route is added to `server`.
    EventFeed(Restaurant &restaurant, Server &server, QObject *parent = nullptr);
    ~EventFeed() override;

    // Listens on loopback; port 0 picks a free one.
    bool listen(quint16 port = 0);
    quint16 port() const;
    // "ws://127.0.0.1:<port>" + path.
    QString socketAddress(const QString &path) const;

    QString appKey() const { return m_appKey; }
    QString channel() const { return m_channel; }
    // What the bootstrap announces: on, with this feed's socket for `transport` ("reverb" or
    // "bridge"). The fields can be changed afterwards for a test.
    void advertise(const QString &transport);
    Json &advertised() { return m_block; }
    // The activity timeout announced to Pusher clients, in seconds.
    void setActivityTimeout(int seconds) { m_activityTimeout = seconds; }

    // Appends an event and sends it to every bridge socket and every subscribed Pusher socket.
    qint64 publish(const QString &event, const Json &payload);
    // A frame of any kind to every socket as it stands (a Pusher client gets it unwrapped too).
    void sendRaw(const QString &text);
    // An event object (logged or made up) sent again as a live frame, not logged: raw on the
    // bridge, as a channel event carrying `data` as its "data" text to subscribed Pusher clients.
    void sendEventFrame(const QString &eventName, const QString &data);
    void resend(qint64 id);
    QList<Json> events() const { return m_events; }
    qint64 latestId() const { return m_events.isEmpty() ? 0 : m_events.last().value("id", qint64(0)); }

    // Test hooks.
    // Closes every socket (an orderly close) or aborts it (the line drops).
    void dropAll(bool abort = false);
    // The next `count` handshakes are refused (HTTP 503).
    void refuseHandshakes(int count) { m_refusals = count; }
    // Pusher pings from clients go unanswered.
    void setWithholdPongs(bool on) { m_withholdPongs = on; }
    // New connections get their handshake and then silence: nothing is sent, nothing is read,
    // also no WebSocket pong (a half-open line).
    void setSilent(bool on) { m_silent = on; }
    // Sends a ping to every socket: "pusher:ping" to Pusher clients, a WebSocket ping on the bridge.
    void sendPings();
    // Answers to the feed's pings so far.
    int pongsReceived() const { return m_pongs; }
    // Text frames received from clients, in order.
    QStringList clientFrames() const { return m_clientFrames; }
    // Connections whose handshake succeeded (all time), and the sockets open now.
    int connectionCount() const { return m_connections; }
    int openSockets() const;
    int subscribedSockets() const;

signals:
    void clientConnected();
    void subscribed();
    void replayServed(qint64 afterId, int count);
    void clientFrame(const QString &text);
    void pongReceived();

private:
    struct Client
    {
        QPointer<QWebSocket> socket;
        bool pusher = false;
        bool subscribed = false;
    };

    void onTcpConnection();
    void onWebSocket();
    void onClientText(QWebSocket *socket, const QString &text);
    Client *clientFor(QWebSocket *socket);
    Json replay(qint64 afterId, qint64 limit);
    void send(QWebSocket *socket, const Json &frame);
    void broadcast(const QString &eventName, const std::string &text);

    Restaurant &m_restaurant;
    std::unique_ptr<QTcpServer> m_tcp;
    std::unique_ptr<QWebSocketServer> m_ws;
    QList<Client> m_clients;
    QList<QPointer<QTcpSocket>> m_silentSockets;
    QList<Json> m_events;
    Json m_block;
    QString m_appKey = QStringLiteral("velmora-standin-key");
    QString m_channel = QStringLiteral("pos-events");
    int m_activityTimeout = 120;
    int m_refusals = 0;
    bool m_withholdPongs = false;
    bool m_silent = false;
    int m_pongs = 0;
    int m_connections = 0;
    qint64 m_socketSerial = 0;
    QStringList m_clientFrames;
};

} // namespace standin

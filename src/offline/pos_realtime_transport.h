#pragma once

#include "core/json.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QWebSocket;

// One connection attempt of the real-time client over a WebSocket. It reports events, the moment
// live frames flow (subscribed, or open for the bridge) and, once, the end of the connection. A
// silent line is noticed: after the activity timeout without a frame it pings, and it ends the
// connection when nothing comes within the pong wait. A message above 1 MiB ends the connection
// (the socket refuses it before assembling more), so that a reconnect replays what it held.
class PosRealtimeTransport : public QObject
{
    Q_OBJECT

public:
    static constexpr qsizetype maxFrameChars = 1024 * 1024;
    static constexpr quint64 maxMessageBytes = 1024 * 1024;
    // Above this a frame is decoded on a worker thread; frames behind it wait their turn.
    static constexpr qsizetype decodeAsideChars = 128 * 1024;

    struct Handlers
    {
        std::function<void(Json event)> event;
        std::function<void()> subscribed;
        std::function<void()> disconnected;
    };
    struct Timing
    {
        std::chrono::milliseconds activityTimeout{120000};
        std::chrono::milliseconds pongWait{30000};
    };

    PosRealtimeTransport(QString address, Handlers handlers, Timing timing, QObject *parent = nullptr);
    ~PosRealtimeTransport() override;

    // Opens the socket (after dropping whatever this transport held).
    virtual void connectSocket() = 0;
    // Closes the socket without reporting a disconnect.
    void disconnectSocket();
    bool isSubscribed() const { return m_subscribed; }
    // One text message as it came off the socket. Frames are handled in the order they came.
    void receiveText(const QString &text);
    // A large frame is out on a worker; the frames behind it wait.
    bool isDecodingAside() const { return m_decodingAside; }

    // A frame's text as a JSON object; none for anything else (deep nesting included).
    static std::optional<Json> frameObject(const QString &text);

signals:
    // A frame decoded aside and the frames that waited behind it are done with: the line is clear.
    void waitingFramesHandled();

protected:
    void openSocket(const QUrl &url);
    void sendText(const QString &text);
    void markSubscribed();
    void setActivityTimeout(std::chrono::milliseconds timeout) { m_timing.activityTimeout = timeout; }
    // Turns a frame's text into what onFrame() reads; none drops the frame. Called on a worker
    // thread for a large frame, so it touches nothing but its argument.
    using FrameDecoder = std::optional<Json> (*)(const QString &text);
    virtual FrameDecoder frameDecoder() const { return &frameObject; }
    virtual void onFrame(Json frame) = 0;
    virtual void onOpened() {}
    virtual void sendLivenessPing() = 0;
    void pingSocket();
    void emitEvent(Json event);

    QString m_address;

private:
    void noteActivity();
    void onLivenessTimeout();
    void ended();
    void handleWaitingFrames();
    QCoro::Task<void> decodeAside(QString text);

    Handlers m_handlers;
    Timing m_timing;
    std::unique_ptr<QWebSocket> m_socket;
    QTimer m_liveness;
    bool m_awaitingPong = false;
    bool m_ended = false;
    bool m_subscribed = false;
    // Frames that came while a large one is decoded aside; a new generation drops its result.
    std::deque<QString> m_waitingFrames;
    bool m_decodingAside = false;
    quint64 m_frameGeneration = 0;
};

// The Pusher protocol (version 7) with one public channel.
class PosPusherReverbTransport : public PosRealtimeTransport
{
    Q_OBJECT

public:
    PosPusherReverbTransport(QString address, QString channel, Handlers handlers, Timing timing, QObject *parent = nullptr);
    void connectSocket() override;

private:
    // The frame, with an event's "data" text decoded in its place (null when it is not an object).
    static std::optional<Json> decodeFrame(const QString &text);
    FrameDecoder frameDecoder() const override { return &decodeFrame; }
    void onFrame(Json frame) override;
    void sendLivenessPing() override;

    QString m_channel;
};

// The plain bridge: every text frame is one event; live once the socket is open.
class PosBridgeTransport : public PosRealtimeTransport
{
    Q_OBJECT

public:
    using PosRealtimeTransport::PosRealtimeTransport;
    void connectSocket() override;

private:
    void onFrame(Json frame) override;
    void onOpened() override;
    void sendLivenessPing() override;
};

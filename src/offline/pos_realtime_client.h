#pragma once

#include "core/json.h"

#include <QCoroTask>
#include <QByteArrayView>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class PosPreferences;
class PosRealtimeTransport;
class PosSyncEvents;
class QNetworkAccessManager;
class QNetworkReply;

// What the real-time feed sets off above this layer: the online-order poller and the print
// station, handed in by the program entry.
struct PosRealtimeHooks
{
    struct WebTableAlert
    {
        std::optional<qint64> itemsCount;
        QString key;
        qint64 orderId = 0;
        qint64 tableId = 0;
        std::optional<QString> tableLabel;
        std::optional<double> total;
    };

    PosSyncEvents *events = nullptr; // null: the process-wide events
    std::function<void()> pollOnlineOrders;
    std::function<void(const WebTableAlert &)> raiseWebTableAlert;
    // Wakes the print station; does nothing while its poller is not running.
    std::function<void()> wakePrintStation;
};

// The server's event feed for one configuration: replays the events missed since the saved
// cursor, connects (Pusher protocol or the plain bridge), and turns each new event, once, into the
// program's own signals. Reconnects 3 seconds after any failure, one attempt at a time, until
// stop. UI thread only; failures never leave it.
class PosRealtimeClient : public QObject
{
    Q_OBJECT

public:
    static inline const QString defaultReplayPath = QStringLiteral("/api/v1/pos/events/replay");
    static constexpr int replayLimit = 200;
    static constexpr int seenLimit = 5000;
    static constexpr qint64 maxReplayBytes = 8 * 1024 * 1024;
    // Live frames held back during the catch-up replay; more than this is treated as a gap.
    static constexpr int maxBufferedEvents = 1000;

    struct Options
    {
        PosPreferences *prefs = nullptr; // null: the process-wide preferences
        std::chrono::milliseconds reconnectDelay{3000};
        std::chrono::milliseconds replayTimeout{10000};
        std::chrono::milliseconds activityTimeout{120000}; // until the server announces its own
        std::chrono::milliseconds pongWait{30000};
        std::chrono::milliseconds cursorWriteSpacing{1000};
    };

    PosRealtimeClient(QString origin, QString channel, QString replayPath, QString token, QString transport,
                      QString address, PosRealtimeHooks hooks, Options options, QObject *parent = nullptr);
    ~PosRealtimeClient() override;

    // Sets the cursor (the greater of the saved one and `latestEventId`), replays and connects.
    QCoro::Task<void> start(qint64 latestEventId);
    // Final: no further attempt; the cursor is written.
    QCoro::Task<void> stop();

    qint64 cursor() const { return m_cursor; }
    bool isStopped() const { return m_stopped; }
    bool isReconnectPending() const { return m_reconnect.isActive(); }
    bool isLive() const { return m_live; }
    QString transport() const { return m_transport; }
    QString address() const { return m_address; }
    // The replay address actually used: the configured path only when it stays on the origin.
    QUrl replayUrl() const;
    // The object events of a replay page, in page order; none when the body is not JSON.
    static std::optional<QList<Json>> replayEvents(QByteArrayView body);

    // An event's id by the one rule of ids: an integer, a whole real or integer text ("3");
    // none for 2.7 (it is not event 2) and for anything else.
    static std::optional<qint64> eventId(const Json &event);
    // What an order event names, each id by the one rule of ids (0 when it does not read), and
    // the web-table alert it raises: only when flagged with a table and an order above 0, and
    // only when its figures read (a count that is a whole number from 0 to 2^53, a total that is
    // a number within 10^15, each when sent).
    struct OrderEvent
    {
        qint64 tableId = 0;
        qint64 orderId = 0;
        bool alertFlagged = false;
        std::optional<PosRealtimeHooks::WebTableAlert> alert;
    };
    static OrderEvent readOrderEvent(const Json &payload, qint64 eventId);

signals:
    // An event was dispatched (after its signals were sent).
    void dispatched(qint64 id, const QString &event);
    // An attempt began: replay (when the cursor is above 0), then connect.
    void attemptStarted();
    // Live frames flow and the catch-up replay is done.
    void live();
    // The connection or an attempt ended; a reconnect follows.
    void connectionLost();

private:
    QCoro::Task<void> attempt();
    QCoro::Task<std::optional<QList<Json>>> fetchReplay(qint64 afterId);
    QCoro::Task<void> catchUp(quint64 generation);
    void connectTransport();
    void dropTransport();
    void requestReconnect();
    void onTransportEvent(quint64 generation, Json event);
    void onTransportSubscribed(quint64 generation);
    void onTransportDisconnected(quint64 generation);
    bool shouldReplay() const;
    void ingest(const Json &event);
    void dispatch(qint64 id, const Json &event);
    void noteCursorLive();
    void writeCursor();
    PosPreferences &prefs() const;
    PosSyncEvents &events() const;

    const QString m_origin;
    const QString m_channel;
    const QString m_replayPath;
    const QString m_token;
    const QString m_transport;
    const QString m_address;
    const PosRealtimeHooks m_hooks;
    const Options m_options;

    std::unique_ptr<QNetworkAccessManager> m_nam;
    QPointer<QNetworkReply> m_replayReply;
    PosRealtimeTransport *m_connection = nullptr;
    quint64 m_generation = 0;
    qint64 m_cursor = 0;
    qint64 m_savedCursor = 0;
    QSet<qint64> m_seen;
    std::deque<qint64> m_seenOrder;
    bool m_stopped = false;
    bool m_live = false;
    bool m_everLive = false;
    // Live frames held back while the catch-up replay runs.
    bool m_buffering = false;
    QList<Json> m_buffer;
    QTimer m_reconnect;
    QTimer m_cursorWrite;
};

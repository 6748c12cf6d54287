/*
 * Runs a realtime client against an in-process server and event feed on loopback and records what
 * it causes. The constructor starts both listeners, logs in as the owner and connects to the sync
 * events; a test then calls makeClient, which ties the client to the token, preferences, hooks and
 * events held here. Hook calls, sync signals and dispatched ids land in three separate lists, so
 * order is kept within each list but not between them.
 */
#pragma once

#include "offline/pos_realtime_client.h"
#include "offline/pos_realtime_url.h"
#include "offline/pos_sync_events.h"
#include "platform/pos_preferences.h"
#include "standin/event_feed.h"
#include "standin/restaurant.h"
#include "standin/restaurant_routes.h"
#include "standin/standin_server.h"

#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A signed-in stand-in with its event feed on loopback, preferences of its own, and what the
// client's dispatch set off: hook calls in order, and the sync events once delivered.
struct RealtimeRig
{
    QTemporaryDir dir;
    std::unique_ptr<PosPreferences> prefs;
    standin::Restaurant restaurant;
    standin::Server server;
    // Built from the restaurant and the server, so it must stay declared below both.
    standin::EventFeed feed{restaurant, server};
    PosSyncEvents events;
    QString token;
    QStringList hooks;
    QStringList signals_;
    QList<qint64> dispatched;
    // Declared last so that it is destroyed first, while the preferences, events and lists that
    // its hooks use still exist.
    std::unique_ptr<PosRealtimeClient> client;

    RealtimeRig()
    {
        standin::installRestaurantRoutes(server, restaurant);
        if (!server.listen() || !feed.listen())
            qFatal("the stand-in could not listen");
        token = QString::fromStdString(
            restaurant.login(standin::Restaurant::kOwnerLogin, standin::Restaurant::kOwnerPassword, QString(), std::nullopt, QString())["token"]
                .get<std::string>());
        prefs = std::make_unique<PosPreferences>(dir.filePath(QStringLiteral("velmora_pos.ini")));
        QObject::connect(&events, &PosSyncEvents::reconciled, [this](const QString &key) { signals_ << QStringLiteral("reconciled:") + key; });
        QObject::connect(&events, &PosSyncEvents::reconcileAll, [this] { signals_ << QStringLiteral("reconcileAll"); });
        QObject::connect(&events, &PosSyncEvents::queueChanged, [this] { signals_ << QStringLiteral("queueChanged"); });
        QObject::connect(&events, &PosSyncEvents::flushComplete, [this] { signals_ << QStringLiteral("flushComplete"); });
    }

    static PosRealtimeClient::Options fastOptions()
    {
        PosRealtimeClient::Options o;
        o.reconnectDelay = std::chrono::milliseconds(30);
        o.replayTimeout = std::chrono::milliseconds(2000);
        o.cursorWriteSpacing = std::chrono::milliseconds(50);
        return o;
    }

    QString addressFor(const QString &transport) const
    {
        if (transport == QLatin1String("reverb"))
            return *PosRealtimeUrl::fromReverb(
                standin::Json{{"key", feed.appKey().toStdString()}, {"host", "127.0.0.1"}, {"scheme", "http"}, {"port", feed.port()}});
        return feed.socketAddress(QStringLiteral("/bridge"));
    }

    PosRealtimeClient &makeClient(const QString &transport, PosRealtimeClient::Options options = fastOptions(),
                                  const QString &replayPath = standin::EventFeed::replayPath, const QString &address = QString())
    {
        // Overrides any preferences the caller put in the options, so the client uses the rig's
        // own file.
        options.prefs = prefs.get();
        PosRealtimeHooks h;
        h.events = &events;
        h.pollOnlineOrders = [this] { hooks << QStringLiteral("poll"); };
        h.wakePrintStation = [this] { hooks << QStringLiteral("wake"); };
        // Flattens an alert into one string for comparison: key k, order 7, table 3, 2 items, no
        // label and no total give web:k:7:3:2:none:none.
        h.raiseWebTableAlert = [this](const PosRealtimeHooks::WebTableAlert &a) {
            hooks << QStringLiteral("web:%1:%2:%3:%4:%5:%6")
                         .arg(a.key)
                         .arg(a.orderId)
                         .arg(a.tableId)
                         .arg(a.itemsCount ? QString::number(*a.itemsCount) : QStringLiteral("none"))
                         .arg(a.tableLabel.value_or(QStringLiteral("none")))
                         .arg(a.total ? QString::number(*a.total) : QStringLiteral("none"));
        };
        // The new client is fully constructed before the assignment destroys a previous one, so on
        // a second call both exist for a moment; the recorded lists are not cleared.
        client = std::make_unique<PosRealtimeClient>(server.origin(), feed.channel(), replayPath, token, transport,
                                                     address.isEmpty() ? addressFor(transport) : address, h, options);
        QObject::connect(client.get(), &PosRealtimeClient::dispatched, [this](qint64 id, const QString &) { dispatched << id; });
        return *client;
    }

    QList<standin::Request> replays() const
    {
        // Matches the feed's default replay path, so requests of a client made with another
        // replayPath are not in this list.
        return server.requestsTo(QStringLiteral("GET"), standin::EventFeed::replayPath);
    }
};

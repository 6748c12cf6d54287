#include "core/pos_api_client.h"
#include "offline/pos_event_cursor.h"
#include "offline/pos_realtime_transport.h"
#include "realtime_fixture.h"
#include "support/async_test.h"
#include "support/test_registry.h"

#include <QtTest>

namespace {

const QStringList kRealtimeTransports{QStringLiteral("bridge"), QStringLiteral("reverb")};

// Starts the client and waits until live frames flow.
void realtimeGoLive(RealtimeRig &rig, qint64 latest = 0)
{
    QSignalSpy live(rig.client.get(), &PosRealtimeClient::live);
    runTask(rig.client->start(latest));
    QVERIFY(live.count() > 0 || live.wait());
}

} // namespace

class TestPosRealtimeClient : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { PosApiClient::setUiLang(QStringLiteral("ar")); }

    // Each event reaches its sync signals, poller calls and print wake, over both transports.
    void dispatch_data()
    {
        QTest::addColumn<QString>("transport");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QStringList>("hooks");
        QTest::addColumn<QStringList>("signals");

        for (const QString &t : kRealtimeTransports) {
            auto row = [&](const char *name) { return &QTest::newRow(qPrintable(t + QStringLiteral(": ") + QLatin1String(name))); };
            *row("order created: poll and wake") << t << "order.created" << R"({"table_id":4,"order_id":88})"
                                                 << QStringList{"poll", "wake"} << QStringList{"reconciled:4", "reconcileAll"};
            *row("web table order: the alert instead of a poll")
                << t << "order.created" << R"({"table_id":4,"order_id":88,"web_table_alert":true,"items_count":"3","table_label":"T4","total":"4500.5"})"
                << QStringList{"web:ws:88:{id}:88:4:3:T4:4500.5", "wake"} << QStringList{"reconciled:4", "reconcileAll"};
            *row("web table alert without an order id") << t << "order.created" << R"({"table_id":4,"web_table_alert":true})"
                                                         << QStringList{"poll", "wake"} << QStringList{"reconciled:4", "reconcileAll"};
            *row("order updated, table id as text") << t << "order.updated" << R"({"table_id":"7","order_id":9})"
                                                    << QStringList{"wake"} << QStringList{"reconciled:7", "reconcileAll"};
            *row("order cancelled without a payload object") << t << "order.cancelled" << R"([1])" << QStringList{"wake"}
                                                             << QStringList{"reconcileAll"};
            *row("table updated") << t << "table.updated" << R"({"table_id":12})" << QStringList{}
                                  << QStringList{"reconciled:12", "reconcileAll"};
            *row("table updated without a table") << t << "table.updated" << R"({})" << QStringList{} << QStringList{"reconcileAll"};
            *row("payment completed") << t << "payment.completed" << R"({"table_id":3})" << QStringList{} << QStringList{"queueChanged"};
            *row("print acknowledged") << t << "print.acknowledged" << R"({"job_id":5})" << QStringList{} << QStringList{"flushComplete"};
            *row("unknown") << t << "menu.changed" << R"({"table_id":3})" << QStringList{} << QStringList{};
            // Ids by the one rule of ids: 44.9 is not order 44, nor 7.5 table 7, nor "12.0" or -3 a
            // table key. An alert whose order does not read is not raised: the orders are polled.
            *row("web table alert for order 44.9") << t << "order.created" << R"({"table_id":4,"order_id":44.9,"web_table_alert":true})"
                                                   << QStringList{"poll", "wake"} << QStringList{"reconciled:4", "reconcileAll"};
            *row("order updated, ids 7.5") << t << "order.updated" << R"({"table_id":7.5,"order_id":9.5})" << QStringList{"wake"}
                                           << QStringList{"reconcileAll"};
            *row("order updated, table id 7.0") << t << "order.updated" << R"({"table_id":7.0,"order_id":9})" << QStringList{"wake"}
                                                << QStringList{"reconciled:7", "reconcileAll"};
            *row("table updated, 12.0") << t << "table.updated" << R"({"table_id":12.0})" << QStringList{}
                                        << QStringList{"reconciled:12", "reconcileAll"};
            *row("table updated, text 12.0") << t << "table.updated" << R"({"table_id":"12.0"})" << QStringList{}
                                             << QStringList{"reconcileAll"};
            *row("table updated, -3") << t << "table.updated" << R"({"table_id":-3})" << QStringList{} << QStringList{"reconcileAll"};
            // Figures of an alert by the rules of money and counts: a total of 1e300 or a count of -5
            // never reaches the floor tile; the alert is not raised and the orders are polled.
            *row("web table alert of total 1e300")
                << t << "order.created" << R"({"table_id":4,"order_id":88,"web_table_alert":true,"items_count":2,"total":1e300})"
                << QStringList{"poll", "wake"} << QStringList{"reconciled:4", "reconcileAll"};
            *row("web table alert of total text 1e300")
                << t << "order.created" << R"({"table_id":4,"order_id":88,"web_table_alert":true,"total":"1e300"})"
                << QStringList{"poll", "wake"} << QStringList{"reconciled:4", "reconcileAll"};
            *row("web table alert of a total that is no number")
                << t << "order.created" << R"({"table_id":4,"order_id":88,"web_table_alert":true,"total":"4500 IQD"})"
                << QStringList{"poll", "wake"} << QStringList{"reconciled:4", "reconcileAll"};
            *row("web table alert of -5 items")
                << t << "order.created" << R"({"table_id":4,"order_id":88,"web_table_alert":true,"items_count":-5,"total":4500})"
                << QStringList{"poll", "wake"} << QStringList{"reconciled:4", "reconcileAll"};
            *row("web table alert of -2500 items")
                << t << "order.created" << R"({"table_id":4,"order_id":88,"web_table_alert":true,"items_count":-2500})"
                << QStringList{"poll", "wake"} << QStringList{"reconciled:4", "reconcileAll"};
            *row("web table alert of 2.5 items")
                << t << "order.created" << R"({"table_id":4,"order_id":88,"web_table_alert":true,"items_count":2.5})"
                << QStringList{"poll", "wake"} << QStringList{"reconciled:4", "reconcileAll"};
            *row("web table alert of 10^15 at 2^53 items")
                << t << "order.created"
                << R"({"table_id":4,"order_id":88,"web_table_alert":true,"items_count":9007199254740992,"total":1e15})"
                << QStringList{"web:ws:88:{id}:88:4:9007199254740992:none:1e+15", "wake"} << QStringList{"reconciled:4", "reconcileAll"};
        }
    }

    void dispatch()
    {
        QFETCH(QString, transport);
        QFETCH(QString, event);
        QFETCH(QString, payload);
        QFETCH(QStringList, hooks);
        RealtimeRig rig;
        rig.makeClient(transport);
        realtimeGoLive(rig);
        const qint64 id = rig.feed.publish(event, Json::parse(payload.toStdString()));
        QTRY_COMPARE(rig.dispatched, QList<qint64>{id});
        QCoreApplication::sendPostedEvents(&rig.events);
        for (QString &h : hooks)
            h.replace(QStringLiteral("{id}"), QString::number(id));
        QCOMPARE(rig.hooks, hooks);
        QTEST(rig.signals_, "signals");
    }

    // The replay follows the greater of the saved cursor and the announced id, with its headers;
    // an id that comes by replay and by socket, an id of 0 and frames that are no object are
    // dispatched never or once.
    void replayThenLiveOnce_data()
    {
        QTest::addColumn<QString>("transport");
        for (const QString &t : kRealtimeTransports)
            QTest::newRow(qPrintable(t)) << t;
    }

    void replayThenLiveOnce()
    {
        QFETCH(QString, transport);
        RealtimeRig rig;
        for (int i = 1; i <= 5; ++i)
            rig.feed.publish(QStringLiteral("table.updated"), Json{{"table_id", i}});
        PosEventCursor::save(*rig.prefs, 3);
        PosApiClient::setUiLang(QStringLiteral("en"));
        rig.makeClient(transport);
        realtimeGoLive(rig, 2);
        QCOMPARE(rig.dispatched, (QList<qint64>{4, 5}));
        const standin::Request first = rig.replays().first();
        QCOMPARE(first.queryValue(QStringLiteral("after_id")), QStringLiteral("3"));
        QCOMPARE(first.queryValue(QStringLiteral("limit")), QStringLiteral("200"));
        QCOMPARE(first.header("Authorization"), "Bearer " + rig.token.toUtf8());
        QCOMPARE(first.header("Accept"), QByteArray("application/json"));
        QCOMPARE(first.header("X-Ui-Lang"), QByteArray("en"));
        // Once subscribed it replays again from its cursor.
        QCOMPARE(rig.replays().size(), 2);
        QCOMPARE(rig.replays().last().queryValue(QStringLiteral("after_id")), QStringLiteral("5"));

        rig.feed.resend(5);
        rig.feed.sendEventFrame(QStringLiteral("table.updated"), QStringLiteral(R"({"id":0,"event":"table.updated"})"));
        rig.feed.sendEventFrame(QStringLiteral("table.updated"), QStringLiteral(R"([{"id":9,"event":"table.updated"}])"));
        rig.feed.sendEventFrame(QStringLiteral("table.updated"), QStringLiteral("not json"));
        rig.feed.sendEventFrame(QStringLiteral("table.updated"), QStringLiteral(R"({"id":-4,"event":"table.updated"})"));
        // A frame above 1 MiB is refused with its line (the replay of the next attempt makes up for
        // anything the line held); the protocol's other frames are dropped.
        const QString pad(1024 * 1024, QLatin1Char('x'));
        rig.feed.sendEventFrame(QStringLiteral("table.updated"),
                                QStringLiteral(R"({"id":77,"event":"table.updated","payload":{"pad":"%1"}})").arg(pad));
        rig.feed.sendRaw(QStringLiteral(R"({"event":"pusher:error","data":{"id":78,"event":"table.updated"}})"));
        const qint64 six = rig.feed.publish(QStringLiteral("table.updated"), Json{{"table_id", 6}});
        QTRY_COMPARE(rig.dispatched, (QList<qint64>{4, 5, six}));
        runTask(rig.client->stop());
        QCOMPARE(PosEventCursor::load(*rig.prefs), six);
    }

    // Event ids by the one rule of ids: 2.2 and 2.7 name no event (neither is taken as event 2, so
    // the second is not dropped as seen, nor is the real event 2 after them), and "3" is event 3.
    void eventIdsReadByTheRuleOfIds_data() { replayThenLiveOnce_data(); }
    void eventIdsReadByTheRuleOfIds()
    {
        QFETCH(QString, transport);
        RealtimeRig rig;
        rig.makeClient(transport);
        realtimeGoLive(rig);
        rig.feed.sendEventFrame(QStringLiteral("table.updated"),
                                QStringLiteral(R"({"id":2.2,"event":"table.updated","payload":{"table_id":5}})"));
        rig.feed.sendEventFrame(QStringLiteral("order.created"),
                                QStringLiteral(R"({"id":2.7,"event":"order.created","payload":{"table_id":7,"order_id":90}})"));
        rig.feed.sendEventFrame(QStringLiteral("table.updated"),
                                QStringLiteral(R"({"id":"3","event":"table.updated","payload":{"table_id":8}})"));
        rig.feed.sendEventFrame(QStringLiteral("order.created"),
                                QStringLiteral(R"({"id":2,"event":"order.created","payload":{"table_id":7,"order_id":91}})"));
        QTRY_COMPARE(rig.dispatched, (QList<qint64>{3, 2}));
        QCoreApplication::sendPostedEvents(&rig.events);
        QCOMPARE(rig.signals_, (QStringList{"reconciled:8", "reconcileAll", "reconciled:7", "reconcileAll"}));
        QCOMPARE(rig.hooks, (QStringList{"poll", "wake"}));
        QCOMPARE(rig.client->cursor(), 3);
    }

    // The cursor is written once per replay page, and while live at most once per spacing, the
    // last one on stop: every write rewrites the shared preferences file.
    void cursorWrites()
    {
        RealtimeRig rig;
        for (int i = 1; i <= 5; ++i)
            rig.feed.publish(QStringLiteral("table.updated"), Json{{"table_id", i}});
        PosEventCursor::save(*rig.prefs, 3);
        PosRealtimeClient::Options o = RealtimeRig::fastOptions();
        o.cursorWriteSpacing = std::chrono::hours(1);
        rig.makeClient(QStringLiteral("bridge"), o);
        realtimeGoLive(rig, 0);
        PosPreferences other(rig.prefs->filePath()); // what the other process reads
        QCOMPARE(PosEventCursor::load(other), 5);

        const qint64 six = rig.feed.publish(QStringLiteral("table.updated"), Json{{"table_id", 6}});
        const qint64 seven = rig.feed.publish(QStringLiteral("table.updated"), Json{{"table_id", 7}});
        QTRY_COMPARE(rig.dispatched, (QList<qint64>{4, 5, six, seven}));
        PosPreferences whileLive(rig.prefs->filePath());
        QCOMPARE(PosEventCursor::load(whileLive), 5);
        runTask(rig.client->stop());
        PosPreferences afterStop(rig.prefs->filePath());
        QCOMPARE(PosEventCursor::load(afterStop), seven);
    }

    // At cursor 0 nothing is replayed, before or after connecting.
    void noReplayAtCursorZero_data() { replayThenLiveOnce_data(); }
    void noReplayAtCursorZero()
    {
        QFETCH(QString, transport);
        RealtimeRig rig;
        rig.makeClient(transport);
        realtimeGoLive(rig, 0);
        QVERIFY(rig.replays().isEmpty());
        QCOMPARE(rig.client->cursor(), 0);
    }

    // Started at cursor 0: an event published while the line was down after the first connection
    // still comes, by a replay after 0.
    void eventsMissedAtCursorZeroAreReplayed_data() { replayThenLiveOnce_data(); }
    void eventsMissedAtCursorZeroAreReplayed()
    {
        QFETCH(QString, transport);
        RealtimeRig rig;
        PosRealtimeClient &client = rig.makeClient(transport);
        realtimeGoLive(rig, 0);
        QSignalSpy lost(&client, &PosRealtimeClient::connectionLost);
        rig.feed.dropAll();
        QVERIFY(lost.count() > 0 || lost.wait());
        const qint64 id = rig.feed.publish(QStringLiteral("table.updated"), Json{{"table_id", 2}});
        QTRY_COMPARE(rig.dispatched, QList<qint64>{id});
        QCOMPARE(rig.replays().first().queryValue(QStringLiteral("after_id")), QStringLiteral("0"));
    }

    // The Pusher subscription is exactly the frame a Pusher server expects; a ping of the stand-in is answered on
    // either transport.
    void subscribeFrameAndPings_data() { replayThenLiveOnce_data(); }
    void subscribeFrameAndPings()
    {
        QFETCH(QString, transport);
        RealtimeRig rig;
        rig.makeClient(transport);
        realtimeGoLive(rig);
        if (transport == QLatin1String("reverb"))
            QCOMPARE(rig.feed.clientFrames().value(0), QStringLiteral(R"({"event":"pusher:subscribe","data":{"channel":"pos-events"}})"));
        QSignalSpy pong(&rig.feed, &standin::EventFeed::pongReceived);
        rig.feed.sendPings();
        QVERIFY(pong.count() > 0 || pong.wait());
        if (transport == QLatin1String("reverb"))
            QCOMPARE(rig.feed.clientFrames().last(), QStringLiteral(R"({"event":"pusher:pong","data":{}})"));
    }

    // A server that cannot be reached: one attempt at a time, each after the reconnect delay,
    // whether the replay or the socket fails; start itself never fails; nothing after stop.
    void unreachable_data()
    {
        QTest::addColumn<QString>("transport");
        QTest::addColumn<bool>("replayFails");
        for (const QString &t : kRealtimeTransports) {
            QTest::newRow(qPrintable(t + QStringLiteral(": socket"))) << t << false;
            QTest::newRow(qPrintable(t + QStringLiteral(": replay"))) << t << true;
        }
    }

    void unreachable()
    {
        QFETCH(QString, transport);
        QFETCH(bool, replayFails);
        RealtimeRig rig;
        rig.feed.publish(QStringLiteral("table.updated"), Json{{"table_id", 1}});
        if (replayFails)
            rig.server.setFault(QStringLiteral("GET"), standin::EventFeed::replayPath, standin::Response::reset(), 3);
        else
            rig.feed.refuseHandshakes(3);
        PosRealtimeClient &client = rig.makeClient(transport);
        int attempts = 0;
        int pendingWhenLost = 0;
        QObject::connect(&client, &PosRealtimeClient::attemptStarted, [&] {
            ++attempts;
            QVERIFY(!client.isReconnectPending());
            QVERIFY(rig.feed.openSockets() == 0);
        });
        int lostCount = 0;
        QObject::connect(&client, &PosRealtimeClient::connectionLost, [&] {
            ++lostCount;
            pendingWhenLost += client.isReconnectPending() ? 1 : 0;
        });
        QSignalSpy live(&client, &PosRealtimeClient::live);
        runTask(client.start(1));
        QVERIFY(live.count() > 0 || live.wait());
        // The client library may repeat a reset request on its own, so the failures are counted.
        QVERIFY(lostCount >= 2);
        QCOMPARE(attempts, lostCount + 1);
        QCOMPARE(pendingWhenLost, lostCount);
        QCOMPARE(rig.feed.connectionCount(), 1);

        // Stopped while a reconnect waits: it never comes.
        rig.feed.refuseHandshakes(1000);
        QSignalSpy lost(&client, &PosRealtimeClient::connectionLost);
        rig.feed.dropAll(true);
        QVERIFY(lost.count() > 0 || lost.wait());
        QVERIFY(client.isReconnectPending());
        runTask(client.stop());
        QVERIFY(!client.isReconnectPending());
        const int before = attempts;
        QCoreApplication::processEvents();
        QCOMPARE(attempts, before);
    }

    // A line that falls silent is noticed: the client pings after the activity timeout and starts
    // again when nothing answers.
    void silentLineIsNoticed_data() { replayThenLiveOnce_data(); }
    void silentLineIsNoticed()
    {
        QFETCH(QString, transport);
        RealtimeRig rig;
        PosRealtimeClient::Options o = RealtimeRig::fastOptions();
        o.activityTimeout = std::chrono::milliseconds(150);
        o.pongWait = std::chrono::milliseconds(150);
        if (transport == QLatin1String("reverb")) {
            rig.feed.setActivityTimeout(1); // announced by the server: one second
            rig.feed.setWithholdPongs(true);
        } else {
            rig.feed.setSilent(true);
        }
        PosRealtimeClient &client = rig.makeClient(transport, o);
        QSignalSpy lost(&client, &PosRealtimeClient::connectionLost);
        runTask(client.start(0));
        QVERIFY(lost.wait(5000));
        if (transport == QLatin1String("reverb"))
            QVERIFY(rig.feed.clientFrames().contains(QStringLiteral(R"({"event":"pusher:ping","data":{}})")));
        rig.feed.setSilent(false);
        rig.feed.setWithholdPongs(false);
        QSignalSpy live(&client, &PosRealtimeClient::live);
        QVERIFY(live.wait(5000));
        const qint64 id = rig.feed.publish(QStringLiteral("payment.completed"), Json::object());
        QTRY_VERIFY(rig.dispatched.contains(id));
    }

    // A replay that hangs ends its attempt after the time-out, like a failed one.
    void replayTimeOut()
    {
        RealtimeRig rig;
        rig.feed.publish(QStringLiteral("table.updated"), Json{{"table_id", 1}});
        rig.server.setFault(QStringLiteral("GET"), standin::EventFeed::replayPath, standin::Response::hang(), 1);
        PosRealtimeClient::Options o = RealtimeRig::fastOptions();
        o.replayTimeout = std::chrono::milliseconds(200);
        PosRealtimeClient &client = rig.makeClient(QStringLiteral("bridge"), o);
        QSignalSpy lost(&client, &PosRealtimeClient::connectionLost);
        QSignalSpy live(&client, &PosRealtimeClient::live);
        runTask(client.start(1)); // a replay after 1
        QVERIFY(rig.feed.connectionCount() == 0);
        QVERIFY(lost.count() > 0 || lost.wait());
        QVERIFY(live.count() > 0 || live.wait());
        QCOMPARE(rig.feed.connectionCount(), 1);
    }

    // Refused replay pages (4xx, an HTML page, a page above 8 MiB) are ignored and the connection
    // is made all the same; an off-origin replay path is not followed.
    void ignoredReplayAnswers_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("403") << 0;
        QTest::newRow("page above 8 MiB") << 1;
    }

    void ignoredReplayAnswers()
    {
        QFETCH(int, kind);
        RealtimeRig rig;
        rig.feed.publish(QStringLiteral("table.updated"), Json{{"table_id", 1}});
        const standin::Response answer = kind == 0 ? standin::Response::json(Json{{"message", "no"}}, 403)
                                                   : standin::Response::raw(200, QByteArray(9 * 1024 * 1024, ' '), "application/json");
        rig.server.setFault(QStringLiteral("GET"), standin::EventFeed::replayPath, answer, 1);
        rig.makeClient(QStringLiteral("bridge"), RealtimeRig::fastOptions(), QStringLiteral("//127.0.0.2/elsewhere"));
        QSignalSpy lost(rig.client.get(), &PosRealtimeClient::connectionLost);
        realtimeGoLive(rig, 1);
        QCOMPARE(lost.count(), 0);
        QCOMPARE(rig.replays().size(), 2); // the default path, before and after subscribing
        QCOMPARE(rig.feed.connectionCount(), 1);
    }

    // An id near the top of the range is dispatched like any event, but the cursor stays where
    // it was: saved, it would leave every later replay empty.
    void aHugeEventIdLeavesTheCursor_data() { replayThenLiveOnce_data(); }
    void aHugeEventIdLeavesTheCursor()
    {
        QFETCH(QString, transport);
        RealtimeRig rig;
        const qint64 first = rig.feed.publish(QStringLiteral("table.updated"), Json{{"table_id", 1}});
        rig.makeClient(transport);
        realtimeGoLive(rig, first);
        const qint64 huge = 9223372036854775000;
        rig.feed.sendEventFrame(QStringLiteral("order.updated"),
                                QStringLiteral(R"({"id":9223372036854775000,"event":"order.updated","payload":{"table_id":4,"order_id":88}})"));
        QTRY_COMPARE(rig.dispatched, QList<qint64>{huge});
        QCOMPARE(rig.client->cursor(), first);
        const qint64 next = rig.feed.publish(QStringLiteral("table.updated"), Json{{"table_id", 2}});
        QTRY_COMPARE(rig.dispatched, (QList<qint64>{huge, next}));
        runTask(rig.client->stop());
        QCOMPARE(PosEventCursor::load(*rig.prefs), next);
    }

    // A cursor saved past the server's latest id by more than any real gap is not believed: the
    // replay starts from the server's latest id.
    void aCursorFarPastTheServersIsNotBelieved()
    {
        RealtimeRig rig;
        for (int i = 1; i <= 3; ++i)
            rig.feed.publish(QStringLiteral("table.updated"), Json{{"table_id", i}});
        PosEventCursor::save(*rig.prefs, 9223372036854775000);
        rig.makeClient(QStringLiteral("bridge"));
        realtimeGoLive(rig, 2);
        QCOMPARE(rig.replays().first().queryValue(QStringLiteral("after_id")), QStringLiteral("2"));
        QCOMPARE(rig.dispatched, QList<qint64>{3});
        QCOMPARE(rig.client->cursor(), 3);
    }

    // Live frames held back while the catch-up replay runs are bounded: one more than the buffer
    // holds drops them all, and the next attempt replays the gap from the cursor.
    void aFloodDuringCatchUpIsReplayedInstead()
    {
        RealtimeRig rig;
        const qint64 first = rig.feed.publish(QStringLiteral("table.updated"), Json{{"table_id", 1}});
        // The catch-up replay (the second) hangs; without the bound the client would wait on it.
        bool held = false;
        QObject::connect(&rig.feed, &standin::EventFeed::replayServed, [&] {
            if (!std::exchange(held, true))
                rig.server.setFault(QStringLiteral("GET"), standin::EventFeed::replayPath, standin::Response::hang(), 1);
        });
        PosRealtimeClient::Options o = RealtimeRig::fastOptions();
        o.replayTimeout = std::chrono::hours(1);
        rig.makeClient(QStringLiteral("bridge"), o);
        QSignalSpy lost(rig.client.get(), &PosRealtimeClient::connectionLost);
        QSignalSpy live(rig.client.get(), &PosRealtimeClient::live);
        runTask(rig.client->start(first));
        QTRY_COMPARE(rig.replays().size(), 2);

        QList<qint64> flood;
        for (int i = 0; i <= PosRealtimeClient::maxBufferedEvents; ++i)
            flood << rig.feed.publish(QStringLiteral("table.updated"), Json{{"table_id", 2}});
        QVERIFY(lost.count() > 0 || lost.wait());
        QVERIFY(live.count() > 0 || live.wait());
        // One page of the gap came by the replay, in order, each event once.
        QCOMPARE(rig.dispatched, flood.mid(0, rig.dispatched.size()));
        QVERIFY(rig.dispatched.size() >= PosRealtimeClient::replayLimit);
        QCOMPARE(rig.replays().at(2).queryValue(QStringLiteral("after_id")), QString::number(first));
    }

    // The socket refuses a message above 1 MiB while it arrives; the line is dropped and the next
    // attempt replays whatever it may have held.
    void aMessageAboveTheLimitDropsTheLine_data() { replayThenLiveOnce_data(); }
    void aMessageAboveTheLimitDropsTheLine()
    {
        QFETCH(QString, transport);
        RealtimeRig rig;
        const qint64 first = rig.feed.publish(QStringLiteral("table.updated"), Json{{"table_id", 1}});
        rig.makeClient(transport);
        realtimeGoLive(rig, first);
        QSignalSpy lost(rig.client.get(), &PosRealtimeClient::connectionLost);
        QSignalSpy live(rig.client.get(), &PosRealtimeClient::live);
        rig.feed.sendRaw(QString(int(PosRealtimeTransport::maxMessageBytes) + 16, QLatin1Char(' ')));
        QVERIFY(lost.count() > 0 || lost.wait());
        const qint64 next = rig.feed.publish(QStringLiteral("table.updated"), Json{{"table_id", 2}});
        QVERIFY(live.count() > 0 || live.wait());
        QTRY_COMPARE(rig.dispatched, QList<qint64>{next});
    }
};

POS_TEST(TestPosRealtimeClient)

#include "test_realtime_client.moc"

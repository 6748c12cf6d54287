#include "../data/cache_fixture.h"
#include "background/pos_activity_tracker.h"
#include "background/pos_app_order_poller.h"
#include "background/pos_poll_lock.h"
#include "core/pos_detached.h"
#include "data/cache/pos_floor_plan_live_sync.h"
#include "data/pos_repositories.h"
#include "domain/services/pos_cache_domain_hash.h"
#include "offline/pos_sync_events.h"
#include "background/pos_realtime_wiring.h"
#include "offline/pos_realtime_sync.h"
#include "services/pos_api.h"
#include "standin/event_feed.h"
#include "support/async_test.h"
#include "support/manual_poll_timer.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

const QString kPollerPollPath = QStringLiteral("/api/v1/pos/orders/poll");
const QString kPollerPendingPath = QStringLiteral("/api/v1/pos/orders/pending");
const QString kPollerActivePath = QStringLiteral("/api/v1/pos/orders/active");

} // namespace

// The poller over a real bundle signed in to the stand-in, with its own tracker, lock, events and
// a timer fired by hand.
struct PollerRig
{
    CacheFixture f;
    std::shared_ptr<const PosRepositories> bundle;
    qint64 now = 10'000'000;
    PosActivityTracker tracker{[this] { return now; }};
    PosPollLock lock{QStringLiteral("app_orders")};
    PosSyncEvents events;
    ManualPollTimer *timer = nullptr;
    int alerts = 0;
    std::unique_ptr<PosAppOrderPoller> poller;

    PollerRig()
    {
        PosCacheDomainHash::resetAll();
        for (const auto &[tableId, patch] : PosFloorPlanLiveSync::instance().patches())
            PosFloorPlanLiveSync::instance().clearPatch(tableId);
        bundle = PosRepositoriesFactory::load(f.api, f.cacheOptions());
        PosAppOrderPoller::Options o;
        o.tracker = &tracker;
        o.lock = &lock;
        o.events = &events;
        o.clock = [this] { return now; };
        o.makeTimer = [this] {
            auto t = std::make_unique<ManualPollTimer>();
            timer = t.get();
            return t;
        };
        o.alert = [this] { ++alerts; };
        poller = std::make_unique<PosAppOrderPoller>(o);
    }

    // Started, with its first refresh over and the requests so far forgotten.
    void startAndSettle()
    {
        QSignalSpy refreshed(poller.get(), &PosAppOrderPoller::refreshFinished);
        poller->start(bundle);
        QVERIFY(refreshed.count() > 0 || refreshed.wait());
        f.forgetRequests();
    }
    int requests(const QString &path) const { return f.server.requestsTo(QStringLiteral("GET"), path).size(); }
    standin::Request lastPoll() const { return f.server.requestsTo(QStringLiteral("GET"), kPollerPollPath).last(); }
    void goIdle()
    {
        now += PosActivityTracker::idleAfterMs;
        tracker.tick();
    }
    // The real-time feed of the print agent, over the stand-in's, wired to this poller: the
    // client the bootstrap started.
    PosRealtimeClient *startFeed(standin::EventFeed &feed, const QString &transport, std::function<void()> wake)
    {
        feed.advertise(transport);
        posInstallRealtimeFeed(*poller, std::move(wake));
        PosRealtimeClient::Options o;
        o.prefs = &f.prefs.prefs();
        PosRealtimeSync::instance().setOptions(o);
        runTask(f.api->bootstrap());
        return PosRealtimeSync::instance().client();
    }
    qint64 placeTableOrder(qint64 tableId)
    {
        return f.restaurant.placeOnlineOrder(QStringLiteral("dine_in"), tableId, {{401, 2.0, std::nullopt}});
    }
};

class TestPosAppOrderPoller : public QObject
{
    Q_OBJECT

private slots:
    // Quiet answers notify nobody; the next poll comes after 3 s, 1 s with the online orders in front.
    void quietAnswersNotifyNobody()
    {
        PollerRig r;
        r.startAndSettle();
        QSignalSpy changed(r.poller.get(), &PosAppOrderPoller::changed);
        runTask(r.poller->pollNow());
        runTask(r.poller->pollNow());
        QCOMPARE(changed.count(), 0);
        QCOMPARE(r.requests(kPollerPollPath), 2);
        QCOMPARE(r.requests(kPollerPendingPath), 0);
        const standin::Request poll = r.lastPoll();
        QCOMPARE(poll.queryValue(QStringLiteral("since_id")), QStringLiteral("0"));
        QCOMPARE(poll.queryValue(QStringLiteral("known_count")), QStringLiteral("0"));
        QVERIFY(!poll.hasQuery(QStringLiteral("kitchen_sig")));
        QCOMPARE(r.timer->intervals.last(), 3000);
        r.tracker.setForegroundScreen();
        runTask(r.poller->pollNow());
        QCOMPARE(r.timer->intervals.last(), 1000);
        QVERIFY(r.timer->isActive());
    }

    // A failed reload of the lists is kept for the online-orders page until one succeeds; the
    // lists stay as they were and the refresh itself does not fail.
    void lastRefreshFailureIsKeptUntilASuccess()
    {
        PollerRig r;
        r.startAndSettle();
        QVERIFY(!r.poller->lastRefreshFailure());
        r.f.server.setFault(QStringLiteral("GET"), kPollerActivePath,
                            standin::Response::json(Json{{"message", "Active list down"}}, 500), 1);
        runTask(r.poller->refresh());
        QVERIFY(r.poller->lastRefreshFailure());
        QVERIFY(r.poller->pending().isEmpty());
        // Unchanged lists count as a success.
        runTask(r.poller->refresh());
        QVERIFY(!r.poller->lastRefreshFailure());
    }

    // A pending list holding an order no till can hold (a quantity of 1e300) is a failed refresh,
    // as an unreadable answer is: the page is told, and the list keeps the orders it had.
    void unholdableOrderFailsTheRefresh()
    {
        PollerRig r;
        r.startAndSettle();
        const qint64 orderId = r.placeTableOrder(3);
        runTask(r.poller->refresh());
        QCOMPARE(r.poller->pending().size(), 1);
        const Json order{{"id", orderId + 1}, {"status", "pending"}, {"total", 1000},
                         {"items", Json::array({Json{{"id", 1}, {"name", "Tea"}, {"qty", 1e300}, {"line_total", 1000}}})}};
        r.f.server.setFault(QStringLiteral("GET"), kPollerPendingPath,
                            standin::Response::json(Json{{"orders", Json::array({order})}}, 200), 1);
        runTask(r.poller->refresh());
        QVERIFY(r.poller->lastRefreshFailure());
        QCOMPARE(r.poller->pending().size(), 1);
        QCOMPARE(r.poller->pending().first().id(), std::optional<qint64>(orderId));
    }

    // A guest's table order: one alert, both lists refreshed, the table marked awaiting, a
    // reconcile-all; the next polls alert no more.
    void placedTableOrderRaisesOneAlert()
    {
        PollerRig r;
        r.startAndSettle();
        const qint64 orderId = r.placeTableOrder(3);
        QSignalSpy reconcileAll(&r.events, &PosSyncEvents::reconcileAll);
        runTask(r.poller->pollNow());
        QCOMPARE(r.alerts, 1);
        QCOMPARE(r.requests(kPollerPendingPath), 1);
        QCOMPARE(r.requests(kPollerActivePath), 1);
        QCOMPARE(r.poller->pending().size(), 1);
        QCOMPARE(r.poller->knownPendingCount(), 1);
        QCOMPARE(r.poller->lastSeenId(), orderId);
        QVERIFY(r.poller->alertVisible());
        QCOMPARE(r.poller->alertOrder()->id(), std::optional<qint64>(orderId));
        QCOMPARE(r.poller->lastSignature(), QStringLiteral("tables:%1").arg(orderId));
        const auto patches = PosFloorPlanLiveSync::instance().patches();
        QCOMPARE(patches.size(), 1);
        QCOMPARE(patches.first().first, 3);
        QVERIFY(patches.first().second.awaitingAccept());
        QCOMPARE(patches.first().second.itemsCount(), 2);
        QVERIFY(reconcileAll.count() == 1 || reconcileAll.wait());

        runTask(r.poller->pollNow());
        runTask(r.poller->pollNow());
        QCOMPARE(r.alerts, 1);
        QCOMPARE(r.requests(kPollerPendingPath), 1);
        QCOMPARE(r.lastPoll().queryValue(QStringLiteral("kitchen_sig")), QStringLiteral("tables:%1").arg(orderId));
        QCOMPARE(r.lastPoll().queryValue(QStringLiteral("known_count")), QStringLiteral("1"));

        r.poller->dismissAlert();
        QVERIFY(!r.poller->alertVisible());
    }

    // Answers one after another (JSON texts), each taken by one poll: the alerts raised, the last
    // seen id, and the "kitchen_sig" each following request carried ("-" for none).
    void pollAnswers_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<int>("alerts");
        QTest::addColumn<qint64>("lastSeenId");
        QTest::addColumn<QStringList>("sentSigs");

        QTest::newRow("a terminal's order only moves the last seen id")
            << QStringList{R"({"has_new":true,"pending_count":0,"latest":{"id":77,"order_channel":"POS ","status":"pending"},"kitchen_sig":""})"}
            << 0 << qint64(77) << QStringList{"-", "-"};
        QTest::newRow("a new signature forces an alert for an order already seen")
            << QStringList{R"({"has_new":true,"pending_count":1,"latest":{"id":50,"order_channel":"web"},"kitchen_sig":"xyz"})",
                           R"({"has_new":false,"pending_count":1,"latest":{"id":50,"order_channel":"web"},"kitchen_sig":"abc"})",
                           R"({"has_new":false,"pending_count":0,"latest":null,"kitchen_sig":"abc"})"}
            << 2 << qint64(50) << QStringList{"-", "xyz", "abc", "abc"};
        QTest::newRow("an empty signature clears the stored one")
            << QStringList{R"({"has_new":true,"pending_count":1,"latest":{"id":60,"order_channel":"web"},"kitchen_sig":"xyz"})",
                           R"({"has_new":false,"pending_count":0,"latest":null,"kitchen_sig":""})"}
            << 1 << qint64(60) << QStringList{"-", "xyz", "-"};
        QTest::newRow("the same order twice alerts once")
            << QStringList{R"({"has_new":true,"pending_count":1,"latest":{"id":61,"order_channel":"web"},"kitchen_sig":""})",
                           R"({"has_new":true,"pending_count":1,"latest":{"id":61,"order_channel":"web"},"kitchen_sig":""})"}
            << 1 << qint64(61) << QStringList{"-", "-", "-"};
    }

    void pollAnswers()
    {
        QFETCH(QStringList, answers);
        PollerRig r;
        r.startAndSettle();
        for (const QString &answer : answers)
            r.f.server.setFault(QStringLiteral("GET"), kPollerPollPath,
                                standin::Response::raw(200, answer.toUtf8(), "application/json"), 1);
        for (int i = 0; i < answers.size(); ++i)
            runTask(r.poller->pollNow());
        runTask(r.poller->pollNow()); // the real server's answer: only its request is read
        QTEST(r.alerts, "alerts");
        QTEST(r.poller->lastSeenId(), "lastSeenId");
        QStringList sent;
        for (const standin::Request &req : r.f.server.requestsTo(QStringLiteral("GET"), kPollerPollPath))
            sent << (req.hasQuery(QStringLiteral("kitchen_sig")) ? req.queryValue(QStringLiteral("kitchen_sig")) : QStringLiteral("-"));
        QTEST(sent.mid(0, answers.size() + 1), "sentSigs");
    }

    // A dine-in order whose table id is text and whose count is "itemsCount" marks that table.
    void tableIdAsTextMarksTheTable()
    {
        PollerRig r;
        r.startAndSettle();
        r.f.server.setFault(QStringLiteral("GET"), kPollerPollPath,
                            standin::Response::json(Json::parse(R"({"has_new":true,"pending_count":1,"kitchen_sig":"",
                                "latest":{"id":90,"order_channel":"web","service_type":"Dine-In","pos_floor_table_id":"12","itemsCount":3,"total":"4500"}})")),
                            1);
        runTask(r.poller->pollNow());
        QCOMPARE(r.alerts, 1);
        const auto patches = PosFloorPlanLiveSync::instance().patches();
        QCOMPARE(patches.size(), 1);
        QCOMPARE(patches.first().first, 12);
        QCOMPARE(patches.first().second.itemsCount(), 3);
        QCOMPARE(patches.first().second.total(), 4500.0);
        QVERIFY(patches.first().second.awaitingAccept());
    }

    // The figures a guest's table order puts on its tile read by the rules of money and counts: a
    // total of 1e300 or a count of -5 leaves the tile to the plan's next read (never 400 digits,
    // -5 or a count cut to 2); the order itself is still announced.
    void tableOrderFiguresThatDoNotReadLeaveTheTile_data()
    {
        QTest::addColumn<QString>("figures");
        QTest::newRow("total 1e300") << R"("itemsCount":3,"total":1e300)";
        QTest::newRow("total text 1e300") << R"("itemsCount":3,"total":"1e300")";
        QTest::newRow("-5 items") << R"("items_count":-5,"total":4500)";
        QTest::newRow("-2500 items") << R"("itemsCount":-2500,"total":4500)";
        QTest::newRow("2.5 items") << R"("items_count":2.5,"total":4500)";
    }
    void tableOrderFiguresThatDoNotReadLeaveTheTile()
    {
        QFETCH(QString, figures);
        PollerRig r;
        r.startAndSettle();
        const QString answer = QStringLiteral(R"({"has_new":true,"pending_count":1,"kitchen_sig":"",)"
                                              R"("latest":{"id":90,"order_channel":"web","service_type":"dine_in","pos_floor_table_id":12,%1}})")
                                   .arg(figures);
        r.f.server.setFault(QStringLiteral("GET"), kPollerPollPath, standin::Response::raw(200, answer.toUtf8(), "application/json"), 1);
        runTask(r.poller->pollNow());
        QCOMPARE(r.alerts, 1);
        QVERIFY(PosFloorPlanLiveSync::instance().patches().isEmpty());
    }

    // Idle with no table screen: no request, a poll every 30 s; three failures counted while
    // active and then idle: 20 s.
    void idleMakesNoRequest()
    {
        PollerRig r;
        r.startAndSettle();
        r.f.server.setFault(QStringLiteral("GET"), kPollerPollPath, standin::Response::json(Json{{"message", "down"}}, 500), 3);
        runTask(r.poller->pollNow());
        runTask(r.poller->pollNow());
        runTask(r.poller->pollNow());
        QCOMPARE(r.timer->intervals.last(), 3000); // the back-off applies only while idle
        r.goIdle();
        QCOMPARE(r.timer->intervals.last(), 20000);
        r.f.forgetRequests();

        QSignalSpy polled(r.poller.get(), &PosAppOrderPoller::pollFinished);
        for (int i = 0; i < 3; ++i) {
            QVERIFY(r.timer->fire());
            QTRY_COMPARE(polled.count(), i + 1);
        }
        QCOMPARE(r.f.server.requestCount(), 0);
        QCOMPARE(r.timer->intervals.last(), 20000);
        QTest::ignoreMessage(QtDebugMsg, "APP_ORDER_POLLER refresh requested");
        runTask(r.poller->refresh()); // a refresh while idle asks nothing either
        QCOMPARE(r.f.server.requestCount(), 0);

        // Without errors an idle terminal ticks every 30 s; an open table screen polls again.
        PollerRig quiet;
        quiet.startAndSettle();
        quiet.goIdle();
        QCOMPARE(quiet.timer->intervals.last(), 30000);
        QSignalSpy quietPolled(quiet.poller.get(), &PosAppOrderPoller::pollFinished);
        QVERIFY(quiet.timer->fire());
        QTRY_COMPARE(quietPolled.count(), 1);
        QCOMPARE(quiet.timer->intervals.last(), 30000);
        QCOMPARE(quiet.requests(kPollerPollPath), 0);
        quiet.tracker.openTableOrderScreen();
        QCOMPARE(quiet.timer->intervals.last(), 3000);
        runTask(quiet.poller->pollNow());
        QCOMPARE(quiet.requests(kPollerPollPath), 1);
    }

    // Three refreshes while a poll holds the lock: each turned away, one follow-up after the poll.
    void refreshesDuringAPollCoalesce()
    {
        PollerRig r;
        r.startAndSettle();
        r.f.server.setFault(QStringLiteral("GET"), kPollerPollPath, standin::Response::held(), 1);
        QSignalSpy held(&r.f.server, &standin::Server::requestHeld);
        QSignalSpy polled(r.poller.get(), &PosAppOrderPoller::pollFinished);
        QSignalSpy refreshed(r.poller.get(), &PosAppOrderPoller::refreshFinished);
        posRunDetached(r.poller->pollNow(), QStringLiteral("test: "));
        QVERIFY(held.count() == 1 || held.wait());
        for (int i = 0; i < 3; ++i)
            runTask(r.poller->refresh());
        QCOMPARE(refreshed.count(), 3);
        QCOMPARE(r.requests(kPollerPendingPath), 0);

        r.f.server.releaseHeld();
        QVERIFY(polled.count() == 1 || polled.wait());
        QTRY_COMPARE(refreshed.count(), 4);
        QCOMPARE(r.requests(kPollerPendingPath), 1);
        QCOMPARE(r.requests(kPollerActivePath), 1);
        QVERIFY(!r.lock.isHeld());
    }

    // After stop nothing is scheduled: not by a poll that was under way, nor by pollNow or an idle
    // switch; no timed request follows.
    void stopSchedulesNothing()
    {
        PollerRig r;
        r.startAndSettle();
        r.f.server.setFault(QStringLiteral("GET"), kPollerPollPath, standin::Response::held(), 1);
        QSignalSpy held(&r.f.server, &standin::Server::requestHeld);
        QSignalSpy polled(r.poller.get(), &PosAppOrderPoller::pollFinished);
        QVERIFY(r.timer->fire());
        QVERIFY(held.count() == 1 || held.wait());
        r.poller->stop();
        r.f.server.releaseHeld();
        QVERIFY(polled.wait());
        QVERIFY(!r.timer->isActive());

        runTask(r.poller->pollNow());
        QVERIFY(!r.timer->isActive());
        r.goIdle();
        r.tracker.recordInteraction();
        QVERIFY(!r.timer->isActive());
        QVERIFY(!r.poller->isRunning());

        // A new start polls again.
        r.poller->start(r.bundle);
        QVERIFY(r.timer->isActive());
    }

    // The bootstrap of a signed-in facade starts the real-time client on the stand-in's feed; a
    // guest's table order placed on the server then raises the web-table alert and wakes the print
    // station.
    void bootstrapStartsTheFeed()
    {
        PollerRig r;
        standin::EventFeed feed(r.f.restaurant, r.f.server);
        QVERIFY(feed.listen());
        int wakes = 0;
        PosRealtimeClient *client = r.startFeed(feed, QStringLiteral("reverb"), [&wakes] { ++wakes; });
        QVERIFY(client);
        QCOMPARE(client->transport(), QStringLiteral("reverb"));
        QTRY_COMPARE(feed.subscribedSockets(), 1);
        QTRY_VERIFY(client->isLive());

        const qint64 orderId = r.placeTableOrder(3);
        QTRY_COMPARE(r.alerts, 1);
        QCOMPARE(wakes, 1);
        QCOMPARE(r.poller->alertOrder()->id(), std::optional<qint64>(orderId));
        QCOMPARE(r.poller->lastSignature(), QStringLiteral("ws:%1:%2").arg(orderId).arg(feed.latestId()));

        // A bootstrap that turns the feed off stops the client.
        feed.advertised()["enabled"] = false;
        runTask(r.f.api->bootstrap());
        QVERIFY(!PosRealtimeSync::instance().client());
        QTRY_COMPARE(feed.openSockets(), 0);
        PosApi::setRealtimeConfigurator({});
        PosRealtimeSync::instance().setHooks({});
    }

    // Over the real-time feed, an alert whose order or figures do not read (order 44.9, a total
    // of 1e300, -5 items) puts nothing on the floor tile and raises no alert: the online orders
    // are polled, as for a new order without an alert.
    void hostileWebTableAlertsLeaveTheTile_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::newRow("order 44.9") << R"({"table_id":3,"order_id":44.9,"web_table_alert":true,"items_count":2,"total":4500})";
        QTest::newRow("total 1e300") << R"({"table_id":3,"order_id":44,"web_table_alert":true,"items_count":2,"total":1e300})";
        QTest::newRow("-5 items") << R"({"table_id":3,"order_id":44,"web_table_alert":true,"items_count":-5,"total":4500})";
        QTest::newRow("-2500 items") << R"({"table_id":3,"order_id":44,"web_table_alert":true,"items_count":-2500,"total":4500})";
    }
    void hostileWebTableAlertsLeaveTheTile()
    {
        QFETCH(QString, payload);
        PollerRig r;
        r.startAndSettle();
        standin::EventFeed feed(r.f.restaurant, r.f.server);
        QVERIFY(feed.listen());
        PosRealtimeClient *client = r.startFeed(feed, QStringLiteral("bridge"), [] {});
        QVERIFY(client);
        QTRY_VERIFY(client->isLive());
        r.f.forgetRequests();

        QSignalSpy dispatched(client, &PosRealtimeClient::dispatched);
        feed.sendEventFrame(QStringLiteral("order.created"),
                            QStringLiteral(R"({"id":500,"event":"order.created","payload":%1})").arg(payload));
        QVERIFY(dispatched.count() > 0 || dispatched.wait());
        QTRY_COMPARE(r.requests(kPollerPollPath), 1);
        QCOMPARE(r.alerts, 0);
        QVERIFY(PosFloorPlanLiveSync::instance().patches().isEmpty());

        runTask(PosRealtimeSync::instance().stop());
        PosApi::setRealtimeConfigurator({});
        PosRealtimeSync::instance().setHooks({});
    }

    void webTableAlertAndAcceptance()
    {
        PollerRig r;
        r.startAndSettle();
        QSignalSpy reconciled(&r.events, &PosSyncEvents::reconciled);
        r.poller->raiseWebTableAlert(std::nullopt, QStringLiteral("ws:88:5"), 0, 4, std::nullopt, std::nullopt);
        QCOMPARE(r.alerts, 0);
        r.poller->raiseWebTableAlert(2, QStringLiteral(" ws:88:5 "), 88, 4, QStringLiteral("T4"), 9000.0);
        r.poller->raiseWebTableAlert(2, QStringLiteral("ws:88:5"), 88, 4, QStringLiteral("T4"), 9000.0);
        QCOMPARE(r.alerts, 1);
        QCOMPARE(r.poller->alertOrder()->order()["table_label"], "T4");
        QCOMPARE(r.poller->lastSignature(), QStringLiteral("ws:88:5"));
        QVERIFY(reconciled.count() == 1 || reconciled.wait());
        QCOMPARE(reconciled.first().first().toString(), QStringLiteral("4"));
        QCOMPARE(PosFloorPlanLiveSync::instance().patches().first().first, 4);

        // The accepted order leaves the pending list and stands once, first, among the active.
        const qint64 first = r.placeTableOrder(5);
        const qint64 second = r.placeTableOrder(6);
        runTask(r.poller->pollNow());
        QCOMPARE(r.poller->pending().size(), 2);
        const Json accepted = r.f.restaurant.acceptOnlineOrder(first)["order"];
        runTask(r.poller->refresh());
        QCOMPARE(r.poller->active().size(), 1);
        r.poller->promoteAccepted(first, posOrderSummaryFromMap(accepted));
        QCOMPARE(r.poller->pending().size(), 1);
        QCOMPARE(r.poller->pending().first().id(), std::optional<qint64>(second));
        QCOMPARE(r.poller->knownPendingCount(), 1);
        QCOMPARE(r.poller->active().size(), 1);
        QCOMPARE(r.poller->active().first().id(), std::optional<qint64>(first));
    }
};

POS_TEST(TestPosAppOrderPoller)

#include "test_app_order_poller.moc"

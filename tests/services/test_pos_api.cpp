#include "offline/pos_refused_changes.h"
#include "offline/pos_sync_events.h"
#include "offline/pos_table_read_backs.h"
#include "services/pos_api.h"
#include "services_fixture.h"
#include "support/async_test.h"
#include "support/manual_wakes.h"
#include "support/test_registry.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QString kTable = QStringLiteral("3");
const QString kItemsPath = QStringLiteral("/api/v1/pos/tables/3/items");

Json oneItem()
{
    return Json::array({Json{{"item_id", 101}, {"qty", 1.0}}});
}

} // namespace

// The facade's offline sync is process-wide, so the functions below run in order over one
// fixture: the first facade starts the process's worker, later ones only sign in.
class TestPosApi : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServicesFixture> f;
    // The sync worker's clock: moved past every back-off before each pass that must make an attempt.
    qint64 m_nowMs = 1'000'000;

    void afterEveryBackoff() { m_nowMs += 301'000; }

    PosApi::Options options()
    {
        f->offline->clockMs = [this] { return m_nowMs; };
        f->offline->random = [](int) { return 0; };
        PosApi::Options o;
        o.offline = f->offline;
        return o;
    }

    std::shared_ptr<PosApi> facade()
    {
        auto client = PosApiClient::create(f->server.origin());
        client->setAttemptTimeout(std::chrono::milliseconds(2000));
        return PosApi::create(client, options());
    }

    // A change queued while the network is down, then the network back.
    void queueOneChange(PosApi &api)
    {
        f->takeNetworkDown();
        const PosTableOrderResponse queued = runTask(api.addTableItems(kTable, oneItem(), std::nullopt, std::nullopt));
        QCOMPARE(queued.json()["offline_queued"], Json(true));
        f->server.clearFaults();
    }

    int itemPosts() const { return f->server.requestsTo(QStringLiteral("POST"), kItemsPath).size(); }

    bool queueEmpty() const { return runTask(f->store->loadPending()).isEmpty(); }

private slots:
    void initTestCase() { f = std::make_unique<ServicesFixture>(); }
    void cleanupTestCase() { f.reset(); }

    void threeSignInsLeaveOneWorkerAndReplayWithTheLastSession()
    {
        // The program entry's facade: it starts the process's sync, but holds no session.
        std::shared_ptr<PosApi> entry = facade();
        entry->startOfflineSync();
        PosSyncWorker *worker = PosApi::syncWorker();
        QVERIFY(worker);
        QCOMPARE(PosApi::current(), entry);
        queueOneChange(*entry);

        runTask(worker->flush());
        QCOMPARE(itemPosts(), 0); // nothing goes out without a session
        QCOMPARE(runTask(f->store->loadPending()).first().retryCount(), 0);

        // Two refused sign-ins, then one that succeeds; each attempt builds its own facade.
        for (int attempt = 0; attempt < 2; ++attempt) {
            std::shared_ptr<PosApi> refused = facade();
            refused->startOfflineSync();
            QVERIFY(taskError(refused->login(std::nullopt, standin::Restaurant::kOwnerLogin, QStringLiteral("wrong"), std::nullopt,
                                             std::nullopt)));
            QCOMPARE(PosApi::current(), entry);
        }
        std::shared_ptr<PosApi> signedIn = facade();
        signedIn->startOfflineSync();
        runTask(signedIn->login(std::nullopt, standin::Restaurant::kOwnerLogin, standin::Restaurant::kOwnerPassword, std::nullopt,
                                std::nullopt));
        QCOMPARE(PosApi::syncWorker(), worker);
        QCOMPARE(PosApi::current(), signedIn);

        // The sign-in itself starts the replay, with that session's token.
        QTRY_COMPARE(itemPosts(), 1);
        const std::optional<QString> token = runTask(signedIn->getToken());
        QVERIFY(token);
        const standin::Request sent = f->server.requestsTo(QStringLiteral("POST"), kItemsPath).first();
        QCOMPARE(QString::fromUtf8(sent.header("Authorization")), QStringLiteral("Bearer ") + *token);
        QTRY_VERIFY(queueEmpty());
    }

    void afterSignOutNothingIsReplayedUntilATokenIsHandedOver()
    {
        std::shared_ptr<PosApi> api = PosApi::current();
        QVERIFY(api);
        runTask(api->logout());
        f->server.clearRequests();
        queueOneChange(*api);
        runTask(PosApi::syncWorker()->flush());
        QCOMPARE(itemPosts(), 0);
        QCOMPARE(runTask(f->store->loadPending()).first().retryCount(), 0);

        // The print agent's way: a token handed to the current facade.
        const Json login = runTask(f->client->post(QStringLiteral("/api/v1/pos/auth/login"),
                                                   Json{{"login", standin::Restaurant::kOwnerLogin.toStdString()},
                                                        {"password", standin::Restaurant::kOwnerPassword.toStdString()}},
                                                   PosPostOptions{false, true}));
        const QString handedOver = QString::fromStdString(login.value("token", std::string()));
        runTask(api->saveToken(handedOver));
        QTRY_COMPARE(itemPosts(), 1);
        QCOMPARE(QString::fromUtf8(f->server.requestsTo(QStringLiteral("POST"), kItemsPath).first().header("Authorization")),
                 QStringLiteral("Bearer ") + handedOver);
        QTRY_VERIFY(queueEmpty());
    }

    void reconcilingATableWithoutAnOrderStoresNothing()
    {
        std::shared_ptr<PosApi> api = PosApi::current();
        // A table with a queued change whose order the server no longer has (settled elsewhere).
        runTask(f->store->enqueue(PosMutationRecord::create(QStringLiteral("m-7"), PosMutationType::updateOrder,
                                                            Json{{"table", "7"}, {"guest_count", 2}}, QDateTime::currentDateTime())));
        runTask(f->db().upsertOrderSnapshot(QStringLiteral("7"), Json{{"id", 99}, {"items", Json::array()}}));
        QSignalSpy reconciled(&PosSyncEvents::instance(), &PosSyncEvents::reconciled);
        runTask(api->reconcilePendingTables());
        QTRY_VERIFY(reconciled.contains(QVariantList{QStringLiteral("7")}));
        // The bare answer has no order: the old snapshot stays as it was, nothing new is written.
        const std::optional<Json> snapshot = runTask(f->db().loadOrderSnapshot(QStringLiteral("7")));
        QVERIFY(snapshot);
        QCOMPARE((*snapshot)["id"], Json(99));
        runTask(f->store->markSynced(QStringLiteral("m-7")));
    }

    // A change of a table that the server refuses for good leaves no trace in the table's local
    // copy: the server's order is read back (none when the server has closed the order), so a
    // table opened later shows no dish, quantity or kitchen send the server does not have.
    void aTableWhoseChangeIsRefusedForGoodIsReadBack_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("status"); // 0: the order settled on another terminal
        QTest::addColumn<qint64>("tableId");
        QTest::newRow("addition, the order settled on another terminal") << "addition" << 0 << qint64(6);
        QTest::newRow("addition refused as a conflict") << "addition" << 409 << qint64(8);
        QTest::newRow("addition refused as invalid") << "addition" << 422 << qint64(7);
        QTest::newRow("line edit refused as invalid") << "edit" << 422 << qint64(4);
        QTest::newRow("transfer refused as invalid") << "transfer" << 422 << qint64(5);
        QTest::newRow("kitchen send refused as invalid") << "kitchen" << 422 << qint64(1);
    }
    void aTableWhoseChangeIsRefusedForGoodIsReadBack()
    {
        QFETCH(QString, kind);
        QFETCH(int, status);
        QFETCH(qint64, tableId);
        std::shared_ptr<PosApi> api = PosApi::current();
        const QString key = QString::number(tableId);
        const qint64 orderId = f->restaurant.seedTableOrder(tableId, 1, kind != QLatin1String("kitchen"));
        const Json before = f->restaurant.tableOrder(tableId)["order"];
        const qint64 lineId = before["items"][0]["id"].get<qint64>();
        runTask(f->db().upsertOrderSnapshot(key, before)); // the table as the cashier opened it
        // The lines of the local copy as the cashier sees them.
        const auto shownLines = [&] {
            Json lines = Json::array();
            if (const std::optional<Json> snapshot = runTask(f->db().loadOrderSnapshot(key)))
                for (const Json &line : (*snapshot)["items"])
                    lines.push_back(Json{{"id", line.value("id", Json())},
                                         {"qty", line.value("qty", Json())},
                                         {"optimistic", line.value("_optimistic", false)},
                                         {"kitchen_pending", line.value("kitchen_pending", Json())},
                                         {"kitchen_sent_qty", line.value("kitchen_sent_qty", Json())}});
            return lines;
        };
        const Json asOpened = shownLines();
        const qsizetype refusalsBefore = runTask(f->store->loadRefusals()).size();

        f->takeNetworkDown();
        QString method = QStringLiteral("POST");
        QString route;
        PosTableOrderResponse queued;
        if (kind == QLatin1String("addition")) {
            route = QStringLiteral("/items");
            queued = runTask(api->addTableItems(key, oneItem(), std::nullopt, orderId));
        } else if (kind == QLatin1String("edit")) {
            method = QStringLiteral("PATCH");
            route = QStringLiteral("/items/{line}");
            queued = runTask(api->updateTableLine(key, lineId, std::nullopt, std::nullopt, 3.0));
        } else if (kind == QLatin1String("transfer")) {
            route = QStringLiteral("/transfer");
            queued = runTask(api->transferTableLines(key, QStringLiteral("11"), {lineId}, orderId));
        } else {
            route = QStringLiteral("/dispatch");
            queued = runTask(api->dispatchTable(key, orderId));
        }
        QCOMPARE(queued.json()["offline_queued"], Json(true));
        // Shown as done (a transfer moves nothing before the server has it).
        QCOMPARE(shownLines() != asOpened, kind != QLatin1String("transfer"));
        f->server.clearFaults();
        if (status == 0) {
            f->settleElsewhere(tableId, orderId);
        } else {
            f->server.setFault(method, QStringLiteral("/api/v1/pos/tables/{table}") + route,
                               standin::Response::json(Json{{"message", "The table is being changed on another terminal."}}, status));
        }
        // A flush asked for while a pass runs (one the queued change's announcement started, as
        // late as the next turn of the event loop) returns at once: each attempt waits for the
        // worker to be idle, so that every flush here runs a pass of its own.
        for (int pass = 0; pass < 4 * PosSyncWorker::maxAttempts && !queueEmpty(); ++pass) {
            QTRY_VERIFY(!PosApi::syncWorker()->isFlushing());
            afterEveryBackoff();
            runTask(PosApi::syncWorker()->flush());
            QCoreApplication::processEvents();
        }
        QTRY_VERIFY(queueEmpty());
        const QList<PosMutationRecord> refusals = runTask(f->store->loadRefusals());
        QCOMPARE(refusals.size(), refusalsBefore + 1);
        QCOMPARE(refusals.last().table(), key);
        f->server.clearFaults();
        if (status == 0) {
            QTRY_VERIFY(!runTask(f->db().loadOrderSnapshot(key)));
        } else {
            QTRY_COMPARE(shownLines(), asOpened);
            QCOMPARE(f->restaurant.tableOrder(tableId)["order"]["items"], before["items"]);
        }
    }

    // A queued settlement the server refuses leaves its table as the server holds it: from the
    // first refusal on (while the settlement is still tried again) the table's order is read back,
    // and a read that fails is made again until one succeeds: when its back-off ends, and, for a
    // settlement refused for good (its table no longer waits for anything), at a reconcile or a
    // sign-in; a flush alone reads nothing.
    void aRefusedSettlementsTableIsReadBackUntilARead_data()
    {
        QTest::addColumn<bool>("forGood");
        QTest::addColumn<QString>("again");
        QTest::addColumn<qint64>("tableId");
        QTest::newRow("refused for now, its back-off ends") << false << "backoff" << qint64(2);
        QTest::newRow("refused for good, a reconcile") << true << "reconcile" << qint64(9);
        QTest::newRow("refused for good, a sign-in") << true << "sign-in" << qint64(11);
    }
    void aRefusedSettlementsTableIsReadBackUntilARead()
    {
        QFETCH(bool, forGood);
        QFETCH(QString, again);
        QFETCH(qint64, tableId);
        // The wakes and the jitter are the test's for this function only; the jitter tells the
        // worker's back-off from the read-back's.
        struct Wakes
        {
            PosOfflineContext &offline;
            PosOfflineContext::WakeFunction kept = offline.wakeAfter;
            std::function<int(int)> keptRandom = offline.random;
            ManualWakes manual;
            ~Wakes()
            {
                offline.wakeAfter = kept;
                offline.random = keptRandom;
            }
        } wakes{*f->offline, f->offline->wakeAfter, f->offline->random, {}};
        f->offline->wakeAfter = wakes.manual.function();
        f->offline->random = [](int) { return 250; };
        std::shared_ptr<PosApi> api = PosApi::current();
        const QString key = QString::number(tableId);
        const qint64 orderId = f->restaurant.seedTableOrder(tableId, 2);
        const Json open = f->restaurant.tableOrder(tableId)["order"];
        const QString settlePath = QStringLiteral("/api/v1/pos/tables/%1/settle").arg(tableId);
        const QString readPath = QStringLiteral("/api/v1/pos/tables/%1").arg(tableId);
        const QString words = QStringLiteral("The cash register of this shift is closed.");
        PosTableReadBacks &readBacks = PosTableReadBacks::of(f->offline);
        const auto flushOnce = [this] {
            QTRY_VERIFY(!PosApi::syncWorker()->isFlushing());
            afterEveryBackoff();
            runTask(PosApi::syncWorker()->flush());
        };

        f->takeNetworkDown();
        TableSettleArgs settle;
        settle.tableKey = key;
        settle.orderId = orderId;
        settle.settlementType = QStringLiteral("cash");
        settle.settleCurrency = QStringLiteral("IQD");
        settle.receiptLang = QStringLiteral("en");
        settle.settlementId = QStringLiteral("settle-%1").arg(tableId);
        QCOMPARE(runTask(api->settleTable(settle)).json()["offline_queued"], Json(true));
        QVERIFY(!runTask(f->db().loadOrderSnapshot(key))); // settled here
        f->server.clearFaults();
        f->server.setFault(QStringLiteral("POST"), settlePath, standin::Response::json(Json{{"message", words.toStdString()}}, 422));
        f->server.setFault(QStringLiteral("GET"), readPath, standin::Response::json(Json{{"message", "Try again later."}}, 503));
        flushOnce();
        for (int attempt = 1; forGood && attempt < PosSyncWorker::maxAttempts; ++attempt)
            flushOnce();

        // Told, and the table read back, which fails.
        const auto told = [&] {
            for (const PosMutationRecord &r : runTask(f->store->loadRefusals()))
                if (r.id() == settle.settlementId)
                    return r.lastError() == words && PosRefusedChanges::isTriedAgain(r) == !forGood;
            return false;
        };
        QTRY_VERIFY(told());
        QTRY_VERIFY(!f->server.requestsTo(QStringLiteral("GET"), readPath).isEmpty());
        QTRY_VERIFY(readBacks.isWaiting());
        QVERIFY(readBacks.isDue(key));
        QVERIFY(!runTask(f->db().loadOrderSnapshot(key)));
        QCOMPARE(queueEmpty(), forGood);

        f->server.clearFaults();
        if (!forGood)
            f->server.setFault(QStringLiteral("POST"), settlePath, standin::Response::json(Json{{"message", words.toStdString()}}, 422));
        if (forGood) {
            flushOnce();
            QVERIFY(readBacks.isDue(key));
            QVERIFY(!runTask(f->db().loadOrderSnapshot(key)));
        }
        if (again == QLatin1String("backoff")) {
            // Only the read-back's wake (whole seconds; the settlement's own back-off, which has
            // not ended, carries the jitter).
            QCOMPARE(wakes.manual.fireIf([](std::chrono::milliseconds wait) { return wait.count() % 1000 == 0; }), 1);
        } else if (again == QLatin1String("reconcile")) {
            runTask(api->reconcilePendingTables());
        } else {
            std::shared_ptr<PosApi> signedIn = facade();
            signedIn->startOfflineSync();
            runTask(signedIn->login(std::nullopt, standin::Restaurant::kOwnerLogin, standin::Restaurant::kOwnerPassword, std::nullopt,
                                    std::nullopt));
            runTask(signedIn->bootstrap());
        }
        QTRY_VERIFY(!readBacks.isDue(key));
        const std::optional<Json> shown = runTask(f->db().loadOrderSnapshot(key));
        QVERIFY(shown);
        QCOMPARE((*shown)["id"], Json(orderId));
        QCOMPARE((*shown)["status"], open["status"]);
        QCOMPARE((*shown)["items"].size(), open["items"].size());

        // A settlement still tried again goes through when the server takes it.
        f->server.clearFaults();
        for (int pass = 0; pass < PosSyncWorker::maxAttempts && !queueEmpty(); ++pass) {
            wakes.manual.fire();
            flushOnce();
        }
        QTRY_VERIFY(queueEmpty());
        QTRY_VERIFY(!PosApi::syncWorker()->isFlushing());
    }

    void debtAccountsMetaAsksForEveryAccount()
    {
        std::shared_ptr<PosApi> api = PosApi::current();
        f->server.clearRequests();
        runTask(api->fetchDebtAccountsMeta());
        runTask(api->fetchDebtAccounts());
        const QList<standin::Request> asked = f->server.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/pos/debt-accounts"));
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked[0].queryValue(QStringLiteral("active_only")), QStringLiteral("0"));
        QCOMPARE(asked[1].queryValue(QStringLiteral("active_only")), QStringLiteral("1"));
    }
};


// The session's services rebuilt (a sign-out and sign-in, a re-activation) over a database of
// their own each time, while their queue changes: the process's sync worker follows the services
// it reads, and none reads a database that has gone.
class TestPosApiServicesRebuilt : public QObject
{
    Q_OBJECT

private slots:
    void theSyncWorkerFollowsTheServicesItReads()
    {
        QPointer<PosSyncWorker> before;
        for (int round = 0; round < 3; ++round) {
            auto f = std::make_unique<ServicesFixture>();
            PosApi::Options o;
            o.offline = f->offline;
            auto client = PosApiClient::create(f->server.origin());
            client->setAttemptTimeout(std::chrono::milliseconds(2000));
            std::shared_ptr<PosApi> api = PosApi::create(client, o);
            api->startOfflineSync();
            // The worker of the services before went with their database.
            QVERIFY(!before);
            PosSyncWorker *worker = PosApi::syncWorker();
            QVERIFY(worker);
            QCOMPARE(worker->context(), f->offline);
            QCOMPARE(PosApi::current(), api);
            runTask(api->login(std::nullopt, standin::Restaurant::kOwnerLogin, standin::Restaurant::kOwnerPassword, std::nullopt,
                               std::nullopt));

            f->takeNetworkDown();
            const PosTableOrderResponse queued = runTask(api->addTableItems(kTable, oneItem(), std::nullopt, std::nullopt));
            QCOMPARE(queued.json()["offline_queued"], Json(true));
            f->server.clearFaults();
            PosSyncEvents::instance().notifyQueueChanged();
            QTRY_VERIFY(runTask(f->store->loadPending()).isEmpty());
            QCOMPARE(f->server.requestsTo(QStringLiteral("POST"), kItemsPath).size(), 1);

            // Gone while the queue changes: the announcement reaches no worker of these services.
            before = worker;
            PosSyncEvents::instance().notifyQueueChanged();
            QTRY_VERIFY(!worker->isFlushing());
            api.reset();
            f.reset();
            QVERIFY(!before);
            QVERIFY(!PosApi::syncWorker());
            PosSyncEvents::instance().notifyQueueChanged();
            QCoreApplication::sendPostedEvents();
        }
    }
};

POS_TEST(TestPosApi)
POS_TEST(TestPosApiServicesRebuilt)
#include "test_pos_api.moc"

#include "offline/pos_conflict_resolver.h"
#include "offline/pos_refused_changes.h"
#include "offline/pos_unanswered_change.h"
#include "services/api/pos_mutation_kinds.h"
#include "support/async_test.h"
#include "support/test_registry.h"
#include "sync_fixture.h"

#include <QtTest>

using namespace std::chrono_literals;

namespace {

const QString kOrderSettleRoute = QStringLiteral("/api/v1/pos/tables/{table}/settle");
const QString kOrderItemsRoute = QStringLiteral("/api/v1/pos/tables/{table}/items");

// A cash settlement of a table (3 unless named) made while its order had no server id yet.
TableSettleArgs settlementWithoutOrder(const QString &id, const QString &table = QStringLiteral("3"))
{
    TableSettleArgs settle = SyncFixture::cashSettlement(table, Json{{"id", 0}}, id);
    settle.orderId = 0;
    return settle;
}

// The same settlement as a stored row holds it, naming `order` as its order.
Json storedSettlement(const QString &id, const QString &table, const Json &order)
{
    Json payload = PosMutationKinds::settle(settlementWithoutOrder(id, table), false).payload;
    payload["order_id"] = order;
    return payload;
}

// The "order_id" each settlement request of a table carried, 0 when none.
QList<qint64> settledOrderIds(const SyncFixture &f, qint64 table = 3)
{
    QList<qint64> ids;
    const QString path = QStringLiteral("/api/v1/pos/tables/%1/settle").arg(table);
    for (const standin::Request &r : f.server.requestsTo(QStringLiteral("POST"), path))
        ids << r.json().value("order_id", qint64(0));
    return ids;
}

std::optional<PosMutationRecord> toldRefusal(SyncFixture &f, const QString &id)
{
    for (const PosMutationRecord &r : runTask(f.store->loadRefusals()))
        if (r.id() == id)
            return r;
    return std::nullopt;
}

} // namespace

// A queued settlement pays the order it was made for, never another one at its table.
class TestSettlementOrder : public QObject
{
    Q_OBJECT

private slots:
    void init() { QCoreApplication::sendPostedEvents(); }

    // An order begun while the server was out of reach, and its settlement queued behind the
    // addition that opens it: every send of the settlement names the order the addition opened.
    // Refused for now and tried again by the timer once the table was paid elsewhere (and opened
    // again by the next guests), it pays nothing: it is set aside at once and the cashier told.
    void aSettlementQueuedBeforeItsOrderHadAnIdPaysOnlyThatOrder_data()
    {
        QTest::addColumn<bool>("refusedFirst");
        QTest::addColumn<bool>("openedAgain");
        QTest::newRow("reaches the server") << false << false;
        QTest::newRow("refused for now, then paid elsewhere") << true << false;
        QTest::newRow("refused for now, then paid elsewhere and opened again") << true << true;
    }

    void aSettlementQueuedBeforeItsOrderHadAnIdPaysOnlyThatOrder()
    {
        QFETCH(bool, refusedFirst);
        QFETCH(bool, openedAgain);
        SyncFixture f;
        const QString id = QStringLiteral("5e771e00-0000-4000-8000-000000000086");
        f.takeNetworkDown();
        QCOMPARE(runTask(f.tables->addTableItems(QStringLiteral("3"), SyncFixture::items(1), 0, std::nullopt)).json()["offline_queued"],
                 Json(true));
        QCOMPARE(runTask(f.tables->settleTable(settlementWithoutOrder(id))).json()["offline_queued"], Json(true));
        f.server.clearFaults();
        if (refusedFirst)
            f.server.setFault(QStringLiteral("POST"), kOrderSettleRoute,
                              standin::Response::json(Json{{"message", "The cash register of this shift is closed."}}, 422), 1);
        f.flush();

        const QList<qint64> first = settledOrderIds(f);
        QCOMPARE(first.size(), 1);
        const qint64 made = first.first();
        QVERIFY(made > 0);
        if (!refusedFirst) {
            QCOMPARE(f.status(id), QStringLiteral("synced"));
            QVERIFY(f.restaurant.isSettlementKnown(id));
            QVERIFY(f.restaurant.tableOrder(3)["order"].is_null());
            return;
        }
        // The order the addition opened, still open and not paid.
        QCOMPARE(f.restaurant.tableOrder(3)["order"]["id"].get<qint64>(), made);
        QCOMPARE(f.status(id), QStringLiteral("pending"));
        QCOMPARE(f.retryCount(id), 1);

        f.settleElsewhere(3, made);
        const qint64 next = openedAgain ? f.restaurant.seedTableOrder(3, 2) : 0;
        f.nowMs += 2000;
        QCOMPARE(f.wakes.fire(), 1);
        QTRY_COMPARE(f.status(id), QStringLiteral("failed"));
        QTRY_VERIFY(!f.worker->isFlushing());

        QCOMPARE(settledOrderIds(f), (QList<qint64>{made, made}));
        QVERIFY(!f.restaurant.isSettlementKnown(id));
        const Json table = f.restaurant.tableOrder(3)["order"];
        if (openedAgain) {
            QCOMPARE(table["id"].get<qint64>(), next);
            QCOMPARE(table["status"], Json("open"));
        } else {
            QVERIFY(table.is_null());
        }
        // Never sent again, and told in words the screens say in the cashier's language.
        const std::optional<PosMutationRecord> told = toldRefusal(f, id);
        QVERIFY(told);
        QCOMPARE(told->lastError(), std::optional<QString>(PosConflictResolver::settlementOrderGoneNote));
        QVERIFY(!PosRefusedChanges::isTriedAgain(*told));
        QVERIFY(f.wakes.armed().isEmpty());
        f.flush();
        QCOMPARE(settledOrderIds(f).size(), 2);
    }

    // Two parties in a row at table 3, while the server was out of reach: an addition (sent to the
    // kitchen), its settlement naming no order, the next guests' addition (sent to the kitchen),
    // their settlement naming no order.
    // Each settlement is bound to the order of the change right before it, and pays that order
    // once: the first when the first addition reaches the server, the second when the second
    // addition opens the next order. Through the facade and from stored rows, by either road of
    // the sync worker.
    void twoPartiesInARowEachPayTheirOwnOrder_data()
    {
        QTest::addColumn<QString>("made");
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("kitchen");
        QTest::newRow("through the facade, run on the database thread") << QStringLiteral("facade") << QStringLiteral("line") << false;
        QTest::newRow("through the facade, the replay function") << QStringLiteral("facade") << QStringLiteral("replay") << false;
        QTest::newRow("stored rows, run on the database thread") << QStringLiteral("stored") << QStringLiteral("line") << false;
        QTest::newRow("stored rows, the replay function") << QStringLiteral("stored") << QStringLiteral("replay") << false;
        QTest::newRow("through the facade, each party sent to the kitchen") << QStringLiteral("facade") << QStringLiteral("line") << true;
        QTest::newRow("stored rows, each party sent to the kitchen") << QStringLiteral("stored") << QStringLiteral("replay") << true;
    }

    void twoPartiesInARowEachPayTheirOwnOrder()
    {
        QFETCH(QString, made);
        QFETCH(QString, road);
        QFETCH(bool, kitchen);
        SyncFixture f;
        const QString first = QStringLiteral("5e771e00-0000-4000-8000-0000000000a1");
        const QString second = QStringLiteral("5e771e00-0000-4000-8000-0000000000a2");
        if (road == QLatin1String("replay")) {
            std::shared_ptr<PosMutationReplayer> replayer = f.replayer;
            f.makeWorker([replayer](PosMutationRecord record) { return replayer->replay(std::move(record)); });
        }
        if (made == QLatin1String("facade")) {
            f.takeNetworkDown();
            for (const QString &id : {first, second}) {
                QCOMPARE(runTask(f.tables->addTableItems(QStringLiteral("3"), SyncFixture::items(1), 0, std::nullopt)).json()["offline_queued"],
                         Json(true));
                if (kitchen)
                    QCOMPARE(runTask(f.kitchen->dispatchTable(QStringLiteral("3"), 0)).json()["offline_queued"], Json(true));
                QCOMPARE(runTask(f.tables->settleTable(settlementWithoutOrder(id))).json()["offline_queued"], Json(true));
            }
            f.server.clearFaults();
        } else {
            for (const QString &id : {first, second}) {
                f.enqueue(PosMutationType::createOrder, SyncFixture::addition(QStringLiteral("3"), 1));
                if (kitchen)
                    f.enqueue(PosMutationType::printJob, Json{{"table", "3"}, {"order_id", 0}});
                f.enqueue(PosMutationType::settleOrder, storedSettlement(id, QStringLiteral("3"), 0), id);
            }
        }
        f.flush();
        f.flush();

        QCOMPARE(f.server.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/tables/3/items")).size(), 2);
        QCOMPARE(f.server.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/tables/3/dispatch")).size(), kitchen ? 2 : 0);
        const QList<qint64> paid = settledOrderIds(f);
        QCOMPARE(paid.size(), 2);
        QVERIFY(paid.at(0) > 0);
        QVERIFY(paid.at(1) > paid.at(0));
        for (const QString &id : {first, second}) {
            QCOMPARE(f.status(id), QStringLiteral("synced"));
            QVERIFY(f.restaurant.isSettlementKnown(id));
        }
        // Both orders paid: nothing is left open at the table, and nothing for the cashier to check.
        QVERIFY(f.restaurant.tableOrder(3)["order"].is_null());
        QVERIFY(runTask(f.store->loadRefusals()).isEmpty());
        QVERIFY(f.wakes.armed().isEmpty());
    }

    // A settlement stored without its order and with nothing queued before it that could name the
    // order: never sent, since the table may hold the next guests' order by then; set aside and
    // told. The order the table holds stays unpaid.
    void aSettlementNamingNoOrderIsNeverSent()
    {
        SyncFixture f;
        const QString id = QStringLiteral("5e771e00-0000-4000-8000-000000000087");
        const Json order = f.openOrder(QStringLiteral("3"));
        f.takeNetworkDown();
        QCOMPARE(runTask(f.tables->settleTable(settlementWithoutOrder(id))).json()["offline_queued"], Json(true));
        f.settleElsewhere(3, order["id"].get<qint64>());
        const qint64 next = f.restaurant.seedTableOrder(3, 2);
        f.server.clearFaults();
        f.flush();

        QVERIFY(settledOrderIds(f).isEmpty());
        QCOMPARE(f.status(id), QStringLiteral("failed"));
        QCOMPARE(f.restaurant.tableOrder(3)["order"]["id"].get<qint64>(), next);
        QCOMPARE(f.restaurant.tableOrder(3)["order"]["status"], Json("open"));
        const std::optional<PosMutationRecord> told = toldRefusal(f, id);
        QVERIFY(told);
        // Nothing asked the server: its order is not said to be gone.
        QCOMPARE(told->lastError(), std::optional<QString>(PosConflictResolver::settlementOrderUnmatchedNote));
        QVERIFY(f.wakes.armed().isEmpty());
    }

    // A first addition at an empty table goes out and gets no answer (the server never took it);
    // before the table is read back another terminal opens an order there. The addition is set
    // aside: that order may be anyone's. The settlement queued behind the addition, made before
    // the order had an id, is not bound to that order: never sent, set aside and told that its
    // order could not be matched. The other terminal's order stays open and unpaid. Live, queued
    // (either road of the sync worker), and judged on a later pass (the addition's earlier send
    // went unanswered and its table could not be read then).
    void aSettlementBehindASetAsideAdditionPaysNothing_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("live") << QStringLiteral("live");
        QTest::newRow("queued, a run on the database thread") << QStringLiteral("line");
        QTest::newRow("queued, the replay function") << QStringLiteral("replay");
        QTest::newRow("judged on a later pass") << QStringLiteral("later");
    }

    void aSettlementBehindASetAsideAdditionPaysNothing()
    {
        QFETCH(QString, road);
        SyncFixture f;
        const QString table = QStringLiteral("5");
        const QString id = QStringLiteral("5e771e00-0000-4000-8000-000000000091");
        auto otherOpens = [&f] {
            f.restaurant.addItems(5, {standin::Restaurant::NewItem{102, 2.0, std::nullopt}}, std::nullopt, otherTerminal());
        };
        if (road == QLatin1String("replay")) {
            std::shared_ptr<PosMutationReplayer> replayer = f.replayer;
            f.makeWorker([replayer](PosMutationRecord record) { return replayer->replay(std::move(record)); });
        }
        if (road == QLatin1String("live")) {
            // The read back is held until the settlement is queued behind the addition.
            f.server.setFault(QStringLiteral("POST"), kOrderItemsRoute, standin::Response::reset(), 1);
            onReadBack(f, table, [&f, otherOpens] {
                otherOpens();
                f.server.setFault(QStringLiteral("GET"), QStringLiteral("/api/v1/pos/tables/5"), standin::Response::held(), 1);
            });
            QCoro::Task<PosTableOrderResponse> adding = f.tables->addTableItems(table, SyncFixture::items(1), 0, std::nullopt);
            QTRY_COMPARE(f.server.heldCount(), 1);
            QCOMPARE(runTask(f.tables->settleTable(settlementWithoutOrder(id, table))).json()["offline_queued"], Json(true));
            f.server.releaseHeld();
            const PosTableOrderResponse live = runTask(std::move(adding));
            QVERIFY(PosUnansweredChange::isUnconfirmed(live.json()));
        } else if (road == QLatin1String("later")) {
            const Json addition = SyncFixture::addition(table, 1);
            f.enqueue(PosMutationType::createOrder,
                      PosUnansweredChange::marked(addition, PosUnansweredChange::basis(PosMutationType::createOrder, addition, std::nullopt)));
            f.enqueue(PosMutationType::settleOrder, storedSettlement(id, table, 0), id);
            otherOpens();
        } else {
            f.takeNetworkDown();
            QCOMPARE(runTask(f.tables->addTableItems(table, SyncFixture::items(1), 0, std::nullopt)).json()["offline_queued"], Json(true));
            QCOMPARE(runTask(f.tables->settleTable(settlementWithoutOrder(id, table))).json()["offline_queued"], Json(true));
            f.server.clearFaults();
            f.client->setAttemptTimeout(300ms);
            f.server.setFault(QStringLiteral("POST"), kOrderItemsRoute, standin::Response::hang(), 1);
            onReadBack(f, table, otherOpens);
        }
        f.flush();
        f.flush();

        QVERIFY(settledOrderIds(f, 5).isEmpty());
        const Json other = f.restaurant.tableOrder(5)["order"];
        QVERIFY(other.is_object());
        QCOMPARE(other["status"], Json("open"));
        QCOMPARE(SyncFixture::itemQuantity(other), 0.0);
        QCOMPARE(f.status(id), QStringLiteral("failed"));
        QCOMPARE(f.row(id)->payload().value("order_id", Json()), Json(0));
        const std::optional<PosMutationRecord> told = toldRefusal(f, id);
        QVERIFY(told);
        QCOMPARE(told->lastError(), std::optional<QString>(PosConflictResolver::settlementOrderUnmatchedNote));
        QCOMPARE(runTask(f.store->loadRefusals()).size(), 2); // the addition to check, and the settlement
        QVERIFY(f.wakes.armed().isEmpty());
        f.flush();
        QVERIFY(settledOrderIds(f, 5).isEmpty());
    }

    // The addition that opens the order reaches the server, but the order its answer names does
    // not read (an id 5.5, or no order at all): the settlement behind it cannot be bound. It is
    // never sent, and the cashier is told that its order could not be matched, not that it is
    // gone: the order the addition opened is open and unpaid.
    void aSettlementWhoseOrderDidNotReadIsToldSo_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("answer");
        for (const char *road : {"line", "replay"}) {
            QTest::addRow("%s, order id 5.5", road) << QString::fromLatin1(road) << QStringLiteral("id 5.5");
            QTest::addRow("%s, order null", road) << QString::fromLatin1(road) << QStringLiteral("null");
            QTest::addRow("%s, no order", road) << QString::fromLatin1(road) << QStringLiteral("none");
        }
    }

    void aSettlementWhoseOrderDidNotReadIsToldSo()
    {
        QFETCH(QString, road);
        QFETCH(QString, answer);
        SyncFixture f;
        const QString id = QStringLiteral("5e771e00-0000-4000-8000-000000000092");
        if (road == QLatin1String("replay")) {
            std::shared_ptr<PosMutationReplayer> replayer = f.replayer;
            f.makeWorker([replayer](PosMutationRecord record) { return replayer->replay(std::move(record)); });
        }
        f.takeNetworkDown();
        QCOMPARE(runTask(f.tables->addTableItems(QStringLiteral("3"), SyncFixture::items(1), 0, std::nullopt)).json()["offline_queued"],
                 Json(true));
        QCOMPARE(runTask(f.tables->settleTable(settlementWithoutOrder(id))).json()["offline_queued"], Json(true));
        f.server.clearFaults();
        f.server.decorate(QStringLiteral("POST"), kOrderItemsRoute, [answer](standin::Response r) {
            Json body = Json::parse(r.body.toStdString());
            if (answer == QLatin1String("id 5.5"))
                body["order"]["id"] = 5.5;
            else if (answer == QLatin1String("null"))
                body["order"] = nullptr;
            else
                body.erase("order");
            r.body = QByteArray::fromStdString(body.dump());
            return r;
        });
        f.flush();
        f.flush();

        QCOMPARE(f.server.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/tables/3/items")).size(), 1);
        QVERIFY(settledOrderIds(f).isEmpty());
        const Json order = f.restaurant.tableOrder(3)["order"];
        QVERIFY(order.is_object());
        QCOMPARE(order["status"], Json("open"));
        QCOMPARE(SyncFixture::itemQuantity(order), 1.0);
        QCOMPARE(f.status(id), QStringLiteral("failed"));
        const std::optional<PosMutationRecord> told = toldRefusal(f, id);
        QVERIFY(told);
        QCOMPARE(told->lastError(), std::optional<QString>(PosConflictResolver::settlementOrderUnmatchedNote));
        QVERIFY(f.wakes.armed().isEmpty());
    }

    // A stored settlement whose order id is 5.5 names something that is no order: it is not
    // bound to the order the addition before it opened (it did not name none), and never sent.
    void aStoredSettlementOfOrder5Point5IsNeitherBoundNorSent()
    {
        SyncFixture f;
        const QString id = QStringLiteral("5e771e00-0000-4000-8000-000000000093");
        f.enqueue(PosMutationType::createOrder, SyncFixture::addition(QStringLiteral("3"), 1));
        f.enqueue(PosMutationType::settleOrder, storedSettlement(id, QStringLiteral("3"), 5.5), id);
        f.flush();
        f.flush();

        const Json order = f.restaurant.tableOrder(3)["order"];
        QVERIFY(order.is_object());
        QCOMPARE(SyncFixture::itemQuantity(order), 1.0);
        QVERIFY(settledOrderIds(f).isEmpty());
        QCOMPARE(order["status"], Json("open"));
        QCOMPARE(f.row(id)->payload()["order_id"], Json(5.5));
        QCOMPARE(f.status(id), QStringLiteral("failed"));
        const std::optional<PosMutationRecord> told = toldRefusal(f, id);
        QVERIFY(told);
        QCOMPARE(told->lastError(), std::optional<QString>(PosConflictResolver::settlementOrderUnmatchedNote));
    }
};

POS_TEST(TestSettlementOrder)
#include "test_settlement_order.moc"

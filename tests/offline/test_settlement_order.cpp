#include "offline/pos_conflict_resolver.h"
#include "offline/pos_refused_changes.h"
#include "support/async_test.h"
#include "support/test_registry.h"
#include "sync_fixture.h"

#include <QtTest>

using namespace std::chrono_literals;

namespace {

const QString kOrderSettleRoute = QStringLiteral("/api/v1/pos/tables/{table}/settle");
const QString kOrderSettlePath = QStringLiteral("/api/v1/pos/tables/3/settle");

// A cash settlement of table 3 made while its order had no server id yet.
TableSettleArgs settlementWithoutOrder(const QString &id)
{
    TableSettleArgs settle = SyncFixture::cashSettlement(QStringLiteral("3"), Json{{"id", 0}}, id);
    settle.orderId = 0;
    return settle;
}

// The "order_id" each settlement request of table 3 carried, 0 when none.
QList<qint64> settledOrderIds(const SyncFixture &f)
{
    QList<qint64> ids;
    for (const standin::Request &r : f.server.requestsTo(QStringLiteral("POST"), kOrderSettlePath))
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
        QCOMPARE(told->lastError(), std::optional<QString>(PosConflictResolver::settlementOrderGoneNote));
        QVERIFY(f.wakes.armed().isEmpty());
    }
};

POS_TEST(TestSettlementOrder)
#include "test_settlement_order.moc"

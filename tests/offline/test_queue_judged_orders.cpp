#include "offline/pos_sync_events.h"
#include "offline/pos_unanswered_change.h"
#include "support/async_test.h"
#include "support/test_registry.h"
#include "sync_fixture.h"

#include <QSignalSpy>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

const QString kJudgedItemsRoute = QStringLiteral("/api/v1/pos/tables/{table}/items");
const QString kJudgedTransferRoute = QStringLiteral("/api/v1/pos/tables/{table}/transfer");

int posts(SyncFixture &f, const QString &path)
{
    return int(f.server.requestsTo(QStringLiteral("POST"), path).size());
}

// The only row of the queue.
PosMutationRecord theRow(SyncFixture &f)
{
    const QList<PosMutationRecord> rows = runTask(f.store->loadAll());
    if (rows.size() != 1)
        throw std::runtime_error("expected one queued row");
    return rows.first();
}

// How much of item 101 the table's open order holds now.
double itemOnTable(SyncFixture &f, qint64 table)
{
    const Json order = f.restaurant.tableOrder(table)["order"];
    return order.is_object() ? SyncFixture::itemQuantity(order) : 0.0;
}

void addRoads()
{
    QTest::addColumn<QString>("road");
    QTest::newRow("live") << QStringLiteral("live");
    QTest::newRow("queued, a run on the database thread") << QStringLiteral("line");
    QTest::newRow("queued, the replay function") << QStringLiteral("replay");
}

void useRoad(SyncFixture &f, const QString &road)
{
    f.client->setAttemptTimeout(300ms);
    if (road == QLatin1String("replay")) {
        std::shared_ptr<PosMutationReplayer> replayer = f.replayer;
        f.makeWorker([replayer](PosMutationRecord record) { return replayer->replay(std::move(record)); });
    }
}

// The change went out, no answer came, and the table read back could not tell: it is set aside for
// the cashier (answered as unconfirmed when live), never sent again.
void checkSetAside(SyncFixture &f, const QString &road, const std::optional<PosTableOrderResponse> &live)
{
    if (road == QLatin1String("live")) {
        QVERIFY(live);
        QVERIFY(PosUnansweredChange::isUnconfirmed(live->json()));
    } else {
        f.flush();
        f.flush();
    }
    const PosMutationRecord row = theRow(f);
    QCOMPARE(row.status(), PosMutationStatus::synced);
    QVERIFY(PosUnansweredChange::isSetAside(row));
    QCOMPARE(runTask(f.store->loadRefusals()).size(), 1);
    f.flush();
}

} // namespace

// A change that went out whole and got no answer is judged on the table read back only on a plain
// sign: the same order as before the change, one change further with exactly its effect (or
// untouched), and a move's lines found on the table they went to. Anything else is set aside for
// the cashier, never sent again and never told as made.
class TestQueueJudgedOrders : public QObject
{
    Q_OBJECT

private slots:
    void init() { QCoreApplication::sendPostedEvents(); }

    // The server takes the addition and its answer is lost; before the table is read back, its
    // order is closed elsewhere and the next guests' order stands at the old order's version.
    void anAdditionReadBackOnAnotherOrderIsNotSentAgain_data() { addRoads(); }

    void anAdditionReadBackOnAnotherOrderIsNotSentAgain()
    {
        QFETCH(QString, road);
        SyncFixture f;
        useRoad(f, road);
        const Json first = f.openOrder(QStringLiteral("3"));
        const qint64 version = first["state_version"].get<qint64>();
        runTask(f.offline->db.upsertOrderSnapshot(QStringLiteral("3"), first));
        f.server.setFault(QStringLiteral("POST"), kJudgedItemsRoute, standin::Response::silentAfterRoute(), 1);
        onReadBack(f, QStringLiteral("3"), [&f, first, version] {
            f.restaurant.releaseTable(3, QStringLiteral("left"), first["id"].get<qint64>(), otherTerminal());
            auto versionNow = [&f] {
                const Json order = f.restaurant.tableOrder(3)["order"];
                return order.is_object() ? order.value("state_version", qint64(0)) : qint64(0);
            };
            for (int i = 0; i < 10 && versionNow() < version; ++i)
                f.restaurant.addItems(3, {standin::Restaurant::NewItem{102, 1.0, std::nullopt}}, std::nullopt, otherTerminal());
        });

        std::optional<PosTableOrderResponse> live;
        if (road == QLatin1String("live"))
            live = runTask(f.tables->addTableItems(QStringLiteral("3"), SyncFixture::items(2), version, first["id"].get<qint64>()));
        else
            f.enqueue(PosMutationType::createOrder, Json{{"table", "3"}, {"items", SyncFixture::items(2)}, {"order_id", first["id"]}});
        checkSetAside(f, road, live);
        if (QTest::currentTestFailed())
            return;
        const Json next = f.restaurant.tableOrder(3)["order"];
        QVERIFY(next.is_object());
        QVERIFY(next["id"] != first["id"]);
        QCOMPARE(next.value("state_version", qint64(0)), version);
        QCOMPARE(posts(f, QStringLiteral("/api/v1/pos/tables/3/items")), 1);
        QCOMPARE(itemOnTable(f, 3), 0.0);
    }

    // No server copy of the table is held here (a first addition): the server never takes it,
    // and another terminal adds the same dish before the table is read back. An order holding
    // what was added may be anyone's: the addition is not told as made.
    void anAdditionWithoutAServerCopyIsNotTakenAsMade_data() { addRoads(); }

    void anAdditionWithoutAServerCopyIsNotTakenAsMade()
    {
        QFETCH(QString, road);
        SyncFixture f;
        useRoad(f, road);
        f.server.setFault(QStringLiteral("POST"), kJudgedItemsRoute, standin::Response::hang(), 1);
        onReadBack(f, QStringLiteral("5"), [&f] {
            f.restaurant.addItems(5, {standin::Restaurant::NewItem{101, 2.0, std::nullopt}}, std::nullopt, otherTerminal());
        });

        std::optional<PosTableOrderResponse> live;
        if (road == QLatin1String("live"))
            live = runTask(f.tables->addTableItems(QStringLiteral("5"), SyncFixture::items(2), 0, std::nullopt));
        else
            f.enqueue(PosMutationType::createOrder, SyncFixture::addition(QStringLiteral("5"), 2));
        checkSetAside(f, road, live);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(posts(f, QStringLiteral("/api/v1/pos/tables/5/items")), 1);
        QCOMPARE(itemOnTable(f, 5), 2.0);
    }

    // A whole table moved while the server never takes the move; before the table is read back,
    // its order is paid elsewhere. The source has no open order, but the lines are not on the
    // target: the move is not told as done.
    void aMoveWhoseSourceWasClosedElsewhereIsNotTakenAsDone_data() { addRoads(); }

    void aMoveWhoseSourceWasClosedElsewhereIsNotTakenAsDone()
    {
        QFETCH(QString, road);
        SyncFixture f;
        useRoad(f, road);
        const Json order = f.openOrder(QStringLiteral("3"));
        runTask(f.offline->db.upsertOrderSnapshot(QStringLiteral("3"), order));
        QList<qint64> lines;
        Json ids = Json::array();
        for (const Json &line : order["items"]) {
            lines << line["id"].get<qint64>();
            ids.push_back(line["id"]);
        }
        f.server.setFault(QStringLiteral("POST"), kJudgedTransferRoute, standin::Response::hang(), 1);
        onReadBack(f, QStringLiteral("3"), [&f, order] {
            f.restaurant.releaseTable(3, QStringLiteral("paid"), order["id"].get<qint64>(), otherTerminal());
        });

        std::optional<PosTableOrderResponse> live;
        if (road == QLatin1String("live"))
            live = runTask(f.tables->transferTableLines(QStringLiteral("3"), QStringLiteral("4"), lines, order["id"].get<qint64>()));
        else
            f.enqueue(PosMutationType::transferTable, Json{{"from_table", "3"}, {"to_table", "4"}, {"line_ids", ids}, {"order_id", order["id"]}});
        checkSetAside(f, road, live);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(posts(f, QStringLiteral("/api/v1/pos/tables/3/transfer")), 1);
        QVERIFY(f.restaurant.tableOrder(4)["order"].is_null());
    }

    // The same move made by the server, its answer lost: the lines are found on the target, so it
    // is done, told as the server has it, and the target's order read is kept as its copy (the
    // target's next change is judged against it).
    void aMoveFoundOnItsTargetIsDone()
    {
        SyncFixture f;
        f.client->setAttemptTimeout(300ms);
        const Json order = f.openOrder(QStringLiteral("3"));
        runTask(f.offline->db.upsertOrderSnapshot(QStringLiteral("3"), order));
        QList<qint64> lines;
        for (const Json &line : order["items"])
            lines << line["id"].get<qint64>();
        f.server.setFault(QStringLiteral("POST"), kJudgedTransferRoute, standin::Response::silentAfterRoute(), 1);

        const PosTableOrderResponse moved =
            runTask(f.tables->transferTableLines(QStringLiteral("3"), QStringLiteral("4"), lines, order["id"].get<qint64>()));
        QVERIFY(!PosUnansweredChange::isUnconfirmed(moved.json()));
        QCOMPARE(theRow(f).status(), PosMutationStatus::synced);
        QVERIFY(!PosUnansweredChange::isSetAside(theRow(f)));
        QCOMPARE(f.server.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/pos/tables/4")).size(), 1);
        QCOMPARE(posts(f, QStringLiteral("/api/v1/pos/tables/3/transfer")), 1);
        QCOMPARE(f.restaurant.tableOrder(4)["order"]["items"].size(), size_t(2));
        const std::optional<Json> target = runTask(f.reconciler->loadSnapshot(QStringLiteral("4")));
        QVERIFY(target);
        QCOMPARE((*target)["items"].size(), size_t(2));
        QCOMPARE((*target)["state_version"], f.restaurant.tableOrder(4)["order"]["state_version"]);
    }
};

POS_TEST(TestQueueJudgedOrders)
#include "test_queue_judged_orders.moc"

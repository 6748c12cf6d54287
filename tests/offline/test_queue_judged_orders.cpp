#include "offline/pos_sync_events.h"
#include "offline_test_support.h"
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


// Table 3's whole order, opened on the server with its copy held here, moved to table 4 by the
// road, its request meeting `fault`; `meanwhile` is given the order before the move is made. The
// live answer, on the live road.
std::optional<PosTableOrderResponse> moveWholeTable(SyncFixture &f, const QString &road, standin::Response fault,
                                                    const std::function<void(const Json &order)> &meanwhile = {})
{
    const Json order = f.openOrder(QStringLiteral("3"));
    runTask(f.offline->db.upsertOrderSnapshot(QStringLiteral("3"), order));
    QList<qint64> lines;
    Json ids = Json::array();
    for (const Json &line : order["items"]) {
        lines << line["id"].get<qint64>();
        ids.push_back(line["id"]);
    }
    f.server.setFault(QStringLiteral("POST"), kJudgedTransferRoute, std::move(fault), 1);
    if (meanwhile)
        meanwhile(order);
    if (road == QLatin1String("live"))
        return runTask(f.tables->transferTableLines(QStringLiteral("3"), QStringLiteral("4"), lines, order["id"].get<qint64>()));
    f.enqueue(PosMutationType::transferTable, Json{{"from_table", "3"}, {"to_table", "4"}, {"line_ids", ids}, {"order_id", order["id"]}});
    return std::nullopt;
}

// Where the first request of `method` to `path` stands among the requests the server got; -1 when none came.
qsizetype firstRequest(SyncFixture &f, const QString &method, const QString &path)
{
    const QList<standin::Request> all = f.server.requests();
    for (qsizetype i = 0; i < all.size(); ++i)
        if (all.at(i).method == method && all.at(i).path == path)
            return i;
    return -1;
}

// The change went out, no answer came, and the table read back shows it made: it is told as the
// server has it, never sent again.
void checkJudgedMade(SyncFixture &f, const QString &road, const std::optional<PosTableOrderResponse> &live)
{
    if (road == QLatin1String("live")) {
        QVERIFY(live);
        QVERIFY(!PosUnansweredChange::isUnconfirmed(live->json()));
    } else {
        f.flush();
        f.flush();
    }
    const PosMutationRecord row = theRow(f);
    QCOMPARE(row.status(), PosMutationStatus::synced);
    QVERIFY(!PosUnansweredChange::isSetAside(row));
    QCOMPARE(runTask(f.store->loadRefusals()).size(), 0);
}

// How the table read back after a change went out differs from the server's table.
enum class ReadBack { asIs, versionFraction, revisionFraction, withoutOrder, orderNotAnObject };

// Changes every read of table `table` made after the change went out (a POST to `postPath`):
// `fraction` added to the basis version `version`, in "state_version" or in "revision" alone, or
// the "order" taken away or made a list.
void decorateReadBack(SyncFixture &f, const QString &table, const QString &postPath, ReadBack form, qint64 version, double fraction)
{
    if (form == ReadBack::asIs)
        return;
    SyncFixture *fixture = &f;
    f.server.decorate(QStringLiteral("GET"), QStringLiteral("/api/v1/pos/tables/{table}"),
                      [fixture, table, postPath, form, version, fraction](standin::Response r) {
        if (posts(*fixture, postPath) == 0 || r.status != 200)
            return r;
        Json body = Json::parse(r.body.toStdString());
        if (body.value("table_id", qint64(0)) != table.toLongLong())
            return r;
        switch (form) {
        case ReadBack::versionFraction:
            body["order"]["state_version"] = double(version) + fraction;
            break;
        case ReadBack::revisionFraction:
            body["order"].erase("state_version");
            body["order"]["revision"] = double(version) + fraction;
            break;
        case ReadBack::withoutOrder:
            body.erase("order");
            break;
        case ReadBack::orderNotAnObject:
            body["order"] = Json::array();
            break;
        case ReadBack::asIs:
            break;
        }
        r.body = QByteArray::fromStdString(body.dump());
        return r;
    });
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
        const std::optional<PosTableOrderResponse> live =
            moveWholeTable(f, road, standin::Response::hang(), [&f](const Json &order) {
                onReadBack(f, QStringLiteral("3"), [&f, order] {
                    f.restaurant.releaseTable(3, QStringLiteral("paid"), order["id"].get<qint64>(), otherTerminal());
                });
            });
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

    // This terminal's copy of the table holds the added dish's line at a quantity the rule refuses
    // (as an older version kept it): it stands for no copy, and nothing is judged against it. A
    // replay reads the table before the addition goes out and judges the addition, taken with its
    // answer lost, against that read: made, told as the server has it. The live send holds no
    // server order to judge against: set aside and told.
    void aStoredCopyTheRulesRefuseGivesNoBasis_data() { addRoads(); }

    void aStoredCopyTheRulesRefuseGivesNoBasis()
    {
        QFETCH(QString, road);
        SyncFixture f;
        useRoad(f, road);
        const Json order = f.openOrder(QStringLiteral("3"));
        Json refused = order;
        for (Json &line : refused["items"])
            if (line.value("item_id", 0) == 101)
                line["qty"] = "12kg";
        runTask(f.offline->db.upsertOrderSnapshot(QStringLiteral("3"), refused));
        f.server.setFault(QStringLiteral("POST"), kJudgedItemsRoute, standin::Response::silentAfterRoute(), 1);

        std::optional<PosTableOrderResponse> live;
        if (road == QLatin1String("live"))
            live = runTask(f.tables->addTableItems(QStringLiteral("3"), SyncFixture::items(2), order["state_version"].get<qint64>(),
                                                   order["id"].get<qint64>()));
        else
            f.enqueue(PosMutationType::createOrder, Json{{"table", "3"}, {"items", SyncFixture::items(2)}, {"order_id", order["id"]}});
        const QString items = QStringLiteral("/api/v1/pos/tables/3/items");
        if (road == QLatin1String("live")) {
            checkSetAside(f, road, live);
        } else {
            checkJudgedMade(f, road, live);
            const qsizetype read = firstRequest(f, QStringLiteral("GET"), QStringLiteral("/api/v1/pos/tables/3"));
            QVERIFY(read >= 0);
            QVERIFY(read < firstRequest(f, QStringLiteral("POST"), items));
        }
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(posts(f, items), 1);
        QCOMPARE(itemOnTable(f, 3), 3.0);
    }

    // A whole table moved by the server, its answer lost, found on its target: the table the
    // lines left has no order, and keeps no copy of the one it had (its next change is judged
    // against the server's table, not against an order that is gone).
    void aMoveThatEmptiedItsTableLeavesItNoCopy_data() { addRoads(); }

    void aMoveThatEmptiedItsTableLeavesItNoCopy()
    {
        QFETCH(QString, road);
        SyncFixture f;
        useRoad(f, road);
        const std::optional<PosTableOrderResponse> live = moveWholeTable(f, road, standin::Response::silentAfterRoute());
        checkJudgedMade(f, road, live);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(posts(f, QStringLiteral("/api/v1/pos/tables/3/transfer")), 1);
        QVERIFY(f.restaurant.tableOrder(3)["order"].is_null());
        SqlInspector sql(f.temp.path());
        QCOMPARE(sql.value(QStringLiteral("SELECT COUNT(*) FROM local_order_snapshots WHERE table_key = '3'")).toInt(), 0);
    }

    // A queued move answered with the target table's order holding a line whose quantity does not
    // read: the target keeps no copy, neither that order nor the one it had before the move.
    void aMoveAnsweredWithATargetOrderThatDoesNotReadLeavesTheTargetNoCopy_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("queued, a run on the database thread") << QStringLiteral("line");
        QTest::newRow("queued, the replay function") << QStringLiteral("replay");
    }

    void aMoveAnsweredWithATargetOrderThatDoesNotReadLeavesTheTargetNoCopy()
    {
        QFETCH(QString, road);
        SyncFixture f;
        useRoad(f, road);
        const Json order = f.openOrder(QStringLiteral("3"));
        runTask(f.offline->db.upsertOrderSnapshot(QStringLiteral("3"), order));
        runTask(f.offline->db.upsertOrderSnapshot(QStringLiteral("4"), f.openOrder(QStringLiteral("4"))));
        f.server.decorate(QStringLiteral("POST"), kJudgedTransferRoute, [](standin::Response r) {
            Json body = Json::parse(r.body.toStdString());
            if (r.status == 200 && body.contains("to_order") && body["to_order"].is_object()) {
                body["to_order"]["items"][0]["qty"] = "12kg";
                r.body = QByteArray::fromStdString(body.dump());
            }
            return r;
        });

        f.enqueue(PosMutationType::transferTable, Json{{"from_table", "3"}, {"to_table", "4"}, {"line_ids", Json::array({order["items"][0]["id"]})},
                                                       {"order_id", order["id"]}});
        f.flush();
        f.flush();
        QCOMPARE(posts(f, QStringLiteral("/api/v1/pos/tables/3/transfer")), 1);
        QCOMPARE(f.restaurant.tableOrder(4)["order"]["items"].size(), size_t(3));
        SqlInspector sql(f.temp.path());
        QCOMPARE(sql.value(QStringLiteral("SELECT COUNT(*) FROM local_order_snapshots WHERE table_key = '4'")).toInt(), 0);
    }

    // A move found made stands for its answer with the table it went to, named by the one rule of
    // ids: a stored target 4.5 names no table 4, whose copy would be written from the move.
    void aMoveFoundMadeNamesItsTargetByTheRuleOfIds_data()
    {
        QTest::addColumn<QString>("toTable");
        QTest::addColumn<qint64>("target");
        QTest::newRow("text") << "\"4\"" << qint64(4);
        QTest::newRow("a number") << "4" << qint64(4);
        QTest::newRow("4.5") << "4.5" << qint64(0);
        QTest::newRow("text 4.5") << "\"4.5\"" << qint64(0);
    }

    void aMoveFoundMadeNamesItsTargetByTheRuleOfIds()
    {
        QFETCH(QString, toTable);
        QFETCH(qint64, target);
        const Json payload{{"from_table", "3"}, {"to_table", Json::parse(toTable.toStdString())}, {"line_ids", Json::array({11})}};
        const PosChangeCheck check = PosUnansweredChange::check(PosMutationType::transferTable, payload, Json{{"known", true}, {"order", true}});
        QVERIFY(check.answerOf);
        const Json answer = check.answerOf(Json{{"table_id", 3}, {"order", nullptr}});
        QCOMPARE(answer.value("to_table_id", qint64(0)), target);
        QCOMPARE(answer.contains("to_table_id"), target != 0);
    }

    // A kitchen send read back at the version it found: "not made" needs the lines it found
    // waiting still waiting. One that found nothing waiting, with nothing waiting still, changed
    // nothing either way: it stands as made, and is not sent again to take lines added since.
    void aKitchenSendReadBackUnchanged_data()
    {
        QTest::addColumn<QString>("waitingBefore");
        QTest::addColumn<bool>("waitingNow");
        QTest::addColumn<int>("outcome");
        const int applied = int(PosChangeOutcome::applied);
        const int notApplied = int(PosChangeOutcome::notApplied);
        const int undecided = int(PosChangeOutcome::undecided);
        QTest::newRow("found nothing waiting, nothing waits") << "[]" << false << applied;
        QTest::newRow("found its line waiting, it waits") << "[11]" << true << notApplied;
        QTest::newRow("found its line waiting, it left") << "[11]" << false << undecided;
        QTest::newRow("an older basis, nothing waits") << "" << false << undecided;
        QTest::newRow("an older basis, a line waits") << "" << true << notApplied;
    }

    void aKitchenSendReadBackUnchanged()
    {
        QFETCH(QString, waitingBefore);
        QFETCH(bool, waitingNow);
        QFETCH(int, outcome);
        Json basis{{"known", true}, {"order", true}, {"state_version", 30}, {"order_id", 1028}};
        if (!waitingBefore.isEmpty())
            basis["waiting"] = Json::parse(waitingBefore.toStdString());
        const Json line{{"id", 11}, {"qty", 1}, {"kitchen_pending", waitingNow}, {"kitchen_printed", !waitingNow}};
        const Json readBack{{"table_id", 6}, {"order", Json{{"id", 1028}, {"state_version", 30}, {"items", Json::array({line})}}}};
        const Json payload{{"table", "6"}, {"order_id", 1028}};
        const PosChangeCheck check = PosUnansweredChange::check(PosMutationType::printJob, payload, basis);
        QVERIFY(check.judge);
        QCOMPARE(int(check.judge(basis, readBack)), outcome);
    }

    // The server took the change and its answer is lost; the table read back holds the same order
    // at the version it had before, with the change's effect there (a server that does not raise
    // the version on every change, one that gives only "updated_at" in whole seconds, or a version
    // that is not whole), or says nothing of the table (no "order", or one that is no object).
    // That is not "not made": the change is set aside and told, never sent again.
    void aChangeWhoseReadBackDoesNotSayNotMadeIsNotSentAgain_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("versions");
        QTest::addColumn<int>("readBack");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<bool>("emptyTable");
        const int unraised = int(standin::Restaurant::OrderVersions::unraised);
        const int updatedAtOnly = int(standin::Restaurant::OrderVersions::updatedAtOnly);
        const int raised = int(standin::Restaurant::OrderVersions::raised);
        const QString addition = QStringLiteral("addition");
        const QString kitchen = QStringLiteral("kitchen send");
        struct Case
        {
            const char *name;
            QString kind;
            int versions;
            ReadBack readBack;
            double fraction;
            bool taken;
            bool emptyTable;
        };
        const QList<Case> cases{
            {"addition, the version not raised", addition, unraised, ReadBack::asIs, 0.0, true, false},
            {"addition, only updated_at", addition, updatedAtOnly, ReadBack::asIs, 0.0, true, false},
            {"kitchen send, the version not raised", kitchen, unraised, ReadBack::asIs, 0.0, true, false},
            {"kitchen send, only updated_at", kitchen, updatedAtOnly, ReadBack::asIs, 0.0, true, false},
            {"addition, version .9", addition, raised, ReadBack::versionFraction, 0.9, true, false},
            {"addition, version .9, not taken", addition, raised, ReadBack::versionFraction, 0.9, false, false},
            {"addition, revision .5", addition, raised, ReadBack::revisionFraction, 0.5, true, false},
            {"kitchen send, version .000001", kitchen, raised, ReadBack::versionFraction, 0.000001, true, false},
            {"first addition, no order key", addition, raised, ReadBack::withoutOrder, 0.0, true, true},
            {"first addition, an order that is a list", addition, raised, ReadBack::orderNotAnObject, 0.0, true, true},
        };
        for (const QString &road : {QStringLiteral("live"), QStringLiteral("line"), QStringLiteral("replay")})
            for (const Case &c : cases)
                QTest::addRow("%s, %s", qPrintable(road), c.name)
                    << road << c.kind << c.versions << int(c.readBack) << c.fraction << c.taken << c.emptyTable;
    }

    void aChangeWhoseReadBackDoesNotSayNotMadeIsNotSentAgain()
    {
        QFETCH(QString, road);
        QFETCH(QString, kind);
        QFETCH(int, versions);
        QFETCH(int, readBack);
        QFETCH(double, fraction);
        QFETCH(bool, taken);
        QFETCH(bool, emptyTable);
        SyncFixture f;
        useRoad(f, road);
        // Every change lands within the same second of "updated_at".
        const QDateTime frozen = f.restaurant.now();
        f.restaurant.setClock([frozen] { return frozen; });
        f.restaurant.setOrderVersions(standin::Restaurant::OrderVersions(versions));
        const bool addition = kind == QLatin1String("addition");
        const QString table = emptyTable ? QStringLiteral("5") : QStringLiteral("3");
        Json order;
        if (!emptyTable) {
            order = f.openOrder(table);
            runTask(f.offline->db.upsertOrderSnapshot(table, order));
        }
        const std::optional<qint64> version =
            order.is_object() && order.contains("state_version") ? std::optional<qint64>(order["state_version"].get<qint64>()) : std::nullopt;
        const std::optional<qint64> orderId = order.is_object() ? std::optional<qint64>(order["id"].get<qint64>()) : std::nullopt;
        const QString postPath = QStringLiteral("/api/v1/pos/tables/%1/%2").arg(table, addition ? QStringLiteral("items") : QStringLiteral("dispatch"));
        f.server.setFault(QStringLiteral("POST"), addition ? kJudgedItemsRoute : QStringLiteral("/api/v1/pos/tables/{table}/dispatch"),
                          taken ? standin::Response::silentAfterRoute() : standin::Response::hang(), 1);
        decorateReadBack(f, table, postPath, ReadBack(readBack), version.value_or(0), fraction);
        const double before = itemOnTable(f, table.toLongLong());
        const int ticketsBefore = f.restaurant.queuedPrintJobCount();

        std::optional<PosTableOrderResponse> live;
        if (road == QLatin1String("live"))
            live = addition ? runTask(f.tables->addTableItems(table, SyncFixture::items(2), version, orderId))
                            : runTask(f.kitchen->dispatchTable(table, *orderId));
        else if (addition)
            f.enqueue(PosMutationType::createOrder,
                      Json{{"table", table.toStdString()}, {"items", SyncFixture::items(2)}, {"order_id", orderId ? Json(*orderId) : Json(nullptr)}});
        else
            f.enqueue(PosMutationType::printJob, Json{{"table", table.toStdString()}, {"order_id", *orderId}});
        checkSetAside(f, road, live);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(posts(f, postPath), 1);
        if (addition)
            QCOMPARE(itemOnTable(f, table.toLongLong()), before + (taken ? 2.0 : 0.0));
        else
            QVERIFY(f.restaurant.queuedPrintJobCount() > ticketsBefore);
    }
};

POS_TEST(TestQueueJudgedOrders)
#include "test_queue_judged_orders.moc"

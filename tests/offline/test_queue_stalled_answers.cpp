#include "core/pos_api_exception.h"
#include "offline/pos_sync_events.h"
#include "offline/pos_unanswered_change.h"
#include "support/async_test.h"
#include "support/test_registry.h"
#include "sync_fixture.h"

#include <QSignalSpy>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

const QString kStallItemsRoute = QStringLiteral("/api/v1/pos/tables/{table}/items");
const QString kStallSettleRoute = QStringLiteral("/api/v1/pos/tables/{table}/settle");
const QString kStallTableRoute = QStringLiteral("/api/v1/pos/tables/{table}");

enum class Stall { headers, statusLine };

standin::Response stallOf(Stall stall)
{
    return stall == Stall::headers ? standin::Response::headersThenStall() : standin::Response::statusLineThenStall();
}

// The one row the test wrote (through the engine, or straight into the queue).
PosMutationRecord onlyRow(SyncFixture &f)
{
    const QList<PosMutationRecord> rows = runTask(f.store->loadAll());
    if (rows.size() != 1)
        throw std::runtime_error("expected one queued row");
    return rows.first();
}

// The quantity the order's lines add up to, and whether any of them exists only here.
double stallOrderQuantity(const Json &order, bool *optimistic = nullptr)
{
    double total = 0;
    for (const Json &line : order.value("items", Json::array())) {
        total += line.value("qty", 0.0);
        if (optimistic && line.value("_optimistic", false))
            *optimistic = true;
    }
    return total;
}

// A server that froze right after it took the table's addition: that request gets nothing back,
// and every later addition or read of the table waits, unanswered, until the thaw.
void freezeAfterAddition(SyncFixture &f)
{
    f.server.setFault(QStringLiteral("POST"), kStallItemsRoute, standin::Response::silentAfterRoute(), 1);
    f.server.setFault(QStringLiteral("POST"), kStallItemsRoute, standin::Response::held());
    f.server.setFault(QStringLiteral("GET"), kStallTableRoute, standin::Response::held());
}

// The server runs again: what waited is handled in the order it came (and answered, where anyone
// still listens).
void thaw(SyncFixture &f)
{
    f.server.clearFaults();
    f.server.releaseHeld();
}

int postsTo(SyncFixture &f, const QString &path)
{
    return int(f.server.requestsTo(QStringLiteral("POST"), path).size());
}

// The addition of two to table 3 reached the server once, its row is done without a counted try,
// and the table's snapshot is the server's order.
void checkAppliedOnce(SyncFixture &f, const PosMutationRecord &row)
{
    QCOMPARE(f.appliedQuantities(QStringLiteral("3")), QList<double>{2});
    QCOMPARE(postsTo(f, QStringLiteral("/api/v1/pos/tables/3/items")), 1);
    QCOMPARE(f.status(row.id()), QStringLiteral("synced"));
    QCOMPARE(f.retryCount(row.id()), 0);
    const std::optional<Json> snapshot = runTask(f.reconciler->loadSnapshot(QStringLiteral("3")));
    QVERIFY(snapshot);
    bool optimistic = false;
    QCOMPARE(SyncFixture::itemQuantity(*snapshot, &optimistic), 2.0);
    QVERIFY(!optimistic);
}

int settlementsApplied(SyncFixture &f)
{
    int settled = 0;
    for (const standin::AppliedChange &c : f.restaurant.changeLog())
        settled += c.kind == QLatin1String("settle") ? 1 : 0;
    return settled;
}

} // namespace

// A server whose answer stops midway: once its status and headers have come, the change has
// reached it and is never sent again, neither by the client nor by the queue.
class TestQueueStalledAnswers : public QObject
{
    Q_OBJECT

private slots:
    void init() { QCoreApplication::sendPostedEvents(); }

    // The cashier's addition: the server applies it and its answer stalls after the headers.
    // The table read back stands in for the answer (or, when that read fails too, the order as
    // this terminal sees it); the change is done, and nothing sends it again.
    void aLiveAdditionWhoseAnswerStallsIsAppliedOnce_data()
    {
        QTest::addColumn<bool>("readFails");
        QTest::newRow("the table is read back") << false;
        QTest::newRow("the read back fails too") << true;
    }

    void aLiveAdditionWhoseAnswerStallsIsAppliedOnce()
    {
        QFETCH(bool, readFails);
        SyncFixture f;
        f.client->setAttemptTimeout(300ms);
        f.server.setFault(QStringLiteral("POST"), kStallItemsRoute, standin::Response::headersThenStall(), 1);
        if (readFails)
            f.server.setFault(QStringLiteral("GET"), kStallTableRoute, standin::Response::hang(), 1);

        const PosTableOrderResponse answer = runTask(f.tables->addTableItems(QStringLiteral("3"), SyncFixture::items(2), 0, std::nullopt));
        QVERIFY(!answer.json().contains("offline_queued"));
        QVERIFY(answer.order());
        bool optimistic = false;
        QCOMPARE(stallOrderQuantity(*answer.order(), &optimistic), 2.0);
        QCOMPARE(optimistic, readFails);
        const PosMutationRecord row = onlyRow(f);
        QCOMPARE(row.status(), PosMutationStatus::synced);

        f.flush();
        QCOMPARE(f.appliedQuantities(QStringLiteral("3")), QList<double>{2});
        QCOMPARE(f.server.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/tables/3/items")).size(), 1);
        QCOMPARE(f.status(row.id()), QStringLiteral("synced"));
    }

    // The cashier's addition goes out whole and nothing of an answer comes: the server froze right
    // after it took it, or sent its status line and stalled. It is never sent again blind: the
    // table read back decides against the server's order this terminal held, by the engine when
    // the server answers that read, else by the queue before it posts anything. Either way it is
    // applied once, and the table shows the server's order.
    void anAdditionSentWithoutAnAnswerIsAppliedOnce_data()
    {
        QTest::addColumn<bool>("frozen");
        QTest::addColumn<bool>("readBack"); // the engine's read of the table is answered
        QTest::newRow("frozen after applying, thawed while the table is read") << true << true;
        QTest::newRow("frozen after applying, thawed after the terminal gave up") << true << false;
        QTest::newRow("status line alone, the table read back") << false << true;
        QTest::newRow("status line alone, the read back fails too") << false << false;
    }

    void anAdditionSentWithoutAnAnswerIsAppliedOnce()
    {
        QFETCH(bool, frozen);
        QFETCH(bool, readBack);
        SyncFixture f;
        f.client->setAttemptTimeout(300ms);
        QSignalSpy unanswered(&f.offline->events, &PosSyncEvents::changeUnanswered);
        // Running, as in the application: it learns of a change left to judge from the queue.
        f.worker->start();
        QTRY_VERIFY(!f.worker->isFlushing());
        const Json held = f.holdServerOrder(QStringLiteral("3"));
        bool thawed = false;
        if (frozen) {
            freezeAfterAddition(f);
            if (readBack)
                QObject::connect(&f.server, &standin::Server::requestHeld, &f.server, [&] {
                    if (!std::exchange(thawed, true))
                        thaw(f);
                });
        } else {
            f.server.setFault(QStringLiteral("POST"), kStallItemsRoute, standin::Response::statusLineThenStall(), 1);
            if (!readBack)
                f.server.setFault(QStringLiteral("GET"), kStallTableRoute, standin::Response::hang(), 1);
        }

        const PosTableOrderResponse answer = runTask(f.tables->addTableItems(QStringLiteral("3"), SyncFixture::items(2),
                                                                             held["state_version"].get<qint64>(), held["id"].get<qint64>()));
        const QString items = QStringLiteral("/api/v1/pos/tables/3/items");
        QCOMPARE(postsTo(f, items), 1);
        const PosMutationRecord row = onlyRow(f);
        QCoreApplication::sendPostedEvents();
        if (readBack) {
            // Judged applied: done, shown as the server has it.
            QVERIFY(!answer.json().contains("offline_queued"));
            QVERIFY(answer.order());
            bool optimistic = false;
            QCOMPARE(SyncFixture::itemQuantity(*answer.order(), &optimistic), 2.0);
            QVERIFY(!optimistic);
            QCOMPARE(row.status(), PosMutationStatus::synced);
            QCOMPARE(unanswered.count(), 0);
        } else {
            // Nothing could be read: kept, not told as done, and the cashier told it may not have
            // reached the server.
            QCOMPARE(answer.json().value("offline_queued", false), true);
            QVERIFY(PosUnansweredChange::isUnconfirmed(answer.json()));
            QCOMPARE(row.status(), PosMutationStatus::pending);
            QVERIFY(PosUnansweredChange::isMarked(row.payload()));
            QCOMPARE(unanswered.count(), 1);
            QCOMPARE(unanswered.first().first().toString(), QStringLiteral("3"));
            if (frozen)
                thaw(f);
            // Judged by the queue, untold, once the server answers again; never posted again.
            QTRY_COMPARE_WITH_TIMEOUT(f.status(row.id()), QStringLiteral("synced"), 10000);
        }

        QTRY_VERIFY(!f.worker->isFlushing());
        f.flush();
        checkAppliedOnce(f, row);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(runTask(f.store->loadRefusals()).isEmpty());
    }

    // Another terminal adds the same dish while the answer to this one's addition is lost: the
    // server's order cannot tell whether this addition arrived. It is not sent again: the table is
    // answered as the server has it, and the change waits for the cashier to check it.
    void anUndecidableAdditionIsSetAsideForTheCashier()
    {
        SyncFixture f;
        f.client->setAttemptTimeout(300ms);
        f.server.setFault(QStringLiteral("POST"), kStallItemsRoute, standin::Response::silentAfterRoute(), 1);
        QObject::connect(&f.server, &standin::Server::requestReceived, &f.server, [&f](int index) {
            const standin::Request r = f.server.requests().at(index);
            if (r.method == QLatin1String("GET") && r.path == QLatin1String("/api/v1/pos/tables/3")
                && f.restaurant.changeLog().size() == 1) {
                standin::Caller elsewhere;
                elsewhere.userId = 1;
                f.restaurant.addItems(3, {standin::Restaurant::NewItem{101, 1.0, std::nullopt}}, std::nullopt, elsewhere);
            }
        });
        QSignalSpy refused(&f.offline->events, &PosSyncEvents::changeRefused);

        const PosTableOrderResponse answer = runTask(f.tables->addTableItems(QStringLiteral("3"), SyncFixture::items(2), 0, std::nullopt));
        QVERIFY(PosUnansweredChange::isUnconfirmed(answer.json()));
        QVERIFY(answer.order());
        bool optimistic = false;
        QCOMPARE(stallOrderQuantity(*answer.order(), &optimistic), 3.0);
        QVERIFY(!optimistic);
        const PosMutationRecord row = onlyRow(f);
        QCOMPARE(row.status(), PosMutationStatus::synced);
        QVERIFY(PosUnansweredChange::isSetAside(row));
        QCOMPARE(runTask(f.store->loadRefusals()).size(), 1);
        QTRY_COMPARE(refused.count(), 1);

        f.flush();
        QCOMPARE(postsTo(f, QStringLiteral("/api/v1/pos/tables/3/items")), 1);
        QCOMPARE(f.appliedQuantities(QStringLiteral("3")), QList<double>{2});
    }

    // A whole table moved while the server stalls after the status line: the move is made once,
    // and the cashier is not told that it was refused, live or from the queue.
    void aWholeTableMoveWhoseAnswerStallsIsMadeOnce_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("live") << QStringLiteral("live");
        QTest::newRow("queued, a run on the database thread") << QStringLiteral("line");
        QTest::newRow("queued, the replay function") << QStringLiteral("replay");
    }

    void aWholeTableMoveWhoseAnswerStallsIsMadeOnce()
    {
        QFETCH(QString, road);
        SyncFixture f;
        f.client->setAttemptTimeout(300ms);
        if (road == QLatin1String("replay")) {
            std::shared_ptr<PosMutationReplayer> replayer = f.replayer;
            f.makeWorker([replayer](PosMutationRecord record) { return replayer->replay(std::move(record)); });
        }
        const Json order = f.openOrder(QStringLiteral("3"));
        QList<qint64> lines;
        for (const Json &line : order["items"])
            lines << line["id"].get<qint64>();
        QCOMPARE(lines.size(), 2);
        const QString transfer = QStringLiteral("/api/v1/pos/tables/3/transfer");
        f.server.setFault(QStringLiteral("POST"), transfer, standin::Response::statusLineThenStall(), 1);
        QSignalSpy refused(&f.offline->events, &PosSyncEvents::changeRefused);

        if (road == QLatin1String("live")) {
            std::optional<PosTableOrderResponse> moved;
            try {
                moved = runTask(f.tables->transferTableLines(QStringLiteral("3"), QStringLiteral("4"), lines, order["id"].get<qint64>()));
            } catch (const std::exception &e) {
                QFAIL(qPrintable(QStringLiteral("the move was told as failed: ") + QString::fromUtf8(e.what())));
            }
            // Done, as the server has it: the table the lines left has no order any more.
            QVERIFY(!PosUnansweredChange::isUnconfirmed(moved->json()));
            QVERIFY(!moved->json().contains("offline_queued"));
            QVERIFY(moved->json().contains("from_order") && moved->json()["from_order"].is_null());
        } else {
            Json ids = Json::array();
            for (qint64 id : lines)
                ids.push_back(id);
            f.enqueue(PosMutationType::transferTable,
                      Json{{"from_table", "3"}, {"to_table", "4"}, {"line_ids", ids}, {"order_id", order["id"]}});
            f.flush();
            f.flush();
        }
        const PosMutationRecord row = onlyRow(f);
        QCOMPARE(row.status(), PosMutationStatus::synced);
        QCOMPARE(row.retryCount(), 0);
        QCOMPARE(postsTo(f, transfer), 1);
        QVERIFY(f.restaurant.tableOrder(3)["order"].is_null());
        QCOMPARE(f.restaurant.tableOrder(4)["order"]["items"].size(), size_t(2));
        QCoreApplication::sendPostedEvents();
        QCOMPARE(refused.count(), 0);
        QVERIFY(runTask(f.store->loadRefusals()).isEmpty());
    }

    // The server refuses the change and its answer stalls after the headers: the cashier gets
    // that refusal, the row is failed and never replayed.
    void aLiveRefusalWhoseAnswerStallsIsThatRefusal()
    {
        SyncFixture f;
        f.client->setAttemptTimeout(300ms);
        f.server.setFault(QStringLiteral("POST"), kStallItemsRoute, standin::Response::headersThenStall(), 1);
        const std::exception_ptr error = taskError(f.tables->addTableItems(QStringLiteral("3"), Json::array(), 0, std::nullopt));
        QVERIFY(error);
        int status = 0;
        try {
            std::rethrow_exception(error);
        } catch (const PosApiException &e) {
            status = e.statusCode();
        } catch (...) {
        }
        QCOMPARE(status, 422);
        const PosMutationRecord row = onlyRow(f);
        QCOMPARE(row.status(), PosMutationStatus::failed);
        f.flush();
        QCOMPARE(f.server.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/tables/3/items")).size(), 1);
        QCOMPARE(f.status(row.id()), QStringLiteral("failed"));
    }

    // A settlement whose answer stalls after the headers: settled once, the table released.
    void aLiveSettlementWhoseAnswerStallsIsSettledOnce()
    {
        SyncFixture f;
        const Json order = f.openOrder(QStringLiteral("3"));
        f.client->setAttemptTimeout(300ms);
        f.server.setFault(QStringLiteral("POST"), kStallSettleRoute, standin::Response::headersThenStall(), 1);
        const TableSettleArgs settle = SyncFixture::cashSettlement(QStringLiteral("3"), order, QStringLiteral("5e771e00-0000-4000-8000-000000000074"));
        const PosTableOrderResponse answer = runTask(f.tables->settleTable(settle));
        QVERIFY(!answer.json().contains("offline_queued"));
        QCOMPARE(f.status(settle.settlementId), QStringLiteral("synced"));
        f.flush();
        QCOMPARE(settlementsApplied(f), 1);
        QCOMPARE(f.server.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/tables/3/settle")).size(), 1);
    }

    // A queued addition replayed while the server stalls its answer. After the headers: applied
    // once, the table read back into the snapshot, never sent again, through either way the
    // worker sends. After the status line alone nothing of the answer reaches the client: the
    // table read back decides against the server's order this terminal held, and the addition is
    // not sent a second time. When that read fails too, the addition waits, and the next pass
    // reads the table before it posts anything.
    void aReplayWhoseAnswerStallsIsNotSentAgainByTheQueue_data()
    {
        QTest::addColumn<int>("stall");
        QTest::addColumn<bool>("onTheDatabaseThread");
        QTest::addColumn<bool>("readFails");
        QTest::newRow("headers, a run on the database thread") << int(Stall::headers) << true << false;
        QTest::newRow("headers, the replay function") << int(Stall::headers) << false << false;
        QTest::newRow("status line alone, a run on the database thread") << int(Stall::statusLine) << true << false;
        QTest::newRow("status line alone, the replay function") << int(Stall::statusLine) << false << false;
        QTest::newRow("status line alone, the read back fails too") << int(Stall::statusLine) << true << true;
    }

    void aReplayWhoseAnswerStallsIsNotSentAgainByTheQueue()
    {
        QFETCH(int, stall);
        QFETCH(bool, onTheDatabaseThread);
        QFETCH(bool, readFails);
        SyncFixture f;
        f.client->setAttemptTimeout(300ms);
        if (!onTheDatabaseThread) {
            std::shared_ptr<PosMutationReplayer> replayer = f.replayer;
            f.makeWorker([replayer](PosMutationRecord record) { return replayer->replay(std::move(record)); });
        }
        QSignalSpy unanswered(&f.offline->events, &PosSyncEvents::changeUnanswered);
        f.holdServerOrder(QStringLiteral("3"));
        const PosMutationRecord row = f.enqueue(PosMutationType::createOrder, SyncFixture::addition(QStringLiteral("3"), 2));
        f.server.setFault(QStringLiteral("POST"), kStallItemsRoute, stallOf(Stall(stall)), 1);
        if (readFails)
            f.server.setFault(QStringLiteral("GET"), kStallTableRoute, standin::Response::hang(), 1);

        f.flush();
        if (readFails) {
            QCOMPARE(f.status(row.id()), QStringLiteral("pending"));
            QVERIFY(PosUnansweredChange::isMarked(f.row(row.id())->payload()));
            QCOMPARE(unanswered.count(), 1);
            // Its table is read again when its short wait ends.
            f.flushLater();
        }
        QCOMPARE(f.status(row.id()), QStringLiteral("synced"));
        f.flush();
        // The snapshot is the server's order, read back or answered.
        checkAppliedOnce(f, row);
    }
};

POS_TEST(TestQueueStalledAnswers)
#include "test_queue_stalled_answers.moc"

#include "core/pos_api_exception.h"
#include "offline/pos_sync_events.h"
#include "support/async_test.h"
#include "support/test_registry.h"
#include "sync_fixture.h"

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
    // worker sends. After the status line alone nothing of the answer reaches the client, which
    // sends it once more within the same replay (its one retry); the queue adds no third send.
    void aReplayWhoseAnswerStallsIsNotSentAgainByTheQueue_data()
    {
        QTest::addColumn<int>("stall");
        QTest::addColumn<bool>("onTheDatabaseThread");
        QTest::addColumn<int>("posts");
        QTest::newRow("headers, a run on the database thread") << int(Stall::headers) << true << 1;
        QTest::newRow("headers, the replay function") << int(Stall::headers) << false << 1;
        QTest::newRow("status line alone") << int(Stall::statusLine) << true << 2;
    }

    void aReplayWhoseAnswerStallsIsNotSentAgainByTheQueue()
    {
        QFETCH(int, stall);
        QFETCH(bool, onTheDatabaseThread);
        QFETCH(int, posts);
        SyncFixture f;
        f.client->setAttemptTimeout(300ms);
        if (!onTheDatabaseThread) {
            std::shared_ptr<PosMutationReplayer> replayer = f.replayer;
            f.makeWorker([replayer](PosMutationRecord record) { return replayer->replay(std::move(record)); });
        }
        const PosMutationRecord row = f.enqueue(PosMutationType::createOrder, SyncFixture::addition(QStringLiteral("3"), 2));
        f.server.setFault(QStringLiteral("POST"), kStallItemsRoute, stallOf(Stall(stall)), 1);

        f.flush();
        QCOMPARE(f.status(row.id()), QStringLiteral("synced"));
        f.flush();
        QCOMPARE(f.server.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/tables/3/items")).size(), posts);
        QCOMPARE(f.appliedQuantities(QStringLiteral("3")), QList<double>(posts, 2));
        QCOMPARE(f.status(row.id()), QStringLiteral("synced"));
        QCOMPARE(f.retryCount(row.id()), 0);
        // The snapshot is the server's order, read back or answered.
        const std::optional<Json> snapshot = runTask(f.reconciler->loadSnapshot(QStringLiteral("3")));
        QVERIFY(snapshot);
        bool optimistic = false;
        QCOMPARE(stallOrderQuantity(*snapshot, &optimistic), 2.0 * posts);
        QVERIFY(!optimistic);
    }
};

POS_TEST(TestQueueStalledAnswers)
#include "test_queue_stalled_answers.moc"

#include "offline/pos_sync_events.h"
#include "offline/pos_unanswered_change.h"
#include "support/async_test.h"
#include "support/test_registry.h"
#include "sync_fixture.h"

#include <QSignalSpy>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

const QString kDropItemsRoute = QStringLiteral("/api/v1/pos/tables/{table}/items");
const QString kDropItemsPath = QStringLiteral("/api/v1/pos/tables/3/items");

// The server takes the request and runs it; then the connection is closed or reset, before the
// first byte of the answer or after it.
standin::Response droppedAfterTaking(bool reset, int answerBytes)
{
    return reset ? standin::Response::resetAfterRoute(answerBytes) : standin::Response::closeAfterRoute(answerBytes);
}

void addDropColumns()
{
    QTest::addColumn<bool>("reset");
    QTest::addColumn<int>("answerBytes");
}

void addDropRows()
{
    QTest::newRow("closed before the answer") << false << 0;
    QTest::newRow("reset before the answer") << true << 0;
    QTest::newRow("closed after its first byte") << false << 1;
    QTest::newRow("reset after its first byte") << true << 1;
}

// The quantity of the order's lines, and whether any of them exists only here.
double droppedOrderQuantity(const Json &order, bool *optimistic)
{
    double total = 0;
    for (const Json &line : order.value("items", Json::array())) {
        total += line.value("qty", 0.0);
        if (line.value("_optimistic", false))
            *optimistic = true;
    }
    return total;
}

// The addition of two to table 3 reached the server once, its row is done without a counted try,
// nothing waits for the cashier, and the table's snapshot is the server's order.
void checkAddedOnce(SyncFixture &f, const QString &rowId)
{
    QCOMPARE(f.appliedQuantities(QStringLiteral("3")), QList<double>{2});
    QCOMPARE(f.server.requestsTo(QStringLiteral("POST"), kDropItemsPath).size(), 1);
    QCOMPARE(f.status(rowId), QStringLiteral("synced"));
    QCOMPARE(f.retryCount(rowId), 0);
    QVERIFY(runTask(f.store->loadRefusals()).isEmpty());
    const std::optional<Json> snapshot = runTask(f.reconciler->loadSnapshot(QStringLiteral("3")));
    QVERIFY(snapshot);
    bool optimistic = false;
    QCOMPARE(droppedOrderQuantity(*snapshot, &optimistic), 2.0);
    QVERIFY(!optimistic);
}

} // namespace

// The server takes an addition, then the connection drops before its answer (closed in order or
// reset), or after the answer's first byte. The HTTP stack would send it again by itself; it goes
// out once, and the table read back decides: applied, told as done, as the server has it.
class TestQueueDroppedConnections : public QObject
{
    Q_OBJECT

private slots:
    void init() { QCoreApplication::sendPostedEvents(); }

    // The cashier's addition, sent at once.
    void aLiveAdditionIsAppliedOnce_data()
    {
        addDropColumns();
        addDropRows();
    }

    void aLiveAdditionIsAppliedOnce()
    {
        QFETCH(bool, reset);
        QFETCH(int, answerBytes);
        SyncFixture f;
        f.client->setAttemptTimeout(2s);
        QSignalSpy unanswered(&f.offline->events, &PosSyncEvents::changeUnanswered);
        QSignalSpy refused(&f.offline->events, &PosSyncEvents::changeRefused);
        f.server.setFault(QStringLiteral("POST"), kDropItemsRoute, droppedAfterTaking(reset, answerBytes), 1);

        const PosTableOrderResponse answer = runTask(f.tables->addTableItems(QStringLiteral("3"), SyncFixture::items(2), 0, std::nullopt));
        QVERIFY(!answer.json().contains("offline_queued"));
        QVERIFY(!PosUnansweredChange::isUnconfirmed(answer.json()));
        QVERIFY(answer.order());
        bool optimistic = false;
        QCOMPARE(droppedOrderQuantity(*answer.order(), &optimistic), 2.0);
        QVERIFY(!optimistic);
        const QList<PosMutationRecord> rows = runTask(f.store->loadAll());
        QCOMPARE(rows.size(), 1);

        f.flush();
        checkAddedOnce(f, rows.first().id());
        QCoreApplication::sendPostedEvents();
        QCOMPARE(unanswered.count(), 0);
        QCOMPARE(refused.count(), 0);
    }

    // A queued addition replayed by the sync worker, through both ways it sends.
    void aQueuedAdditionIsAppliedOnce_data()
    {
        addDropColumns();
        QTest::addColumn<bool>("onTheDatabaseThread");
        for (const bool thread : {true, false}) {
            const char *road = thread ? ", a run on the database thread" : ", the replay function";
            QTest::newRow(qPrintable(QStringLiteral("closed before the answer") + QLatin1String(road))) << false << 0 << thread;
            QTest::newRow(qPrintable(QStringLiteral("reset before the answer") + QLatin1String(road))) << true << 0 << thread;
            QTest::newRow(qPrintable(QStringLiteral("closed after its first byte") + QLatin1String(road))) << false << 1 << thread;
            QTest::newRow(qPrintable(QStringLiteral("reset after its first byte") + QLatin1String(road))) << true << 1 << thread;
        }
    }

    void aQueuedAdditionIsAppliedOnce()
    {
        QFETCH(bool, reset);
        QFETCH(int, answerBytes);
        QFETCH(bool, onTheDatabaseThread);
        SyncFixture f;
        f.client->setAttemptTimeout(2s);
        if (!onTheDatabaseThread) {
            std::shared_ptr<PosMutationReplayer> replayer = f.replayer;
            f.makeWorker([replayer](PosMutationRecord record) { return replayer->replay(std::move(record)); });
        }
        QSignalSpy unanswered(&f.offline->events, &PosSyncEvents::changeUnanswered);
        QSignalSpy refused(&f.offline->events, &PosSyncEvents::changeRefused);
        const PosMutationRecord row = f.enqueue(PosMutationType::createOrder, SyncFixture::addition(QStringLiteral("3"), 2));
        f.server.setFault(QStringLiteral("POST"), kDropItemsRoute, droppedAfterTaking(reset, answerBytes), 1);

        f.flush();
        QCOMPARE(f.status(row.id()), QStringLiteral("synced"));
        f.flush();
        checkAddedOnce(f, row.id());
        QCoreApplication::sendPostedEvents();
        QCOMPARE(unanswered.count(), 0);
        QCOMPARE(refused.count(), 0);
    }
};

POS_TEST(TestQueueDroppedConnections)
#include "test_queue_dropped_connections.moc"

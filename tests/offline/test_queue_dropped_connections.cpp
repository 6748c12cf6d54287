#include "offline/pos_sync_events.h"
#include "offline/pos_unanswered_change.h"
#include "support/async_test.h"
#include "support/dropped_connections.h"
#include "support/test_registry.h"
#include "sync_fixture.h"

#include <QSignalSpy>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

const QString kDropItemsRoute = QStringLiteral("/api/v1/pos/tables/{table}/items");
const QString kDropItemsPath = QStringLiteral("/api/v1/pos/tables/3/items");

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
    QCOMPARE(SyncFixture::itemQuantity(*snapshot, &optimistic), 2.0);
    QVERIFY(!optimistic);
}

} // namespace

// The server takes an addition, then the connection drops before its answer (closed in order or
// reset), or after the answer's first byte. The HTTP stack would send it again by itself; it goes
// out once, and the table read back decides against the server's order this terminal held:
// applied, told as done, as the server has it.
class TestQueueDroppedConnections : public QObject
{
    Q_OBJECT

private slots:
    void init() { QCoreApplication::sendPostedEvents(); }

    // The cashier's addition, sent at once.
    void aLiveAdditionIsAppliedOnce_data() { addDroppedConnectionRows(); }

    void aLiveAdditionIsAppliedOnce()
    {
        QFETCH(int, drop);
        SyncFixture f;
        f.client->setAttemptTimeout(2s);
        QSignalSpy unanswered(&f.offline->events, &PosSyncEvents::changeUnanswered);
        QSignalSpy refused(&f.offline->events, &PosSyncEvents::changeRefused);
        const Json held = f.holdServerOrder(QStringLiteral("3"));
        f.server.setFault(QStringLiteral("POST"), kDropItemsRoute, kDroppedConnections[drop].fault(), 1);

        const PosTableOrderResponse answer = runTask(f.tables->addTableItems(QStringLiteral("3"), SyncFixture::items(2),
                                                                             held["state_version"].get<qint64>(), held["id"].get<qint64>()));
        QVERIFY(!answer.json().contains("offline_queued"));
        QVERIFY(!PosUnansweredChange::isUnconfirmed(answer.json()));
        QVERIFY(answer.order());
        bool optimistic = false;
        QCOMPARE(SyncFixture::itemQuantity(*answer.order(), &optimistic), 2.0);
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
        QTest::addColumn<int>("drop");
        QTest::addColumn<bool>("onTheDatabaseThread");
        for (const bool thread : {true, false})
            for (int i = 0; i < int(kDroppedConnections.size()); ++i)
                QTest::addRow("%s, %s", kDroppedConnections[i].name, thread ? "a run on the database thread" : "the replay function")
                    << i << thread;
    }

    void aQueuedAdditionIsAppliedOnce()
    {
        QFETCH(int, drop);
        QFETCH(bool, onTheDatabaseThread);
        SyncFixture f;
        f.client->setAttemptTimeout(2s);
        if (!onTheDatabaseThread) {
            std::shared_ptr<PosMutationReplayer> replayer = f.replayer;
            f.makeWorker([replayer](PosMutationRecord record) { return replayer->replay(std::move(record)); });
        }
        QSignalSpy unanswered(&f.offline->events, &PosSyncEvents::changeUnanswered);
        QSignalSpy refused(&f.offline->events, &PosSyncEvents::changeRefused);
        f.holdServerOrder(QStringLiteral("3"));
        const PosMutationRecord row = f.enqueue(PosMutationType::createOrder, SyncFixture::addition(QStringLiteral("3"), 2));
        f.server.setFault(QStringLiteral("POST"), kDropItemsRoute, kDroppedConnections[drop].fault(), 1);

        f.flush();
        QCOMPARE(f.status(row.id()), QStringLiteral("synced"));
        f.flush();
        checkAddedOnce(f, row.id());
        QCoreApplication::sendPostedEvents();
        QCOMPARE(unanswered.count(), 0);
        QCOMPARE(refused.count(), 0);
    }

    // Nothing is known here of table 3, and the server does not answer the read of it that comes
    // before the addition: the addition does not go out (its answer, lost on the way, could never
    // be judged) and waits. At the next pass after its table's read back-off the table is read and
    // the addition goes; its connection drops after the server took it. The table had no order: an
    // order holding what was added may be anyone's, so it is set aside for the cashier to check,
    // applied once and never sent again.
    void aQueuedAdditionWaitsUntilItsTableCanBeRead()
    {
        SyncFixture f;
        f.client->setAttemptTimeout(300ms);
        const PosMutationRecord row = f.enqueue(PosMutationType::createOrder, SyncFixture::addition(QStringLiteral("3"), 2));
        f.server.setFault(QStringLiteral("GET"), QStringLiteral("/api/v1/pos/tables/{table}"), standin::Response::hang(), 2);
        f.server.setFault(QStringLiteral("POST"), kDropItemsRoute, standin::Response::closeAfterRoute(), 1);

        f.flush();
        QCOMPARE(f.server.requestsTo(QStringLiteral("POST"), kDropItemsPath).size(), 0);
        QCOMPARE(f.status(row.id()), QStringLiteral("pending"));
        for (int pass = 0; pass < 3; ++pass) {
            f.nowMs += 60 * 1000;
            f.flush();
        }
        QCOMPARE(f.server.requestsTo(QStringLiteral("POST"), kDropItemsPath).size(), 1);
        QCOMPARE(f.appliedQuantities(QStringLiteral("3")), QList<double>{2});
        QVERIFY(PosUnansweredChange::isSetAside(*f.row(row.id())));
        QCOMPARE(runTask(f.store->loadRefusals()).size(), 1);
    }
};

POS_TEST(TestQueueDroppedConnections)
#include "test_queue_dropped_connections.moc"

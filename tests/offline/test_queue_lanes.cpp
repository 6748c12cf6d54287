#include "core/pos_detached.h"
#include "offline/pos_held_tables.h"
#include "offline/pos_sync_events.h"
#include "offline/pos_sync_lanes.h"
#include "support/async_test.h"
#include "support/test_registry.h"
#include "sync_fixture.h"

#include <QSignalSpy>
#include <QtTest>

using namespace std::chrono_literals;

// The queue is a lane per table: one table's failure holds that table alone, the others go in
// the same pass, and what is held is told until it goes.
class TestQueueLanes : public QObject
{
    Q_OBJECT

    static QString tablePath(int table) { return QStringLiteral("/api/v1/pos/tables/%1").arg(table); }
    static int additionsSentTo(SyncFixture &f, int table)
    {
        return int(f.server.requestsTo(QStringLiteral("POST"), tablePath(table) + QStringLiteral("/items")).size());
    }
    static QStringList heldTables(SyncFixture &f)
    {
        QStringList tables;
        for (const PosHeldTables::Held &held : PosHeldTables::of(f.offline).held())
            tables << held.table;
        return tables;
    }
    // A pass started as a queue change starts one, not awaited.
    static void startFlush(SyncFixture &f) { posRunDetached(f.worker->flush(), QStringLiteral("test: ")); }

private slots:
    void init() { QCoreApplication::sendPostedEvents(); }

    // Table 3's addition reaches the server but its answer is lost, and the table's read back
    // fails: that change waits to be judged, told, and table 6's change behind it goes in the same
    // pass. Once table 3 reads, its change is found made: on the server once.
    void aReadBackThatFailsHoldsItsTableAlone_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("503") << QStringLiteral("503");
        QTest::newRow("hangs") << QStringLiteral("hang");
        QTest::newRow("not JSON") << QStringLiteral("not JSON");
    }
    void aReadBackThatFailsHoldsItsTableAlone()
    {
        QFETCH(QString, answer);
        SyncFixture f;
        f.client->setAttemptTimeout(300ms);
        f.holdServerOrder(QStringLiteral("3"));
        f.holdServerOrder(QStringLiteral("6"));
        const PosMutationRecord three = f.enqueue(PosMutationType::createOrder, SyncFixture::addition(QStringLiteral("3"), 2));
        const PosMutationRecord six = f.enqueue(PosMutationType::createOrder, SyncFixture::addition(QStringLiteral("6"), 1));
        f.server.setFault(QStringLiteral("POST"), tablePath(3) + QStringLiteral("/items"), standin::Response::closeAfterRoute(), 1);
        const standin::Response readBack = answer == QLatin1String("503") ? standin::Response::json(Json{{"message", "Busy"}}, 503)
            : answer == QLatin1String("hang")                               ? standin::Response::hang()
                                                                            : standin::Response::raw(200, "restarting", "text/plain");
        f.server.setFault(QStringLiteral("GET"), tablePath(3), readBack);

        f.flush();
        QCOMPARE(f.status(six.id()), QStringLiteral("synced"));
        QCOMPARE(f.appliedQuantities(QStringLiteral("6")), QList<double>{1.0});
        QCOMPARE(f.status(three.id()), QStringLiteral("pending"));
        QCOMPARE(f.retryCount(three.id()), 0);
        QTRY_COMPARE(heldTables(f), QStringList{QStringLiteral("3")});

        // Table 3 reads again: the change is judged made, never sent twice, and no longer told.
        f.server.clearFaults();
        f.nowMs += PosSyncLanes::readAgainWithin.count();
        QVERIFY(f.wakes.fire() > 0);
        QTRY_COMPARE(f.status(three.id()), QStringLiteral("synced"));
        QCOMPARE(additionsSentTo(f, 3), 1);
        QCOMPARE(f.appliedQuantities(QStringLiteral("3")), QList<double>{2.0});
        QTRY_VERIFY(heldTables(f).isEmpty());
    }

    // Three tables whose reads hang, queued ahead of table 6: table 6 goes while they hang, and
    // each of them goes, once, when its read is answered.
    void hangingTablesHoldNoOtherTable()
    {
        SyncFixture f;
        for (int table : {3, 4, 5})
            f.server.setFault(QStringLiteral("GET"), tablePath(table), standin::Response::held());
        QList<PosMutationRecord> hanging;
        for (const QString &table : {QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")})
            hanging << f.enqueue(PosMutationType::createOrder, SyncFixture::addition(table, 1));
        const PosMutationRecord six = f.enqueue(PosMutationType::createOrder, SyncFixture::addition(QStringLiteral("6"), 1));

        startFlush(f);
        QTRY_COMPARE(f.status(six.id()), QStringLiteral("synced"));
        QCOMPARE(f.server.heldCount(), 3);
        for (int table : {3, 4, 5})
            QCOMPARE(additionsSentTo(f, table), 0);

        f.server.clearFaults();
        f.server.releaseHeld();
        for (const PosMutationRecord &row : hanging)
            QTRY_COMPARE(f.status(row.id()), QStringLiteral("synced"));
        QTRY_VERIFY(!f.worker->isFlushing());
        for (int table : {3, 4, 5})
            QCOMPARE(additionsSentTo(f, table), 1);
    }

    // A table that answers 503 for a while: told from its first failed read with what waits there,
    // read again within 15 seconds each time, and once it reads its changes go in that pass, in
    // order, once, and it is no longer told; its next failure starts afresh.
    void aTableThatDoesNotReadIsToldAndGoesWhenItReads()
    {
        SyncFixture f;
        f.server.setFault(QStringLiteral("GET"), tablePath(5), standin::Response::json(Json{{"message", "Unavailable"}}, 503));
        const PosMutationRecord first = f.enqueue(PosMutationType::createOrder, SyncFixture::addition(QStringLiteral("5"), 1));
        const PosMutationRecord send = f.enqueue(PosMutationType::printJob, Json{{"table", "5"}});

        f.flush();
        QTRY_COMPARE(heldTables(f), QStringList{QStringLiteral("5")});
        QCOMPARE(PosHeldTables::of(f.offline).held().first().waiting,
                 (QList<PosMutationType>{PosMutationType::createOrder, PosMutationType::printJob}));
        QCOMPARE(f.status(first.id()), QStringLiteral("pending"));
        QCOMPARE(f.retryCount(first.id()), 0);

        // Twenty seconds of failed reads, each read again within 15 seconds.
        for (qint64 waited = 0; waited < 20'000;) {
            const QList<std::chrono::milliseconds> armed = f.wakes.armed();
            QCOMPARE(armed.size(), 1);
            QVERIFY(armed.first() <= PosSyncLanes::readAgainWithin);
            f.nowMs += armed.first().count();
            waited += armed.first().count();
            QCOMPARE(f.wakes.fire(), 1);
            QTRY_VERIFY(!f.worker->isFlushing());
            QCOMPARE(additionsSentTo(f, 5), 0);
        }
        QCOMPARE(heldTables(f), QStringList{QStringLiteral("5")});

        f.server.clearFaults();
        const QList<std::chrono::milliseconds> armed = f.wakes.armed();
        f.nowMs += armed.value(0).count();
        QCOMPARE(f.wakes.fire(), 1);
        QTRY_COMPARE(f.status(send.id()), QStringLiteral("synced"));
        QCOMPARE(f.status(first.id()), QStringLiteral("synced"));
        QCOMPARE(f.appliedQuantities(QStringLiteral("5")), QList<double>{1.0});
        QCOMPARE(additionsSentTo(f, 5), 1);
        QCOMPARE(f.server.requestsTo(QStringLiteral("POST"), tablePath(5) + QStringLiteral("/dispatch")).size(), 1);
        QTRY_VERIFY(heldTables(f).isEmpty());

        // Its count starts afresh: the next failed read is tried again after a second.
        f.jitter = 0;
        f.server.setFault(QStringLiteral("GET"), tablePath(5), standin::Response::json(Json{{"message", "Unavailable"}}, 503));
        runTask(f.offline->db.deleteOrderSnapshot(QStringLiteral("5")));
        f.enqueue(PosMutationType::createOrder, SyncFixture::addition(QStringLiteral("5"), 2));
        f.flush();
        QCOMPARE(f.wakes.armed(), QList<std::chrono::milliseconds>{1000ms});
    }

    // A dish added live at a table that does not read: the engine keeps it queued, and the table is
    // told from that first failed read, before any pass of the queue has read it.
    void aTableTheEngineCouldNotReadIsToldAtOnce()
    {
        SyncFixture f;
        f.worker->start();
        QTRY_VERIFY(!f.worker->isFlushing());
        f.server.setFault(QStringLiteral("GET"), tablePath(5), standin::Response::json(Json{{"message", "Unavailable"}}, 503));
        const PosTableOrderResponse live = runTask(f.tables->addTableItems(QStringLiteral("5"), SyncFixture::items(1), 0, std::nullopt));
        QCOMPARE(live.json()["offline_queued"], Json(true));
        QTRY_COMPARE(heldTables(f), QStringList{QStringLiteral("5")});
        QCOMPARE(additionsSentTo(f, 5), 0);
    }

    // Another terminal's change to table 7, announced while a flush sends to table 3, reaches the
    // screens at once; table 3 is announced when the flush ends.
    void anotherTablesAnnouncementDoesNotWaitForAFlush()
    {
        SyncFixture f;
        f.holdServerOrder(QStringLiteral("3"));
        f.enqueue(PosMutationType::createOrder, SyncFixture::addition(QStringLiteral("3"), 1));
        f.server.setFault(QStringLiteral("POST"), tablePath(3) + QStringLiteral("/items"), standin::Response::held(), 1);
        QSignalSpy announced(&PosSyncEvents::instance(), &PosSyncEvents::reconciled);

        startFlush(f);
        QTRY_COMPARE(f.server.heldCount(), 1);
        PosSyncEvents::instance().notifyReconciled(QStringLiteral("7"));
        PosSyncEvents::instance().notifyReconciled(QStringLiteral("3"));
        QTRY_COMPARE(announced.size(), 1);
        QCOMPARE(announced.first().first().toString(), QStringLiteral("7"));
        QVERIFY(f.worker->isFlushing());

        f.server.releaseHeld();
        QTRY_VERIFY(!f.worker->isFlushing());
        QTRY_COMPARE(announced.size(), 2);
        QCOMPARE(announced.last().first().toString(), QStringLiteral("3"));
    }
};

POS_TEST(TestQueueLanes)
#include "test_queue_lanes.moc"

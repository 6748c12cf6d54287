#include "offline/pos_local_database.h"
#include "offline/pos_offline_context.h"
#include "offline/pos_sync_events.h"
#include "support/async_test.h"
#include "support/test_registry.h"
#include "sync_fixture.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

const QString kSecondItemsRoute = QStringLiteral("/api/v1/pos/tables/{table}/items");
const QString kSecondSettleRoute = QStringLiteral("/api/v1/pos/tables/{table}/settle");

// A pass or a call that meets the locked file may end with the database's error; what it left
// behind is what the tests look at.
template<typename T>
void secondRunDespiteLock(QCoro::Task<T> &&task)
{
    try {
        runTask(std::move(task));
    } catch (const std::exception &) {
    }
}

// The events of a log written in one go and trimmed from its oldest end, without walking them all.
int secondEventCount(SqlInspector &sql)
{
    return sql.value(QStringLiteral("SELECT COALESCE((SELECT MAX(rowid) FROM pos_events) - (SELECT MIN(rowid) FROM pos_events) + 1, 0)")).toInt();
}

} // namespace

// The second attack on the queue: each test fails on the code before its fault was mended.
class TestQueueSecondAttack : public QObject
{
    Q_OBJECT

private slots:
    void init() { QCoreApplication::sendPostedEvents(); }

    // The server took the change, then the file stayed locked by another process longer than the
    // busy time-out, so the "delivered" mark could not be written: the change is never sent again
    // by this process; its mark is written once the lock is gone, and the change behind it
    // follows.
    void aDeliveredChangeWhoseMarkWaitsIsNotSentAgain()
    {
        SyncFixture f;
        f.db().setBusyTimeout(100ms);
        const PosMutationRecord first = f.enqueue(PosMutationType::createOrder, SyncFixture::addition(QStringLiteral("3"), 1));
        const PosMutationRecord second = f.enqueue(PosMutationType::createOrder, SyncFixture::addition(QStringLiteral("3"), 2));
        // Another process, frozen in the middle of a transaction.
        auto frozen = std::make_shared<SqlInspector>(f.temp.path());
        std::shared_ptr<PosMutationReplayer> replayer = f.replayer;
        f.makeWorker([replayer, frozen](PosMutationRecord record) -> QCoro::Task<Json> {
            Json answer = co_await replayer->replay(std::move(record));
            frozen->exec(QStringLiteral("BEGIN IMMEDIATE"));
            co_return answer;
        });
        secondRunDespiteLock(f.worker->flush());
        QCOMPARE(f.appliedQuantities(QStringLiteral("3")), QList<double>{1});

        // Asked again while the file is still locked: nothing is sent.
        secondRunDespiteLock(f.worker->flush());
        QCOMPARE(f.appliedQuantities(QStringLiteral("3")), QList<double>{1});

        frozen->exec(QStringLiteral("ROLLBACK"));
        f.makeWorker();
        QTRY_COMPARE_WITH_TIMEOUT(f.status(first.id()), QStringLiteral("synced"), 10000);
        f.flush();
        QCOMPARE(f.status(second.id()), QStringLiteral("synced"));
        QCOMPARE(f.appliedQuantities(QStringLiteral("3")), (QList<double>{1, 2}));
    }

    // The same on the live path: the cashier's change comes back as the server's answer, not as a
    // failure; the screen is told that it was not saved here; nothing sends it again.
    void aLiveChangeThatReachedTheServerIsNotAFailure()
    {
        SyncFixture f;
        f.db().setBusyTimeout(100ms);
        QSignalSpy held(&f.server, &standin::Server::requestHeld);
        QSignalSpy notSaved(&PosSyncEvents::instance(), &PosSyncEvents::deliveredNotSaved);
        f.server.setFault(QStringLiteral("POST"), kSecondItemsRoute, standin::Response::held(), 1);
        QCoro::Task<PosTableOrderResponse> adding = f.tables->addTableItems(QStringLiteral("3"), SyncFixture::items(1), 0, std::nullopt);
        QVERIFY(held.wait(10000));
        SqlInspector frozen(f.temp.path());
        // The server applies the change and answers; before the terminal reads the answer, another
        // process takes the write lock.
        f.server.releaseHeld();
        frozen.exec(QStringLiteral("BEGIN IMMEDIATE"));

        const PosTableOrderResponse answer = runTask(std::move(adding));
        QVERIFY(answer.order());
        QVERIFY(!answer.json().contains("offline_queued"));
        QTRY_COMPARE(notSaved.count(), 1);
        QCOMPARE(notSaved.first().first().toString(), QStringLiteral("3"));
        secondRunDespiteLock(f.worker->flush());
        QCOMPARE(f.appliedQuantities(QStringLiteral("3")), QList<double>{1});

        frozen.exec(QStringLiteral("ROLLBACK"));
        QTRY_COMPARE_WITH_TIMEOUT(int(runTask(f.store->loadPending()).size()), 0, 10000);
        f.flush();
        QCOMPARE(f.appliedQuantities(QStringLiteral("3")), QList<double>{1});
    }

    // A settlement written again under its id while its first version is on the wire: the new
    // version is not left for nobody; the next pass sends it, once, and the server holds one
    // settlement.
    void aSettlementWrittenAgainWhileOnTheWireIsSentOnce()
    {
        SyncFixture f;
        const Json order = f.openOrder(QStringLiteral("3"));
        f.worker->start();
        QTRY_VERIFY(!f.worker->isFlushing());
        TableSettleArgs settle = SyncFixture::cashSettlement(QStringLiteral("3"), order, QStringLiteral("5e771e00-0000-4000-8000-000000000049"));
        settle.notes = QStringLiteral("first");
        f.takeNetworkDown();
        QCOMPARE(runTask(f.tables->settleTable(settle)).json()["offline_queued"], Json(true));
        QTRY_VERIFY(!f.worker->isFlushing());

        f.server.clearFaults();
        QSignalSpy held(&f.server, &standin::Server::requestHeld);
        f.server.setFault(QStringLiteral("POST"), kSecondSettleRoute, standin::Response::held(), 1);
        PosSyncEvents::instance().notifyQueueChanged();
        QVERIFY(held.wait(10000));
        settle.notes = QStringLiteral("second");
        QCOMPARE(runTask(f.tables->settleTable(settle)).json()["offline_queued"], Json(true));
        f.server.releaseHeld();

        QTRY_COMPARE_WITH_TIMEOUT(int(runTask(f.store->loadPending()).size()), 0, 10000);
        QTRY_VERIFY(!f.worker->isFlushing());
        QStringList sent;
        for (const standin::Request &r : f.server.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/tables/3/settle")))
            sent << QString::fromStdString(r.json().value("notes", std::string()));
        QCOMPARE(sent, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
        int settled = 0;
        for (const standin::AppliedChange &c : f.restaurant.changeLog())
            settled += c.kind == QLatin1String("settle") ? 1 : 0;
        QCOMPARE(settled, 1);
        QCOMPARE(f.status(settle.settlementId), QStringLiteral("synced"));
    }

    // Once the process is ending, no change is sent any more: a change made then is only queued
    // (the next start sends it).
    void nothingIsSentOnceTheProcessEnds()
    {
        SyncFixture f;
        QVERIFY(runTask(f.worker->finishBeforeExit(5s)));
        const PosTableOrderResponse queued = runTask(f.tables->addTableItems(QStringLiteral("3"), SyncFixture::items(1), 0, std::nullopt));
        QCOMPARE(queued.json()["offline_queued"], Json(true));
        f.flush();
        QVERIFY(f.replays().isEmpty());
        QCOMPARE(int(runTask(f.store->loadPending()).size()), 1);
    }

    // An event log of an earlier version, far beyond the bound, is trimmed after the open in
    // short transactions: the open does not wait for it, and another process's writes get in
    // between the batches. One trim runs at a time per file.
    void aLongEventLogIsTrimmedBesideOtherWriters()
    {
        const int limit = PosLocalDatabase::eventLogLimit;
        // POS_TRIM_EVENTS sets the size of the log (a million, as an old file may hold, to measure).
        bool sized = false;
        const int wanted = qEnvironmentVariableIntValue("POS_TRIM_EVENTS", &sized);
        const int total = sized && wanted > limit ? wanted : limit + 40 * PosLocalDatabase::eventTrimBatch;
        TempDatabase t;
        runTask(t.db().database());
        {
            SqlInspector sql(t.path());
            sql.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                    "INSERT INTO pos_events (id, type, scope, payload, created_at) "
                                    "SELECT 'e-' || i, 'x', '_global', '{}', '2026-12-14T10:00:00.000' FROM n"),
                     {total});
        }
        t.reopen();
        QElapsedTimer opening;
        opening.start();
        runTask(t.db().database());
        const qint64 openMs = opening.elapsed();
        SqlInspector other(t.path());
        QVERIFY(secondEventCount(other) > limit);
        auto second = t.openAnother();
        QVERIFY(!runTask(second->trimEventLog()));

        int writesBetweenBatches = 0;
        int written = 0;
        qint64 longestWriteMs = 0;
        const int trimWaitMs = sized ? 600000 : 60000;
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                     QElapsedTimer writing;
                                     writing.start();
                                     other.exec(QStringLiteral("INSERT INTO conflict_log (mutation_id, mutation_type, rule, detail, "
                                                               "created_at) VALUES (?, 'create_order', 'x', NULL, '2026-12-14')"),
                                                {QStringLiteral("m-%1").arg(++written)});
                                     longestWriteMs = std::max(longestWriteMs, qint64(writing.elapsed()));
                                     const int left = secondEventCount(other);
                                     if (left > limit)
                                         ++writesBetweenBatches;
                                     return left <= limit;
                                 }()),
                                 trimWaitMs);
        // Printed, never asserted: speed is measured, not tested.
        qInfo("%d events: open %lld ms; %d writes of the other connection, %d of them during the trim, the longest %lld ms",
              total, openMs, written, writesBetweenBatches, longestWriteMs);
        QVERIFY(writesBetweenBatches > 0);
        QCOMPARE(secondEventCount(other), limit);
        // The newest stayed.
        QCOMPARE(other.value(QStringLiteral("SELECT COUNT(*) FROM pos_events WHERE id = ?"), {QStringLiteral("e-%1").arg(total)}).toInt(), 1);
        // Once the first trim has let go of the file, the next one runs.
        QTRY_VERIFY(runTask(second->trimEventLog()));
    }
};

POS_TEST(TestQueueSecondAttack)
#include "test_queue_second_attack.moc"

#include "core/pos_api_exception.h"
#include "offline/pos_local_database.h"
#include "offline/pos_offline_context.h"
#include "offline/pos_sync_events.h"
#include "support/async_test.h"
#include "support/test_registry.h"
#include "sync_fixture.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

const QString kAttackItemsRoute = QStringLiteral("/api/v1/pos/tables/{table}/items");

int attackPendingRows(SyncFixture &f)
{
    return int(runTask(f.store->loadPending()).size());
}

} // namespace

// Faults found by attacking the queue: each test fails on the code before they were mended.
class TestQueueUnderAttack : public QObject
{
    Q_OBJECT

private slots:
    void init() { QCoreApplication::sendPostedEvents(); }

    // A claim file left empty by a kill (the old form of a claim) blocks nothing: the row it
    // stood for is sent, and the one behind it follows in order.
    void anEmptyClaimFileBlocksNothing()
    {
        SyncFixture f;
        const PosMutationRecord first = f.enqueue(PosMutationType::createOrder, SyncFixture::addition(QStringLiteral("3"), 1));
        const PosMutationRecord second = f.enqueue(PosMutationType::createOrder, SyncFixture::addition(QStringLiteral("3"), 2));
        SqlInspector(f.temp.path()).exec(QStringLiteral("UPDATE mutation_queue SET status = 'syncing' WHERE id = ?"), {first.id()});
        const QByteArray hash = QCryptographicHash::hash(first.id().toUtf8(), QCryptographicHash::Sha1).toHex();
        QFile empty(f.temp.path() + QStringLiteral(".claim-") + QString::fromLatin1(hash) + QStringLiteral(".lock"));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();

        f.flush();
        QCOMPARE(f.status(first.id()), QStringLiteral("synced"));
        QCOMPARE(f.status(second.id()), QStringLiteral("synced"));
        QCOMPARE(f.appliedQuantities(QStringLiteral("3")), (QList<double>{1, 2}));
    }

    // A change queued behind the row a pass is sending right now is not stranded: the wake-up it
    // sends during the pass is remembered, and a pass follows once the running one ends.
    void aChangeQueuedBehindARunningPassFollowsIt()
    {
        SyncFixture f;
        f.worker->start();
        QTRY_VERIFY(!f.worker->isFlushing());
        QSignalSpy held(&f.server, &standin::Server::requestHeld);
        f.server.setFault(QStringLiteral("POST"), kAttackItemsRoute, standin::Response::held(), 1);
        const PosMutationRecord first = f.enqueue(PosMutationType::createOrder, SyncFixture::addition(QStringLiteral("3"), 1));
        PosSyncEvents::instance().notifyQueueChanged();
        QVERIFY(held.wait(10000));
        QVERIFY(f.worker->isFlushing());

        // The cashier adds more while the first is on its way: it waits behind it.
        const PosTableOrderResponse queued = runTask(f.tables->addTableItems(QStringLiteral("3"), SyncFixture::items(2), 0, std::nullopt));
        QCOMPARE(queued.json()["offline_queued"], Json(true));
        f.server.releaseHeld();

        QTRY_COMPARE_WITH_TIMEOUT(attackPendingRows(f), 0, 10000);
        QTRY_VERIFY(!f.worker->isFlushing());
        QCOMPARE(f.status(first.id()), QStringLiteral("synced"));
        QCOMPARE(f.appliedQuantities(QStringLiteral("3")), (QList<double>{1, 2}));
    }

    // A proxy's error page while the server restarts is not the server's refusal: the change
    // stays pending and uncounted however often it meets one, and is applied once when the server
    // is back. A live change meeting one is kept queued, not failed.
    void aProxyErrorPageIsNotARefusal_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("502") << 502;
        QTest::newRow("503") << 503;
        QTest::newRow("504") << 504;
    }

    void aProxyErrorPageIsNotARefusal()
    {
        QFETCH(int, status);
        SyncFixture f;
        f.server.setFault(QStringLiteral("POST"), kAttackItemsRoute, standin::Response::html(status));
        const PosTableOrderResponse live = runTask(f.tables->addTableItems(QStringLiteral("3"), SyncFixture::items(1), 0, std::nullopt));
        QCOMPARE(live.json()["offline_queued"], Json(true));
        const QString id = QString::fromStdString(live.json()["mutation_id"].get<std::string>());
        for (int trigger = 0; trigger < 7; ++trigger) {
            f.flush();
            QCOMPARE(f.status(id), QStringLiteral("pending"));
            QCOMPARE(f.retryCount(id), 0);
        }
        QVERIFY(f.waits.isEmpty());
        QCOMPARE(SqlInspector(f.temp.path()).value(QStringLiteral("SELECT COUNT(*) FROM conflict_log")).toInt(), 0);

        f.server.clearFaults();
        f.flush();
        QCOMPARE(f.status(id), QStringLiteral("synced"));
        QCOMPARE(f.appliedQuantities(QStringLiteral("3")), QList<double>{1});
    }

    // The queue is replayed in the order the changes were written, whatever the clock said: a
    // clock set back between two changes of a table, and a live change after it, keep their order.
    void aClockSetBackReordersNothing()
    {
        SyncFixture f;
        QDateTime now = QDateTime::currentDateTime();
        f.offline->clock = [&now] { return now; };
        f.takeNetworkDown();
        runTask(f.tables->addTableItems(QStringLiteral("3"), SyncFixture::items(1), 0, std::nullopt));
        now = now.addSecs(-3600); // the clock is corrected backwards
        runTask(f.tables->addTableItems(QStringLiteral("3"), SyncFixture::items(2), 0, std::nullopt));
        f.server.clearFaults();
        // Made after the correction with the network back: it waits behind the two before it.
        const PosTableOrderResponse live = runTask(f.tables->addTableItems(QStringLiteral("3"), SyncFixture::items(3), 0, std::nullopt));
        QCOMPARE(live.json()["offline_queued"], Json(true));

        f.flush();
        QCOMPARE(attackPendingRows(f), 0);
        QCOMPARE(f.appliedQuantities(QStringLiteral("3")), (QList<double>{1, 2, 3}));
    }

    // Failures of a live write that carry no answer of the server keep the change, uncounted, and
    // the screen shows it queued: a session that ended as the items were added (replayed after
    // the next sign-in), and a TLS or protocol failure.
    void aLiveWriteWithoutAnAnswerKeepsTheChange_data()
    {
        QTest::addColumn<int>("fault");
        QTest::newRow("401, then a sign-in") << 401;
        QTest::newRow("protocol failure") << 0;
    }

    void aLiveWriteWithoutAnAnswerKeepsTheChange()
    {
        QFETCH(int, fault);
        SyncFixture f;
        const standin::Response answer = fault == 401 ? standin::Response::json(Json{{"message", "Unauthenticated."}}, 401)
                                                      : standin::Response::garbage();
        f.server.setFault(QStringLiteral("POST"), kAttackItemsRoute, answer, fault == 401 ? 1 : -1);
        const PosTableOrderResponse live = runTask(f.tables->addTableItems(QStringLiteral("3"), SyncFixture::items(1), 0, std::nullopt));
        QCOMPARE(live.json()["offline_queued"], Json(true));
        QCOMPARE(f.syncState.statusOf(QStringLiteral("order:3")), std::optional<PosSyncStatus>(PosSyncStatus::localPending));
        const QString id = QString::fromStdString(live.json()["mutation_id"].get<std::string>());
        QCOMPARE(f.status(id), QStringLiteral("pending"));
        QCOMPARE(f.retryCount(id), 0);

        f.server.clearFaults();
        if (fault == 401) {
            f.session = false; // signed out by the answer
            f.flush();
            QCOMPARE(f.status(id), QStringLiteral("pending"));
            f.session = true;  // signed in again
        }
        f.flush();
        QCOMPARE(f.status(id), QStringLiteral("synced"));
        QCOMPARE(f.appliedQuantities(QStringLiteral("3")), QList<double>{1});
    }

    // A server that applies the change but prints a notice before its JSON: each such answer
    // counts as an attempt, so the change is sent at most five times, not on every trigger.
    void aNoticeBeforeTheJsonIsCountedAndBounded()
    {
        SyncFixture f;
        f.server.decorate(QStringLiteral("POST"), kAttackItemsRoute, [](standin::Response r) {
            r.body.prepend("<br />\nNotice: Undefined index: lang in /srv/app/index.php on line 12<br />\n");
            return r;
        });
        const PosMutationRecord r = f.enqueue(PosMutationType::createOrder, SyncFixture::addition(QStringLiteral("3"), 1));
        for (int trigger = 1; trigger <= 8; ++trigger)
            f.flush();
        QCOMPARE(f.status(r.id()), QStringLiteral("failed"));
        QCOMPARE(f.retryCount(r.id()), PosSyncWorker::maxAttempts);
        QCOMPARE(f.appliedQuantities(QStringLiteral("3")).size(), qsizetype(PosSyncWorker::maxAttempts));
    }

    // The line and payment marks of queued changes go once their changes are done.
    void marksOfFinishedChangesAreCleared()
    {
        SyncFixture f;
        const Json order = f.openOrder(QStringLiteral("3"));
        const qint64 line = order["items"][0]["id"].get<qint64>();
        f.takeNetworkDown();
        runTask(f.tables->updateTableLine(QStringLiteral("3"), line, 0, QStringLiteral("no onions"), std::nullopt));
        const TableSettleArgs settle = SyncFixture::cashSettlement(QStringLiteral("3"), order, QStringLiteral("5e771e00-0000-4000-8000-000000000003"));
        runTask(f.tables->settleTable(settle));
        const QString lineMark = QStringLiteral("order_item:3:%1").arg(line);
        const QString paymentMark = QStringLiteral("payment:") + settle.settlementId;
        QVERIFY(f.syncState.statusOf(lineMark));
        QVERIFY(f.syncState.statusOf(paymentMark));

        f.server.clearFaults();
        f.flush();
        QCOMPARE(attackPendingRows(f), 0);
        QCOMPARE(f.syncState.statusOf(lineMark), std::nullopt);
        QCOMPARE(f.syncState.statusOf(paymentMark), std::nullopt);
        QVERIFY(f.syncState.all().isEmpty());
    }

    // The event log keeps its newest events within a bound, at every open and after each pass.
    void theEventLogIsBounded()
    {
        SyncFixture f;
        const int limit = PosLocalDatabase::eventLogLimit;
        {
            SqlInspector sql(f.temp.path());
            sql.exec(QStringLiteral("BEGIN"));
            for (int i = 0; i < limit + 25; ++i)
                sql.exec(QStringLiteral("INSERT INTO pos_events (id, type, scope, payload, created_at) VALUES (?, 'x', '_global', '{}', ?)"),
                         {QStringLiteral("e-%1").arg(i), QStringLiteral("2026-12-14T10:00:00.000")});
            sql.exec(QStringLiteral("COMMIT"));
        }
        f.enqueue(PosMutationType::createOrder, SyncFixture::addition(QStringLiteral("3"), 1));
        f.flush();
        SqlInspector sql(f.temp.path());
        QVERIFY(sql.value(QStringLiteral("SELECT COUNT(*) FROM pos_events")).toInt() <= limit);
        // The newest stayed.
        QCOMPARE(sql.value(QStringLiteral("SELECT COUNT(*) FROM pos_events WHERE id = ?"), {QStringLiteral("e-%1").arg(limit + 24)}).toInt(), 1);
    }
};

POS_TEST(TestQueueUnderAttack)
#include "test_queue_under_attack.moc"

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

#include <algorithm>

using namespace std::chrono_literals;

namespace {

const QString kAttackItemsRoute = QStringLiteral("/api/v1/pos/tables/{table}/items");
const QString kAttackDispatchRoute = QStringLiteral("/api/v1/pos/tables/{table}/dispatch");

// How a kitchen send reaches the server.
enum class KitchenSendRoute { pass, line, direct };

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
        QVERIFY(f.wakes.armed().isEmpty()); // no back-off: the tries did not count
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
            f.flushLater();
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

    // A kitchen send the server took, answered with an order one of whose lines does not read:
    // the send is marked delivered all the same and never sent again (one ticket, not one per
    // pass); the table keeps no copy and is announced, so that it is read again.
    void aKitchenSendWhoseAnswerDoesNotReadIsSentOnce_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("route");
        const QList<QPair<const char *, KitchenSendRoute>> routes = {
            {"sync worker's send", KitchenSendRoute::pass},
            {"replay on the database thread", KitchenSendRoute::line},
            {"direct send", KitchenSendRoute::direct},
        };
        for (const char *input : {"kitchen-send-unit-quantity.json", "kitchen-send-exponent-line-id.json"})
            for (const auto &[name, route] : routes)
                QTest::addRow("%s, %s", input, name) << QString::fromLatin1(input) << int(route);
    }

    void aKitchenSendWhoseAnswerDoesNotReadIsSentOnce()
    {
        QFETCH(QString, input);
        QFETCH(int, route);
        QFile file(QStringLiteral(":/corpus/regression/server_answer/") + input);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray answer = file.readAll();

        SyncFixture f;
        if (KitchenSendRoute(route) == KitchenSendRoute::pass) {
            // Without a route of its own the worker sends each change in the pass itself.
            std::shared_ptr<PosMutationReplayer> replayer = f.replayer;
            f.makeWorker([replayer](PosMutationRecord record) { return replayer->replay(std::move(record)); });
        }
        const Json order = f.openOrder(QStringLiteral("3"));
        runTask(f.db().upsertOrderSnapshot(QStringLiteral("3"), order));
        const int ticketsBefore = f.restaurant.queuedPrintJobCount();
        f.server.decorate(QStringLiteral("POST"), kAttackDispatchRoute, [answer](standin::Response r) {
            if (r.status == 200)
                r.body = answer;
            return r;
        });
        QSignalSpy reconciled(&f.offline->events, &PosSyncEvents::reconciled);

        int failedPasses = 0;
        const auto pass = [&] {
            try {
                f.flush();
            } catch (const std::exception &e) {
                ++failedPasses;
                qWarning() << "the pass failed:" << e.what();
            }
        };
        bool answered = false;
        if (KitchenSendRoute(route) == KitchenSendRoute::direct) {
            try {
                runTask(f.kitchen->dispatchTable(QStringLiteral("3"), order["id"].get<qint64>()));
                answered = true;
            } catch (const std::exception &e) {
                qWarning() << "the send failed:" << e.what();
            }
        } else {
            f.enqueue(PosMutationType::printJob, Json{{"table", "3"}, {"order_id", order["id"]}});
            pass();
            answered = true;
        }
        const int tickets = f.restaurant.queuedPrintJobCount();
        QVERIFY(tickets > ticketsBefore);
        pass();
        pass();

        QCOMPARE(f.server.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/tables/3/dispatch")).size(), qsizetype(1));
        QCOMPARE(f.restaurant.queuedPrintJobCount(), tickets);
        QCOMPARE(failedPasses, 0);
        QVERIFY(answered);
        SqlInspector sql(f.temp.path());
        const QList<QVariantList> rows = sql.rows(QStringLiteral("SELECT status, retry_count FROM mutation_queue"));
        QCOMPARE(rows.size(), qsizetype(1));
        QCOMPARE(rows.first().at(0).toString(), QStringLiteral("synced"));
        QCOMPARE(rows.first().at(1).toInt(), 0);
        // No copy of the table: neither the one from before the send nor one that does not read.
        QCOMPARE(sql.value(QStringLiteral("SELECT COUNT(*) FROM local_order_snapshots WHERE table_key = '3'")).toInt(), 0);
        QTRY_VERIFY(std::any_of(reconciled.cbegin(), reconciled.cend(),
                                [](const QList<QVariant> &args) { return args.first().toString() == QLatin1String("3"); }));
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

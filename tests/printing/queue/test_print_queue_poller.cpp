// The print-queue poller against the stand-in over loopback, with a real database file and a
// recording print backend. Each test ends by comparing what was printed and what the stand-in
// and the recovery rows hold.
#include "print_queue_fixture.h"
#include "l10n/pos_locale_controller.h"
#include "support/async_test.h"
#include "support/log_capture.h"
#include "support/test_metatypes.h"
#include "support/test_registry.h"
#include "offline/pos_local_database.h"
#include "platform/pos_preferences.h"

#include <QCoroSignal>
#include <QSignalSpy>
#include <QtTest>

using namespace std::chrono_literals;

class TestPrintQueuePoller : public QObject
{
    Q_OBJECT

    std::unique_ptr<PrintQueueFixture> f;

private slots:
    void init()
    {
        PosLocaleController::resetForTesting();
        f = std::make_unique<PrintQueueFixture>();
    }
    void cleanup() { f.reset(); }

    // The start-up's first poll asks from the saved cursor; the answer's "last_id" raises it, only
    // after the jobs of the answer were handled. An answer below the cursor is a server whose ids
    // started again: the cursor is taken from it and its pending jobs print.
    void theCursorOnlyGrows_data()
    {
        QTest::addColumn<qint64>("saved");
        QTest::addColumn<int>("queued");
        QTest::addColumn<QString>("query");
        QTest::addColumn<qint64>("savedAfter");
        QTest::addColumn<int>("printed");

        QTest::newRow("no cursor yet") << qint64(0) << 3 << QString() << qint64(3) << 3;
        QTest::newRow("cursor 1") << qint64(1) << 3 << QStringLiteral("since_id=1") << qint64(3) << 2;
        QTest::newRow("answer below the cursor") << qint64(41) << 3 << QStringLiteral("since_id=41") << qint64(3) << 3;
    }
    void theCursorOnlyGrows()
    {
        QFETCH(qint64, saved);
        QFETCH(int, queued);
        QFETCH(QString, query);
        QFETCH(qint64, savedAfter);
        QFETCH(int, printed);
        runTask(f->db().saveLastPollId(saved));
        for (int i = 1; i <= queued; ++i)
            f->queueTicket(QStringLiteral("kitchen"), QStringLiteral("t%1").arg(i));

        f->startAndWait();
        QCOMPARE(f->pollQueries().value(0), query);
        QCOMPARE(runTask(f->db().loadLastPollId()), savedAfter);
        QCOMPARE(f->poller->lastId(), savedAfter);
        QCOMPARE(f->printer->prints.size(), printed);
        QVERIFY(f->poller->isRunning());
        QCOMPARE(f->timer->intervals.last(), 900);
    }

    // A server that numbers its jobs afresh (restored, or the demo's new stand-in) while this
    // terminal keeps the rows and the cursor of the old numbering: the new jobs 1 and 2 are not
    // taken for the old, completed 1 and 2; each prints once and the cursor follows the server.
    // Rows and a cursor saved for another restaurant are set aside the same way, while a cursor
    // saved before cursors were kept per restaurant still counts.
    void theServersNumberingIsFollowed_data()
    {
        QTest::addColumn<QString>("saved"); // "restored", "other restaurant", "old version"
        QTest::addColumn<QStringList>("queries");
        QTest::addColumn<QStringList>("printed");
        QTest::newRow("restored server") << QStringLiteral("restored")
                                         << QStringList{QStringLiteral("since_id=40"), QString()}
                                         << QStringList{QStringLiteral("n1"), QStringLiteral("n2")};
        QTest::newRow("other restaurant") << QStringLiteral("other restaurant") << QStringList{QString()}
                                          << QStringList{QStringLiteral("n1"), QStringLiteral("n2")};
        QTest::newRow("cursor of an older version") << QStringLiteral("old version")
                                                    << QStringList{QStringLiteral("since_id=1")}
                                                    << QStringList{QStringLiteral("n2")};
    }
    void theServersNumberingIsFollowed()
    {
        QFETCH(QString, saved);
        QFETCH(QStringList, queries);
        QFETCH(QStringList, printed);
        f->bind(std::nullopt);
        PosPreferences &prefs = f->temp.prefs();
        // The jobs this terminal printed: 1 and 2 of the old numbering, or 1 under the old key.
        const QStringList done = saved == QLatin1String("old version") ? QStringList{QStringLiteral("1")}
                                                                       : QStringList{QStringLiteral("1"), QStringLiteral("2")};
        for (const QString &id : done) {
            runTask(f->db().upsertPrintJob(id, QStringLiteral("kitchen"), PrintQueueFixture::ticketPayload("old")));
            runTask(f->db().markPrintJobAcked(id));
        }
        if (saved == QLatin1String("restored")) {
            runTask(f->db().saveLastPollId(40));
        } else if (saved == QLatin1String("other restaurant")) {
            prefs.setInt(PosLocalDatabase::lastPollIdKey, 2);
            prefs.setInt(PosLocalDatabase::lastPollRestaurantKey, f->restaurant.id() + 1);
        } else {
            prefs.setInt(PosLocalDatabase::lastPollIdKey, 1);
        }
        const qint64 n1 = f->queueTicket(QStringLiteral("kitchen"), QStringLiteral("n1"));
        const qint64 n2 = f->queueTicket(QStringLiteral("kitchen"), QStringLiteral("n2"));
        QCOMPARE(n1, 1);
        QCOMPARE(n2, 2);

        f->startAndWait();
        QCOMPARE(f->pollQueries(), queries);
        QCOMPARE(f->printer->markers(), printed);
        QCOMPARE(f->poller->lastId(), n2);
        QCOMPARE(runTask(f->db().loadLastPollId()), n2);
        QCOMPARE(f->rowStatus(n2), QStringLiteral("acked"));
        QCOMPARE(f->restaurant.printJobAckCount(n2), 1);
        // Kept for this restaurant, beside the shared key older versions read.
        QCOMPARE(prefs.getInt(PosLocalDatabase::restaurantLastPollIdPrefix + QString::number(f->restaurant.id())), n2);
        QCOMPARE(prefs.getInt(PosLocalDatabase::lastPollIdKey), n2);
        QCOMPARE(prefs.getInt(PosLocalDatabase::lastPollRestaurantKey), f->restaurant.id());

        // The next jobs print at the next poll, once.
        const qint64 n3 = f->queueTicket(QStringLiteral("kitchen"), QStringLiteral("n3"));
        f->timedPoll();
        QCOMPARE(f->pollQueries().last(), QStringLiteral("since_id=2"));
        QCOMPARE(f->printer->markers(), printed + QStringList{QStringLiteral("n3")});
        QCOMPARE(f->poller->lastId(), n3);
    }

    // Every kind of job: tickets and receipts print once and are acknowledged, other kinds and a
    // receipt without an order are acknowledged without printing.
    void eachKindIsHandled_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<Json>("payload");
        QTest::addColumn<QString>("printed");
        QTest::addColumn<QString>("receiptLang");

        QTest::newRow("kitchen") << "kitchen" << PrintQueueFixture::ticketPayload("k") << "k" << QString();
        QTest::newRow("void") << "void" << PrintQueueFixture::ticketPayload("v", Json{{"is_cancel", true}}) << "v" << QString();
        QTest::newRow("receipt") << "receipt" << Json{{"order_id", "ORDER"}, {"receipt_lang", "en"}} << "order:" << "en";
        QTest::newRow("receipt, currency") << "receipt"
                                           << Json{{"order_id", "ORDER"}, {"receipt_lang", "ku"}, {"settle_currency", "USD"}}
                                           << "order:" << "ku";
        QTest::newRow("receipt in the interface language") << "receipt" << Json{{"order_id", "ORDER"}} << "order:" << "tr";
        QTest::newRow("receipt without an order") << "receipt" << Json{{"receipt_lang", "en"}} << QString() << QString();
        QTest::newRow("unknown kind") << "label" << Json{{"marker", "l"}} << QString() << QString();
        QTest::newRow("no kind, no payload") << QString() << Json() << QString() << QString();
    }
    void eachKindIsHandled()
    {
        QFETCH(QString, kind);
        QFETCH(Json, payload);
        QFETCH(QString, printed);
        QFETCH(QString, receiptLang);
        runTask(PosLocaleController::load());
        runTask(PosLocaleController::instance().setLocale(PosLocale::tr));
        const qint64 orderId = f->openOrder();
        if (payload.contains("order_id"))
            payload["order_id"] = orderId;
        if (printed == QLatin1String("order:"))
            printed += QString::number(orderId);
        const qint64 id = payload.is_null() ? f->restaurant.queueRawPrintJob(Json{{"id", 1}})
                                            : f->restaurant.queuePrintJob(kind, payload);

        f->startAndWait();
        QCOMPARE(f->printer->markers(), printed.isEmpty() ? QStringList() : QStringList{printed});
        QCOMPARE(f->restaurant.printJobStatus(id), QStringLiteral("acked"));
        QCOMPARE(f->rowStatus(id), QStringLiteral("acked"));
        const auto receipts = f->server.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/pos/orders/%1/receipt").arg(orderId));
        QCOMPARE(receipts.size(), receiptLang.isEmpty() ? 0 : 1);
        if (!receiptLang.isEmpty()) {
            QCOMPARE(receipts.first().queryValue(QStringLiteral("lang")), receiptLang);
            QCOMPARE(receipts.first().queryValue(QStringLiteral("settle_currency")),
                     QString::fromStdString(payload.value("settle_currency", std::string())));
        }
    }

    // A receipt job fails when its order id is no number, or when it names no language and the
    // interface language is not loaded yet; the failure is recorded and reported, the job stays.
    // The log names the error's class as it is written in the code.
    void aReceiptThatCannotBeFetchedFails_data()
    {
        QTest::addColumn<Json>("payload");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("type");
        QTest::newRow("order id as text") << Json{{"order_id", "12"}, {"receipt_lang", "en"}} << "\"order_id\" should be"
                                          << "PosJsonTypeError";
        QTest::newRow("no language yet") << Json{{"order_id", 1001}} << "PosLocaleController not initialized"
                                         << "std::logic_error";
        QTest::newRow("unknown order") << Json{{"order_id", 999}, {"receipt_lang", "en"}} << "" << "PosApiException";
    }
    void aReceiptThatCannotBeFetchedFails()
    {
        QFETCH(Json, payload);
        QFETCH(QString, error);
        QFETCH(QString, type);
        f->openOrder();
        const qint64 id = f->restaurant.queuePrintJob(QStringLiteral("receipt"), payload);
        LogCapture log;
        f->startAndWait();
        QVERIFY(f->printer->prints.isEmpty());
        QCOMPARE(f->rowStatus(id), QStringLiteral("pending"));
        QCOMPARE(f->rowRetries(id), 1);
        QCOMPARE(f->restaurant.printJobStatus(id), QStringLiteral("failed"));
        QCOMPARE(f->restaurant.printJobFailureCount(id), 1);
        const QStringList failures = log.linesStartingWith(QStringLiteral("PosPrintQueuePoller job %1 failed: ").arg(id));
        QCOMPARE(failures.size(), 1);
        QVERIFY2(failures.first().contains(error), qPrintable(failures.first()));
        QCOMPARE(failures.first().section(QLatin1Char('\n'), 1), type);
    }

    // A receipt's order id is read by the one rule of ids: 5.5 names no order, so the job fails
    // rather than printing the receipt of order 5.
    void aReceiptOfAnOrderIdThatIsNotWholeFails()
    {
        const qint64 orderId = f->openOrder();
        const qint64 id = f->restaurant.queuePrintJob(QStringLiteral("receipt"),
                                                      Json{{"order_id", double(orderId) + 0.5}, {"receipt_lang", "en"}});
        LogCapture log;
        f->startAndWait();
        QVERIFY(f->printer->prints.isEmpty());
        QCOMPARE(f->rowStatus(id), QStringLiteral("pending"));
        QCOMPARE(f->restaurant.printJobStatus(id), QStringLiteral("failed"));
        const QStringList failures = log.linesStartingWith(QStringLiteral("PosPrintQueuePoller job %1 failed: ").arg(id));
        QCOMPARE(failures.size(), 1);
        QVERIFY2(failures.first().contains(QStringLiteral("\"order_id\" should be")), qPrintable(failures.first()));
    }

    // Jobs that cannot be read are passed over (a readable id is reported failed); the jobs
    // behind them print and the cursor moves past all of them.
    void anUnreadableJobDoesNotHoldUpTheQueue()
    {
        const qint64 first = f->queueTicket(QStringLiteral("kitchen"), QStringLiteral("before"));
        const qint64 textId = f->restaurant.queueRawPrintJob(Json{{"id", "x7"}, {"kind", "kitchen"}, {"payload", Json::object()}});
        const qint64 notObject = f->restaurant.queueRawPrintJob(Json("job"));
        const qint64 noId = f->restaurant.queueRawPrintJob(Json{{"kind", "kitchen"}});
        const qint64 badPayload = f->restaurant.queuePrintJob(QStringLiteral("kitchen"), Json::array({1, 2}));
        const qint64 last = f->queueTicket(QStringLiteral("void"), QStringLiteral("after"));

        f->startAndWait();
        QCOMPARE(f->printer->markers(), (QStringList{QStringLiteral("before"), QStringLiteral("after")}));
        QCOMPARE(f->restaurant.printJobStatus(first), QStringLiteral("acked"));
        QCOMPARE(f->restaurant.printJobStatus(last), QStringLiteral("acked"));
        QCOMPARE(f->restaurant.printJobFailureCount(badPayload), 1);
        QCOMPARE(f->rowStatus(badPayload), QString());
        for (qint64 id : {textId, notObject, noId})
            QCOMPARE(f->restaurant.printJobFailureCount(id), 0);
        QCOMPARE(runTask(f->db().loadLastPollId()), last);
    }

    // An answer whose cursor is not a number ends the poll before any job: nothing is printed or
    // skipped, and the next good answer prints the jobs.
    void aCursorThatIsNoNumberEndsThePoll()
    {
        f->queueTicket(QStringLiteral("kitchen"), QStringLiteral("k1"));
        f->server.setFault(QStringLiteral("GET"), PrintQueueFixture::pollPath,
                           standin::Response::json(Json{{"last_id", "seven"},
                                                        {"jobs", Json::array({Json{{"id", 1}, {"kind", "kitchen"}}})}}),
                           1);
        LogCapture log;
        f->startAndWait();
        QVERIFY(f->printer->prints.isEmpty());
        QCOMPARE(runTask(f->db().loadLastPollId()), 0);
        QCOMPARE(log.linesStartingWith(QStringLiteral("PosPrintQueuePoller poll failed: ")).size(), 1);
        QCOMPARE(log.linesStartingWith(QStringLiteral("POLL_ERROR: ")).size(), 1);
        f->timedPoll();
        QCOMPARE(f->printer->markers(), QStringList{QStringLiteral("k1")});
    }

    // A recovery row that cannot be written ends the poll: no job of that answer is lost, since
    // the cursor stays where it was and the server hands the jobs out again.
    void aFailedRowWriteSkipsNoJob()
    {
        f->queueTicket(QStringLiteral("kitchen"), QStringLiteral("k1"));
        f->queueTicket(QStringLiteral("kitchen"), QStringLiteral("k2"));
        runTask(f->db().database());
        SqlInspector sql(f->temp.path());
        sql.exec(QStringLiteral("ALTER TABLE print_job_recovery RENAME TO print_job_recovery_away"));
        f->startAndWait();
        QVERIFY(f->printer->prints.isEmpty());
        QCOMPARE(runTask(f->db().loadLastPollId()), 0);
        QVERIFY(f->poller->isRunning());

        sql.exec(QStringLiteral("ALTER TABLE print_job_recovery_away RENAME TO print_job_recovery"));
        f->timedPoll();
        QCOMPARE(f->printer->markers(), (QStringList{QStringLiteral("k1"), QStringLiteral("k2")}));
        QCOMPARE(runTask(f->db().loadLastPollId()), 2);
    }

    // A job that comes twice in one answer prints once; the second copy is only acknowledged
    // again. A job this terminal completed before is only acknowledged again when a server that
    // follows its cursor alone hands it out once more.
    void aCompletedJobIsOnlyAcknowledgedAgain()
    {
        const qint64 id = f->queueTicket(QStringLiteral("kitchen"), QStringLiteral("k1"));
        f->restaurant.queueRawPrintJob(Json{{"id", id}, {"kind", "kitchen"}, {"payload", Json{{"marker", "k1-copy"}}}});
        f->startAndWait();
        QCOMPARE(f->printer->markers(), QStringList{QStringLiteral("k1")});
        QTRY_COMPARE(f->restaurant.printJobAckCount(id), 2);

        // A restart with the cursor lost: the job is known by its acknowledged row.
        f->restaurant.setPrintQueueCursorMode(true);
        f->temp.prefs().setInt(PosLocalDatabase::lastPollIdKey, 0);
        ManualPollTimer *timer = nullptr;
        auto restarted = f->newPoller(nullptr, &timer);
        f->startAndWait(*restarted);
        QCOMPARE(f->printer->markers(), QStringList{QStringLiteral("k1")});
        QTRY_COMPARE(f->restaurant.printJobAckCount(id), 4);
    }

    // The print agent and the main window share the recovery rows but not their sets: a job the
    // one printed is never printed by the other, even from a cursor that lags behind.
    void aJobAcknowledgedByTheOtherProcessIsNotPrinted()
    {
        f->restaurant.setPrintQueueCursorMode(true);
        const auto agentDb = f->temp.openAnother();
        ManualPollTimer *agentTimer = nullptr;
        auto agent = f->newPoller(agentDb.get(), &agentTimer);
        f->startAndWait(*agent, true);
        QVERIFY(f->printer->prints.isEmpty());

        runTask(PosLocaleController::load());
        const qint64 orderId = f->openOrder();
        const qint64 id = f->restaurant.queuePrintJob(QStringLiteral("receipt"), Json{{"order_id", orderId}});
        f->startAndWait();
        const QString receipt = QStringLiteral("order:%1").arg(orderId);
        QCOMPARE(f->printer->markers(), QStringList{receipt});
        // The main window is killed before its cursor reached the disk.
        f->temp.prefs().setInt(PosLocalDatabase::lastPollIdKey, 0);

        // Its heartbeat ages and the agent takes over, from the old cursor.
        f->now = f->now.addSecs(13);
        QSignalSpy agentPolled(agent.get(), &PosPrintQueuePoller::pollFinished);
        agentTimer->fire();
        QVERIFY(agentPolled.wait(10000));
        QCOMPARE(f->pollQueries().last(), QString());
        QCOMPARE(f->printer->markers(), QStringList{receipt});
        QCOMPARE(f->rowStatus(id), QStringLiteral("acked"));
        QTRY_COMPARE(f->restaurant.printJobAckCount(id), 2);
    }

    // Before each poll the agent takes the larger of its cursor and the shared one, so that it
    // does not walk again through jobs the main window handled.
    void theAgentFollowsTheSharedCursor()
    {
        f->startAndWait(true);
        QCOMPARE(f->pollQueries(), QStringList{QString()});
        // Ten jobs the main window printed meanwhile.
        for (int i = 1; i <= 10; ++i)
            f->restaurant.ackPrintJob(f->queueTicket(QStringLiteral("kitchen"), QStringLiteral("t%1").arg(i)));
        runTask(f->db().saveLastPollId(10));
        f->timedPoll();
        QCOMPARE(f->pollQueries().last(), QStringLiteral("since_id=10"));
    }

    // In agent mode a fresh main-window heartbeat keeps the poll from sending anything or
    // writing the agent's heartbeat; once it is stale the agent polls.
    void anIdleAgentSendsNothing()
    {
        f->stations->touchFullAppHeartbeat();
        f->queueTicket(QStringLiteral("kitchen"), QStringLiteral("k1"));
        f->startAndWait(true);
        f->now = f->now.addMSecs(11900);
        f->timedPoll();
        QCOMPARE(f->pollCount(), 0);
        QVERIFY(!QFile::exists(QDir(f->heartbeatDir.path()).filePath(PosPrintStationCoordinator::agentHeartbeatFile)));
        QVERIFY(f->printer->prints.isEmpty());
        QVERIFY(f->poller->isRunning());

        f->now = f->now.addMSecs(100);
        f->timedPoll();
        QCOMPARE(f->pollCount(), 1);
        QVERIFY(f->stations->isFresh(PosPrintStationCoordinator::agentHeartbeatFile));
        QCOMPARE(f->printer->markers(), QStringList{QStringLiteral("k1")});
    }

    // The main window's poller writes its own heartbeat at every poll.
    void theMainWindowKeepsItsHeartbeat()
    {
        f->startAndWait();
        QVERIFY(f->stations->isFullAppActive());
        f->now = f->now.addSecs(30);
        QVERIFY(!f->stations->isFullAppActive());
        f->timedPoll();
        QVERIFY(f->stations->isFullAppActive());
        QVERIFY(!f->stations->isFresh(PosPrintStationCoordinator::agentHeartbeatFile));
    }

    // A pollNow while a timed poll runs returns at once; two while a pollNow runs add exactly one
    // poll to the first caller's loop; an empty queue is polled once.
    void pollsNeverOverlap()
    {
        f->startAndWait();
        QCOMPARE(f->pollCount(), 1);

        f->server.setFault(QStringLiteral("GET"), PrintQueueFixture::pollPath, standin::Response::held(), 1);
        QSignalSpy held(&f->server, &standin::Server::requestHeld);
        QSignalSpy finished(f->poller.get(), &PosPrintQueuePoller::pollFinished);
        f->timer->fire();
        QVERIFY(held.wait(10000));
        bool secondDone = false;
        auto second = [&]() -> QCoro::Task<void> {
            co_await f->poller->pollNow();
            secondDone = true;
        };
        second();
        QVERIFY(secondDone);
        f->server.releaseHeld();
        QVERIFY(finished.wait(10000));
        QCOMPARE(f->pollCount(), 2);

        f->server.setFault(QStringLiteral("GET"), PrintQueueFixture::pollPath, standin::Response::held(), 1);
        bool firstDone = false;
        auto first = [&]() -> QCoro::Task<void> {
            co_await f->poller->pollNow();
            firstDone = true;
        };
        first();
        QVERIFY(held.wait(10000));
        runTask(f->poller->pollNow());
        runTask(f->poller->pollNow());
        f->server.releaseHeld();
        QTRY_VERIFY(firstDone);
        QCOMPARE(f->pollCount(), 4);

        runTask(f->poller->pollNow());
        QCOMPARE(f->pollCount(), 5);
    }

    // A poll turned away by the lock is tried again once the lock is free, not in a loop that
    // would keep the holder from ever finishing.
    void aPollTurnedAwayByTheLockWaitsForIt()
    {
        f->startAndWait();
        f->queueTicket(QStringLiteral("kitchen"), QStringLiteral("k1"));
        TestGate gate;
        auto holder = [&]() -> QCoro::Task<void> {
            co_await f->lock.runExclusive([&]() -> QCoro::Task<void> { co_await qCoro(&gate, &TestGate::opened); });
        };
        holder();
        bool done = false;
        auto poll = [&]() -> QCoro::Task<void> {
            co_await f->poller->pollNow();
            done = true;
        };
        poll();
        QVERIFY(!done);
        QCOMPARE(f->pollCount(), 1);
        gate.open();
        QTRY_VERIFY(done);
        QCOMPARE(f->pollCount(), 2);
        QCOMPARE(f->printer->markers(), QStringList{QStringLiteral("k1")});
    }

    // A stop during a timed poll leaves no timer once that poll has ended; pollNow still polls.
    void aStopDuringATimedPollLeavesNoTimer()
    {
        f->startAndWait();
        f->server.setFault(QStringLiteral("GET"), PrintQueueFixture::pollPath, standin::Response::held(), 1);
        QSignalSpy held(&f->server, &standin::Server::requestHeld);
        QSignalSpy finished(f->poller.get(), &PosPrintQueuePoller::pollFinished);
        f->timer->fire();
        QVERIFY(held.wait(10000));
        f->poller->stop();
        QVERIFY(!f->poller->isRunning());
        f->server.releaseHeld();
        QVERIFY(finished.wait(10000));
        QVERIFY(!f->timer->isActive());
        QVERIFY(!f->poller->isRunning());

        f->queueTicket(QStringLiteral("kitchen"), QStringLiteral("k1"));
        f->pollNow();
        QCOMPARE(f->printer->markers(), QStringList{QStringLiteral("k1")});
        QVERIFY(!f->timer->isActive());
    }

    // A failed print is recorded in its row and reported; the next time the server hands the job
    // out, a ticket is known by its fingerprint and only acknowledged, a receipt prints again.
    void aFailedAcknowledgementPrintsTicketsOnceAndReceiptsAgain()
    {
        runTask(PosLocaleController::load());
        const qint64 orderId = f->openOrder();
        const qint64 ticket = f->queueTicket(QStringLiteral("kitchen"), QStringLiteral("k1"));
        const qint64 receipt =
            f->restaurant.queuePrintJob(QStringLiteral("receipt"), Json{{"order_id", orderId}, {"receipt_lang", "ar"}});
        f->server.setFault(QStringLiteral("POST"), PrintQueueFixture::ackPattern, standin::Response::json(Json{{"message", "busy"}}, 503), 2);
        f->startAndWait();
        const QString receiptMarker = QStringLiteral("order:%1").arg(orderId);
        QCOMPARE(f->printer->markers(), (QStringList{QStringLiteral("k1"), receiptMarker}));
        for (qint64 id : {ticket, receipt}) {
            QCOMPARE(f->rowStatus(id), QStringLiteral("pending"));
            QCOMPARE(f->rowRetries(id), 1);
            QCOMPARE(f->restaurant.printJobStatus(id), QStringLiteral("failed"));
        }

        // The stand-in hands out jobs it has not seen acknowledged, below the cursor too.
        f->temp.prefs().setInt(PosLocalDatabase::lastPollIdKey, 0);
        f->poller->stop();
        f->startAndWait();
        QCOMPARE(f->printer->markers(), (QStringList{QStringLiteral("k1"), receiptMarker, receiptMarker}));
        QCOMPARE(f->restaurant.printJobStatus(ticket), QStringLiteral("acked"));
        QCOMPARE(f->restaurant.printJobStatus(receipt), QStringLiteral("acked"));
        QCOMPARE(f->rowStatus(ticket), QStringLiteral("acked"));
    }

    // Rows left pending by failures are retried at the next start-up after a wait that doubles
    // with every failure; rows that failed eight times or are over a day old stay in the table
    // unprinted.
    void recoveryWaitsByFailures_data()
    {
        QTest::addColumn<int>("retries");
        QTest::addColumn<int>("ageHours");
        QTest::addColumn<int>("waitSeconds"); // -1: not retried
        QTest::newRow("new row") << 0 << 0 << 0;
        QTest::newRow("one failure") << 1 << 0 << 2;
        QTest::newRow("three failures") << 3 << 0 << 8;
        QTest::newRow("seven failures") << 7 << 0 << 128;
        QTest::newRow("eight failures") << 8 << 0 << -1;
        QTest::newRow("twelve failures") << 12 << 0 << -1;
        QTest::newRow("23 hours old") << 2 << 23 << 4;
        QTest::newRow("25 hours old") << 0 << 25 << -1;
    }
    void recoveryWaitsByFailures()
    {
        QFETCH(int, retries);
        QFETCH(int, ageHours);
        QFETCH(int, waitSeconds);
        // The server has the job as acknowledged: only the recovery pass can print it.
        const qint64 id = f->queueTicket(QStringLiteral("kitchen"), QStringLiteral("r1"));
        f->restaurant.ackPrintJob(id);
        f->db().setClock([this, ageHours] { return f->now.addSecs(-3600 * ageHours); });
        runTask(f->db().upsertPrintJob(QString::number(id), QStringLiteral("kitchen"), PrintQueueFixture::ticketPayload("r1")));
        for (int i = 0; i < retries; ++i)
            runTask(f->db().markPrintJobFailed(QString::number(id), QStringLiteral("paper out")));

        f->startAndWait();
        if (waitSeconds < 0) {
            QVERIFY(f->delays.isEmpty());
            QVERIFY(f->printer->prints.isEmpty());
            QCOMPARE(f->rowStatus(id), QStringLiteral("pending"));
            QCOMPARE(f->rowRetries(id), retries);
            return;
        }
        QCOMPARE(f->delays, waitSeconds ? QList<std::chrono::milliseconds>{std::chrono::seconds(waitSeconds)}
                                        : QList<std::chrono::milliseconds>{});
        QCOMPARE(f->printer->markers(), QStringList{QStringLiteral("r1")});
        QCOMPARE(f->rowStatus(id), QStringLiteral("acked"));
        QCOMPARE(f->restaurant.printJobAckCount(id), 2);
    }

    // The start-up polls and arms the timer first; the recovery pass waits beside the timed polls,
    // and a job a poll took meanwhile is not printed again by the pass.
    void recoveryRunsBesideTheTimedPolls()
    {
        const qint64 old = f->queueTicket(QStringLiteral("kitchen"), QStringLiteral("old"));
        runTask(f->db().upsertPrintJob(QString::number(old), QStringLiteral("kitchen"), PrintQueueFixture::ticketPayload("old")));
        runTask(f->db().markPrintJobFailed(QString::number(old), QStringLiteral("paper out")));
        runTask(f->db().saveLastPollId(old));
        f->restaurant.failPrintJob(old);
        f->holdDelays = true;

        f->startAndWait(false, false);
        QCOMPARE(f->delays, QList<std::chrono::milliseconds>{2s});
        QVERIFY(f->poller->isRunning());
        f->queueTicket(QStringLiteral("kitchen"), QStringLiteral("new"));
        f->timedPoll();
        QCOMPARE(f->printer->markers(), QStringList{QStringLiteral("new")});

        QSignalSpy recovered(f->poller.get(), &PosPrintQueuePoller::recoveryFinished);
        f->releaseDelays();
        QVERIFY(recovered.wait(10000));
        QCOMPARE(f->printer->markers(), (QStringList{QStringLiteral("new"), QStringLiteral("old")}));
        QCOMPARE(f->rowStatus(old), QStringLiteral("acked"));
    }

    // A start-up while a poll is printing a job waits for that poll before it forgets the jobs in
    // hand; else its recovery pass would print the job a second time. The main window's heartbeat
    // says that its loop runs only while it does, not while the next start-up waits: the print
    // agent prints meanwhile.
    void aStartUpWaitsForTheRunningPoll()
    {
        runTask(PosLocaleController::load());
        f->startAndWait();
        QVERIFY(f->timers.heartbeat->isActive());
        const qint64 orderId = f->openOrder();
        const qint64 id = f->restaurant.queuePrintJob(QStringLiteral("receipt"), Json{{"order_id", orderId}});
        f->printer->hold = true;
        QSignalSpy printing(f->printer.get(), &RecordingJobPrinter::printStarted);
        f->timer->fire();
        QVERIFY(printing.wait(10000));
        QCOMPARE(f->rowStatus(id), QStringLiteral("pending"));

        // Signed in again: a new facade and use cases.
        QSignalSpy started(f->poller.get(), &PosPrintQueuePoller::started);
        QSignalSpy recovered(f->poller.get(), &PosPrintQueuePoller::recoveryFinished);
        f->poller->start(f->newRepositories());
        QVERIFY(!f->poller->isRunning());
        QVERIFY(!f->timers.heartbeat->isActive());
        f->now = f->now.addSecs(12);
        QVERIFY(!f->stations->isFullAppActive());
        f->printer->hold = false;
        f->printer->release();
        QVERIFY(recovered.wait(10000));
        QCOMPARE(started.count(), 1);
        QVERIFY(f->timers.heartbeat->isActive());
        QVERIFY(f->stations->isFullAppActive());
        QCOMPARE(f->printer->markers(), QStringList{QStringLiteral("order:%1").arg(orderId)});
        QCOMPARE(f->rowStatus(id), QStringLiteral("acked"));
    }
};

POS_TEST(TestPrintQueuePoller)

#include "test_print_queue_poller.moc"

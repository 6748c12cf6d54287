// Jobs that fail are retried while the loop runs, and the main window and the print agent never
// print one job both: the poller against the stand-in over loopback, with real database files
// (one connection per process) and one heartbeat folder.
#include "print_queue_fixture.h"
#include "l10n/pos_locale_controller.h"
#include "support/async_test.h"
#include "support/test_metatypes.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

// The poller of a second process: its own database connection, "print_queue" lock, print
// backend and timers, over the fixture's stand-in, heartbeat folder and clock.
struct OtherProcess
{
    std::unique_ptr<PosLocalDatabase> db;
    PosPollLock lock{QStringLiteral("print_queue")};
    std::shared_ptr<RecordingJobPrinter> printer = std::make_shared<RecordingJobPrinter>();
    PrintQueueFixture::PollerTimers timers;
    std::unique_ptr<PosPrintQueuePoller> poller;

    explicit OtherProcess(PrintQueueFixture &f)
        : db(f.temp.openAnother())
    {
        poller = f.newPoller(PrintQueueFixture::PollerParts{db.get(), false, &lock, printer}, &timers);
    }
    ~OtherProcess() { poller.reset(); }

    void timedPoll()
    {
        QSignalSpy finished(poller.get(), &PosPrintQueuePoller::pollFinished);
        QVERIFY(timers.poll->fire());
        QVERIFY(finished.count() > 0 || finished.wait(10000));
    }
};

void fireRecovery(PosPrintQueuePoller &poller, ManualPollTimer *timer)
{
    QSignalSpy recovered(&poller, &PosPrintQueuePoller::recoveryFinished);
    QVERIFY(timer && timer->fire());
    QVERIFY(recovered.count() > 0 || recovered.wait(10000));
}

} // namespace

class TestPrintQueueRetries : public QObject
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

    // A kitchen or void ticket that fails to print is named (station and table) once, and printed
    // by a timed recovery pass once the printer is back, without a restart; the passes go on
    // every 30 s and print nothing twice.
    void aFailedTicketIsRetriedWhileTheLoopRuns_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<Json>("extra");
        QTest::addColumn<QString>("station");
        QTest::addColumn<QString>("table");
        QTest::newRow("kitchen ticket") << QStringLiteral("kitchen")
                                        << Json{{"station_label", "Grill"}, {"table_label", "طاولة 5"}}
                                        << QStringLiteral("Grill") << QStringLiteral("5");
        QTest::newRow("void ticket, station key only") << QStringLiteral("void")
                                                       << Json{{"station_label", "  "}, {"station", "bar"}, {"is_cancel", true}}
                                                       << QStringLiteral("bar") << QStringLiteral("3");
    }
    void aFailedTicketIsRetriedWhileTheLoopRuns()
    {
        QFETCH(QString, kind);
        QFETCH(Json, extra);
        QFETCH(QString, station);
        QFETCH(QString, table);
        const qint64 id = f->queueTicket(kind, QStringLiteral("t1"), extra);
        f->printer->failing << QStringLiteral("t1");
        QSignalSpy failed(f->poller.get(), &PosPrintQueuePoller::ticketFailed);
        f->startAndWait();
        QCOMPARE(f->printer->attempts, QStringList{QStringLiteral("t1")});
        QCOMPARE(failed.size(), 1);
        const auto ticket = failed.first().first().value<PosUnprintedTicket>();
        QCOMPARE(ticket.jobId, QString::number(id));
        QCOMPARE(ticket.isVoid, kind == QLatin1String("void"));
        QCOMPARE(ticket.station, station);
        QCOMPARE(ticket.table, table);
        QCOMPARE(f->rowStatus(id), QStringLiteral("pending"));
        QCOMPARE(f->rowRetries(id), 1);

        // The printer is back: the next pass prints it after the wait of one failure.
        f->printer->failing.clear();
        QCOMPARE(f->timers.recovery->intervals.last(), qint64(30000));
        fireRecovery(*f->poller, f->timers.recovery);
        QCOMPARE(f->delays, QList<std::chrono::milliseconds>{2s});
        QCOMPARE(f->printer->markers(), QStringList{QStringLiteral("t1")});
        QCOMPARE(f->rowStatus(id), QStringLiteral("acked"));
        QCOMPARE(f->restaurant.printJobStatus(id), QStringLiteral("acked"));

        fireRecovery(*f->poller, f->timers.recovery);
        f->timedPoll();
        QCOMPARE(f->printer->markers(), QStringList{QStringLiteral("t1")});
        QCOMPARE(failed.size(), 1);
        QVERIFY(f->timers.recovery->isActive());
    }

    // A retry that keeps failing raises the row's count up to the limit and then stops; a stop
    // leaves no pass armed.
    void retriesStopAtTheLimit()
    {
        const qint64 id = f->queueTicket(QStringLiteral("kitchen"), QStringLiteral("t1"));
        f->printer->failing << QStringLiteral("t1");
        f->startAndWait();
        for (int retries = 1; retries < PosPrintQueuePoller::recoveryRetryLimit; ++retries)
            fireRecovery(*f->poller, f->timers.recovery);
        QCOMPARE(f->rowRetries(id), PosPrintQueuePoller::recoveryRetryLimit);
        QCOMPARE(f->printer->attempts.size(), PosPrintQueuePoller::recoveryRetryLimit);
        fireRecovery(*f->poller, f->timers.recovery);
        QCOMPARE(f->printer->attempts.size(), PosPrintQueuePoller::recoveryRetryLimit);

        f->poller->stop();
        QVERIFY(!f->timers.recovery->isActive());
    }

    // Only a failed print is announced: a receipt that fails, or a ticket whose acknowledgement
    // failed after it printed, is not. A receipt printed whose acknowledgement failed is only
    // acknowledged by the retry, not printed a second time.
    void onlyTicketsThatDidNotPrintAreAnnounced()
    {
        runTask(PosLocaleController::load());
        const qint64 orderId = f->openOrder();
        const qint64 ticket = f->queueTicket(QStringLiteral("kitchen"), QStringLiteral("k1"));
        const qint64 receipt = f->restaurant.queuePrintJob(QStringLiteral("receipt"), Json{{"order_id", orderId}});
        f->server.setFault(QStringLiteral("POST"), PrintQueueFixture::ackPattern,
                           standin::Response::json(Json{{"message", "busy"}}, 503), 2);
        QSignalSpy failed(f->poller.get(), &PosPrintQueuePoller::ticketFailed);
        f->startAndWait();
        const QString receiptMarker = QStringLiteral("order:%1").arg(orderId);
        QCOMPARE(f->printer->markers(), (QStringList{QStringLiteral("k1"), receiptMarker}));
        QCOMPARE(f->rowRetries(ticket), 1);
        QCOMPARE(f->rowRetries(receipt), 1);
        QVERIFY(failed.isEmpty());

        fireRecovery(*f->poller, f->timers.recovery);
        QCOMPARE(f->printer->markers(), (QStringList{QStringLiteral("k1"), receiptMarker}));
        QCOMPARE(f->rowStatus(ticket), QStringLiteral("acked"));
        QCOMPARE(f->rowStatus(receipt), QStringLiteral("acked"));
        QCOMPARE(f->restaurant.printJobStatus(receipt), QStringLiteral("acked"));
    }

    // The two-process rig: the main window takes a receipt and its print dialog stays open while
    // the clock runs on; the print agent's timer keeps firing. The main window's heartbeat timer
    // keeps it fresh, so the agent stands aside and sends nothing; where that heartbeat stops (a
    // frozen main window), the agent polls, finds the job marked as being printed by the live
    // main window, and leaves it. Either way the receipt prints once.
    void aJobInTheMainWindowsPrintDialogPrintsOnce_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<bool>("heartbeat");
        QTest::addColumn<bool>("agentPolls");
        QTest::newRow("dialog open 5 s") << 5 << true << false;
        QTest::newRow("dialog open 15 s") << 15 << true << false;
        QTest::newRow("dialog open 60 s") << 60 << true << false;
        QTest::newRow("main window frozen 15 s") << 15 << false << true;
    }
    void aJobInTheMainWindowsPrintDialogPrintsOnce()
    {
        QFETCH(int, seconds);
        QFETCH(bool, heartbeat);
        QFETCH(bool, agentPolls);
        runTask(PosLocaleController::load());
        OtherProcess mainWindow(*f);
        OtherProcess agent(*f);
        f->startAndWait(*mainWindow.poller);
        f->startAndWait(*agent.poller, true);
        const int pollsBefore = f->pollCount();

        const qint64 orderId = f->openOrder();
        const qint64 id = f->restaurant.queuePrintJob(QStringLiteral("receipt"), Json{{"order_id", orderId}});
        mainWindow.printer->hold = true;
        QSignalSpy printing(mainWindow.printer.get(), &RecordingJobPrinter::printStarted);
        QVERIFY(mainWindow.timers.poll->fire());
        QVERIFY(printing.wait(10000));
        const int pollsWhilePrinting = f->pollCount();
        QCOMPARE(pollsWhilePrinting, pollsBefore + 1);

        for (int s = 0; s < seconds; ++s) {
            f->now = f->now.addSecs(1);
            // Its timer's period: every 4 s.
            if (heartbeat && (s + 1) % 4 == 0)
                QVERIFY(mainWindow.timers.heartbeat->fire());
            mainWindow.timers.poll->fire();
            agent.timedPoll();
            if (agent.timers.recovery->isActive())
                fireRecovery(*agent.poller, agent.timers.recovery);
        }
        QCOMPARE(f->pollCount() > pollsWhilePrinting, agentPolls);
        QVERIFY(agent.printer->attempts.isEmpty());
        QCOMPARE(f->rowStatus(id), QStringLiteral("pending"));

        QSignalSpy mainPolled(mainWindow.poller.get(), &PosPrintQueuePoller::pollFinished);
        mainWindow.printer->hold = false;
        mainWindow.printer->release();
        QVERIFY(mainPolled.wait(10000));
        QCOMPARE(mainWindow.printer->markers(), QStringList{QStringLiteral("order:%1").arg(orderId)});
        QCOMPARE(f->rowStatus(id), QStringLiteral("acked"));

        // Nothing of it is printed later, by either process.
        f->now = f->now.addSecs(60);
        agent.timedPoll();
        fireRecovery(*agent.poller, agent.timers.recovery);
        QVERIFY(agent.printer->attempts.isEmpty());
        QCOMPARE(mainWindow.printer->prints.size(), 1);
        QCOMPARE(f->restaurant.printJobAckCount(id), 1);
    }

    // The server numbers its jobs afresh (restored) while one process stands still: the main
    // window frozen while the agent takes the new numbering, or the agent's poll answered only
    // after the main window took it. The late process follows the shared cursor instead of taking
    // the numbering again: it sets aside none of the jobs the other printed, prints none of them
    // a second time, and prints the next job, whose id it had completed in the old numbering.
    // The server hands out every job above the cursor, acknowledged or not. Receipts: this test's
    // two pollers share one process's ticket fingerprints, which would hide a second ticket.
    void aJobPrintsOnceWhenTheServerNumbersAfresh_data()
    {
        QTest::addColumn<bool>("agentTakesIt");
        QTest::newRow("main window frozen, the agent takes the numbering") << true;
        QTest::newRow("agent's poll answered late, the main window takes it") << false;
    }
    void aJobPrintsOnceWhenTheServerNumbersAfresh()
    {
        QFETCH(bool, agentTakesIt);
        f->restaurant.setPrintQueueCursorMode(true);
        OtherProcess mainWindow(*f);
        OtherProcess agent(*f);
        const QStringList old{QStringLiteral("o1"), QStringLiteral("o2"), QStringLiteral("o3")};
        for (const QString &marker : old)
            f->queueTicket(QStringLiteral("kitchen"), marker);
        f->startAndWait(*mainWindow.poller);
        f->startAndWait(*agent.poller, true);
        QCOMPARE(mainWindow.printer->markers(), old);
        QCOMPARE(runTask(f->db().loadLastPollId()), 3);

        f->restaurant.restartPrintNumbering();
        QStringList receipts;
        const auto queueReceipt = [this, &receipts](qint64 table) {
            const qint64 order = f->DataFixture::openOrder(table, {{101, 1.0}});
            receipts << QStringLiteral("order:%1").arg(order);
            return f->restaurant.queuePrintJob(QStringLiteral("receipt"), Json{{"order_id", order}, {"receipt_lang", "en"}});
        };
        QCOMPARE(queueReceipt(4), 1);
        QCOMPARE(queueReceipt(5), 2);
        // The main window's heartbeat goes stale: the agent polls.
        f->now = f->now.addSecs(13);
        if (agentTakesIt) {
            agent.timedPoll();
            QCOMPARE(agent.printer->markers(), receipts);
            QVERIFY(mainWindow.timers.heartbeat->fire());
            mainWindow.timedPoll();
        } else {
            f->server.setFault(QStringLiteral("GET"), PrintQueueFixture::pollPath, standin::Response::held(), 1);
            QSignalSpy held(&f->server, &standin::Server::requestHeld);
            QSignalSpy agentPolled(agent.poller.get(), &PosPrintQueuePoller::pollFinished);
            QVERIFY(agent.timers.poll->fire());
            QVERIFY(held.count() > 0 || held.wait(10000));
            QVERIFY(mainWindow.timers.heartbeat->fire());
            mainWindow.timedPoll();
            QCOMPARE(mainWindow.printer->markers(), old + receipts);
            f->server.releaseHeld();
            QVERIFY(agentPolled.wait(10000));
        }
        QCOMPARE(runTask(f->db().loadLastPollId()), 2);
        QCOMPARE(f->rowStatus(1), QStringLiteral("acked"));
        QCOMPARE(f->rowStatus(2), QStringLiteral("acked"));

        // The main window prints on; the agent stands aside.
        const qint64 next = queueReceipt(6);
        QCOMPARE(next, 3);
        mainWindow.timedPoll();
        agent.timedPoll();
        QVERIFY(mainWindow.printer->markers().contains(receipts.last()));
        QStringList printed = mainWindow.printer->markers() + agent.printer->markers();
        QStringList expected = old + receipts;
        printed.sort();
        expected.sort();
        QCOMPARE(printed, expected);
        QCOMPARE(f->rowStatus(next), QStringLiteral("acked"));
        QCOMPARE(runTask(f->db().loadLastPollId()), next);
        QCOMPARE(mainWindow.poller->lastId(), next);
    }

    // A job marked as being printed by a process that has ended is free again: the other
    // process's recovery prints it. One marked by a live process is left to that process.
    void aJobLeftByAnEndedProcessIsPrintedByTheOther_data()
    {
        QTest::addColumn<bool>("printerAlive");
        QTest::newRow("the printing process ended") << false;
        QTest::newRow("the printing process runs") << true;
    }
    void aJobLeftByAnEndedProcessIsPrintedByTheOther()
    {
        QFETCH(bool, printerAlive);
        const qint64 id = f->queueTicket(QStringLiteral("kitchen"), QStringLiteral("k1"));
        f->restaurant.ackPrintJob(id); // the queue hands it out no more: only the recovery can print it
        {
            auto printing = f->temp.openAnother();
            QCOMPARE(runTask(printing->upsertPrintJob(QString::number(id), QStringLiteral("kitchen"),
                                                      PrintQueueFixture::ticketPayload(QStringLiteral("k1")))),
                     PosLocalDatabase::PrintJobTake::taken);
            if (printerAlive) {
                f->startAndWait();
                fireRecovery(*f->poller, f->timers.recovery);
                QVERIFY(f->printer->prints.isEmpty());
                QCOMPARE(f->rowStatus(id), QStringLiteral("pending"));
                return;
            }
            // Ended as at the end of its process: deleted alone, its connection would stay open
            // until the event-log trim its open started has ended.
            printing->shutdown();
        }
        f->startAndWait();
        QCOMPARE(f->printer->markers(), QStringList{QStringLiteral("k1")});
        QCOMPARE(f->rowStatus(id), QStringLiteral("acked"));
    }
};

POS_TEST(TestPrintQueueRetries)

#include "test_print_queue_retries.moc"

// The whole road of a kitchen ticket: a dispatch on the stand-in queues it, the poller of this
// process fetches it and prints it through the kitchen printer and the printing service on the
// station's queue of a private CUPS scheduler, once.
#include "print_queue_fixture.h"
#include "printing/output/pos_printer_cache.h"
#include "printing/pdf_probe.h"
#include "printing/print_cups_support.h"
#include "printing/print_test_support.h"
#include "support/async_test.h"
#include "support/test_registry.h"

#include <QPointer>
#include <QPrintDialog>
#include <QtTest>

namespace {
constexpr int kDispatchSpoolWaitMs = 20000;

// The kitchen station of the fixture's restaurant prints on the private queue.
void dispatchToKitchenQueue(PrintQueueFixture &f)
{
    Json stations = f.restaurant.printConfig()["stations"];
    for (Json &st : stations)
        if (st["key"] == "kitchen")
            st["printer"] = "Kitchen_Printer";
    f.restaurant.updatePrintConfig(stations, Json::array(), Json::array(), f.restaurant.printConfig()["report_layout"]);
}
} // namespace

class TestPrintQueueDispatch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (const QString missing = readyForCupsPrinting(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
    }

    void aDispatchPrintsItsTicketOnceOnTheStationsQueue()
    {
        PrintQueueFixture f;
        PrivateCups cups;
        const QString failure = cups.start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        RawPrinterListener *kitchen = cups.addRawQueue(QStringLiteral("Kitchen_Printer"));
        RawPrinterListener *bar = cups.addRawQueue(QStringLiteral("Bar"));
        QVERIFY2(kitchen && bar && cups.setDefault(QStringLiteral("Bar")), qPrintable(cups.lastError()));
        PosPrinterCache::clear();

        dispatchToKitchenQueue(f);

        f.openOrder();
        const Json answer = f.restaurant.dispatch(3, std::nullopt, f.owner());
        QCOMPARE(answer["jobs"].size(), size_t(1));
        const qint64 job = answer["jobs"][0]["id"].get<qint64>();

        ManualPollTimer *timer = nullptr;
        auto poller = f.newPoller(nullptr, &timer, true);
        f.startAndWait(*poller);
        QTRY_COMPARE_WITH_TIMEOUT(kitchen->documents().size(), 1, kDispatchSpoolWaitMs);
        QCOMPARE(f.restaurant.printJobStatus(job), QStringLiteral("acked"));
        QCOMPARE(f.rowStatus(job), QStringLiteral("acked"));

        // Later polls print nothing more.
        for (int i = 0; i < 2; ++i) {
            QSignalSpy finished(poller.get(), &PosPrintQueuePoller::pollFinished);
            timer->fire();
            QVERIFY(finished.wait(kDispatchSpoolWaitMs));
        }
        const QList<PrivateCups::Job> jobs = cups.jobs();
        QCOMPARE(jobs.size(), 1);
        QCOMPARE(jobs.first().printer, QStringLiteral("Kitchen_Printer"));
        QCOMPARE(kitchen->documents().size(), 1);
        QVERIFY(bar->documents().isEmpty());
        const QString text = PdfProbe::normalized(PdfProbe::text(kitchen->documents().first()));
        QVERIFY2(text.contains(QStringLiteral("كباب لحم")) && text.contains(QStringLiteral("المطبخ")), qPrintable(text));
        PdfProbe::renderPng(kitchen->documents().first(), QStringLiteral("standin-dispatch-ticket"), 150);
        PosPrinterCache::clear();
    }

    // A server whose ids start again (a restored server; the demo's stand-in on each run) while the
    // terminal keeps what it printed under the old numbering, job 1 among them, and a cursor of 40:
    // the new job 1 is printed on the station's queue, once.
    void aServerNumberingAfreshStillPrints()
    {
        PrintQueueFixture f;
        f.bind(std::nullopt);
        PrivateCups cups;
        const QString failure = cups.start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        RawPrinterListener *kitchen = cups.addRawQueue(QStringLiteral("Kitchen_Printer"));
        QVERIFY2(kitchen, qPrintable(cups.lastError()));
        PosPrinterCache::clear();
        dispatchToKitchenQueue(f);
        for (int id = 1; id <= 3; ++id) {
            runTask(f.db().upsertPrintJob(QString::number(id), QStringLiteral("kitchen"), PrintQueueFixture::ticketPayload("old")));
            runTask(f.db().markPrintJobAcked(QString::number(id)));
        }
        runTask(f.db().saveLastPollId(40));

        // Another table than the test above: a ticket this process printed is known by its content.
        f.DataFixture::openOrder(4, {{201, 1.0}});
        const Json answer = f.restaurant.dispatch(4, std::nullopt, f.owner());
        const qint64 job = answer["jobs"][0]["id"].get<qint64>();
        QCOMPARE(job, 1);
        ManualPollTimer *timer = nullptr;
        auto poller = f.newPoller(nullptr, &timer, true);
        f.startAndWait(*poller);
        QTRY_COMPARE_WITH_TIMEOUT(kitchen->documents().size(), 1, kDispatchSpoolWaitMs);
        QCOMPARE(f.restaurant.printJobStatus(job), QStringLiteral("acked"));
        QCOMPARE(f.restaurant.printJobAckCount(job), 1);
        QCOMPARE(runTask(f.db().loadLastPollId()), job);
        QSignalSpy finished(poller.get(), &PosPrintQueuePoller::pollFinished);
        timer->fire();
        QVERIFY(finished.wait(kDispatchSpoolWaitMs));
        QCOMPARE(cups.jobs().size(), 1);
        PosPrinterCache::clear();
    }

    // A settled table's receipt goes through the print window (the restaurant's layout prints
    // through the dialog), and nobody comes to it: the kitchen tickets queued meanwhile print all
    // the same. A sign-out closes the window unprinted; the receipt waits in its row and is
    // neither acknowledged nor reported as failed. At the next sign-in the queue polls at once,
    // and the receipt's window opens again; printed from it, the receipt is acknowledged once.
    void aPrintWindowHoldsNoTicketAndEndsWithTheRun()
    {
        PrintQueueFixture f;
        PrivateCups cups;
        const QString failure = cups.start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        RawPrinterListener *kitchen = cups.addRawQueue(QStringLiteral("Kitchen_Printer"));
        RawPrinterListener *cashier = cups.addRawQueue(QStringLiteral("Cashier"));
        QVERIFY2(kitchen && cashier, qPrintable(cups.lastError()));
        PosPrinterCache::clear();
        dispatchToKitchenQueue(f);
        PrintQueueFixture::PollerParts parts;
        parts.realPrinters = true;
        PrintQueueFixture::PollerTimers timers;
        auto poller = f.newPoller(parts, &timers);
        f.startAndWait(*poller);
        const auto poll = [&] {
            QSignalSpy finished(poller.get(), &PosPrintQueuePoller::pollFinished);
            QVERIFY(timers.poll->fire());
            QVERIFY(finished.wait(kDispatchSpoolWaitMs));
        };
        const auto dispatchAt = [&f](qint64 table) {
            f.DataFixture::openOrder(table, {{201, 1.0}});
            return f.restaurant.dispatch(table, std::nullopt, f.owner())["jobs"][0]["id"].get<qint64>();
        };

        const qint64 order = f.openOrder();
        const qint64 receipt =
            f.restaurant.queuePrintJob(QStringLiteral("receipt"), Json{{"order_id", order}, {"receipt_lang", "en"}});
        QSignalSpy windowPoll(poller.get(), &PosPrintQueuePoller::pollFinished);
        QVERIFY(timers.poll->fire());
        QPointer<QPrintDialog> window = PrintDialogDriver::waitForDialog();
        QVERIFY(window);
        // The poll that opened it has ended.
        QVERIFY(windowPoll.count() > 0 || windowPoll.wait(kDispatchSpoolWaitMs));

        const qint64 first = dispatchAt(4);
        poll();
        QTRY_COMPARE_WITH_TIMEOUT(kitchen->documents().size(), 1, kDispatchSpoolWaitMs);
        QCOMPARE(f.restaurant.printJobStatus(first), QStringLiteral("acked"));
        // The timed retries leave the receipt to its window.
        QVERIFY(timers.recovery->fire());
        poll();
        QVERIFY(window && window->isVisible());
        QCOMPARE(f.rowStatus(receipt), QStringLiteral("pending"));

        // Signed out.
        poller->stop();
        QTRY_VERIFY(!window || !window->isVisible());
        QVERIFY(!timers.heartbeat->isActive());
        QTRY_COMPARE(f.rowRetries(receipt), 1);
        QCOMPARE(f.rowStatus(receipt), QStringLiteral("pending"));
        QCOMPARE(f.restaurant.printJobFailureCount(receipt), 0);
        QCOMPARE(f.restaurant.printJobAckCount(receipt), 0);

        // Signed in again: a ticket queued meanwhile prints at the start-up's poll.
        const qint64 second = dispatchAt(5);
        QSignalSpy started(poller.get(), &PosPrintQueuePoller::started);
        poller->start(f.newRepositories());
        QVERIFY(started.wait(kDispatchSpoolWaitMs));
        QTRY_COMPARE_WITH_TIMEOUT(kitchen->documents().size(), 2, kDispatchSpoolWaitMs);
        QCOMPARE(f.restaurant.printJobStatus(second), QStringLiteral("acked"));
        QVERIFY(timers.heartbeat->isActive());

        window = PrintDialogDriver::waitForDialog();
        QVERIFY(window);
        QVERIFY(PrintDialogDriver::accept(window, QStringLiteral("Cashier")));
        QTRY_COMPARE_WITH_TIMEOUT(cashier->documents().size(), 1, kDispatchSpoolWaitMs);
        QTRY_COMPARE(f.rowStatus(receipt), QStringLiteral("acked"));
        QCOMPARE(f.restaurant.printJobAckCount(receipt), 1);

        // Nothing prints twice.
        QVERIFY(timers.recovery->fire());
        poll();
        QCOMPARE(kitchen->documents().size(), 2);
        QCOMPARE(cashier->documents().size(), 1);
        QCOMPARE(cups.jobs().size(), 3);
        PosPrinterCache::clear();
    }
};

POS_TEST(TestPrintQueueDispatch)

#include "test_print_queue_cups.moc"

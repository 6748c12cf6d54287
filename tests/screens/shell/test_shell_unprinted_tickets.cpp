// Kitchen tickets that fail to print, as the cashier meets them: the shell over the stand-in on
// loopback, the print queue's rows in a real database file, and the kitchen station's printer a
// queue of a private CUPS scheduler that is stopped and started again.
#include "printing/output/pos_printer_cache.h"
#include "printing/print_cups_support.h"
#include "printing/queue/pos_print_queue_poller.h"
#include "screens/shell/pos_unprinted_tickets_banner.h"
#include "shell_rig.h"
#include "support/async_test.h"
#include "support/test_registry.h"
#include "widgets/pos_snack_bar.h"

#include <QtTest>

namespace {

constexpr int kSpoolWaitMs = 20000;

// The text as read, without the invisible direction marks around names.
QString shownText(QString text)
{
    for (const QChar mark : {QChar(0x2066), QChar(0x2067), QChar(0x2068), QChar(0x2069)})
        text.remove(mark);
    return text;
}

} // namespace

class TestShellUnprintedTickets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (const QString missing = readyForCupsPrinting(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
    }

    // The print server is down: a void ticket the print agent could not print is on the sign as
    // the window opens; an order sent now fails at once, with a message naming its station and
    // table, and joins the sign. Once the print server is back, the next retry prints both on the
    // station's queue and the sign goes, without a restart.
    void aTicketThatCannotPrintIsShownAndPrintedOnceThePrinterIsBack()
    {
        PrivateCups cups;
        const QString failure = cups.start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        RawPrinterListener *kitchen = cups.addRawQueue(QStringLiteral("Kitchen_Printer"));
        QVERIFY2(kitchen, qPrintable(cups.lastError()));
        PosPrinterCache::clear();

        // The shell's print queue over the rig's database file.
        ShellRig rig;
        ShellPrintPoller *window = &*rig.printQueue;
        Json stations = rig.f.restaurant.printConfig()["stations"];
        for (Json &st : stations)
            if (st["key"] == "kitchen")
                st["printer"] = "Kitchen_Printer";
        rig.f.restaurant.updatePrintConfig(stations, Json::array(), Json::array(), rig.f.restaurant.printConfig()["report_layout"]);

        // What the print agent took and could not print, in its own connection to the file.
        const Json voidPayload{{"station_label", "Bar"},
                               {"table_label", "2"},
                               {"printer_name", "Kitchen_Printer"},
                               {"is_cancel", true},
                               {"lines", Json::array({Json{{"id", 9001}, {"qty", 1}, {"name", "Cola"}}})}};
        const qint64 voidJob = rig.f.restaurant.queuePrintJob(QStringLiteral("void"), voidPayload);
        rig.f.restaurant.ackPrintJob(voidJob); // handed out no more: only a retry prints it
        {
            const auto agentDb = rig.f.temp.openAnother();
            runTask(agentDb->upsertPrintJob(QString::number(voidJob), QStringLiteral("void"), voidPayload));
            runTask(agentDb->markPrintJobFailed(QString::number(voidJob), QStringLiteral("The print server cannot be reached")));
        }

        cups.stop();
        PosShellScreen *shell = rig.open(ShellRig::owner());
        PosUnprintedTicketsBanner *banner = shell->unprintedTicketsBanner();
        QTRY_VERIFY_WITH_TIMEOUT(banner->isVisible(), kSpoolWaitMs);
        QCOMPARE(shownText(banner->title()), QStringLiteral("Tickets not printed yet (1)"));
        QVERIFY2(shownText(banner->detail()).contains(QStringLiteral("Bar — Table 2")), qPrintable(banner->detail()));
        QVERIFY(banner->geometry().top() == 0 && banner->width() == shell->width());

        // An order sent to the kitchen now; the dispatch wakes the poller.
        rig.f.openOrder(3, {{101, 1.0}});
        const Json answer = rig.f.restaurant.dispatch(3, std::nullopt, rig.f.owner());
        QCOMPARE(answer["jobs"].size(), size_t(1));
        const qint64 kitchenJob = answer["jobs"][0]["id"].get<qint64>();
        const Json sent = rig.f.restaurant.pollPrintQueue(kitchenJob - 1)["jobs"][0]["payload"];
        const QString station = QString::fromStdString(sent["station_label"].get<std::string>());
        const QString table = QString::fromStdString(sent["table_label"].get<std::string>());
        // A poll asked for while another runs is left to the poll timer, which this test fires by
        // hand: wait for the running one (the dispatch's wake, or the start-up's poll) to end, so
        // that this poll is one of its own and takes the new job if the wake did not.
        QTRY_VERIFY_WITH_TIMEOUT(!PosPrintQueuePoller::instance().isPolling(), kSpoolWaitMs);
        runTask(PosPrintQueuePoller::instance().pollNow());
        QTRY_VERIFY_WITH_TIMEOUT(PosSnackBar::current(shell), kSpoolWaitMs);
        PosSnackBar *bar = PosSnackBar::current(shell);
        QCOMPARE(bar->kind(), PosSnackBar::Kind::failure);
        QCOMPARE(shownText(bar->text()),
                 QStringLiteral("%1 — Table %2\nThe kitchen ticket did not print. It will be tried again automatically.").arg(station, table));
        QTRY_COMPARE_WITH_TIMEOUT(shownText(banner->title()), QStringLiteral("Tickets not printed yet (2)"), kSpoolWaitMs);
        QVERIFY(kitchen->documents().isEmpty());
        // The start-up's retry of the void ticket may still be failing on a loaded machine; the
        // retry timer runs again only once that pass is over.
        QTRY_VERIFY_WITH_TIMEOUT(window->recovery && window->recovery->isActive(), kSpoolWaitMs);

        // The print server is back: the next retry prints both, the sign goes.
        const QString restarted = cups.start();
        QVERIFY2(restarted.isEmpty(), qPrintable(restarted));
        QVERIFY(window->recovery && window->recovery->fire());
        QTRY_COMPARE_WITH_TIMEOUT(kitchen->documents().size(), 2, kSpoolWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!banner->isVisible(), kSpoolWaitMs);
        QCOMPARE(rig.f.restaurant.printJobStatus(kitchenJob), QStringLiteral("acked"));
        PosPrinterCache::clear();
    }
};

POS_TEST(TestShellUnprintedTickets)
#include "test_shell_unprinted_tickets.moc"

// Reports through the system print dialog to the raw queues of a private CUPS scheduler: the bytes
// the queue receives, the job name CUPS keeps, a cancelled dialog and a payload that cannot be
// built.
#include "core/pos_json_type_error.h"
#include "domain/value_objects/pos_receipt_layout.h"
#include "printing/pdf_probe.h"
#include "printing/print_test_support.h"
#include "printing/receipt/pos_receipt_printer.h"
#include "printing/report_test_support.h"
#include "printing/reports/pos_app_orders_history_report.h"
#include "printing/reports/pos_cash_drawer_report.h"
#include "printing/reports/pos_daily_report.h"
#include "printing/reports/pos_kitchen_voids_report.h"
#include "printing/reports/pos_station_sales_report.h"
#include "support/private_cups.h"
#include "support/test_registry.h"

#include <QApplication>
#include <QPrintDialog>
#include <QtTest>

namespace {

// Upper bound of 20 seconds, used twice: for driving a print through its dialog, and again for the
// document to turn up at the queue's listener.
constexpr int kReportSpoolWaitMs = 20000;

// Runs a print to its end and keeps what it answered (printed, or cancelled).
QCoro::Task<void> keepOutcome(QCoro::Task<bool> print, std::shared_ptr<std::optional<bool>> outcome)
{
    // Awaiting rethrows whatever the print threw, so the store below is skipped and the optional
    // stays empty. That gives three readings: true for printed, false for cancelled, empty for a
    // print that never finished normally. A null outcome drops the answer, for callers interested
    // only in the error.
    const bool printed = co_await std::move(print);
    if (outcome)
        *outcome = printed;
}

// One report as the screen asks for it, and the document it must print.
struct ReportPrintCase
{
    // A factory rather than a running task: nothing is printed until a test calls it, after the
    // expected document has been built.
    std::function<QCoro::Task<bool>()> print;
    PosReportDocument expected;
};

// Feeds both the cash drawer and the daily report. The shift crosses midnight, from 08:00 on one
// day to 02:00 on the next.
const Json kPrintDrawerPayload{{"restaurant", {{"name", "مطعم فيلمورا"}}},
                               {"report",
                                {{"currency_symbol", "د.ع"},
                                 {"summary",
                                  {{"shift_start", "2025-03-05T08:00:00"}, {"shift_end", "2025-03-06T02:00:00"},
                                   {"completed_orders", 3}, {"completed_total", 68250.0},
                                   {"cash_drawer", {{"total_iqd", 55000.0}, {"balance_iqd", 29000.0}, {"balance_usd", 20.0}, {"usd_rate", 1310}}}}},
                                 {"top_items", Json::array({Json{{"name", "كباب لحم"}, {"qty_sold", 5.0}, {"revenue", 60000.0}}})}}}};
// Printed alone and also as the sole entry of the all-stations payload, whose grand totals
// therefore repeat its 5 pieces and 60000 of revenue.
const Json kPrintStation{{"station", "kitchen"},
                         {"station_label", "المطبخ"},
                         {"items", Json::array({Json{{"name", "كباب لحم"}, {"qty_sold", 5.0}, {"revenue", 60000.0}}})},
                         {"qty_total", 5.0},
                         {"revenue_total", 60000.0}};
const Json kPrintVoids{{"items", Json::array({Json{{"item_name", "كولا"}, {"qty", 1.0}, {"line_total", 1000.0}, {"table_label", "3"}}})},
                       {"items_count", 1},
                       {"lines_total", 1000.0}};

// Pairs each print call with a build from the very same arguments, so any difference in the bytes
// comes from the printing path and not from the data. The lambdas capture by value because they
// run after this function has returned.
ReportPrintCase reportPrintCase(const QString &name)
{
    // Taken once and handed to both sides; two separate readings could put different times in the
    // two documents.
    const QDateTime now = reportTestNow();
    const PosReceiptLayout layout;
    const QString symbol = QStringLiteral("د.ع");
    const QString restaurant = QStringLiteral("مطعم فيلمورا");
    const QString period = QStringLiteral("وردية: 08:00 — 02:00");
    if (name == QLatin1String("cash drawer"))
        return {[=] { return PosReceiptPrinter::printCashDrawerReport(kPrintDrawerPayload, now); },
                PosCashDrawerReport::build(kPrintDrawerPayload, now)};
    if (name == QLatin1String("daily"))
        return {[=] { return PosReceiptPrinter::printDailyReport(kPrintDrawerPayload, now); },
                PosDailyReport::build(kPrintDrawerPayload, now)};
    const Json stations{{"stations", Json::array({kPrintStation})}, {"grand_revenue", 60000.0}, {"grand_qty", 5.0}};
    if (name == QLatin1String("all stations"))
        return {[=] { return PosReceiptPrinter::printStationSalesReport(symbol, layout, stations, restaurant, now); },
                PosStationSalesReport::allStations(symbol, layout, stations, restaurant, now)};
    if (name == QLatin1String("one station"))
        return {[=] { return PosReceiptPrinter::printSingleStationSales(symbol, layout, period, restaurant, kPrintStation, now); },
                PosStationSalesReport::singleStation(symbol, layout, period, restaurant, kPrintStation, now)};
    if (name == QLatin1String("kitchen voids"))
        return {[=] { return PosReceiptPrinter::printKitchenVoidsReport(symbol, period, kPrintVoids, restaurant, now); },
                PosKitchenVoidsReport::build(symbol, period, kPrintVoids, restaurant, now)};
    // The fallback for a name not matched above, so a misspelt row name ends up here as well. The
    // single order's 17600 is also the summary's sales total and its dinar cash.
    const QList<Json> orders{Json{{"id", 1002}, {"status", "completed"}, {"total", 17600.0}, {"phone", "07701234567"}}};
    const Json summary{{"orders_count", 1}, {"total_sales", 17600.0}, {"cash_iqd", 17600.0}, {"cash_usd", 0}};
    return {[=] { return PosReceiptPrinter::printAppOrdersHistoryReport(QStringLiteral("IQD"), orders, period, restaurant, summary, now); },
            PosAppOrdersHistoryReport::build(QStringLiteral("IQD"), orders, period, restaurant, summary, now)};
}

bool aPrintDialogIsOpen()
{
    // A dialog object may exist while hidden, so only a visible one counts as open.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<QPrintDialog *>(w) && w->isVisible())
            return true;
    return false;
}

} // namespace

class TestReportPrinting : public QObject
{
    Q_OBJECT

    std::unique_ptr<PrivateCups> m_cups;
    // Both are fetched again by init from the scheduler of the current test, so they are
    // meaningful only between init and cleanup.
    RawPrinterListener *m_front = nullptr;
    RawPrinterListener *m_reports = nullptr;

private slots:
    void initTestCase()
    {
        // A skip here skips every test of the class. The PDF tools are asked about only when the
        // CUPS ones are present, so the message names one group at a time.
        QString missing = PrivateCups::missingTools();
        if (missing.isEmpty())
            missing = PdfProbe::missingTools();
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
        loadPrintFonts();
    }

    // Runs before every test function and every data row. Each one gets a new scheduler, which is
    // why the tests can expect exactly one job, or none, without subtracting earlier ones.
    void init()
    {
        m_cups = std::make_unique<PrivateCups>();
        const QString failure = m_cups->start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_front = m_cups->addRawQueue(QStringLiteral("Front_Desk"));
        m_reports = m_cups->addRawQueue(QStringLiteral("Reports"));
        QVERIFY2(m_front && m_reports, qPrintable(m_cups->lastError()));
        // The default is deliberately not the queue the tests pick: a print that ignored the
        // dialog's choice would land at Front_Desk and be noticed.
        QVERIFY(m_cups->setDefault(QStringLiteral("Front_Desk")));
    }

    void cleanup() { m_cups.reset(); }

    // Row names double as the keys of reportPrintCase. Cash drawer and daily share the job name
    // "Document"; the others carry a PDF file name, and the single station's contains its key,
    // "kitchen".
    void theChosenQueueGetsTheBuiltBytesUnderTheReportsJobName_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("jobName");
        QTest::newRow("cash drawer") << QStringLiteral("cash drawer") << QStringLiteral("Document");
        QTest::newRow("daily") << QStringLiteral("daily") << QStringLiteral("Document");
        QTest::newRow("all stations") << QStringLiteral("all stations") << QStringLiteral("station-sales.pdf");
        QTest::newRow("one station") << QStringLiteral("one station") << QStringLiteral("station-kitchen.pdf");
        QTest::newRow("kitchen voids") << QStringLiteral("kitchen voids") << QStringLiteral("kitchen-voids.pdf");
        QTest::newRow("app-orders history") << QStringLiteral("app-orders history") << QStringLiteral("app-orders-history.pdf");
    }

    void theChosenQueueGetsTheBuiltBytesUnderTheReportsJobName()
    {
        QFETCH(QString, report);
        QFETCH(QString, jobName);
        const ReportPrintCase c = reportPrintCase(report);
        // Checks the name on the built document first, so a mismatch here is told apart from a
        // name lost on the way to CUPS.
        QCOMPARE(c.expected.jobName, jobName);
        // Set from the answering callback and read once runAnswering has returned; it stays false
        // if no dialog appeared or the Reports queue could not be accepted.
        bool chosen = false;
        const auto printed = std::make_shared<std::optional<bool>>();
        const std::exception_ptr error = PrintDialogDriver::runAnswering(
            [c, printed] { return keepOutcome(c.print(), printed); },
            [&chosen](QPrintDialog *dialog) { chosen = PrintDialogDriver::accept(dialog, QStringLiteral("Reports")); },
            kReportSpoolWaitMs);
        QVERIFY(chosen);
        // Rethrown ahead of the outcome check, since after an error the optional is empty and the
        // comparison would hide the real cause.
        if (error)
            std::rethrow_exception(error);
        QCOMPARE(*printed, std::optional<bool>(true));
        // The print can end before the listener has the whole document, so the count is polled
        // instead of read once.
        QTRY_COMPARE_WITH_TIMEOUT(m_reports->documents().size(), 1, kReportSpoolWaitMs);
        // The two PDFs are generated at different moments, so their creation times are removed;
        // everything else must match byte for byte.
        QCOMPARE(PdfProbe::withoutCreationTime(m_reports->documents().first()), PdfProbe::withoutCreationTime(c.expected.toPdf()));
        QVERIFY(m_front->documents().isEmpty());
        const QList<PrivateCups::Job> jobs = m_cups->jobs();
        // Exactly one job rules out a duplicate submission, including one that went to the other
        // queue.
        QCOMPARE(jobs.size(), 1);
        QCOMPARE(jobs.first().printer, QStringLiteral("Reports"));
        QCOMPARE(jobs.first().title, jobName);
    }

    // A cancel is no error, and it is told apart from a print: no one may be told "printed".
    void aCancelledDialogEndsWithoutErrorAndPrintsNothing()
    {
        const ReportPrintCase c = reportPrintCase(QStringLiteral("kitchen voids"));
        const auto printed = std::make_shared<std::optional<bool>>();
        const std::exception_ptr error = PrintDialogDriver::runAnswering(
            [c, printed] { return keepOutcome(c.print(), printed); },
            [](QPrintDialog *dialog) { PrintDialogDriver::cancel(dialog); }, kReportSpoolWaitMs);
        if (error)
            std::rethrow_exception(error);
        // An explicit false is required; an empty optional would mean that the print never
        // delivered an answer.
        QCOMPARE(*printed, std::optional<bool>(false));
        QVERIFY(m_cups->jobs().isEmpty());
        QVERIFY(m_front->documents().isEmpty() && m_reports->documents().isEmpty());
    }

    // The number is an index into the prints array of the test, so rows and array entries must
    // keep the same order. The key is the field the error has to name.
    void aTextWhereANumberBelongsFailsBeforeAnyDialog_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("key");
        QTest::newRow("cash drawer") << 0 << QStringLiteral("balance_usd");
        QTest::newRow("station") << 1 << QStringLiteral("revenue_total");
        QTest::newRow("history") << 2 << QStringLiteral("cash_usd");
    }

    void aTextWhereANumberBelongsFailsBeforeAnyDialog()
    {
        QFETCH(int, which);
        QFETCH(QString, key);
        // The shared payloads are const and used by other tests, so the wrong value goes into a
        // copy.
        Json drawer = kPrintDrawerPayload;
        // The text holds the same digits as the valid number 20, so only its JSON type can make
        // the build fail.
        drawer["report"]["summary"]["cash_drawer"]["balance_usd"] = "20";
        Json station = kPrintStation;
        station["revenue_total"] = "60000";
        const std::function<QCoro::Task<void>()> prints[] = {
            [drawer] { return keepOutcome(PosReceiptPrinter::printCashDrawerReport(drawer), nullptr); },
            [station] {
                return keepOutcome(PosReceiptPrinter::printSingleStationSales(QStringLiteral("د.ع"), PosReceiptLayout(), QString(),
                                                                              QStringLiteral("R"), station),
                                   nullptr);
            },
            [] {
                // The order list is empty, leaving the summary's cash_usd as the only value that
                // can raise the error.
                return keepOutcome(PosReceiptPrinter::printAppOrdersHistoryReport(QStringLiteral("IQD"), {}, QString(),
                                                                                  QStringLiteral("R"), Json{{"cash_usd", "12"}}),
                                   nullptr);
            },
        };
        // No answer: a dialog that opened would keep the print from ending.
        const std::exception_ptr error = PrintDialogDriver::runAnswering(prints[which], {}, kReportSpoolWaitMs);
        // Must come before the rethrow, because rethrowing a null exception_ptr is undefined
        // behaviour.
        QVERIFY(error);
        try {
            // Only PosJsonTypeError is caught. An exception of another type leaves the test
            // function and does not count as the expected failure.
            std::rethrow_exception(error);
        } catch (const PosJsonTypeError &e) {
            QCOMPARE(QString::fromStdString(e.key()), key);
            QVERIFY2(e.message().contains(key), qPrintable(e.message()));
        }
        // With the error confirmed, these two checks show that it came early enough: no dialog is
        // left on screen and no job reached the scheduler.
        QVERIFY(!aPrintDialogIsOpen());
        QVERIFY(m_cups->jobs().isEmpty());
    }
};

// The class declares Q_OBJECT inside a .cpp file, so the moc output has to be included after it.
POS_TEST(TestReportPrinting)

#include "test_report_printing.moc"

// The printing service against a CUPS scheduler of the test's own: what reaches a queue's far end,
// what the scheduler records, and a scheduler that does not answer.
#include "platform/pos_pdf_pages.h"
#include "platform/pos_printing_service.h"
#include "support/async_test.h"
#include "support/private_cups.h"
#include "support/test_registry.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>

#include <cups/ipp.h>

#include <memory>

namespace {

// Upper bound in milliseconds for waits on the scheduler, which delivers to a queue's far end on
// its own time after a job is handed over. The QTRY macros return as soon as their condition
// holds, so a passing test does not spend these 20 seconds.
constexpr int kSpoolWaitMs = 20000;

// A small PDF of two pages of different sizes, with a line of text on each.
QByteArray twoPagePdf()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // At 72 dpi one painter unit is one point, and with no margins the origin is the paper's
    // corner, so the text position below is in points from that corner.
    writer.setResolution(72);
    writer.setPageMargins(QMarginsF());
    // ExactMatch keeps the custom 226.77 x 400 points from being swapped for a standard size that
    // lies close to it.
    writer.setPageSize(QPageSize(QSizeF(226.77, 400), QPageSize::Point, QString(), QPageSize::ExactMatch));
    QPainter painter(&writer);
    painter.drawText(QPointF(10, 30), QStringLiteral("Velmora page one"));
    // A size set while painting takes effect with the next newPage(), so it has to come before
    // that call; the page already begun keeps its own size.
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.newPage();
    painter.drawText(QPointF(10, 30), QStringLiteral("Velmora page two"));
    // Ending the painter completes the PDF in the buffer. Without it the returned bytes would be
    // an unfinished document.
    painter.end();
    return bytes;
}

// Reads the page sizes back out of a finished PDF, so that tests compare with what the file really
// says and not with the numbers given to the writer. Bytes that do not load give no pages and so
// an empty list. The buffer is declared before the document because the document reads from it and
// must be destroyed first.
QList<QSizeF> pdfPointSizes(const QByteArray &pdf)
{
    QBuffer buffer;
    buffer.setData(pdf);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    QList<QSizeF> sizes;
    for (int i = 0; i < document.pageCount(); ++i)
        sizes << document.pagePointSize(i);
    return sizes;
}

} // namespace

// Runs the service against a scheduler that is new for each test and data row, so job lists and
// queues start out empty and exact counts can be compared. Successful calls go through runTask,
// expected failures through taskError, and the dialog tests keep their task pending while they
// operate the window.
class TestPrintingService : public QObject
{
    Q_OBJECT

    std::unique_ptr<PrivateCups> m_cups;

    PosPrintingService &service() { return PosPrintingService::instance(); }

private slots:
    // A skip here skips the whole class, so a machine without the CUPS tools reports these tests
    // as skipped and not as failed.
    void initTestCase()
    {
        const QString missing = PrivateCups::missingTools();
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
    }

    // Qt Test calls this before each test function and again for each data row. If the scheduler
    // does not start, the failure here keeps the test body from running.
    void init()
    {
        m_cups = std::make_unique<PrivateCups>();
        const QString failure = m_cups->start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void cleanup() { m_cups.reset(); }

    // The drawer kick must reach the printer as these seven bytes, nothing added or converted.
    void rawBytesArriveUnchanged()
    {
        RawPrinterListener *drawer = m_cups->addRawQueue(QStringLiteral("Cashier_Printer"));
        QVERIFY2(drawer, qPrintable(m_cups->lastError()));
        // The fifth byte is zero, so code that treated the data as a C string would deliver only
        // the first four of the seven bytes.
        const QByteArray kick = QByteArray::fromHex("1b401b70003c78");
        runTask(service().sendRaw(QStringLiteral("Cashier_Printer"), kick, PosPrintingService::defaultJobName));
        QTRY_COMPARE_WITH_TIMEOUT(drawer->documents().size(), 1, kSpoolWaitMs);
        QCOMPARE(drawer->documents().first().toHex(), kick.toHex());
    }

    // The default is the queue added second, so a service that simply took the first queue would
    // fail. The other queue is checked only once the bytes have arrived at the default one.
    void rawBytesWithoutANameGoToTheDefault()
    {
        RawPrinterListener *first = m_cups->addRawQueue(QStringLiteral("Bar"));
        RawPrinterListener *second = m_cups->addRawQueue(QStringLiteral("Front_Desk"));
        QVERIFY2(first && second, qPrintable(m_cups->lastError()));
        QVERIFY2(m_cups->setDefault(QStringLiteral("Front_Desk")), qPrintable(m_cups->lastError()));
        runTask(service().sendRaw(QString(), QByteArray("\x1b@"), PosPrintingService::defaultJobName));
        QTRY_COMPARE_WITH_TIMEOUT(second->documents().size(), 1, kSpoolWaitMs);
        QCOMPARE(second->documents().first(), QByteArray("\x1b@"));
        QVERIFY(first->documents().isEmpty());
    }

    // Job names are data for the spooler, whatever they hold.
    void aPdfArrivesByteForByteUnderItsJobName_data()
    {
        QTest::addColumn<QString>("jobName");
        QTest::newRow("direct") << QStringLiteral("Document");
        QTest::newRow("station label") << QStringLiteral("مطبخ الشاورما.pdf");
        QTest::newRow("shell characters") << QStringLiteral("a'b\"; rm -rf $HOME `x`.pdf");
    }

    // Checks both ends of the job: the listener must hold the very bytes of the PDF, so no filter
    // may have rewritten it, and the scheduler must have recorded the name as given. A shell in
    // between would have expanded $HOME and the backticks.
    void aPdfArrivesByteForByteUnderItsJobName()
    {
        QFETCH(QString, jobName);
        RawPrinterListener *queue = m_cups->addRawQueue(QStringLiteral("Kitchen"));
        QVERIFY2(queue, qPrintable(m_cups->lastError()));
        const QByteArray pdf = twoPagePdf();
        runTask(service().printPdf(QStringLiteral("Kitchen"), pdf, jobName, PosPrintPaper{226.77, std::nullopt}));
        QTRY_COMPARE_WITH_TIMEOUT(queue->documents().size(), 1, kSpoolWaitMs);
        QVERIFY(queue->documents().first() == pdf);

        const QList<PrivateCups::Job> jobs = m_cups->jobs();
        QCOMPARE(jobs.size(), 1);
        QCOMPARE(jobs.first().printer, QStringLiteral("Kitchen"));
        QCOMPARE(jobs.first().title, jobName);
    }

    void anUnknownPrinterFails()
    {
        // A working queue under another name makes sure that the error comes from the unknown name
        // and not from a scheduler without printers.
        QVERIFY(m_cups->addRawQueue(QStringLiteral("Kitchen")));
        const std::exception_ptr error =
            taskError(service().printPdf(QStringLiteral("Nowhere"), twoPagePdf(), QStringLiteral("Document"), {}));
        // Must come before the rethrow: a task that succeeded leaves a null pointer here, and
        // rethrowing a null exception_ptr is undefined.
        QVERIFY(error);
        QVERIFY_THROWS_EXCEPTION(PosPrintingException, std::rethrow_exception(error));
    }

    void listsThePrintersWithTheDefault()
    {
        // A scheduler without queues answers "not found": that is an empty list, not a failure.
        QCOMPARE(runTask(service().listPrinters()), QList<PosPrinterInfo>());

        QVERIFY2(m_cups->addRawQueue(QStringLiteral("Kitchen")), qPrintable(m_cups->lastError()));
        QVERIFY2(m_cups->addRawQueue(QStringLiteral("Bar")), qPrintable(m_cups->lastError()));
        // Only the count is compared at this point, because no default has been set yet.
        QCOMPARE(runTask(service().listPrinters()).size(), 2);
        QVERIFY(m_cups->setDefault(QStringLiteral("Kitchen")));
        QList<PosPrinterInfo> printers = runTask(service().listPrinters());
        // Sorted by name so that the comparison does not depend on the order in which the service
        // lists the queues.
        std::sort(printers.begin(), printers.end(), [](const auto &a, const auto &b) { return a.name < b.name; });
        QCOMPARE(printers, (QList<PosPrinterInfo>{{QStringLiteral("Bar"), false}, {QStringLiteral("Kitchen"), true}}));
    }

    // A scheduler that does not answer is an error, never "no printers".
    void aStoppedSchedulerFails()
    {
        QVERIFY2(m_cups->addRawQueue(QStringLiteral("Kitchen")), qPrintable(m_cups->lastError()));
        // Proves that the service reached this scheduler before the stop, so the errors below come
        // from the stop alone.
        QCOMPARE(runTask(service().listPrinters()).size(), 1);
        m_cups->stop();
        // Both tasks run while the list is being built, one asking and one submitting; the loop
        // body then checks their errors.
        for (std::exception_ptr error : {taskError(service().listPrinters()),
                                         taskError(service().sendRaw(QStringLiteral("Kitchen"), "x", QStringLiteral("Document")))}) {
            QVERIFY(error);
            QVERIFY_THROWS_EXCEPTION(PosPrintingException, std::rethrow_exception(error));
        }
    }

    void anAcceptedDialogPrintsTheBytesOnTheChosenPrinter()
    {
        RawPrinterListener *bar = m_cups->addRawQueue(QStringLiteral("Bar"));
        RawPrinterListener *kitchen = m_cups->addRawQueue(QStringLiteral("Kitchen"));
        QVERIFY2(bar && kitchen, qPrintable(m_cups->lastError()));
        // The default is deliberately not the printer chosen in the dialog, so the choice has to
        // win over it.
        QVERIFY(m_cups->setDefault(QStringLiteral("Bar")));
        const QByteArray pdf = twoPagePdf();

        std::optional<bool> printed;
        std::exception_ptr error;
        // The coroutine uses its captures through the lambda object, so the lambda is kept in a
        // named local that outlives the task. It runs until it first suspends and then returns,
        // which leaves this function free to operate the dialog.
        auto run = [&]() -> QCoro::Task<void> {
            try {
                printed = co_await PosPrintingService::printPdfWithDialog(pdf, QStringLiteral("station-sales.pdf"),
                                                                          PosPrintPaper{595.28, 841.89});
            } catch (...) {
                // Kept for the test body, so that the wait below ends on a failure as well as on a
                // result and does not run into its timeout.
                error = std::current_exception();
            }
        };
        QCoro::Task<void> task = run();
        QPrintDialog *dialog = PrintDialogDriver::waitForDialog();
        QVERIFY(dialog);
        QVERIFY(!dialog->parentWidget());
        QVERIFY(PrintDialogDriver::accept(dialog, QStringLiteral("Kitchen")));
        QTRY_VERIFY_WITH_TIMEOUT(printed.has_value() || error, kSpoolWaitMs);
        // Shows the service's own error, and keeps the line below from reading an optional that
        // was never filled.
        if (error)
            std::rethrow_exception(error);
        QCOMPARE(*printed, true);
        QTRY_COMPARE_WITH_TIMEOUT(kitchen->documents().size(), 1, kSpoolWaitMs);
        QVERIFY(kitchen->documents().first() == pdf);
        QVERIFY(bar->documents().isEmpty());
        QCOMPARE(m_cups->jobs().first().title, QStringLiteral("station-sales.pdf"));
    }

    void aCancelledDialogPrintsNothing()
    {
        RawPrinterListener *bar = m_cups->addRawQueue(QStringLiteral("Bar"));
        QVERIFY2(bar, qPrintable(m_cups->lastError()));
        std::optional<bool> printed;
        auto run = [&]() -> QCoro::Task<void> {
            // The temporary PDF lives until the co_await expression is complete, so it is still
            // there while the dialog is open. Cancelling must give false and not an exception: a
            // throw would leave the optional empty and fail the wait.
            printed = co_await PosPrintingService::printPdfWithDialog(twoPagePdf(), QString(), PosPrintPaper{226.77, {}});
        };
        QCoro::Task<void> task = run();
        QPrintDialog *dialog = PrintDialogDriver::waitForDialog();
        QVERIFY(dialog);
        PrintDialogDriver::cancel(dialog);
        QTRY_VERIFY_WITH_TIMEOUT(printed.has_value(), kSpoolWaitMs);
        QCOMPARE(*printed, false);
        QVERIFY(m_cups->jobs().isEmpty());
        QVERIFY(bar->documents().isEmpty());
    }
};

// Pages as images and painted on a printer, without a spooler.
class TestPdfPages : public QObject
{
    Q_OBJECT

private slots:
    void pagesRenderAtTheResolution()
    {
        const QByteArray pdf = twoPagePdf();
        const QList<QImage> pages = runTask(PosPrintingService::renderPages(pdf, 144));
        const QList<QSizeF> points = pdfPointSizes(pdf);
        QCOMPARE(pages.size(), 2);
        // At 144 dpi a point is two pixels: 226.77 x 400 points make 453.54 x 800, in whole pixels
        // 454 x 800.
        QCOMPARE(pages[0].size(), QSize(454, 800));
        // White paper, not a transparent page the screen's colour would show through.
        QCOMPARE(pages[0].pixelColor(400, 700), QColor(Qt::white));
        // Twice the points at 144 dpi (Qt writes an A4 page 595 points wide).
        QCOMPARE(pages[1].size(), QSize(qRound(points[1].width() * 2), qRound(points[1].height() * 2)));
    }

    void bytesThatAreNoPdfFail()
    {
        // The bytes start like a PDF, so a check of the header alone would let them through; the
        // error has to come from reading the document.
        const std::exception_ptr error = taskError(PosPrintingService::renderPages(QByteArray("%PDF-1.4 broken"), 72));
        QVERIFY(error);
        QVERIFY_THROWS_EXCEPTION(PosPrintingException, std::rethrow_exception(error));
    }

    // What a Windows printer gets: every page on paper of its own size.
    void paintingKeepsEveryPageAndItsSize()
    {
        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("painted.pdf")));
        const QByteArray pdf = twoPagePdf();
        PosPdfPages::paint(pdf, printer);

        QFile painted(printer.outputFileName());
        QVERIFY(painted.open(QIODevice::ReadOnly));
        const QList<QSizeF> want = pdfPointSizes(pdf);
        const QList<QSizeF> got = pdfPointSizes(painted.readAll());
        // The counts are compared first, because the loop indexes both lists by the expected
        // count.
        QCOMPARE(got.size(), want.size());
        for (int i = 0; i < want.size(); ++i) {
            // Less than one point of difference is allowed, since a size may be rounded to whole
            // points on the way: 226.77 written as 227 is off by 0.23.
            QVERIFY2(qAbs(got[i].width() - want[i].width()) < 1 && qAbs(got[i].height() - want[i].height()) < 1,
                     qPrintable(QStringLiteral("page %1: %2x%3").arg(i).arg(got[i].width()).arg(got[i].height())));
        }
    }
};

POS_TEST(TestPrintingService)
POS_TEST(TestPdfPages)
#include "test_printing_service.moc"

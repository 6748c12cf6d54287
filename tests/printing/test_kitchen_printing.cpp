// Kitchen tickets through the printing service to raw queues of a private CUPS scheduler: which
// queue a payload's printer name means, the dialog when none matches, and what a failing payload
// leaves unprinted.
#include "core/pos_json_type_error.h"
#include "printing/output/pos_printer_cache.h"
#include "printing/pdf_probe.h"
#include "printing/print_cups_support.h"
#include "printing/print_test_support.h"
#include "printing/tickets/pos_kitchen_printer.h"
#include "support/test_metatypes.h"
#include "support/test_registry.h"

#include <QPrintDialog>
#include <QtTest>

#include <functional>

namespace {

constexpr int kTicketSpoolWaitMs = 20000;

Json spooledTicket(const QString &marker, Json changes = Json::object())
{
    Json payload{{"station", "grill"},
                 {"station_label", "Grill"},
                 {"table_label", "طاولة 4"},
                 {"ordered_at", "2025-03-08T21:07:00"},
                 {"lines", Json::array({Json{{"id", 1}, {"qty", 2}, {"name", marker.toStdString()}}})}};
    for (auto it = changes.begin(); it != changes.end(); ++it)
        payload[it.key()] = it.value();
    return payload;
}

} // namespace

class TestKitchenPrinting : public QObject
{
    Q_OBJECT

    std::unique_ptr<PrivateCups> m_cups;
    RawPrinterListener *m_bar = nullptr;
    RawPrinterListener *m_kitchen = nullptr;

    // Runs printJobs, answering a dialog with `answer` when one opens; the error it ended with.
    static std::exception_ptr printAnswering(const QList<Json> &payloads, const std::function<void(QPrintDialog *)> &answer)
    {
        return PrintDialogDriver::runAnswering([payloads] { return PosKitchenPrinter::printJobs(payloads); }, answer,
                                               kTicketSpoolWaitMs);
    }

    // The markers of the tickets a queue received, read back from the PDFs.
    static QStringList received(const RawPrinterListener *queue)
    {
        QStringList out;
        for (const QByteArray &pdf : queue->documents()) {
            const QString text = PdfProbe::normalized(PdfProbe::text(pdf));
            for (const QString &word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
                if (word.startsWith(QLatin1String("marker-")))
                    out << word;
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        if (const QString missing = readyForCupsPrinting(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
    }

    void init()
    {
        m_cups = std::make_unique<PrivateCups>();
        const QString failure = m_cups->start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // The default printer is never a ticket's fall-back.
        m_bar = m_cups->addRawQueue(QStringLiteral("Bar"));
        m_kitchen = m_cups->addRawQueue(QStringLiteral("Kitchen_Printer"));
        QVERIFY2(m_bar && m_kitchen && m_cups->setDefault(QStringLiteral("Bar")), qPrintable(m_cups->lastError()));
        PosPrinterCache::clear();
    }

    void cleanup()
    {
        m_cups.reset();
        PosPrinterCache::clear();
    }

    // A printer name picks the queue of that name, else the first listed that holds it as whole
    // words, whatever the case; the ticket goes there as "Document", unchanged.
    void theNamedPrinterIsChosen_data()
    {
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<QString>("queue");
        QTest::newRow("contained") << QStringLiteral("kitchen") << QStringLiteral("Kitchen_Printer");
        QTest::newRow("exact, other case") << QStringLiteral(" BAR ") << QStringLiteral("Bar");
    }
    void theNamedPrinterIsChosen()
    {
        QFETCH(QString, wanted);
        QFETCH(QString, queue);
        const Json payload = spooledTicket(QStringLiteral("marker-named"), Json{{"printer_name", wanted.toStdString()}});
        const std::exception_ptr error = printAnswering({payload}, {});
        if (error)
            std::rethrow_exception(error);
        RawPrinterListener *target = queue == QLatin1String("Bar") ? m_bar : m_kitchen;
        RawPrinterListener *other = target == m_bar ? m_kitchen : m_bar;
        QTRY_COMPARE_WITH_TIMEOUT(target->documents().size(), 1, kTicketSpoolWaitMs);
        QCOMPARE(received(target), QStringList{QStringLiteral("marker-named")});
        QVERIFY(other->documents().isEmpty());
        const QList<PrivateCups::Job> jobs = m_cups->jobs();
        QCOMPARE(jobs.size(), 1);
        QCOMPARE(jobs.first().printer, queue);
        QCOMPARE(jobs.first().title, QStringLiteral("Document"));
        QVERIFY(qAbs(PdfProbe::pageSizes(target->documents().first()).first().width() - 80 * 72 / 25.4) < 1);
    }

    // No printer name, or one that matches nothing, opens the dialog under the station's name; a
    // cancelled dialog is no failure and prints nothing. A name that merely holds a queue's name,
    // or one letter of it, matches nothing: the ticket is not routed to a neighbouring queue.
    void theDialogOpensWithoutAMatch_data()
    {
        QTest::addColumn<Json>("changes");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("title");
        QTest::newRow("no name, accepted") << Json::object() << true << QStringLiteral("Grill.pdf");
        QTest::newRow("unknown name, accepted") << Json{{"printer_name", "Cellar"}} << true << QStringLiteral("Grill.pdf");
        QTest::newRow("a name holding a queue's name") << Json{{"printer_name", "Kitchen_Printer_2"}} << true
                                                        << QStringLiteral("Grill.pdf");
        QTest::newRow("one letter of a queue's name") << Json{{"printer_name", "a"}} << true << QStringLiteral("Grill.pdf");
        QTest::newRow("no station label") << Json{{"station_label", nullptr}} << true << QStringLiteral("ticket.pdf");
        QTest::newRow("cancelled") << Json{{"printer_name", ""}} << false << QString();
    }
    void theDialogOpensWithoutAMatch()
    {
        QFETCH(Json, changes);
        QFETCH(bool, accept);
        QFETCH(QString, title);
        const Json payload = spooledTicket(QStringLiteral("marker-dialog"), changes);
        QCOMPARE(PosKitchenPrinter::dialogJobName(payload), accept ? title : QStringLiteral("Grill.pdf"));
        const std::exception_ptr error = printAnswering({payload}, [accept](QPrintDialog *d) {
            if (!accept || !PrintDialogDriver::accept(d, QStringLiteral("Kitchen_Printer")))
                PrintDialogDriver::cancel(d);
        });
        if (error)
            std::rethrow_exception(error);
        if (!accept) {
            QVERIFY(m_cups->jobs().isEmpty());
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_kitchen->documents().size(), 1, kTicketSpoolWaitMs);
        QCOMPARE(received(m_kitchen), QStringList{QStringLiteral("marker-dialog")});
        QVERIFY(m_bar->documents().isEmpty());
    }

    // Payloads print in order; one without lines is passed over, and a failing one ends the call
    // with its error before the ones after it.
    void aFailingTicketStopsTheRest()
    {
        const QList<Json> payloads{spooledTicket(QStringLiteral("marker-empty"), Json{{"printer_name", "Bar"}, {"lines", Json::array()}}),
                                   spooledTicket(QStringLiteral("marker-one"), Json{{"printer_name", "Bar"}}),
                                   spooledTicket(QStringLiteral("marker-two"), Json{{"printer_name", "Bar"}, {"font_size", "big"}}),
                                   spooledTicket(QStringLiteral("marker-three"), Json{{"printer_name", "Bar"}})};
        const std::exception_ptr error = printAnswering(payloads, {});
        QVERIFY(error);
        QVERIFY_THROWS_EXCEPTION(PosJsonTypeError, std::rethrow_exception(error));
        QTRY_COMPARE_WITH_TIMEOUT(m_bar->documents().size(), 1, kTicketSpoolWaitMs);
        QCOMPARE(received(m_bar), QStringList{QStringLiteral("marker-one")});
        QCOMPARE(m_cups->jobs().size(), 1);
    }
};

POS_TEST(TestKitchenPrinting)

#include "test_kitchen_printing.moc"

// The drawer pulse through a CUPS scheduler of the test's own: raw queues read by listeners, the
// terminal binding in a real preferences file and the print configuration from the stand-in.
#include "core/pos_api_exception.h"
#include "core/pos_device_binding.h"
#include "devices/pos_cash_drawer.h"
#include "devices/pos_table_flow_devices.h"
#include "services/pos_api.h"
#include "services/services_fixture.h"
#include "support/async_test.h"
#include "support/private_cups.h"
#include "support/test_metatypes.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QtTest>

#include <map>

// Each test adds the queues it needs, binds the terminal, opens the drawer and then looks at the
// listeners behind the queues to see which printer got the pulse.
class TestCashDrawer : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServicesFixture> f;
    std::unique_ptr<PrivateCups> m_cups;
    // Queue name to listener. The map never deletes a listener; cleanup empties it before the
    // scheduler goes, so no pointer is left behind.
    std::map<QString, RawPrinterListener *> m_queues;

    static inline const QString kPrintConfigPath = QStringLiteral("/api/v1/pos/print-config");

    // A new client on the fixture's connection at each call, so its requests reach the fixture's
    // server, where printConfigRequests counts them.
    std::shared_ptr<PosApi> api()
    {
        PosApi::Options o;
        o.offline = f->offline;
        return PosApi::create(f->client, o);
    }

    void addQueues(const QStringList &names)
    {
        for (const QString &name : names) {
            RawPrinterListener *listener = m_cups->addRawQueue(name);
            QVERIFY2(listener, qPrintable(m_cups->lastError()));
            m_queues[name] = listener;
        }
    }

    // An empty name stands for a terminal with no receipt printer of its own, which is what makes
    // the drawer ask the server for the print configuration.
    void bind(const QString &receiptPrinter)
    {
        runTask(PosDeviceBinding::save(1, QStringLiteral("Velmora"), QStringLiteral("velmora")));
        runTask(PosDeviceBinding::saveReceiptPrinter(receiptPrinter));
    }

    // Zero shows that the bound name alone decided; a reading of the configuration adds one.
    int printConfigRequests() const { return f->server.requestsTo(QStringLiteral("GET"), kPrintConfigPath).size(); }

    // Exactly one queue, the expected one, got the seven bytes (the scheduler hands the job over
    // after the call returned).
    void expectPulseOn(const QString &expected)
    {
        // Waits for a document on any queue, not just the expected one: a pulse on the wrong queue
        // ends the wait at once, and the loop below then names that queue.
        const auto anyGot = [this] {
            return std::any_of(m_queues.begin(), m_queues.end(), [](const auto &q) { return !q.second->documents().isEmpty(); });
        };
        QTRY_VERIFY_WITH_TIMEOUT(anyGot(), 20000);
        for (auto &[name, listener] : m_queues) {
            // The whole list is compared, so a second document or one extra byte fails as well.
            if (name == expected)
                QCOMPARE(listener->documents(), QList<QByteArray>{QByteArray::fromHex("1b401b70003c78")});
            else
                QVERIFY2(listener->documents().isEmpty(), qPrintable(name));
        }
    }

private slots:
    void initTestCase()
    {
        // An empty text means nothing is missing. A skip in initTestCase skips every test of the
        // class, so a machine without the tools does not report failures.
        const QString missing = PrivateCups::missingTools();
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
    }

    void init()
    {
        // Qt Test runs init before each data row too, so a queue or default printer set for one
        // row cannot reach the next.
        f = std::make_unique<ServicesFixture>();
        m_cups = std::make_unique<PrivateCups>();
        const QString failure = m_cups->start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_queues.clear();
    }

    void cleanup()
    {
        m_queues.clear();
        m_cups.reset();
        f.reset();
    }

    void aBoundPrinterGetsThePulseWithoutAskingTheServer()
    {
        addQueues({QStringLiteral("front"), QStringLiteral("receipt-80")});
        // The server names another queue for the cashier, so a pulse on "front" would show that
        // the binding had been passed over. The bound name differs from the queue's in case and
        // outer blanks, and still has to match.
        f->restaurant.setPosPrinters(Json{{"cashier", "front"}});
        bind(QStringLiteral("  RECEIPT-80 "));
        // Through the per-table flow's seam, as the drawer button reaches it.
        runTask(PosTableFlowDevices().openCashDrawer(api()));
        expectPulseOn(QStringLiteral("receipt-80"));
        QCOMPARE(printConfigRequests(), 0);
    }

    // The rows follow the order of choice: the terminal's bound name, the first cashier station
    // that has a printer, the cashier entry of pos_printers, and last the scheduler's default
    // queue.
    void thePrinterIsChosen_data()
    {
        QTest::addColumn<QString>("bound"); // the terminal's receipt printer
        QTest::addColumn<Json>("stations");
        QTest::addColumn<Json>("posPrinters");
        QTest::addColumn<QString>("defaultQueue");
        QTest::addColumn<QString>("expected");
        const Json none;
        const Json noStations = Json::array();
        // No queue is called "receipt", and of the three installed only "bar-receipt" contains it.
        QTest::newRow("a bound name contained in a queue's name")
            << QStringLiteral("receipt") << noStations << none << QString() << QStringLiteral("bar-receipt");
        // Both the first station and pos_printers point to the kitchen, so "front" comes out only
        // if the station is looked up by its key and ranks before pos_printers.
        QTest::newRow("the cashier station")
            << QString() << Json::array({Json{{"key", "kitchen"}, {"printer", "kitchen"}}, Json{{"key", "cashier"}, {"printer", "front"}}})
            << Json{{"cashier", "kitchen"}} << QString() << QStringLiteral("front");
        // A printer of blanks counts as no name, and the search goes on to the next station with
        // the same key.
        QTest::newRow("a cashier station without a printer is skipped")
            << QString() << Json::array({Json{{"key", "cashier"}, {"printer", "  "}}, Json{{"key", "cashier"}, {"printer", "kitchen"}}})
            << none << QString() << QStringLiteral("kitchen");
        // Names from the server are matched like the bound one: " FRONT " finds "front".
        QTest::newRow("pos_printers when no station names one")
            << QString() << Json::array({Json{{"key", "cashier"}, {"printer", ""}}}) << Json{{"cashier", " FRONT "}}
            << QString() << QStringLiteral("front");
        // An empty name is treated as no name, not as a name that matches no printer, so this ends
        // at the default queue and not in an error.
        QTest::newRow("no name anywhere: the default queue")
            << QString() << noStations << Json{{"cashier", ""}} << QStringLiteral("kitchen") << QStringLiteral("kitchen");
    }

    void thePrinterIsChosen()
    {
        QFETCH(QString, bound);
        QFETCH(Json, stations);
        QFETCH(Json, posPrinters);
        QFETCH(QString, defaultQueue);
        QFETCH(QString, expected);
        addQueues({QStringLiteral("bar-receipt"), QStringLiteral("front"), QStringLiteral("kitchen")});
        if (!defaultQueue.isEmpty())
            QVERIFY(m_cups->setDefault(defaultQueue));
        f->restaurant.updatePrintConfig(stations, Json::array(), Json::array(), Json());
        f->restaurant.setPosPrinters(posPrinters);
        bind(bound);
        runTask(PosCashDrawer::open(api()));
        expectPulseOn(expected);
        // A bound terminal must not ask at all; an unbound one asks exactly once, whichever rule
        // then finds the printer.
        QCOMPARE(printConfigRequests(), bound.isEmpty() ? 1 : 0);
    }

    void failures_data()
    {
        QTest::addColumn<bool>("withQueue");
        QTest::addColumn<QString>("bound");
        QTest::addColumn<QString>("message");
        // With no queue installed the message is the same whether or not a name is bound, so the
        // missing printers are reported ahead of the unmatched name.
        QTest::newRow("no printer installed") << false << QStringLiteral("front") << QStringLiteral("لا توجد طابعات على الجهاز");
        QTest::newRow("no printer installed and no name") << false << QString() << QStringLiteral("لا توجد طابعات على الجهاز");
        QTest::newRow("a name that matches no printer")
            << true << QStringLiteral("Bar 2")
            << QStringLiteral("لم تُعثر على الطابعة «Bar 2». راجع نقطة الكاشير أو إعدادات الطباعة");
        // Neither may send the pulse to a neighbouring queue.
        QTest::newRow("a name that only holds a queue's name")
            << true << QStringLiteral("Front-Desk-Main")
            << QStringLiteral("لم تُعثر على الطابعة «Front-Desk-Main». راجع نقطة الكاشير أو إعدادات الطباعة");
        // "front" contains "f", yet one letter is too little for a match by containment, while
        // "receipt" was enough for "bar-receipt" in the rows above.
        QTest::newRow("one letter of a queue's name")
            << true << QStringLiteral("f") << QStringLiteral("لم تُعثر على الطابعة «f». راجع نقطة الكاشير أو إعدادات الطباعة");
    }

    void failures()
    {
        QFETCH(bool, withQueue);
        QFETCH(QString, bound);
        QFETCH(QString, message);
        if (withQueue)
            addQueues({QStringLiteral("front")});
        bind(bound);
        // taskError hands the exception back as a value; a null pointer would mean that the drawer
        // call succeeded.
        const std::exception_ptr error = taskError(PosCashDrawer::open(api()));
        QVERIFY(error);
        try {
            // Only the drawer's own exception is caught. An error of another type leaves the test
            // function uncaught, so it cannot pass for the expected one.
            std::rethrow_exception(error);
        } catch (const PosCashDrawerException &e) {
            QCOMPARE(QString::fromUtf8(e.what()), message);
        }
        for (auto &[name, listener] : m_queues)
            QVERIFY(listener->documents().isEmpty());
    }

    // With no bound name the configuration is needed, and its failure must reach the caller as the
    // API's own exception with its status. It must not become a drawer error or a pulse on some
    // other printer.
    void aFailedPrintConfigurationIsPassedOn()
    {
        addQueues({QStringLiteral("front")});
        f->server.setFault(QStringLiteral("GET"), kPrintConfigPath, standin::Response::json(Json{{"message", "boom"}}, 500));
        bind(QString());
        const std::exception_ptr error = taskError(PosCashDrawer::open(api()));
        QVERIFY(error);
        try {
            std::rethrow_exception(error);
        } catch (const PosApiException &e) {
            QCOMPARE(e.statusCode(), 500);
        }
        // Asks the scheduler for its jobs and not the listener for documents, since a document
        // would arrive only after the call had returned.
        QCOMPARE(m_cups->jobs().size(), 0);
    }
};

POS_TEST(TestCashDrawer)
#include "test_cash_drawer.moc"

#include "application/cart_flow_handler.h"
#include "application/table_flow_handler.h"
#include "application/table_order_session.h"
#include "application_fixture.h"
#include "l10n/pos_l10n.h"
#include "l10n/pos_locale_controller.h"
#include "support/async_test.h"
#include "support/dropped_connections.h"
#include "support/test_registry.h"
#include "util/app_error.h"

#include <QtTest>

using namespace std::chrono_literals;

namespace {

const QString kDroppedVoidRoute = QStringLiteral("/api/v1/pos/tables/{table}/items/{line}/void");
const QString kDroppedItemsRoute = QStringLiteral("/api/v1/pos/tables/{table}/items");

// Table 5 open on the server with a line of three of dish 101, its flow started; the line's id.
qint64 droppedTableOfThree(ApplicationFixture &f, std::shared_ptr<TableOrderFlowBundle> &bundle)
{
    f.openOrder(5, {{101, 3}});
    bundle = f.flow(5);
    runTask(bundle->table()->bootstrap());
    return ApplicationFixture::lineOf(*bundle, 101);
}

} // namespace

// Changes a cashier makes at an open table whose connection drops after the server took them,
// before its answer or after the answer's first byte: the HTTP stack does not send them again by
// itself; each reaches the server once, and the cashier sees what the server did.
class TestTableFlowDroppedConnections : public QObject
{
    Q_OBJECT

private slots:
    // A void of 1 from a line of 3 (sent straight to the server): the line ends at 2, on the
    // server and on the screen, and nothing is told as failed.
    void aVoidIsAppliedOnce_data() { addDroppedConnectionRows(); }

    void aVoidIsAppliedOnce()
    {
        QFETCH(int, drop);
        ApplicationFixture f;
        f.api->client->setAttemptTimeout(2s);
        std::shared_ptr<TableOrderFlowBundle> bundle;
        const qint64 line = droppedTableOfThree(f, bundle);
        QVERIFY(line > 0);
        f.server.setFault(QStringLiteral("POST"), kDroppedVoidRoute, kDroppedConnections[drop].fault(), 1);

        const std::exception_ptr error = taskError(bundle->cart()->voidLine(line, std::nullopt, 1));
        QVERIFY2(!error, qPrintable(posErrorText(error)));
        QCOMPARE(f.requestsTo(QStringLiteral("POST"), kDroppedVoidRoute), 1);
        QCOMPARE(f.serverLines(5), QStringList{QStringLiteral("%1:2").arg(line)});
        QCOMPARE(ApplicationFixture::sessionLines(*bundle), f.serverLines(5));
    }

    // A dish the cashier taps onto the table (sent at once through the queue): added once, the
    // screen shows the server's order, and nothing waits or is set aside.
    void anAdditionIsAppliedOnce_data() { addDroppedConnectionRows(); }

    void anAdditionIsAppliedOnce()
    {
        QFETCH(int, drop);
        ApplicationFixture f;
        f.api->client->setAttemptTimeout(2s);
        f.openOrder(5, {{101, 1}});
        const auto bundle = f.flow(5);
        runTask(bundle->table()->bootstrap());
        f.server.setFault(QStringLiteral("POST"), kDroppedItemsRoute, kDroppedConnections[drop].fault(), 1);

        bundle->cart()->addItemsFast({Json{{"item_id", 202}, {"qty", 1}}}, {OptimisticAddLineDisplay{QStringLiteral("Falafel"), 1500}},
                                     bundle->session()->orderId());
        QTRY_VERIFY(!bundle->cart()->isBusy());
        QCOMPARE(f.requestsTo(QStringLiteral("POST"), kDroppedItemsRoute), 1);
        const QStringList lines = f.serverLines(5);
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.last().endsWith(QLatin1String(":1")));
        QTRY_COMPARE(ApplicationFixture::sessionLines(*bundle), lines);
        QVERIFY(f.addSyncErrors.isEmpty());
        QVERIFY(runTask(f.offline->store.loadPending()).isEmpty());
        QVERIFY(runTask(f.offline->store.loadRefusals()).isEmpty());
    }
};

// A void the server took whose answer stalled after its headers, and whose table could not be read
// back: the cashier is told, in the interface's language, that the server took it.
class TestTableFlowTakenUnread : public QObject
{
    Q_OBJECT

private slots:
    void aVoidTakenButNotReadBackIsToldAsTaken_data()
    {
        QTest::addColumn<int>("locale");
        QTest::newRow("Arabic") << int(PosLocale::ar);
        QTest::newRow("English") << int(PosLocale::en);
    }

    void aVoidTakenButNotReadBackIsToldAsTaken()
    {
        QFETCH(int, locale);
        ApplicationFixture f;
        PosLocaleController *controller = runTask(PosLocaleController::load());
        runTask(controller->setLocale(PosLocale(locale)));
        f.api->client->setAttemptTimeout(300ms);
        std::shared_ptr<TableOrderFlowBundle> bundle;
        const qint64 line = droppedTableOfThree(f, bundle);
        QVERIFY(line > 0);
        f.server.setFault(QStringLiteral("POST"), kDroppedVoidRoute, standin::Response::headersThenStall(), 1);
        f.server.setFault(QStringLiteral("GET"), QStringLiteral("/api/v1/pos/tables/{table}"), standin::Response::hang());

        const std::exception_ptr error = taskError(bundle->cart()->voidLine(line, std::nullopt, 1));
        f.server.clearFaults();
        QVERIFY(error);
        QCOMPARE(f.requestsTo(QStringLiteral("POST"), kDroppedVoidRoute), 1);
        QCOMPARE(f.serverLines(5), QStringList{QStringLiteral("%1:2").arg(line)});
        QCOMPARE(posErrorText(error), PosL10n(PosLocale(locale)).t(QStringLiteral("error.takenAnswerCut")));
        runTask(controller->setLocale(PosLocale::ar));
        PosLocaleController::resetForTesting();
    }
};

POS_TEST(TestTableFlowDroppedConnections)
POS_TEST(TestTableFlowTakenUnread)
#include "test_table_flow_dropped_connections.moc"

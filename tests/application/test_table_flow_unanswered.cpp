#include "application/cart_flow_handler.h"
#include "application/table_flow_handler.h"
#include "application/table_order_session.h"
#include "application_fixture.h"
#include "core/pos_network_exception.h"
#include "support/async_test.h"
#include "support/test_registry.h"
#include "util/app_error.h"

#include <QSignalSpy>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

const QString kVoidRoute = QStringLiteral("/api/v1/pos/tables/{table}/items/{line}/void");
const QString kTableRoute = QStringLiteral("/api/v1/pos/tables/{table}");

// The server's answer to a request stops after its status line, or after its headers.
standin::Response unansweredFlowStall(const QString &stall)
{
    return stall == QLatin1String("headers") ? standin::Response::headersThenStall() : standin::Response::statusLineThenStall();
}

} // namespace

// Changes a cashier makes at an open table that go straight to the server (a void) or through the
// queue (a move), whose answer the server never finishes: each reaches the server once, and the
// cashier is told what the server did, never that it failed when it was made.
class TestTableFlowUnanswered : public QObject
{
    Q_OBJECT

private slots:
    // A void of 1 from a line of 3: the server takes it and its answer stalls. The line ends at 2,
    // on the server and on the screen. When the table cannot be read back either, the cashier is
    // told that the void may not have reached the server, and it is not sent again.
    void aVoidWhoseAnswerStallsIsAppliedOnce_data()
    {
        QTest::addColumn<QString>("stall");
        QTest::addColumn<bool>("readFails");
        QTest::newRow("status line alone") << QStringLiteral("statusLine") << false;
        QTest::newRow("after the headers") << QStringLiteral("headers") << false;
        QTest::newRow("status line alone, the read back fails too") << QStringLiteral("statusLine") << true;
    }

    void aVoidWhoseAnswerStallsIsAppliedOnce()
    {
        QFETCH(QString, stall);
        QFETCH(bool, readFails);
        ApplicationFixture f;
        f.api->client->setAttemptTimeout(300ms);
        f.openOrder(5, {{101, 3}});
        const auto bundle = f.flow(5);
        runTask(bundle->table()->bootstrap());
        const qint64 line = ApplicationFixture::lineOf(*bundle, 101);
        QVERIFY(line > 0);
        f.server.setFault(QStringLiteral("POST"), kVoidRoute, unansweredFlowStall(stall), 1);
        if (readFails)
            f.server.setFault(QStringLiteral("GET"), kTableRoute, standin::Response::hang());

        std::exception_ptr error = taskError(bundle->cart()->voidLine(line, std::nullopt, 1));
        f.server.clearFaults();
        QCOMPARE(f.requestsTo(QStringLiteral("POST"), kVoidRoute), 1);
        QCOMPARE(f.serverLines(5), QStringList{QStringLiteral("%1:2").arg(line)});
        if (readFails) {
            QVERIFY(error);
            bool unknown = false;
            try {
                std::rethrow_exception(error);
            } catch (const PosNetworkException &e) {
                unknown = e.outcomeUnknown();
            } catch (...) {
            }
            QVERIFY(unknown);
            // In the interface's language (Arabic here).
            QCOMPARE(posErrorText(error), QStringLiteral("لم يردّ الخادم. ربما لم تصل العملية إليه: راجع الطاولة قبل أن تكررها."));
            return;
        }
        QVERIFY2(!error, qPrintable(posErrorText(error)));
        QCOMPARE(ApplicationFixture::sessionLines(*bundle), f.serverLines(5));
    }

    // The screen's read of the table is on its way (the server holds it) when a void goes out:
    // a void whose answer stalls is judged on a read of its own, sent after it, never on the
    // answer of the read sent before, and is applied once; after a void answered at once, a
    // refresh reads the table again rather than take that earlier read's answer.
    void aReadOnItsWayServesNoneWhoAsksAfterAChange_data()
    {
        QTest::addColumn<bool>("stall");
        QTest::newRow("the void's answer stalls") << true;
        QTest::newRow("the void is answered") << false;
    }
    void aReadOnItsWayServesNoneWhoAsksAfterAChange()
    {
        QFETCH(bool, stall);
        ApplicationFixture f;
        f.openOrder(5, {{101, 3}});
        const auto bundle = f.flow(5);
        runTask(bundle->table()->bootstrap());
        const qint64 line = ApplicationFixture::lineOf(*bundle, 101);
        QVERIFY(line > 0);
        f.forgetRequests();
        f.server.setFault(QStringLiteral("GET"), kTableRoute, standin::Response::held(), 1);
        QSignalSpy held(&f.server, &standin::Server::requestHeld);
        QCoro::Task<PosTableOrderEntity> shownBefore = bundle->table()->fetchCurrentOrder();
        QVERIFY(held.wait(10000));
        if (stall) {
            // The held read keeps its own limit; the void's stall is cut short.
            f.api->client->setAttemptTimeout(300ms);
            f.server.setFault(QStringLiteral("POST"), kVoidRoute, standin::Response::statusLineThenStall(), 1);
        }

        std::exception_ptr error = taskError(bundle->cart()->voidLine(line, std::nullopt, 1));
        QVERIFY2(!error, qPrintable(posErrorText(error)));
        QCOMPARE(f.requestsTo(QStringLiteral("POST"), kVoidRoute), 1);
        QCOMPARE(f.serverLines(5), QStringList{QStringLiteral("%1:2").arg(line)});
        QCOMPARE(ApplicationFixture::sessionLines(*bundle), f.serverLines(5));
        if (stall) {
            QVERIFY(f.requestsTo(QStringLiteral("GET"), kTableRoute) >= 2); // the held one, and the void's own
        } else {
            QCOMPARE(f.server.heldCount(), 1);
            const int reads = f.requestsTo(QStringLiteral("GET"), kTableRoute);
            QCoro::Task<PosTableOrderEntity> after = bundle->table()->fetchCurrentOrder();
            // Not on the wire beside the held read, nor served by it: sent once it has landed.
            QCoreApplication::processEvents();
            QCOMPARE(f.requestsTo(QStringLiteral("GET"), kTableRoute), reads);
            f.server.releaseHeld();
            const PosTableOrderEntity order = runTask(std::move(after));
            QCOMPARE(f.requestsTo(QStringLiteral("GET"), kTableRoute), reads + 1);
            QVERIFY(shownBefore.isReady());
            QCOMPARE(ApplicationFixture::orderLines(order.embeddedOrder().value_or(Json())), f.serverLines(5));
        }
        f.server.releaseHeld();
        (void)taskError(std::move(shownBefore));
        QCOMPARE(f.requestsTo(QStringLiteral("POST"), kVoidRoute), 1);
    }

    // Two readers of one table at once, the open table's screen and the reconciler (which reads
    // through the tables group itself): one read goes on the wire and answers both.
    void twoReadersOfATableShareOneRead()
    {
        ApplicationFixture f;
        f.openOrder(5, {{101, 3}});
        const auto bundle = f.flow(5);
        runTask(bundle->table()->bootstrap());
        f.forgetRequests();
        f.server.setFault(QStringLiteral("GET"), kTableRoute, standin::Response::held(), 1);
        QSignalSpy held(&f.server, &standin::Server::requestHeld);
        QCoro::Task<PosTableOrderEntity> shown = bundle->table()->fetchCurrentOrder();
        QVERIFY(held.wait(10000));
        QCoro::Task<PosTableOrderResponse> reconciled = f.api->tables->fetchTableOrder(QStringLiteral("5"));
        QCoreApplication::processEvents();
        f.server.releaseHeld();
        const PosTableOrderEntity fromScreen = runTask(std::move(shown));
        const PosTableOrderResponse fromReconciler = runTask(std::move(reconciled));
        QCOMPARE(f.requestsTo(QStringLiteral("GET"), kTableRoute), 1);
        QCOMPARE(ApplicationFixture::orderLines(fromScreen.embeddedOrder().value_or(Json())), f.serverLines(5));
        QCOMPARE(ApplicationFixture::orderLines(fromReconciler.order().value_or(Json())), f.serverLines(5));
    }

    // A second helping of a dish the table holds, as the cashier taps it: the screen folds it into
    // the line it has, the server takes it, its answer stops after the status line and the table
    // cannot be read back. Judged by the queue on the server's order once it answers: applied, once,
    // never set aside for the cashier to check.
    void aSecondHelpingWhoseAnswerIsLostIsJudgedOnTheServersOrder()
    {
        ApplicationFixture f;
        f.api->client->setAttemptTimeout(300ms);
        f.openOrder(5, {{101, 1}});
        const auto bundle = f.flow(5);
        runTask(bundle->table()->bootstrap());
        const qint64 line = ApplicationFixture::lineOf(*bundle, 101);
        QVERIFY(line > 0);
        const QString items = QStringLiteral("/api/v1/pos/tables/{table}/items");
        f.server.setFault(QStringLiteral("POST"), items, standin::Response::statusLineThenStall(), 1);
        f.server.setFault(QStringLiteral("GET"), kTableRoute, standin::Response::hang());

        bundle->cart()->addItemsFast({Json{{"item_id", 101}, {"qty", 1}}}, {OptimisticAddLineDisplay{QStringLiteral("Lamb kebab"), 12000}},
                                     bundle->session()->orderId());
        QTRY_VERIFY(!bundle->cart()->isBusy());
        QTRY_COMPARE(runTask(f.offline->store.loadPending()).size(), 1);
        f.server.clearFaults();

        f.replayQueue();
        QCOMPARE(f.requestsTo(QStringLiteral("POST"), items), 1);
        QCOMPARE(f.serverLines(5), QStringList{QStringLiteral("%1:2").arg(line)});
        QVERIFY(runTask(f.offline->store.loadPending()).isEmpty());
        QVERIFY(runTask(f.offline->store.loadRefusals()).isEmpty());
    }

    // The whole table moved while the server stalls after the status line: the move is made once
    // and answered as made, never as refused.
    void aWholeTableMoveWhoseAnswerStallsIsNotRefused()
    {
        ApplicationFixture f;
        f.api->client->setAttemptTimeout(300ms);
        f.openOrder(5, {{101, 1}, {202, 2}});
        const auto bundle = f.flow(5);
        runTask(bundle->table()->bootstrap());
        const QString transfer = QStringLiteral("/api/v1/pos/tables/{table}/transfer");
        f.server.setFault(QStringLiteral("POST"), transfer, standin::Response::statusLineThenStall(), 1);

        const PosFloorPlanEntity plan = runTask(bundle->cart()->loadFloorPlan());
        std::optional<CartFlowHandler::TransferResult> moved;
        try {
            moved = runTask(bundle->cart()->transferLines(QStringLiteral("Hall"), plan, [](const QString &label) { return label; },
                                                          std::nullopt, QStringLiteral("6")));
        } catch (...) {
            QFAIL(qPrintable(QStringLiteral("the move was told as failed: ") + posErrorText(std::current_exception())));
        }
        QVERIFY(!moved->unconfirmed);
        QVERIFY(!moved->entity); // the table is left: its order went with the lines
        QCOMPARE(f.requestsTo(QStringLiteral("POST"), transfer), 1);
        QVERIFY(f.serverOrder(5).is_null());
        QCOMPARE(f.serverLines(6).size(), 2);
    }
};

POS_TEST(TestTableFlowUnanswered)
#include "test_table_flow_unanswered.moc"

#include "application/cart_flow_handler.h"
#include "application/order_flow_handler.h"
#include "application/payment_flow_handler.h"
#include "application/table_flow_handler.h"
#include "application/table_order_session.h"
#include "application_fixture.h"
#include "core/pos_storage_busy_exception.h"
#include "offline/mutation_queue_store.h"
#include "offline/pos_offline_context.h"
#include "support/async_test.h"
#include "support/test_registry.h"

#include <QtTest>

#include <chrono>

namespace {

QStringList offlineFlowKinds(const QList<standin::AppliedChange> &changes)
{
    QStringList out;
    for (const standin::AppliedChange &c : changes)
        out << c.kind;
    return out;
}

} // namespace

// With the probe finding no network, additions, the kitchen dispatch and the settlement answer at
// once from the local snapshot and wait in the queue; the replay leaves the stand-in with the order
// as it was made, and the table opened again shows it line for line.
class TestTableFlowOffline : public QObject
{
    Q_OBJECT

private slots:
    void offlineChangesReplayAsMade()
    {
        ApplicationFixture f;
        f.openOrder(6, {{101, 1}});
        auto bundle = f.flow(6);
        runTask(bundle->table()->bootstrap());
        const qint64 orderId = *bundle->session()->orderId();
        f.server.clearRequests();

        f.takeNetworkDown();
        bundle->cart()->addItemsFast({Json{{"item_id", 202}, {"qty", 1}}}, {{QStringLiteral("Falafel"), 1500}}, orderId);
        QTRY_VERIFY(!bundle->cart()->isBusy());
        bundle->cart()->addItemsFast({Json{{"item_id", 202}, {"qty", 1}}, Json{{"item_id", 303}, {"qty", 2}}},
                                     {{QStringLiteral("Falafel"), 1500}, {QStringLiteral("Cola"), 1000}}, orderId);
        QTRY_VERIFY(!bundle->cart()->isBusy());
        QVERIFY(f.addSyncErrors.isEmpty());
        QCOMPARE(ApplicationFixture::sessionLines(*bundle).size(), 3);
        QCOMPARE(bundle->session()->orderState.lineById(ApplicationFixture::sessionLines(*bundle).at(1).section(QLatin1Char(':'), 0, 0).toLongLong())->qty(), 2.0);

        QCOMPARE(bundle->order()->beginKitchenDispatch(), 3);
        const OrderFlowHandler::KitchenDispatchResult sent = runTask(bundle->order()->completeKitchenDispatch());
        QCOMPARE(sent.printedCount, 3);
        QCOMPARE(bundle->session()->orderState.kitchenPendingLineCount(), 0);
        // Nothing reached the server; everything waits in the queue.
        QCOMPARE(f.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/tables/{table}/items")), 0);
        QCOMPARE(runTask(f.offline->store.loadPending()).size(), 3);

        f.server.clearFaults();
        f.replayQueue();
        QCOMPARE(offlineFlowKinds(f.restaurant.changesFor(QStringLiteral("6"))),
                 (QStringList{QStringLiteral("add_items"), QStringLiteral("add_items"), QStringLiteral("dispatch")}));
        const Json order = f.serverOrder(6);
        QCOMPARE(ApplicationFixture::orderLines(order).size(), 3);
        for (const Json &line : order["items"])
            QVERIFY(line["kitchen_dispatched"].get<bool>());

        // The table opened again, as by a new screen: the order as the stand-in holds it.
        f.coordinator->disposeTableFlow(QStringLiteral("6"));
        bundle = f.flow(6);
        runTask(bundle->table()->bootstrap());
        QCOMPARE(ApplicationFixture::sessionLines(*bundle), f.serverLines(6));

        // Settled offline: the table is free here at once, the server settles it on replay, once.
        f.takeNetworkDown();
        bundle->updateSettlementInProgress(true);
        f.wireCart(bundle);
        bundle->payment()->beginSettlement();
        const QString settlementId = *bundle->session()->settlementId;
        const TableSettlementInputView cash = bundle->payment()->builders().iqdCash(
            QStringLiteral("IQD"), 0, bundle->session()->orderState.total());
        runTask(bundle->payment()->executeSettle(QString(), QStringLiteral("ar"), cash, QStringLiteral("6")));
        bundle->updateSettlementInProgress(false);
        bundle->payment()->endSettlement();
        QVERIFY(!bundle->session()->orderState.state());
        QVERIFY(!f.restaurant.isSettlementKnown(settlementId));
        f.server.clearFaults();
        f.replayQueue();
        QVERIFY(f.restaurant.isSettlementKnown(settlementId));
        QVERIFY(f.serverOrder(6).is_null());
        QCOMPARE(f.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/tables/6/settle")), 1);
        QVERIFY(runTask(f.offline->store.loadPending()).isEmpty());
    }

    // A stored copy of the table that the id and quantity rules refuse (an earlier version kept a
    // line of "12kg", a line id 5.5, an item "1e19" or order 7.9) is taken as none: the table
    // opens with the server's order, and a kitchen send queued while such a copy is stored
    // answers with an order that reads and reaches the server once.
    void aStoredCopyThatDoesNotReadIsTakenAsNone_data()
    {
        QTest::addColumn<QString>("pointer");
        QTest::addColumn<QString>("value");
        QTest::newRow("quantity 12kg") << "/items/0/qty" << R"("12kg")";
        QTest::newRow("line id 5.5") << "/items/0/id" << "5.5";
        QTest::newRow("item id 1e19") << "/items/0/item_id" << R"("1e19")";
        QTest::newRow("order id 7.9") << "/id" << "7.9";
    }
    void aStoredCopyThatDoesNotReadIsTakenAsNone()
    {
        QFETCH(QString, pointer);
        QFETCH(QString, value);
        ApplicationFixture f;
        f.openOrder(6, {{101, 1}});
        Json damaged = f.serverOrder(6);
        damaged[Json::json_pointer(pointer.toStdString())] = Json::parse(value.toStdString());
        runTask(f.db().upsertOrderSnapshot(QStringLiteral("6"), damaged));

        auto bundle = f.flow(6);
        runTask(bundle->table()->bootstrap());
        QCOMPARE(ApplicationFixture::sessionLines(*bundle), f.serverLines(6));

        // Left behind again (by the other process of an earlier version), then a kitchen send
        // queued with the network gone.
        runTask(f.db().upsertOrderSnapshot(QStringLiteral("6"), damaged));
        f.takeNetworkDown();
        QCOMPARE(bundle->order()->beginKitchenDispatch(), 1);
        const OrderFlowHandler::KitchenDispatchResult sent = runTask(bundle->order()->completeKitchenDispatch());
        QCOMPARE(sent.printedCount, 1);
        QCOMPARE(bundle->session()->orderState.kitchenPendingLineCount(), 0);
        QVERIFY(runTask(f.db().loadOrderSnapshot(QStringLiteral("6"))));
        QCOMPARE(runTask(f.offline->store.loadPending()).size(), 1);

        f.server.clearFaults();
        f.replayQueue();
        QCOMPARE(offlineFlowKinds(f.restaurant.changesFor(QStringLiteral("6"))).count(QStringLiteral("dispatch")), 1);
        QVERIFY(runTask(f.offline->store.loadPending()).isEmpty());
        QVERIFY(f.serverOrder(6)["items"][0]["kitchen_dispatched"].get<bool>());
    }

    // The other process takes the file's write lock before the addition is written, or once its
    // queue row is written (while the terminal asks whether the network is there), and keeps it
    // beyond the busy time. The cashier reads that nothing was saved only when nothing was
    // queued; a kept addition reads as done. Made again after the busy words, the addition is
    // queued once, and the server gets it once.
    void anAdditionIsKeptExactlyWhenItReadsAsKept_data()
    {
        QTest::addColumn<bool>("lockedBeforeTheWrite");
        QTest::newRow("lock taken before the write") << true;
        QTest::newRow("lock taken once the row is written") << false;
    }

    void anAdditionIsKeptExactlyWhenItReadsAsKept()
    {
        QFETCH(bool, lockedBeforeTheWrite);
        ApplicationFixture f;
        f.openOrder(6, {{101, 1}});
        auto bundle = f.flow(6);
        runTask(bundle->table()->bootstrap());
        const qint64 orderId = *bundle->session()->orderId();
        const qsizetype appliedBefore = f.restaurant.changesFor(QStringLiteral("6")).size();
        f.takeNetworkDown();
        f.db().setBusyTimeout(std::chrono::milliseconds(100));

        SqlInspector other(f.temp.path());
        bool locked = false;
        auto lock = [&] {
            other.exec(QStringLiteral("BEGIN IMMEDIATE"));
            locked = true;
        };
        if (lockedBeforeTheWrite) {
            lock();
        } else {
            QObject::connect(&f.server, &standin::Server::requestReceived, &f.server, [&](int index) {
                if (!locked && f.server.requests().at(index).path == ServicesFixture::probePath
                    && other.value(QStringLiteral("SELECT COUNT(*) FROM mutation_queue")).toInt() > 0)
                    lock();
            });
        }
        const QList<Json> falafel{Json{{"item_id", 202}, {"qty", 1}}};
        const QList<OptimisticAddLineDisplay> shown{{QStringLiteral("Falafel"), 1500}};
        bundle->cart()->addItemsFast(falafel, shown, orderId);
        QTRY_VERIFY(!bundle->cart()->isBusy());
        QVERIFY(locked);
        other.exec(QStringLiteral("ROLLBACK"));

        if (lockedBeforeTheWrite) {
            QCOMPARE(f.addSyncErrors.size(), 1);
            bool busy = false;
            try {
                std::rethrow_exception(f.addSyncErrors.first());
            } catch (const PosStorageBusyException &) {
                busy = true;
            } catch (...) {
            }
            QVERIFY(busy);
            QVERIFY(runTask(f.offline->store.loadPending()).isEmpty());
            // Made again, as the words say.
            f.addSyncErrors.clear();
            bundle->cart()->addItemsFast(falafel, shown, orderId);
            QTRY_VERIFY(!bundle->cart()->isBusy());
        }
        QVERIFY(f.addSyncErrors.isEmpty());
        QCOMPARE(runTask(f.offline->store.loadPending()).size(), 1);
        QCOMPARE(ApplicationFixture::sessionLines(*bundle).size(), 2);

        f.server.clearFaults();
        f.replayQueue();
        QCOMPARE(f.restaurant.changesFor(QStringLiteral("6")).size() - appliedBefore, 1);
        QCOMPARE(f.serverLines(6).size(), 2);
    }
};

POS_TEST(TestTableFlowOffline)
#include "test_table_flow_offline.moc"

#include "background/pos_activity_tracker.h"
#include "core/pos_detached.h"
#include "data/cache/pos_floor_plan_live_sync.h"
#include "screens/tables/floor_overview_controller.h"
#include "screens/tables/floor_plan_canvas.h"
#include "screens/tables/pending_table_order_page.h"
#include "support/async_test.h"
#include "support/test_metatypes.h"
#include "support/test_registry.h"
#include "tables_screen_rig.h"
#include "widgets/pos_page_stack.h"
#include "widgets/widget_test_env.h"

#include <QtTest>

#include <memory>

namespace {

QString openingAcceptPath(qint64 orderId)
{
    return QStringLiteral("/api/v1/pos/orders/%1/accept").arg(orderId);
}

int openingPosts(const TablesScreenRig &rig, const QString &path)
{
    return int(rig.f.server.requestsTo(QStringLiteral("POST"), path).size());
}

} // namespace

// Opening a table: a tap pushes the table-order screen with the table's inputs and re-reads the
// plan when it closes; a table waiting for an online order is accepted first (refusals shown, the
// table not opened, the session kept); one opening at a time; a table handed over by the host.
class TestTablesOverviewOpening : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;

private slots:
    void initTestCase() { m_env = std::make_unique<WidgetTestEnv>(PosLocale::en); }
    void cleanupTestCase() { m_env.reset(); }

    void tapOpensTheTable_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<bool>("market");
        QTest::addColumn<bool>("taxes");
        QTest::newRow("dine_in") << QStringLiteral("dine_in") << false << true;
        QTest::newRow("delivery") << QStringLiteral("delivery") << false << false;
        QTest::newRow("market counter") << QStringLiteral("dine_in") << true << true;
    }
    void tapOpensTheTable()
    {
        QFETCH(QString, section);
        QFETCH(bool, market);
        QFETCH(bool, taxes);
        TablesScreenRig rig;
        auto in = rig.inputs();
        in.section = section;
        in.marketCounter = market;
        TablesOverviewScreen *screen = rig.open(in);
        const PosFloorTableView table = screen->canvas()->tables().at(1);
        const int openBefore = PosActivityTracker::instance().openTableOrderScreens();
        rig.tapChip(1);
        QTRY_VERIFY(rig.tableOrderPage());
        QCOMPARE(rig.opened.size(), 1);
        const TableOrderScreenArgs &args = rig.opened.first();
        QCOMPARE(args.tableId, *table.id());
        QCOMPARE(args.tableLabel, table.label());
        QCOMPARE(args.taxesByDefault, taxes);
        QCOMPARE(args.marketCounter, market);
        QCOMPARE(args.repositories, rig.bundle);
        QCOMPARE(args.permissions, TablesScreenRig::owner());
        // The placeholder counts as an open table-order screen.
        QCOMPARE(PosActivityTracker::instance().openTableOrderScreens(), openBefore + 1);
        rig.f.openOrder(*table.id(), {{101, 1.0}});
        rig.f.forgetRequests();
        const int revision = screen->controller()->revision();
        rig.closeTableOrder();
        QTRY_VERIFY(screen->controller()->revision() > revision);
        QCOMPARE(PosActivityTracker::instance().openTableOrderScreens(), openBefore);
        // No closing patch: the cached plan is taken.
        QCOMPARE(rig.floorPlanGets(), 0);
    }

    // A table is opened by its key, its id above 0: a plan's table without an id, or of id 0 or
    // -1, ignores taps.
    void tableWithoutIdIgnored_data()
    {
        QTest::addColumn<std::optional<qint64>>("id");
        QTest::newRow("no id") << std::optional<qint64>();
        QTest::newRow("id 0") << std::optional<qint64>(0);
        QTest::newRow("id -1") << std::optional<qint64>(-1);
    }
    void tableWithoutIdIgnored()
    {
        QFETCH(std::optional<qint64>, id);
        TablesScreenRig rig;
        TablesOverviewScreen *screen = rig.open(rig.inputs());
        PosFloorTableView::Fields f = screen->canvas()->tables().at(0).fields();
        f.id = id;
        posRunDetached(screen->controller()->openTable(PosFloorTableView(f), 0), QStringLiteral("test: "));
        rig.settle();
        QVERIFY(rig.opened.isEmpty());
        QVERIFY(!rig.tableOrderPage());
    }

    void waitingTable_data()
    {
        QTest::addColumn<QString>("pending");
        QTest::addColumn<bool>("accepts");
        QTest::newRow("placed online") << QStringLiteral("real") << true;
        QTest::newRow("pending id 0") << QStringLiteral("zero") << false;
        QTest::newRow("pending id missing") << QStringLiteral("missing") << false;
    }
    void waitingTable()
    {
        QFETCH(QString, pending);
        QFETCH(bool, accepts);
        TablesScreenRig rig;
        qint64 orderId = 0;
        const qint64 tableId = 4;
        if (pending == QLatin1String("real"))
            orderId = rig.f.restaurant.placeOnlineOrder(QStringLiteral("dine_in"), tableId, {{401, 2.0, std::nullopt}});
        TablesOverviewScreen *screen = rig.open(rig.inputs());
        const int index = int(rig.tableIds().indexOf(tableId));
        QVERIFY(index >= 0);
        rig.f.forgetRequests();
        if (pending == QLatin1String("real")) {
            QVERIFY(screen->canvas()->tables().at(index).awaitingAccept());
            rig.tapChip(index);
        } else {
            PosFloorTableView::Fields f = screen->canvas()->tables().at(index).fields();
            f.awaitingAccept = true;
            f.pendingOrderId = pending == QLatin1String("zero") ? std::optional<qint64>(0) : std::nullopt;
            posRunDetached(screen->controller()->openTable(PosFloorTableView(f), index), QStringLiteral("test: "));
        }
        QTRY_VERIFY(rig.tableOrderPage());
        QCOMPARE(rig.opened.first().tableId, tableId);
        const QList<standin::Request> requests = rig.f.apiRequests();
        int acceptAt = -1;
        for (int i = 0; i < requests.size(); ++i)
            if (requests[i].method == QLatin1String("POST") && requests[i].path.endsWith(QLatin1String("/accept")))
                acceptAt = i;
        QCOMPARE(acceptAt >= 0, accepts);
        if (accepts) {
            QCOMPARE(requests[acceptAt].path, openingAcceptPath(orderId));
            QCOMPARE(openingPosts(rig, openingAcceptPath(orderId)), 1);
        }
        rig.closeTableOrder();
        QTRY_VERIFY(!rig.tableOrderPage());
    }

    // A server that writes the plan's ids as integer text ("4"): each table reads as the number
    // an order or line id of the same text reads as, and a tap opens it.
    void aTableWhoseIdIsTextOpens()
    {
        TablesScreenRig rig;
        rig.f.restaurant.setFloorPlanIdsAsText(true);
        QVERIFY(rig.f.restaurant.floorPlan(std::nullopt).at("floors").at(0).at("tables").at(0).at("id").is_string());
        rig.open(rig.inputs());
        const int index = int(rig.tableIds().indexOf(4));
        QVERIFY(index >= 0);
        rig.tapChip(index);
        QTRY_VERIFY(rig.tableOrderPage());
        QCOMPARE(rig.opened.size(), 1);
        QCOMPARE(rig.opened.first().tableId, qint64(4));
    }

    // Two quick taps on a waiting table send one accept and open one page.
    void oneOpeningAtATime()
    {
        TablesScreenRig rig;
        const qint64 orderId =
            rig.f.restaurant.placeOnlineOrder(QStringLiteral("dine_in"), 2, {{401, 1.0, std::nullopt}});
        rig.open(rig.inputs());
        const int index = int(rig.tableIds().indexOf(2));
        rig.tapChip(index);
        rig.tapChip(index);
        QTRY_VERIFY(rig.tableOrderPage());
        rig.settle();
        QCOMPARE(openingPosts(rig, openingAcceptPath(orderId)), 1);
        QCOMPARE(rig.opened.size(), 1);
        QCOMPARE(rig.stack->count(), 2);
    }

    // A user without "pos.orders": the server's refusal in a snack bar; nothing opened, still
    // signed in.
    void acceptRefused()
    {
        TablesScreenRig rig;
        rig.f.restaurant.setUserPermissions(standin::Restaurant::kCashierLogin, {QStringLiteral("pos.tables")});
        rig.signInAs(standin::Restaurant::kCashierLogin, standin::Restaurant::kCashierPassword);
        const qint64 orderId =
            rig.f.restaurant.placeOnlineOrder(QStringLiteral("dine_in"), 3, {{401, 1.0, std::nullopt}});
        TablesOverviewScreen *screen = rig.open(rig.inputs(TablesScreenRig::staff({QStringLiteral("pos.tables")})));
        const int index = int(rig.tableIds().indexOf(3));
        rig.tapChip(index);
        QTRY_COMPARE(rig.snackText(), QStringLiteral("This action is unauthorized."));
        QCOMPARE(openingPosts(rig, openingAcceptPath(orderId)), 1);
        QVERIFY(rig.opened.isEmpty());
        QVERIFY(rig.f.client->hasToken());
        QVERIFY(screen->canvas()->tables().at(index).awaitingAccept());
        // The failed opening does not block the next tap.
        rig.tapChip(0);
        QTRY_VERIFY(rig.tableOrderPage());
    }

    void reReadAfterClosing_data()
    {
        QTest::addColumn<bool>("closedPatch");
        QTest::addColumn<int>("fetches");
        QTest::newRow("table released") << true << 1;
        QTest::newRow("table still open") << false << 0;
    }
    void reReadAfterClosing()
    {
        QFETCH(bool, closedPatch);
        QFETCH(int, fetches);
        TablesScreenRig rig;
        TablesOverviewScreen *screen = rig.open(rig.inputs());
        const qint64 tableId = rig.tableIds().at(0);
        rig.tapChip(0);
        QTRY_VERIFY(rig.tableOrderPage());
        PosFloorPlanLiveSync &live = PosFloorPlanLiveSync::instance();
        if (closedPatch)
            live.applyTableReleased(rig.bundle->globalCache, tableId);
        else
            live.applyAwaitingWebTableOrder(rig.bundle->globalCache, 1, tableId, 3000);
        rig.f.forgetRequests();
        const int revision = screen->controller()->revision();
        rig.closeTableOrder();
        QTRY_VERIFY(screen->controller()->revision() > revision);
        rig.settle();
        QCOMPARE(rig.floorPlanGets(), fetches);
        QCOMPARE(screen->canvas()->tables().at(0).isOpen(), !closedPatch);
        live.clearPatch(tableId);
    }

    void openById_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<bool>("found");
        QTest::newRow("on the second floor") << qint64(8) << true;
        QTest::newRow("not found") << qint64(9999) << false;
    }
    void openById()
    {
        QFETCH(qint64, id);
        QFETCH(bool, found);
        TablesScreenRig rig;
        rig.goIdle(); // a forced load runs also while idle
        auto in = rig.inputs();
        in.openTableId = id;
        TablesOverviewScreen *screen = rig.open(in);
        if (found) {
            QTRY_VERIFY(rig.tableOrderPage());
            QCOMPARE(rig.opened.first().tableId, id);
            QCOMPARE(rig.consumed, 0);
            rig.closeTableOrder();
            QTRY_COMPARE(rig.consumed, 1);
        } else {
            // The first load and the forced one (two reads), each answered and taken: a read still
            // being taken would serve the next load's first read.
            QTRY_VERIFY(rig.floorPlanGets() >= 3 && rig.floorPlanQuiet());
            QCOMPARE(rig.floorPlanGets(), 3);
            QVERIFY(!rig.tableOrderPage());
            QCOMPARE(rig.consumed, 0);
        }
        // The same id again does nothing until it is cleared and set anew.
        rig.f.forgetRequests();
        screen->setOpenTableId(id);
        rig.settle();
        QTest::qWait(20);
        QCOMPARE(rig.floorPlanGets(), 0);
        screen->setOpenTableId(std::nullopt);
        screen->setOpenTableId(id);
        if (found) {
            QTRY_VERIFY(rig.tableOrderPage());
            QCOMPARE(rig.opened.size(), 2);
        } else {
            // A forced load reads twice.
            QTRY_VERIFY(rig.floorPlanGets() >= 2 && rig.floorPlanQuiet());
            QCOMPARE(rig.floorPlanGets(), 2);
        }
    }

    void openByIdWhileAnotherIsOpen_data()
    {
        QTest::addColumn<bool>("sameTable");
        QTest::addColumn<bool>("closedWhileLoading");
        QTest::newRow("another table") << false << false;
        QTest::newRow("the table already open") << true << false;
        QTest::newRow("another table, closed while the request loads") << false << true;
        QTest::newRow("the table already open, closed while the request loads") << true << true;
    }
    // A table handed over while the cashier has another open is not dropped: it opens once that
    // one is closed, and only then is the host told. The one already open is not opened twice.
    void openByIdWhileAnotherIsOpen()
    {
        QFETCH(bool, sameTable);
        QFETCH(bool, closedWhileLoading);
        TablesScreenRig rig;
        TablesOverviewScreen *screen = rig.open(rig.inputs());
        rig.tapChip(0);
        QTRY_VERIFY(rig.tableOrderPage());
        const qint64 first = rig.opened.first().tableId;
        const qint64 asked = sameTable ? first : qint64(8);
        QVERIFY(first != 8);
        rig.f.forgetRequests();
        if (closedWhileLoading)
            rig.f.server.setFault(QStringLiteral("GET"), TablesScreenRig::floorPlanPath, standin::Response::held(), 1);
        screen->setOpenTableId(asked);
        if (closedWhileLoading) {
            // The cashier closes the open table before the request's load has its answer.
            QTRY_COMPARE(rig.f.server.heldCount(), 1);
            rig.closeTableOrder();
            rig.settle();
            rig.f.server.releaseHeld();
        } else {
            // The forced load of the request (two fetches) has run.
            QTRY_VERIFY(rig.floorPlanGets() >= 2);
            rig.settle();
            QCOMPARE(rig.consumed, 0);
            QCOMPARE(rig.opened.size(), 1);
            rig.closeTableOrder();
        }
        if (sameTable) {
            QTRY_COMPARE(rig.consumed, 1);
            rig.settle();
            QCOMPARE(rig.opened.size(), 1);
            QVERIFY(!rig.tableOrderPage());
            return;
        }
        QTRY_COMPARE(rig.opened.size(), 2);
        QCOMPARE(rig.opened.last().tableId, asked);
        QTRY_VERIFY(rig.tableOrderPage());
        QCOMPARE(rig.consumed, 0);
        rig.closeTableOrder();
        QTRY_COMPARE(rig.consumed, 1);
    }

    // While editing, a table handed over is not opened: the plan reloads, the table's position in
    // its own floor is selected and the host is told.
    void openByIdWhileEditing()
    {
        TablesScreenRig rig;
        TablesOverviewScreen *screen = rig.open(rig.inputs());
        screen->editor()->toggleEditor();
        rig.f.forgetRequests();
        screen->setOpenTableId(8);
        QTRY_COMPARE(rig.consumed, 1);
        QVERIFY(rig.opened.isEmpty());
        QCOMPARE(screen->controller()->selectedIndex(), std::optional<int>(1));
        QCOMPARE(rig.floorPlanGets(), 2);
    }
};

POS_TEST(TestTablesOverviewOpening)

#include "test_tables_overview_opening.moc"

#include "data/cache/pos_floor_plan_live_sync.h"
#include "domain/mappers/floor_plan_mapper.h"
#include "screens/tables/floor_overview_controller.h"
#include "screens/tables/floor_plan_canvas.h"
#include "support/async_test.h"
#include "support/test_registry.h"
#include "tables_screen_rig.h"
#include "widgets/widget_test_env.h"

#include <QLabel>
#include <QToolButton>
#include <QtTest>

namespace {

// A fresh dine-in floor of its own, so the cases do not depend on the seeded plan's tables.
TablesOverviewScreen *editingOnNewFloor(TablesScreenRig &rig, const PosPermissions &perms = TablesScreenRig::owner())
{
    TablesOverviewScreen *screen = rig.open(rig.inputs(perms));
    screen->toggleEditor();
    screen->addFloor();
    return screen;
}

// The floors of a section as the stand-in holds them now, read back with a GET.
QList<PosFloorView> editingServerFloors(TablesScreenRig &rig, const QString &section)
{
    const PosFloorPlanEntity plan = runTask(rig.f.tablesRepo->fetchFloorPlan(false));
    return FloorPlanMapper::filterSection(FloorPlanMapper::floorsFromEntity(plan), section);
}

int editingPuts(TablesScreenRig &rig)
{
    return int(rig.f.server.requestsTo(QStringLiteral("PUT"), TablesScreenRig::floorPlanPath).size());
}

} // namespace

class TestFloorPlanEditing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_env = std::make_unique<WidgetTestEnv>(PosLocale::en); }
    void cleanupTestCase() { m_env.reset(); }

    void addTablesFillRowsOfEight()
    {
        TablesScreenRig rig;
        TablesOverviewScreen *screen = editingOnNewFloor(rig);
        QCOMPARE(screen->nameField(), QStringLiteral("New floor"));
        for (int i = 0; i < 9; ++i)
            screen->addTable();
        const QList<PosFloorTableView> tables = screen->currentFloor().tables();
        QCOMPARE(tables.size(), 9);
        QCOMPARE(tables[0].label(), QStringLiteral("A1"));
        QCOMPARE(QPointF(tables[0].posX(), tables[0].posY()), QPointF(16, 16));
        QCOMPARE(QPointF(tables[7].posX(), tables[7].posY()), QPointF(408, 16));
        QCOMPARE(QPointF(tables[8].posX(), tables[8].posY()), QPointF(16, 72));
        QCOMPARE(screen->selectedIndex(), std::optional<int>(8));
        QCOMPARE(screen->nameField(), QStringLiteral("A9"));
    }

    void sizesRadiusAndStaleIndex()
    {
        TablesScreenRig rig;
        TablesOverviewScreen *screen = editingOnNewFloor(rig);
        screen->addTable();
        screen->setTableWidth(300);
        screen->setTableHeight(10);
        screen->setTableCornerRadius(60);
        PosFloorTableView table = screen->currentFloor().tables()[0];
        QCOMPARE(table.width(), 200.0);
        QCOMPARE(table.height(), 48.0);
        QCOMPARE(table.cornerRadius(), std::optional<double>(48));
        // A move naming an index outside the list changes nothing.
        const QList<PosFloorView> before = screen->floors();
        screen->moveTable(5, 100, 100);
        QCOMPARE(screen->floors(), before);
        screen->moveTable(0, 96, 144);
        table = screen->currentFloor().tables()[0];
        QCOMPARE(QPointF(table.posX(), table.posY()), QPointF(96, 144));
    }

    void deliveryKeepsOneFloor()
    {
        TablesScreenRig rig;
        TablesOverviewScreen::Inputs in = rig.inputs();
        in.section = QStringLiteral("delivery");
        TablesOverviewScreen *screen = rig.open(in);
        screen->toggleEditor();
        const int floors = int(screen->floors().size());
        screen->addFloor();
        QCOMPARE(rig.snackText(), QStringLiteral("Delivery uses one floor — add slots with «Add table»"));
        screen->removeFloor();
        QCOMPARE(int(screen->floors().size()), floors);
        if (floors > 0) {
            screen->addTable();
            QVERIFY(screen->currentFloor().tables().last().label().startsWith(QLatin1Char('D')));
        }
    }

    void lastFloorKept()
    {
        TablesScreenRig rig;
        TablesOverviewScreen *screen = rig.open(rig.inputs());
        screen->toggleEditor();
        while (screen->floors().size() > 1)
            screen->removeFloor();
        screen->removeFloor();
        QCOMPARE(screen->floors().size(), 1);
        QCOMPARE(rig.snackText(), QStringLiteral("Keep at least one floor"));
    }

    // The header button leaves unsaved changes on screen; the sidebar's close reloads them away.
    void leavingEditMode_data()
    {
        QTest::addColumn<bool>("viaClose");
        QTest::newRow("header button keeps") << false;
        QTest::newRow("close reloads") << true;
    }
    void leavingEditMode()
    {
        QFETCH(bool, viaClose);
        TablesScreenRig rig;
        TablesOverviewScreen *screen = rig.open(rig.inputs());
        const int tables = int(screen->currentFloor().tables().size());
        screen->toggleEditor();
        screen->addTable();
        if (viaClose)
            screen->closeEditor();
        else
            screen->toggleEditor();
        QVERIFY(!screen->controller()->editing());
        QTRY_COMPARE(int(screen->currentFloor().tables().size()), viaClose ? tables : tables + 1);
        rig.settle();
        QCOMPARE(int(screen->currentFloor().tables().size()), viaClose ? tables : tables + 1);
    }

    void duplicateLabelsRefused()
    {
        TablesScreenRig rig;
        TablesOverviewScreen *screen = editingOnNewFloor(rig);
        screen->addTable();
        screen->addTable();
        screen->setNameField(QStringLiteral("t1"));
        screen->applyName();
        screen->moveTable(0, 16, 16);
        screen->setNameField(QStringLiteral("T1"));
        screen->applyName();
        const QList<PosFloorView> working = screen->floors();
        rig.f.forgetRequests();
        runTask(screen->save());
        QCOMPARE(editingPuts(rig), 0);
        QVERIFY(rig.snackText().contains(QStringLiteral("t1")));
        const auto *error = std::get_if<QString>(&*screen->controller()->error());
        QVERIFY(error);
        QVERIFY(error->contains(QStringLiteral("rename before save")));
        QCOMPARE(screen->floors(), working);
        QVERIFY(!screen->controller()->busy());
    }

    // Labels that look like markup stay text: in the banner, the snack bar and the sidebar.
    void duplicateMessagesArePlainText()
    {
        TablesScreenRig rig;
        TablesOverviewScreen *screen = editingOnNewFloor(rig);
        const QString markup = QStringLiteral("<b>T1</b>");
        screen->addTable();
        screen->addTable();
        for (int i = 0; i < 2; ++i) {
            screen->moveTable(i, 16 + 112 * i, 16);
            screen->setNameField(markup);
            screen->applyName();
        }
        runTask(screen->save());
        rig.settle();
        QVERIFY(screen->errorBanner());
        bool shown = false;
        // The banner, the snack bar and the sidebar's name all lie in the window.
        for (const QLabel *label : rig.window->findChildren<QLabel *>()) {
            if (!label->text().contains(markup))
                continue;
            shown = true;
            QCOMPARE(label->textFormat(), Qt::PlainText);
        }
        QVERIFY(shown);
        QVERIFY(rig.snackText().contains(markup));
    }

    // A save's answer comes without this terminal's live patches: the next live change lays all
    // of them over it again, not only the table it names.
    void livePatchesReturnAfterASave()
    {
        TablesScreenRig rig;
        TablesOverviewScreen *screen = rig.open(rig.inputs());
        screen->toggleEditor();
        const qint64 first = rig.tableIds().at(0);
        const qint64 second = rig.tableIds().at(1);
        PosFloorPlanLiveSync &live = PosFloorPlanLiveSync::instance();
        live.applyAwaitingWebTableOrder(nullptr, 2, first, 7000);
        rig.settle();
        QVERIFY(screen->currentFloor().tables().at(0).awaitingAccept());
        runTask(screen->save());
        rig.settle();
        QVERIFY(!screen->currentFloor().tables().at(0).awaitingAccept());
        live.applyAwaitingWebTableOrder(nullptr, 1, second, 3000);
        rig.settle();
        QVERIFY(screen->currentFloor().tables().at(0).awaitingAccept());
        QVERIFY(screen->currentFloor().tables().at(1).awaitingAccept());
        QCOMPARE(screen->canvas()->tables(), screen->currentFloor().tables());
        live.clearPatch(first);
        live.clearPatch(second);
    }

    // A save from one tab leaves the other section's floors as they were on the stand-in.
    void saveKeepsTheOtherSection_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("other");
        QTest::newRow("from the cashier tab") << QStringLiteral("dine_in") << QStringLiteral("delivery");
        QTest::newRow("from the delivery tab") << QStringLiteral("delivery") << QStringLiteral("dine_in");
    }
    void saveKeepsTheOtherSection()
    {
        QFETCH(QString, section);
        QFETCH(QString, other);
        TablesScreenRig rig;
        const QList<PosFloorView> otherBefore = editingServerFloors(rig, other);
        TablesOverviewScreen::Inputs in = rig.inputs();
        in.section = section;
        TablesOverviewScreen *screen = rig.open(in);
        if (screen->floors().isEmpty())
            QSKIP("the seeded plan has no floor in this section");
        screen->toggleEditor();
        screen->addTable();
        const QString label = screen->nameField();
        const int floorIndex = screen->floorIndex();
        runTask(screen->save());
        QCOMPARE(rig.snackText(), QStringLiteral("Saved"));
        QVERIFY(screen->controller()->editing());
        QCOMPARE(screen->floorIndex(), floorIndex);
        QCOMPARE(screen->nameField(), label);
        QCOMPARE(editingServerFloors(rig, other), otherBefore);
        QCOMPARE(editingServerFloors(rig, section)[floorIndex].tables().last().label(), label);
    }

    // In market mode with the right, a save keeps the register's counter floor: on the stand-in
    // and in the working copy built from the answer.
    void saveKeepsTheCounterFloor()
    {
        TablesScreenRig rig;
        rig.bindRegister(1);
        rig.f.restaurant.addCounterTable(1);
        TablesOverviewScreen::Inputs in = rig.inputs();
        in.marketCounter = true;
        TablesOverviewScreen *screen = rig.open(in);
        const QList<PosFloorView> before = FloorPlanMapper::floorsFromEntity(runTask(rig.f.tablesRepo->fetchFloorPlan(true)));
        const PosFloorView counter = before.first();
        QVERIFY(!counter.tables().isEmpty());
        QCOMPARE(screen->floors().first().id(), counter.id());
        screen->toggleEditor();
        screen->selectFloor(1);
        screen->addTable();
        const int floors = int(screen->floors().size());
        runTask(screen->save());
        QCOMPARE(rig.snackText(), QStringLiteral("Saved"));
        QCOMPARE(int(screen->floors().size()), floors);
        QCOMPARE(screen->floors().first().id(), counter.id());
        QCOMPARE(screen->floorIndex(), 1);
        const QList<PosFloorView> after = FloorPlanMapper::floorsFromEntity(runTask(rig.f.tablesRepo->fetchFloorPlan(true)));
        QCOMPARE(after.first(), counter);
    }

    // The sidebar's refresh replaces the working copy while editing stays on and the selection
    // stays where it was.
    void refreshKeepsSelection()
    {
        TablesScreenRig rig;
        TablesOverviewScreen *screen = rig.open(rig.inputs());
        const int tables = int(screen->currentFloor().tables().size());
        QVERIFY(tables >= 2);
        screen->toggleEditor();
        screen->addTable();
        const PosFloorTableView second = screen->currentFloor().tables()[1];
        screen->moveTable(1, second.posX(), second.posY());
        screen->refreshPlan();
        QTRY_COMPARE(int(screen->currentFloor().tables().size()), tables);
        QVERIFY(screen->controller()->editing());
        QCOMPARE(screen->selectedIndex(), std::optional<int>(1));
    }

    // A save asked for while one runs does nothing; busy ends with the first.
    void saveRunsOnce()
    {
        TablesScreenRig rig;
        TablesOverviewScreen *screen = rig.open(rig.inputs());
        screen->toggleEditor();
        screen->addTable();
        rig.f.forgetRequests();
        QCoro::Task<void> first = screen->save();
        QVERIFY(screen->controller()->busy());
        runTask(screen->save());
        runTask(std::move(first));
        QVERIFY(!screen->controller()->busy());
        QCOMPARE(editingPuts(rig), 1);
    }

    // The header's toggle: the explicit floor-plan right (implied rights do not count) or market
    // mode; only the right makes a working copy and the editor's board.
    void toggleByRight_data()
    {
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<bool>("owner");
        QTest::addColumn<bool>("market");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<bool>("editorBoard");
        QTest::newRow("owner") << QStringList() << true << false << true << true;
        QTest::newRow("staff with the right") << QStringList{QStringLiteral("pos.floor_plan")} << false << false << true << true;
        QTest::newRow("staff, tables only") << QStringList{QStringLiteral("pos.tables")} << false << false << false << false;
        QTest::newRow("staff, orders.manage") << QStringList{QStringLiteral("orders.manage"), QStringLiteral("pos.settings")}
                                              << false << false << false << false;
        QTest::newRow("market without the right") << QStringList{QStringLiteral("pos.tables")} << false << true << true << false;
        QTest::newRow("market with the right") << QStringList{QStringLiteral("pos.tables"), QStringLiteral("pos.floor_plan")}
                                               << false << true << true << true;
    }
    void toggleByRight()
    {
        QFETCH(QStringList, rights);
        QFETCH(bool, owner);
        QFETCH(bool, market);
        QFETCH(bool, editing);
        QFETCH(bool, editorBoard);
        TablesScreenRig rig;
        TablesOverviewScreen::Inputs in = rig.inputs(owner ? TablesScreenRig::owner() : TablesScreenRig::staff(rights));
        in.marketCounter = market;
        TablesOverviewScreen *screen = rig.open(in);
        QCOMPARE(screen->optionsButton() != nullptr, editing);
        screen->toggleEditor();
        rig.settle();
        QCOMPARE(screen->controller()->editing(), editing);
        QCOMPARE(screen->sidebarShown(), editing);
        QCOMPARE(!screen->canvas()->homeMode(), editorBoard);
        const QList<PosFloorView> before = screen->floors();
        screen->addTable();
        screen->setGridSize(72);
        QCOMPARE(screen->floors() != before, editorBoard);
    }

    // Without the explicit right a market-mode user opens only the counter-table controls.
    void marketWithoutRightChangesNothing()
    {
        TablesScreenRig rig;
        TablesOverviewScreen::Inputs in = rig.inputs(TablesScreenRig::staff({QStringLiteral("pos.tables")}));
        in.marketCounter = true;
        TablesOverviewScreen *screen = rig.open(in);
        const QList<PosFloorView> before = screen->floors();
        screen->toggleEditor();
        QVERIFY(screen->controller()->editing());
        screen->addTable();
        screen->addFloor();
        screen->nudge(1, 0);
        rig.f.forgetRequests();
        runTask(screen->save());
        QCOMPARE(screen->floors(), before);
        QCOMPARE(editingPuts(rig), 0);
    }

private:
    std::unique_ptr<WidgetTestEnv> m_env;
};

POS_TEST(TestFloorPlanEditing)

#include "test_floor_plan_editing.moc"

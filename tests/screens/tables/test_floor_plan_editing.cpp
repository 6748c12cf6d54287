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
    // This flips the mode, so it needs a screen that is not editing yet. The rights must include
    // the floor plan right, or the addFloor() that follows changes nothing.
    screen->editor()->toggleEditor();
    // The new floor becomes the current one, which is why callers can go straight to addTable()
    // and currentFloor().
    screen->editor()->addFloor();
    return screen;
}

// The floors of a section as the stand-in holds them now, read back with a GET.
QList<PosFloorView> editingServerFloors(TablesScreenRig &rig, const QString &section)
{
    // This asks the server anew instead of reading the screen, so a working copy that was never
    // saved cannot pass for a stored one. The result goes through the same mapper as the screen's
    // floors, which lets whole floors be compared with ==.
    const PosFloorPlanEntity plan = runTask(rig.f.tablesRepo->fetchFloorPlan(false));
    return FloorPlanMapper::filterSection(FloorPlanMapper::floorsFromEntity(plan), section);
}

int editingPuts(TablesScreenRig &rig)
{
    // The count covers all PUTs since the log was last cleared. Call forgetRequests() just before
    // the save under test, or earlier traffic is counted too. The GETs of editingServerFloors() do
    // not disturb it.
    return int(rig.f.server.requestsTo(QStringLiteral("PUT"), TablesScreenRig::floorPlanPath).size());
}

} // namespace

class TestFloorPlanEditing : public QObject
{
    Q_OBJECT

private slots:
    // The locale is fixed to English because the cases compare literal texts such as "New floor"
    // and "Saved".
    void initTestCase() { m_env = std::make_unique<WidgetTestEnv>(PosLocale::en); }
    void cleanupTestCase() { m_env.reset(); }

    void addTablesFillRowsOfEight()
    {
        TablesScreenRig rig;
        TablesOverviewScreen *screen = editingOnNewFloor(rig);
        QCOMPARE(screen->controller()->nameField(), QStringLiteral("New floor"));
        // Nine is the smallest count that fills a row of eight and starts the next one.
        for (int i = 0; i < 9; ++i)
            screen->editor()->addTable();
        const QList<PosFloorTableView> tables = screen->controller()->currentFloor().tables();
        QCOMPARE(tables.size(), 9);
        QCOMPARE(tables[0].label(), QStringLiteral("A1"));
        QCOMPARE(QPointF(tables[0].posX(), tables[0].posY()), QPointF(16, 16));
        // Columns are 56 apart: the eighth table stands at 16 + 7 * 56 = 408.
        QCOMPARE(QPointF(tables[7].posX(), tables[7].posY()), QPointF(408, 16));
        // Index 8 wraps to the first column of the second row, so x is 16 again and y is 16 + 56 =
        // 72.
        QCOMPARE(QPointF(tables[8].posX(), tables[8].posY()), QPointF(16, 72));
        // The table just added is the selected one, and the name field follows it from the floor's
        // name to the table's label.
        QCOMPARE(screen->controller()->selectedIndex(), std::optional<int>(8));
        QCOMPARE(screen->controller()->nameField(), QStringLiteral("A9"));
    }

    // A grid far beyond what the board draws (4..400) places and nudges by the drawn 400: the second
    // table lands one drawn cell on, not at the board's edge, and a nudge moves one drawn cell.
    void aHugeGridPlacesAndNudgesAsDrawn()
    {
        TablesScreenRig rig;
        TablesOverviewScreen *screen = editingOnNewFloor(rig);
        // Snapping is on, yet neither 424 nor 824 below is a multiple of 400: placing and nudging
        // add a step to the old place and do not round the result.
        screen->editor()->setSnapToGrid(true);
        screen->editor()->setGridSize(2'000'000'000);
        screen->editor()->addTable();
        screen->editor()->addTable();
        PosFloorTableView second = screen->controller()->currentFloor().tables()[1];
        // The first table stands at x 16 and the second 408 further on, the drawn cell of 400 plus
        // a gap of 8.
        QCOMPARE(QPointF(second.posX(), second.posY()), QPointF(424, 16));
        screen->editor()->nudge(1, 1);
        // The earlier value is a copy taken before the nudge, so the table has to be read again.
        // One step each way gives 424 + 400 = 824 and 16 + 400 = 416.
        second = screen->controller()->currentFloor().tables()[1];
        QCOMPARE(QPointF(second.posX(), second.posY()), QPointF(824, 416));
    }

    void sizesRadiusAndStaleIndex()
    {
        TablesScreenRig rig;
        TablesOverviewScreen *screen = editingOnNewFloor(rig);
        screen->editor()->addTable();
        // The three setters name no table: they work on the selected one, which is the table added
        // just above.
        screen->editor()->setTableWidth(300);
        screen->editor()->setTableHeight(10);
        screen->editor()->setTableCornerRadius(60);
        PosFloorTableView table = screen->controller()->currentFloor().tables()[0];
        // Values out of range are held at the nearest limit, not refused: 300 comes down to 200,
        // the height of 10 goes up to 48 and the radius of 60 comes down to 48.
        QCOMPARE(table.width(), 200.0);
        QCOMPARE(table.height(), 48.0);
        QCOMPARE(table.cornerRadius(), std::optional<double>(48));
        // A move naming an index outside the list changes nothing.
        const QList<PosFloorView> before = screen->controller()->floors();
        // The floor holds one table, so 0 is its sole valid index. The whole floor list is
        // compared, which would also show a change to some other table or field.
        screen->editor()->moveTable(5, 100, 100);
        QCOMPARE(screen->controller()->floors(), before);
        screen->editor()->moveTable(0, 96, 144);
        table = screen->controller()->currentFloor().tables()[0];
        QCOMPARE(QPointF(table.posX(), table.posY()), QPointF(96, 144));
    }

    void deliveryKeepsOneFloor()
    {
        TablesScreenRig rig;
        TablesOverviewScreen::Inputs in = rig.inputs();
        // The section has to be set before the screen opens, since it decides which floors the
        // screen loads.
        in.section = QStringLiteral("delivery");
        TablesOverviewScreen *screen = rig.open(in);
        screen->editor()->toggleEditor();
        // The seeded plan may have no delivery floor at all, so the count is taken from the screen
        // and not assumed to be one.
        const int floors = int(screen->controller()->floors().size());
        screen->editor()->addFloor();
        QCOMPARE(rig.snackText(), QStringLiteral("Delivery uses one floor — add slots with «Add table»"));
        screen->editor()->removeFloor();
        // The count is read after both calls, so an add and a remove that cancel out would look
        // the same here. The message checked above is what shows that the add was refused.
        QCOMPARE(int(screen->controller()->floors().size()), floors);
        // addTable() needs a current floor to put the table on. Without one there is no table to
        // read, and last() on an empty list is not allowed.
        if (floors > 0) {
            screen->editor()->addTable();
            QVERIFY(screen->controller()->currentFloor().tables().last().label().startsWith(QLatin1Char('D')));
        }
    }

    void lastFloorKept()
    {
        TablesScreenRig rig;
        TablesOverviewScreen *screen = rig.open(rig.inputs());
        screen->editor()->toggleEditor();
        // Each pass has to drop one floor for the loop to end. It stops at one, so the rule for
        // the last floor is first met by the call after it.
        while (screen->controller()->floors().size() > 1)
            screen->editor()->removeFloor();
        screen->editor()->removeFloor();
        QCOMPARE(screen->controller()->floors().size(), 1);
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
        // The count from before the edit is the yardstick: keeping the change gives one more,
        // reloading gives the same number again.
        const int tables = int(screen->controller()->currentFloor().tables().size());
        screen->editor()->toggleEditor();
        screen->editor()->addTable();
        if (viaClose)
            screen->editor()->closeEditor();
        else
            screen->editor()->toggleEditor();
        // Both ways out end editing at once, without waiting for the reload that a close starts.
        QVERIFY(!screen->controller()->editing());
        // The reload after a close arrives later, so this check is repeated until it holds. After
        // the header button it holds at the first try.
        QTRY_COMPARE(int(screen->controller()->currentFloor().tables().size()), viaClose ? tables : tables + 1);
        rig.settle();
        // The second look comes after pending work has run. It catches a late reload that would
        // take away the table the header button should leave in place.
        QCOMPARE(int(screen->controller()->currentFloor().tables().size()), viaClose ? tables : tables + 1);
    }

    void duplicateLabelsRefused()
    {
        TablesScreenRig rig;
        TablesOverviewScreen *screen = editingOnNewFloor(rig);
        screen->editor()->addTable();
        screen->editor()->addTable();
        // The name goes to the second table, which is selected because it was added last.
        screen->editor()->setNameField(QStringLiteral("t1"));
        screen->editor()->applyName();
        // The first table is moved to the place it already has. Nothing shifts, but the selection
        // goes to it, so the next name lands there.
        screen->editor()->moveTable(0, 16, 16);
        // The labels now differ only in case, T1 and t1, and that still counts as a duplicate.
        screen->editor()->setNameField(QStringLiteral("T1"));
        screen->editor()->applyName();
        const QList<PosFloorView> working = screen->controller()->floors();
        rig.f.forgetRequests();
        runTask(screen->editor()->save());
        // The refusal comes before anything is sent. The log was cleared just before the save, so
        // the expected count is exactly zero.
        QCOMPARE(editingPuts(rig), 0);
        QVERIFY(rig.snackText().contains(QStringLiteral("t1")));
        // The error is an optional around a variant. It must hold a value before it is
        // dereferenced, and get_if gives null when that value is something other than plain text.
        const auto *error = std::get_if<QString>(&*screen->controller()->error());
        QVERIFY(error);
        QVERIFY(error->contains(QStringLiteral("rename before save")));
        // A refused save leaves the edits as they were, so the user can rename a table and save
        // again.
        QCOMPARE(screen->controller()->floors(), working);
        QVERIFY(!screen->controller()->busy());
    }

    // Labels that look like markup stay text: in the banner, the snack bar and the sidebar.
    void duplicateMessagesArePlainText()
    {
        TablesScreenRig rig;
        TablesOverviewScreen *screen = editingOnNewFloor(rig);
        const QString markup = QStringLiteral("<b>T1</b>");
        screen->editor()->addTable();
        screen->editor()->addTable();
        for (int i = 0; i < 2; ++i) {
            // The move selects table i, so that the name below reaches it. The two places are 16
            // and 16 + 112 = 128.
            screen->editor()->moveTable(i, 16 + 112 * i, 16);
            screen->editor()->setNameField(markup);
            screen->editor()->applyName();
        }
        // Both tables carry the same label, so the save is refused and its message quotes the
        // markup.
        runTask(screen->editor()->save());
        rig.settle();
        QVERIFY(screen->errorBanner());
        // Without this flag the loop would also pass when no label showed the markup at all.
        bool shown = false;
        // The banner, the snack bar and the sidebar's name all lie in the window.
        for (const QLabel *label : rig.window->findChildren<QLabel *>()) {
            if (!label->text().contains(markup))
                continue;
            shown = true;
            // A QLabel left at its default format guesses from the text, and would draw the tags
            // as bold type instead of showing them.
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
        screen->editor()->toggleEditor();
        // The case relies on the first two ids belonging to the tables at positions 0 and 1 of the
        // current floor, which it reads by position below.
        const qint64 first = rig.tableIds().at(0);
        const qint64 second = rig.tableIds().at(1);
        // This is one object for the whole process, so patches outlast the rig. They are cleared
        // at the end to keep them out of later cases.
        PosFloorPlanLiveSync &live = PosFloorPlanLiveSync::instance();
        live.applyAwaitingWebTableOrder(nullptr, 2, first, 7000);
        rig.settle();
        QVERIFY(screen->controller()->currentFloor().tables().at(0).awaitingAccept());
        runTask(screen->editor()->save());
        rig.settle();
        // Only the working copy has lost the mark. The patch is still held by the live sync, which
        // is why table 0 gets it back below without a new call for it.
        QVERIFY(!screen->controller()->currentFloor().tables().at(0).awaitingAccept());
        live.applyAwaitingWebTableOrder(nullptr, 1, second, 3000);
        rig.settle();
        QVERIFY(screen->controller()->currentFloor().tables().at(0).awaitingAccept());
        QVERIFY(screen->controller()->currentFloor().tables().at(1).awaitingAccept());
        // The board has to draw the merged tables as well, not just the controller hold them.
        QCOMPARE(screen->canvas()->tables(), screen->controller()->currentFloor().tables());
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
        // This is read before the screen opens, so nothing the screen does can colour the
        // comparison.
        const QList<PosFloorView> otherBefore = editingServerFloors(rig, other);
        TablesOverviewScreen::Inputs in = rig.inputs();
        in.section = section;
        TablesOverviewScreen *screen = rig.open(in);
        if (screen->controller()->floors().isEmpty())
            QSKIP("the seeded plan has no floor in this section");
        screen->editor()->toggleEditor();
        screen->editor()->addTable();
        // The new table is selected, so the name field gives the label it was assigned. The case
        // uses it to find the table again after the save.
        const QString label = screen->controller()->nameField();
        const int floorIndex = screen->controller()->floorIndex();
        runTask(screen->editor()->save());
        QCOMPARE(rig.snackText(), QStringLiteral("Saved"));
        // Saving does not leave edit mode. The floor and the selected table also carry over to the
        // copy built from the answer, as the two checks below show.
        QVERIFY(screen->controller()->editing());
        QCOMPARE(screen->controller()->floorIndex(), floorIndex);
        QCOMPARE(screen->controller()->nameField(), label);
        QCOMPARE(editingServerFloors(rig, other), otherBefore);
        // The screen's floor index fits this list because both hold only the floors of the same
        // section. The added table is the last one on its floor.
        QCOMPARE(editingServerFloors(rig, section)[floorIndex].tables().last().label(), label);
    }

    // In market mode with the right, a save keeps the register's counter floor: on the stand-in
    // and in the working copy built from the answer.
    void saveKeepsTheCounterFloor()
    {
        TablesScreenRig rig;
        // The register and its counter table are set up before the screen opens, so its first load
        // already includes the counter floor.
        rig.bindRegister(1);
        rig.f.restaurant.addCounterTable(1);
        TablesOverviewScreen::Inputs in = rig.inputs();
        in.marketCounter = true;
        TablesOverviewScreen *screen = rig.open(in);
        // The argument is true here, unlike in editingServerFloors(), and the list is not filtered
        // by section, so the counter floor comes first in it.
        const QList<PosFloorView> before = FloorPlanMapper::floorsFromEntity(runTask(rig.f.tablesRepo->fetchFloorPlan(true)));
        const PosFloorView counter = before.first();
        QVERIFY(!counter.tables().isEmpty());
        QCOMPARE(screen->controller()->floors().first().id(), counter.id());
        screen->editor()->toggleEditor();
        // The counter floor is at index 0. Choosing floor 1 puts the new table on another floor,
        // so the counter floor should come back unchanged.
        screen->controller()->selectFloor(1);
        screen->editor()->addTable();
        const int floors = int(screen->controller()->floors().size());
        runTask(screen->editor()->save());
        QCOMPARE(rig.snackText(), QStringLiteral("Saved"));
        // If the save dropped the counter floor, the count would fall by one and the floors after
        // it would move up an index.
        QCOMPARE(int(screen->controller()->floors().size()), floors);
        QCOMPARE(screen->controller()->floors().first().id(), counter.id());
        QCOMPARE(screen->controller()->floorIndex(), 1);
        const QList<PosFloorView> after = FloorPlanMapper::floorsFromEntity(runTask(rig.f.tablesRepo->fetchFloorPlan(true)));
        // The whole floor is compared with its state before the save, tables included, not just
        // its id.
        QCOMPARE(after.first(), counter);
    }

    // The sidebar's refresh replaces the working copy while editing stays on and the selection
    // stays where it was.
    void refreshKeepsSelection()
    {
        TablesScreenRig rig;
        TablesOverviewScreen *screen = rig.open(rig.inputs());
        const int tables = int(screen->controller()->currentFloor().tables().size());
        // The case selects the table at index 1, so at least two are needed.
        QVERIFY(tables >= 2);
        screen->editor()->toggleEditor();
        screen->editor()->addTable();
        const PosFloorTableView second = screen->controller()->currentFloor().tables()[1];
        // The table is moved to its own place just to select it. The one added above was selected
        // until now, and it vanishes with the refresh, so its selection could not be kept.
        screen->editor()->moveTable(1, second.posX(), second.posY());
        screen->editor()->refreshPlan();
        // The refresh finishes later. The unsaved table going away is the sign that the new copy
        // is in.
        QTRY_COMPARE(int(screen->controller()->currentFloor().tables().size()), tables);
        QVERIFY(screen->controller()->editing());
        QCOMPARE(screen->controller()->selectedIndex(), std::optional<int>(1));
    }

    // A save asked for while one runs does nothing; busy ends with the first.
    void saveRunsOnce()
    {
        TablesScreenRig rig;
        TablesOverviewScreen *screen = rig.open(rig.inputs());
        screen->editor()->toggleEditor();
        screen->editor()->addTable();
        rig.f.forgetRequests();
        // The task starts running when it is called and stops at its first wait, so busy is
        // already set on the next line although nothing has awaited it yet.
        QCoro::Task<void> first = screen->editor()->save();
        QVERIFY(screen->controller()->busy());
        runTask(screen->editor()->save());
        // A task can be moved but not copied. The first save is run to its end here, so that busy
        // and the request count are final.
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
        // The rights list is empty because an owner does not need one; the case ignores it for
        // owners.
        QTest::newRow("owner") << QStringList() << true << false << true << true;
        QTest::newRow("staff with the right") << QStringList{QStringLiteral("pos.floor_plan")} << false << false << true << true;
        QTest::newRow("staff, tables only") << QStringList{QStringLiteral("pos.tables")} << false << false << false << false;
        QTest::newRow("staff, orders.manage") << QStringList{QStringLiteral("orders.manage"), QStringLiteral("pos.settings")}
                                              << false << false << false << false;
        // This is the row where the last two columns differ: the sidebar opens, but the board
        // stays the one for viewing.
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
        // The button is there or absent before any toggle, so this checks the offer itself.
        QCOMPARE(screen->optionsButton() != nullptr, editing);
        // The toggle is called directly, even where the button is absent. That shows the editor
        // checks the right itself and does not rely on a hidden button.
        screen->editor()->toggleEditor();
        rig.settle();
        QCOMPARE(screen->controller()->editing(), editing);
        QCOMPARE(screen->controller()->sidebarShown(), editing);
        QCOMPARE(!screen->canvas()->homeMode(), editorBoard);
        const QList<PosFloorView> before = screen->controller()->floors();
        // Both edits are tried in each row. In market mode without the right, editing is on and
        // still neither may change the floors.
        screen->editor()->addTable();
        screen->editor()->setGridSize(72);
        QCOMPARE(screen->controller()->floors() != before, editorBoard);
    }

    // Without the explicit right a market-mode user opens only the counter-table controls.
    void marketWithoutRightChangesNothing()
    {
        TablesScreenRig rig;
        TablesOverviewScreen::Inputs in = rig.inputs(TablesScreenRig::staff({QStringLiteral("pos.tables")}));
        in.marketCounter = true;
        TablesOverviewScreen *screen = rig.open(in);
        const QList<PosFloorView> before = screen->controller()->floors();
        screen->editor()->toggleEditor();
        // Editing is on, so what stops the calls below is the absent right and not the mode.
        QVERIFY(screen->controller()->editing());
        screen->editor()->addTable();
        screen->editor()->addFloor();
        screen->editor()->nudge(1, 0);
        rig.f.forgetRequests();
        runTask(screen->editor()->save());
        // The floors are compared as a whole after the add, the nudge and the save, so a change
        // made by one of them would show here.
        QCOMPARE(screen->controller()->floors(), before);
        QCOMPARE(editingPuts(rig), 0);
    }

private:
    std::unique_ptr<WidgetTestEnv> m_env;
};

POS_TEST(TestFloorPlanEditing)

#include "test_floor_plan_editing.moc"

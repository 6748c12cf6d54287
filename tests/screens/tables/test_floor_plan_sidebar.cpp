/*
 * Drives the options panel of the floor plan editor, first by itself and then inside the whole
 * tables screen. The standalone tests feed the panel through setValues and read back its visible
 * parts, texts and signals; nothing hands a reported value back there, so the panel goes on
 * showing what it was given. The screen tests run on a TablesScreenRig, where a tap travels from
 * the panel through the screen to the controller's copy of the plan and back into the panel's
 * fields. Parts are looked up by object name, so renaming one in the panel breaks these tests. The
 * widget environment is shared, and its locale returns to English after every test.
 */
#include "screens/tables/floor_overview_controller.h"
#include "screens/tables/floor_plan_canvas.h"
#include "screens/tables/floor_plan_options_sidebar.h"
#include "screens/tables/floor_plan_switch_row.h"
#include "support/async_test.h"
#include "support/test_registry.h"
#include "tables_screen_rig.h"
#include "widgets/pos_layout_editor_kit.h"
#include "widgets/pos_settings_ui.h"
#include "widgets/pos_styled_button.h"
#include "widgets/pos_text_field_with_keyboard.h"
#include "widgets/widget_test_env.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

namespace {

// The sidebar's child by its object name.
template<typename T = QWidget>
T *sidebarPart(const QWidget *sidebar, const QString &name)
{
    // The search goes through the whole tree below the sidebar. Several callers use the result
    // without a null check, so the warning is what names a missing part in the log.
    T *part = sidebar->findChild<T *>(name);
    if (!part)
        qWarning("no sidebar part %s", qPrintable(name));
    return part;
}

// Shown on screen: itself and every parent up to the sidebar.
bool sidebarShows(const FloorPlanOptionsSidebar *sidebar, const QString &name)
{
    // isVisibleTo ignores whether the sidebar itself is on screen, so this works on a panel that
    // was never shown. A part that does not exist counts as not shown.
    const QWidget *part = sidebar->findChild<QWidget *>(name);
    return part && part->isVisibleTo(sidebar);
}

// Taps a control of the sidebar at its centre, scrolled into view first.
void sidebarTap(FloorPlanOptionsSidebar *sidebar, const QString &name)
{
    QWidget *part = sidebarPart(sidebar, name);
    // A failed check in this helper returns from the helper only: the failure is recorded, but the
    // calling test goes on with its next line.
    QVERIFY(part);
    QVERIFY2(part->isVisibleTo(sidebar), qPrintable(name));
    sidebar->scrollArea()->ensureWidgetVisible(part);
    QTest::mouseClick(part, Qt::LeftButton, {}, part->rect().center());
    // The overview redraws after the events of the tap.
    for (int i = 0; i < 3; ++i)
        QTest::qWait(0);
}

// The floor being edited on the screen, opened on a fresh dine-in floor with one selected table.
TablesOverviewScreen *sidebarEditing(TablesScreenRig &rig, const PosPermissions &perms = TablesScreenRig::owner())
{
    // Permissions go in through the inputs when the screen is opened; the default is the owner, so
    // the options button leads to the full editor rather than the park-table panel.
    TablesOverviewScreen *screen = rig.open(rig.inputs(perms));
    QTest::mouseClick(screen->optionsButton(), Qt::LeftButton);
    rig.settle();
    return screen;
}

} // namespace

// Data-driven tests come in pairs: QtTest runs the function named with _data first, then the test
// itself once for each row.
class TestFloorPlanSidebar : public QObject
{
    Q_OBJECT

private slots:
    // The environment starts in English because the expected texts below are written in English.
    void initTestCase() { m_env = std::make_unique<WidgetTestEnv>(PosLocale::en); }
    void cleanupTestCase() { m_env.reset(); }
    // QtTest runs this after each data row as well, even when a check failed halfway, so the
    // Arabic row of placedOnThePhysicalLeft cannot leak its locale into the next test.
    void cleanup() { m_env->setLocale(PosLocale::en); }

    // What the panel offers in each mode.
    void partsByMode_data()
    {
        QTest::addColumn<bool>("market");
        QTest::addColumn<bool>("parkOnly");
        QTest::addColumn<bool>("delivery");
        QTest::addColumn<bool>("selection");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("nameTitle");
        // Everything that edits the plan itself. Without the right to edit, these four must all be
        // gone.
        const QStringList editorParts = {QStringLiteral("gridSection"), QStringLiteral("actionsSection"),
                                         QStringLiteral("nameSection"), QStringLiteral("saveBar")};
        // A table is selected here on purpose: the selection must not bring the name section back
        // when only park tables may be changed. The empty last column skips the check of the name
        // title.
        QTest::newRow("market without the right")
            << true << true << false << true
            << QStringList{QStringLiteral("parkSection"), QStringLiteral("addParkTable"),
                           QStringLiteral("removeParkTable"), QStringLiteral("otherSection"),
                           QStringLiteral("refreshPlan"), QStringLiteral("sidebarClose")}
            << editorParts << QStringLiteral("Station") << QString();
        // Both the park section and the plan editor are offered. With no table selected, the table
        // controls are hidden and the name field stands for the floor.
        QTest::newRow("market with the right")
            << true << false << false << false
            << QStringList{QStringLiteral("parkSection"), QStringLiteral("gridSection"), QStringLiteral("addTable"),
                           QStringLiteral("addFloor"), QStringLiteral("saveBar")}
            << QStringList{QStringLiteral("addDeliveryTable"), QStringLiteral("tableControls")}
            << QStringLiteral("Plan options") << QStringLiteral("Current floor");
        // The delivery section can gain tables and be edited through the name field, but floors
        // cannot be added, renamed by the tile or deleted from here.
        QTest::newRow("delivery")
            << false << false << true << false
            << QStringList{QStringLiteral("addDeliveryTable"), QStringLiteral("nameField"), QStringLiteral("applyName")}
            << QStringList{QStringLiteral("parkSection"), QStringLiteral("addTable"), QStringLiteral("addFloor"),
                           QStringLiteral("editFloorName"), QStringLiteral("deleteFloor"),
                           QStringLiteral("tableControls")}
            << QStringLiteral("Plan options") << QStringLiteral("Current floor");
        // The only row with both the editor and a selection, so it is the one that checks the
        // size, corner and nudge controls, and the name title switching from the floor to the
        // table.
        QTest::newRow("dine-in, a table selected")
            << false << false << false << true
            << QStringList{QStringLiteral("widthMinus"), QStringLiteral("heightPlus"), QStringLiteral("cornerRadius"),
                           QStringLiteral("nudgeUp"), QStringLiteral("nudgeLeft"), QStringLiteral("nudgeRight"),
                           QStringLiteral("nudgeDown"), QStringLiteral("removeTable")}
            << QStringList{QStringLiteral("parkSection"), QStringLiteral("addDeliveryTable")}
            << QStringLiteral("Plan options") << QStringLiteral("Selected table");
    }
    void partsByMode()
    {
        QFETCH(bool, market);
        QFETCH(bool, parkOnly);
        QFETCH(bool, delivery);
        QFETCH(bool, selection);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, hidden);
        QFETCH(QString, title);
        QFETCH(QString, nameTitle);
        FloorPlanOptionsSidebar sidebar;
        // Fields left out of the braces keep their defaults. Named fields must stay in the order
        // the struct declares them, or this does not compile.
        sidebar.setValues({.hasSelection = selection, .isDeliverySection = delivery, .marketCounter = market,
                           .parkTablesOnly = parkOnly});
        for (const QString &name : shown)
            QVERIFY2(sidebarShows(&sidebar, name), qPrintable(name));
        for (const QString &name : hidden)
            QVERIFY2(!sidebarShows(&sidebar, name), qPrintable(name));
        QCOMPARE(sidebar.titleLabel()->text(), title);
        // The subtitle depends on parkOnly alone, not on the market counter: the second row is a
        // market too and still reads "Edit then save once".
        QCOMPARE(sidebar.subtitleLabel()->text(), parkOnly ? QStringLiteral("Add table") : QStringLiteral("Edit then save once"));
        // The first label inside the name section is its title, so a label placed before it would
        // break this check.
        if (!nameTitle.isEmpty())
            QVERIFY(sidebar.findChild<QWidget *>(QStringLiteral("nameSection"))->findChildren<QLabel *>().first()->text()
                    == nameTitle);
        // The park section comes first when there is one.
        if (market)
            QCOMPARE(sidebar.sections().first()->objectName(), QStringLiteral("parkSection"));
        // Plain text keeps markup characters in a title from being rendered as formatting.
        QCOMPARE(sidebar.titleLabel()->textFormat(), Qt::PlainText);
    }

    // A stepper reports from the value shown, ± 10 held to 48..200; the shown value changes only
    // when the panel is given it.
    void steppers_data()
    {
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("reported");
        // A shown value below the range is taken as it is: 45 + 10 = 55 is already inside 48..200
        // and is reported unchanged.
        QTest::newRow("45 +") << 45 << QStringLiteral("widthPlus") << 55;
        // 45 - 10 = 35 falls below the range and is raised to 48, so the minus button here reports
        // more than the value shown.
        QTest::newRow("45 -") << 45 << QStringLiteral("widthMinus") << 48;
        // 195 + 10 = 205 is cut to 200.
        QTest::newRow("195 +") << 195 << QStringLiteral("widthPlus") << 200;
        // At the upper limit the tap still reports, with the same 200. A stepper that stayed
        // silent when nothing changes would fail the count of one signal.
        QTest::newRow("200 +") << 200 << QStringLiteral("widthPlus") << 200;
        QTest::newRow("height 100 -") << 100 << QStringLiteral("heightMinus") << 90;
    }
    void steppers()
    {
        QFETCH(int, shown);
        QFETCH(QString, button);
        QFETCH(int, reported);
        FloorPlanOptionsSidebar sidebar;
        sidebar.resize(360, 1400);
        // Width and height get the same number, so one data column serves whichever button the row
        // taps.
        sidebar.setValues({.hasSelection = true, .tableWidth = shown, .tableHeight = shown});
        sidebar.show();
        QSignalSpy width(&sidebar, &FloorPlanOptionsSidebar::widthChanged);
        QSignalSpy height(&sidebar, &FloorPlanOptionsSidebar::heightChanged);
        sidebarTap(&sidebar, button);
        QSignalSpy &spy = button.startsWith(QLatin1String("width")) ? width : height;
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.first().first().toInt(), reported);
        // One signal over both spies: tapping a width button must leave the height silent, and the
        // other way round.
        QCOMPARE(width.size() + height.size(), 1);
        const QString valueName = button.startsWith(QLatin1String("width")) ? QStringLiteral("widthValue")
                                                                             : QStringLiteral("heightValue");
        // Nobody answered the signal with new values, so the label still reads the old number, for
        // example 45 after 55 was reported.
        QCOMPARE(sidebarPart<QLabel>(&sidebar, valueName)->text(), QString::number(shown));
    }

    // While saving only the save and park-table buttons are disabled.
    void busyDisablesOnlySaveAndPark()
    {
        FloorPlanOptionsSidebar sidebar;
        // A selection and the market counter are both on, so that the table controls and the park
        // buttons exist to be checked in one go.
        sidebar.setValues({.hasSelection = true, .busy = true, .marketCounter = true});
        QVERIFY(!sidebar.saveButton()->isEnabled());
        QCOMPARE(sidebar.saveButton()->text(), QStringLiteral("Saving…"));
        QVERIFY(!sidebarPart(&sidebar, QStringLiteral("addParkTable"))->isEnabled());
        QVERIFY(!sidebarPart(&sidebar, QStringLiteral("removeParkTable"))->isEnabled());
        // These stay usable during a save, including closing the panel and refreshing.
        for (const QString &name : {QStringLiteral("addTable"), QStringLiteral("addFloor"), QStringLiteral("applyName"),
                                    QStringLiteral("widthPlus"), QStringLiteral("nudgeUp"), QStringLiteral("removeTable"),
                                    QStringLiteral("refreshPlan"), QStringLiteral("sidebarClose"),
                                    QStringLiteral("gridSize"), QStringLiteral("showGrid")})
            QVERIFY2(sidebarPart(&sidebar, name)->isEnabled(), qPrintable(name));
        // The values are given as a whole each time, so the selection and market flags are
        // repeated; leaving them out would turn them off together with busy.
        sidebar.setValues({.hasSelection = true, .busy = false, .marketCounter = true});
        QVERIFY(sidebar.saveButton()->isEnabled());
        QCOMPARE(sidebar.saveButton()->text(), QStringLiteral("Save plan"));
    }

    // Dragged across their whole length, the sliders report only their steps; a value from the
    // server outside them shows in the text with the thumb at the end.
    void slidersReportTheirSteps_data()
    {
        QTest::addColumn<QString>("slider");
        QTest::addColumn<QList<int>>("steps");
        // From 24 to 96 in steps of 12, seven values.
        QTest::newRow("grid") << QStringLiteral("gridSize") << QList<int>{24, 36, 48, 60, 72, 84, 96};
        QList<int> radii;
        // From 0 to 48 in steps of 4, thirteen values; the upper end is included.
        for (int r = 0; r <= 48; r += 4)
            radii << r;
        QTest::newRow("corner radius") << QStringLiteral("cornerRadius") << radii;
    }
    void slidersReportTheirSteps()
    {
        QFETCH(QString, slider);
        QFETCH(QList<int>, steps);
        const bool grid = slider == QLatin1String("gridSize");
        FloorPlanOptionsSidebar sidebar;
        sidebar.resize(360, 1400);
        // The slider under test gets a value above its range: a grid of 500 against a top step of
        // 96, or a radius of 100 against 48. Starting at the far end also means that the press at
        // the left edge has to report the first step.
        sidebar.setValues({.gridSize = grid ? 500 : 48, .hasSelection = true, .cornerRadius = grid ? 2 : 100});
        sidebar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sidebar));
        auto *bar = sidebarPart<PosStepSlider>(&sidebar, slider);
        QVERIFY(bar);
        sidebar.scrollArea()->ensureWidgetVisible(bar);
        // The thumb is held at the end while the label, checked next, still tells the real number.
        QCOMPARE(bar->value(), bar->maximum());
        const QString text = sidebarPart<QLabel>(&sidebar, grid ? QStringLiteral("gridSizeValue")
                                                                  : QStringLiteral("cornerRadiusValue"))
                                 ->text();
        QVERIFY2(text.contains(grid ? QStringLiteral("500") : QStringLiteral("100")), qPrintable(text));
        QList<int> reported;
        // Connected only after setValues, so the list holds what the drag reports and nothing
        // else.
        auto collect = [&reported](int value) { reported << value; };
        if (grid)
            connect(&sidebar, &FloorPlanOptionsSidebar::gridSizeChanged, &sidebar, collect);
        else
            connect(&sidebar, &FloorPlanOptionsSidebar::cornerRadiusChanged, &sidebar, collect);
        // One height for the whole gesture, measured from the bottom edge of the bar, so that only
        // x changes.
        const int y = bar->height() - 15;
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(1, y));
        // Moves of 3 px are small enough that the thumb passes through each step instead of
        // jumping over one.
        for (int x = 2; x < bar->width(); x += 3)
            QTest::mouseMove(bar, QPoint(x, y));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(bar->width() - 1, y));
        // Without this, a slider that reports nothing would pass the loop below, which has nothing
        // to look at.
        QVERIFY(!reported.isEmpty());
        for (int value : reported)
            QVERIFY2(steps.contains(value), qPrintable(QString::number(value)));
        // Each step on the way, in order, while dragging.
        QList<int> distinct;
        // Repeats in a row are folded: 24, 24, 36, 36, 48 becomes 24, 36, 48. A step back would
        // stay in the list and fail the comparison with the sorted steps.
        for (int value : reported)
            if (distinct.isEmpty() || distinct.last() != value)
                distinct << value;
        QCOMPARE(distinct, steps);
    }

    // On the screen: the panel appears with edit mode at the physical left in both directions,
    // over the board, which is inset by its width and dimmed beside it.
    void placedOnThePhysicalLeft_data()
    {
        QTest::addColumn<bool>("arabic");
        QTest::newRow("en") << false;
        QTest::newRow("ar") << true;
    }
    void placedOnThePhysicalLeft()
    {
        QFETCH(bool, arabic);
        // Set before the rig is built, so the screen is created in the direction under test.
        m_env->setLocale(arabic ? PosLocale::ar : PosLocale::en);
        TablesScreenRig rig;
        TablesOverviewScreen *screen = sidebarEditing(rig);
        FloorPlanOptionsSidebar *sidebar = screen->optionsSidebar();
        QVERIFY(sidebar->isVisible());
        // Mapped to the window, so left is the physical edge whatever the layout direction; the
        // same expected numbers serve English and Arabic.
        const QRect box(sidebar->mapTo(rig.window.get(), QPoint()), sidebar->size());
        QCOMPARE(box.left(), 0);
        QCOMPARE(box.width(), 360);
        // Retried rather than compared once, because the inset may reach its full width some time
        // after the panel is visible.
        QTRY_COMPARE(screen->canvas()->leftInset(), 360);
        const QRect view(screen->canvas()->viewport()->mapTo(rig.window.get(), QPoint()), screen->canvas()->viewport()->size());
        // The visible part of the board begins exactly where the panel ends, so no table is
        // covered by it.
        QCOMPARE(view.left(), 360);
        QVERIFY(screen->sidebarDim()->isVisible());
        // The dimming layer lies over the board, and without this attribute it would swallow the
        // taps meant for what is under it.
        QVERIFY(screen->sidebarDim()->testAttribute(Qt::WA_TransparentForMouseEvents));
        // The nudge pad follows the direction: ← stands on the right in Arabic.
        rig.settle();
        // Takes the present values and changes only the selection, since a fresh Values would
        // reset everything the screen had set. The selection is needed for the nudge pad to be
        // laid out.
        sidebar->setValues([&] {
            FloorPlanOptionsSidebar::Values v = sidebar->values();
            v.hasSelection = true;
            return v;
        }());
        QWidget *left = sidebarPart(sidebar, QStringLiteral("nudgeLeft"));
        QWidget *right = sidebarPart(sidebar, QStringLiteral("nudgeRight"));
        // Layout changes are posted as events; they have to be delivered before the positions are
        // read.
        QCoreApplication::sendPostedEvents();
        // In English ← has the smaller x and the comparison is false; in Arabic it has the larger
        // x and the comparison is true.
        QCOMPARE(left->mapTo(sidebar, QPoint()).x() > right->mapTo(sidebar, QPoint()).x(), arabic);
        // Closing by the header button takes the panel and the inset away.
        QTest::mouseClick(screen->optionsButton(), Qt::LeftButton);
        rig.settle();
        QVERIFY(!sidebar->isVisible());
        QTRY_COMPARE(screen->canvas()->leftInset(), 0);
        QVERIFY(!screen->sidebarDim()->isVisible());
    }

    // The panel's controls change the working copy through the screen's rules.
    void controlsEditTheWorkingCopy()
    {
        TablesScreenRig rig;
        TablesOverviewScreen *screen = sidebarEditing(rig);
        FloorPlanOptionsSidebar *sidebar = screen->optionsSidebar();
        // Kept as the baseline: one more after adding a floor, and the same number again at the
        // very end.
        const int floors = int(screen->controller()->floors().size());
        sidebarTap(sidebar, QStringLiteral("addFloor"));
        QCOMPARE(int(screen->controller()->floors().size()), floors + 1);
        // The new floor is already the current one, as the name field carries its name.
        QCOMPARE(sidebar->nameField()->text(), QStringLiteral("New floor"));
        sidebarTap(sidebar, QStringLiteral("addTable"));
        // The new floor starts empty, so its first table is at index 0, which the checks below
        // rely on.
        QCOMPARE(screen->controller()->currentFloor().tables().size(), 1);
        QCOMPARE(sidebar->values().hasSelection, true);
        QCOMPARE(sidebar->nameField()->text(), QStringLiteral("A1"));
        sidebarTap(sidebar, QStringLiteral("widthPlus"));
        sidebarTap(sidebar, QStringLiteral("widthPlus"));
        sidebarTap(sidebar, QStringLiteral("heightMinus"));
        sidebarTap(sidebar, QStringLiteral("nudgeRight"));
        sidebarTap(sidebar, QStringLiteral("nudgeDown"));
        PosFloorTableView table = screen->controller()->currentFloor().tables()[0];
        // 100 + 10 + 10 = 120. The second tap gives 120 only because the screen returned 110 to
        // the panel after the first one; a stepper always counts from the value shown.
        QCOMPARE(table.width(), 120.0);
        QCOMPARE(table.height(), 90.0);
        // The table is placed at 16, 16, and with snapping on each nudge moves it by 48: 16 + 48 =
        // 64 both across and down.
        QCOMPARE(QPointF(table.posX(), table.posY()), QPointF(16 + 48, 16 + 48));
        QCOMPARE(sidebarPart<QLabel>(sidebar, QStringLiteral("widthValue"))->text(), QStringLiteral("120"));
        // Snapping off: the nudge moves by 8.
        sidebarTap(sidebar, QStringLiteral("snapGrid"));
        QVERIFY(!screen->controller()->currentFloor().snapToGrid());
        sidebarTap(sidebar, QStringLiteral("nudgeLeft"));
        // 64 - 8 = 56; the result need not lie on the grid any more.
        QCOMPARE(screen->controller()->currentFloor().tables()[0].posX(), 56.0);
        sidebarTap(sidebar, QStringLiteral("showGrid"));
        QVERIFY(!screen->controller()->currentFloor().showGrid());
        QVERIFY(!sidebarPart<FloorPlanSwitchRow>(sidebar, QStringLiteral("showGrid"))->isOn());
        // Typed and applied with Enter: the table is relabelled.
        QLineEdit *edit = sidebar->nameField()->lineEdit();
        // Selecting the text first makes the typing replace the old name instead of adding to it.
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("Bar 1"));
        // The controller follows the field with every key, but the table's label changes only when
        // the name is applied.
        QCOMPARE(screen->controller()->nameField(), QStringLiteral("Bar 1"));
        QTest::keyClick(edit, Qt::Key_Return);
        rig.settle();
        QCOMPARE(screen->controller()->currentFloor().tables()[0].label(), QStringLiteral("Bar 1"));
        // The floor's label tile selects the floor's name for the field.
        sidebarTap(sidebar, QStringLiteral("editFloorName"));
        // With no table selected, the same field and the same apply button now act on the floor.
        QCOMPARE(screen->controller()->selectedIndex(), std::nullopt);
        QCOMPARE(sidebar->nameField()->text(), QStringLiteral("New floor"));
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("Terrace"));
        sidebarTap(sidebar, QStringLiteral("applyName"));
        QCOMPARE(screen->controller()->currentFloor().name(), QStringLiteral("Terrace"));
        // Remove the table, then the floor.
        screen->editor()->moveTable(0, 56, 64);
        // The table already stood at 56, 64, so the move changes no position. It matters because
        // the tile above dropped the selection, and removeTable is offered only for a selected
        // table.
        rig.settle();
        sidebarTap(sidebar, QStringLiteral("removeTable"));
        QVERIFY(screen->controller()->currentFloor().tables().isEmpty());
        sidebarTap(sidebar, QStringLiteral("deleteFloor"));
        QCOMPARE(int(screen->controller()->floors().size()), floors);
    }

    // Saved from the panel, the plan is on the stand-in and the panel is as it was; the close
    // button reloads, dropping unsaved changes.
    void saveThenClose()
    {
        TablesScreenRig rig;
        TablesOverviewScreen *screen = sidebarEditing(rig);
        FloorPlanOptionsSidebar *sidebar = screen->optionsSidebar();
        const int tables = int(screen->controller()->currentFloor().tables().size());
        sidebarTap(sidebar, QStringLiteral("addTable"));
        const QString label = sidebar->nameField()->text();
        // Clears the requests made while opening, so that the count below covers the save alone.
        rig.f.forgetRequests();
        sidebarTap(sidebar, QStringLiteral("save"));
        QTRY_COMPARE(rig.snackText(), QStringLiteral("Saved"));
        // The button is disabled while saving, so this waits until the save has ended before
        // anything is counted.
        QTRY_VERIFY(sidebar->saveButton()->isEnabled());
        QCOMPARE(rig.f.server.requestsTo(QStringLiteral("PUT"), TablesScreenRig::floorPlanPath).size(), 1);
        // The table added before saving is still the selected one: a save does not reset the
        // panel.
        QCOMPARE(sidebar->nameField()->text(), label);
        QCOMPARE(int(screen->controller()->currentFloor().tables().size()), tables + 1);
        // An unsaved table, then the close button: the plan is read again without it.
        sidebarTap(sidebar, QStringLiteral("addTable"));
        QCOMPARE(int(screen->controller()->currentFloor().tables().size()), tables + 2);
        QTest::mouseClick(sidebar->closeButton(), Qt::LeftButton);
        // Edit mode ends at once, while the plan read from the server arrives later; that is why
        // the table count after it is retried, going from tables + 2 down to the saved tables + 1.
        QVERIFY(!screen->controller()->editing());
        QTRY_COMPARE(int(screen->controller()->currentFloor().tables().size()), tables + 1);
        QVERIFY(!sidebar->isVisible());
    }

    // Market mode without the right: the panel's park-table buttons reach the register's counter
    // tables; the plan itself is never changed or sent.
    void marketWithoutTheRight()
    {
        TablesScreenRig rig;
        // The same register 1 appears in the path of the POST counted at the end.
        rig.bindRegister(1);
        // A permission to use the tables but not to edit the plan; together with marketCounter
        // this leads the screen to the reduced panel.
        TablesOverviewScreen::Inputs in = rig.inputs(TablesScreenRig::staff({QStringLiteral("pos.tables")}));
        in.marketCounter = true;
        TablesOverviewScreen *screen = rig.open(in);
        QTest::mouseClick(screen->optionsButton(), Qt::LeftButton);
        rig.settle();
        FloorPlanOptionsSidebar *sidebar = screen->optionsSidebar();
        QVERIFY(sidebar->isVisible());
        // The screen worked this flag out from the inputs; the test never sets it.
        QVERIFY(sidebar->values().parkTablesOnly);
        QVERIFY(!sidebar->saveBar()->isVisibleTo(sidebar));
        QVERIFY(screen->canvas()->homeMode());
        // Counts the tables on the server's side, so the check further down proves that the new
        // one was really created there.
        const int tables = int(rig.tableIds().size());
        rig.f.forgetRequests();
        sidebarTap(sidebar, QStringLiteral("addParkTable"));
        QTRY_COMPARE(int(rig.tableIds().size()), tables + 1);
        // The operation is over before the requests are counted, so a late second one would not be
        // missed by being too early.
        QTRY_VERIFY(!screen->controller()->busy());
        QCOMPARE(rig.f.server.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/registers/1/tables")).size(), 1);
        QCOMPARE(rig.f.server.requestsTo(QStringLiteral("PUT"), TablesScreenRig::floorPlanPath).size(), 0);
    }

private:
    // Held by pointer so that it lives exactly from initTestCase to cleanupTestCase.
    std::unique_ptr<WidgetTestEnv> m_env;
};

// The class is declared in a .cpp file, so the generated .moc has to be included after it for its
// slots to be known.
POS_TEST(TestFloorPlanSidebar)

#include "test_floor_plan_sidebar.moc"

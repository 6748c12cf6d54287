/*
 * Drives the settings and reports screen against a local test server and checks what it shows,
 * sends and prints. Tests that open the screen build their own rig, prepare the restaurant or a
 * server fault, open the screen with certain rights, and then act through clicks or through the
 * screen's coroutines. Results are read from the server's request log, the recording printer's
 * calls, the snack bar and the widgets. Where requests are counted, the loads of the opening have
 * to end and the log has to be cleared before the action. Only the widget environment is shared
 * between tests, and its language is reset before each one.
 */
#include "core/pos_detached.h"
#include "domain/mappers/receipt_layout_mapper.h"
#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_locale_controller.h"
#include "theme/pos_colors.h"
#include "widgets/pos_app_error_state.h"
#include "screens/settings/pos_date_input_field.h"
#include "screens/settings/pos_receipt_layout_section.h"
#include "screens/settings/pos_settings_nav.h"
#include "screens/settings/pos_settings_reports_controller.h"
#include "settings_screen_rig.h"
#include "support/async_test.h"
#include "support/screenshot_checks.h"
#include "support/plain_text_check.h"
#include "support/test_registry.h"
#include "widgets/pos_layout_editor_kit.h"
#include "widgets/pos_page_stack.h"
#include "widgets/pos_settings_ui.h"
#include "widgets/pos_snack_bar.h"
#include "widgets/pos_styled_button.h"
#include "widgets/widget_test_env.h"

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace {

using Navs = QList<PosSettingsNav>;

// Works on its own copy and keeps duplicates, so two logs compare equal only when each request
// occurs equally often in both. That matters for the row of requestLog that expects kitchen-voids
// twice.
QStringList screenSorted(QStringList list)
{
    std::sort(list.begin(), list.end());
    return list;
}

// Keeps the order of the tiles, so comparing the result with an expected list checks their order
// as well as which ones exist.
Navs screenTileNavs(const PosSettingsReportsScreen *screen)
{
    Navs out;
    for (const auto &[nav, tile] : screen->sidebarTiles())
        out << nav;
    return out;
}

// The counterpart for the narrow layout. The chips follow an order of their own, which is why the
// tests carry a separate expected list for them.
Navs screenChipNavs(const PosSettingsReportsScreen *screen)
{
    Navs out;
    for (const auto &[nav, chip] : screen->navChips())
        out << nav;
    return out;
}

// A fixed moment inside the stand-in's shift (08:00 to 02:00), so that its demo orders fall in it.
QDateTime screenMidShift()
{
    return QDateTime(QDate(2025, 6, 15), QTime(13, 0));
}

// The width a one-line label could have in its row: the row's width less what the other items
// of the row need at least.
int screenLabelRoom(const QLabel *label)
{
    // A std::function because the lambda calls itself. The search goes depth first: indexOf() sees
    // only a layout's direct items, so nested layouts are entered one by one. Widgets and spacers
    // have no layout, and the null check ends those branches. A label held by a layout that is not
    // a box gives null too.
    const std::function<QBoxLayout *(QLayout *)> rowOf = [&](QLayout *layout) -> QBoxLayout * {
        if (!layout)
            return nullptr;
        if (layout->indexOf(label) >= 0)
            return qobject_cast<QBoxLayout *>(layout);
        for (int i = 0; i < layout->count(); ++i)
            if (QBoxLayout *row = rowOf(layout->itemAt(i)->layout()))
                return row;
        return nullptr;
    };
    // Widgets in nested layouts still have the outer widget as their parent, so the search starts
    // at that widget's top layout and works down to the label's row.
    QBoxLayout *row = rowOf(label->parentWidget()->layout());
    // No row counts as no room, so the caller's check that the text fits fails instead of passing
    // unnoticed.
    if (!row)
        return 0;
    // For example, a row 300 wide holds the label and three buttons with a minimum of 44 each, at
    // a spacing of 8. The buttons leave 300 - 132 = 168, the three gaps between four shown items
    // take 24, and the label could have 144.
    int room = row->contentsRect().width();
    int shown = 0;
    for (int i = 0; i < row->count(); ++i) {
        QLayoutItem *item = row->itemAt(i);
        // Hidden widgets and plain spacers report themselves empty. They are neither subtracted
        // nor counted, so they add no gap either.
        if (item->isEmpty())
            continue;
        ++shown;
        // The label's own minimum is not subtracted, since the result is the width that the label
        // itself could take.
        if (item->widget() != label)
            room -= item->minimumSize().width();
    }
    // n shown items have n - 1 gaps between them. The lower bound of 0 keeps a row without shown
    // items from adding spacing to the room.
    return room - std::max(0, shown - 1) * row->spacing();
}

// An empty value of the column's exact type. A test row takes the type of each value streamed into
// it, so a bare std::nullopt would not match a column of std::optional<PosSettingsNav>.
const std::optional<PosSettingsNav> noNav;

} // namespace

// Test columns keep their values by meta type, so the section enum and its optional are declared
// here. The macro has to stand at global scope, outside the namespace above.
Q_DECLARE_METATYPE(PosSettingsNav)
Q_DECLARE_METATYPE(std::optional<PosSettingsNav>)

// The screen against the stand-in over loopback: sections by right, what each action asks of the
// server, failures, money, prints, the back button and the page's two layouts.
class TestSettingsScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;

private slots:
    void initTestCase() { m_env = std::make_unique<WidgetTestEnv>(PosLocale::en); }
    void cleanupTestCase() { m_env.reset(); }
    // Runs before every data row. Several tests leave the environment in another language, and the
    // English texts expected elsewhere depend on this reset.
    void init() { m_env->setLocale(PosLocale::en); }

    // Rights and market mode give the sidebar's groups, the chip bar's order and the start.
    void sectionsByRight_data()
    {
        QTest::addColumn<QStringList>("rights"); // "owner" for the owner
        QTest::addColumn<bool>("market");
        QTest::addColumn<Navs>("reportsGroup");
        QTest::addColumn<Navs>("configGroup");
        QTest::addColumn<Navs>("chips");
        QTest::addColumn<std::optional<PosSettingsNav>>("start");
        using N = PosSettingsNav;
        // Listed in the sidebar's order, since the test compares the tiles with this list followed
        // by config.
        const Navs allReports{N::reports, N::debts, N::orderHistory, N::itemNotes, N::receiptLayout, N::stationSales, N::kitchenVoids};
        const Navs config{N::debtAccounts, N::shiftTax, N::printStations, N::categories};
        QTest::newRow("owner") << QStringList{"owner"} << false << allReports << config << PosSettingsNavRules::all()
                               << std::optional(N::reports);
        // Market mode takes away the item-note presets and nothing else, so both expected lists
        // are the owner's lists less that one section.
        Navs marketReports = allReports;
        marketReports.removeAll(N::itemNotes);
        Navs marketChips = PosSettingsNavRules::all();
        marketChips.removeAll(N::itemNotes);
        QTest::newRow("owner in market mode") << QStringList{"owner"} << true << marketReports << config << marketChips
                                              << std::optional(N::reports);
        QTest::newRow("orders only") << QStringList{"pos.orders"} << false << Navs{N::orderHistory} << Navs{}
                                     << Navs{N::orderHistory} << std::optional(N::orderHistory);
        QTest::newRow("orders.manage implies orders") << QStringList{"orders.manage"} << false << Navs{N::orderHistory}
                                                      << Navs{} << Navs{N::orderHistory} << std::optional(N::orderHistory);
        // The start is not simply the first entry. With the settings right alone the first tile is
        // itemNotes and the first chip is debtAccounts, yet the screen opens on shiftTax.
        QTest::newRow("settings only") << QStringList{"pos.settings"} << false << Navs{N::itemNotes, N::receiptLayout}
                                       << config
                                       << Navs{N::debtAccounts, N::itemNotes, N::receiptLayout, N::shiftTax, N::printStations, N::categories}
                                       << std::optional(N::shiftTax);
        QTest::newRow("settings only, market") << QStringList{"pos.settings"} << true << Navs{N::receiptLayout} << config
                                               << Navs{N::debtAccounts, N::receiptLayout, N::shiftTax, N::printStations, N::categories}
                                               << std::optional(N::shiftTax);
        QTest::newRow("reports only") << QStringList{"pos.reports"} << false
                                      << Navs{N::reports, N::debts, N::stationSales, N::kitchenVoids} << Navs{}
                                      << Navs{N::reports, N::debts, N::stationSales, N::kitchenVoids}
                                      << std::optional(N::reports);
        // A right given through another one is not "pos.reports" as such.
        QTest::newRow("nothing allowed") << QStringList{"pos.tables"} << false << Navs{} << Navs{} << Navs{} << noNav;
    }
    void sectionsByRight()
    {
        QFETCH(QStringList, rights);
        QFETCH(bool, market);
        QFETCH(Navs, reportsGroup);
        QFETCH(Navs, configGroup);
        QFETCH(Navs, chips);
        QFETCH(std::optional<PosSettingsNav>, start);
        SettingsScreenRig rig;
        rig.setMarketMode(market);
        // "owner" is a marker of the table and not a right. It selects the owner's permissions,
        // while every other list is given to a staff member as it stands.
        const PosPermissions perms = rights == QStringList{"owner"} ? SettingsScreenRig::owner()
                                                                    : SettingsScreenRig::staff(rights);
        PosSettingsReportsScreen *screen = rig.open(perms);
        QCOMPARE(screen->marketPos(), market);
        QCOMPARE(screen->nav(), start);
        QCOMPARE(screenTileNavs(screen), reportsGroup + configGroup);
        // A group's heading may appear only when the group has tiles, so the expected headings are
        // derived from the two lists. With no rights, no heading is expected at all.
        QStringList labels;
        for (QLabel *label : screen->sidebarGroupLabels())
            labels << label->objectName();
        QStringList expectedLabels;
        if (!reportsGroup.isEmpty())
            expectedLabels << QStringLiteral("settings.navReports");
        if (!configGroup.isEmpty())
            expectedLabels << QStringLiteral("settings.navConfig");
        QCOMPARE(labels, expectedLabels);
        for (const auto &[nav, tile] : screen->sidebarTiles())
            QCOMPARE(tile->isSelected(), start == nav);
        // Without an allowed section the screen must stay empty instead of showing some default
        // page.
        if (!start)
            QVERIFY(!screen->currentBody() && !screen->pageHeader());

        // Narrow: the chips in the sections' own order.
        rig.window->resize(700, 900);
        // The layout changes only after the resize has been handled, so the narrow state is polled
        // before the bars are checked.
        QTRY_VERIFY(screen->isNarrow());
        QVERIFY(screen->compactBar()->isVisible());
        QVERIFY(!screen->sidebar()->isVisible());
        QCOMPARE(screenChipNavs(screen), chips);
        for (const auto &[nav, chip] : screen->navChips())
            QVERIFY(chip->height() >= 44);
        POS_VERIFY_PLAIN_TEXT(rig.window.get());
    }

    // Market mode found on while the item-note presets are open moves the page to the receipt
    // layout (with the settings right), which then shows.
    void marketModeTakesItemNotesAway()
    {
        SettingsScreenRig rig;
        PosSettingsReportsScreen *screen = rig.open(SettingsScreenRig::owner());
        runTask(screen->selectNav(PosSettingsNav::itemNotes));
        rig.setMarketMode(true);
        // Runs before the settings are loaded again, so that the reload is to meet the changed
        // mode and not an answer kept from the opening.
        runTask(rig.bundle->cacheInvalidation.onMenuRefreshRequested());
        runTask(screen->loadSettings());
        QVERIFY(screen->marketPos());
        // The selection has moved by the time the load ends. The sidebar and the body follow in a
        // later refresh, which is why the next two checks poll.
        QCOMPARE(screen->nav(), std::optional(PosSettingsNav::receiptLayout));
        QTRY_VERIFY(!screenTileNavs(screen).contains(PosSettingsNav::itemNotes));
        QTRY_VERIFY(screen->section<PosReceiptLayoutSection>());
    }

    // Where the item-note presets give way, by the rights held.
    void marketCorrectionByRights_data()
    {
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<int>("expected");
        // The rows fix a precedence. Settings and reports together lead to the receipt layout, so
        // settings win over reports; reports and orders together lead to reports; orders alone
        // lead to the order history.
        QTest::newRow("settings") << QStringList{"pos.settings", "pos.reports"} << int(PosSettingsNav::receiptLayout);
        QTest::newRow("reports") << QStringList{"pos.reports", "pos.orders"} << int(PosSettingsNav::reports);
        QTest::newRow("orders") << QStringList{"pos.orders"} << int(PosSettingsNav::orderHistory);
    }

    void marketCorrectionByRights()
    {
        QFETCH(QStringList, rights);
        QFETCH(int, expected);
        // A pure rule without a screen, so no rig is built. The sections are compared as integers,
        // matching the type of the column.
        QCOMPARE(int(PosSettingsNavRules::marketCorrection(SettingsScreenRig::staff(rights))), expected);
    }

    // Choosing a tile or a chip selects its section and loads what it shows.
    void tappingTileAndChipSelects()
    {
        SettingsScreenRig rig;
        PosSettingsReportsScreen *screen = rig.open(SettingsScreenRig::owner());
        rig.forgetRequests();
        // If no tile matches, nothing is clicked and the comparison after the loop fails.
        for (const auto &[nav, tile] : screen->sidebarTiles())
            if (nav == PosSettingsNav::stationSales)
                QTest::mouseClick(tile, Qt::LeftButton);
        QCOMPARE(screen->nav(), std::optional(PosSettingsNav::stationSales));
        QVERIFY(rig.waitIdle());
        // Exactly one request, without dates: the period is still the shift, and choosing a
        // section loads that section's report alone.
        QCOMPARE(rig.reportRequests(), QStringList{"/api/v1/pos/reports/station-sales"});
        QTRY_VERIFY(screen->section<PosStationSalesSection>());
        rig.window->resize(700, 900);
        QTRY_VERIFY(screen->isNarrow());
        for (const auto &[nav, chip] : screen->navChips())
            if (nav == PosSettingsNav::shiftTax)
                QTest::mouseClick(chip, Qt::LeftButton);
        QTRY_VERIFY(screen->section<PosShiftTaxSection>());
        QTRY_VERIFY(screen->footer()->isVisible());
        // Checks both directions: the chosen chip has the brand colour and no other chip has it,
        // so a highlight left on the previous chip fails too.
        for (const auto &[nav, chip] : screen->navChips())
            QCOMPARE(chip->look().background == PosColors::brandRed, nav == PosSettingsNav::shiftTax);
    }

    // Going back and forth between two sections builds nothing new: both bodies are kept, and the
    // screen holds the same objects after many taps as after the first round.
    void tapsBackAndForthKeepTheSameObjects()
    {
        SettingsScreenRig rig;
        PosSettingsReportsScreen *screen = rig.open(SettingsScreenRig::owner());
        // Clicks the real tile instead of calling selectNav(), so the objects created by the
        // click's own path are counted as well.
        auto tap = [screen](PosSettingsNav target) {
            for (const auto &[nav, tile] : screen->sidebarTiles())
                if (nav == target)
                    QTest::mouseClick(tile, Qt::LeftButton);
        };
        // A failing QTRY_VERIFY in here returns only from the lambda, not from the test. That is
        // why the test asks currentTestFailed() after the rounds.
        auto round = [&] {
            tap(PosSettingsNav::shiftTax);
            QTRY_VERIFY(screen->section<PosShiftTaxSection>());
            tap(PosSettingsNav::reports);
            QTRY_VERIFY(screen->section<PosReportsSection>());
        };
        // The first round builds both bodies. The baseline is taken after it, since that growth is
        // expected and happens once.
        round();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(rig.waitIdle());
        // Objects given to deleteLater() remain children until their deletion event is delivered.
        // Delivering these events before each count keeps objects that are already on their way
        // out from being counted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QWidget *reports = screen->currentBody();
        // The search is recursive, so the number covers every descendant of the screen, including
        // timers, layouts and other objects that are not widgets.
        const qsizetype objects = screen->findChildren<QObject *>().size();
        // Twenty rounds are 40 taps, so a single object left behind by each tap would raise the
        // count by 40. The loop stops at the first failed round instead of waiting through the
        // timeouts of the rest.
        for (int i = 0; i < 20 && !QTest::currentTestFailed(); ++i)
            round();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(rig.waitIdle());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The same pointer as before shows that the reports body was kept and not replaced by an
        // equal one.
        QCOMPARE(screen->currentBody(), reports);
        QCOMPARE(screen->findChildren<QObject *>().size(), objects);
    }

    // What each report action asks of the stand-in, in order.
    void requestLog_data()
    {
        // Each row names an action, the requests expected from it, and whether their order is left
        // open. The shift rows are compared in any order. The range rows fix the sequence: range
        // first, then invoices, then debts.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<bool>("anyOrder");
        const QString from = QStringLiteral("from=2025-06-01&to=2025-06-15");
        QTest::newRow("shift refresh") << "shift" << QStringList{
            "/api/v1/pos/reports/daily", "/api/v1/pos/reports/invoices?limit=500", "/api/v1/pos/reports/debts",
            "/api/v1/pos/reports/kitchen-voids"} << true;
        QTest::newRow("range search") << "range" << QStringList{
            "/api/v1/pos/reports/range?" + from, "/api/v1/pos/reports/invoices?limit=500&" + from,
            "/api/v1/pos/reports/debts?" + from} << false;
        // With kitchen voids as the open section, the same search asks for that report as a fourth
        // request, after the usual three.
        QTest::newRow("range search on kitchen voids") << "range-voids" << QStringList{
            "/api/v1/pos/reports/range?" + from, "/api/v1/pos/reports/invoices?limit=500&" + from,
            "/api/v1/pos/reports/debts?" + from, "/api/v1/pos/reports/kitchen-voids?" + from} << false;
        // Today is a range whose two ends are the same day, so it goes to the range report and not
        // to the daily one.
        QTest::newRow("today") << "today" << QStringList{
            "/api/v1/pos/reports/range?from=2025-06-15&to=2025-06-15",
            "/api/v1/pos/reports/invoices?limit=500&from=2025-06-15&to=2025-06-15",
            "/api/v1/pos/reports/debts?from=2025-06-15&to=2025-06-15"} << false;
        QTest::newRow("register change") << "register" << QStringList{
            "/api/v1/pos/reports/daily?pos_register_id=2", "/api/v1/pos/reports/invoices?limit=500&pos_register_id=2",
            "/api/v1/pos/reports/debts?pos_register_id=2", "/api/v1/pos/reports/kitchen-voids?pos_register_id=2"} << true;
        QTest::newRow("debts, shift") << "debts" << QStringList{"/api/v1/pos/reports/debts"} << false;
        QTest::newRow("debts, range") << "debts-range" << QStringList{"/api/v1/pos/reports/debts?" + from} << false;
        QTest::newRow("station sales, range") << "sales-range" << QStringList{"/api/v1/pos/reports/station-sales?" + from} << false;
        QTest::newRow("kitchen voids, shift") << "voids" << QStringList{"/api/v1/pos/reports/kitchen-voids"} << false;
        // kitchen-voids is expected twice: once as part of the shift set and once for the open
        // section, which makes five requests in all.
        QTest::newRow("voids section, shift option") << "voids-shift-option" << QStringList{
            "/api/v1/pos/reports/daily", "/api/v1/pos/reports/invoices?limit=500", "/api/v1/pos/reports/debts",
            "/api/v1/pos/reports/kitchen-voids", "/api/v1/pos/reports/kitchen-voids"} << true;
        QTest::newRow("print, shift") << "print" << QStringList{"/api/v1/pos/reports/print"} << false;
        QTest::newRow("print, range") << "print-range" << QStringList{"/api/v1/pos/reports/print?" + from} << false;
    }
    void requestLog()
    {
        QFETCH(QString, action);
        QFETCH(QStringList, requests);
        QFETCH(bool, anyOrder);
        SettingsScreenRig rig;
        PosSettingsReportsScreen *screen = rig.open(SettingsScreenRig::owner());
        // The suffix test catches debts-range, sales-range and print-range; the other two range
        // actions are named because they do not end that way. The mode has to be set before the
        // action, since the action takes its period from it.
        if (action.endsWith(QLatin1String("-range")) || action == QLatin1String("range")
            || action == QLatin1String("range-voids"))
            screen->onReportsRangeMode();
        // The section is opened and its own load awaited before the log is cleared, so that only
        // the search itself is compared.
        if (action == QLatin1String("range-voids")) {
            runTask(screen->selectNav(PosSettingsNav::kitchenVoids));
            QVERIFY(rig.waitIdle());
        }
        rig.forgetRequests();
        if (action == QLatin1String("shift"))
            runTask(screen->refreshShiftReports());
        else if (action.startsWith(QLatin1String("range")))
            runTask(screen->loadRangeReport());
        else if (action == QLatin1String("today"))
            runTask(screen->onReportsToday());
        else if (action == QLatin1String("register"))
            runTask(screen->onReportRegisterChanged(2));
        else if (action.startsWith(QLatin1String("debts")))
            runTask(screen->selectNav(PosSettingsNav::debts));
        else if (action.startsWith(QLatin1String("sales")))
            runTask(screen->selectNav(PosSettingsNav::stationSales));
        else if (action == QLatin1String("voids"))
            runTask(screen->selectNav(PosSettingsNav::kitchenVoids));
        else if (action == QLatin1String("voids-shift-option")) {
            // Opening the section loads its report once. The log is cleared after that, so the two
            // kitchen-voids requests expected here both come from the shift option.
            runTask(screen->selectNav(PosSettingsNav::kitchenVoids));
            rig.forgetRequests();
            QTRY_VERIFY(screen->section<PosKitchenVoidsSection>());
            // Calls the filter's callback directly. It hands back nothing to wait for, so the wait
            // for idleness and the polled count below stand in for awaiting it.
            screen->section<PosKitchenVoidsSection>()->inputs().filter.onShiftMode();
        } else if (action.startsWith(QLatin1String("print")))
            runTask(screen->printDailyReport());
        QVERIFY(rig.waitIdle());
        // The number is polled before the contents are compared, because a request started by a
        // callback may reach the log a little later.
        QTRY_COMPARE(rig.reportRequests().size(), requests.size());
        if (anyOrder)
            QCOMPARE(screenSorted(rig.reportRequests()), screenSorted(requests));
        else
            QCOMPARE(rig.reportRequests(), requests);
    }

    // The register every request carries: none without registers on the server, the one chosen,
    // and for a shop's cashier the terminal's own, whatever the list says or was chosen.
    void registerSent_data()
    {
        QTest::addColumn<bool>("withRegisters");
        QTest::addColumn<bool>("market");
        QTest::addColumn<bool>("owner");
        QTest::addColumn<qint64>("bound");  // 0: none
        QTest::addColumn<qint64>("chosen"); // 0: all
        QTest::addColumn<QString>("sent");  // empty: no register
        // Choosing register 2 has no effect when the server lists none, so no register is sent.
        QTest::newRow("no registers on the server") << false << false << true << qint64(0) << qint64(2) << QString();
        QTest::newRow("all registers") << true << false << true << qint64(1) << qint64(0) << QString();
        QTest::newRow("one chosen") << true << false << false << qint64(0) << qint64(2) << QStringLiteral("2");
        // The terminal's own register wins: it is bound to 1, the cashier chose 2, and 1 is sent.
        // The shop's owner in the last row has the same binding and choice, but there 2 is sent.
        QTest::newRow("shop cashier, bound") << true << true << false << qint64(1) << qint64(2) << QStringLiteral("1");
        QTest::newRow("shop cashier, bound, no registers listed") << false << true << false << qint64(1) << qint64(0)
                                                                  << QStringLiteral("1");
        // A bound register is sent even when the server's list does not contain it, so the list is
        // no condition for a cashier's reports.
        QTest::newRow("shop cashier, register absent on the server") << true << true << false << qint64(9) << qint64(0)
                                                                     << QStringLiteral("9");
        QTest::newRow("shop owner chooses") << true << true << true << qint64(1) << qint64(2) << QStringLiteral("2");
    }
    void registerSent()
    {
        QFETCH(bool, withRegisters);
        QFETCH(bool, market);
        QFETCH(bool, owner);
        QFETCH(qint64, bound);
        QFETCH(qint64, chosen);
        QFETCH(QString, sent);
        SettingsScreenRig rig;
        if (!withRegisters)
            rig.f.restaurant.setRegisters({});
        rig.setMarketMode(market);
        // The table writes 0 for a terminal without a register, and that becomes an empty optional
        // here, not a register numbered 0.
        rig.bindRegister(bound ? std::optional(bound) : std::nullopt);
        const PosPermissions perms = owner ? SettingsScreenRig::owner() : SettingsScreenRig::staff({"pos.reports"});
        PosSettingsReportsScreen *screen = rig.open(perms);
        if (chosen)
            runTask(screen->onReportRegisterChanged(chosen));
        QVERIFY(rig.waitIdle());
        rig.forgetRequests();
        // One section load and one print give exactly the two requests counted below, so the
        // register is checked on both kinds.
        runTask(screen->selectNav(PosSettingsNav::debts));
        runTask(screen->printDailyReport());
        QVERIFY(rig.waitIdle());
        QList<standin::Request> requests;
        // The requests are kept whole instead of as text, because the register is read from their
        // query.
        for (const standin::Request &r : rig.f.apiRequests())
            if (r.path.startsWith(SettingsScreenRig::reportsPrefix))
                requests << r;
        QCOMPARE(requests.size(), 2);
        for (const standin::Request &r : requests)
            QCOMPARE(r.queryValue(QStringLiteral("pos_register_id")), sent);
        QCOMPARE(screen->apiRegisterId().has_value(), !sent.isEmpty());
        // The filter: shown only with registers listed; fixed for a shop's cashier.
        runTask(screen->selectNav(PosSettingsNav::reports));
        QTRY_VERIFY(screen->section<PosReportsSection>());
        const PosPeriodFilterInputs &filter = screen->section<PosReportsSection>()->inputs().filter;
        QCOMPARE(filter.showRegisterFilter, withRegisters);
        // Locked and allowing all registers exclude each other. For a shop's cashier the filter is
        // locked and does not offer all; for a shop's owner, or outside market mode, it is open
        // and does.
        QCOMPARE(filter.registerFilterLocked, market && !owner);
        QCOMPARE(filter.allowAllRegisters, owner || !market);
    }

    // A shop's cashier on a terminal without a register gets nothing, and nothing is sent.
    void shopCashierWithoutRegisterIsRefused()
    {
        SettingsScreenRig rig;
        rig.setMarketMode(true);
        PosSettingsReportsScreen *screen = rig.open(SettingsScreenRig::staff({"pos.reports"}));
        // The silent shift refresh of the load sent nothing and said nothing.
        QVERIFY(rig.reportRequests().isEmpty());
        QCOMPARE(settingsSnackText(screen), QString());
        // With false the refresh speaks up, unlike the silent one during the load, so the same
        // refusal now shows its message.
        runTask(screen->refreshShiftReports(false));
        QCOMPARE(settingsSnackText(screen), QStringLiteral("Bind this device to a register first to view reports"));
        // Goes through the other ways to a report: the range, a section load and both prints. One
        // check of the log and one of the printer then cover them all.
        runTask(screen->loadRangeReport());
        runTask(screen->selectNav(PosSettingsNav::debts));
        runTask(screen->printDailyReport());
        runTask(screen->printCashDrawerReport());
        QVERIFY(rig.reportRequests().isEmpty());
        QVERIFY(rig.printer.calls.isEmpty());
        runTask(screen->selectNav(PosSettingsNav::reports));
        QTRY_VERIFY(screen->section<PosReportsSection>());
        // A cashier with a bound register sees the filter locked, as registerSent checks. Without
        // a binding there is nothing to show in it, so it is hidden although the server lists
        // registers.
        QVERIFY(!screen->section<PosReportsSection>()->inputs().filter.showRegisterFilter);
    }

    // A register deleted on the server sends the filter back to all registers at the next load;
    // equal sort orders keep the server's order.
    void registerListFollowsTheServer()
    {
        SettingsScreenRig rig;
        // The last number is the sort order. A and B share 1 and keep the order in which the
        // server lists them, and C with 2 moves from first to last, which gives A, B, C. A sort
        // that is not stable could swap A and B.
        rig.f.restaurant.setRegisters({{5, QStringLiteral("C"), QStringLiteral("R5"), 2},
                                       {3, QStringLiteral("A"), QStringLiteral("R3"), 1},
                                       {4, QStringLiteral("B"), QStringLiteral("R4"), 1}});
        PosSettingsReportsScreen *screen = rig.open(SettingsScreenRig::owner());
        QStringList names;
        for (const PosRegisterInfo &r : screen->registers())
            names << r.name();
        QCOMPARE(names, (QStringList{"A", "B", "C"}));
        runTask(screen->onReportRegisterChanged(5));
        QCOMPARE(screen->reportRegisterId(), std::optional<qint64>(5));
        // Register 5, chosen just above, is now gone. Keeping it would go on filtering by a
        // register that the list no longer offers.
        rig.f.restaurant.setRegisters({{3, QStringLiteral("A"), QStringLiteral("R3"), 1}});
        runTask(screen->loadSettings());
        QCOMPARE(screen->reportRegisterId(), std::nullopt);
        QCOMPARE(screen->registers().size(), 1);
    }

    // A failed section load says why and keeps the report it had; every busy flag comes down.
    void sectionFailureKeepsOldData_data()
    {
        QTest::addColumn<PosSettingsNav>("nav");
        QTest::addColumn<QString>("path");
        QTest::newRow("debts") << PosSettingsNav::debts << QStringLiteral("/api/v1/pos/reports/debts");
        QTest::newRow("station sales") << PosSettingsNav::stationSales << QStringLiteral("/api/v1/pos/reports/station-sales");
        QTest::newRow("kitchen voids") << PosSettingsNav::kitchenVoids << QStringLiteral("/api/v1/pos/reports/kitchen-voids");
        QTest::newRow("range") << PosSettingsNav::reports << QStringLiteral("/api/v1/pos/reports/range");
    }
    void sectionFailureKeepsOldData()
    {
        QFETCH(PosSettingsNav, nav);
        QFETCH(QString, path);
        SettingsScreenRig rig;
        PosSettingsReportsScreen *screen = rig.open(SettingsScreenRig::owner());
        runTask(screen->selectNav(nav));
        // Opening the reports section loads the shift's figures only. The range has to be loaded
        // once by request, so that there is an older range report to keep.
        if (nav == PosSettingsNav::reports)
            runTask(screen->loadRangeReport());
        QVERIFY(rig.waitIdle());
        // All four reports are held, not only the one about to fail, so a failure that clears a
        // neighbouring report is noticed too.
        const auto before = std::make_tuple(screen->debtsReport(), screen->stationSalesReport(),
                                            screen->kitchenVoidsReport(), screen->rangeView());
        // Set only after the successful load, so the old data is in place before the failure. The
        // message is the server's own and is expected in the snack bar word for word.
        rig.f.server.setFault(QStringLiteral("GET"), path,
                              standin::Response::json(Json{{"message", "Report service is down"}}, 503));
        runTask(screen->refresh());
        QVERIFY(rig.waitIdle());
        QCOMPARE(settingsSnackText(screen), QStringLiteral("Report service is down"));
        QCOMPARE(PosSnackBar::current(screen)->kind(), PosSnackBar::Kind::failure);
        QVERIFY(std::make_tuple(screen->debtsReport(), screen->stationSalesReport(), screen->kitchenVoidsReport(),
                                screen->rangeView())
                == before);
    }

    // While the settings have failed, the reports section shows the error instead of its body.
    void settingsErrorShowsOnReports()
    {
        SettingsScreenRig rig;
        // The message contains markup on purpose. The plain text check at the end makes sure that
        // the error page shows the tags as characters and does not render them.
        rig.f.server.setFault(QStringLiteral("GET"), SettingsScreenRig::settingsPath,
                              standin::Response::json(Json{{"message", "<b>Maintenance</b>"}}, 500), 1);
        PosSettingsReportsScreen *screen = rig.open(SettingsScreenRig::owner());
        QTRY_VERIFY(screen->currentBody());
        QCOMPARE(screen->currentBody()->objectName(), QStringLiteral("reportsError"));
        QVERIFY(qobject_cast<PosAppErrorState *>(screen->currentBody()));
        POS_VERIFY_PLAIN_TEXT(rig.window.get());
    }

    // Money on the report screen: 250-rounded, thousands by comma, the symbol by language.
    void money_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("arabic");
        // Amounts go to the nearest multiple of 250, and a half goes away from zero. 1124 / 250 is
        // 4.496, which gives 4 and so 1,000; 1125 / 250 is exactly 4.5, which gives 5 and so
        // 1,250; -1125 likewise gives -1,250. 12345678 / 250 is 49382.712, which gives 49383 and
        // so 12,345,750.
        QTest::newRow("124") << 124.0 << "0 IQD" << "0 د.ع";
        QTest::newRow("125") << 125.0 << "250 IQD" << "250 د.ع";
        QTest::newRow("1124") << 1124.0 << "1,000 IQD" << "1,000 د.ع";
        QTest::newRow("1125") << 1125.0 << "1,250 IQD" << "1,250 د.ع";
        QTest::newRow("-1125") << -1125.0 << "-1,250 IQD" << "-1,250 د.ع";
        QTest::newRow("12345678") << 12345678.0 << "12,345,750 IQD" << "12,345,750 د.ع";
    }
    void money()
    {
        QFETCH(double, amount);
        QFETCH(QString, english);
        QFETCH(QString, arabic);
        SettingsScreenRig rig;
        PosSettingsReportsScreen *screen = rig.open(SettingsScreenRig::owner());
        QCOMPARE(screen->money(amount), english);
        m_env->setLocale(PosLocale::ar);
        // Checked directly after the switch and before any reload: the symbol follows the current
        // language at the time of the call.
        QCOMPARE(screen->money(amount), arabic);
        // The language change reloads the settings; the section then shows the new symbol.
        QVERIFY(rig.waitIdle());
        // Only the section's label needs the refresh. It is polled because the section is updated
        // after the settings have been read again.
        QTRY_VERIFY(screen->section<PosReportsSection>()
                    && screen->section<PosReportsSection>()->inputs().salesLabel == QStringLiteral("0 د.ع"));
    }

    // The daily and drawer prints: the print payload of the period, laid out by the restaurant's
    // general report layout, then a confirmation; a failed print says why and frees the buttons.
    void dailyAndDrawerPrints_data()
    {
        QTest::addColumn<bool>("drawer");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("daily") << false << false << false;
        QTest::newRow("drawer") << true << false << false;
        QTest::newRow("daily, printer fails") << false << true << false;
        QTest::newRow("daily, dialog cancelled") << false << false << true;
        QTest::newRow("drawer, dialog cancelled") << true << false << true;
    }
    void dailyAndDrawerPrints()
    {
        QFETCH(bool, drawer);
        QFETCH(bool, fails);
        QFETCH(bool, cancelled);
        SettingsScreenRig rig;
        // The layout is given explicitly before the screen opens, so that the paper width checked
        // below comes from the stored settings.
        rig.f.restaurant.updatePrintConfig(rig.f.restaurant.printConfig()["stations"], Json::array(), Json::array(),
                                           Json{{"paper_mm", 58}, {"font_size_pt", 11}, {"line_spacing", 2},
                                                {"margin_top", 3}, {"margin_bottom", 3}, {"margin_left", 2},
                                                {"margin_right", 2}});
        PosSettingsReportsScreen *screen = rig.open(SettingsScreenRig::owner());
        if (fails)
            rig.printer.failWith = QStringLiteral("The printer is out of paper");
        rig.printer.cancelled = cancelled;
        runTask(drawer ? screen->printCashDrawerReport() : screen->printDailyReport());
        // The printer is reached once in every row, also when it fails or is cancelled, so the
        // later check of an empty snack bar cannot pass merely because no print was tried.
        QCOMPARE(rig.printer.calls.size(), 1);
        const RecordingPrinter::Call &call = rig.printer.calls.first();
        QCOMPARE(call.name, drawer ? QStringLiteral("drawer") : QStringLiteral("daily"));
        // The expected layout comes from the same mapper that this check is about, so the next
        // comparison pins the paper width to the 58 set above as well.
        const PosSettingsEntity settings = runTask(rig.bundle->cachedQueries.getPosSettings());
        const Json expected = ReceiptLayoutMapper::toMap(ReceiptLayoutMapper::fromGeneralReportSettings(settings));
        QCOMPARE(call.payload["layout"], expected);
        QCOMPARE(call.payload["layout"]["paper_mm"], 58);
        // The rest is the server's payload as it came.
        QCOMPARE(call.payload.value("report_type", std::string()), "daily");
        // A cancelled dialog is told nothing, and never that the report was sent.
        QCOMPARE(settingsSnackText(screen), fails       ? QStringLiteral("The printer is out of paper")
                                            : cancelled ? QString()
                                            : drawer    ? QStringLiteral("Drawer report sent")
                                                        : QStringLiteral("Report sent to printer"));
        // Holds for every row: a flag left up after a failure or a cancelled dialog would keep the
        // screen busy.
        QVERIFY(!screen->controller()->saving());
    }

    // The section prints: a cancelled dialog confirms nothing and leaves the section ready again.
    void aCancelledSectionPrintConfirmsNothing_data()
    {
        QTest::addColumn<QString>("print");
        QTest::newRow("all stations") << "stations";
        QTest::newRow("one station") << "station";
        QTest::newRow("kitchen voids") << "voids";
    }
    void aCancelledSectionPrintConfirmsNothing()
    {
        QFETCH(QString, print);
        SettingsScreenRig rig;
        // The clock has to be fixed before the demo orders are made, so that they fall into the
        // shift whose reports are loaded.
        rig.f.restaurant.setClock([] { return screenMidShift(); });
        rig.f.restaurant.seedDemoActivity();
        PosSettingsReportsScreen *screen = rig.open(SettingsScreenRig::owner());
        const bool voids = print == QLatin1String("voids");
        runTask(screen->selectNav(voids ? PosSettingsNav::kitchenVoids : PosSettingsNav::stationSales));
        QVERIFY(rig.waitIdle());
        // Set after the section has loaded and before the print, so the print has figures to send
        // and is stopped by the dialog alone.
        rig.printer.cancelled = true;
        if (print == QLatin1String("stations")) {
            runTask(screen->printStationSalesReport());
        } else if (print == QLatin1String("station")) {
            QTRY_VERIFY(screen->section<PosStationSalesSection>());
            const QList<StationSalesStationView> stations = screen->section<PosStationSalesSection>()->inputs().stations;
            // The list must not be empty, because first() is called on it next.
            QVERIFY(!stations.isEmpty());
            runTask(screen->printSingleStationSales(stations.first()));
        } else {
            runTask(screen->printKitchenVoidsReport());
        }
        // The job got as far as the printer. The silence checked next is therefore the answer to
        // the cancelled dialog and not to a report that was never printed.
        QCOMPARE(rig.printer.calls.size(), 1);
        QCOMPARE(settingsSnackText(screen), QString());
        QTRY_VERIFY(!screen->controller()->stationSalesLoading() && !screen->controller()->kitchenVoidsLoading());
    }

    // Empty or missing reports print nothing and ask the server nothing.
    void emptyReportsPrintNothing_data()
    {
        QTest::addColumn<QString>("print");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("message");
        // For all stations, a report that is missing and one without sales give the same message.
        // A single station asks for the sales to be loaded in both rows, because in both it cannot
        // be found in a report.
        QTest::newRow("all stations, not loaded") << "stations" << false << "Nothing to print";
        QTest::newRow("all stations, none sold") << "stations" << true << "Nothing to print";
        QTest::newRow("one station, not loaded") << "station" << false << "Load sales first";
        QTest::newRow("one station, not in the report") << "station" << true << "Load sales first";
        QTest::newRow("voids, none") << "voids" << true << "No voids to print";
    }
    void emptyReportsPrintNothing()
    {
        QFETCH(QString, print);
        QFETCH(bool, loaded);
        QFETCH(QString, message);
        SettingsScreenRig rig;
        PosSettingsReportsScreen *screen = rig.open(SettingsScreenRig::owner());
        // No demo orders are seeded in this test, so a loaded report is an empty one. Rows that
        // are not loaded skip the section, and its report stays missing.
        if (loaded)
            runTask(screen->selectNav(print == QLatin1String("voids") ? PosSettingsNav::kitchenVoids
                                                                      : PosSettingsNav::stationSales));
        QVERIFY(rig.waitIdle());
        rig.forgetRequests();
        // The single station is one made up for the test. No report contains it, so looking it up
        // fails even after the sales have been loaded.
        if (print == QLatin1String("stations"))
            runTask(screen->printStationSalesReport());
        else if (print == QLatin1String("station"))
            runTask(screen->printSingleStationSales(StationSalesStationView{QStringLiteral("nowhere"), QStringLiteral("Nowhere"), {}, {}, {}}));
        else
            runTask(screen->printKitchenVoidsReport());
        QCOMPARE(settingsSnackText(screen), message);
        // The whole API log has to be empty, not only the reports: the decision is taken from what
        // the screen already holds.
        QVERIFY(rig.f.apiRequests().isEmpty());
        QVERIFY(rig.printer.calls.isEmpty());
    }

    // Station sales and voids with figures: each print gets the report, the symbol and the period.
    void sectionPrints()
    {
        SettingsScreenRig rig;
        // The clock comes first, then the orders, then the screen, so that its loads find sales to
        // print.
        rig.f.restaurant.setClock([] { return screenMidShift(); });
        rig.f.restaurant.seedDemoActivity();
        PosSettingsReportsScreen *screen = rig.open(SettingsScreenRig::owner());
        runTask(screen->selectNav(PosSettingsNav::stationSales));
        QVERIFY(rig.waitIdle());
        QTRY_VERIFY(screen->section<PosStationSalesSection>());
        const QList<StationSalesStationView> stations = screen->section<PosStationSalesSection>()->inputs().stations;
        QVERIFY(!stations.isEmpty());
        // The click starts the print without giving the test a task to wait for, so the call is
        // polled. The single station print below is awaited and can be checked at once.
        QTest::mouseClick(screen->section<PosStationSalesSection>()->printButton(), Qt::LeftButton);
        QTRY_COMPARE(rig.printer.calls.size(), 1);
        QCOMPARE(rig.printer.calls.at(0).name, QStringLiteral("stationSales"));
        QCOMPARE(rig.printer.calls.at(0).symbol, QStringLiteral("IQD"));
        // The payload equals the report the screen holds, so the paper shows the same figures as
        // the page.
        QCOMPARE(rig.printer.calls.at(0).payload, screen->stationSalesReport()->snapshot().toJson());
        runTask(screen->printSingleStationSales(stations.first()));
        QCOMPARE(rig.printer.calls.size(), 2);
        QCOMPARE(rig.printer.calls.at(1).payload["station"].get<std::string>(), stations.first().station.toStdString());
        QVERIFY(!rig.printer.calls.at(1).periodLabel.isEmpty());
        // The station's name goes into the message inside direction isolates, which keep a name
        // written right to left from reordering the sentence around it. The expected text has to
        // contain the same invisible characters.
        QCOMPARE(settingsSnackText(screen), QStringLiteral("Report %1 sent").arg(PosBidi::isolate(stations.first().label)));
        QTRY_VERIFY(!screen->controller()->stationSalesLoading());
    }

    // Prints and saves check the user's rights when called: without them nothing is sent.
    void actionsWithoutTheRightSendNothing()
    {
        SettingsScreenRig rig;
        // This user may open the screen but lacks the reports right, so each call below has to
        // stop at its own check.
        PosSettingsReportsScreen *screen = rig.open(SettingsScreenRig::staff({"pos.settings", "pos.orders"}));
        rig.forgetRequests();
        runTask(screen->printDailyReport());
        runTask(screen->printCashDrawerReport());
        runTask(screen->printStationSalesReport());
        runTask(screen->printKitchenVoidsReport());
        runTask(screen->refreshShiftReports());
        runTask(screen->loadRangeReport());
        runTask(screen->loadDebtsReport());
        // Nothing sent, nothing printed and no message: a missing right is passed over silently,
        // unlike a shop's terminal without a register, which is told what to do.
        QVERIFY(rig.f.apiRequests().isEmpty());
        QVERIFY(rig.printer.calls.isEmpty());
        QCOMPARE(settingsSnackText(screen), QString());
    }

    // Two shift sets at once, for two registers: the older answering last shows nothing.
    void olderRegisterAnswerIsDropped()
    {
        SettingsScreenRig rig;
        rig.f.restaurant.setClock([] { return screenMidShift(); });
        rig.f.restaurant.seedDemoActivity();
        PosSettingsReportsScreen *screen = rig.open(SettingsScreenRig::owner());
        // The demo orders must show up first. Otherwise the zeros expected below would also fit a
        // screen that had loaded nothing.
        QVERIFY(screen->dailyView()->summary.completedOrders > 0);
        // The trailing 1 holds back a single request. The daily request for the second register is
        // then answered normally and overtakes it.
        rig.f.server.setFault(QStringLiteral("GET"), QStringLiteral("/api/v1/pos/reports/daily"), standin::Response::held(), 1);
        QSignalSpy held(&rig.f.server, &standin::Server::requestHeld);
        screen->onReportsShiftMode();
        // The signal may have come before this line, and wait() only notices a later one, so the
        // count is looked at first.
        QVERIFY(held.count() == 1 || held.wait());
        runTask(screen->onReportRegisterChanged(2));
        // Register 2 has no completed orders, so the newer answer is recognisable by its zero. The
        // held answer is for all registers and would bring back a number above it.
        QCOMPARE(screen->dailyView()->summary.completedOrders, 0);
        rig.f.server.releaseHeld();
        // A complete round trip after the release gives the late answer time to arrive, and the
        // empty wait then lets pending events run. Without them the last check could pass before
        // the old answer had been handled at all.
        runTask(rig.bundle->api->fetchRegisters());
        QTest::qWait(0);
        QCOMPARE(screen->dailyView()->summary.completedOrders, 0);
    }

    // A load overtaken by a newer one of its kind: only the newer one's end frees the busy flag,
    // and the older one's late answer is neither stored nor followed by loads of its own.
    void olderLoadOfAKindIsDropped_data()
    {
        QTest::addColumn<PosSettingsNav>("nav");
        QTest::addColumn<QString>("path");
        QTest::newRow("range") << PosSettingsNav::reports << QStringLiteral("/api/v1/pos/reports/range");
        QTest::newRow("debts") << PosSettingsNav::debts << QStringLiteral("/api/v1/pos/reports/debts");
        QTest::newRow("station sales") << PosSettingsNav::stationSales << QStringLiteral("/api/v1/pos/reports/station-sales");
        QTest::newRow("kitchen voids") << PosSettingsNav::kitchenVoids << QStringLiteral("/api/v1/pos/reports/kitchen-voids");
    }
    void olderLoadOfAKindIsDropped()
    {
        QFETCH(PosSettingsNav, nav);
        QFETCH(QString, path);
        SettingsScreenRig rig;
        PosSettingsReportsScreen *screen = rig.open(SettingsScreenRig::owner());
        screen->onReportsRangeMode();
        // Each section has a busy flag of its own, so the row's section decides which one is read.
        auto busy = [screen, nav] {
            const PosSettingsReportsController *c = screen->controller();
            return nav == PosSettingsNav::reports ? c->rangeLoading()
                   : nav == PosSettingsNav::debts ? c->debtsLoading()
                   : nav == PosSettingsNav::stationSales ? c->stationSalesLoading()
                                                         : c->kitchenVoidsLoading();
        };
        // Hands on the screen's task without awaiting it, so this is an ordinary function and not
        // a coroutine. Each call starts a new load of the same kind, which the test needs twice.
        auto load = [screen, nav]() -> QCoro::Task<void> {
            if (nav == PosSettingsNav::reports)
                return screen->loadRangeReport();
            if (nav == PosSettingsNav::debts)
                return screen->loadDebtsReport(QStringLiteral("2025-06-01"), QStringLiteral("2025-06-15"));
            if (nav == PosSettingsNav::stationSales)
                return screen->loadStationSalesReport(QStringLiteral("2025-06-01"), QStringLiteral("2025-06-15"));
            return screen->loadKitchenVoidsReport(QStringLiteral("2025-06-01"), QStringLiteral("2025-06-15"));
        };
        // Only the first request is held, so the second load of the same kind can finish while the
        // first is still open.
        rig.f.server.setFault(QStringLiteral("GET"), path, standin::Response::held(), 1);
        QSignalSpy held(&rig.f.server, &standin::Server::requestHeld);
        // Started without waiting, because its answer comes only after releaseHeld() further down.
        // Waiting here would never reach that line.
        posRunDetached(load(), QStringLiteral("test: "));
        QVERIFY(held.count() == 1 || held.wait());
        QVERIFY(busy());
        runTask(load());
        // The older load is still open, yet the flag is down: it belongs to the newest load and
        // drops when that one ends.
        QVERIFY(!busy());
        // The held request answers now, with a mark no newer answer carries.
        rig.f.server.decorate(QStringLiteral("GET"), path, [](standin::Response answer) {
            Json body = Json::parse(answer.body.toStdString(), nullptr, false);
            // Every report is an object, so an extra key does no harm to reading it, and it stays
            // visible in the stored snapshot if the late answer is kept.
            body["late_mark"] = true;
            answer.body = QByteArray::fromStdString(body.dump());
            return answer;
        });
        // Cleared before the release, so any report request logged afterwards was started by the
        // older load. This matters for the range, whose answer is normally followed by requests
        // for invoices and debts.
        rig.forgetRequests();
        rig.f.server.releaseHeld();
        // The registers are not a report, so this round trip waits for the late answer without
        // adding to the log that is checked next.
        runTask(rig.bundle->api->fetchRegisters());
        QTest::qWait(0);
        QVERIFY(rig.reportRequests().isEmpty());
        QVERIFY(!busy());
        // Only these three reports are searched for the mark. The range row relies on the check
        // above that no follow-up requests were sent.
        for (const auto &report : {screen->debtsReport(), screen->stationSalesReport(), screen->kitchenVoidsReport()})
            QVERIFY(!report || !report->snapshot().snapshot().contains("late_mark"));
    }

    // The page refreshes in place: a date being typed in the filter survives any number of changes.
    void refreshKeepsTypedText()
    {
        SettingsScreenRig rig;
        PosSettingsReportsScreen *screen = rig.open(SettingsScreenRig::owner());
        screen->onReportsRangeMode();
        QTRY_VERIFY(screen->section<PosReportsSection>() && screen->section<PosReportsSection>()->filterBar()->fromField()->isVisible());
        PosReportsSection *section = screen->section<PosReportsSection>();
        PosDateInputField *from = section->filterBar()->fromField();
        // The focus and the selection let the typed characters replace the shown date instead of
        // being added to it.
        from->lineEdit()->setFocus();
        from->lineEdit()->selectAll();
        // Day and month without a year are no complete date yet, so this text exists only in the
        // field. A refresh that wrote the stored date back would wipe it out.
        QTest::keyClicks(from->lineEdit(), QStringLiteral("3-6"));
        // Created before the refresh is asked for, so that its signal cannot be missed.
        QSignalSpy refreshed(screen, &PosSettingsReportsScreen::refreshed);
        runTask(screen->refreshShiftReports());
        screen->controller()->notifyReports();
        QVERIFY(refreshed.wait());
        // The same section and the same field are expected, not just equal text: a rebuilt field
        // would lose the focus and the cursor.
        QCOMPARE(screen->section<PosReportsSection>(), section);
        QCOMPARE(section->filterBar()->fromField(), from);
        QCOMPARE(from->lineEdit()->text(), QStringLiteral("3-6"));
        QVERIFY(from->lineEdit()->hasFocus());
        // Enter commits the day: the range moves, and the to day follows when it would be earlier.
        QTest::keyClicks(from->lineEdit(), QStringLiteral("-2025"));
        QTest::keyClick(from->lineEdit(), Qt::Key_Return);
        // The field now reads 3-6-2025, taken as day, month and year, which is 3 June.
        QCOMPARE(screen->rangeFrom(), QDate(2025, 6, 3));
        // The two ends never cross, and the one just set wins. An end of 2 June is earlier than
        // the start of 3 June, so the start moves back to 2 June. A start of 10 June then moves
        // the end forward to 10 June.
        screen->onRangeToChanged(QDate(2025, 6, 2));
        QCOMPARE(screen->rangeFrom(), QDate(2025, 6, 2));
        screen->onRangeFromChanged(QDate(2025, 6, 10));
        QCOMPARE(screen->rangeTo(), QDate(2025, 6, 10));
    }


    // The page's title shows whole in every language wherever its row has room for it, beside the
    // back, language and refresh buttons; also when the language changes on the open page.
    void titleShowsWhole_data()
    {
        QTest::addColumn<PosLocale>("locale");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("switched");
        // Every language is tried at every size, since both the length of the title and the width
        // of its row vary. The extra row below covers a title that grows on a page already laid
        // out.
        for (const PosLocale locale : PosLocales::all)
            for (const QSize size : {QSize(1024, 768), QSize(800, 600), QSize(1366, 768)})
                QTest::addRow("%s-%dx%d", qPrintable(PosLocales::code(locale)), size.width(), size.height())
                    << locale << size << false;
        QTest::newRow("ku-1024x768 from en") << PosLocale::ku << QSize(1024, 768) << true;
    }
    void titleShowsWhole()
    {
        QFETCH(PosLocale, locale);
        QFETCH(QSize, size);
        QFETCH(bool, switched);
        // The switched row opens in English and changes later; the others open in the language
        // they check.
        m_env->setLocale(switched ? PosLocale::en : locale);
        SettingsScreenRig rig;
        PosSettingsReportsScreen *screen = rig.open(SettingsScreenRig::owner(), size);
        QVERIFY(rig.waitIdle());
        if (switched) {
            // The English layout has to be finished before the switch. Otherwise the page might be
            // laid out only once, in the new language, and the change would go untested.
            PosScreenshots::settle();
            m_env->setLocale(locale);
            QVERIFY(rig.waitIdle());
        }
        PosScreenshots::settle();
        // Both bars have a title of the same name, so the search starts in the one that the
        // current layout shows.
        QWidget *bar = screen->isNarrow() ? screen->compactBar() : screen->sidebar();
        auto *title = bar->findChild<QLabel *>(QStringLiteral("title"));
        QVERIFY(title && title->isVisible());
        QCOMPARE(title->text(), posL10n().t(QStringLiteral("settings.title")));
        const QMargins margins = title->contentsMargins();
        // The width the text needs: its advance rounded up to whole pixels, the margins of both
        // sides, and the label's own margin twice. Rounding down could cut off the last glyph by a
        // fraction of a pixel.
        const int natural = int(std::ceil(QFontMetricsF(title->font()).horizontalAdvance(title->text()))) + margins.left()
                            + margins.right() + 2 * title->margin();
        const int room = screenLabelRoom(title);
        // Asks first whether the row can hold the title at all. The next check then asks whether
        // the layout really gave it that much, and the two messages tell these cases apart.
        QVERIFY2(natural <= room, qPrintable(QStringLiteral("%1 needs %2, the row has %3").arg(title->text()).arg(natural).arg(room)));
        QVERIFY2(title->width() >= natural,
                 qPrintable(QStringLiteral("%1 needs %2, shown in %3").arg(title->text()).arg(natural).arg(title->width())));
    }


    // The receipt design's two-way choices (density, alignment) show each option whole wherever
    // the choice has room for both; a long option takes more of it than a short one.
    void receiptChoicesShowWhole_data() { titleShowsWhole_data(); }
    void receiptChoicesShowWhole()
    {
        // The rows are those of titleShowsWhole, whose data function is called for this test too,
        // so a language or size added there is covered here as well.
        QFETCH(PosLocale, locale);
        QFETCH(QSize, size);
        QFETCH(bool, switched);
        m_env->setLocale(switched ? PosLocale::en : locale);
        SettingsScreenRig rig;
        PosSettingsReportsScreen *screen = rig.open(SettingsScreenRig::owner(), size);
        runTask(screen->selectNav(PosSettingsNav::receiptLayout));
        QVERIFY(rig.waitIdle());
        if (switched) {
            PosScreenshots::settle();
            m_env->setLocale(locale);
            QVERIFY(rig.waitIdle());
        }
        PosScreenshots::settle();
        for (const QString &name : {QStringLiteral("density"), QStringLiteral("align")}) {
            // Looks the choice up again each time and treats a hidden one as missing, because a
            // language change may rebuild or hide it between two looks.
            const auto shown = [&] {
                auto *choice = screen->findChild<PosSegmentChoice *>(name);
                return choice && choice->isVisible() ? choice : nullptr;
            };
            QTRY_VERIFY2(shown(), qPrintable(name));
            PosScreenshots::settle();
            PosSegmentChoice *choice = shown();
            const QList<PosStyledButton *> segments = choice->findChildren<PosStyledButton *>();
            QCOMPARE(segments.size(), 2);
            const auto *row = qobject_cast<const QBoxLayout *>(choice->layout());
            QVERIFY(row);
            // Both options with the gap between them. For example, options of 70 and 110 with a
            // spacing of 6 need 186.
            int natural = row->spacing() * int(segments.size() - 1);
            for (const PosStyledButton *segment : segments)
                natural += segment->sizeHint().width();
            QVERIFY2(natural <= choice->width(),
                     qPrintable(QStringLiteral("%1 needs %2, has %3").arg(name).arg(natural).arg(choice->width())));
            // A total that fits is not enough. In a choice 200 wide with a spacing of 6, equal
            // halves would be 97 each, and an option that needs 110 would be cut although 186
            // fits. So each segment is measured by itself.
            for (const PosStyledButton *segment : segments)
                QVERIFY2(segment->width() >= segment->sizeHint().width(),
                         qPrintable(QStringLiteral("%1 needs %2, shown in %3")
                                        .arg(segment->text())
                                        .arg(segment->sizeHint().width())
                                        .arg(segment->width())));
        }
    }

    // The screen grounds all of its area in the theme's white by itself: where no section covers it,
    // a dark window under it never shows through, wherever the screen stands.
    void groundIsWhiteOverADarkWindow_data()
    {
        // The placement travels through the table as an integer and is cast back in the test, so
        // the rig's enum needs no meta type of its own.
        QTest::addColumn<int>("placement");
        QTest::newRow("alone") << int(SettingsScreenRig::Placement::window);
        QTest::newRow("page") << int(SettingsScreenRig::Placement::page);
        QTest::newRow("inside a page") << int(SettingsScreenRig::Placement::insidePage);
    }

    void groundIsWhiteOverADarkWindow()
    {
        QFETCH(int, placement);
        SettingsScreenRig rig;
        // No right: no section, the main area shows the screen's own ground.
        PosSettingsReportsScreen *screen =
            rig.openAt(SettingsScreenRig::Placement(placement), SettingsScreenRig::staff({}));
        QTRY_VERIFY(screen->isVisible());
        QVERIFY(!screen->currentBody());
        // The palette is changed only after the screen is up, so the white cannot have been taken
        // over from the window.
        QPalette dark = rig.window->palette();
        dark.setColor(QPalette::Window, Qt::black);
        rig.window->setPalette(dark);
        // The window drawn from its root down, as its repaint does: its black first, then the screen.
        const QImage shot = rig.window->grab().toImage();
        // Equal sizes mean that one image pixel is one widget pixel, so the widget coordinates
        // used below can address the image directly.
        QCOMPARE(shot.size(), rig.window->size());
        // One point lies well inside the main area, to the right of the sidebar. The other lies
        // two pixels in from the bottom right corner, where a ground that does not reach the edges
        // would show the black.
        for (const QPoint at : {QPoint(screen->width() * 3 / 4, screen->height() / 2),
                                QPoint(screen->width() - 2, screen->height() - 2)}) {
            // Inside a page the screen need not start at the window's corner, so the point is
            // translated before it is read from the picture of the window.
            const QPoint inWindow = screen->mapTo(rig.window.get(), at);
            QCOMPARE(shot.pixelColor(inWindow), QColor(Qt::white));
        }
    }

    // The back button pops the screen only when it is the top page; as a page's whole content (the
    // shell's) or alone in its window it pops nothing.
    void backButton_data()
    {
        QTest::addColumn<int>("placement");
        QTest::addColumn<bool>("pops");
        QTest::newRow("pushed page") << int(SettingsScreenRig::Placement::page) << true;
        QTest::newRow("the shell's content") << int(SettingsScreenRig::Placement::insidePage) << false;
        QTest::newRow("alone in its window") << int(SettingsScreenRig::Placement::window) << false;
    }
    void backButton()
    {
        QFETCH(int, placement);
        QFETCH(bool, pops);
        SettingsScreenRig rig;
        PosSettingsReportsScreen *screen = rig.openAt(SettingsScreenRig::Placement(placement), SettingsScreenRig::owner());
        // Becomes null when the screen is destroyed, so the test can ask about it after the pop
        // without touching a dead object.
        QPointer<PosSettingsReportsScreen> alive(screen);
        // Alone in its window the screen has no page stack, so the stack is checked before it is
        // used, here and after the click.
        const int pages = rig.stack ? rig.stack->count() : 0;
        QTest::mouseClick(screen->backButton(), Qt::LeftButton);
        if (pops) {
            // The popped page is deleted a little after the click, so its end is polled before the
            // pages are counted.
            QTRY_VERIFY(!alive);
            QCOMPARE(rig.stack->count(), pages - 1);
        } else {
            // Gives the event loop a turn, so that a pop that was merely queued would have
            // happened before the checks.
            QTest::qWait(0);
            QVERIFY(alive && alive->isVisible());
            if (rig.stack)
                QCOMPARE(rig.stack->count(), pages);
        }
    }

    // The refresh button is off while settings load, and reloads the shown section's report.
    void refreshButton()
    {
        SettingsScreenRig rig;
        // Holds the first settings request, which keeps the screen in its loading state for as
        // long as the test needs.
        rig.f.server.setFault(QStringLiteral("GET"), SettingsScreenRig::settingsPath, standin::Response::held(), 1);
        QSignalSpy held(&rig.f.server, &standin::Server::requestHeld);
        // The opening must not wait for the load here, because the held answer is released only
        // further down.
        PosSettingsReportsScreen *screen = rig.open(SettingsScreenRig::owner(), QSize(1366, 768), false, false);
        QVERIFY(held.count() == 1 || held.wait());
        // The button follows a refresh of the page, so its state is polled; the ring is expected
        // to be visible by then.
        QTRY_VERIFY(!screen->refreshButton()->isEnabled());
        QVERIFY(screen->loadingRing()->isVisible());
        rig.f.server.releaseHeld();
        QVERIFY(rig.waitIdle());
        QTRY_VERIFY(screen->refreshButton()->isEnabled());
        rig.forgetRequests();
        QTest::mouseClick(screen->refreshButton(), Qt::LeftButton);
        QVERIFY(rig.waitIdle());
        // The open section is the reports page in shift mode, so a refresh asks for the shift set:
        // daily, invoices, debts and kitchen voids.
        QTRY_COMPARE(rig.reportRequests().size(), 4);
    }
};

POS_TEST(TestSettingsScreen)

#include "test_settings_screen.moc"

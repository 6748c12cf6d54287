// The settings and reports screen against bare Qt, under the application theme: a sidebar tile
// tapped until the section it opens, loaded and built before, is painted (the shift-and-tax form
// and the reports with their period filter, one after the other), against a bare QWidget that
// switches between two kept pages showing the same parts (each page's header, what shows of its
// body, its scroll bar) and redraws the two sidebar tiles whose selection moved. Budget: at most
// 1.5 times the bare figure, and at most 33 ms (two frames at 60 Hz).
#include "bench_screen_env.h"
#include "bench_support.h"
#include "data/pos_repositories.h"
#include "offline_bench_rig.h"
#include "screens/settings/pos_settings_reports_controller.h"
#include "screens/settings/pos_settings_reports_screen.h"
#include "standin/restaurant.h"
#include "standin/restaurant_routes.h"
#include "widgets/pos_icon_view.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_settings_ui.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

namespace {

void benchSettingsFlush()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

struct BenchSettingsRig
{
    OfflineBenchRig offline;
    standin::Restaurant restaurant;
    std::shared_ptr<const PosRepositories> bundle;
    std::unique_ptr<QWidget> window;
    PosSettingsReportsScreen *screen = nullptr;
};

BenchSettingsRig *g_settingsBench = nullptr;

PosSidebarTile *benchSettingsTile(PosSettingsNav nav)
{
    for (const auto &[each, tile] : g_settingsBench->screen->sidebarTiles())
        if (each == nav)
            return tile;
    return nullptr;
}

void BM_SidebarTileTap(benchmark::State &state)
{
    PosSettingsReportsScreen *screen = g_settingsBench->screen;
    for (auto _ : state) {
        // The section not shown now: a run starts where the one before it stopped, and a tile
        // tapped while its own section shows switches nothing.
        const PosSettingsNav nav = screen->nav() == PosSettingsNav::shiftTax ? PosSettingsNav::reports
                                                                             : PosSettingsNav::shiftTax;
        bool refreshed = false;
        const auto connection = QObject::connect(screen, &PosSettingsReportsScreen::refreshed, [&refreshed] { refreshed = true; });
        benchSettingsTile(nav)->click();
        while (!refreshed)
            QCoreApplication::processEvents();
        benchSettingsFlush();
        QObject::disconnect(connection);
        if (screen->nav() != nav)
            state.SkipWithError("the tile did not open its section");
    }
}

// The bare twin shows what the screen shows in the 1366 × 768 window, with plain widgets: a page
// header (icon, title, second line) over a scroll area whose content runs below its foot, and, in
// the sidebar, the tapped tile and the one it replaces drawn again in their new looks.
QWidget *benchSettingsBareHeader(const QString &title, const QString &subtitle)
{
    auto *header = new QFrame;
    auto *row = new QHBoxLayout(header);
    row->addWidget(new PosIconView(PosIcons::tune, 22, Qt::red));
    auto *titles = new QVBoxLayout;
    titles->addWidget(new QLabel(title));
    titles->addWidget(new QLabel(subtitle));
    row->addLayout(titles, 1);
    return header;
}

QWidget *benchSettingsBareScrollPage(QWidget *parent, QWidget *header, QWidget *body, QWidget *foot = nullptr)
{
    auto *page = new QWidget(parent);
    auto *column = new QVBoxLayout(page);
    column->addWidget(header);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    if (foot)
        column->addWidget(foot);
    page->setGeometry(273, 0, 1093, 768);
    return page;
}

QFrame *benchSettingsBareCard(QVBoxLayout **column)
{
    auto *card = new QFrame;
    card->setFrameShape(QFrame::StyledPanel);
    *column = new QVBoxLayout(card);
    return card;
}

// The shift-and-tax page as it shows: the shift panel (title, second line, two time buttons, the
// two times as figures), the rates panel (title, second line, three labelled rate fields), the
// taxes' heading and two tax cards (icon, title, line, switch; the enabled one with its label
// field), the save bar.
QWidget *benchSettingsBarePage(QWidget *parent)
{
    auto *body = new QWidget;
    auto *fields = new QVBoxLayout(body);
    fields->addWidget(new QLabel(QStringLiteral("Shift & currencies")));
    auto *panels = new QHBoxLayout;
    QVBoxLayout *shift = nullptr;
    panels->addWidget(benchSettingsBareCard(&shift));
    shift->addWidget(new QLabel(QStringLiteral("Shift times")));
    shift->addWidget(new QLabel(QStringLiteral("Shift reports cover this time window")));
    auto *times = new QHBoxLayout;
    times->addWidget(new QPushButton(QStringLiteral("Shift start: 8:00 AM")));
    times->addWidget(new QPushButton(QStringLiteral("Shift end: 2:00 AM")));
    shift->addLayout(times);
    auto *figures = new QHBoxLayout;
    for (const QString &figure : {QStringLiteral("8:00 AM"), QStringLiteral("2:00 AM")}) {
        QVBoxLayout *box = nullptr;
        figures->addWidget(benchSettingsBareCard(&box));
        box->addWidget(new QLabel(QStringLiteral("Shift start")));
        box->addWidget(new QLabel(figure));
    }
    shift->addLayout(figures);
    QVBoxLayout *rates = nullptr;
    panels->addWidget(benchSettingsBareCard(&rates));
    rates->addWidget(new QLabel(QStringLiteral("Exchange rates")));
    rates->addWidget(new QLabel(QStringLiteral("Used for payments in foreign currency")));
    for (const QString &label : {QStringLiteral("US Dollar ($)"), QStringLiteral("Euro (€)"), QStringLiteral("Turkish Lira (₺)")}) {
        rates->addWidget(new QLabel(label));
        rates->addWidget(new QLineEdit(QStringLiteral("1310.0")));
    }
    fields->addLayout(panels);
    fields->addWidget(new QLabel(QStringLiteral("Taxes")));
    fields->addWidget(new QLabel(QStringLiteral("Dine-in tables only")));
    auto *taxes = new QHBoxLayout;
    for (const QString &tax : {QStringLiteral("State tax"), QStringLiteral("Service tax")}) {
        QVBoxLayout *card = nullptr;
        taxes->addWidget(benchSettingsBareCard(&card), 0, Qt::AlignTop);
        auto *top = new QHBoxLayout;
        top->addWidget(new PosIconView(PosIcons::tune, 22, Qt::red));
        auto *titles = new QVBoxLayout;
        titles->addWidget(new QLabel(tax));
        titles->addWidget(new QLabel(QStringLiteral("Added to the invoice")));
        top->addLayout(titles, 1);
        top->addWidget(new QCheckBox);
        card->addLayout(top);
        if (tax == QStringLiteral("Service tax")) {
            card->addWidget(new QLabel(QStringLiteral("Label on receipt")));
            card->addWidget(new QLineEdit(tax));
            card->addWidget(new QLabel(QStringLiteral("Rate (%)")));
            card->addWidget(new QLineEdit(QStringLiteral("10.0")));
        }
    }
    fields->addLayout(taxes);
    fields->addStretch(1);
    return benchSettingsBareScrollPage(parent,
                                       benchSettingsBareHeader(QStringLiteral("Shift & taxes"),
                                                               QStringLiteral("Shift times, exchange rates and taxes")),
                                       body, new QPushButton(QStringLiteral("Save settings")));
}

// The reports section as it shows with no sale yet: the register choice (caption, three
// registers), the period filter (two mode buttons, the period's two lines), the headline card
// (caption, total, count, the period's two lines, two buttons) and the cash drawer card (title,
// print button, hint, three balances, a rule); the key figures and the invoices below the fold.
QWidget *benchSettingsBareReports(QWidget *parent)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    QVBoxLayout *filter = nullptr;
    column->addWidget(benchSettingsBareCard(&filter));
    filter->addWidget(new QLabel(QStringLiteral("POS register")));
    auto *registers = new QHBoxLayout;
    for (const QString &name : {QStringLiteral("All"), QStringLiteral("الكاشير الرئيسي"), QStringLiteral("كاشير البار")})
        registers->addWidget(new QPushButton(name));
    registers->addStretch(1);
    filter->addLayout(registers);
    auto *modes = new QHBoxLayout;
    modes->addWidget(new QPushButton(QStringLiteral("Today shift")));
    modes->addWidget(new QPushButton(QStringLiteral("By date")));
    filter->addLayout(modes);
    QVBoxLayout *period = nullptr;
    filter->addWidget(benchSettingsBareCard(&period));
    period->addWidget(new QLabel(QStringLiteral("Shift start: 15-12-2026 8:00 AM\nShift end: 16-12-2026 2:00 AM")));
    QVBoxLayout *headline = nullptr;
    column->addWidget(benchSettingsBareCard(&headline));
    auto *headlineRow = new QHBoxLayout;
    auto *headlineText = new QVBoxLayout;
    headlineText->addWidget(new QLabel(QStringLiteral("Cash sales")));
    headlineText->addWidget(new QLabel(QStringLiteral("0 IQD")));
    headlineText->addWidget(new QLabel(QStringLiteral("0 completed invoices")));
    headlineText->addWidget(new QLabel(QStringLiteral("Shift start: 15-12-2026 8:00 AM\nShift end: 16-12-2026 2:00 AM")));
    headlineRow->addLayout(headlineText, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(new QPushButton(QStringLiteral("Customer debts")));
    buttons->addWidget(new QPushButton(QStringLiteral("Print")));
    headlineRow->addLayout(buttons);
    headline->addLayout(headlineRow);
    QVBoxLayout *drawer = nullptr;
    column->addWidget(benchSettingsBareCard(&drawer));
    auto *drawerTop = new QHBoxLayout;
    drawerTop->addWidget(new QLabel(QStringLiteral("Cash drawer")), 1);
    drawerTop->addWidget(new QPushButton(QStringLiteral("Print")));
    drawer->addLayout(drawerTop);
    drawer->addWidget(new QLabel(QStringLiteral("Iraqi Dinar total includes FX at rate")));
    for (const QString &balance : {QStringLiteral("Iraqi Dinar balance"), QStringLiteral("USD balance"), QStringLiteral("Debt balance")}) {
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(balance), 1);
        row->addWidget(new QLabel(QStringLiteral("0 IQD")));
        drawer->addLayout(row);
    }
    auto *rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    drawer->addWidget(rule);
    auto *metrics = new QHBoxLayout;
    for (const QString &metric : {QStringLiteral("Orders"), QStringLiteral("Discounts"), QStringLiteral("Taxes"),
                                  QStringLiteral("Average")}) {
        QVBoxLayout *card = nullptr;
        metrics->addWidget(benchSettingsBareCard(&card));
        card->addWidget(new QLabel(metric));
        card->addWidget(new QLabel(QStringLiteral("0")));
    }
    column->addLayout(metrics);
    QVBoxLayout *invoices = nullptr;
    column->addWidget(benchSettingsBareCard(&invoices));
    invoices->addWidget(new QLabel(QStringLiteral("Invoices")));
    invoices->addWidget(new QLabel(QStringLiteral("No invoices in this shift yet")));
    column->addStretch(1);
    return benchSettingsBareScrollPage(parent,
                                       benchSettingsBareHeader(QStringLiteral("Reports"),
                                                               QStringLiteral("Sales for the shift or a date range")),
                                       body);
}

// The sidebar: the sections' tiles; a tap draws the two whose selection changed.
QList<QPushButton *> benchSettingsBareSidebar(QWidget *parent)
{
    auto *sidebar = new QWidget(parent);
    auto *column = new QVBoxLayout(sidebar);
    QList<QPushButton *> tiles;
    for (int i = 0; i < 11; ++i) {
        auto *tile = new QPushButton(QStringLiteral("Section %1").arg(i + 1));
        tile->setCheckable(true);
        tile->setFlat(true);
        column->addWidget(tile);
        tiles.append(tile);
    }
    column->addStretch(1);
    sidebar->setGeometry(0, 0, 272, 768);
    return tiles;
}

// Both pages built once and kept; a tap hides the one shown, shows the other and moves the
// sidebar's selection between their two tiles.
void BM_BareKeptPagesSwitch(benchmark::State &state)
{
    auto window = std::make_unique<QWidget>();
    window->resize(1366, 768);
    const QList<QPushButton *> tiles = benchSettingsBareSidebar(window.get());
    QWidget *pages[] = {benchSettingsBarePage(window.get()), benchSettingsBareReports(window.get())};
    QPushButton *pageTiles[] = {tiles.at(8), tiles.at(0)};
    pages[1]->hide();
    pageTiles[0]->setChecked(true);
    window->show();
    benchSettingsFlush();
    int shown = 0;
    for (auto _ : state) {
        pages[shown]->hide();
        pageTiles[shown]->setChecked(false);
        shown = 1 - shown;
        pages[shown]->show();
        pageTiles[shown]->setChecked(true);
        benchSettingsFlush();
    }
}

BENCHMARK(BM_SidebarTileTap)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareKeptPagesSwitch)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    QApplication app(argc, argv);
    BenchScreenEnvironment environment(app);

    BenchSettingsRig rig;
    g_settingsBench = &rig;
    standin::installRestaurantRoutes(rig.offline.server, rig.restaurant);
    if (!rig.offline.ready())
        return 1;
    benchSignInOwner(rig.offline);
    rig.bundle = benchRepositories(rig.offline);
    rig.window = std::make_unique<QWidget>();
    rig.window->resize(1366, 768);
    auto *column = new QVBoxLayout(rig.window.get());
    column->setContentsMargins(0, 0, 0, 0);
    rig.screen = new PosSettingsReportsScreen(rig.bundle, PosPermissions({}, PosPermissions::ownerRole, QStringLiteral("Bench")));
    column->addWidget(rig.screen);
    rig.window->show();
    while (rig.screen->controller()->loading())
        QCoreApplication::processEvents();
    benchSettingsFlush();
    // Both sections once, so that each tap opens a section already loaded.
    for (PosSettingsNav nav : {PosSettingsNav::shiftTax, PosSettingsNav::reports}) {
        benchSettingsTile(nav)->click();
        for (int i = 0; i < 20; ++i)
            benchSettingsFlush();
    }

    const int result = runBenchmarksWithRatios(argc, argv, {{"BM_SidebarTileTap", "BM_BareKeptPagesSwitch"}});
    rig.window.reset();
    benchSettingsFlush();
    return result;
}

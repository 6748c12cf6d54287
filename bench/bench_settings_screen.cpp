// The settings and reports screen against bare Qt, under the application theme: a sidebar tile
// tapped until the section it opens, loaded and built before, is painted (the shift-and-tax form
// and the reports with their period filter, one after the other), against a bare QWidget that
// switches between two kept pages holding the same kinds of children. Budget: at most 1.5 times
// the bare figure, and at most 33 ms (two frames at 60 Hz).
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
    bool shiftTax = true;
    for (auto _ : state) {
        const PosSettingsNav nav = shiftTax ? PosSettingsNav::shiftTax : PosSettingsNav::reports;
        shiftTax = !shiftTax;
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

// What the shift-and-tax page holds, as plain widgets: a header with its badge and two lines, two
// time buttons, three labelled rate fields, two tax switches with four labelled fields, a save
// button; in a scroll area like the page.
QWidget *benchSettingsBarePage(QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *column = new QVBoxLayout(page);
    auto *header = new QHBoxLayout;
    header->addWidget(new PosIconView(PosIcons::tune, 22, Qt::red));
    auto *titles = new QVBoxLayout;
    titles->addWidget(new QLabel(QStringLiteral("Shift & taxes")));
    titles->addWidget(new QLabel(QStringLiteral("Shift times, exchange rates and taxes")));
    header->addLayout(titles, 1);
    column->addLayout(header);
    auto *body = new QWidget;
    auto *fields = new QVBoxLayout(body);
    auto *times = new QHBoxLayout;
    times->addWidget(new QPushButton(QStringLiteral("Shift start: 8:00 AM")));
    times->addWidget(new QPushButton(QStringLiteral("Shift end: 2:00 AM")));
    fields->addLayout(times);
    for (const QString &label : {QStringLiteral("US Dollar ($)"), QStringLiteral("Euro (€)"), QStringLiteral("Turkish Lira (₺)")}) {
        fields->addWidget(new QLabel(label));
        fields->addWidget(new QLineEdit(QStringLiteral("1310.0")));
    }
    for (const QString &tax : {QStringLiteral("State tax"), QStringLiteral("Service tax")}) {
        fields->addWidget(new QCheckBox(tax));
        fields->addWidget(new QLabel(QStringLiteral("Label on receipt")));
        fields->addWidget(new QLineEdit(tax));
        fields->addWidget(new QLabel(QStringLiteral("Rate (%)")));
        fields->addWidget(new QLineEdit(QStringLiteral("10.0")));
    }
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    column->addWidget(new QPushButton(QStringLiteral("Save settings")));
    page->setGeometry(272, 0, 1094, 768);
    return page;
}

// What the reports section shows with no sale yet, as plain widgets: the period filter (two mode
// buttons, the period, today), the headline card (title, total, two buttons), four key figures and
// the invoices card with its empty line; in a scroll area like the section.
QWidget *benchSettingsBareReports(QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *outer = new QVBoxLayout(page);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    auto *filter = new QHBoxLayout;
    filter->addWidget(new QPushButton(QStringLiteral("Current shift")));
    filter->addWidget(new QPushButton(QStringLiteral("Date range")));
    filter->addWidget(new QLabel(QStringLiteral("Shift: 8:00 AM - 2:00 AM")), 1);
    filter->addWidget(new QPushButton(QStringLiteral("Today")));
    column->addLayout(filter);
    auto *headline = new QFrame;
    auto *headlineColumn = new QVBoxLayout(headline);
    headlineColumn->addWidget(new QLabel(QStringLiteral("Sales total")));
    headlineColumn->addWidget(new QLabel(QStringLiteral("0 IQD")));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(new QPushButton(QStringLiteral("Debts")));
    buttons->addWidget(new QPushButton(QStringLiteral("Print daily report")));
    headlineColumn->addLayout(buttons);
    column->addWidget(headline);
    auto *metrics = new QHBoxLayout;
    for (const QString &metric : {QStringLiteral("Orders"), QStringLiteral("Discounts"), QStringLiteral("Taxes"),
                                  QStringLiteral("Average")}) {
        auto *card = new QFrame;
        auto *cardColumn = new QVBoxLayout(card);
        cardColumn->addWidget(new QLabel(metric));
        cardColumn->addWidget(new QLabel(QStringLiteral("0")));
        metrics->addWidget(card);
    }
    column->addLayout(metrics);
    auto *invoices = new QFrame;
    auto *invoicesColumn = new QVBoxLayout(invoices);
    invoicesColumn->addWidget(new QLabel(QStringLiteral("Invoices")));
    invoicesColumn->addWidget(new QLabel(QStringLiteral("No invoices in this shift yet")));
    column->addWidget(invoices);
    column->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    page->setGeometry(272, 0, 1094, 768);
    return page;
}

// Both pages built once and kept; a tap hides the one shown and shows the other.
void BM_BareKeptPagesSwitch(benchmark::State &state)
{
    auto window = std::make_unique<QWidget>();
    window->resize(1366, 768);
    QWidget *pages[] = {benchSettingsBarePage(window.get()), benchSettingsBareReports(window.get())};
    pages[1]->hide();
    window->show();
    benchSettingsFlush();
    int shown = 0;
    for (auto _ : state) {
        pages[shown]->hide();
        shown = 1 - shown;
        pages[shown]->show();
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

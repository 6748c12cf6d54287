// The tables overview against bare painting, under the application theme, over a 200-table plan on
// one floor (1366 x 768): the screen opened over a warm cache until its canvas has painted, against
// a bare widget that paints a grid of the same cards (frame, label, amount) when shown; and one
// committed table patch until its card is repainted, against recolouring one card of a bare widget
// until it is repainted. Targets: opening at most 2 times the bare grid; a patch at most 4 ms (a
// quarter frame at 60 Hz).
#include "bench_screen_env.h"
#include "bench_support.h"
#include "data/cache/pos_floor_plan_live_sync.h"
#include "data/pos_repositories.h"
#include "l10n/pos_locale_controller.h"
#include "offline_bench_rig.h"
#include "platform/pos_preferences.h"
#include "platform/pos_secure_store.h"
#include "screens/tables/floor_overview_controller.h"
#include "screens/tables/floor_plan_canvas.h"
#include "screens/tables/tables_overview_screen.h"
#include "services/pos_api.h"
#include "standin/restaurant.h"
#include "standin/restaurant_routes.h"
#include "theme/pos_theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QPaintEvent>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <memory>

namespace {

struct BenchTablesRig
{
    OfflineBenchRig offline;
    standin::Restaurant restaurant;
    std::shared_ptr<const PosRepositories> bundle;
    std::unique_ptr<QWidget> window;
    QVBoxLayout *column = nullptr;
};

BenchTablesRig *g_tablesBench = nullptr;

// The same cards as plain painting: 200 rounded rectangles in rows of twenty, each with its label
// and amount, drawn straight on every paint.
class BenchBareGrid : public QWidget
{
public:
    bool painted = false;
    QColor first = QColor(0xE9, 0x25, 0x2E);

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setClipRegion(event->region());
        QFont label = font();
        label.setPixelSize(22);
        label.setWeight(QFont::Black);
        QFont amount = font();
        amount.setPixelSize(13);
        amount.setWeight(QFont::Bold);
        for (int i = 0; i < 200; ++i) {
            const QRectF r(24 + (i % 20) * 120, 24 + (i / 20) * 120, 96, 96);
            if (!event->region().boundingRect().intersects(r.toAlignedRect()))
                continue;
            p.setPen(QPen(QColor(255, 255, 255, 89), 1.5));
            p.setBrush(i == 0 ? first : (i % 3 == 0 ? QColor(0xE9, 0x25, 0x2E) : QColor(0x22, 0xA5, 0x5B)));
            p.drawRoundedRect(r, 10, 10);
            p.setPen(Qt::white);
            p.setFont(label);
            p.drawText(r.adjusted(0, 0, 0, -20), Qt::AlignCenter, QString::number(i + 1));
            p.setFont(amount);
            p.drawText(r.adjusted(0, 40, 0, 0), Qt::AlignCenter, QStringLiteral("12,375"));
        }
        painted = true;
    }
};

void benchTablesWait(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents();
}

void BM_OpenPlan200(benchmark::State &state)
{
    BenchTablesRig &rig = *g_tablesBench;
    for (auto _ : state) {
        TablesOverviewScreen::Inputs in;
        in.repositories = rig.bundle;
        in.restaurantName = QStringLiteral("Bench");
        in.permissions = PosPermissions({}, PosPermissions::ownerRole, QStringLiteral("Bench"));
        auto *screen = new TablesOverviewScreen(in, rig.window.get());
        bool painted = false;
        QObject::connect(screen->canvas(), &FloorPlanCanvas::painted, [&painted, screen] {
            painted = painted || !screen->canvas()->tables().isEmpty();
        });
        rig.column->addWidget(screen);
        screen->show();
        benchTablesWait([&] { return painted; });
        if (screen->canvas()->tables().size() != 200)
            state.SkipWithError("the plan did not load");
        state.PauseTiming();
        delete screen;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_BarePaintedGrid(benchmark::State &state)
{
    BenchTablesRig &rig = *g_tablesBench;
    for (auto _ : state) {
        auto *grid = new BenchBareGrid;
        rig.column->addWidget(grid);
        grid->show();
        benchTablesWait([grid] { return grid->painted; });
        state.PauseTiming();
        delete grid;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

TablesOverviewScreen *g_patchScreen = nullptr;

void BM_PatchRepaint(benchmark::State &state)
{
    BenchTablesRig &rig = *g_tablesBench;
    FloorPlanCanvas *canvas = g_patchScreen->canvas();
    const qint64 tableId = *canvas->tables().at(0).id();
    bool open = false;
    for (auto _ : state) {
        open = !open;
        const int before = canvas->chipUpdates();
        bool painted = false;
        const auto connection = QObject::connect(canvas, &FloorPlanCanvas::painted, [&painted] { painted = true; });
        if (open)
            PosFloorPlanLiveSync::instance().applyAwaitingWebTableOrder(rig.bundle->globalCache, 2, tableId, 12375);
        else
            PosFloorPlanLiveSync::instance().applyTableReleased(rig.bundle->globalCache, tableId);
        benchTablesWait([&] { return painted && canvas->chipUpdates() > before; });
        QObject::disconnect(connection);
        state.PauseTiming();
        // Let the card's colour fade end before the next change.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 250)
            QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

BenchBareGrid *g_bareGrid = nullptr;

void BM_BareChipRecolour(benchmark::State &state)
{
    bool red = false;
    for (auto _ : state) {
        red = !red;
        g_bareGrid->painted = false;
        g_bareGrid->first = red ? QColor(0xE9, 0x25, 0x2E) : QColor(0x25, 0x63, 0xEB);
        g_bareGrid->update(QRect(20, 20, 104, 104));
        benchTablesWait([] { return g_bareGrid->painted; });
    }
}

BENCHMARK(BM_OpenPlan200)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_BarePaintedGrid)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_PatchRepaint)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareChipRecolour)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    QApplication app(argc, argv);
    BenchScreenEnvironment environment(app);
    BenchTablesRig rig;
    g_tablesBench = &rig;
    rig.restaurant.seedLargeFloorPlan(200, 1);
    standin::installRestaurantRoutes(rig.offline.server, rig.restaurant);
    if (!rig.offline.ready())
        return 1;
    benchSignInOwner(rig.offline);
    rig.bundle = benchRepositories(rig.offline);
    // The cache warm: the first fetch is not measured.
    QCoro::waitFor(rig.bundle->cachedQueries.getFloorPlan(true));
    rig.window = std::make_unique<QWidget>();
    rig.window->resize(1366, 768);
    rig.column = new QVBoxLayout(rig.window.get());
    rig.column->setContentsMargins(0, 0, 0, 0);
    rig.window->show();
    QCoreApplication::processEvents();

    // The patch benchmarks: a screen of their own, and a bare grid, each in a window of its own.
    auto patchWindow = std::make_unique<QWidget>();
    patchWindow->resize(1366, 768);
    auto *patchColumn = new QVBoxLayout(patchWindow.get());
    patchColumn->setContentsMargins(0, 0, 0, 0);
    TablesOverviewScreen::Inputs in;
    in.repositories = rig.bundle;
    in.restaurantName = QStringLiteral("Bench");
    in.permissions = PosPermissions({}, PosPermissions::ownerRole, QStringLiteral("Bench"));
    g_patchScreen = new TablesOverviewScreen(in, patchWindow.get());
    patchColumn->addWidget(g_patchScreen);
    patchWindow->show();
    while (g_patchScreen->controller()->loading() || g_patchScreen->canvas()->tables().isEmpty())
        QCoreApplication::processEvents();
    auto bareWindow = std::make_unique<QWidget>();
    bareWindow->resize(1366, 768);
    auto *bareColumn = new QVBoxLayout(bareWindow.get());
    bareColumn->setContentsMargins(0, 0, 0, 0);
    g_bareGrid = new BenchBareGrid;
    bareColumn->addWidget(g_bareGrid);
    bareWindow->show();
    while (!g_bareGrid->painted)
        QCoreApplication::processEvents();

    const int result = runBenchmarksWithRatios(
        argc, argv, {{"BM_OpenPlan200", "BM_BarePaintedGrid"}, {"BM_PatchRepaint", "BM_BareChipRecolour"}});
    patchWindow.reset();
    bareWindow.reset();
    rig.window.reset();
    QCoreApplication::processEvents();
    return result;
}

// The tables overview against bare painting, under the application theme, over a plan on one floor
// (1366 x 768): the screen opened over a warm cache until its canvas has painted (200 tables),
// against a bare widget that paints a grid of the same cards (frame, label, amount) when shown; and
// one committed table patch until its card is repainted, on plans of 50, 200 and 800 tables, against
// recolouring one card of a bare widget until it is repainted. Targets: opening at most 2 times the
// bare grid; a patch at most 4 ms (a quarter frame at 60 Hz), the same on every plan's size.
#include "bench_screen_env.h"
#include "bench_support.h"
#include "data/cache/pos_floor_plan_live_sync.h"
#include "data/pos_repositories.h"
#include "data/cache/pos_global_cache.h"
#include "domain/mappers/floor_plan_mapper.h"
#include "domain/value_objects/floor_plan_table_patch.h"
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
    int planTables = 0;
};

BenchTablesRig *g_tablesBench = nullptr;

// The stand-in's plan and the warm cache hold that many tables on one floor.
void benchTablesSeed(int tables)
{
    BenchTablesRig &rig = *g_tablesBench;
    if (rig.planTables == tables)
        return;
    rig.restaurant.seedLargeFloorPlan(tables, 1);
    QCoro::waitFor(rig.bundle->cachedQueries.getFloorPlan(true));
    rig.planTables = tables;
}

TablesOverviewScreen::Inputs benchTablesInputs()
{
    TablesOverviewScreen::Inputs in;
    in.repositories = g_tablesBench->bundle;
    in.restaurantName = QStringLiteral("Bench");
    in.permissions = PosPermissions({}, PosPermissions::ownerRole, QStringLiteral("Bench"));
    return in;
}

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
    benchTablesSeed(200);
    for (auto _ : state) {
        auto *screen = new TablesOverviewScreen(benchTablesInputs(), rig.window.get());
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

// A screen over a plan of that many tables, loaded and painted, in a window of its own.
struct BenchPatchScreen
{
    std::unique_ptr<QWidget> window;
    TablesOverviewScreen *screen = nullptr;

    explicit BenchPatchScreen(int tables)
    {
        benchTablesSeed(tables);
        window = std::make_unique<QWidget>();
        window->resize(1366, 768);
        auto *column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        screen = new TablesOverviewScreen(benchTablesInputs(), window.get());
        column->addWidget(screen);
        bool painted = false;
        const auto connection =
            QObject::connect(screen->canvas(), &FloorPlanCanvas::painted, [&painted] { painted = true; });
        window->show();
        benchTablesWait([&] { return !screen->controller()->loading() && painted; });
        QObject::disconnect(connection);
    }
};

void BM_PatchRepaint(benchmark::State &state)
{
    BenchTablesRig &rig = *g_tablesBench;
    const BenchPatchScreen patched(int(state.range(0)));
    FloorPlanCanvas *canvas = patched.screen->canvas();
    if (canvas->tables().size() != state.range(0)) {
        state.SkipWithError("the plan did not load");
        return;
    }
    const qint64 tableId = *canvas->tables().at(0).id();
    const qint64 copies = rig.bundle->globalCache->floorPlanPatchCopies();
    const int layouts = canvas->layoutPasses();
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
        // Let the card's colour fade end, and the cache's copy be written, before the next change.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 250)
            QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    // Work besides the one card, over all the patches: plan copies in the cache, board layouts.
    state.counters["plan_copies"] = double(rig.bundle->globalCache->floorPlanPatchCopies() - copies);
    state.counters["layouts"] = double(canvas->layoutPasses() - layouts);
    PosFloorPlanLiveSync::instance().clearPatch(tableId);
}

// The cache's part alone: one table's patch written into the held plan.
void BM_CachePatch(benchmark::State &state)
{
    BenchTablesRig &rig = *g_tablesBench;
    benchTablesSeed(int(state.range(0)));
    const std::shared_ptr<PosGlobalCache> &cache = rig.bundle->globalCache;
    const QList<PosFloorView> floors = FloorPlanMapper::filterSection(
        FloorPlanMapper::floorsFromEntity(QCoro::waitFor(rig.bundle->cachedQueries.getFloorPlan())), QStringLiteral("dine_in"));
    if (floors.isEmpty() || floors.first().tables().size() != state.range(0)) {
        state.SkipWithError("the plan did not load");
        return;
    }
    const qint64 tableId = *floors.first().tables().first().id();
    qint64 i = 0;
    for (auto _ : state) {
        ++i;
        FloorPlanTablePatch::Fields f;
        f.isOpen = i % 2 == 1;
        f.total = 1000.0 * double(i);
        f.itemsCount = i % 7 + 1;
        if (!cache->patchFloorTable(tableId, FloorPlanTablePatch(f).toMap()))
            state.SkipWithError("the patch found no table");
    }
    QCoreApplication::processEvents();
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
BENCHMARK(BM_PatchRepaint)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_CachePatch)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMicrosecond);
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
    standin::installRestaurantRoutes(rig.offline.server, rig.restaurant);
    if (!rig.offline.ready())
        return 1;
    benchSignInOwner(rig.offline);
    rig.bundle = benchRepositories(rig.offline);
    // The cache warm: the first fetch is not measured.
    benchTablesSeed(200);
    rig.window = std::make_unique<QWidget>();
    rig.window->resize(1366, 768);
    rig.column = new QVBoxLayout(rig.window.get());
    rig.column->setContentsMargins(0, 0, 0, 0);
    rig.window->show();
    QCoreApplication::processEvents();

    // The bare grid of the patch benchmarks, in a window of its own.
    auto bareWindow = std::make_unique<QWidget>();
    bareWindow->resize(1366, 768);
    auto *bareColumn = new QVBoxLayout(bareWindow.get());
    bareColumn->setContentsMargins(0, 0, 0, 0);
    g_bareGrid = new BenchBareGrid;
    bareColumn->addWidget(g_bareGrid);
    bareWindow->show();
    while (!g_bareGrid->painted)
        QCoreApplication::processEvents();

    const int result = runBenchmarksWithRatios(argc, argv,
                                               {{"BM_OpenPlan200", "BM_BarePaintedGrid"},
                                                {"BM_PatchRepaint/50", "BM_BareChipRecolour"},
                                                {"BM_PatchRepaint/200", "BM_BareChipRecolour"},
                                                {"BM_PatchRepaint/800", "BM_BareChipRecolour"},
                                                {"BM_PatchRepaint/800", "BM_PatchRepaint/50"},
                                                {"BM_CachePatch/800", "BM_CachePatch/50"}});
    bareWindow.reset();
    rig.window.reset();
    QCoreApplication::processEvents();
    return result;
}

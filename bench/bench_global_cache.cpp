// The global cache against the bare work it wraps, on a generated menu of realistic size (about
// 60 categories and 1,500 items with variants) and a 200-table floor plan:
// - a cold menu read from its disk copy (a new cache each time, the server unreachable) against a
//   bare read and decode of the same Base64 bytes from a plain file; target at most 1.5;
// - a cached menu hit against returning a held entity; target under 20 us a hit, with no request
//   and no file read;
// - committing one table patch on a 200-table plan (UI-thread time only; the copy is written by
//   the store's worker) against one JSON dump of that plan; target at most 4.
#include "bench_support.h"
#include "data/cache/pos_cache_disk_store.h"
#include "data/cache/pos_global_cache.h"
#include "data/repositories/pos_auth_repository_impl.h"
#include "data/repositories/pos_kitchen_repository_impl.h"
#include "data/repositories/pos_orders_repository_impl.h"
#include "data/repositories/pos_reports_repository_impl.h"
#include "data/repositories/pos_settings_repository_impl.h"
#include "data/repositories/pos_tables_repository_impl.h"
#include "offline_bench_rig.h"
#include "platform/pos_preferences.h"
#include "services/pos_api.h"
#include "standin/restaurant.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

namespace {

// Everything the benchmark functions share. It is filled once in main and lives on main's stack,
// so the functions may use it only while main runs. The store and the use cases are shared by each
// cache made below; the caches themselves are not kept here.
struct CacheBenchRig
{
    // Borrowed from main, which declares the rig before this struct, so the rig is destroyed after
    // it.
    OfflineBenchRig *rig = nullptr;
    std::shared_ptr<const PosUseCases> useCases;
    std::shared_ptr<PosCacheDiskStore> store;
    // A plain file with the same text the store keeps under the menu key, so the bare read skips
    // only the lookup around it.
    QString plainCopyPath;
    Json plan200;
};

// Registered benchmark functions receive nothing but the state, so they reach the rig through this
// pointer. It is null until main sets it, and cacheBenchOptions dereferences it unchecked.
CacheBenchRig *g_cacheBench = nullptr;

// Each cache made with these options uses the one shared store, so a newly created cache can still
// find the menu copy an earlier cache wrote.
PosGlobalCache::Options cacheBenchOptions()
{
    PosGlobalCache::Options o;
    o.store = g_cacheBench->store;
    return o;
}

// The background refresh of every cold read fails against the unreachable server; its log line
// would drown the figures.
QtMessageHandler g_previousHandler = nullptr;
// Drops only warnings that start with the refresh failure text. Any other message goes on to the
// handler saved in g_previousHandler, which must therefore be set while this one is installed.
void cacheBenchQuietRefreshes(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("PosGlobalCache: menu refresh failed")))
        return;
    g_previousHandler(type, context, message);
}

// Builds a floor plan of the given size. Tables stand eight to a row, 144 apart: t = 20 gives
// column 4 and row 2, so pos_x is 48 + 4 * 144 = 624 and pos_y is 48 + 2 * 144 = 336. Being 96
// wide, neighbours keep a gap of 48.
Json cacheBenchPlan(int floors, int tablesPerFloor)
{
    Json list = Json::array();
    // Counts on across the floors, so ids are unique in the whole plan. With 40 tables a floor,
    // floor 3 holds 81 to 120.
    qint64 id = 1;
    for (int f = 1; f <= floors; ++f) {
        Json tables = Json::array();
        for (int t = 0; t < tablesPerFloor; ++t, ++id)
            tables.push_back(Json{{"id", id},
                                  {"label", std::to_string(id)},
                                  {"floor_id", f},
                                  {"shape", "square"},
                                  {"pos_x", 48 + (t % 8) * 144},
                                  {"pos_y", 48 + (t / 8) * 144},
                                  {"width", 96},
                                  {"height", 96},
                                  {"corner_radius", 12},
                                  {"seats", 4},
                                  {"is_open", false},
                                  {"total", 0},
                                  {"items_count", 0},
                                  {"unprinted_count", 0},
                                  {"awaiting_accept", false},
                                  {"occupied_by", nullptr},
                                  {"pending_order_id", nullptr}});
        list.push_back(Json{{"id", f},
                            {"name", "floor " + std::to_string(f)},
                            {"section", "dine_in"},
                            {"show_grid", true},
                            {"snap_to_grid", true},
                            {"grid_size", 48},
                            {"plan_color", "gray"},
                            {"tables", tables}});
    }
    return Json{{"floors", list}, {"updated_at", "2026-01-01T08:00:00Z"}};
}

// Times creating a cache and getting its first menu while each request to the server fails, so the
// items have to come from the disk copy main prepared.
void BM_ColdMenuFromDiskCopy(benchmark::State &state)
{
    // Set before the first cache exists, so that no pass can be answered by the server.
    g_cacheBench->rig->server.setFaultForAll(standin::Response::reset());
    g_previousHandler = qInstallMessageHandler(cacheBenchQuietRefreshes);
    for (auto _ : state) {
        // Created inside the loop on purpose: a cache kept from the previous pass would already
        // hold the menu and the read would no longer be cold.
        const auto cache = PosGlobalCache::create(g_cacheBench->useCases, cacheBenchOptions());
        const PosMenuCatalogEntity menu = QCoro::waitFor(cache->getMenuCatalog());
        // A short or empty menu would make the figure look good for the wrong reason.
        // SkipWithError does not leave the loop body; the loop ends at its next check.
        if (menu.items().size() < 1500)
            state.SkipWithError("the menu did not come from its copy");
        benchmark::DoNotOptimize(menu);
    }
    // Handles events still queued by the last refreshes while the quiet handler is installed, so
    // their warnings are filtered too.
    QCoreApplication::processEvents();
    qInstallMessageHandler(g_previousHandler);
    // The benchmarks that follow fetch the menu from the server, so the faults must not outlast
    // this one.
    g_cacheBench->rig->server.clearFaults();
}

// The baseline of the cold read. The file is opened again on each pass, so the read is counted
// together with the decode.
void BM_BareMenuCopyDecode(benchmark::State &state)
{
    for (auto _ : state) {
        QFile file(g_cacheBench->plainCopyPath);
        if (!file.open(QIODevice::ReadOnly))
            state.SkipWithError("no plain copy");
        const std::optional<Json> json = PosCacheDiskStore::decode(file.readAll());
        if (!json)
            state.SkipWithError("the plain copy did not decode");
        benchmark::DoNotOptimize(json);
    }
}

void BM_CachedMenuHit(benchmark::State &state)
{
    const auto cache = PosGlobalCache::create(g_cacheBench->useCases, cacheBenchOptions());
    QCoro::waitFor(cache->getMenuCatalog(true));
    // Both counters are taken after the fetch that fills the cache, so only what the loop itself
    // causes can change them.
    const int requests = g_cacheBench->rig->server.requestCount();
    const qint64 reads = g_cacheBench->store->stats().reads;
    for (auto _ : state)
        benchmark::DoNotOptimize(QCoro::waitFor(cache->getMenuCatalog()));
    // Checked once after the loop: a single request or read in any pass is enough to void the
    // figure.
    if (g_cacheBench->rig->server.requestCount() != requests || g_cacheBench->store->stats().reads != reads)
        state.SkipWithError("a hit asked the server or read the file");
}

// Returns a copy of the entity through a coroutine, so the baseline pays for a task and a copy as
// well. The pointer must stay valid until the task ends; the caller waits for it at once.
QCoro::Task<PosMenuCatalogEntity> cacheBenchReturnHeld(const PosMenuCatalogEntity *held)
{
    co_return PosMenuCatalogEntity(*held);
}

void BM_HeldEntityReturn(benchmark::State &state)
{
    const auto cache = PosGlobalCache::create(g_cacheBench->useCases, cacheBenchOptions());
    const PosMenuCatalogEntity held = QCoro::waitFor(cache->getMenuCatalog(true));
    for (auto _ : state)
        benchmark::DoNotOptimize(QCoro::waitFor(cacheBenchReturnHeld(&held)));
}

void BM_CommitTablePatch200(benchmark::State &state)
{
    const auto cache = PosGlobalCache::create(g_cacheBench->useCases, cacheBenchOptions());
    // The patches need a plan that contains the table, so the whole plan is committed before
    // timing starts.
    cache->commitFloorPlanSnapshot(g_cacheBench->plan200);
    qint64 i = 0;
    for (auto _ : state) {
        ++i;
        // The total changes on each pass, and the item count runs through 1 to 7 (i = 6 gives 7, i
        // = 7 gives 1), so no patch equals the one before it.
        const Json patch{{"is_open", true}, {"total", 1000 * i}, {"items_count", i % 7 + 1}, {"unprinted_count", 1}};
        // Table 101 is in the middle of the plan, on the third of five floors.
        if (!cache->patchFloorTable(101, patch))
            state.SkipWithError("the patch did not commit");
    }
    // The copy writes left waiting end before the next benchmark.
    QCoro::waitFor(g_cacheBench->store->remove(QStringList()));
    QCoreApplication::processEvents();
}

void BM_DumpPlan200(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(g_cacheBench->plan200.dump());
}

// Each pass takes long enough for few to fit in the default time, so these two run for at least
// two seconds.
BENCHMARK(BM_ColdMenuFromDiskCopy)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareMenuCopyDecode)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CachedMenuHit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HeldEntityReturn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CommitTablePatch200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DumpPlan200)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    OfflineBenchRig rig;
    if (!rig.ready())
        return 1;
    standin::Restaurant restaurant;
    restaurant.seedLargeMenu();
    // Serialised once and captured by the route, so answering a request costs the server no JSON
    // work.
    const QByteArray menuAnswer = QByteArray::fromStdString(restaurant.menu(QStringLiteral("ar")).dump());
    rig.server.route(QStringLiteral("GET"), QStringLiteral("/api/v1/pos/menu"), [menuAnswer](const standin::Request &) {
        return standin::Response::raw(200, menuAnswer, "application/json");
    });

    PosApi::Options apiOptions;
    apiOptions.offline = rig.offline;
    const auto api = PosApi::create(rig.client, apiOptions);
    CacheBenchRig bench;
    bench.rig = &rig;
    bench.useCases = std::make_shared<const PosUseCases>(PosUseCases::fromRepositories(
        std::make_shared<PosAuthRepositoryImpl>(api), std::make_shared<PosKitchenRepositoryImpl>(api),
        std::make_shared<PosOrdersRepositoryImpl>(api), std::make_shared<PosReportsRepositoryImpl>(api),
        std::make_shared<PosSettingsRepositoryImpl>(api), std::make_shared<PosTablesRepositoryImpl>(api)));
    bench.store = std::make_shared<PosCacheDiskStore>(rig.dir.filePath(QStringLiteral("velmora_pos_cache.ini")));
    bench.plan200 = cacheBenchPlan(5, 40);
    // Must come before the first call of cacheBenchOptions, just below.
    g_cacheBench = &bench;

    // The copy every cold read takes, written as a fetch writes it, and its text in a plain file.
    const PosMenuCatalogEntity fetched = QCoro::waitFor(
        PosGlobalCache::create(bench.useCases, cacheBenchOptions())->getMenuCatalog(true));
    const QString key = PosGlobalCache::menuKeyFor(PosGlobalCache::menuLanguage());
    // Read back from the store's own file, which shows that the copy is really there before any
    // cold read depends on it.
    const std::optional<QString> text = PosPreferences(bench.store->filePath()).getString(key);
    if (!text || fetched.items().size() < 1500) {
        std::fprintf(stderr, "the menu copy was not written\n");
        return 1;
    }
    bench.plainCopyPath = rig.dir.filePath(QStringLiteral("menu_copy.txt"));
    QFile plain(bench.plainCopyPath);
    // Base64 is plain ASCII, so Latin-1 keeps one byte for each character.
    if (!plain.open(QIODevice::WriteOnly) || plain.write(text->toLatin1()) < 0)
        return 1;
    // Closing flushes the buffer. The benchmark opens the file by its path and could otherwise
    // find it cut short.
    plain.close();
    std::printf("menu: %lld categories, %lld items; stored JSON %lld bytes, copy text %lld bytes\n",
                qlonglong(fetched.categories().size()), qlonglong(fetched.items().size()),
                qlonglong(PosCacheDiskStore::decode(text->toLatin1())->dump().size()), qlonglong(text->size()));

    // In each pair the first name is divided by the second. The names must match the registered
    // functions.
    return runBenchmarksWithRatios(argc, argv,
                                   {{"BM_ColdMenuFromDiskCopy", "BM_BareMenuCopyDecode"},
                                    {"BM_CachedMenuHit", "BM_HeldEntityReturn"},
                                    {"BM_CommitTablePatch200", "BM_DumpPlan200"}});
}

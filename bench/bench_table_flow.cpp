// Tap to optimistic state: CartFlowHandler::addItemsFast of one item on an open 40-line order, with
// the stand-in hanging on the addition (so the request never answers while the taps are
// measured), against the bare work a tap cannot avoid: appending the item map to a copy of the 40
// lines. The UI-thread time of a tap includes the optimistic order with its rough totals, the
// order-state mapping, the floor-plan patch, the start of the snapshot write and the queueing.
// Target: below 4 ms a tap, a quarter of one 60 Hz frame (16.7 ms); the ratio shows where the time
// goes.
#include "application/cart_flow_handler.h"
#include "application/order_entity_applier.h"
#include "application/pos_coordinator.h"
#include "application/table_order_flow_bundle.h"
#include "application/table_order_session.h"
#include "bench_support.h"
#include "data/cache/pos_cache_disk_store.h"
#include "data/pos_repositories.h"
#include "offline_bench_rig.h"
#include "services/pos_api.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace {

struct TableFlowBenchRig
{
    std::shared_ptr<TableOrderFlowBundle> bundle;
    Json order;
};

TableFlowBenchRig *g_tableFlowBench = nullptr;

Json tableFlowBenchOrder(int lines)
{
    Json items = Json::array();
    for (int i = 0; i < lines; ++i)
        items.push_back(Json{{"id", 5000 + i},
                             {"item_id", 100 + i},
                             {"name", "صنف " + std::to_string(i)},
                             {"qty", 1 + i % 3},
                             {"unit_price", 1500 + 250 * i},
                             {"line_total", (1 + i % 3) * (1500 + 250 * i)},
                             {"notes", i % 5 == 0 ? "بدون بصل" : ""},
                             {"color", nullptr},
                             {"size", nullptr},
                             {"is_hospitality", false},
                             {"kitchen_pending", i % 4 == 0},
                             {"kitchen_printed", i % 4 != 0},
                             {"kitchen_dispatched", i % 4 != 0}});
    return Json{{"id", 9001},
                {"status", "open"},
                {"service_type", "dine_in"},
                {"state_version", 7},
                {"guest_count", 2},
                {"taxes", Json{{"state", Json{{"enabled", true}, {"rate", 5}}}, {"service", Json{{"enabled", true}, {"rate", 10}}}}},
                {"items", items}};
}

void BM_AddItemsFastOn40Lines(benchmark::State &state)
{
    TableFlowBenchRig &rig = *g_tableFlowBench;
    const QList<Json> tap{Json{{"item_id", 777}, {"qty", 1}}};
    const QList<OptimisticAddLineDisplay> shown{{QStringLiteral("كولا"), 1000}};
    for (auto _ : state) {
        state.PauseTiming();
        // Each tap meets the same 40 lines.
        rig.bundle->applier()->apply(PosTableOrderEntity::fromOrderMap(rig.order), /*force=*/true);
        state.ResumeTiming();
        rig.bundle->cart()->addItemsFast(tap, shown, 9001);
    }
    if (rig.bundle->session()->orderState.state()->lines().size() != 41)
        state.SkipWithError("the tap did not show");
}

void BM_AppendItemToLinesCopy(benchmark::State &state)
{
    const Json item{{"item_id", 777}, {"qty", 1}};
    for (auto _ : state) {
        Json lines = g_tableFlowBench->order["items"];
        lines.push_back(item);
        benchmark::DoNotOptimize(lines);
    }
}

BENCHMARK(BM_AddItemsFastOn40Lines)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_AppendItemToLinesCopy)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    OfflineBenchRig rig;
    if (!rig.ready())
        return 1;
    // The addition never answers while the taps are measured.
    rig.server.setFault(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/tables/{table}/items"), standin::Response::hang());

    PosApi::Options apiOptions;
    apiOptions.offline = rig.offline;
    const auto api = PosApi::create(rig.client, apiOptions);
    PosGlobalCache::Options cacheOptions;
    cacheOptions.store = std::make_shared<PosCacheDiskStore>(rig.dir.filePath(QStringLiteral("velmora_pos_cache.ini")));
    PosCoordinator coordinator(PosRepositoriesFactory::load(api, cacheOptions));
    TableFlowBenchRig bench;
    bench.order = tableFlowBenchOrder(40);
    bench.bundle = coordinator.tableFlow(true, [](double amount) { return QString::number(qint64(amount)); }, 12,
                                         QStringLiteral("12"));
    g_tableFlowBench = &bench;
    std::printf("order: %zu lines, %zu bytes of JSON\n", bench.order["items"].size(), bench.order.dump().size());

    const int code = runBenchmarksWithRatios(argc, argv, {{"BM_AddItemsFastOn40Lines", "BM_AppendItemToLinesCopy"}});
    std::printf("additions queued behind the hanging request: %lld batch(es)\n", qlonglong(bench.bundle->cart()->queue().size()));
    // The addition still hangs: leave without waiting for its time-out.
    std::fflush(stdout);
    std::_Exit(code);
}

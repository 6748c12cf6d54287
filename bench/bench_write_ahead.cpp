// Adding items through the transaction engine (queue row written first, claim, send, row marked
// synced, answer merged into the local snapshot) against the same POST sent directly, both to the
// stand-in server over loopback, with a real database file. Target online: at most 1.3 times the
// direct call.
#include "bench_support.h"
#include "offline_bench_rig.h"
#include "services/api/tables_api.h"

#include <QCoreApplication>

namespace {

constexpr int kAdds = 200;
TablesApi *g_tables = nullptr;

Json items()
{
    return Json::array({Json{{"item_id", 101}, {"qty", 1.0}}, Json{{"item_id", 203}, {"qty", 2.0}, {"variant_id", 2032}}});
}


QCoro::Task<void> engineLoop()
{
    for (int i = 0; i < kAdds; ++i)
        co_await g_tables->addTableItems(QStringLiteral("3"), items(), 0, 12);
}

QCoro::Task<void> directLoop()
{
    for (int i = 0; i < kAdds; ++i)
        co_await g_tables->addTableItemsDirect(QStringLiteral("3"), items(), 0, 12);
}

void BM_AddItemsThroughEngine(benchmark::State &state)
{
    for (auto _ : state)
        QCoro::waitFor(engineLoop());
}

void BM_AddItemsDirect(benchmark::State &state)
{
    for (auto _ : state)
        QCoro::waitFor(directLoop());
}

BENCHMARK(BM_AddItemsThroughEngine)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);
BENCHMARK(BM_AddItemsDirect)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    OfflineBenchRig rig;
    if (!rig.ready())
        return 1;
    TablesApi tables(rig.client, std::make_shared<PosTransactionEngine>(rig.engineOptions()));
    g_tables = &tables;
    return runBenchmarksWithRatios(argc, argv, {{"BM_AddItemsThroughEngine", "BM_AddItemsDirect"}});
}

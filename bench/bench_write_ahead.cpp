// Adding items through the transaction engine (queue row written first, claim, send, row marked
// synced, answer merged into the local snapshot) against the same POST sent directly, both to the
// stand-in server over loopback, with a real database file. Target online: at most 1.3 times the
// direct call.
#include "bench_support.h"
#include "core/pos_api_client.h"
#include "offline/connectivity_probe.h"
#include "offline/mutation_inflight_registry.h"
#include "offline/mutation_queue_store.h"
#include "offline/optimistic_sync_state.h"
#include "offline/pos_local_database.h"
#include "offline/pos_state_reconciler.h"
#include "offline/pos_sync_events.h"
#include "offline/pos_transaction_engine.h"
#include "platform/pos_preferences.h"
#include "services/api/tables_api.h"
#include "standin/standin_server.h"

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

constexpr int kAdds = 200;
TablesApi *g_tables = nullptr;

Json items()
{
    return Json::array({Json{{"item_id", 101}, {"qty", 1.0}}, Json{{"item_id", 203}, {"qty", 2.0}, {"variant_id", 2032}}});
}

Json orderAnswer()
{
    Json lines = Json::array();
    for (int i = 1; i <= 8; ++i)
        lines.push_back(Json{{"id", i}, {"item_id", 100 + i}, {"qty", 1.0}, {"name", "Item"}, {"unit_price", 1000}, {"line_total", 1000}});
    return Json{{"order", Json{{"id", 12}, {"table_id", 3}, {"status", "open"}, {"items", lines}, {"guest_count", 2}}}};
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
    QTemporaryDir dir;
    PosPreferences prefs(dir.filePath(QStringLiteral("velmora_pos.ini")));
    PosLocalDatabase db(dir.filePath(PosLocalDatabase::fileName));
    db.setPreferences(&prefs);

    standin::Server server;
    server.route(QStringLiteral("GET"), QStringLiteral("/generate_204"), [](const standin::Request &) { return standin::Response::empty(204); });
    const QByteArray answer = QByteArray::fromStdString(orderAnswer().dump());
    server.route(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/tables/{table}/items"), [answer](const standin::Request &) {
        return standin::Response::raw(200, answer, "application/json");
    });
    if (!server.listen())
        return 1;

    MutationQueueStore store(db, PosSyncEvents::instance());
    PosStateReconciler reconciler(db, store, PosSyncEvents::instance());
    OptimisticSyncState syncState;
    MutationInflightRegistry inflight;
    ConnectivityProbe::Options probeOptions;
    probeOptions.endpoints = {QUrl(server.origin() + QStringLiteral("/generate_204"))};
    PosTransactionEngine::Options o;
    o.db = &db;
    o.store = &store;
    o.reconciler = &reconciler;
    o.syncState = &syncState;
    o.inflight = &inflight;
    o.probe = std::make_shared<ConnectivityProbe>(probeOptions);
    auto client = PosApiClient::create(server.origin());
    TablesApi tables(client, std::make_shared<PosTransactionEngine>(o));
    g_tables = &tables;

    const int rc = runBenchmarksWithRatios(argc, argv, {{"BM_AddItemsThroughEngine", "BM_AddItemsDirect"}});
    db.shutdown();
    return rc;
}

// Replaying 1,000 queued additions through the sync worker (passes of 20: probe, queue load, claim,
// re-read, send, row marked synced, answer merged into the local snapshot, events) against
// sending the same 1,000 requests directly, both to the stand-in server over loopback, with a real
// database file. Target: at most 1.5 times the direct calls.
#include "bench_support.h"
#include "core/pos_api_client.h"
#include "observability/pos_event_store.h"
#include "offline/connectivity_probe.h"
#include "offline/mutation_inflight_registry.h"
#include "offline/mutation_queue_store.h"
#include "offline/optimistic_sync_state.h"
#include "offline/pos_local_database.h"
#include "offline/pos_state_reconciler.h"
#include "offline/pos_sync_events.h"
#include "offline/pos_sync_worker.h"
#include "offline/pos_transaction_engine.h"
#include "platform/pos_preferences.h"
#include "services/api/kitchen_api.h"
#include "services/api/pos_mutation_replayer.h"
#include "services/api/tables_api.h"
#include "standin/standin_server.h"

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

constexpr int kChanges = 1000;

struct Setup
{
    PosLocalDatabase *db = nullptr;
    MutationQueueStore *store = nullptr;
    PosSyncWorker *worker = nullptr;
    TablesApi *tables = nullptr;
};
Setup g;

Json items(int i)
{
    return Json::array({Json{{"item_id", 101 + i % 3}, {"qty", 1.0}}});
}

Json orderAnswer()
{
    Json lines = Json::array();
    for (int i = 1; i <= 8; ++i)
        lines.push_back(Json{{"id", i}, {"item_id", 100 + i}, {"qty", 1.0}, {"name", "Item"}, {"unit_price", 1000}, {"line_total", 1000}});
    return Json{{"order", Json{{"id", 12}, {"table_id", 3}, {"status", "open"}, {"items", lines}, {"guest_count", 2}}}};
}

QCoro::Task<void> queueChanges()
{
    const QDateTime base = QDateTime::currentDateTime().addSecs(-60);
    for (int i = 0; i < kChanges; ++i) {
        Json payload{{"table", std::to_string(1 + i % 8)}, {"items", items(i)}, {"order_id", 12}};
        co_await g.store->enqueue(PosMutationRecord::create(QStringLiteral("bench-%1").arg(i), PosMutationType::createOrder,
                                                            std::move(payload), base.addMSecs(i)));
    }
}

QCoro::Task<void> replayAll()
{
    for (;;) {
        const QList<PosMutationRecord> left = co_await g.store->loadPending();
        if (left.isEmpty())
            co_return;
        co_await g.worker->flush();
    }
}

QCoro::Task<void> directAll()
{
    for (int i = 0; i < kChanges; ++i)
        co_await g.tables->addTableItemsDirect(QString::number(1 + i % 8), items(i), std::nullopt, 12);
}

void BM_ReplayQueued(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QCoro::waitFor(queueChanges());
        state.ResumeTiming();
        QCoro::waitFor(replayAll());
    }
}

void BM_SendDirect(benchmark::State &state)
{
    for (auto _ : state)
        QCoro::waitFor(directAll());
}

BENCHMARK(BM_ReplayQueued)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_SendDirect)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

QCoro::Task<void> noWait(std::chrono::milliseconds)
{
    co_return;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    PosPreferences prefs(dir.filePath(QStringLiteral("velmora_pos.ini")));
    PosLocalDatabase db(dir.filePath(PosLocalDatabase::fileName));
    db.setPreferences(&prefs);
    PosEventStore::instance().setWriter([&db](PosEventStore::Row row) { return db.insertEvent(std::move(row)); });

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
    auto probe = std::make_shared<ConnectivityProbe>(probeOptions);

    PosTransactionEngine::Options eo;
    eo.db = &db;
    eo.store = &store;
    eo.reconciler = &reconciler;
    eo.syncState = &syncState;
    eo.inflight = &inflight;
    eo.probe = probe;
    auto client = PosApiClient::create(server.origin());
    auto engine = std::make_shared<PosTransactionEngine>(eo);
    auto tables = std::make_shared<TablesApi>(client, engine);
    auto kitchen = std::make_shared<KitchenApi>(client, engine);
    auto replayer = std::make_shared<PosMutationReplayer>(tables, kitchen);

    PosSyncWorker::Options wo;
    wo.db = &db;
    wo.store = &store;
    wo.reconciler = &reconciler;
    wo.syncState = &syncState;
    wo.inflight = &inflight;
    wo.probe = probe;
    wo.delay = noWait;
    PosSyncWorker worker([replayer](PosMutationRecord r) { return replayer->replay(std::move(r)); }, [] { return true; }, wo);

    g = Setup{&db, &store, &worker, tables.get()};
    const int rc = runBenchmarksWithRatios(argc, argv, {{"BM_ReplayQueued", "BM_SendDirect"}});
    db.shutdown();
    return rc;
}

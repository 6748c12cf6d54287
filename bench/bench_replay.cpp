// Replaying 1,000 queued additions through the sync worker (passes of 20: probe, queue load, claim,
// re-read, send, row marked synced, answer merged into the local snapshot, events) against
// sending the same 1,000 requests directly, both to the stand-in server over loopback, with a real
// database file. Target: at most 1.5 times the direct calls.
#include "bench_support.h"
#include "offline_bench_rig.h"
#include "observability/pos_event_store.h"
#include "offline/pos_sync_worker.h"
#include "services/api/kitchen_api.h"
#include "services/api/pos_mutation_replayer.h"
#include "services/api/tables_api.h"

#include <QCoreApplication>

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
    OfflineBenchRig rig;
    if (!rig.ready())
        return 1;
    PosEventStore::instance().setWriter([&rig](PosEventStore::Row row) { return rig.db.insertEvent(std::move(row)); });

    auto engine = std::make_shared<PosTransactionEngine>(rig.engineOptions());
    auto tables = std::make_shared<TablesApi>(rig.client, engine);
    auto kitchen = std::make_shared<KitchenApi>(rig.client, engine);
    auto replayer = std::make_shared<PosMutationReplayer>(tables, kitchen);

    PosSyncWorker::Options wo;
    wo.db = &rig.db;
    wo.store = &rig.store;
    wo.reconciler = &rig.reconciler;
    wo.syncState = &rig.syncState;
    wo.inflight = &rig.inflight;
    wo.probe = rig.probe;
    wo.delay = noWait;
    PosSyncWorker worker([replayer](PosMutationRecord r) { return replayer->replay(std::move(r)); }, [] { return true; }, wo);

    g = Setup{&rig.db, &rig.store, &worker, tables.get()};
    return runBenchmarksWithRatios(argc, argv, {{"BM_ReplayQueued", "BM_SendDirect"}});
}

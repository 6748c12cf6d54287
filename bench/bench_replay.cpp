// Replaying queued additions through the sync worker (passes of 20: probe, the pass's window of
// the queue, the claim of its first row, then its changes sent and marked on the database thread,
// each row marked synced with its snapshot and the next row's claim in one synced commit, events) against the physical floor measured in the same run:
// the same requests sent directly to the stand-in over loopback, and a bare SQLite commit with a
// full sync on the same folder. The design keeps one synced commit per replayed change, so the
// floor of 1,000 replays is 1,000 direct sends and 1,000 bare synced commits, measured both apart
// (commits back to back) and as the design makes them (a send, then a commit, in one loop); the
// last line uses the second.
// Targets: floor ratio at most 1.3; the cost with 10,000 changes pending within 1.2 times the
// cost with 10; no stall of the UI thread over 5 ms while 1,000 changes are replayed.
// The last line is the floor ratio.
#include "observability/pos_event_store.h"
#include "offline/mutation_queue_store.h"
#include "offline/pos_sync_worker.h"
#include "offline_bench_rig.h"
#include "services/api/kitchen_api.h"
#include "services/api/pos_mutation_replayer.h"
#include "services/api/tables_api.h"

#include "bench_support.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QElapsedTimer>

#include <cstdio>

namespace {

constexpr int kChanges = 1000;
constexpr int kRounds = 3;
constexpr int kMeasured = 200;

QCoro::Task<void> replayUntil(PosSyncWorker *worker, MutationQueueStore *store, int leftPending)
{
    for (;;) {
        const QList<PosMutationRecord> left = co_await store->loadPendingWindow(leftPending + 1);
        if (left.size() <= leftPending)
            co_return;
        co_await worker->flush();
    }
}

// Passes of 20 until `count` changes are replayed, without counting what is left (which would
// read the whole backlog).
QCoro::Task<void> replayPasses(PosSyncWorker *worker, int count)
{
    for (int i = 0; i < count / 20; ++i)
        co_await worker->flush();
}

QCoro::Task<void> sendOneDirect(TablesApi *tables, int i)
{
    // Built outside the await: GCC 12 rejects braced lists inside a co_await expression.
    const Json items = Json::array({Json{{"item_id", 101 + i % 3}, {"qty", 1.0}}});
    co_await tables->addTableItemsDirect(QString::number(1 + i % 8), items, std::nullopt, 12);
}

QCoro::Task<void> sendDirect(TablesApi *tables, int count)
{
    for (int i = 0; i < count; ++i)
        co_await sendOneDirect(tables, i);
}

double elapsedMs(const std::function<QCoro::Task<void>()> &work)
{
    QElapsedTimer timer;
    timer.start();
    QCoro::waitFor(work());
    return timer.nsecsElapsed() / 1e6;
}

QString headTable(int i)
{
    return QString::number(1 + i % 8);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    OfflineBenchRig rig;
    if (!rig.ready())
        return 1;
    PosEventStore::instance().setWriter([&rig](PosEventStore::Row row) { return rig.offline->db.insertEvent(std::move(row)); });

    auto engine = std::make_shared<PosTransactionEngine>(rig.offline);
    auto tables = std::make_shared<TablesApi>(rig.client, engine);
    auto kitchen = std::make_shared<KitchenApi>(rig.client, engine);
    auto replayer = std::make_shared<PosMutationReplayer>(tables, kitchen);
    PosSyncWorker worker([replayer](PosMutationRecord r) { return replayer->replay(std::move(r)); }, [] { return true; }, rig.offline);
    worker.setReplayRoute([replayer]() -> QCoro::Task<std::optional<PosReplayRoute>> { co_return co_await replayer->route(); });
    PosSyncWorker *w = &worker;
    MutationQueueStore *store = &rig.offline->store;
    TablesApi *t = tables.get();

    // Warm up.
    rig.queueAdditions(40, headTable);
    QCoro::waitFor(replayUntil(w, store, 0));
    QCoro::waitFor(sendDirect(t, 40));

    std::vector<double> replay, direct, full, interleaved;
    for (int round = 0; round < kRounds; ++round) {
        rig.clearQueue();
        rig.queueAdditions(kChanges, headTable);
        replay.push_back(elapsedMs([w, store] { return replayUntil(w, store, 0); }));
        direct.push_back(elapsedMs([t] { return sendDirect(t, kChanges); }));
        full.push_back(rig.bareCommitMs(true, kChanges) * kChanges);
        interleaved.push_back(rig.interleavedFloorMs(kChanges, 0, 1, [t](int i) { return sendOneDirect(t, i); }));
    }
    const double r = OfflineBenchRig::median(replay);
    const double d = OfflineBenchRig::median(direct);
    const double f = OfflineBenchRig::median(full);
    const double fi = OfflineBenchRig::median(interleaved);
    std::printf("medians of %d rounds of %d changes (ms for all of them)\n", kRounds, kChanges);
    std::printf("  direct sends                     %9.1f\n", d);
    std::printf("  bare commits, synchronous=FULL   %9.1f\n", f);
    std::printf("  replay through the sync worker   %9.1f\n", r);
    std::printf("  floor: direct + synced commits   %9.1f   (the two measured apart, commits back to back)\n", d + f);
    std::printf("  floor: send, commit, send, ...   %9.1f   (one direct send then one bare synced commit, in one loop)\n", fi);

    // The cost of replaying a change with a backlog behind it: the first 200 of the queue are
    // replayed, the rest stays pending.
    std::printf("cost of replaying one change with changes pending behind it (ms per change, median of %d rounds of %d)\n", kRounds,
                kMeasured);
    OfflineBenchRig::backlogSeries([&rig, w](int backlog) {
        std::vector<double> samples;
        for (int round = 0; round < kRounds; ++round) {
            rig.clearQueue();
            rig.queueAdditions(kMeasured, headTable);
            rig.fillBacklog(backlog);
            samples.push_back(elapsedMs([w] { return replayPasses(w, kMeasured); }) / kMeasured);
        }
        return OfflineBenchRig::median(samples);
    });

    rig.clearQueue();
    rig.queueAdditions(kChanges, headTable);
    const double idle = longestStallMs([] { return QCoro::sleepFor(std::chrono::seconds(1)); });
    const double stall = longestStallMs([w, store] { return replayUntil(w, store, 0); });
    std::printf("longest UI stall: %.2f ms while 1,000 changes are replayed (idle machine noise %.2f ms; target < 5 ms)\n", stall, idle);

    std::printf("old ratio (replay / direct sends): %.3f\n", r / d);
    std::printf("floor ratio, commits back to back: %.3f\n", r / (d + f));
    // The floor the design pays: one synced commit after each send.
    std::printf("floor ratio: %.3f\n", r / fi);
    return 0;
}

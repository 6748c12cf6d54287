// Adding items through the transaction engine (the change written and claimed in one synced
// commit, sent, then marked synced with its snapshot in a second one) against the physical floor
// measured in the same run: the same POST sent directly to the stand-in over loopback, and a bare
// SQLite commit with a full sync on the same folder. The design keeps two synced commits per
// change, so the floor of one change is one direct POST and two bare synced commits, measured both
// apart (commits back to back) and as the design makes them (commit, POST, commit, in one loop);
// the last line uses the second.
// Targets: floor ratio at most 1.3; the cost with 10,000 changes pending within 1.2 times the
// cost with 10; no stall of the UI thread over 5 ms while 1,000 changes are added.
// The last line is the floor ratio.
#include "offline_bench_rig.h"
#include "services/api/tables_api.h"

#include "bench_support.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QElapsedTimer>

#include <cstdio>

namespace {

constexpr int kAdds = 200;
constexpr int kRounds = 5;
constexpr int kSyncedCommitsPerChange = 2;

Json benchItems()
{
    return Json::array({Json{{"item_id", 101}, {"qty", 1.0}}, Json{{"item_id", 203}, {"qty", 2.0}, {"variant_id", 2032}}});
}

QCoro::Task<void> addThroughEngine(TablesApi *tables, int count)
{
    for (int i = 0; i < count; ++i)
        co_await tables->addTableItems(QStringLiteral("3"), benchItems(), 0, 12);
}

QCoro::Task<void> addOneDirect(TablesApi *tables)
{
    co_await tables->addTableItemsDirect(QStringLiteral("3"), benchItems(), 0, 12);
}

QCoro::Task<void> addDirect(TablesApi *tables, int count)
{
    for (int i = 0; i < count; ++i)
        co_await addOneDirect(tables);
}

double msPerCall(const std::function<QCoro::Task<void>()> &work, int count)
{
    QElapsedTimer timer;
    timer.start();
    QCoro::waitFor(work());
    return timer.nsecsElapsed() / 1e6 / count;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    OfflineBenchRig rig;
    if (!rig.ready())
        return 1;
    auto engine = std::make_shared<PosTransactionEngine>(rig.offline);
    TablesApi tables(rig.client, engine);
    TablesApi *t = &tables;

    // Warm up the connection, the statements and the disk.
    QCoro::waitFor(addDirect(t, 20));
    QCoro::waitFor(addThroughEngine(t, 20));
    rig.bareCommitMs(true, 20);

    std::vector<double> direct, viaEngine, full, normal, interleaved;
    for (int round = 0; round < kRounds; ++round) {
        direct.push_back(msPerCall([t] { return addDirect(t, kAdds); }, kAdds));
        viaEngine.push_back(msPerCall([t] { return addThroughEngine(t, kAdds); }, kAdds));
        full.push_back(rig.bareCommitMs(true, kAdds));
        normal.push_back(rig.bareCommitMs(false, kAdds));
        interleaved.push_back(rig.interleavedFloorMs(kAdds, 1, 1, [t](int) { return addOneDirect(t); }) / kAdds);
    }
    const double d = OfflineBenchRig::median(direct);
    const double e = OfflineBenchRig::median(viaEngine);
    const double f = OfflineBenchRig::median(full);
    const double n = OfflineBenchRig::median(normal);
    const double fi = OfflineBenchRig::median(interleaved);
    std::printf("medians of %d rounds of %d changes (ms per change)\n", kRounds, kAdds);
    std::printf("  direct POST                      %8.3f\n", d);
    std::printf("  bare commit, synchronous=FULL    %8.3f\n", f);
    std::printf("  bare commit, synchronous=NORMAL  %8.3f\n", n);
    std::printf("  through the engine               %8.3f\n", e);
    std::printf("  floor: direct + %d synced commits %8.3f   (measured apart, commits back to back)\n", kSyncedCommitsPerChange,
                d + kSyncedCommitsPerChange * f);
    std::printf("  floor: commit, POST, commit      %8.3f   (a bare synced commit, the direct POST, another, in one loop)\n", fi);

    // The same with a backlog of other tables' changes waiting in the queue.
    std::printf("cost of one change with changes already pending (ms per change, median of %d rounds of %d)\n", kRounds, kAdds / 2);
    OfflineBenchRig::backlogSeries([&rig, t](int backlog) {
        rig.clearQueue();
        rig.fillBacklog(backlog);
        std::vector<double> samples;
        for (int round = 0; round < kRounds; ++round)
            samples.push_back(msPerCall([t] { return addThroughEngine(t, kAdds / 2); }, kAdds / 2));
        return OfflineBenchRig::median(samples);
    });

    rig.clearQueue();
    const double idle = longestStallMs([] { return QCoro::sleepFor(std::chrono::seconds(1)); });
    const double stall = longestStallMs([t] { return addThroughEngine(t, 1000); });
    std::printf("longest UI stall: %.2f ms while 1,000 changes are added (idle machine noise %.2f ms; target < 5 ms)\n", stall, idle);

    std::printf("old ratio (engine / direct POST): %.3f\n", e / d);
    std::printf("floor ratio, commits back to back: %.3f\n", e / (d + kSyncedCommitsPerChange * f));
    // The floor the design pays: a synced commit before the POST and one after it.
    std::printf("floor ratio: %.3f\n", e / fi);
    return 0;
}

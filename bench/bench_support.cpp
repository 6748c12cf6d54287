/*
 * Runs the registered benchmarks, then prints time ratios for named pairs, and offers two separate
 * probes for event-loop stalls and resident memory. The reporter prints to the console as usual
 * while filing times by name, and the ratios are looked up there once the whole run is over. The
 * stall probe relies on the calling thread's Qt event loop.
 */
#include "bench_support.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

class CollectingReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> realTimes;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            // Of the aggregates only the mean is kept, so a median or deviation never overwrites
            // it.
            if (r.run_type == Run::RT_Iteration || r.aggregate_name == "mean") {
                // By name, and by name and arguments ("BM_Patch/800") for benchmarks run per size.
                const std::string name = r.run_name.args.empty() ? r.run_name.function_name
                                                                 : r.run_name.function_name + "/" + r.run_name.args;
                // Run per size, the bare name ends up with the last size reported. Times are in
                // each benchmark's own unit, so a pair must share one.
                realTimes[r.run_name.function_name] = r.GetAdjustedRealTime();
                realTimes[name] = r.GetAdjustedRealTime();
                // A benchmark that times two things in one loop gives the second as a counter ("BM_Pair/800:bare").
                for (const auto &[counter, value] : r.counters)
                    realTimes[name + ":" + counter] = value.value;
            }
        }
    }
};

} // namespace

int runBenchmarksWithRatios(int argc, char **argv, const std::vector<std::pair<std::string, std::string>> &ratioPairs)
{
    benchmark::Initialize(&argc, argv);
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto &[a, b] : ratioPairs) {
        const auto ia = reporter.realTimes.find(a);
        const auto ib = reporter.realTimes.find(b);
        // A pair left out by a filter prints no ratio.
        if (ia == reporter.realTimes.end() || ib == reporter.realTimes.end() || ib->second <= 0)
            continue;
        std::printf("ratio %s / %s = %.3f\n", a.c_str(), b.c_str(), ia->second / ib->second);
    }
    benchmark::Shutdown();
    return 0;
}

double longestStallMs(const std::function<QCoro::Task<void>()> &work)
{
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        // Blocking work delays the tick, so it shows up as a long gap between two ticks.
        longest = std::max(longest, now - last);
        last = now;
    });
    clock.start();
    ticker.start();
    QCoro::waitFor(work());
    ticker.stop();
    // The timer's own 1 ms comes off: a 21 ms gap counts as 20. With no tick at all the result is
    // 0.
    return std::max<qint64>(0, longest - 1000000) / 1e6;
}

double benchRssMegabytes(qint64 pid)
{
    QFile status(pid > 0 ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // Files in /proc report size 0, hence one full read. A value of 204800 kB gives 200.
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

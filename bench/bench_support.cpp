#include "bench_support.h"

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
            if (r.run_type == Run::RT_Iteration || r.aggregate_name == "mean")
                realTimes[r.run_name.function_name] = r.GetAdjustedRealTime();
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
        if (ia == reporter.realTimes.end() || ib == reporter.realTimes.end() || ib->second <= 0)
            continue;
        std::printf("ratio %s / %s = %.3f\n", a.c_str(), b.c_str(), ia->second / ib->second);
    }
    benchmark::Shutdown();
    return 0;
}

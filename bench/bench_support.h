#pragma once

#include <benchmark/benchmark.h>

#include <QCoroTask>
#include <QtGlobal>
#include <QString>

#include <functional>

#include <utility>
#include <vector>

// Runs the registered benchmarks, then prints the ratio of each named pair's mean real time
// (first / second), so that a comparison made in one run reads as one number. A benchmark run per
// argument is named with it ("BM_Patch/800"); a counter of a benchmark after a colon
// ("BM_Pair/800:bare").
int runBenchmarksWithRatios(int argc, char **argv,
                            const std::vector<std::pair<std::string, std::string>> &ratioPairs);

// The resident memory of a process (this one by default) in megabytes; 0 where it cannot be read
// (/proc is Linux only).
double benchRssMegabytes(qint64 pid = 0);

// The longest gap beyond 1 ms between ticks of a 1 ms timer on this thread while `work` runs.
double longestStallMs(const std::function<QCoro::Task<void>()> &work);

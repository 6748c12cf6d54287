// Decoding outside text: the terminal's decoder (nesting limit, key order kept) against the bare
// library parser (no limit, keys sorted), on documents made of many empty objects and of one
// object with many keys. Budget: the decoder within 1.5 times the bare parser at every size, and
// each doubling of the input about doubling the time.
//
// Two figures taken one after the other in a process are no comparison: what ran before moves the
// heap's thresholds (a parser run after a large one finds its memory kept, one run first hands it
// back to the system and faults it in again on every pass, several times slower), and the
// machine's load drifts. So the heap keeps what is freed, as a long-running terminal's does; both
// parsers run in one loop, in turns, on the same text; and each turn counts this thread's processor
// time. The benchmark's time is the decoder's, "bare" is the bare parser's in the same unit, and
// the ratio printed last is the one to read.
#include "bench_support.h"
#include "core/pos_json_decode.h"

#include <chrono>
#include <ctime>
#include <string>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

std::string emptyObjects(int count)
{
    std::string text = "[";
    for (int i = 0; i < count; ++i)
        text += i == 0 ? "{}" : ",{}";
    return text + "]";
}

std::string manyKeys(int count)
{
    std::string text = "{";
    for (int i = 0; i < count; ++i)
        text += (i == 0 ? "\"k" : ",\"k") + std::to_string(i) + "\":" + std::to_string(i);
    return text + "}";
}

// Seconds one parse takes, the result's release included: of this thread's processor time where
// the system keeps it, so that a busy machine taking the processor away mid-parse counts for
// neither parser.
double threadSeconds()
{
#if defined(CLOCK_THREAD_CPUTIME_ID)
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
#else
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
#endif
}

template<typename Parse>
double timedParse(Parse parse)
{
    const double start = threadSeconds();
    parse();
    return threadSeconds() - start;
}

void decodeAgainstBare(benchmark::State &state, const std::string &text)
{
    const auto terminal = [&text] {
        const Json decoded = PosJson::decode(std::string_view(text));
        benchmark::DoNotOptimize(decoded.size());
    };
    const auto bare = [&text] {
        const nlohmann::json decoded = nlohmann::json::parse(text, nullptr, false);
        benchmark::DoNotOptimize(decoded.size());
    };
    double bareSeconds = 0;
    bool terminalFirst = true;
    for (auto _ : state) {
        // Which goes first changes every turn, so that neither always meets the other's leftovers.
        double terminalTurn = 0;
        if (terminalFirst) {
            terminalTurn = timedParse(terminal);
            bareSeconds += timedParse(bare);
        } else {
            bareSeconds += timedParse(bare);
            terminalTurn = timedParse(terminal);
        }
        terminalFirst = !terminalFirst;
        state.SetIterationTime(terminalTurn);
    }
    // In milliseconds per turn, the unit of the benchmarks' time.
    state.counters["bare"] = benchmark::Counter(bareSeconds * 1e3 / double(state.iterations()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_DecodeObjects(benchmark::State &state) { decodeAgainstBare(state, emptyObjects(int(state.range(0)))); }
void BM_DecodeKeys(benchmark::State &state) { decodeAgainstBare(state, manyKeys(int(state.range(0)))); }

} // namespace

BENCHMARK(BM_DecodeObjects)->Arg(20000)->Arg(40000)->Arg(80000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeKeys)->Arg(10000)->Arg(40000)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
#if defined(__GLIBC__)
    // Fixed thresholds: glibc otherwise moves them with the sizes freed so far.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
#endif
    return runBenchmarksWithRatios(argc, argv,
                                   {{"BM_DecodeObjects/20000", "BM_DecodeObjects/20000:bare"},
                                    {"BM_DecodeObjects/40000", "BM_DecodeObjects/40000:bare"},
                                    {"BM_DecodeObjects/80000", "BM_DecodeObjects/80000:bare"},
                                    {"BM_DecodeKeys/10000", "BM_DecodeKeys/10000:bare"},
                                    {"BM_DecodeKeys/40000", "BM_DecodeKeys/40000:bare"}});
}

// Decoding outside text: the terminal's decoder (nesting limit, key order kept) against the bare
// library parser (no limit, keys sorted), on documents made of many empty objects and of one
// object with many keys. Budget: the decoder within 1.5 times the bare parser at every size, and
// each doubling of the input about doubling the time.
#include "bench_support.h"
#include "core/pos_json_decode.h"

#include <string>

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

void decodeWith(benchmark::State &state, const std::string &text, bool terminal)
{
    for (auto _ : state) {
        if (terminal) {
            const Json decoded = PosJson::decode(std::string_view(text));
            benchmark::DoNotOptimize(decoded.size());
        } else {
            const nlohmann::json decoded = nlohmann::json::parse(text, nullptr, false);
            benchmark::DoNotOptimize(decoded.size());
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_DecodeObjects(benchmark::State &state) { decodeWith(state, emptyObjects(int(state.range(0))), true); }
void BM_BareObjects(benchmark::State &state) { decodeWith(state, emptyObjects(int(state.range(0))), false); }
void BM_DecodeKeys(benchmark::State &state) { decodeWith(state, manyKeys(int(state.range(0))), true); }
void BM_BareKeys(benchmark::State &state) { decodeWith(state, manyKeys(int(state.range(0))), false); }

} // namespace

BENCHMARK(BM_DecodeObjects)->Arg(20000)->Arg(40000)->Arg(80000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareObjects)->Arg(20000)->Arg(40000)->Arg(80000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeKeys)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareKeys)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runBenchmarksWithRatios(argc, argv,
                                   {{"BM_DecodeObjects/20000", "BM_BareObjects/20000"},
                                    {"BM_DecodeObjects/40000", "BM_BareObjects/40000"},
                                    {"BM_DecodeObjects/80000", "BM_BareObjects/80000"},
                                    {"BM_DecodeKeys/10000", "BM_BareKeys/10000"},
                                    {"BM_DecodeKeys/40000", "BM_BareKeys/40000"}});
}

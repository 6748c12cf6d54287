// Maps a table-order answer of 200 lines to the typed order state, as the table-order screen does
// for every server answer. Budget: well under one frame (16 ms) per mapping.
#include "bench_support.h"
#include "domain/mappers/order_state_mapper.h"
#include "domain/mappers/pos_response_domain.h"
#include "domain/models/pos_order_state_model.h"

namespace {

constexpr int kLines = 200;

Json orderAnswer(int stateVersion)
{
    Json items = Json::array();
    double subtotal = 0;
    for (int i = 1; i <= kLines; ++i) {
        const double qty = i % 7 == 0 ? 0.75 : double(i % 3 + 1);
        const double price = 1000.0 + (i % 11) * 250.0;
        subtotal += qty * price;
        Json line = {{"id", 5000 + i},
                     {"item_id", 100 + i % 40},
                     {"name", "صنف رقم " + std::to_string(i)},
                     {"qty", qty},
                     {"unit_price", price},
                     {"line_total", qty * price},
                     {"notes", i % 5 == 0 ? "بدون بصل" : ""},
                     {"sold_by_weight", i % 7 == 0},
                     {"is_hospitality", i % 50 == 0},
                     {"kitchen_pending", i > 190},
                     {"kitchen_printed", i <= 190},
                     {"kitchen_dispatched", i <= 190}};
        if (i % 4 == 0) {
            line["color"] = "red";
            line["size"] = "L";
            line["variant_id"] = i;
        }
        items.push_back(std::move(line));
    }
    Json order = {{"id", 77},
                  {"table_id", 12},
                  {"status", "open"},
                  {"order_channel", "pos"},
                  {"service_type", "dine_in"},
                  {"guest_count", 4},
                  {"is_hospitality", false},
                  {"discount_type", "percent"},
                  {"discount_value", 10},
                  {"notes", "Window seat\n[2024-05-01 12:30] Moved from T4\nno onions"},
                  {"items", std::move(items)},
                  {"taxes",
                   {{"state", {{"enabled", true}, {"rate", 5}, {"label", "ضريبة"}}},
                    {"service", {{"enabled", true}, {"rate", 10}, {"label", "خدمة"}}}}},
                  {"subtotal", subtotal},
                  {"tax_state_amount", subtotal * 0.05},
                  {"tax_service_amount", subtotal * 0.10},
                  {"total", subtotal * 1.05},
                  {"state_version", stateVersion},
                  {"updated_at", "2024-05-01T12:30:00Z"}};
    return Json{{"order", std::move(order)}, {"jobs", Json::array()}, {"printed_count", 0}};
}

// The screen holds the current state while the next answer is mapped, so each result is kept
// until the next one exists (freeing it first would let the allocator hand the large snapshot text
// back to the system on every round, which no screen does).

// From the decoded answer: transfer model, entity, typed state.
void BM_MapOrderAnswer(benchmark::State &state)
{
    const Json answer = orderAnswer(1);
    PosOrderStateEntity current;
    for (auto _ : state) {
        const auto entity = PosTableOrderResponseDomain::toEntity(PosTableOrderResponse::fromJson(answer));
        current = OrderStateMapper::fromEntity(entity);
        benchmark::DoNotOptimize(current);
    }
    state.SetItemsProcessed(state.iterations());
}

// The mapper alone, from an entity already built.
void BM_MapEntityToState(benchmark::State &state)
{
    const auto entity = PosTableOrderResponseDomain::toEntity(PosTableOrderResponse::fromJson(orderAnswer(1)));
    PosOrderStateEntity current;
    for (auto _ : state) {
        current = OrderStateMapper::fromEntity(entity);
        benchmark::DoNotOptimize(current);
    }
    state.SetItemsProcessed(state.iterations());
}

// Applying a new answer to the live order state (mapping, stale and identity checks, notify).
void BM_ApplyToOrderStateModel(benchmark::State &state)
{
    const auto first = PosTableOrderResponseDomain::toEntity(PosTableOrderResponse::fromJson(orderAnswer(1)));
    const auto second = PosTableOrderResponseDomain::toEntity(PosTableOrderResponse::fromJson(orderAnswer(2)));
    PosOrderStateModel model;
    bool flip = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(model.applyFromEntity(flip ? first : second, /*force=*/true));
        flip = !flip;
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_MapOrderAnswer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapEntityToState)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ApplyToOrderStateModel)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarksWithRatios(argc, argv, {});
}

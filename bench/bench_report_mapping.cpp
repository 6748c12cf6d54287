// Maps report answers of thousands of rows (an invoice list, a debts report) to their views, as the
// report screens do on every load. The work must stay linear in the number of rows.
#include "bench_support.h"
#include "domain/mappers/report_mapper.h"

namespace {

PosReportEntity invoices(int rows)
{
    Json list = Json::array();
    for (int i = 1; i <= rows; ++i) {
        Json row = {{"order_id", i},
                    {"table_label", "T" + std::to_string(i % 40)},
                    {"confirmed_at", "2025-03-01T21:30:00+03:00"},
                    {"total", 12600 + i},
                    {"settlement_label", "نقدي"},
                    {"is_debt", i % 9 == 0}};
        if (i % 3 == 0)
            row["payment_lines"] = Json::array({{{"amount", 10.5}, {"currency_code", "USD"}},
                                                {{"amount", 2000}, {"direction", "payment"}}});
        list.push_back(std::move(row));
    }
    return PosReportEntity(JsonSnapshot(Json{{"invoices", std::move(list)}}));
}

void BM_InvoicesReport(benchmark::State &state)
{
    const PosReportEntity entity = invoices(int(state.range(0)));
    const ReportMoneyFormatter money = ReportMapper::moneyFormatter();
    for (auto _ : state)
        benchmark::DoNotOptimize(ReportMapper::invoicesReport(entity, money));
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(BM_InvoicesReport)->RangeMultiplier(4)->Range(500, 8000)->Complexity(benchmark::oN);

int main(int argc, char **argv)
{
    return runBenchmarksWithRatios(argc, argv, {});
}

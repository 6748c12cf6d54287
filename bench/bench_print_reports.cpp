// A one-station sales report of 500 items on the 80 mm roll, built to PDF through the report
// builder (blocks, measuring, the roll frame, painting); the same report of 250 items, to see that
// the cost grows in line with the items (target: at most 2.2 times); and a bare QPdfWriter drawing
// the very same text runs of the 500-item report with the same fonts and page (target: at most
// 1.5 times).
#include "bench_pdf_runs.h"
#include "bench_support.h"
#include "domain/value_objects/pos_receipt_layout.h"
#include "printing/layout/pos_pdf_document.h"
#include "printing/reports/pos_station_sales_report.h"


namespace {

const QDateTime kReportBenchNow(QDate(2025, 3, 5), QTime(21, 7));

Json reportBenchStation(int items)
{
    Json list = Json::array();
    for (int i = 1; i <= items; ++i)
        list.push_back(Json{{"name", QStringLiteral("شاورما دجاج عربي %1").arg(i).toStdString()}, {"qty_sold", 1 + i % 7},
                            {"revenue", 3500.0 * (1 + i % 7)}});
    return Json{{"station", "kitchen"}, {"station_label", "المطبخ"}, {"items", list}, {"qty_total", items * 4}, {"revenue_total", items * 14000}};
}

PosReportDocument reportBenchDocument(int items)
{
    return PosStationSalesReport::singleStation(QStringLiteral("د.ع"), PosReceiptLayout(), QStringLiteral("من 01-03-2025 إلى 04-03-2025"),
                                                QStringLiteral("مطعم فيلمورا"), reportBenchStation(items), kReportBenchNow);
}

void reportBenchBuild(benchmark::State &state, int items)
{
    std::size_t bytes = 0;
    for (auto _ : state) {
        const QByteArray pdf = reportBenchDocument(items).toPdf();
        bytes = std::size_t(pdf.size());
        benchmark::DoNotOptimize(pdf.constData());
    }
    state.counters["pdf_bytes"] = double(bytes);
}

void BM_StationReport250(benchmark::State &state)
{
    reportBenchBuild(state, 250);
}

void BM_StationReport500(benchmark::State &state)
{
    reportBenchBuild(state, 500);
}

// The text runs of the 500-item report, for the bare writer.
const BenchPdfRuns &reportBenchRuns()
{
    static const BenchPdfRuns made = [] {
        const PosReportDocument report = reportBenchDocument(500);
        PosPdfDocument doc(report.page);
        const PosPdfLaidOut &root = doc.layout(report.content);
        return BenchPdfRuns::of(root, report.page.margins.left(), report.page.margins.top(), doc.pageSize());
    }();
    return made;
}

void BM_BareWriterStation500(benchmark::State &state)
{
    const BenchPdfRuns &f = reportBenchRuns();
    for (auto _ : state) {
        const QByteArray pdf = f.drawBare();
        benchmark::DoNotOptimize(pdf.constData());
    }
    state.counters["runs"] = double(f.runs.size());
}

} // namespace

BENCHMARK(BM_StationReport250)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_StationReport500)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_BareWriterStation500)->Unit(benchmark::kMillisecond)->MinTime(3);

int main(int argc, char **argv)
{
    return runPrintBenchmarks(argc, argv,
                              {{"BM_StationReport500", "BM_StationReport250"}, {"BM_StationReport500", "BM_BareWriterStation500"}});
}

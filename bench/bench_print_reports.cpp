// A one-station sales report of 500 items on the 80 mm roll, built to PDF through the report
// builder (blocks, measuring, the roll frame, painting); the same report of 250 items, to see that
// the cost grows in line with the items (target: at most 2.2 times); and a bare QPdfWriter drawing
// the very same text runs of the 500-item report with the same fonts and page (target: at most
// 1.5 times).
#include "bench_support.h"
#include "domain/value_objects/pos_receipt_layout.h"
#include "printing/layout/pos_pdf_document.h"
#include "printing/reports/pos_station_sales_report.h"
#include "printing/toolkit/pos_receipt_pdf_fonts.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>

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

struct ReportBenchRun
{
    QString text;
    QFont font;
    Qt::LayoutDirection direction;
    QPointF at;
};

// The text runs of the 500-item report with where they stand, and its page.
struct ReportBenchRuns
{
    std::vector<ReportBenchRun> runs;
    QSizeF page;
};

const ReportBenchRuns &reportBenchRuns()
{
    static const ReportBenchRuns made = [] {
        ReportBenchRuns out;
        const PosReportDocument report = reportBenchDocument(500);
        PosPdfDocument doc(report.page);
        const PosPdfLaidOut &root = doc.layout(report.content);
        for (const PosPdfLaidOut *t : root.findAll(PosPdfKind::Text)) {
            const QRectF line = t->lineRects().value(0, t->rect);
            out.runs.push_back({t->text, t->style.font(), t->direction,
                                QPointF(line.left() + report.page.margins.left(), t->rect.top() + report.page.margins.top())});
        }
        out.page = doc.pageSize();
        return out;
    }();
    return made;
}

void BM_BareWriterStation500(benchmark::State &state)
{
    const ReportBenchRuns &f = reportBenchRuns();
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setPageSize(QPageSize(f.page, QPageSize::Point, QString(), QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        QPainter painter(&writer);
        for (const ReportBenchRun &run : f.runs) {
            QTextLayout layout(run.text, run.font, &writer);
            QTextOption option;
            option.setTextDirection(run.direction);
            option.setUseDesignMetrics(true);
            layout.setTextOption(option);
            layout.setCacheEnabled(true);
            layout.beginLayout();
            QTextLine line = layout.createLine();
            line.setLineWidth(f.page.width());
            layout.endLayout();
            layout.draw(&painter, run.at);
        }
        painter.end();
        benchmark::DoNotOptimize(buffer.data().constData());
    }
    state.counters["runs"] = double(f.runs.size());
}

} // namespace

BENCHMARK(BM_StationReport250)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_StationReport500)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_BareWriterStation500)->Unit(benchmark::kMillisecond)->MinTime(3);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    PosReceiptPdfFonts::Sources sources = PosReceiptPdfFonts::defaultSources();
    sources.downloader.reset();
    PosReceiptPdfFonts::setSources(sources);
    QCoro::waitFor(PosReceiptPdfFonts::warmUp());
    if (!PosReceiptPdfFonts::fontsReady())
        return 1;
    return runBenchmarksWithRatios(argc, argv,
                                   {{"BM_StationReport500", "BM_StationReport250"},
                                    {"BM_StationReport500", "BM_BareWriterStation500"}});
}

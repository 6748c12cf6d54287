// An 80 mm Arabic receipt of 30 item lines through the print toolkit (elements, measuring,
// painting) against a bare QPdfWriter drawing the very same text runs, one QTextLayout per run,
// with the same fonts and page. Target: at most 20 ms a document and 1.5 times the bare writer.
#include "bench_pdf_runs.h"
#include "bench_support.h"
#include "printing/layout/pos_pdf_document.h"
#include "printing/toolkit/pos_receipt_format.h"
#include "printing/toolkit/pos_receipt_pdf_text.h"
#include "printing/toolkit/pos_receipt_spacing.h"
#include "printing/toolkit/pos_report_blocks.h"


namespace {

// 80 mm in points, at 25.4 mm and 72 points to the inch: about 226.8.
constexpr double kRollWidth = 80 * 72 / 25.4;
// No fixed height is given, so the page size for the bare writer is read from the document after
// layout. The 8 point side margins leave about 210.8 points of width.
const PosPdfPageFormat kRoll{kRollWidth, std::nullopt, QMarginsF(8, 8, 8, 8)};

PosPdfTextStyle benchStyle(double size, bool bold = false)
{
    PosPdfTextStyle s;
    s.fontSize = size;
    s.weight = bold ? QFont::Bold : QFont::Normal;
    return s;
}

// Builds a new tree on each call from fixed content, so the timed renders and the fixture hold the
// same text.
PosPdfNode arabicReceipt()
{
    const PosReceiptSpacing spacing(4);
    std::vector<PosPdfNode> body;
    body.push_back(PosReceiptPdfText::text(QStringLiteral("مطعم فيلمورا"), benchStyle(16, true), PosPdfAlign::Center));
    body.push_back(PosReceiptPdfText::rtlLabelValue(PosPdfAlign::Right, QStringLiteral("التاريخ: "), benchStyle(11),
                                                    QStringLiteral("05-03-2025")));
    body.push_back(PosReceiptPdfText::rtlLabelValue(PosPdfAlign::Right, QStringLiteral("الوقت: "), benchStyle(11),
                                                    QStringLiteral("9:07 م")));
    body.push_back(PosReceiptPdfText::rtlLabelValue(PosPdfAlign::Right, QStringLiteral("طاولة: "), benchStyle(11), QStringLiteral("12")));
    body.push_back(PosReportBlocks::divider());
    std::vector<std::vector<PosPdfNode>> rows;
    for (int i = 1; i <= 30; ++i) {
        rows.push_back({PosReceiptPdfText::itemName(QStringLiteral("شاورما دجاج %1").arg(i), benchStyle(11), i % 10 == 0,
                                                    QStringLiteral("ضيافة")),
                        PosReceiptPdfText::ltr(PosReportBlocks::fmtQtyPrint(1 + i % 3), benchStyle(11), PosPdfAlign::Center),
                        PosReceiptPdfText::money(1250.0 * i, benchStyle(11), QString())});
    }
    PosPdfTableOptions table;
    table.columnWidths = {5, 1.4, 2.4};
    table.columnAlign = {PosPdfAlign::Right, PosPdfAlign::Center, PosPdfAlign::Center};
    table.cellPadding = QMarginsF(2, 1, 2, 1);
    table.direction = Qt::RightToLeft;
    body.push_back(PosPdf::table(std::move(rows), table));
    body.push_back(PosReportBlocks::divider());
    // The sum of the line amounts: 1250 * (1 + ... + 30) = 1250 * 465 = 581250. It is written out
    // by hand, so a change to the rows must change it here and in the balance line.
    body.push_back(PosReportBlocks::totalLine(QStringLiteral("المجموع"), QStringLiteral("IQD"), 581250, 12));
    body.push_back(PosReportBlocks::balanceLine(QStringLiteral("الإجمالي"), QStringLiteral("IQD"), spacing, 581250, 12, true));
    body.push_back(PosReceiptPdfText::text(QStringLiteral("شكراً لزيارتكم"), benchStyle(12), PosPdfAlign::Center));
    return PosReportBlocks::rollReportColumn(std::move(body));
}

// Laid out once, on the first call, and shared by both benchmarks. The fonts must be loaded by
// then, since the runs keep the fonts and positions of that layout.
const BenchPdfRuns &benchFixture()
{
    static const BenchPdfRuns made = [] {
        PosPdfDocument doc(kRoll);
        const PosPdfLaidOut &root = doc.layout(arabicReceipt());
        // The layout starts at the inner corner of the margins, so they are added here to get page
        // positions. The runs are copied out before the document goes away.
        return BenchPdfRuns::of(root, kRoll.margins.left(), kRoll.margins.top(), doc.pageSize());
    }();
    return made;
}

void BM_ToolkitReceipt(benchmark::State &state)
{
    std::size_t bytes = 0;
    for (auto _ : state) {
        // Building the elements is timed together with layout and writing.
        const QByteArray pdf = PosPdfDocument::render(arabicReceipt(), kRoll);
        bytes = std::size_t(pdf.size());
        benchmark::DoNotOptimize(pdf.constData());
    }
    state.counters["pdf_bytes"] = double(bytes);
    // Read after the loop, so that laying out the fixture on first use is not timed.
    state.counters["runs"] = double(benchFixture().runs.size());
}

void BM_BareWriterReceipt(benchmark::State &state)
{
    // Fetched before the loop, so the bare writer is timed for shaping and drawing alone, not for
    // the layout that placed the runs.
    const BenchPdfRuns &f = benchFixture();
    for (auto _ : state) {
        const QByteArray pdf = f.drawBare();
        benchmark::DoNotOptimize(pdf.constData());
    }
}

} // namespace

// Each benchmark runs for at least three seconds, which steadies the ratio between the two.
BENCHMARK(BM_ToolkitReceipt)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_BareWriterReceipt)->Unit(benchmark::kMillisecond)->MinTime(3);

int main(int argc, char **argv)
{
    // The pair uses the names registered above, so renaming a benchmark function means changing
    // its string here.
    return runPrintBenchmarks(argc, argv, {{"BM_ToolkitReceipt", "BM_BareWriterReceipt"}});
}

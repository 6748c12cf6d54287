// An 80 mm Arabic receipt of 30 item lines through the print toolkit (elements, measuring,
// painting) against a bare QPdfWriter drawing the very same text runs, one QTextLayout per run,
// with the same fonts and page. Target: at most 20 ms a document and 1.5 times the bare writer.
#include "bench_support.h"
#include "printing/layout/pos_pdf_document.h"
#include "printing/toolkit/pos_receipt_format.h"
#include "printing/toolkit/pos_receipt_pdf_fonts.h"
#include "printing/toolkit/pos_receipt_pdf_text.h"
#include "printing/toolkit/pos_receipt_spacing.h"
#include "printing/toolkit/pos_report_blocks.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>

namespace {

constexpr double kRollWidth = 80 * 72 / 25.4;
const PosPdfPageFormat kRoll{kRollWidth, std::nullopt, QMarginsF(8, 8, 8, 8)};

PosPdfTextStyle benchStyle(double size, bool bold = false)
{
    PosPdfTextStyle s;
    s.fontSize = size;
    s.weight = bold ? QFont::Bold : QFont::Normal;
    return s;
}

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
    body.push_back(PosReportBlocks::totalLine(QStringLiteral("المجموع"), QStringLiteral("IQD"), 581250, 12));
    body.push_back(PosReportBlocks::balanceLine(QStringLiteral("الإجمالي"), QStringLiteral("IQD"), spacing, 581250, 12, true));
    body.push_back(PosReceiptPdfText::text(QStringLiteral("شكراً لزيارتكم"), benchStyle(12), PosPdfAlign::Center));
    return PosReportBlocks::rollReportColumn(std::move(body));
}

struct BenchRun
{
    QString text;
    QFont font;
    Qt::LayoutDirection direction;
    QPointF at;
};

// The text runs of the toolkit's document with where they stand, for the bare writer to draw.
std::vector<BenchRun> runsOf(const PosPdfLaidOut &root, double left, double top)
{
    std::vector<BenchRun> runs;
    for (const PosPdfLaidOut *t : root.findAll(PosPdfKind::Text)) {
        const QRectF line = t->lineRects().value(0, t->rect);
        runs.push_back({t->text, t->style.font(), t->direction, QPointF(line.left() + left, t->rect.top() + top)});
    }
    return runs;
}

struct BenchFixture
{
    std::vector<BenchRun> runs;
    QSizeF page;
};

BenchFixture &benchFixture()
{
    static BenchFixture f = [] {
        BenchFixture made;
        PosPdfDocument doc(kRoll);
        const PosPdfLaidOut &root = doc.layout(arabicReceipt());
        made.runs = runsOf(root, kRoll.margins.left(), kRoll.margins.top());
        made.page = doc.pageSize();
        return made;
    }();
    return f;
}

void BM_ToolkitReceipt(benchmark::State &state)
{
    std::size_t bytes = 0;
    for (auto _ : state) {
        const QByteArray pdf = PosPdfDocument::render(arabicReceipt(), kRoll);
        bytes = std::size_t(pdf.size());
        benchmark::DoNotOptimize(pdf.constData());
    }
    state.counters["pdf_bytes"] = double(bytes);
    state.counters["runs"] = double(benchFixture().runs.size());
}

void BM_BareWriterReceipt(benchmark::State &state)
{
    const BenchFixture &f = benchFixture();
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setPageSize(QPageSize(f.page, QPageSize::Point, QString(), QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        QPainter painter(&writer);
        for (const BenchRun &run : f.runs) {
            QTextLayout layout(run.text, run.font, &writer);
            QTextOption option;
            option.setTextDirection(run.direction);
            option.setUseDesignMetrics(true);
            layout.setTextOption(option);
            // Shaped once for the line and the drawing, as the toolkit does.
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
}

} // namespace

BENCHMARK(BM_ToolkitReceipt)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_BareWriterReceipt)->Unit(benchmark::kMillisecond)->MinTime(3);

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
    return runBenchmarksWithRatios(argc, argv, {{"BM_ToolkitReceipt", "BM_BareWriterReceipt"}});
}

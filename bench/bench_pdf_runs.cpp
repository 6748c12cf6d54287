/*
 * Takes the text runs out of a laid-out document and draws them again with bare Qt, so that a
 * benchmark can set the toolkit's time against the same text. The runs are copies placed in page
 * coordinates, so drawing them needs no layout tree. The startup code shared by print benchmarks
 * creates the application first, then loads the fonts, then measures, and returns 1 when the fonts
 * fail.
 */
#include "bench_pdf_runs.h"

#include "bench_support.h"
#include "printing/toolkit/pos_receipt_pdf_fonts.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>

BenchPdfRuns BenchPdfRuns::of(const PosPdfLaidOut &root, double left, double top, QSizeF page)
{
    BenchPdfRuns out;
    for (const PosPdfLaidOut *t : root.findAll(PosPdfKind::Text)) {
        // x comes from the first line's rectangle, or the node's own when it has no lines; y is
        // the node's top.
        const QRectF line = t->lineRects().value(0, t->rect);
        out.runs.push_back({t->text, t->style.font(), t->direction, QPointF(line.left() + left, t->rect.top() + top)});
    }
    out.page = page;
    return out;
}

QByteArray BenchPdfRuns::drawBare() const
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // At 72 dpi one painter unit is one point, the unit of the page size.
    writer.setResolution(72);
    writer.setPageSize(QPageSize(page, QPageSize::Point, QString(), QPageSize::ExactMatch));
    // The run positions already include the margins, so the writer must add none.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    QPainter painter(&writer);
    for (const Run &run : runs) {
        QTextLayout layout(run.text, run.font, &writer);
        QTextOption option;
        option.setTextDirection(run.direction);
        option.setUseDesignMetrics(true);
        layout.setTextOption(option);
        // Shaped once for the line and the drawing, as the toolkit does.
        layout.setCacheEnabled(true);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(page.width());
        layout.endLayout();
        layout.draw(&painter, run.at);
    }
    // Ending the painter completes the PDF; the buffer must not be read earlier.
    painter.end();
    return buffer.data();
}

int runPrintBenchmarks(int argc, char **argv, const std::vector<std::pair<std::string, std::string>> &ratioPairs)
{
    // The application's constructor picks the platform, so this comes first; a value already set
    // wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (!loadBenchPrintFonts())
        return 1;
    return runBenchmarksWithRatios(argc, argv, ratioPairs);
}

bool loadBenchPrintFonts()
{
    PosReceiptPdfFonts::Sources sources = PosReceiptPdfFonts::defaultSources();
    sources.downloader.reset();
    PosReceiptPdfFonts::setSources(sources);
    QCoro::waitFor(PosReceiptPdfFonts::warmUp());
    return PosReceiptPdfFonts::fontsReady();
}

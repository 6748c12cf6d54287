#pragma once

#include "printing/layout/pos_pdf_laid_out.h"

#include <QByteArray>
#include <QFont>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <string>
#include <utility>
#include <vector>

// The text runs of a laid-out document with where they stand on the page, and the page, for a
// bare QPdfWriter to draw the same text as the toolkit did.
struct BenchPdfRuns
{
    struct Run
    {
        QString text;
        QFont font;
        Qt::LayoutDirection direction;
        QPointF at;
    };
    std::vector<Run> runs;
    QSizeF page;

    // Every text node of `root` (laid out inside margins `left` and `top`) on a page of `page`.
    static BenchPdfRuns of(const PosPdfLaidOut &root, double left, double top, QSizeF page);
    // The runs drawn with QPdfWriter and QPainter alone, one QTextLayout a run shaped once.
    QByteArray drawBare() const;
};

// Loads the compiled-in receipt fonts into the slots, without a download; false when they fail.
bool loadBenchPrintFonts();

// main() of a print benchmark: an offscreen QGuiApplication, the compiled-in receipt fonts (no
// download), then the benchmarks and the ratios of the named pairs.
int runPrintBenchmarks(int argc, char **argv, const std::vector<std::pair<std::string, std::string>> &ratioPairs);

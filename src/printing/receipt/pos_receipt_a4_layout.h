#pragma once

#include "printing/layout/pos_pdf_document.h"
#include "printing/layout/pos_pdf_element.h"
#include "printing/receipt/pos_receipt_data.h"

#include <array>
#include <memory>

// The body of a receipt on A4: the brand block, the meta block, a wide lines table and the totals
// in a box at the right. The document flows it over as many pages as it needs, breaking between
// rows; the totals and what follows them stay together.
class PosReceiptA4Layout
{
public:
    static constexpr double totalsWidth = 240;
    // Line heights (times the type size) tried, loosest first, when the fonts' own do not fit the
    // receipt on one sheet; the type sizes never change. Below about 1.45 the marks above Arabic
    // letters would reach the line above.
    static constexpr std::array<double, 3> closerLineHeights{1.8, 1.6, 1.45};

    static PosPdfNode build(const PosReceiptData &data);
    // The receipt laid out on as few sheets as these line heights allow, at the loosest of them
    // that gives that many.
    static std::unique_ptr<PosPdfDocument> layOut(const PosReceiptData &data);
};

#pragma once

#include "printing/layout/pos_pdf_element.h"
#include "printing/receipt/pos_receipt_data.h"

#include <array>
#include <vector>

class PosPdfLayoutEngine;

// The bordered table of the receipt's lines, shared by the roll and the A4 layouts, which differ
// in sizes, column widths and alignments. Columns from left to right: price, quantity, item, total;
// without prices only quantity and item.
class PosReceiptLinesTable
{
public:
    enum Column { Price, Qty, Item, Total };

    struct Look
    {
        double textSize = 12;
        double noteSize = 11;
        double cellPadding = 3;
        std::vector<double> widthsWithPrices;
        std::vector<double> widthsWithoutPrices;
        // Per column, indexed by Column.
        std::array<PosPdfAlign, 4> headerAlign{};
        std::array<PosPdfAlign, 4> cellAlign{};
    };

    static PosPdfNode build(const PosReceiptData &data, const Look &look);

private:
    // Name (with a free line's caption), variant and note, for an item column `room` points wide.
    static PosPdfNode itemCell(const PosReceiptData &data, const Look &look, const PosReceiptLine &line, double room,
                               const PosPdfLayoutEngine &engine);
};

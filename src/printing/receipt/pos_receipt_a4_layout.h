#pragma once

#include "printing/layout/pos_pdf_element.h"
#include "printing/receipt/pos_receipt_data.h"

// The body of a receipt on A4: the brand block, the meta block, a wide lines table and the totals
// in a box at the right. The document flows it over as many pages as it needs.
class PosReceiptA4Layout
{
public:
    static constexpr double totalsWidth = 240;

    static PosPdfNode build(const PosReceiptData &data);
};

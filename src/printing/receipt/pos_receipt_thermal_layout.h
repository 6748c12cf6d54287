#pragma once

#include "printing/layout/pos_pdf_element.h"
#include "printing/receipt/pos_receipt_data.h"

// The body of a receipt on a 58 or 80 mm roll: one column whose children take the full width.
class PosReceiptThermalLayout
{
public:
    static PosPdfNode build(const PosReceiptData &data);
    // The lines table's text size: one less than the base size above 10 points.
    static double tableSize(double baseSize) { return baseSize > 10 ? baseSize - 1 : baseSize; }
};

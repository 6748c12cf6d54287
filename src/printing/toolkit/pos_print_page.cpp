/*
 * Joins a layout's page size and margins into the page a PDF document takes.
 */
#include "printing/toolkit/pos_print_page.h"

#include "domain/value_objects/pos_receipt_layout.h"

PosPdfPageFormat PosPrintPage::ofLayout(const PosReceiptLayout &layout)
{
    const PosPageFormat format = layout.pageFormat();
    return PosPdfPageFormat{format.widthPt, format.heightPt, layout.pageMargins()};
}

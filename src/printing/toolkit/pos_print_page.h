#pragma once

#include "printing/layout/pos_pdf_document.h"

class PosReceiptLayout;

// The page a layout prints on: A4 with the layout's four margins, else the roll of its width with
// those margins and no height.
namespace PosPrintPage {
PosPdfPageFormat ofLayout(const PosReceiptLayout &layout);
}

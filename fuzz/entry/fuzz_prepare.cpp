#include "fuzz/entry/pos_fuzz_entry.h"

#include "printing/toolkit/pos_receipt_pdf_fonts.h"

#include <QCoroTask>

void PosFuzzEntry::prepare()
{
    // The ticket layout measures text with the receipt fonts.
    if (!PosReceiptPdfFonts::fontsReady())
        QCoro::waitFor(PosReceiptPdfFonts::warmUp());
}

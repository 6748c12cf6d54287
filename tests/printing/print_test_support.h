#pragma once

#include "printing/layout/pos_pdf_document.h"
#include "printing/toolkit/pos_receipt_pdf_fonts.h"
#include "support/async_test.h"

#include <memory>

// The compiled-in fonts loaded into the slots, so apply() gives the real families; no download.
inline void loadPrintFonts()
{
    PosReceiptPdfFonts::Sources sources = PosReceiptPdfFonts::defaultSources();
    sources.downloader.reset();
    PosReceiptPdfFonts::setSources(sources);
    runTask(PosReceiptPdfFonts::warmUp());
}

// An element laid out on an 80 mm roll with the layout's margins of 8 points (content 210.77).
struct PrintLaid
{
    std::unique_ptr<PosPdfDocument> doc;
    const PosPdfLaidOut *root = nullptr;
};

inline constexpr double kPrintRollWidth = 80 * 72 / 25.4;
inline constexpr double kPrintContent = kPrintRollWidth - 16;

inline PosPdfPageFormat printRoll80()
{
    return PosPdfPageFormat{kPrintRollWidth, std::nullopt, QMarginsF(8, 8, 8, 8)};
}

inline PrintLaid layOutPrint(const PosPdfNode &node, const PosPdfPageFormat &format = printRoll80())
{
    PrintLaid l;
    l.doc = std::make_unique<PosPdfDocument>(format);
    l.root = &l.doc->layout(PosPdf::column({node}, PosPdfCrossAlign::Stretch));
    return l;
}

/*
 * Turns receipt data into a tree of PDF nodes for A4 and lays that tree out as a document. build()
 * stacks the optional blocks, the lines table and the totals in one stretched column, leaving out
 * the blocks that have nothing to print. layOut() calls build() once, then lays the same tree out
 * at one or more line heights and hands the caller the document it kept. The receipt data is only
 * read here, so what prints is settled by its layout switches and values.
 */
#include "printing/receipt/pos_receipt_a4_layout.h"

#include "printing/receipt/pos_receipt_header.h"
#include "printing/receipt/pos_receipt_lines_table.h"
#include "l10n/pos_l10n.h"
#include "printing/toolkit/pos_paper_length.h"
#include "printing/toolkit/pos_receipt_pdf_text.h"
#include "printing/toolkit/pos_report_blocks.h"

namespace {

// A line of meta text at the right with 2 points below; nothing for a blank text.
void addA4MetaLine(std::vector<PosPdfNode> &out, const QString &text, double size, bool bold)
{
    if (text.trimmed().isEmpty())
        return;
    out.push_back(PosPdf::padding(QMarginsF(0, 0, 0, 2),
                                  PosReceiptPdfText::text(text, PosReceiptData::style(size, bold), PosPdfAlign::Right)));
}

} // namespace

PosPdfNode PosReceiptA4Layout::build(const PosReceiptData &data)
{
    const PosReceiptLayout &layout = data.layout();
    const PosReceiptSpacing &spacing = data.spacing();
    const double b = data.baseSize();
    const QString symbol = data.currencySymbol();

    std::vector<PosPdfNode> out;
    // The header builders return a null node when their block is hidden or empty; the test keeps
    // such a node out of the column.
    if (PosPdfNode brand = PosReceiptHeader::a4BrandColumn(data))
        out.push_back(std::move(brand));
    out.push_back(spacing.v(2));
    if (PosPdfNode meta = PosReceiptHeader::boxedMetaSection(data, b))
        out.push_back(std::move(meta));
    out.push_back(spacing.v(1));
    if (layout.showServiceType() && !data.serviceTypeLabel().isEmpty()) {
        out.push_back(spacing.v(1));
        addA4MetaLine(out, data.serviceTypeLabel(), b, false);
    }
    if (data.isPartial()) {
        out.push_back(spacing.v(1.5));
        addA4MetaLine(out, data.partialCaption(), b, true);
    }
    if (data.isHospitality()) {
        out.push_back(spacing.v(1));
        addA4MetaLine(out, data.hospitalityCaption(), b, true);
    }
    // Tests for presence, not for text: a receipt without a debt label adds neither the gap nor
    // the line.
    if (const std::optional<QString> debt = data.debtLabel()) {
        out.push_back(spacing.v(1));
        addA4MetaLine(out, *debt, b, true);
    }
    out.push_back(spacing.v(3));

    PosReceiptLinesTable::Look look;
    look.textSize = b;
    look.noteSize = b - 1;
    look.cellPadding = 4;
    look.widthsWithPrices = {1.2, 1.0, 4.0, 1.2};
    look.widthsWithoutPrices = {1.0, 5.0};
    look.headerAlign = {PosPdfAlign::Center, PosPdfAlign::Center, PosPdfAlign::Right, PosPdfAlign::Center};
    look.cellAlign = {PosPdfAlign::Center, PosPdfAlign::Center, PosPdfAlign::Right, PosPdfAlign::Center};
    out.push_back(PosReceiptLinesTable::build(data, look));
    // The count is above zero only on a copy made by withLinesKept(), so a full receipt gets no
    // mark. The mark is worded in the receipt's language, not the till's.
    if (data.linesLeftOff() > 0)
        out.push_back(PosPaperLength::cutMark(data.linesLeftOff(), PosL10n(PosLocales::fromCode(data.lang())), look.textSize));
    out.push_back(spacing.v(4));

    std::vector<PosPdfNode> totals;
    // A row without a symbol of its own is in the receipt's currency. Paid rows in another
    // currency carry their sign, so the fallback must stay per row.
    for (const PosReceiptTotal &row : data.totals())
        totals.push_back(PosReportBlocks::totalLine(row.label, row.symbol.value_or(symbol), row.amount, b,
                                                    row.kind == PosReceiptTotal::Kind::Final, PosReceiptSpacing(), true));
    // The box has a fixed width and the full-width row packs it to its end, so the totals keep the
    // same measure however wide the page is.
    PosPdfBoxOptions box;
    box.width = totalsWidth;
    box.valign = PosPdfVAlign::Top;
    PosPdfRowOptions atRight;
    atRight.main = PosPdfMainAlign::End;
    atRight.fullWidth = true;
    // The totals, the other currencies, the note and the thanks go to a page together: a sheet
    // never ends with the thanks alone.
    std::vector<PosPdfNode> tail{
        PosPdf::row({PosPdf::box(PosPdf::column(std::move(totals), PosPdfCrossAlign::Stretch), box)}, atRight)};

    // Already empty when the layout hides other currencies, so the gap above them goes as well.
    const QList<PosReceiptForeignAmount> foreign = data.foreignAmounts();
    if (!foreign.isEmpty()) {
        tail.push_back(spacing.v(3));
        for (const PosReceiptForeignAmount &f : foreign)
            tail.push_back(PosReceiptPdfText::totalAmountRow(f.amount, f.label, PosReceiptData::style(b), f.symbol,
                                                             QMarginsF(0, 0, 0, 4), true));
    }
    for (PosPdfNode &line : PosReceiptHeader::closingLines(data, 2.5, 5, b + 1, PosPdfAlign::Center))
        tail.push_back(std::move(line));
    out.push_back(PosPdf::keepTogether(std::move(tail)));
    return PosPdf::column(std::move(out), PosPdfCrossAlign::Stretch);
}

std::unique_ptr<PosPdfDocument> PosReceiptA4Layout::layOut(const PosReceiptData &data)
{
    // Must outlive every call of the lambda below, which holds it by reference. Building it once
    // also means each trial differs in line height alone.
    const PosPdfNode body = build(data);
    const auto lay = [&data, &body](double lineHeight) {
        auto document = std::make_unique<PosPdfDocument>(data.pageFormat());
        document->setLineHeight(lineHeight);
        document->layout(body);
        return document;
    };
    // The fonts' own line height where the receipt fits as few sheets that way; closer lines only
    // where they save a sheet.
    std::unique_ptr<PosPdfDocument> best = lay(0);
    // Goes from loose to tight. If the fonts' own height gives 3 sheets, 1.8 gives 3, 1.6 gives 2
    // and 1.45 gives 2, the document at 1.6 is returned.
    for (const double lineHeight : closerLineHeights) {
        // One sheet cannot be bettered, so the remaining heights are not laid out.
        if (best->pages().size() == 1)
            break;
        std::unique_ptr<PosPdfDocument> closer = lay(lineHeight);
        // Strictly fewer: on a tie the looser document found earlier stays.
        if (closer->pages().size() < best->pages().size())
            best = std::move(closer);
    }
    return best;
}

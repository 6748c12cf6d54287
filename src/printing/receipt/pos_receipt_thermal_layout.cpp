/*
 * Builds a roll receipt as a single column node, without creating a document or measuring the page
 * itself. Each section appends to one list, so the order of the code is the order on paper:
 * header, status captions, lines table, totals, closing lines. Text sizes derive from the data's
 * base size, so changing that scales the sections together.
 */
#include "printing/receipt/pos_receipt_thermal_layout.h"

#include "printing/receipt/pos_receipt_header.h"
#include "printing/receipt/pos_receipt_lines_table.h"
#include "l10n/pos_l10n.h"
#include "printing/toolkit/pos_paper_length.h"
#include "printing/toolkit/pos_receipt_pdf_text.h"

namespace {

// A blank text adds no node; the gap after a caption is the caller's, and is added either way.
void addThermalCaption(std::vector<PosPdfNode> &out, const QString &text, double size, bool bold, PosPdfAlign align)
{
    if (!text.trimmed().isEmpty())
        out.push_back(PosReceiptPdfText::text(text, PosReceiptData::style(size, bold), align));
}

} // namespace

PosPdfNode PosReceiptThermalLayout::build(const PosReceiptData &data)
{
    const PosReceiptLayout &layout = data.layout();
    const PosReceiptSpacing &spacing = data.spacing();
    const double b = data.baseSize();
    const PosPdfAlign align = data.textAlign();
    const QString symbol = data.currencySymbol();

    std::vector<PosPdfNode> out = PosReceiptHeader::thermal(data);
    // A null node tests false, so an empty meta block adds nothing to the column.
    if (PosPdfNode meta = PosReceiptHeader::boxedMetaSection(data, b))
        out.push_back(std::move(meta));
    if (data.isPartial()) {
        addThermalCaption(out, data.partialCaption(), b, true, align);
        out.push_back(spacing.v(1));
    }
    if (data.isHospitality()) {
        addThermalCaption(out, data.hospitalityCaption(), b + 1, true, align);
        out.push_back(spacing.v(1));
    }
    if (const std::optional<QString> debt = data.debtLabel()) {
        addThermalCaption(out, *debt, b + 1, true, align);
        out.push_back(spacing.v(1));
    }
    if (layout.showServiceType())
        addThermalCaption(out, data.serviceTypeLabel(), b, false, align);

    PosReceiptLinesTable::Look look;
    look.textSize = tableSize(b);
    look.noteSize = b - 2;
    look.cellPadding = 3;
    // Relative weights in the table's column order. They sum to 5.3, so price starts at 1.1 / 5.3,
    // about 21 % of the width, and item at about 45 %, before the table widens columns for long
    // amounts.
    look.widthsWithPrices = {1.1, 0.7, 2.4, 1.1};
    look.widthsWithoutPrices = {0.7, 3.2};
    // Indexed by Column, so all four entries are needed even when prices are hidden.
    look.headerAlign = {PosPdfAlign::Right, PosPdfAlign::Center, PosPdfAlign::Right, PosPdfAlign::Right};
    look.cellAlign = {PosPdfAlign::Right, PosPdfAlign::Center, PosPdfAlign::Right, PosPdfAlign::Right};
    out.push_back(PosReceiptLinesTable::build(data, look));
    // Set only on a copy shortened by layOutReceipt; the mark sits right under the table, where
    // the lines stop.
    if (data.linesLeftOff() > 0)
        out.push_back(PosPaperLength::cutMark(data.linesLeftOff(), PosL10n(PosLocales::fromCode(data.lang())), look.textSize));
    out.push_back(spacing.v(1.5));

    for (const PosReceiptTotal &row : data.totals()) {
        if (row.kind == PosReceiptTotal::Kind::Final) {
            out.push_back(PosReceiptPdfText::totalAmountRow(row.amount, row.label, PosReceiptData::style(b, true), symbol,
                                                            QMarginsF(0, 6, 0, 4), true));
            // Foreign amounts hang on the final row: totals without one print none.
            for (const PosReceiptForeignAmount &f : data.foreignAmounts())
                out.push_back(PosReceiptPdfText::totalAmountRow(f.amount, f.label, PosReceiptData::style(b - 1), f.symbol,
                                                                QMarginsF(0, 0, 0, 2), true));
            continue;
        }
        // A row's own symbol, when set, wins over the receipt's currency.
        out.push_back(PosReceiptPdfText::totalAmountRow(row.amount, row.label, PosReceiptData::style(b),
                                                        row.symbol.value_or(symbol), QMarginsF(0, 0, 0, 4), true));
    }

    for (PosPdfNode &line : PosReceiptHeader::closingLines(data, 1.5, 2, b, align))
        out.push_back(std::move(line));
    return PosPdf::column(std::move(out), PosPdfCrossAlign::Stretch);
}

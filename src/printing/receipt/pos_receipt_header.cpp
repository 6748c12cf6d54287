/*
 * Builds the blocks that stand around a receipt's lines: the brand at the top, the boxed meta
 * entries, and the note and thanks at the end. Captioned texts go through labelValue(), which
 * settles reading direction and isolation in one place. Each block reads its switches and texts
 * from the receipt data and keeps no state. Blocks come back as a list of nodes or as a single
 * node, which is null when there is nothing to place.
 */
#include "printing/receipt/pos_receipt_header.h"

#include "l10n/pos_bidi_isolate.h"
#include "printing/toolkit/pos_receipt_format.h"
#include "printing/toolkit/pos_receipt_logo.h"
#include "printing/toolkit/pos_receipt_pdf_fonts.h"
#include "printing/toolkit/pos_receipt_pdf_text.h"

namespace {

PosPdfNode receiptPhoneLine(const PosReceiptData &data, PosPdfAlign align)
{
    return PosReceiptHeader::labelValue(data.caption("phone_prefix"), data.phone(),
                                        PosReceiptData::style(data.baseSize()), align);
}

// Entries one under the other, each as wide as its text, at the column's edge.
PosPdfNode receiptMetaColumn(const QList<PosReceiptData::MetaEntry> &entries, PosPdfAlign align, double size)
{
    // The bottom padding belongs to each entry, so entries can be added or dropped without
    // adjusting gaps between them.
    std::vector<PosPdfNode> lines;
    for (const PosReceiptData::MetaEntry &e : entries)
        lines.push_back(PosPdf::padding(
            QMarginsF(0, 0, 0, 2), PosReceiptHeader::labelValue(e.caption, e.value, PosReceiptData::style(size, true), align)));
    return PosPdf::column(std::move(lines), align == PosPdfAlign::Left ? PosPdfCrossAlign::Left : PosPdfCrossAlign::Right);
}

} // namespace

// Each text brings its own gap above it, so a receipt without a note starts straight with the
// thanks. The gaps are in the units of the receipt's spacing, which lets each layout choose its
// own.
std::vector<PosPdfNode> PosReceiptHeader::closingLines(const PosReceiptData &data, double noteGap, double thanksGap,
                                                       double thanksSize, PosPdfAlign thanksAlign)
{
    std::vector<PosPdfNode> out;
    const QString note = data.tableNote();
    if (!note.isEmpty()) {
        out.push_back(data.spacing().v(noteGap));
        out.push_back(labelValue(data.caption("table_note"), note, PosReceiptData::style(data.baseSize() - 1),
                                 PosPdfAlign::Right));
    }
    if (data.layout().showThanks()) {
        out.push_back(data.spacing().v(thanksGap));
        const QString thanks = data.caption("thanks");
        if (!thanks.trimmed().isEmpty())
            out.push_back(PosReceiptPdfText::text(thanks, PosReceiptData::style(thanksSize), thanksAlign));
    }
    return out;
}

// Joins a caption and its value into one text: "Table" and "5" give "Table: 5", a missing value
// gives "Table:", and a missing caption gives the value alone with no colon.
PosPdfNode PosReceiptHeader::labelValue(const QString &caption, const QString &value, const PosPdfTextStyle &style,
                                        PosPdfAlign align)
{
    const QString label = caption.trimmed();
    const QString v = value.trimmed();
    // Taken from the caption when there is one, so a Latin name or a number after an Arabic
    // caption does not turn the line around.
    const Qt::LayoutDirection direction = PosReceiptPdfText::directionFor(label.isEmpty() ? v : label);
    // On a left-to-right line "9:07 م" reads left to right too; on a right-to-left one the time
    // stands before its mark in reading order.
    const QString isolated = direction == Qt::RightToLeft ? PosBidi::isolate(v) : PosBidi::isolateLtr(v);
    const QString line = label.isEmpty() ? v : v.isEmpty() ? label + QLatin1Char(':')
                                                           : label + QStringLiteral(": ") + isolated;
    return PosPdf::text(PosReceiptFormat::keepRunsWhole(line), PosReceiptPdfFonts::apply(style), align, direction);
}

// Each block is followed by its own gap and both are added together, so a hidden or empty block
// leaves no blank space on the roll.
std::vector<PosPdfNode> PosReceiptHeader::thermal(const PosReceiptData &data)
{
    const PosReceiptLayout &layout = data.layout();
    std::vector<PosPdfNode> out;
    if (layout.showLogo()) {
        // The builder may return a null node even with the switch on; neither the logo nor its gap
        // is added then.
        if (PosPdfNode logo = PosReceiptLogo::centered(data.logo(), layout.logoSizePt())) {
            out.push_back(std::move(logo));
            out.push_back(data.spacing().v(0.5));
        }
    }
    const QString name = data.restaurantName().trimmed();
    if (layout.showRestaurantName() && !name.isEmpty()) {
        out.push_back(PosReceiptPdfText::text(
            name, PosReceiptData::style(data.headerSize()).withWeight(data.headerWeight()), data.textAlign()));
        out.push_back(data.spacing().v(0.25));
    }
    if (layout.showPhone() && !data.phone().isEmpty()) {
        out.push_back(receiptPhoneLine(data, PosPdfAlign::Center));
        out.push_back(data.spacing().v(0.25));
    }
    return out;
}

PosPdfNode PosReceiptHeader::a4BrandColumn(const PosReceiptData &data)
{
    const PosReceiptLayout &layout = data.layout();
    // Null depends on the switches alone, not on the texts: with one switch on, the row is
    // returned even if its data is empty.
    if (!layout.showRestaurantName() && !layout.showLogo() && !layout.showPhone())
        return nullptr;

    std::vector<PosPdfNode> lines;
    if (layout.showRestaurantName())
        lines.push_back(PosReceiptPdfText::text(
            data.restaurantName(), PosReceiptData::style(data.headerSize() + 2).withWeight(data.headerWeight()),
            PosPdfAlign::Right));
    if (layout.showPhone() && !data.phone().isEmpty()) {
        lines.push_back(PosPdf::gap(0, 4));
        lines.push_back(receiptPhoneLine(data, PosPdfAlign::Right));
    }

    std::vector<PosPdfNode> parts;
    if (layout.showLogo()) {
        // The gap of 12 goes in only beside a logo, so without one the text column starts at the
        // left edge.
        if (PosPdfNode logo = PosReceiptLogo::boxed(data.logo(), layout.logoSizePt())) {
            parts.push_back(std::move(logo));
            parts.push_back(PosPdf::gap(12, 0));
        }
    }
    // The text takes the rest of the width, so name and phone stand at the right edge whether or
    // not a logo stands at the left.
    parts.push_back(PosPdf::flexible(PosPdf::column(std::move(lines), PosPdfCrossAlign::Right)));
    PosPdfRowOptions options;
    // Fixed left to right whatever the receipt's language, because the logo is placed left by
    // being the first part.
    options.direction = Qt::LeftToRight;
    options.main = PosPdfMainAlign::Start;
    options.cross = PosPdfVAlign::Top;
    options.fullWidth = true;
    return PosPdf::row(std::move(parts), options);
}

PosPdfNode PosReceiptHeader::boxedMetaSection(const PosReceiptData &data, double size)
{
    const QList<PosReceiptData::MetaEntry> left = data.metaLeft();
    const QList<PosReceiptData::MetaEntry> right = data.metaRight();
    if (left.isEmpty() && right.isEmpty())
        return nullptr;
    // Spreads the two columns to opposite edges. Both are passed even when one is empty, since a
    // lone column would no longer be held at its own side. The fixed direction keeps metaLeft() at
    // the left on Arabic paper too.
    PosPdfRowOptions options;
    options.direction = Qt::LeftToRight;
    options.main = PosPdfMainAlign::SpaceBetween;
    options.cross = PosPdfVAlign::Top;
    options.fullWidth = true;
    return PosPdf::padding(QMarginsF(0, 1, 0, 4),
                           PosPdf::row({receiptMetaColumn(left, PosPdfAlign::Left, size),
                                        receiptMetaColumn(right, PosPdfAlign::Right, size)},
                                       options));
}

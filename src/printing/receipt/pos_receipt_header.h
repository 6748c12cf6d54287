#pragma once

#include "printing/layout/pos_pdf_element.h"
#include "printing/receipt/pos_receipt_data.h"

#include <vector>

// The top of a receipt (the roll's logo, name and phone, the A4 brand block, and the meta block of
// order data both use) and its closing lines.
class PosReceiptHeader
{
public:
    // Logo, restaurant name and phone, each with its gap below, as the layout shows them.
    static std::vector<PosPdfNode> thermal(const PosReceiptData &data);
    // The logo at the left, then the name and phone aligned to the right edge of their column;
    // null when the layout shows none of the three.
    static PosPdfNode a4BrandColumn(const PosReceiptData &data);
    // Captain, table, guests and invoice number at the left edge, cashier, date and time at the
    // right, bold at `size`; null when both columns are empty.
    static PosPdfNode boxedMetaSection(const PosReceiptData &data, double size);

    // The cashier's table note, when it prints, a point under the base size at the right after
    // `noteGap` spacing units; then, when the layout shows it, the thanks after `thanksGap` units.
    static std::vector<PosPdfNode> closingLines(const PosReceiptData &data, double noteGap, double thanksGap,
                                                double thanksSize, PosPdfAlign thanksAlign);

    // "caption: value" as one line, which wraps between the two rather than inside the value: the
    // value sits in an isolate, so a date, a time or a phone number keeps its order, and the
    // caption's script sets the line's direction (the caption leads in either language). Without
    // a caption, the value alone.
    static PosPdfNode labelValue(const QString &caption, const QString &value, const PosPdfTextStyle &style,
                                 PosPdfAlign align);
};

#pragma once

#include "domain/value_objects/pos_receipt_layout.h"

#include <QList>
#include <QString>

// One show-flag of the receipt layout: its layout field, its caption's text key, whether the
// caption has a market wording, and whether market mode hides it.
struct PosReceiptLayoutFlag
{
    QString field;
    QString textKey;
    bool marketVariant;
    bool hiddenInMarket;
};

// The receipt layout editor's rules: the show-flags by name, what market mode forces, and the
// preview's sizes.
namespace PosReceiptLayoutRules {

// The restaurant's header lines, then the receipt's own lines (bold header last).
const QList<PosReceiptLayoutFlag> &restaurantFlags();
const QList<PosReceiptLayoutFlag> &receiptFlags();
// False for an unknown field.
bool flagValue(const PosReceiptLayout &layout, const QString &field);
PosReceiptLayout withFlag(const PosReceiptLayout &layout, const QString &field, bool on);
// Market mode (a counter shop): four flags forced off and the date on.
PosReceiptLayout forMarket(const PosReceiptLayout &layout);
// The fourteen show-flags that are on (bold header not counted).
int visibleFieldCount(const PosReceiptLayout &layout);
// "58 mm", "80 mm" or "A4".
QString paperLabel(int paperMm);
// The paper's preview width limited to the available width, then held to 120 … 560.
int pageWidthFor(int paperMm, int availableWidth);
// The preview panel's height: 480 side by side, else 520 for A4 and 340 for a roll.
int previewHeightFor(bool sideBySide, int paperMm);

} // namespace PosReceiptLayoutRules

/*
 * Turns layout values into page geometry, text alignment and font size, and derives changed
 * layouts. Page sizes are written in millimetres and converted to points. A changed layout is
 * built from a copy of the values, so the source layout stays as it was.
 */
#include "domain/value_objects/pos_receipt_layout.h"

#include <algorithm>

namespace {

// Points per millimetre: 72 points and 25.4 mm to the inch, so 210 mm is about 595.3 points.
constexpr double kMm = 72.0 / 25.4;

// An unset change leaves the field alone; a set one is written even when it is false, 0 or an
// empty text.
template<typename T>
void take(T &field, const std::optional<T> &change)
{
    if (change)
        field = *change;
}

} // namespace

PosPageFormat PosPageFormat::a4()
{
    return {210 * kMm, 297 * kMm, 20 * kMm};
}

PosPageFormat PosPageFormat::roll58()
{
    return {58 * kMm, std::nullopt, 2 * kMm};
}

PosPageFormat PosPageFormat::roll80()
{
    return {80 * kMm, std::nullopt, 5 * kMm};
}

PosReceiptLayout PosReceiptLayout::copyWith(const Changes &c) const
{
    Values v = m_v;
    take(v.align, c.align);
    take(v.boldHeader, c.boldHeader);
    take(v.density, c.density);
    take(v.fontSizePt, c.fontSizePt);
    take(v.lineSpacingPt, c.lineSpacingPt);
    take(v.logoSizePt, c.logoSizePt);
    take(v.marginBottom, c.marginBottom);
    take(v.marginLeft, c.marginLeft);
    take(v.marginRight, c.marginRight);
    take(v.marginTop, c.marginTop);
    take(v.paperMm, c.paperMm);
    take(v.printMethod, c.printMethod);
    take(v.showCashier, c.showCashier);
    take(v.showDate, c.showDate);
    take(v.showDualCurrency, c.showDualCurrency);
    take(v.showItemNotes, c.showItemNotes);
    take(v.showItemPrices, c.showItemPrices);
    take(v.showLogo, c.showLogo);
    take(v.showOrderNotes, c.showOrderNotes);
    take(v.showPaidAmounts, c.showPaidAmounts);
    take(v.showPhone, c.showPhone);
    take(v.showRestaurantName, c.showRestaurantName);
    take(v.showServiceType, c.showServiceType);
    take(v.showTable, c.showTable);
    take(v.showTaxBreakdown, c.showTaxBreakdown);
    take(v.showThanks, c.showThanks);
    return PosReceiptLayout(std::move(v));
}

PosPageFormat PosReceiptLayout::pageFormat() const
{
    if (m_v.paperMm == 210)
        return PosPageFormat::a4();
    if (m_v.paperMm == 58)
        return PosPageFormat::roll58();
    return PosPageFormat::roll80();
}

QMarginsF PosReceiptLayout::pageMargins() const
{
    // QMarginsF takes left, top, right, bottom, which is not the order the fields are declared in.
    return QMarginsF(m_v.marginLeft, m_v.marginTop, m_v.marginRight, m_v.marginBottom);
}

Qt::Alignment PosReceiptLayout::textAlign() const
{
    return m_v.align == QLatin1String("start") ? Qt::AlignLeft : Qt::AlignHCenter;
}

double PosReceiptLayout::baseFontSize() const
{
    // The clamp comes first, the compact factor second: 40 is held to 28, then becomes 25.76 when
    // compact.
    const double size = std::clamp(m_v.fontSizePt, minFontSizePt, maxFontSizePt);
    return m_v.density == QLatin1String("compact") ? size * 0.92 : size;
}

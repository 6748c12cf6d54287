/*
 * Turns a layout's or a JSON map's line spacing into gap heights. A negative unit is kept as it
 * is, but the gaps made from it are held at 0.
 */
#include "printing/toolkit/pos_receipt_spacing.h"

#include "domain/value_objects/pos_receipt_layout.h"

#include <algorithm>
#include <cmath>

PosReceiptSpacing PosReceiptSpacing::fromLayout(const PosReceiptLayout &layout)
{
    return PosReceiptSpacing(layout.lineSpacingPt());
}

PosReceiptSpacing PosReceiptSpacing::fromMap(const Json &map)
{
    if (!map.is_object())
        return PosReceiptSpacing();
    const auto it = map.find("line_spacing");
    if (it == map.end() || !it->is_number())
        return PosReceiptSpacing();
    const double value = it->get<double>();
    // Checked before the clamp, which would let a NaN through and turn an infinity into a limit.
    if (!std::isfinite(value))
        return PosReceiptSpacing();
    return PosReceiptSpacing(std::clamp(value, -12.0, 24.0));
}

double PosReceiptSpacing::height(double factor) const
{
    // Unit 4 with factor 1.5 gives 6; unit -4 with factor 1 gives 0.
    const double h = m_unit * factor;
    return std::isfinite(h) && h > 0 ? h : 0;
}

PosPdfNode PosReceiptSpacing::v(double factor) const
{
    return PosPdf::gap(0, height(factor));
}

double PosReceiptSpacing::xs() const
{
    return m_unit > 0 ? m_unit * 0.5 : 0;
}

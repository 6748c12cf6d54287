/*
 * Picks the text by testing in order: 0.004 misses the whole-number and fraction tests and goes to
 * formatQty(), while 0.3 falls through to two decimals.
 */
#include "screens/table_order/cart_format.h"

#include "screens/table_order/line_qty_picker_dialog.h"
#include "util/pos_qty_text.h"

#include <cmath>

namespace CartFormat {

QString fmtQty(double qty)
{
    // NaN and infinities would fail each comparison below.
    if (!std::isfinite(qty))
        return QStringLiteral("0");
    if (std::fabs(qty - std::round(qty)) < 0.001)
        return PosQtyText::wholeOrDecimals(qty, 2);
    if (std::fabs(qty - 0.25) < 0.001)
        return QStringLiteral("¼");
    if (std::fabs(qty - 0.5) < 0.001)
        return QStringLiteral("½");
    if (std::fabs(qty - 0.75) < 0.001)
        return QStringLiteral("¾");
    if (std::fabs(qty) < 0.005)
        return LineQtyPickerDialog::formatQty(qty);
    return PosQtyText::wholeOrDecimals(qty, 2);
}

} // namespace CartFormat

#pragma once

#include <QString>

// Texts of the cart's line cards.
namespace CartFormat {

// A line's quantity: whole numbers bare, a quarter, a half and three quarters as "¼", "½", "¾",
// else up to two decimals. A fraction too small for two decimals keeps three, so that it never
// reads "0".
QString fmtQty(double qty);

} // namespace CartFormat

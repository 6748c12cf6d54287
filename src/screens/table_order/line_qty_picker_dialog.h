#pragma once

#include <QString>

// The dialog in which the cashier sets the quantity of one cart line. For now only its quantity
// text, which the cart, the void dialog and the line actions' messages share.
class LineQtyPickerDialog
{
public:
    // The whole number when within 0.001 of one, else up to three decimals (2.0014 gives 2.001).
    static QString formatQty(double qty);
};

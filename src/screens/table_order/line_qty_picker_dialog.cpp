#include "screens/table_order/line_qty_picker_dialog.h"

#include "util/pos_qty_text.h"

QString LineQtyPickerDialog::formatQty(double qty)
{
    return PosQtyText::wholeOrDecimals(qty, 3);
}

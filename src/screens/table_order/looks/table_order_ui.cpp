/*
 * Supplies dialog sizes by window size and the looks of buttons and fields. Each size function
 * reads a three-entry table through sizeIndex(), while the button looks are passed on to
 * PosFormDialog.
 */
#include "screens/table_order/looks/table_order_ui.h"

#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"
#include "widgets/pos_form_dialog.h"

// The result indexes the tables without a bounds check, so another window class needs a new entry
// in each of them. Phone is tested first and wins over compact.
int TableOrderUi::sizeIndex(const PosLayout &layout)
{
    if (layout.isPhone())
        return 0;
    return layout.isCompact() ? 1 : 2;
}

double TableOrderUi::dialogTitleFontSize(const PosLayout &layout)
{
    static const double sizes[] = {15, 16, 17};
    return sizes[sizeIndex(layout)];
}

double TableOrderUi::dialogQtyFontSize(const PosLayout &layout)
{
    // A compact window that is not a phone has index 1 and gets 24.
    static const double sizes[] = {22, 24, 28};
    return sizes[sizeIndex(layout)];
}

double TableOrderUi::dialogStepButtonSize(const PosLayout &layout)
{
    static const double sizes[] = {PosTap::minimum, PosTap::large, PosOrderSize::dialogStep};
    return sizes[sizeIndex(layout)];
}

PosButtonLook TableOrderUi::cartFilledBtn(const QColor &background)
{
    return PosFormDialog::filledAction(background);
}

PosButtonLook TableOrderUi::cartOutlinedBtn(const QColor &foreground, std::optional<QColor> border)
{
    return PosFormDialog::outlinedAction(foreground, border);
}

PosFieldDecoration TableOrderUi::dialogFieldDecoration(const QString &label, std::optional<QColor> fillColor,
                                                       const QString &helperText)
{
    // Without a fill colour from the caller the field takes the surface role.
    return PosFieldDecoration{.label = label, .hint = QString(), .helperText = helperText, .suffixIcon = QString(),
                              .fillColor = fillColor.value_or(posRoleColor(PosColorRole::surface)), .look = PosFieldLook::dialog};
}

/*
 * Maps the window layout and the state of a control to the sizes, colours and looks used when
 * ordering for a table. The functions keep no state; the size functions share sizeIndex(), and the
 * toolbar colours share one order of precedence.
 */
#include "widgets/table_order_ui.h"

#include "theme/pos_colors.h"
#include "widgets/pos_form_dialog.h"

// Gives 0 for a phone, 1 for another compact window and 2 for the rest, so each table indexed with
// it needs exactly three entries in that order. The phone test comes first and wins when both
// apply.
int TableOrderUi::sizeIndex(const PosLayout &layout)
{
    if (layout.isPhone())
        return 0;
    return layout.isCompact() ? 1 : 2;
}

double TableOrderUi::dialogTitleFontSize(const PosLayout &layout)
{
    // A compact window that is not a phone gets index 1, hence 16.
    static const double sizes[] = {15, 16, 17};
    return sizes[sizeIndex(layout)];
}

double TableOrderUi::dialogQtyFontSize(const PosLayout &layout)
{
    static const double sizes[] = {22, 24, 28};
    return sizes[sizeIndex(layout)];
}

double TableOrderUi::dialogStepButtonSize(const PosLayout &layout)
{
    static const double sizes[] = {44, 48, 52};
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
    // Without a fill colour the field is white.
    return PosFieldDecoration{.label = label, .hint = QString(), .helperText = helperText, .suffixIcon = QString(),
                              .fillColor = fillColor.value_or(PosColors::white), .look = PosFieldLook::dialog};
}

PosFieldDecoration TableOrderUi::cartNoteDecoration(const QString &hint)
{
    return PosFieldDecoration{.label = QString(), .hint = hint, .helperText = QString(), .suffixIcon = QString(),
                              .fillColor = PosColors::white, .look = PosFieldLook::cartNote};
}

PosBoxLook TableOrderUi::cartLineCardDecoration(bool selected)
{
    return PosBoxLook{.fill = PosColors::white, .radius = 8, .borderWidth = selected ? 1.5 : 1.0,
                      .borderColor = selected ? PosColors::brandRed : PosColors::cardBorder};
}

QColor TableOrderUi::toolbarSegmentColor(const TableOrderToolbarState &state)
{
    // The first match wins, so a disabled segment is off-white whatever else is set, and one that
    // is both primary and danger turns solid brand red rather than the pale danger tint.
    if (!state.enabled)
        return PosColors::offWhite;
    if (state.primary)
        return PosColors::brandRed;
    if (state.danger)
        return PosColors::withAlpha(PosColors::dangerRed, 0.10);
    if (state.kitchenAccent)
        return PosColors::withAlpha(PosColors::kitchenGreen, 0.12);
    if (state.active)
        return PosColors::activeAmberBackground;
    return PosColors::white;
}

QColor TableOrderUi::toolbarIconColor(const TableOrderToolbarState &state)
{
    // Tests the flags in the same order as toolbarSegmentColor(), which keeps icon and background
    // paired, such as white on brand red for primary. A change of order has to be made in both.
    if (!state.enabled)
        return PosColors::cardBorder;
    if (state.primary)
        return PosColors::white;
    if (state.danger)
        return PosColors::dangerRed;
    if (state.kitchenAccent)
        return PosColors::kitchenGreen;
    if (state.active)
        return PosColors::activeAmber;
    return PosColors::darkText;
}

PosTextStyle TableOrderUi::toolbarLabelStyle(const TableOrderToolbarState &state)
{
    // A disabled label takes a grey of its own instead of the border colour its icon gets; an
    // enabled label matches the icon.
    const QColor color = !state.enabled ? PosColors::greyText : toolbarIconColor(state);
    return PosTypography::arabic({.color = color, .fontSize = 10, .fontWeight = 800, .height = 1.1});
}

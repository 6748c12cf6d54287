#include "screens/table_order/looks/table_order_looks.h"

#include "theme/pos_colors.h"

PosFieldDecoration TableOrderLooks::cartNoteDecoration(const QString &hint)
{
    return PosFieldDecoration{.label = QString(), .hint = hint, .helperText = QString(), .suffixIcon = QString(),
                              .fillColor = PosColors::white, .look = PosFieldLook::cartNote};
}

PosBoxLook TableOrderLooks::cartLineCardDecoration(bool selected)
{
    return PosBoxLook{.fill = PosColors::white, .radius = 8, .borderWidth = selected ? 1.5 : 1.0,
                      .borderColor = selected ? PosColors::brandRed : PosColors::cardBorder};
}

QColor TableOrderLooks::toolbarSegmentColor(const TableOrderToolbarState &state)
{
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

QColor TableOrderLooks::toolbarIconColor(const TableOrderToolbarState &state)
{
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

PosTextStyle TableOrderLooks::toolbarLabelStyle(const TableOrderToolbarState &state)
{
    const QColor color = !state.enabled ? PosColors::greyText : toolbarIconColor(state);
    return PosTypography::arabic({.color = color, .fontSize = 10, .fontWeight = 800, .height = 1.1});
}

/*
 * Maps cart and toolbar state to decorations, colours and text styles built from the theme's
 * colour roles. The toolbar's segment and icon colours test the flags in the same order, so the
 * first one that applies decides both, and the label follows the icon's colour unless the button
 * is disabled.
 */
#include "screens/table_order/looks/table_order_looks.h"

#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"

PosFieldDecoration TableOrderLooks::cartNoteDecoration(const QString &hint)
{
    return PosFieldDecoration{.label = QString(), .hint = hint, .helperText = QString(), .suffixIcon = QString(),
                              .fillColor = posRoleColor(PosColorRole::surface), .look = PosFieldLook::cartNote};
}

PosBoxLook TableOrderLooks::cartLineCardDecoration(bool selected)
{
    // Selection shows in two ways, a border of 1.5 instead of 1 and the accent colour.
    return PosBoxLook{.fill = posRoleColor(PosColorRole::surface), .radius = PosRadius::control, .borderWidth = selected ? 1.5 : 1.0,
                      .borderColor = selected ? posRoleColor(PosColorRole::accent) : posRoleColor(PosColorRole::line)};
}

QColor TableOrderLooks::toolbarSegmentColor(const TableOrderToolbarState &state)
{
    // The order of the tests is the precedence: a button both dangerous and active gets the danger
    // tint. Keep it equal to toolbarIconColor(), or an icon may be paired with another state's
    // ground.
    if (!state.enabled)
        return posRoleColor(PosColorRole::softGround);
    if (state.primary)
        return posRoleColor(PosColorRole::accent);
    if (state.danger)
        return posRoleColor(PosColorRole::danger, 0.10);
    if (state.kitchenAccent)
        return posRoleColor(PosColorRole::success, 0.12);
    if (state.active)
        return posRoleColor(PosColorRole::attentionGround);
    return posRoleColor(PosColorRole::surface);
}

QColor TableOrderLooks::toolbarIconColor(const TableOrderToolbarState &state)
{
    if (!state.enabled)
        return posRoleColor(PosColorRole::disabled);
    if (state.primary)
        return posRoleColor(PosColorRole::onAccent);
    if (state.danger)
        return posRoleColor(PosColorRole::danger);
    if (state.kitchenAccent)
        return posRoleColor(PosColorRole::success);
    if (state.active)
        return posRoleColor(PosColorRole::attention);
    return posRoleColor(PosColorRole::text);
}

PosTextStyle TableOrderLooks::toolbarLabelStyle(const TableOrderToolbarState &state)
{
    // Disabled is tested first because the label then takes mutedText, while toolbarIconColor()
    // would return the disabled role.
    const QColor color = !state.enabled ? posRoleColor(PosColorRole::mutedText) : toolbarIconColor(state);
    return PosTypography::arabic({.color = color, .fontSize = PosTextSize::mini, .fontWeight = 800, .height = 1.1});
}

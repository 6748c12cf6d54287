/*
 * Builds a flat tool button whose tint is fixed at construction: the given colour, or the muted
 * text role when none is given. Whether a callback was passed decides whether it starts enabled,
 * and each click runs that callback.
 */
#include "screens/table_order/cart_line_icon_button.h"

#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_icons.h"

CartLineIconButton::CartLineIconButton(const QString &iconGlyph, const QString &tooltip, std::function<void()> onTap,
                                       std::optional<QColor> color, QWidget *parent)
    : QToolButton(parent)
    , m_color(color.value_or(posRoleColor(PosColorRole::mutedText)))
    , m_onTap(std::move(onTap))
{
    setPosRole(this, PosRoles::cartIconButton);
    setAutoRaise(true);
    setIcon(PosIcons::icon(iconGlyph, m_color, std::nullopt, posRoleColor(PosColorRole::disabled)));
    setIconSize(QSize(PosOrderSize::lineIcon, PosOrderSize::lineIcon));
    setMinimumSize(PosOrderSize::lineIconTap, PosOrderSize::lineIconTap);
    setToolTip(tooltip);
    // Tests the member, because the onTap parameter was already moved from in the initialiser
    // list.
    setEnabled(bool(m_onTap));
    setCursor(Qt::PointingHandCursor);
    connect(this, &QToolButton::clicked, this, [this] {
        if (m_onTap)
            m_onTap();
    });
}

QColor CartLineIconButton::iconColor() const
{
    // Follows the current enabled state, while m_color keeps the original tint.
    return isEnabled() ? m_color : posRoleColor(PosColorRole::disabled);
}

#include "moc_cart_line_icon_button.cpp"

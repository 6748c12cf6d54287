/*
 * Shows the signed-in person's name beside an icon chosen by role. The constructor builds both
 * parts with placeholders and then goes through setUser, so the first display and later changes
 * follow one path. The trimmed name is kept only in the label, which is where name() reads it
 * back.
 */
#include "widgets/pos_current_user_chip.h"

#include "theme/pos_color_role.h"
#include "theme/pos_layouting.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_elided_label.h"
#include "widgets/pos_icon_view.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"

#include <QHBoxLayout>

PosCurrentUserChip::PosCurrentUserChip(const QString &name, const QString &role, QWidget *parent)
    : QFrame(parent)
{
    setPosRole(this, PosRoles::userChip);
    m_icon = new PosIconView(PosIcons::person, 16, posRoleColor(PosColorRole::accent), this);
    m_name = new PosElidedLabel(QString(), 1, this);
    m_name->setObjectName(QStringLiteral("name"));
    setPosRole(m_name, PosRoles::userChipName);
    using namespace PosLayouting;
    Row{Margins{PosPadding::pill}, Spacing{PosSpace::snug}, m_icon, Item{m_name, 1}}.attachTo(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setUser(name, role);
}

void PosCurrentUserChip::setUser(const QString &name, const QString &role)
{
    const QString trimmed = name.trimmed();
    m_name->setText(trimmed);
    m_icon->setGlyph(roleGlyph(role));
    // Blanks count as no name: " " trims to empty and hides the whole chip.
    PosKit::setShown(this, !trimmed.isEmpty());
}

QString PosCurrentUserChip::name() const
{
    return m_name->text();
}

QString PosCurrentUserChip::glyph() const
{
    return m_icon->glyph();
}

QString PosCurrentUserChip::roleGlyph(const QString &role)
{
    // The match is exact: "Owner" with a capital gets the person icon.
    return role == QLatin1String("owner") ? PosIcons::storefront : PosIcons::person;
}

#include "moc_pos_current_user_chip.cpp"

/*
 * Stacks the floor tabs, the tap hint and the editing bar in one column and hands the page's state
 * down to them. The constructor leaves both hints empty and the bar hidden, so retranslate() has
 * to run before a hint can be read, and showState() decides when the bar appears. The tap hint
 * does not depend on the editing flag and stays above the bar.
 */
#include "screens/tables/floor_footer_block.h"

#include "l10n/pos_locale_controller.h"
#include "screens/tables/floor_strip.h"
#include "theme/pos_color_role.h"
#include "theme/pos_layouting.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_icon_view.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"

#include <QLabel>

using namespace PosLayouting;

FloorFooterBlock::FloorFooterBlock(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("floorBlock"));
    m_strip = new FloorStrip(this);
    // The strip reads left to right in every language.
    m_strip->setLayoutDirection(Qt::LeftToRight);
    connect(m_strip, &FloorStrip::floorTapped, this, &FloorFooterBlock::floorSelected);
    m_tapHint = PosKit::label(QString(), PosRoles::fieldHelper, this);
    m_tapHint->setObjectName(QStringLiteral("tapHint"));
    // Centred in every language, also after the page turns to another direction.
    PosKit::setAlignment(m_tapHint, Qt::AlignCenter);
    // While editing: an edit icon and the hint, in the accent colour.
    m_editBar = new QWidget(this);
    m_editBar->setObjectName(QStringLiteral("editBar"));
    m_editHint = PosKit::label(QString(), PosRoles::bannerText, m_editBar);
    m_editHint->setObjectName(QStringLiteral("editHint"));
    // Changes one role in a copy of the label's own palette, so its other colours stay as they
    // were.
    QPalette accent = m_editHint->palette();
    accent.setColor(QPalette::WindowText, posRoleColor(PosColorRole::accent));
    m_editHint->setPalette(accent);
    Row{Margins{PosPadding::strip}, Spacing{PosSpace::snug},
        Stretch{}, new PosIconView(PosIcons::edit, 16, posRoleColor(PosColorRole::accent), m_editBar), m_editHint, Stretch{}}
        .attachTo(m_editBar);
    m_editBar->hide();
    Column{Margins{{0, 0, 0, PosSpace::tight}}, Spacing{PosSpace::hairline}, m_strip, m_tapHint, m_editBar}.attachTo(this);
}

// Only the two hints change here. The strip looks up its word for an unnamed floor in setFloors(),
// so that word follows with the next showState().
void FloorFooterBlock::retranslate()
{
    const PosL10n &l10n = posL10n();
    m_tapHint->setText(l10n.t(QStringLiteral("tables.legendTap")));
    m_editHint->setText(l10n.t(QStringLiteral("tables.editModeHint")));
}

void FloorFooterBlock::setScale(double scale)
{
    // The hints keep their size at any scale.
    m_strip->setScale(scale);
}

void FloorFooterBlock::showState(const State &state)
{
    m_strip->setFloors(state.floorNames, state.current);
    m_editBar->setVisible(state.editing);
}

#include "moc_floor_footer_block.cpp"

/*
 * Draws a whole-row button whose on/off value belongs to its owner: a click emits the opposite of
 * m_on, and the picture changes when showOn brings a new value. The caption is a child label,
 * while the switch is painted by hand in the room the layout leaves free beside it. switchRect
 * gives the track's place to paintEvent, and resizeEvent raises the row as the caption wraps.
 */
#include "screens/tables/floor_plan_switch_row.h"

#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_layout_editor_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <algorithm>

namespace {

// The switch's room at the trailing end: its track and the gap before the caption.
constexpr int switchRoom = 56;

} // namespace

FloorPlanSwitchRow::FloorPlanSwitchRow(QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    // The switch's room at the trailing end, so it follows the reading direction.
    row->setContentsMargins(PosPadding::none);
    m_caption = PosKit::label(QString(), PosRoles::bannerTitle, this);
    m_caption->setWordWrap(true);
    PosKit::setAlignment(m_caption, Qt::AlignLeading | Qt::AlignVCenter);
    m_caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_caption, 1);
    row->addSpacing(switchRoom);
    // m_on stays as it is here, so until showOn is called a second tap asks for the same value
    // again.
    connect(this, &QAbstractButton::clicked, this, [this] { emit toggleRequested(!m_on); });
}

void FloorPlanSwitchRow::showOn(bool on)
{
    if (m_on == on)
        return;
    m_on = on;
    update();
}

void FloorPlanSwitchRow::setCaption(const QString &caption)
{
    m_caption->setText(caption);
    // The words sit in the child label and the button's own text stays empty, so its accessible
    // name is set here.
    setAccessibleName(caption);
}

QSize FloorPlanSwitchRow::sizeHint() const
{
    return {m_caption->sizeHint().width() + switchRoom, std::max(PosTap::large, m_caption->sizeHint().height())};
}

QSize FloorPlanSwitchRow::minimumSizeHint() const
{
    return {120, PosTap::large};
}

// In a 300 by 56 row the track is at x = 300 - 46 = 254 and y = (56 - 26) / 2 = 15; right to left,
// x is 0. The track takes 46 of switchRoom, which leaves 10 as the gap.
QRect FloorPlanSwitchRow::switchRect() const
{
    const QRect track(0, (height() - 26) / 2, 46, 26);
    return layoutDirection() == Qt::RightToLeft ? track : track.translated(width() - track.width(), 0);
}

void FloorPlanSwitchRow::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    // The caption wraps in the width left of the switch; the inner max keeps that width positive
    // in a row narrower than switchRoom.
    setMinimumHeight(std::max(PosTap::large, m_caption->heightForWidth(std::max(1, width() - switchRoom))));
}

void FloorPlanSwitchRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = switchRect();
    posPaintSwitch(painter, track, m_on, layoutDirection(), posRoleColor(PosColorRole::idleLine));
    if (hasFocus()) {
        painter.setPen(QPen(posRoleColor(PosColorRole::accent, 0.4), 2));
        painter.setBrush(Qt::NoBrush);
        // The ring lies 2 outside the track, so its radius grows by 2 as well, to 15, and the
        // curves stay parallel.
        painter.drawRoundedRect(track.adjusted(-2, -2, 2, 2), track.height() / 2 + 2, track.height() / 2 + 2);
    }
}

#include "moc_floor_plan_switch_row.cpp"

/*
 * Draws a two-segment switch whose selected ground slides from one half to the other. The row
 * paints the frame and the ground, and its two child buttons paint icon, label and count above
 * them. A tap goes from a button's tapped() signal through the row to the callback given at
 * construction, and the row leaves its own selection alone. That changes when the owner calls
 * setSegment(), which marks the buttons at once and starts an animation whose value, kept in
 * m_position, moves the ground. Places follow the layout direction, so buttons and ground swap
 * sides from right to left.
 */
#include "screens/app_orders/app_orders_stats_row.h"

#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_locale_controller.h"
#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"
#include "theme/pos_painted_alignment.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {

constexpr int kStatsRowPadding = 4;
constexpr int kStatsRowHeight = 48;

} // namespace

AppOrdersSegmentButton::AppOrdersSegmentButton(QString filledGlyph, QString outlinedGlyph, QWidget *parent)
    : QWidget(parent)
    , m_filled(std::move(filledGlyph))
    , m_outlined(std::move(outlinedGlyph))
{
    // Keeps Qt from filling the button's background, which would cover the row's sliding ground
    // beneath it.
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(kStatsRowHeight - 2 * kStatsRowPadding);
}

void AppOrdersSegmentButton::setText(const QString &text)
{
    m_text = text;
    setAccessibleName(text);
    update();
}

void AppOrdersSegmentButton::setCount(qint64 count)
{
    if (m_count == count)
        return;
    m_count = count;
    update();
}

void AppOrdersSegmentButton::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

QSize AppOrdersSegmentButton::sizeHint() const
{
    return {160, kStatsRowHeight - 2 * kStatsRowPadding};
}

// Measures with the same bold caption font that paintEvent() draws with, or the digits could
// outgrow the pill. For one digit 8 px wide, max(22, 8 + 12) gives 22; in a button of 160 by 40 px
// the badge stands at x = 160 - 10 - 22 = 128 and y = 10, or at x = 10 from right to left. A count
// of zero or less gives an empty rect, which paintEvent() takes as no badge.
QRect AppOrdersSegmentButton::badgeRect() const
{
    if (m_count <= 0)
        return {};
    QFont f = font();
    f.setPixelSize(PosTextSize::caption);
    f.setBold(true);
    const int w = std::max(22, QFontMetrics(f).horizontalAdvance(QString::number(m_count)) + 12);
    const int h = 20;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int x = rtl ? 10 : width() - 10 - w;
    return {x, (height() - h) / 2, w, h};
}

void AppOrdersSegmentButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QColor ink = m_selected ? posRoleColor(PosColorRole::text) : posRoleColor(PosColorRole::mutedText);
    const QRect badge = badgeRect();
    // Icon and label centred in the room the badge leaves.
    QRect room = rect().adjusted(10, 0, -10, 0);
    // The badge takes its width and a 6 px gap off the trailing side: in a button 160 px wide, a
    // 22 px badge shrinks the room from 140 to 112 px.
    if (!badge.isEmpty())
        room = rtl ? room.adjusted(badge.width() + 6, 0, 0, 0) : room.adjusted(0, 0, -(badge.width() + 6), 0);
    QFont f = font();
    f.setPixelSize(PosTextSize::regular);
    f.setWeight(m_selected ? QFont::ExtraBold : QFont::DemiBold);
    const QFontMetrics metrics(f);
    const int iconSide = 20;
    const int gap = 6;
    const int textRoom = std::max(0, room.width() - iconSide - gap);
    const QString shown = metrics.elidedText(m_text, Qt::ElideRight, textRoom);
    const int textWidth = metrics.horizontalAdvance(shown) + 1;
    // With a label 50 px wide and a room of 112 px, the block is 20 + 6 + 51 = 77 px and starts at
    // 10 + (112 - 77) / 2 = 27.
    const int total = iconSide + gap + textWidth;
    // Icon then label, centred as one block; the icon leads in the reading direction.
    const int blockLeft = room.left() + std::max(0, (room.width() - total) / 2);
    const QRect iconBox = rtl ? QRect(blockLeft + total - iconSide, 0, iconSide, height()) : QRect(blockLeft, 0, iconSide, height());
    PosIcons::paint(p, iconBox, m_selected ? m_filled : m_outlined, m_selected ? posRoleColor(PosColorRole::accent) : posRoleColor(PosColorRole::mutedText),
                    iconSide);
    const QRect textBox = rtl ? QRect(blockLeft, 0, textWidth, height()) : QRect(blockLeft + iconSide + gap, 0, textWidth, height());
    p.setFont(f);
    p.setPen(ink);
    // The direction is set outright because QTextOption would otherwise take it from the text, and
    // a label in another script could run against the layout.
    QTextOption option(Qt::AlignVCenter | posPaintedAlignment(Qt::AlignLeading, layoutDirection()));
    option.setTextDirection(layoutDirection());
    option.setWrapMode(QTextOption::NoWrap);
    p.drawText(textBox, shown, option);
    if (!badge.isEmpty()) {
        p.setPen(Qt::NoPen);
        p.setBrush(m_selected ? posRoleColor(PosColorRole::accent) : posRoleColor(PosColorRole::line));
        p.drawRoundedRect(badge, badge.height() / 2.0, badge.height() / 2.0);
        QFont bf = font();
        bf.setPixelSize(PosTextSize::caption);
        bf.setBold(true);
        p.setFont(bf);
        p.setPen(m_selected ? posRoleColor(PosColorRole::onAccent) : posRoleColor(PosColorRole::mutedText));
        p.drawText(badge, Qt::AlignCenter, QString::number(m_count));
    }
}

void AppOrdersSegmentButton::mousePressEvent(QMouseEvent *event)
{
    // Another button pressed while the left one is held clears the flag, so the later release is
    // no tap.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void AppOrdersSegmentButton::mouseReleaseEvent(QMouseEvent *event)
{
    const bool tap = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (tap)
        emit tapped();
}

AppOrdersStatsRow::AppOrdersStatsRow(std::function<void(int segment)> onSegment, QWidget *parent)
    : QWidget(parent)
    , m_onSegment(std::move(onSegment))
    , m_pending(new AppOrdersSegmentButton(PosIcons::notificationsActive, PosIcons::notificationsNone, this))
    , m_active(new AppOrdersSegmentButton(PosIcons::deliveryDining, PosIcons::deliveryDining, this))
    , m_slide(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("appOrdersStatsRow"));
    m_pending->setObjectName(QStringLiteral("segmentPending"));
    m_active->setObjectName(QStringLiteral("segmentActive"));
    // Matches the initial m_segment of 0: setSegment(0) returns early on a new row and would not
    // mark the button.
    m_pending->setSelected(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_slide->setDuration(animationMs);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_position = value.toDouble();
        update();
    });
    connect(m_pending, &AppOrdersSegmentButton::tapped, this, [this] {
        if (m_onSegment)
            m_onSegment(0);
    });
    connect(m_active, &AppOrdersSegmentButton::tapped, this, [this] {
        if (m_onSegment)
            m_onSegment(1);
    });
    PosKit::onLanguage(this, [this](const PosL10n &) { retranslate(); });
}

AppOrdersSegmentButton *AppOrdersStatsRow::button(int segment) const
{
    return segment == 0 ? m_pending : m_active;
}

void AppOrdersStatsRow::retranslate()
{
    const PosL10n &l10n = posL10n();
    m_pending->setText(l10n.t(QStringLiteral("orders.tabPendingShort")));
    m_active->setText(l10n.t(QStringLiteral("orders.tabActiveShort")));
}

void AppOrdersStatsRow::setCounts(qint64 pending, qint64 active)
{
    m_pending->setCount(pending);
    m_active->setCount(active);
}

void AppOrdersStatsRow::setSegment(int segment)
{
    segment = std::clamp(segment, 0, 1);
    if (m_segment == segment)
        return;
    m_segment = segment;
    m_pending->setSelected(segment == 0);
    m_active->setSelected(segment == 1);
    m_slide->stop();
    // Starts from where the ground stands now, not from the old segment: turned back at 0.4 on the
    // way to 1, it slides from 0.4 to 0 without a jump.
    m_slide->setStartValue(m_position);
    m_slide->setEndValue(double(segment));
    // A slide nobody sees is skipped and the position set at once, so a row shown later has its
    // ground in place.
    if (isVisible()) {
        m_slide->start();
    } else {
        m_position = segment;
        update();
    }
}

QSize AppOrdersStatsRow::sizeHint() const
{
    return {360, kStatsRowHeight};
}

QSize AppOrdersStatsRow::minimumSizeHint() const
{
    return {160, kStatsRowHeight};
}

// Turns a position from 0 to 1 into the rect of the ground. In a row 360 px wide the inner width
// is 352 and a half 176, so 0.5 gives a left edge of 4 + 88 = 92. From right to left the position
// is mirrored: 0 gives 4 + 176 = 180.
QRectF AppOrdersStatsRow::segmentRect(double position) const
{
    const QRectF inner = QRectF(rect()).adjusted(kStatsRowPadding, kStatsRowPadding, -kStatsRowPadding, -kStatsRowPadding);
    const double half = inner.width() / 2.0;
    // The first segment stands at the reading start.
    const double offset = layoutDirection() == Qt::RightToLeft ? (1.0 - position) * half : position * half;
    return {inner.left() + offset, inner.top(), half, inner.height()};
}

void AppOrdersStatsRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeSegments();
}

void AppOrdersStatsRow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A page turned to another direction puts the first segment at its new reading start.
    if (event->type() == QEvent::LayoutDirectionChange) {
        placeSegments();
        update();
    }
}

void AppOrdersStatsRow::placeSegments()
{
    // The buttons take the two end positions and stay put while the ground slides between them.
    const QRectF first = segmentRect(0);
    const QRectF second = segmentRect(1);
    m_pending->setGeometry(first.toRect());
    m_active->setGeometry(second.toRect());
}

void AppOrdersStatsRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(posRoleColor(PosColorRole::chipGround));
    p.drawRoundedRect(QRectF(rect()), PosRadius::panel, PosRadius::panel);
    // The raised white ground of the selection.
    const QRectF selected = segmentRect(m_position);
    p.setBrush(posRoleColor(PosColorRole::shade, 0.06));
    p.drawRoundedRect(selected.translated(0, 1), PosRadius::segment, PosRadius::segment);
    p.setBrush(posRoleColor(PosColorRole::surface));
    p.drawRoundedRect(selected, PosRadius::segment, PosRadius::segment);
}

#include "moc_app_orders_stats_row.cpp"

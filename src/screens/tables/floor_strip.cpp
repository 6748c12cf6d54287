/*
 * Lays out, paints and scrolls a row of floor tabs, and turns a press and release without a drag
 * into floorTapped. Tabs are measured by layoutTabs in unscaled units and shifted by originX,
 * which includes the scroll offset. paintEvent draws them through a scaled painter, while tabRects
 * does the same scaling by hand for hit testing, so the two must stay in step. Drags, the wheel,
 * resizing and new floors change m_offset or its limits, and each of them ends in clampOffset.
 */
#include "screens/tables/floor_strip.h"

#include "l10n/pos_l10n.h"
#include "l10n/pos_locale_controller.h"
#include "screens/tables/floor_header_paint.h"
#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// A tab is a finger's tap high.
constexpr double stripTabHeight = PosTap::minimum;
constexpr double stripGap = PosSpace::snug;
constexpr double stripMargin = PosSpace::small;

} // namespace

FloorStrip::FloorStrip(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("floorStrip"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void FloorStrip::setFloors(const QStringList &names, int current)
{
    QStringList shown;
    const QString unnamed = PosLocaleController::instance().l10n().t(QStringLiteral("tables.floor"));
    for (const QString &name : names)
        shown << (name.isEmpty() ? unnamed : name);
    // The comparison uses the names as shown, so a changed word for unnamed floors gets through
    // even when the caller passes the same list.
    if (shown == m_names && current == m_current)
        return;
    m_names = shown;
    m_current = current;
    clampOffset();
    update();
}

void FloorStrip::setScale(double scale)
{
    if (qFuzzyCompare(m_scale, scale))
        return;
    m_scale = scale;
    updateGeometry();
    update();
}

QSize FloorStrip::sizeHint() const
{
    // The extra 8 is 4 above and 4 below the tabs, matching the y of 4 in layoutTabs.
    return QSize(PosSize::boardStripWidth, int(std::ceil((stripTabHeight + 8) * m_scale)));
}

QSize FloorStrip::minimumSizeHint() const
{
    // With no minimum width the strip can become narrower than its tabs, which then scroll.
    return QSize(0, sizeHint().height());
}

QList<QRectF> FloorStrip::layoutTabs(double *contentWidth) const
{
    const QFontMetricsF fm(FloorHeaderPaint::font(PosTextSize::regular, QFont::Bold));
    QList<QRectF> rects;
    double x = 0;
    for (const QString &name : m_names) {
        // Text plus 16 on each side, but at least 64: a name 20 wide gets 64, one 100 wide gets
        // 132.
        const double w = std::max(64.0, fm.horizontalAdvance(name) + 32);
        rects.append(QRectF(x, 4, w, stripTabHeight));
        x += w + stripGap;
    }
    // The loop leaves a gap after the last tab, which is not part of the content.
    if (contentWidth)
        *contentWidth = rects.isEmpty() ? 0 : x - stripGap;
    return rects;
}

double FloorStrip::originX(double contentWidth) const
{
    // Tabs that fit are centred; otherwise they start at the left margin and scroll.
    const double unscaledWidth = width() / m_scale;
    if (contentWidth + 2 * stripMargin <= unscaledWidth)
        return (width() - contentWidth) / 2;
    // At offset 0 the first tab starts stripMargin widget pixels from the left at any scale. With
    // width 800 and scale 2 this gives 200 + stripMargin / 2, and (x - 400) * 2 + 400 turns that
    // back into stripMargin.
    return width() / 2 - (width() / 2 - stripMargin) / m_scale - m_offset;
}

QPointF FloorStrip::toStrip(const QPointF &widgetPoint) const
{
    return QPointF((widgetPoint.x() - width() / 2) / m_scale + width() / 2, widgetPoint.y() / m_scale);
}

QList<QRect> FloorStrip::tabRects() const
{
    double content = 0;
    const QList<QRectF> tabs = layoutTabs(&content);
    const double x0 = originX(content);
    QList<QRect> out;
    for (const QRectF &t : tabs) {
        const QRectF r = t.translated(x0, 0);
        // Scales about the centre line: with width 800 and scale 1.5, strip x 300 becomes (300 -
        // 400) * 1.5 + 400 = 250.
        const double left = (r.left() - width() / 2) * m_scale + width() / 2;
        out.append(QRectF(left, r.top() * m_scale, r.width() * m_scale, r.height() * m_scale).toAlignedRect());
    }
    return out;
}

void FloorStrip::clampOffset()
{
    double content = 0;
    layoutTabs(&content);
    const double visible = width() / m_scale - 2 * stripMargin;
    // Content of 1000 with 700 visible allows offsets from 0 to 300. When the tabs fit, the upper
    // limit is 0 and any earlier scroll is dropped.
    m_offset = std::clamp(m_offset, 0.0, std::max(0.0, content - visible));
}

void FloorStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    FloorHeaderPaint::scaleAboutTopCentre(painter, width(), m_scale);
    double content = 0;
    const QList<QRectF> tabs = layoutTabs(&content);
    const double x0 = originX(content);
    const QFont font = FloorHeaderPaint::font(PosTextSize::regular, QFont::Bold);
    painter.setFont(font);
    const QFontMetricsF fm(font);
    for (qsizetype i = 0; i < tabs.size(); ++i) {
        const QRectF r = tabs[i].translated(x0, 0);
        // An index outside the list, such as -1, leaves no tab filled.
        const bool current = i == m_current;
        if (current) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(posRoleColor(PosColorRole::accent));
            painter.drawRoundedRect(r, PosRadius::card, PosRadius::card);
        }
        painter.setPen(current ? Qt::white : posRoleColor(PosColorRole::mutedText));
        painter.drawText(r, Qt::AlignCenter, fm.elidedText(m_names[i], Qt::ElideRight, r.width() - 16));
    }
}

void FloorStrip::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_dragging = false;
    m_pressPos = event->position().toPoint();
    m_pressOffset = m_offset;
}

void FloorStrip::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    const int dx = event->position().toPoint().x() - m_pressPos.x();
    // Once the distance is reached the gesture stays a drag until release, even if the pointer
    // comes back to where it started.
    if (!m_dragging && std::abs(dx) >= QApplication::styleHints()->startDragDistance())
        m_dragging = true;
    if (m_dragging) {
        // Counted from the press position, not from the last move, so rounding does not add up.
        // Dividing by m_scale keeps the tab under the finger: at scale 2, 40 pixels are 20 strip
        // units.
        m_offset = m_pressOffset - dx / m_scale;
        clampOffset();
        update();
    }
}

void FloorStrip::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed || event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    // Reads and clears the flag in one step, so the end of a drag is not taken as a tap.
    if (std::exchange(m_dragging, false))
        return;
    const QList<QRect> rects = tabRects();
    for (qsizetype i = 0; i < rects.size(); ++i)
        if (rects[i].contains(event->position().toPoint())) {
            emit floorTapped(int(i));
            return;
        }
}

void FloorStrip::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    // Sideways movement wins over vertical. A usual wheel notch of 120 moves 30 strip units.
    m_offset -= (delta.x() != 0 ? delta.x() : delta.y()) / 4.0;
    clampOffset();
    update();
    event->accept();
}

void FloorStrip::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    clampOffset();
}

#include "moc_floor_strip.cpp"

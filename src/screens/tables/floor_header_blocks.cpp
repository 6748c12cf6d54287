/*
 * Paints the floor statistics and the scrollable floor tabs. Both widgets lay out in unscaled
 * units and let the painter scale about the top centre, while their size hints multiply the height
 * by the same scale. Positions are measured again from the texts when needed, so no layout is
 * cached. In the strip, layoutTabs() and originX() serve both painting and, through tabRects(),
 * hit testing, which keeps the two in step. New names, a new width and scrolling all pass through
 * clampOffset().
 */
#include "screens/tables/floor_header_blocks.h"

#include "l10n/pos_l10n.h"
#include "l10n/pos_locale_controller.h"
#include "theme/pos_colors.h"
#include "theme/pos_typography.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

const QColor headerFreeGreen{0x16, 0xA3, 0x4A};
const QColor headerTotalGrey{0x9C, 0xA3, 0xAF};
// Lengths before scaling: a tab 44 high is drawn 66 pixels high at scale 1.5.
constexpr double statsPillHeight = 34;
constexpr double statsLegendHeight = 20;
constexpr double stripTabHeight = 44;
constexpr double stripGap = 6;
constexpr double stripMargin = 8;

QFont headerBlockFont(double pixelSize, QFont::Weight weight)
{
    QFont font(PosTypography::family());
    // setPixelSize() takes whole pixels, so the size is rounded rather than cut off.
    font.setPixelSize(int(std::lround(pixelSize)));
    font.setWeight(weight);
    return font;
}

// Painting about the top centre at the given scale.
void headerScaleAboutTopCentre(QPainter &painter, double width, double scale)
{
    // The call made last acts on a point first: x becomes (x - width / 2) * scale + width / 2, and
    // y becomes y * scale. At width 400 and scale 2, x 200 stays put and x 115 lands on 30.
    // tabRects() repeats this sum by hand, so the two must change together.
    painter.translate(width / 2, 0);
    painter.scale(scale, scale);
    painter.translate(-width / 2, 0);
}

} // namespace

FloorStatsBlock::FloorStatsBlock(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("floorStats"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void FloorStatsBlock::setCounts(int free, int busy, int total)
{
    // The size hint does not depend on the counts, so a change needs a repaint but no new layout.
    if (m_free == free && m_busy == busy && m_total == total)
        return;
    m_free = free;
    m_busy = busy;
    m_total = total;
    update();
}

void FloorStatsBlock::setScale(double scale)
{
    if (qFuzzyCompare(m_scale, scale))
        return;
    m_scale = scale;
    updateGeometry();
    update();
}

void FloorStatsBlock::setCaptions(const QStringList &captions)
{
    m_captions = captions;
    updateGeometry();
    update();
}

QStringList FloorStatsBlock::texts() const
{
    // A caption list that is not exactly five long counts as five empty strings, so the result has
    // eight entries in any case and c[4] stays in range.
    const QStringList c = m_captions.size() == 5 ? m_captions : QStringList(5, QString());
    return {QString::number(m_free), c[0], QString::number(m_busy), c[1], QString::number(m_total), c[2], c[3], c[4]};
}

QSize FloorStatsBlock::sizeHint() const
{
    // 6 above, 34 for the pills, 6 between, 20 for the legend and 4 below make 70. Rounding up
    // keeps the last row whole: at scale 1.25, 87.5 becomes 88.
    return QSize(320, int(std::ceil((6 + statsPillHeight + 6 + statsLegendHeight + 4) * m_scale)));
}

// Centres the row of pills in the unscaled width. With pills 80, 90 and 100 wide in a widget of
// 400, the row takes 286 with its two gaps and starts at 57; left to right the pills begin at 57,
// 145 and 243.
QList<QRectF> FloorStatsBlock::pillRects(double *legendTop) const
{
    const QFont number = headerBlockFont(16, QFont::Black);
    const QFont caption = headerBlockFont(13, QFont::DemiBold);
    const int counts[3] = {m_free, m_busy, m_total};
    QList<double> widths;
    double total = 0;
    for (int i = 0; i < 3; ++i) {
        const QString text = m_captions.size() == 5 ? m_captions[i] : QString();
        // Edge, dot, gap, number, gap, caption, edge: the same steps that place() takes in
        // paintEvent(). The fonts must match there too, or the texts no longer fit their pill.
        const double w = 12 + 10 + 6 + QFontMetricsF(number).horizontalAdvance(QString::number(counts[i])) + 6
                         + QFontMetricsF(caption).horizontalAdvance(text) + 12;
        widths.append(w);
        total += w;
    }
    total += 2 * 8;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    double x = (width() - total) / 2;
    QList<QRectF> rects(3);
    for (int k = 0; k < 3; ++k) {
        // Free, busy, total from the leading side.
        const int i = rtl ? 2 - k : k;
        // Stored by meaning, not by position: rects[0] is the free pill even when it stands
        // rightmost.
        rects[i] = QRectF(x, 6, widths[i], statsPillHeight);
        x += widths[i] + 8;
    }
    if (legendTop)
        *legendTop = 6 + statsPillHeight + 6;
    return rects;
}

void FloorStatsBlock::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    headerScaleAboutTopCentre(painter, width(), m_scale);
    double legendTop = 0;
    const QList<QRectF> rects = pillRects(&legendTop);
    const QColor colors[3] = {headerFreeGreen, PosColors::brandRed, headerTotalGrey};
    const int counts[3] = {m_free, m_busy, m_total};
    const QFont number = headerBlockFont(16, QFont::Black);
    const QFont caption = headerBlockFont(13, QFont::DemiBold);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < 3; ++i) {
        const QRectF r = rects[i];
        painter.setPen(QPen(PosColors::cardBorder, 1));
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        const QString numberText = QString::number(counts[i]);
        const QString captionText = m_captions.size() == 5 ? m_captions[i] : QString();
        const double numberW = QFontMetricsF(number).horizontalAdvance(numberText);
        const double captionW = QFontMetricsF(caption).horizontalAdvance(captionText);
        // Dot, number and caption from the leading edge.
        double lead = rtl ? r.right() - 12 : r.left() + 12;
        // Returns the left edge for an item of width w and moves lead past it and a gap of 6. For
        // a pill starting at 57 the dot goes to 69 and the number to 85. Right to left, lead is
        // the item's right edge, so the order of the calls decides the order from the leading
        // side.
        auto place = [&](double w) {
            const double left = rtl ? lead - w : lead;
            lead = rtl ? lead - w - 6 : lead + w + 6;
            return left;
        };
        const double dotX = place(10);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors[i]);
        painter.drawEllipse(QRectF(dotX, r.center().y() - 5, 10, 10));
        painter.setPen(PosColors::darkText);
        painter.setFont(number);
        painter.drawText(QRectF(place(numberW), r.top(), numberW, r.height()), Qt::AlignCenter, numberText);
        painter.setPen(PosColors::greyText);
        painter.setFont(caption);
        painter.drawText(QRectF(place(captionW), r.top(), captionW, r.height()), Qt::AlignCenter, captionText);
    }
    // The legend: free in green, busy in red.
    const QFont legend = headerBlockFont(12, QFont::Normal);
    const QFontMetricsF fm(legend);
    const QString freeText = m_captions.size() == 5 ? m_captions[3] : QString();
    const QString busyText = m_captions.size() == 5 ? m_captions[4] : QString();
    // A dot of 8 and a gap of 6 before the text; the 14 used below is their sum.
    const double itemW0 = 8 + 6 + fm.horizontalAdvance(freeText);
    const double itemW1 = 8 + 6 + fm.horizontalAdvance(busyText);
    double x = (width() - (itemW0 + 16 + itemW1)) / 2;
    const QColor legendColors[2] = {headerFreeGreen, PosColors::brandRed};
    const QString legendTexts[2] = {freeText, busyText};
    const double legendWidths[2] = {itemW0, itemW1};
    painter.setFont(legend);
    for (int k = 0; k < 2; ++k) {
        const int i = rtl ? 1 - k : k;
        const double w = legendWidths[i];
        const double dotX = rtl ? x + w - 8 : x;
        const double textX = rtl ? x : x + 14;
        painter.setPen(Qt::NoPen);
        painter.setBrush(legendColors[i]);
        painter.drawEllipse(QRectF(dotX, legendTop + statsLegendHeight / 2 - 4, 8, 8));
        painter.setPen(PosColors::greyText);
        painter.drawText(QRectF(textX, legendTop, w - 14, statsLegendHeight), Qt::AlignCenter, legendTexts[i]);
        x += w + 16;
    }
}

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
    // Names are filled in before the comparison, so a new interface language counts as a change
    // when a floor has no name.
    for (const QString &name : names)
        shown << (name.isEmpty() ? unnamed : name);
    if (shown == m_names && current == m_current)
        return;
    m_names = shown;
    m_current = current;
    // Fewer or shorter names may leave the old offset beyond the new end.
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
    return QSize(320, int(std::ceil((stripTabHeight + 8) * m_scale)));
}

QSize FloorStrip::minimumSizeHint() const
{
    // No minimum width: a narrow page may squeeze the strip, and the tabs scroll instead.
    return QSize(0, sizeHint().height());
}

QList<QRectF> FloorStrip::layoutTabs(double *contentWidth) const
{
    const QFontMetricsF fm(headerBlockFont(14, QFont::Bold));
    QList<QRectF> rects;
    double x = 0;
    for (const QString &name : m_names) {
        // At least 64 wide, otherwise the text with 16 on either side. Texts of 20 and 68 give
        // tabs of 64 and 100, starting at 0 and 70, with a content width of 170 once the trailing
        // gap is taken off.
        const double w = std::max(64.0, fm.horizontalAdvance(name) + 32);
        rects.append(QRectF(x, 4, w, stripTabHeight));
        x += w + stripGap;
    }
    if (contentWidth)
        *contentWidth = rects.isEmpty() ? 0 : x - stripGap;
    return rects;
}

double FloorStrip::originX(double contentWidth) const
{
    // Tabs that fit are centred; otherwise they start at the left margin and scroll.
    const double unscaledWidth = width() / m_scale;
    // At width 400 and scale 2 there is room for 200 units, so content of 170 with its margins
    // fits and starts at 115.
    if (contentWidth + 2 * stripMargin <= unscaledWidth)
        return (width() - contentWidth) / 2;
    // Undoes the painter's scaling for the left margin: at width 400, scale 2 and offset 0 this
    // gives 104, which is painted at x 8.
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
        // The painter's mapping done by hand, as the rectangles are wanted in widget coordinates.
        // toAlignedRect() rounds outwards, so the painted tab lies wholly inside its rectangle.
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
    // The inner max keeps the upper bound from falling below 0, which std::clamp requires, and
    // makes the offset 0 when the tabs fit. At width 400 and scale 2, 184 units are visible, so
    // content of 300 scrolls from 0 to 116.
    m_offset = std::clamp(m_offset, 0.0, std::max(0.0, content - visible));
}

void FloorStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    headerScaleAboutTopCentre(painter, width(), m_scale);
    double content = 0;
    const QList<QRectF> tabs = layoutTabs(&content);
    const double x0 = originX(content);
    const QFont font = headerBlockFont(14, QFont::Bold);
    painter.setFont(font);
    const QFontMetricsF fm(font);
    for (qsizetype i = 0; i < tabs.size(); ++i) {
        const QRectF r = tabs[i].translated(x0, 0);
        // An index outside the list simply leaves no tab filled.
        const bool current = i == m_current;
        if (current) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(PosColors::brandRed);
            painter.drawRoundedRect(r, 12, 12);
        }
        painter.setPen(current ? Qt::white : PosColors::greyText);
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
    // Moves are measured from this offset, not from the previous move, so rounding does not add
    // up.
    m_pressOffset = m_offset;
}

void FloorStrip::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    const int dx = event->position().toPoint().x() - m_pressPos.x();
    // Below the platform's drag distance the press still counts as a tap. Once past it, the
    // gesture stays a drag even if the pointer comes back.
    if (!m_dragging && std::abs(dx) >= QApplication::styleHints()->startDragDistance())
        m_dragging = true;
    if (m_dragging) {
        // Pointer pixels become strip units: at scale 2, dragging 40 pixels to the left adds 20 to
        // the offset.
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
    // Ends the drag and tells whether there was one, so letting go after scrolling selects
    // nothing.
    if (std::exchange(m_dragging, false))
        return;
    // The release point decides, not the press point; a release in a gap between tabs selects
    // nothing.
    const QList<QRect> rects = tabRects();
    for (qsizetype i = 0; i < rects.size(); ++i)
        if (rects[i].contains(event->position().toPoint())) {
            if (m_onSelect)
                m_onSelect(int(i));
            return;
        }
}

void FloorStrip::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    // A sideways delta takes precedence over a vertical one. A usual wheel notch of 120 scrolls by
    // 30 units.
    m_offset -= (delta.x() != 0 ? delta.x() : delta.y()) / 4.0;
    clampOffset();
    update();
    // Accepted even at either end of the tabs, so the event does not go on to a parent widget.
    event->accept();
}

void FloorStrip::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A wider strip shows more and so lowers the largest offset allowed.
    clampOffset();
}

/*
 * Paints three count pills and a two-item legend from stored counts, captions and a scale; there
 * are no child widgets. The setters store values and ask for a repaint, and those that can affect
 * the size also call updateGeometry. paintEvent scales the painter once and then works in unscaled
 * units, taking the pill places from pillRects and laying out the legend itself. Captions are used
 * as a full set of five or not at all, and pillRects and paintEvent must agree on fonts and gaps.
 */
#include "screens/tables/floor_stats_block.h"

#include "screens/tables/floor_header_paint.h"
#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

const QColor headerFreeGreen{0x16, 0xA3, 0x4A};
const QColor headerTotalGrey{0x9C, 0xA3, 0xAF};
// Both heights are in unscaled units; sizeHint multiplies them by m_scale and the painter's
// scaling does the same when drawing.
constexpr double statsPillHeight = 34;
constexpr double statsLegendHeight = 20;

} // namespace

FloorStatsBlock::FloorStatsBlock(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("floorStats"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void FloorStatsBlock::setCounts(int free, int busy, int total)
{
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
    // sizeHint depends on m_scale, so the parent layout has to ask for it again; a repaint alone
    // would keep the old height.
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
    // A list of any other length counts as five empty captions, which keeps the indexes below in
    // range and the result at eight entries.
    const QStringList c = m_captions.size() == 5 ? m_captions : QStringList(5, QString());
    return {QString::number(m_free), c[0], QString::number(m_busy), c[1], QString::number(m_total), c[2], c[3], c[4]};
}

QSize FloorStatsBlock::sizeHint() const
{
    // Top gap, pills, gap, legend and bottom gap add up to 70, so a scale of 1.25 gives 87.5,
    // rounded up to 88. The width is not scaled.
    return QSize(PosSize::boardStripWidth, int(std::ceil((6 + statsPillHeight + 6 + statsLegendHeight + 4) * m_scale)));
}

// Measures the pills with the fonts paintEvent draws with, and returns them in unscaled
// coordinates. The result is indexed by meaning, with 0 free, 1 busy and 2 total, whatever the
// reading direction.
QList<QRectF> FloorStatsBlock::pillRects(double *legendTop) const
{
    const QFont number = FloorHeaderPaint::font(PosTextSize::heading, QFont::Black);
    const QFont caption = FloorHeaderPaint::font(PosTextSize::body, QFont::DemiBold);
    const int counts[3] = {m_free, m_busy, m_total};
    QList<double> widths;
    double total = 0;
    for (int i = 0; i < 3; ++i) {
        const QString text = m_captions.size() == 5 ? m_captions[i] : QString();
        // Inset 12, dot 10, gap 6, number, gap 6, caption, inset 12. A number 20 wide with a
        // caption 30 wide makes a pill of 96. The steps of place() in paintEvent walk through the
        // same sums, so a change here needs one there.
        const double w = 12 + 10 + 6 + QFontMetricsF(number).horizontalAdvance(QString::number(counts[i])) + 6
                         + QFontMetricsF(caption).horizontalAdvance(text) + 12;
        widths.append(w);
        total += w;
    }
    total += 2 * 8;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The pills and their two gaps of 8 are centred as one group; when they are wider than the
    // widget x turns negative and they run over both sides equally.
    double x = (width() - total) / 2;
    QList<QRectF> rects(3);
    for (int k = 0; k < 3; ++k) {
        // Free, busy, total from the leading side.
        const int i = rtl ? 2 - k : k;
        // Placing goes from left to right on screen. Right to left, the first step has i = 2, so
        // total lands leftmost and free rightmost.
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
    FloorHeaderPaint::scaleAboutTopCentre(painter, width(), m_scale);
    double legendTop = 0;
    const QList<QRectF> rects = pillRects(&legendTop);
    const QColor colors[3] = {headerFreeGreen, posRoleColor(PosColorRole::accent), headerTotalGrey};
    const int counts[3] = {m_free, m_busy, m_total};
    const QFont number = FloorHeaderPaint::font(PosTextSize::heading, QFont::Black);
    const QFont caption = FloorHeaderPaint::font(PosTextSize::body, QFont::DemiBold);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < 3; ++i) {
        const QRectF r = rects[i];
        painter.setPen(QPen(posRoleColor(PosColorRole::line), 1));
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        const QString numberText = QString::number(counts[i]);
        const QString captionText = m_captions.size() == 5 ? m_captions[i] : QString();
        const double numberW = QFontMetricsF(number).horizontalAdvance(numberText);
        const double captionW = QFontMetricsF(caption).horizontalAdvance(captionText);
        // Dot, number and caption from the leading edge.
        double lead = rtl ? r.right() - 12 : r.left() + 12;
        // Returns the left edge of the next piece and moves lead past it and a gap of 6, so the
        // calls must come in the order dot, number, caption. With r.left() at 100, lead starts at
        // 112; place(10) returns 112 and leaves lead at 128. Right to left with r.right() at 200,
        // lead starts at 188, place(10) returns 178 and lead becomes 172.
        auto place = [&](double w) {
            const double left = rtl ? lead - w : lead;
            lead = rtl ? lead - w - 6 : lead + w + 6;
            return left;
        };
        const double dotX = place(10);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors[i]);
        painter.drawEllipse(QRectF(dotX, r.center().y() - 5, 10, 10));
        painter.setPen(posRoleColor(PosColorRole::text));
        painter.setFont(number);
        painter.drawText(QRectF(place(numberW), r.top(), numberW, r.height()), Qt::AlignCenter, numberText);
        painter.setPen(posRoleColor(PosColorRole::mutedText));
        painter.setFont(caption);
        painter.drawText(QRectF(place(captionW), r.top(), captionW, r.height()), Qt::AlignCenter, captionText);
    }
    // The legend: free in green, busy in red.
    const QFont legend = FloorHeaderPaint::font(PosTextSize::caption, QFont::Normal);
    const QFontMetricsF fm(legend);
    const QString freeText = m_captions.size() == 5 ? m_captions[3] : QString();
    const QString busyText = m_captions.size() == 5 ? m_captions[4] : QString();
    // Dot 8, gap 6, then the text; the 14 used below is this dot and gap together.
    const double itemW0 = 8 + 6 + fm.horizontalAdvance(freeText);
    const double itemW1 = 8 + 6 + fm.horizontalAdvance(busyText);
    double x = (width() - (itemW0 + 16 + itemW1)) / 2;
    const QColor legendColors[2] = {headerFreeGreen, posRoleColor(PosColorRole::accent)};
    const QString legendTexts[2] = {freeText, busyText};
    const double legendWidths[2] = {itemW0, itemW1};
    painter.setFont(legend);
    for (int k = 0; k < 2; ++k) {
        const int i = rtl ? 1 - k : k;
        const double w = legendWidths[i];
        // Right to left the dot takes the item's right end and the text its left, still 6 apart
        // because the text is w - 14 wide.
        const double dotX = rtl ? x + w - 8 : x;
        const double textX = rtl ? x : x + 14;
        painter.setPen(Qt::NoPen);
        painter.setBrush(legendColors[i]);
        painter.drawEllipse(QRectF(dotX, legendTop + statsLegendHeight / 2 - 4, 8, 8));
        painter.setPen(posRoleColor(PosColorRole::mutedText));
        painter.drawText(QRectF(textX, legendTop, w - 14, statsLegendHeight), Qt::AlignCenter, legendTexts[i]);
        x += w + 16;
    }
}

#include "moc_floor_stats_block.cpp"

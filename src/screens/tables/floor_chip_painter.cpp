/*
 * Paints a floor table with its top-left corner at the painter's origin: the frame first, then the
 * border or badge, then text centred as one column. Settled frames come from a pixmap cache and
 * editor text from a cache of shaped lines; both are filled on first use and emptied whole when
 * they grow past a limit. Frames that are animating bypass the pixmap cache and are drawn straight
 * onto the target, through the same drawFrame that fills the cached pixmaps, so both ways give the
 * same picture.
 */
#include "screens/tables/floor_chip_painter.h"

#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_l10n.h"
#include "l10n/pos_locale_controller.h"
#include "screens/tables/floor_plan_board.h"
#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"
#include "theme/pos_typography.h"
#include "widgets/pos_icons.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextOption>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

namespace {

constexpr double chipCardInset = 6;
const QColor chipQrBlue{0x1D, 0x4E, 0xD8};
const QColor chipPillAmber{0xFB, 0xBF, 0x24};
const QColor chipPillText{0x78, 0x35, 0x0F};

// Text and strokes on a state-coloured chip, at an 8-bit alpha.
QColor chipInk(int alpha)
{
    QColor ink = posRoleColor(PosColorRole::onAccent);
    ink.setAlpha(alpha);
    return ink;
}

QFont chipFont(double pixelSize, QFont::Weight weight)
{
    QFont font(PosTypography::family());
    // Qt refuses a pixel size of zero or less, so a very narrow chip still gets 1. The size is
    // rounded to whole pixels: 12.22 becomes 12.
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    font.setWeight(weight);
    return font;
}

} // namespace

// At t = 0 the result is `from`, at 1 it is `to`. Alpha is not blended: the result is opaque
// whatever the inputs, so a caller that wants transparency sets it afterwards.
QColor FloorChipPainter::mix(const QColor &from, const QColor &to, double t)
{
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t));
}

QColor FloorChipPainter::editorColor(const PosFloorTableView &table)
{
    // The order matters: a table that awaits acceptance shows the waiting colour even when it is
    // also open.
    return posRoleColor(table.awaitingAccept() ? PosColorRole::waiting
                        : table.isOpen()       ? PosColorRole::dangerDeep
                                               : PosColorRole::successDeep);
}

// Layout follows `look.size`, the size drawn now, while `size` only goes to cardFor for the
// amount. During a tween the text therefore moves with the frame.
void FloorChipPainter::paintEditorChip(QPainter &painter, const PosFloorTableView &table, const QSizeF &size,
                                       const Look &look, bool changing, double scale)
{
    // The editor's chip: coloured by state, the plan's own radius, the selection framed in red.
    const double radius = FloorPlanBoard::tableCornerRadius(table, false);
    const QSizeF shown = look.size;
    // Each step of a change has its own size or colour, so caching it would fill the cache with
    // pixmaps that are hardly ever used again.
    if (changing)
        drawFrame(painter, look.color, shown, radius, 1, 0);
    else
        drawCachedFrame(painter, look.color, shown, radius, 1, scale);
    // `selected` runs from 0 to 1 and drives width, colour and opacity together: at 0.5 the border
    // is 1.75 wide with an alpha of 0.62.
    const double border = 1.0 + 1.5 * look.selected;
    QColor edgeColor = mix(posRoleColor(PosColorRole::onAccent), posRoleColor(PosColorRole::accent), look.selected);
    edgeColor.setAlphaF(float(0.24 + 0.76 * look.selected));
    painter.setPen(QPen(edgeColor, border));
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so the outline is moved in by half the border to keep the
    // whole stroke inside the chip. The radius shrinks by the same half, which keeps the corners
    // concentric with the frame.
    const QRectF outline = QRectF(QPointF(), shown).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    painter.drawRoundedRect(outline, std::max(0.0, radius - border / 2), std::max(0.0, radius - border / 2));

    const double w = shown.width();
    const double h = shown.height();
    struct Line
    {
        QString text;
        double pixelSize;
        QFont::Weight weight;
        QColor color;
        // The item count reads in the interface language's direction: the count, then its word.
        bool rightToLeft = false;
    };
    QList<Line> lines;
    lines.append({table.label(), std::min(0.26 * w, double(PosTextSize::heading)), QFont::Black, Qt::white});
    // Each line has its own minimum height, so they do not drop out from the bottom up: a chip 48
    // high can show its occupant but not its amount, which needs 52. The item count needs 64.
    if (table.isOpen() && h >= 52)
        lines.append({FloorPlanBoard::cardFor(table, size).amount, PosTextSize::mini, QFont::Bold, chipInk(230)});
    if (!table.occupiedBy().isEmpty() && h >= 44)
        lines.append({table.occupiedBy(), PosTextSize::tiny, QFont::Normal, chipInk(217)});
    if (table.isOpen() && table.itemsCount() > 0 && h >= 64)
        lines.append({PosLocaleController::instance().l10n().tCount(QStringLiteral("order.itemsCount"), table.itemsCount()),
                      PosTextSize::tiny, QFont::Normal, chipInk(217),
                      QApplication::layoutDirection() == Qt::RightToLeft});
    const double lineWidth = std::max(1.0, w - 8);
    QVarLengthArray<ShapedLine, 4> shaped;
    double total = 0;
    // All lines are shaped before any is drawn, because the block can only be centred once its
    // total height is known.
    for (const Line &line : lines) {
        shaped.append(shapedLine(line.text, line.pixelSize, line.weight, lineWidth, line.rightToLeft));
        total += shaped.back().height;
    }
    // When the lines are taller than the chip, the block starts at the top, so the label stays in
    // place and the overflow goes to the bottom.
    double y = std::max(0.0, (h - total) / 2);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const ShapedLine &line = shaped[i];
        painter.setFont(line.font);
        painter.setPen(lines[i].color);
        // Centred in the line's box, as a centred drawText places it.
        const QSizeF extent = line.text.size();
        painter.drawStaticText(QPointF(4 + (lineWidth - extent.width()) / 2, y + (line.height - extent.height()) / 2),
                               line.text);
        y += line.height;
    }
}

// cardFor decides colours, sizes and which parts are shown; this method only places them. The
// badge is drawn apart from the column and takes no room from it.
void FloorChipPainter::paintCard(QPainter &painter, const PosFloorTableView &table, const QSizeF &size,
                                 const std::optional<QColor> &fadeColor, double scale)
{
    const FloorPlanBoard::Card card = FloorPlanBoard::cardFor(table, size);
    if (fadeColor)
        drawFrame(painter, *fadeColor, size, card.radius, card.elevation, 0);
    else
        drawCachedFrame(painter, card.color, size, card.radius, card.elevation, scale);

    // Badge in the top-left corner.
    if (card.badge == FloorPlanBoard::Badge::qr) {
        const QRectF box(4, 4, 22, 22);
        painter.setPen(QPen(chipQrBlue, 1.5));
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(box, PosRadius::tag, PosRadius::tag);
        PosIcons::paint(painter, box, PosIcons::qrCode, chipQrBlue, 14);
    } else if (card.badge == FloorPlanBoard::Badge::unprinted) {
        const QFont font = chipFont(PosTextSize::tiny, QFont::Black);
        const QFontMetricsF fm(font);
        const double h = fm.height() + 4;
        // Never narrower than it is high, so short text gives a circle: with a font height of 14
        // the pill is 18 high, and a text 6 wide would need 16 but gets 18.
        const double w = std::max(h, fm.horizontalAdvance(card.badgeText) + 10);
        const QRectF pill(4, 4, w, h);
        painter.setPen(QPen(Qt::white, 1.5));
        painter.setBrush(chipPillAmber);
        painter.drawRoundedRect(pill, h / 2, h / 2);
        painter.setFont(font);
        painter.setPen(chipPillText);
        painter.drawText(pill, Qt::AlignCenter, card.badgeText);
    }

    // The centred column: label, amount, occupant.
    const double width = std::max(1.0, size.width() - 2 * chipCardInset);
    const QFont labelFont = chipFont(card.labelSize, QFont::Black);
    const QFont amountFont = chipFont(card.amountSize, QFont::Bold);
    const QFont occupantFont = chipFont(PosTextSize::tiny, QFont::Normal);
    const double labelH = QFontMetricsF(labelFont).height() * 1.05;
    const double amountGap = card.compact ? 2 : 4;
    // The heights of the amount and the occupant include the gap above them, and a hidden part
    // counts as 0, so the column is centred on what is really shown. The drawing below steps over
    // the gap first and takes it off the box: a compact amount 15 high counts as 17, then moves
    // down 2 and fills 15.
    const double amountH = card.showAmount ? amountGap + QFontMetricsF(amountFont).height() : 0;
    const double occupantH = card.showOccupant ? 2 + QFontMetricsF(occupantFont).height() : 0;
    double y = (size.height() - (labelH + amountH + occupantH)) / 2;
    painter.setPen(Qt::white);
    painter.setFont(labelFont);
    painter.drawText(QRectF(chipCardInset, y, width, labelH), Qt::AlignCenter,
                     QFontMetricsF(labelFont).elidedText(card.label, Qt::ElideRight, width));
    y += labelH;
    if (card.showAmount) {
        y += amountGap;
        painter.setFont(amountFont);
        painter.setPen(chipInk(242));
        painter.drawText(QRectF(chipCardInset, y, width, amountH - amountGap), Qt::AlignCenter,
                         // Digits read left to right on a right-to-left floor too, so that an
                         // amount cut short ends in its ellipsis at the right, after its figures.
                         PosBidi::isolateLtr(QFontMetricsF(amountFont).elidedText(card.amount, Qt::ElideRight, width)));
        y += amountH - amountGap;
    }
    if (card.showOccupant) {
        y += 2;
        painter.setFont(occupantFont);
        painter.setPen(chipInk(217));
        painter.drawText(QRectF(chipCardInset, y, width, occupantH - 2), Qt::AlignCenter,
                         QFontMetricsF(occupantFont).elidedText(card.occupant, Qt::ElideRight, width));
    }
}

void FloorChipPainter::drawCachedFrame(QPainter &painter, const QColor &color, const QSizeF &size, double radius,
                                       int elevation, double scale)
{
    // Combines the screen's ratio with the board's zoom so that the pixmap has about one pixel per
    // device pixel: ratio 2 at zoom 0.5 gives 1.
    const double dpr = painter.device()->devicePixelRatioF() * scale;
    const QPixmap frame = frameFor(color, size, radius, elevation, dpr);
    const double pad = shadowPad(elevation);
    // The pixmap includes the shadow's margin, so it is placed up and left by `pad` to bring the
    // card's own corner to the origin. The source rectangle is in the pixmap's pixels, the target
    // in board units.
    painter.drawPixmap(QRectF(-pad, -pad, size.width() + 2 * pad, size.height() + 2 * pad), frame, QRectF(frame.rect()));
}

// `pad` shifts the card inside a pixmap so that its shadow is not cut off at the edges. Drawing in
// place passes 0 and lets the shadow spill around the origin.
void FloorChipPainter::drawFrame(QPainter &painter, const QColor &color, const QSizeF &size, double radius,
                                int elevation, double pad)
{
    painter.save();
    painter.translate(pad, pad);
    painter.setPen(Qt::NoPen);
    // A soft shadow in the state colour at 45 %, a few widening layers below the card.
    const int layers = elevation * 2;
    // Goes from the widest, faintest layer to the narrowest. Elevation 2 gives 4 layers with
    // alphas from 0.0225 to 0.09, which add up towards the card. The widest reaches 2 beyond the
    // sides and, being shifted down by 2, 4 below the bottom, within the 6 that shadowPad allows.
    // Elevation 0 skips the loop, and with it the division by zero layers.
    for (int i = layers; i >= 1; --i) {
        QColor shade = color;
        shade.setAlphaF(float(0.45 / (layers + 1) * (layers + 1 - i) / layers));
        painter.setBrush(shade);
        const QRectF r = QRectF(QPointF(), size).adjusted(-i * 0.5, -i * 0.5 + elevation, i * 0.5, i * 0.5 + elevation);
        painter.drawRoundedRect(r, radius + i * 0.5, radius + i * 0.5);
    }
    // Filled after the shadow, which also lies under the card. The inset of 0.75 is half the pen's
    // width and keeps the border within the card's size.
    painter.setBrush(color);
    painter.setPen(QPen(chipInk(89), 1.5));
    painter.drawRoundedRect(QRectF(QPointF(), size).adjusted(0.75, 0.75, -0.75, -0.75), radius, radius);
    painter.restore();
}

QPixmap FloorChipPainter::frameFor(const QColor &color, const QSizeF &size, double radius, int elevation, double dpr)
{
    // Sizes are rounded to two decimals and the pixel ratio to three, so differences too small to
    // see share a frame: widths 80.001 and 80.004 both read 80.00.
    const QString key = QStringLiteral("%1/%2x%3/%4/%5/%6")
                            .arg(color.rgba())
                            .arg(size.width(), 0, 'f', 2)
                            .arg(size.height(), 0, 'f', 2)
                            .arg(radius, 0, 'f', 2)
                            .arg(elevation)
                            .arg(dpr, 0, 'f', 3);
    const auto found = m_frames.constFind(key);
    if (found != m_frames.cend())
        return *found;
    const double pad = shadowPad(elevation);
    const QSizeF full(size.width() + 2 * pad, size.height() + 2 * pad);
    // A card of 100 x 60 at elevation 2 has a pad of 6, so 112 x 72 in all, and 168 x 108 pixels
    // at a ratio of 1.5. At least one pixel is kept, since a painter cannot open on an empty
    // pixmap.
    QPixmap pixmap((full * dpr).toSize().expandedTo(QSize(1, 1)));
    pixmap.fill(Qt::transparent);
    {
        // Scaled by hand: a painter takes a pixel ratio below 1 (a board drawn smaller than its
        // plan) as 1, and would draw the card at full size into the smaller pixmap, cut at its
        // right and bottom edges.
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        drawFrame(p, color, size, radius, elevation, pad);
    }
    // Set only after the painter above has ended; set before, the ratio would be applied on top of
    // the scaling done by hand.
    pixmap.setDevicePixelRatio(dpr);
    // Sizes, radii and colours are few; the cache stays small.
    if (m_frames.size() > 512)
        m_frames.clear();
    m_frames.insert(key, pixmap);
    // Returned by value: pixmaps share their data, so the copy is cheap and stays valid when a
    // later call clears the cache.
    return pixmap;
}

FloorChipPainter::ShapedLine FloorChipPainter::shapedLine(const QString &text, double pixelSize,
                                                               QFont::Weight weight, double width, bool rightToLeft)
{
    const QFont font = chipFont(pixelSize, weight);
    // The text is appended after the last arg(), so a "%1" in a table's label or occupant is not
    // taken for a placeholder. The separator keeps the font family and the text from running
    // together.
    const QString key = QStringLiteral("%1/%2/%3/%4/%5\x1f")
                            .arg(font.pixelSize())
                            .arg(int(weight))
                            .arg(width, 0, 'f', 2)
                            .arg(rightToLeft ? 1 : 0)
                            .arg(font.family())
                        + text;
    const auto found = m_shapedLines.constFind(key);
    if (found != m_shapedLines.cend())
        return *found;
    // Texts change only with the plan or the language; the cache stays small.
    if (m_shapedLines.size() > 2048)
        m_shapedLines.clear();
    const QFontMetricsF metrics(font);
    ShapedLine line;
    line.font = font;
    line.height = metrics.height();
    // Otherwise Qt guesses the format, and a name containing markup could be laid out as rich
    // text.
    line.text.setTextFormat(Qt::PlainText);
    if (rightToLeft) {
        QTextOption option;
        option.setTextDirection(Qt::RightToLeft);
        line.text.setTextOption(option);
    }
    // Elided before shaping, with the metrics of the font it is drawn in, so the cached line
    // already fits `width`; another width has its own entry.
    line.text.setText(metrics.elidedText(text, Qt::ElideRight, width));
    // Does the layout now instead of at the first draw. The caller sets the same font on the
    // painter, as a different one would force the layout to be done again.
    line.text.prepare(QTransform(), font);
    m_shapedLines.insert(key, line);
    return line;
}


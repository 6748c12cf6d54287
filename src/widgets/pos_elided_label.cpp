/*
 * Breaks a text into lines for a given width, shortens the last allowed line with an ellipsis and
 * paints the result centred vertically. layoutFor does this work and caches it by width; the
 * height, the shown lines, the elided state, the ink check and the painting all start from its
 * result. lineStep and textDirection serve both measuring and painting, so the two agree. Whatever
 * changes the line breaks or the line height must go through invalidate, or stale lines would be
 * drawn.
 */
#include "widgets/pos_elided_label.h"

#include "theme/pos_painted_alignment.h"
#include "theme/pos_typed_direction.h"

#include <QEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QStyle>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace {

// QTextLayout lays out a single paragraph and breaks at a line separator, not at a newline. One
// character replaces one, so positions in the result match those in the text.
QString elidedLabelParagraph(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('\n'), QChar(QChar::LineSeparator));
    return out;
}

// The ink of one line laid out as it is drawn, from the top of its line (the baseline lies at the
// line's ascent); null for a line without ink.
QRectF elidedLabelLineInk(const QString &text, const QFont &font, Qt::LayoutDirection direction)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(direction);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // Wide enough that the line's width plays no part in the measurement.
    if (line.isValid())
        line.setLineWidth(1e6);
    layout.endLayout();
    QRectF ink;
    // One line can yield several runs, for instance when a glyph comes from a fallback font. Glyph
    // boxes are relative to their own origin, so each is moved to its position before it is united
    // with the rest.
    for (const QGlyphRun &run : layout.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i)
            ink |= raw.boundingRect(glyphs.at(i)).translated(positions.at(i));
    }
    return ink;
}

} // namespace

// A maxLines of 0 means no limit; negative values are taken as 0.
PosElidedLabel::PosElidedLabel(const QString &text, int maxLines, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_maxLines(std::max(0, maxLines))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Makes parent layouts ask heightForWidth, since wrapping ties the height to the width given.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void PosElidedLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    invalidate();
}

void PosElidedLabel::setMaxLines(int maxLines)
{
    maxLines = std::max(0, maxLines);
    if (maxLines == m_maxLines)
        return;
    m_maxLines = maxLines;
    invalidate();
}

void PosElidedLabel::setHorizontalAlignment(Qt::Alignment alignment)
{
    // Vertical flags are dropped, as the block of lines is centred vertically by paintEvent.
    // Alignment does not move line breaks, so a repaint is enough.
    m_alignment = alignment & Qt::AlignHorizontal_Mask;
    update();
}

void PosElidedLabel::setLineHeight(double factor)
{
    // Zero or less returns to the font's own spacing; a positive factor is held to at least 0.5,
    // so 0.3 becomes 0.5.
    m_lineHeight = factor > 0 ? std::max(0.5, factor) : 0.0;
    invalidate();
}

void PosElidedLabel::setWholeWords(bool wholeWords)
{
    if (wholeWords == m_wholeWords)
        return;
    m_wholeWords = wholeWords;
    invalidate();
}

void PosElidedLabel::invalidate()
{
    m_cache.clear();
    // -1 marks both widths as not measured; they are worked out again when next asked for.
    m_naturalWidth = -1;
    m_wholeWordsWidth = -1;
    updateGeometry();
    update();
}

// A new font or style can change the text's measurements, and the widget's direction decides that
// of a text without letters.
void PosElidedLabel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange
        || event->type() == QEvent::StyleChange)
        invalidate();
    QWidget::changeEvent(event);
}

PosElidedLabel::Laid PosElidedLabel::layoutFor(int width) const
{
    for (const auto &[cachedWidth, cached] : std::as_const(m_cache)) {
        if (cachedWidth == width)
            return cached;
    }
    // Stays without lines for an empty text or a width of 0 or less; that result is cached too.
    Laid laid;
    const QString paragraph = elidedLabelParagraph(m_text);
    if (!paragraph.isEmpty() && width > 0) {
        QTextLayout layout(paragraph, font());
        QTextOption option;
        option.setTextDirection(textDirection());
        // Even without wrapping, a line separator still ends a line, so a one-line label can get
        // several spans here.
        option.setWrapMode(m_maxLines == 1 ? QTextOption::NoWrap
                           : m_wholeWords  ? QTextOption::WordWrap
                                           : QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        QList<std::pair<int, int>> spans;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            spans.append({line.textStart(), line.textLength()});
        }
        layout.endLayout();
        const QFontMetricsF metrics(font());
        for (int i = 0; i < spans.size(); ++i) {
            const bool last = m_maxLines > 0 && i == m_maxLines - 1;
            if (last) {
                const QString rest = paragraph.mid(spans[i].first);
                // Text is cut when further lines follow, or when an unwrapped line is wider than
                // the label.
                const bool cut = i + 1 < spans.size() || metrics.horizontalAdvance(rest) > width;
                QString shown = rest;
                if (cut) {
                    shown.replace(QChar(QChar::LineSeparator), QLatin1Char(' '));
                    shown = metrics.elidedText(shown, Qt::ElideRight, width);
                }
                laid.lines << shown;
                laid.elided = cut && shown != rest;
                break;
            }
            QString text = paragraph.mid(spans[i].first, spans[i].second);
            // A span includes the separator that ended it, which would otherwise be passed on to
            // be measured and drawn.
            while (!text.isEmpty() && text.back() == QChar(QChar::LineSeparator))
                text.chop(1);
            laid.lines << text;
        }
        // Each line is drawn with the font's own height centred in its box.
        const double step = lineStep();
        // Negative when the step is smaller than the font's height: a step of 20 with a height of
        // 30 gives -5, so neighbouring boxes overlap.
        const double boxTop = (step - metrics.height()) / 2;
        // Starts at the foot of the block, so it grows only when ink reaches below the last line's
        // box.
        laid.inkBottom = laid.lines.size() * step;
        for (int i = 0; i < laid.lines.size(); ++i) {
            const QRectF ink = elidedLabelLineInk(laid.lines.at(i), font(), textDirection());
            if (ink.isNull())
                continue;
            laid.inkTop = std::min(laid.inkTop, i * step + boxTop + ink.top());
            laid.inkBottom = std::max(laid.inkBottom, i * step + boxTop + ink.bottom());
        }
    }
    // The oldest entry goes first; a hit does not renew an entry's place.
    if (m_cache.size() >= cacheSize)
        m_cache.removeFirst();
    m_cache.append({width, laid});
    return laid;
}

// Counts at least one line, so an empty label keeps the height of a line.
int PosElidedLabel::heightOf(int lineCount) const
{
    return int(std::ceil(std::max(1, lineCount) * lineStep()));
}

int PosElidedLabel::heightOf(const Laid &laid) const
{
    if (laid.lines.isEmpty())
        return heightOf(0);
    // The lines are centred in the label: what their ink needs above them it gets below as well.
    const double total = laid.lines.size() * lineStep();
    // With a total of 40, ink from -3 to 41 goes 3 beyond the top and 1 beyond the bottom; the
    // larger counts twice, giving 46.
    const double beyond = std::max(-laid.inkTop, laid.inkBottom - total);
    return int(std::ceil(total + 2 * std::max(0.0, beyond)));
}

// One line's box: the font's own line spacing, or the given factor of the font size (the Arabic
// interface font has a very tall line spacing, which two-line captions of a 58-high toolbar
// cannot afford; the glyphs themselves stay well inside such a box).
double PosElidedLabel::lineStep() const
{
    const QFontMetricsF metrics(font());
    if (m_lineHeight <= 0)
        return metrics.height();
    // pixelSize() is -1 for a font set in points; QFontInfo then gives the size in pixels. At 14
    // px and a factor of 1.2 the step is 16.8, and two lines need 34 after rounding up.
    const double size = font().pixelSize() > 0 ? font().pixelSize() : QFontInfo(font()).pixelSize();
    return size * m_lineHeight;
}

// The paragraph takes its direction from its own first strong letter (an English server message
// on an Arabic page keeps its full stop at the end); text without letters follows the widget.
Qt::LayoutDirection PosElidedLabel::textDirection() const
{
    return PosTypedDirection::of(m_text).value_or(layoutDirection());
}

int PosElidedLabel::heightForWidth(int width) const
{
    return heightOf(layoutFor(width));
}

QSize PosElidedLabel::sizeHint() const
{
    if (m_naturalWidth < 0) {
        const QFontMetricsF metrics(font());
        double widest = 0;
        for (const QString &line : m_text.split(QLatin1Char('\n')))
            widest = std::max(widest, metrics.horizontalAdvance(line));
        // The widest line rounded up, with one pixel to spare, so that rounding does not wrap or
        // cut a text given its natural width.
        m_naturalWidth = int(std::ceil(widest)) + 1;
    }
    return {m_naturalWidth, heightForWidth(m_naturalWidth)};
}

// Finds by bisection the smallest width at which the text keeps within its line limit without
// breaking a word.
int PosElidedLabel::wholeWordsWidth() const
{
    if (m_wholeWordsWidth >= 0)
        return m_wholeWordsWidth;
    const QString paragraph = elidedLabelParagraph(m_text);
    QTextOption option;
    option.setTextDirection(textDirection());
    option.setWrapMode(m_maxLines == 1 ? QTextOption::NoWrap : QTextOption::WordWrap);
    // Whether the lines laid at `width` number no more than allowed and each fits in it.
    const auto fits = [&](int width) {
        QTextLayout layout(paragraph, font());
        layout.setTextOption(option);
        layout.beginLayout();
        int lines = 0;
        bool fit = true;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            ++lines;
            // Word wrap lets a word longer than the line stick out, so the line's natural width is
            // checked as well as the count.
            fit = fit && line.naturalTextWidth() <= width;
        }
        layout.endLayout();
        return fit && (m_maxLines == 0 || lines <= m_maxLines);
    };
    // The one-line width always fits; fewer pixels never make fewer lines.
    int low = 0;
    int high = std::max(1, sizeHint().width());
    // low stands for a width that is too small, high for one that is accepted. From 0 and 100, a
    // fit at 50 moves high to 50 and a miss at 25 moves low to 25, until the two are neighbours.
    while (low + 1 < high) {
        const int middle = (low + high) / 2;
        (fits(middle) ? high : low) = middle;
    }
    m_wholeWordsWidth = high;
    return high;
}

// Room for an ellipsis and one line, so a layout may squeeze the label far below its text's width.
QSize PosElidedLabel::minimumSizeHint() const
{
    const QFontMetricsF metrics(font());
    const int ellipsis = int(std::ceil(metrics.horizontalAdvance(QChar(0x2026)))) + 1;
    return {ellipsis, heightOf(1)};
}

QStringList PosElidedLabel::shownLines() const
{
    return layoutFor(width()).lines;
}

bool PosElidedLabel::isElided() const
{
    return layoutFor(width()).elided;
}

// How many pixels of ink fall outside the widget, above or below, whichever is more. With a height
// and step of 20, one line and ink from -2 to 21, that is 2.
int PosElidedLabel::inkCut() const
{
    const Laid laid = layoutFor(width());
    if (laid.lines.isEmpty())
        return 0;
    // Where paintEvent puts the first line's box.
    const double top = std::max(0.0, (height() - laid.lines.size() * lineStep()) / 2);
    const double above = -(top + laid.inkTop);
    const double below = top + laid.inkBottom - height();
    // The 0.01 keeps a tiny floating-point excess from being rounded up to a whole pixel.
    return int(std::ceil(std::max({0.0, above, below}) - 0.01));
}

void PosElidedLabel::paintEvent(QPaintEvent *)
{
    const Laid laid = layoutFor(width());
    if (laid.lines.isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.setFont(font());
    const QFontMetricsF metrics(font());
    // The side follows the widget's layout direction, while the reading order below follows the
    // text's own.
    const Qt::Alignment horizontal = posPaintedAlignment(m_alignment, layoutDirection());
    QTextOption option(horizontal | Qt::AlignTop);
    option.setTextDirection(textDirection());
    // The breaks are already made; wrapping again could split a line that fits its width only
    // just.
    option.setWrapMode(QTextOption::NoWrap);
    const double step = lineStep();
    const double total = laid.lines.size() * step;
    // Each line's ascent and descent centred in its box.
    double y = std::max(0.0, (height() - total) / 2) + (step - metrics.height()) / 2;
    // One entry per shown line, kept in step with the lines before they are drawn by index.
    m_drawn.resize(laid.lines.size());
    for (int i = 0; i < laid.lines.size(); ++i) {
        m_drawn[i].draw(painter, QRectF(0, y, width(), metrics.height()), laid.lines.at(i), option);
        y += step;
    }
}

#include "moc_pos_elided_label.cpp"

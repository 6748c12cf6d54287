/*
 * Draws a caption from a kept QTextLayout and hands the call to QPainter::drawText when the kept
 * lines would not match it. Both draw overloads go through drawKept, which returns false to ask
 * for the painter's own drawing and true when nothing is left to draw. It first turns away what it
 * cannot reproduce, then compares the inputs with the kept layout, builds a new one on a
 * difference, and at last places the lines in the box. A stored layout is replaced, never altered,
 * so copies that share it do not disturb each other.
 */
#include "widgets/pos_laid_text.h"

#include "theme/pos_painted_alignment.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <cmath>

// The lines as the painter lays them out for drawText: each from the top on a whole pixel, as wide
// as the box for wrapped text and unbounded otherwise, none below the box's foot.
struct PosLaidText::Laid
{
    QString text;
    QFont font;
    int dpi = 0;
    int flags = 0;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    QTextOption::WrapMode wrapMode = QTextOption::WordWrap;
    QTextOption::Flags optionFlags;
    bool designMetrics = false;
    // Tells a layout built from a QTextOption from one built from plain flags; wrapMode,
    // optionFlags and designMetrics are compared only for the former.
    bool fromOption = false;
    qreal lineWidth = 0;
    qreal boxHeight = 0;
    QTextLayout layout;
    qreal width = 0;
    qreal height = 0;
    bool painterDraws = false; // kept too, so that the next call does not lay it out again
};

namespace {

// A flag outside this set, such as Qt::TextShowMnemonic or Qt::TextSingleLine, sends the text to
// the painter.
constexpr int laidTextFlags = int(Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask | Qt::TextWordWrap);

} // namespace

void PosLaidText::draw(QPainter &painter, const QRectF &box, const QString &text, int flags)
{
    if (!drawKept(painter, box, text, flags, nullptr))
        painter.drawText(box, flags, text);
}

void PosLaidText::draw(QPainter &painter, const QRectF &box, const QString &text, const QTextOption &option)
{
    if (!drawKept(painter, box, text, 0, &option))
        painter.drawText(box, text, option);
}

bool PosLaidText::drawKept(QPainter &painter, const QRectF &box, const QString &text, int flags, const QTextOption *option)
{
    if (text.isEmpty() || painter.pen().style() == Qt::NoPen || !painter.device())
        return true; // the painter draws nothing either
    const QFont &font = painter.font();
    if (font.underline() || font.overline() || font.strikeOut())
        return false;
    if (option) {
        if (!option->tabs().isEmpty())
            return false;
        // From here an option is reduced to the same flags as the other overload uses, so the
        // placement below has one path; the exact wrap mode stays in the key.
        flags = int(option->alignment());
        if (option->wrapMode() != QTextOption::NoWrap)
            flags |= Qt::TextWordWrap;
    }
    if (flags & ~laidTextFlags)
        return false;
    const Qt::LayoutDirection direction = option ? option->textDirection() : painter.layoutDirection();
    flags = int(posPaintedAlignment(Qt::Alignment(flags), direction)) | (flags & Qt::TextWordWrap);
    const bool wrap = flags & Qt::TextWordWrap;
    const bool mayBreak = wrap || text.contains(u'\n') || text.contains(QChar::LineSeparator)
                          || text.contains(QChar::ParagraphSeparator);
    // Unwrapped text gets a fixed, huge line width instead of the box's, so resizing its box does
    // not change the key and the layout is kept. The box height is left out in the same way when
    // the text cannot break.
    const qreal lineWidth = wrap ? std::max<qreal>(0, box.width()) : qreal(0x01000000);
    const qreal boxHeight = mayBreak ? box.height() : 0;
    const int dpi = painter.device()->logicalDpiY();

    const Laid *kept = m_laid.get();
    if (!kept || kept->text != text || kept->flags != flags || kept->direction != direction || kept->lineWidth != lineWidth
        || kept->boxHeight != boxHeight || kept->dpi != dpi || kept->fromOption != bool(option)
        || (option
            && (kept->wrapMode != option->wrapMode() || kept->optionFlags != option->flags()
                || kept->designMetrics != option->useDesignMetrics()))
        || !(kept->font == font)) {
        auto laid = std::make_shared<Laid>();
        laid->text = text;
        laid->font = font;
        laid->dpi = dpi;
        laid->flags = flags;
        laid->direction = direction;
        laid->fromOption = option;
        if (option) {
            laid->wrapMode = option->wrapMode();
            laid->optionFlags = option->flags();
            laid->designMetrics = option->useDesignMetrics();
        }
        laid->lineWidth = lineWidth;
        laid->boxHeight = boxHeight;
        // Each replacement below is one character for one, so line positions from the layout index
        // straight into this copy, while the key keeps the text as it was given.
        QString paragraph = text;
        for (QChar &c : paragraph) {
            if (c == u'\t' || c == QChar(ushort(0x9c)))
                laid->painterDraws = true;
            else if (c == u'\r')
                c = u' ';
            else if (c == u'\n')
                c = QChar::LineSeparator;
        }
        if (!laid->painterDraws) {
            QTextOption laidOption = option ? *option : QTextOption();
            laidOption.setTextDirection(direction);
            // Lines are laid out at the left and shifted when drawn; only justification must be
            // known here, because it changes the spacing inside a line.
            laidOption.setAlignment(flags & Qt::AlignJustify ? Qt::AlignJustify : Qt::AlignLeft);
            laid->layout.setText(paragraph);
            laid->layout.setFont(font);
            laid->layout.setTextOption(laidOption);
            // Keeps the shaped glyphs after endLayout(); without it part of the work would be
            // thrown away and done again on drawing.
            laid->layout.setCacheEnabled(true);
            const qreal leading = QFontMetricsF(font).leading();
            qreal height = -leading;
            laid->layout.beginLayout();
            for (QTextLine line = laid->layout.createLine(); line.isValid(); line = laid->layout.createLine()) {
                line.setLineWidth(lineWidth);
                height = std::ceil(height + leading);
                line.setPosition(QPointF(0, height));
                height += line.ascent() + line.descent();
                laid->width = std::max(laid->width, line.naturalTextWidth());
                // The line that reaches the foot is still kept: a box 30 high takes two of those
                // lines, the second ending at 33.4.
                if (height >= box.height())
                    break;
            }
            laid->layout.endLayout();
            laid->height = height;
            // The painter moves a right-aligned right-to-left line by the width of its trailing spaces.
            if ((flags & Qt::AlignRight) && direction != Qt::LeftToRight
                && !(laidOption.flags() & QTextOption::IncludeTrailingSpaces)) {
                for (int i = 0; i < laid->layout.lineCount(); ++i) {
                    const QTextLine line = laid->layout.lineAt(i);
                    if (line.textLength() > 0 && paragraph.at(line.textStart() + line.textLength() - 1).isSpace())
                        laid->painterDraws = true;
                }
            }
        }
        m_laid = std::move(laid);
        kept = m_laid.get();
    }
    if (kept->painterDraws)
        return false;

    // The offset is negative when the lines are higher than the box: 40 in a box of 30, centred,
    // starts at -5 and is clipped at both ends.
    qreal top = 0;
    if (flags & Qt::AlignBottom)
        top = box.height() - kept->height;
    else if (flags & Qt::AlignVCenter)
        top = (box.height() - kept->height) / 2;
    qreal start = 0;
    if (flags & Qt::AlignRight)
        start = box.width() - kept->width;
    else if (flags & Qt::AlignHCenter)
        start = (box.width() - kept->width) / 2;
    const bool clip = !box.contains(QRectF(box.x() + start, box.y() + top, kept->width, kept->height));
    if (clip) {
        painter.save();
        painter.setClipRect(box, Qt::IntersectClip);
    }
    for (int i = 0; i < kept->layout.lineCount(); ++i) {
        const QTextLine line = kept->layout.lineAt(i);
        qreal x = 0;
        // Lines are shifted by their own advance, so short and long ones align singly; the kept
        // width serves only the clip test.
        if (flags & Qt::AlignRight)
            x = box.width() - line.horizontalAdvance();
        else if (flags & Qt::AlignHCenter)
            x = (box.width() - line.horizontalAdvance()) / 2;
        line.draw(&painter, QPointF(box.x() + x, box.y() + top));
    }
    if (clip)
        painter.restore();
    return true;
}

#include "printing/layout/pos_pdf_text_shaper.h"

#include "printing/layout/pos_pdf_ink.h"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace {

Qt::Alignment qtPdfAlignOf(PosPdfAlign align)
{
    switch (align) {
    case PosPdfAlign::Left:
        return Qt::AlignLeft | Qt::AlignAbsolute;
    case PosPdfAlign::Center:
        return Qt::AlignHCenter;
    case PosPdfAlign::Right:
        return Qt::AlignRight | Qt::AlignAbsolute;
    }
    return Qt::AlignLeft | Qt::AlignAbsolute;
}

// A blank a line may end after; a no-break space is none.
bool isPdfBreakBlank(QChar c)
{
    return c.isSpace() && c != QChar(QChar::Nbsp);
}

bool isPdfGroupComma(QChar c)
{
    return c == QLatin1Char(',') || c == QChar(0x066C);
}

// Lays the line out at the width, but ends it only after a blank: Qt would also break after a
// hyphen, a slash or the comma of "1,512,250". A word that does not fit a line of its own stays
// whole on a line as wide as the word, which the caller answers with smaller type; or, `inside`,
// where smaller type is no answer, it is broken where Qt breaks it (a hyphen first, else between
// two characters, never inside one), a figure after one of its group commas.
void breakPdfLineAtBlank(QTextLine &line, const QString &text, double width, bool inside)
{
    line.setLineWidth(width);
    const qsizetype start = line.textStart();
    const qsizetype end = start + line.textLength();
    if (end >= text.size() || end <= start || isPdfBreakBlank(text.at(end - 1)) || isPdfBreakBlank(text.at(end)))
        return;
    qsizetype cut = end;
    while (cut > start && !isPdfBreakBlank(text.at(cut - 1)))
        --cut;
    if (cut > start) {
        line.setNumColumns(int(cut - start), width);
        return;
    }
    if (inside) {
        // Inside a figure, after a group's comma: "999,999,|999", not "999,99|9".
        const auto inFigure = [&text](qsizetype at) { return text.at(at).isDigit() || isPdfGroupComma(text.at(at)); };
        if (!inFigure(end - 1) || !inFigure(end))
            return;
        for (cut = end; cut > start + 1 && inFigure(cut - 1); --cut)
            if (isPdfGroupComma(text.at(cut - 1)) && text.at(cut - 2).isDigit() && text.at(cut).isDigit()) {
                line.setNumColumns(int(cut - start), width);
                return;
            }
        return;
    }
    // One word from the start of the line: all of it, with the blanks after it.
    cut = end;
    while (cut < text.size() && !isPdfBreakBlank(text.at(cut)))
        ++cut;
    while (cut < text.size() && isPdfBreakBlank(text.at(cut)))
        if (text.at(cut++) == QChar::LineSeparator)
            break;
    // Qt still breaks at the width given, so the line gets the word's own width.
    const int columns = int(cut - start);
    line.setNumColumns(columns, 1e6);
    line.setNumColumns(columns, line.naturalTextWidth() + 1.0 / 64);
}

} // namespace

PosPdfTextShaper::PosPdfTextShaper(const PosPdfTextSpec &spec, QPaintDevice *device, double lineHeight, double width)
    : m_spec(spec)
    , m_device(device)
    , m_lineHeight(lineHeight)
    , m_width(width)
{
}

PosPdfShapedText PosPdfTextShaper::shape(const QString &text, const PosPdfTextStyle &style, bool inside) const
{
    PosPdfShapedText out;
    out.text = text;
    const QFont font = style.font();
    // The font's own line box, or less where the document sets its lines closer.
    const auto lineBox = [&](double own) { return m_lineHeight > 0 ? std::min(own, m_lineHeight * style.fontSize) : own; };
    out.layout = std::make_shared<QTextLayout>(text, font, m_device);
    QTextOption option;
    option.setTextDirection(m_spec.direction);
    option.setAlignment(qtPdfAlignOf(m_spec.align));
    option.setWrapMode(inside ? QTextOption::WrapAtWordBoundaryOrAnywhere
                              : m_spec.shrinkToFit ? QTextOption::NoWrap : QTextOption::WordWrap);
    option.setUseDesignMetrics(true);
    out.layout->setTextOption(option);
    out.layout->setCacheEnabled(true);
    out.layout->beginLayout();
    for (;;) {
        QTextLine line = out.layout->createLine();
        if (!line.isValid())
            break;
        if (m_spec.shrinkToFit && !inside)
            line.setLineWidth(m_width);
        else
            breakPdfLineAtBlank(line, text, m_width, inside);
        const double own = line.ascent() + line.descent() + line.leading();
        const double box = lineBox(own);
        const double top = out.height - (own - box) / 2;
        line.setPosition(QPointF(0, top));
        if (out.lines == 0) {
            out.firstTop = top;
            out.firstOwn = own;
        }
        out.lastBottom = top + own;
        out.lastOwn = own;
        out.height += box;
        out.natural = std::max(out.natural, line.naturalTextWidth());
        ++out.lines;
    }
    out.layout->endLayout();
    if (out.lines == 0)
        out.height = lineBox(QFontMetricsF(font, m_device).height());
    return out;
}

PosPdfShapedText PosPdfTextShaper::cutToLines(PosPdfShapedText whole, const QString &text,
                                              const PosPdfTextStyle &style, bool inside, int most) const
{
    const QTextLine last = whole.layout->lineAt(most - 1);
    const qsizetype lineStart = last.textStart();
    QString kept = text.left(lineStart + last.textLength());
    for (;;) {
        while (kept.size() > lineStart && kept.back().isSpace())
            kept.chop(1);
        PosPdfShapedText cut = shape(kept + QChar(0x2026), style, inside);
        if (cut.lines <= most || kept.size() <= lineStart)
            return cut;
        qsizetype at = kept.size() - 1;
        while (at > lineStart && !isPdfBreakBlank(kept.at(at)))
            --at;
        if (at <= lineStart) {
            QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, kept);
            graphemes.setPosition(kept.size());
            at = std::max(lineStart, graphemes.toPreviousBoundary());
        }
        kept.truncate(at);
    }
}

bool PosPdfTextShaper::inkMayStandOut(const QString &text)
{
    for (const QChar c : text) {
        // Astral characters (emoji and their sequences), the joiner of a sequence and marks.
        if (c.isSurrogate() || c.unicode() == 0x200D)
            return true;
        const QChar::Category category = c.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
            || category == QChar::Mark_Enclosing)
            return true;
    }
    return false;
}

PosPdfTextShaper::InkFit PosPdfTextShaper::fitInk(PosPdfShapedText &text, double width, double shift, bool wider,
                                                  double fontSize)
{
    constexpr double epsilon = 0.001;
    InkFit fit{text.height, std::nullopt};
    // Letters without marks keep their ink inside the font's own line box and within a tenth of
    // their size at the sides: where the lines stand in their own boxes (not set closer), reading
    // the glyphs' outlines, most of a document's cost, can change nothing for them.
    const bool ownBoxes = text.firstTop >= -epsilon && text.lastBottom <= text.height + epsilon;
    if (!wider && ownBoxes && !inkMayStandOut(text.text))
        return fit;
    const double overhang = 1 + fontSize / 4;
    QRectF ink;
    for (int i = 0; i < text.lines; ++i) {
        const QRectF line = PosPdfInk::ofLine(text.layout->lineAt(i));
        if (!line.isNull())
            ink = ink.isNull() ? line : ink.united(line);
    }
    if (ink.isNull() && !wider)
        return fit;
    const double wantAbove = ink.isNull() ? 0 : text.firstTop - ink.top();
    const double wantBelow = ink.isNull() ? 0 : ink.bottom() - text.lastBottom;
    const double above = std::clamp(wantAbove, 0.0, text.firstOwn);
    const double below = std::clamp(wantBelow, 0.0, text.lastOwn);
    if (above > 0)
        for (int i = 0; i < text.lines; ++i) {
            QTextLine line = text.layout->lineAt(i);
            line.setPosition(line.position() + QPointF(0, above));
        }
    fit.height = text.height + above + below;
    const double left = wider ? 0 : -overhang;
    const double right = wider ? width : width + overhang;
    const bool cut = wider || wantAbove > above + epsilon || wantBelow > below + epsilon
                     || (!ink.isNull() && (ink.left() - shift < left - epsilon || ink.right() - shift > right + epsilon));
    if (cut)
        fit.clip = QRectF(QPointF(left, text.firstTop), QPointF(right, text.lastBottom + above + below));
    return fit;
}

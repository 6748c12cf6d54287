#pragma once

#include "printing/layout/pos_pdf_document.h"
#include "printing/layout/pos_pdf_laid_out.h"
#include "printing/layout/pos_pdf_layout_engine.h"

#include <QGlyphRun>
#include <QPainterPath>
#include <QRawFont>
#include <QRectF>
#include <QStringList>
#include <QTextLayout>

#include <algorithm>
#include <optional>

#include <vector>

// Where printed text would stand over something else: a line of glyphs wider than its text's box,
// or a box that leaves the box holding it (its table cell, its row, its column) or the page; and,
// from the glyphs' own outlines, ink that leaves its table cell or the paper or stands on another
// text's ink (marks stacked on a letter rise far out of its line).
namespace PrintInkCheck {

namespace detail {

inline QString inkName(const PosPdfLaidOut &node)
{
    if (node.kind == PosPdfKind::Text)
        return QStringLiteral("\"") + node.text.left(24) + QStringLiteral("\"");
    const QStringList texts = node.texts();
    return QStringLiteral("a box of \"") + texts.join(QLatin1Char(' ')).left(24) + QStringLiteral("\"");
}

// Qt places glyphs in 1/64 points.
inline bool inkWithin(const QRectF &inner, double left, double right)
{
    constexpr double slack = 1.0 / 64 + 0.001;
    return inner.left() >= left - slack && inner.right() <= right + slack;
}

inline void collectInkEscapes(const PosPdfLaidOut &node, double left, double right, QStringList &out)
{
    if (!inkWithin(node.rect, left, right))
        out << QStringLiteral("%1 spans %2..%3 outside %4..%5")
                   .arg(inkName(node))
                   .arg(node.rect.left(), 0, 'f', 2)
                   .arg(node.rect.right(), 0, 'f', 2)
                   .arg(left, 0, 'f', 2)
                   .arg(right, 0, 'f', 2);
    // What a text's clip cuts off is not printed.
    const std::optional<QRectF> clip = node.clipRect();
    if (node.kind == PosPdfKind::Text)
        for (QRectF line : node.lineRects()) {
            if (clip && line.width() > 0)
                line = line.intersected(QRectF(clip->left(), line.top(), clip->width(), line.height()));
            if (line.width() > 0 && !inkWithin(line, node.rect.left(), node.rect.right()))
                out << QStringLiteral("a line of %1 spans %2..%3 outside its box %4..%5")
                           .arg(inkName(node))
                           .arg(line.left(), 0, 'f', 2)
                           .arg(line.right(), 0, 'f', 2)
                           .arg(node.rect.left(), 0, 'f', 2)
                           .arg(node.rect.right(), 0, 'f', 2);
        }
    for (const PosPdfLaidOut &child : node.children)
        collectInkEscapes(child, node.rect.left(), node.rect.right(), out);
}

} // namespace detail

// Each glyph's ink as drawn: the bounds of its outline, cut by the text's clip, in the tree's frame.
inline QList<QRectF> glyphInk(const PosPdfLaidOut &text)
{
    QList<QRectF> out;
    if (text.kind != PosPdfKind::Text || !text.paint || !text.paint->textLayout)
        return out;
    const QPointF origin(text.rect.left() - text.lineShift(), text.rect.top());
    const std::optional<QRectF> clip = text.clipRect();
    for (const QGlyphRun &run : text.paint->textLayout->glyphRuns()) {
        const QRawFont font = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> at = run.positions();
        for (qsizetype i = 0; i < glyphs.size() && i < at.size(); ++i) {
            QRectF ink = font.pathForGlyph(glyphs[i]).boundingRect().translated(at[i] + origin);
            if (clip)
                ink = ink.intersected(*clip);
            if (ink.width() > 0 && ink.height() > 0)
                out << ink;
        }
    }
    return out;
}

inline QString inkRectText(const QRectF &r)
{
    return QStringLiteral("%1..%2 x %3..%4")
        .arg(r.left(), 0, 'f', 2)
        .arg(r.right(), 0, 'f', 2)
        .arg(r.top(), 0, 'f', 2)
        .arg(r.bottom(), 0, 'f', 2);
}

namespace detail {

inline void collectGlyphEscapes(const PosPdfLaidOut &node, std::optional<QRectF> cell, const QRectF &paper,
                                QStringList &out)
{
    if (node.kind == PosPdfKind::TableCell)
        cell = node.rect;
    constexpr double slack = 1.0 / 64 + 0.001;
    for (const QRectF &ink : glyphInk(node)) {
        if (cell && !cell->adjusted(-slack, -slack, slack, slack).contains(ink)) {
            out << QStringLiteral("ink of %1 at %2 leaves its cell %3").arg(inkName(node), inkRectText(ink), inkRectText(*cell));
            return;
        }
        if (!paper.adjusted(-slack, -slack, slack, slack).contains(ink)) {
            out << QStringLiteral("ink of %1 at %2 leaves the paper %3").arg(inkName(node), inkRectText(ink), inkRectText(paper));
            return;
        }
    }
    for (const PosPdfLaidOut &child : node.children)
        collectGlyphEscapes(child, cell, paper, out);
}

} // namespace detail

// Ink of a glyph outside its table cell or off the paper (the page with its margins), as drawn.
inline QStringList inkEscapes(const PosPdfDocument &doc)
{
    const PosPdfPageFormat &f = doc.format();
    const PosPdfLaidOut &root = doc.laidOut();
    const QRectF paper(QPointF(-f.margins.left(), -f.margins.top()),
                       QPointF(doc.contentWidth() + f.margins.right(), root.rect.height() + f.margins.bottom()));
    QStringList out;
    detail::collectGlyphEscapes(root, std::nullopt, paper, out);
    return out;
}

// Pairs of texts whose glyphs' ink stands on each other's by more than a hair.
inline QStringList inkOverprints(const PosPdfLaidOut &root)
{
    constexpr double hair = 0.25;
    struct Ink
    {
        const PosPdfLaidOut *text;
        QList<QRectF> glyphs;
        QRectF all;
    };
    std::vector<Ink> inks;
    for (const PosPdfLaidOut *t : root.findAll(PosPdfKind::Text)) {
        Ink ink{t, glyphInk(*t), QRectF()};
        for (const QRectF &g : ink.glyphs)
            ink.all = ink.all.isNull() ? g : ink.all.united(g);
        if (!ink.glyphs.isEmpty())
            inks.push_back(std::move(ink));
    }
    QStringList out;
    for (std::size_t i = 0; i < inks.size(); ++i)
        for (std::size_t j = i + 1; j < inks.size(); ++j) {
            if (!inks[i].all.intersects(inks[j].all))
                continue;
            const bool over = std::any_of(inks[i].glyphs.begin(), inks[i].glyphs.end(), [&](const QRectF &a) {
                return std::any_of(inks[j].glyphs.begin(), inks[j].glyphs.end(), [&](const QRectF &b) {
                    const QRectF both = a.intersected(b);
                    return both.width() > hair && both.height() > hair;
                });
            });
            if (over)
                out << QStringLiteral("ink of %1 on ink of %2").arg(detail::inkName(*inks[i].text), detail::inkName(*inks[j].text));
        }
    return out;
}

// Every escape of the laid-out tree across the page's content width; empty when all text stands
// inside its cell.
inline QStringList escapes(const PosPdfLaidOut &root, double contentWidth)
{
    QStringList out;
    detail::collectInkEscapes(root, 0, contentWidth, out);
    return out;
}

// Pairs of texts printed over each other: a line of one crossing a line of the other. Lines are
// taken at the middle half of their height, so the font boxes of closely set lines may touch.
inline QStringList overprints(const PosPdfLaidOut &root)
{
    struct Line
    {
        const PosPdfLaidOut *text;
        QRectF rect;
    };
    std::vector<Line> lines;
    for (const PosPdfLaidOut *t : root.findAll(PosPdfKind::Text)) {
        const std::optional<QRectF> clip = t->clipRect();
        for (QRectF r : t->lineRects()) {
            // What a text's clip cuts off is not printed.
            if (clip)
                r = r.intersected(QRectF(clip->left(), r.top(), clip->width(), r.height()));
            if (r.width() > 0)
                lines.push_back({t, r.adjusted(0, r.height() / 4, 0, -r.height() / 4)});
        }
    }
    QStringList out;
    for (std::size_t i = 0; i < lines.size(); ++i)
        for (std::size_t j = i + 1; j < lines.size(); ++j)
            if (lines[i].text != lines[j].text && lines[i].rect.intersects(lines[j].rect))
                out << detail::inkName(*lines[i].text) + QStringLiteral(" over ") + detail::inkName(*lines[j].text);
    return out;
}

// Texts laid out smaller than `floor`, in a document none of whose styles is below it.
inline QStringList belowFloor(const PosPdfLaidOut &root, double floor)
{
    QStringList out;
    for (const PosPdfLaidOut *t : root.findAll(PosPdfKind::Text))
        if (t->style.fontSize < floor - 0.001 && !t->text.trimmed().isEmpty())
            out << detail::inkName(*t) + QStringLiteral(" at ") + QString::number(t->style.fontSize);
    return out;
}

// All that makes a laid-out document unfit for paper: text leaving its cell or the page, texts over
// each other, text below the readable floor. Empty when the paper reads cleanly.
inline QStringList faults(const PosPdfLaidOut &root, double contentWidth)
{
    return escapes(root, contentWidth) + overprints(root) + belowFloor(root, PosPdfLayoutEngine::readableFloorPt);
}

// The same for a laid-out document, with every glyph's ink kept in its cell, on the paper and off
// other texts' ink.
inline QStringList faults(const PosPdfDocument &doc)
{
    return faults(doc.laidOut(), doc.contentWidth()) + inkEscapes(doc) + inkOverprints(doc.laidOut());
}

} // namespace PrintInkCheck

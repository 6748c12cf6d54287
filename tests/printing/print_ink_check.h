#pragma once

#include "printing/layout/pos_pdf_laid_out.h"
#include "printing/layout/pos_pdf_layout_engine.h"

#include <QRectF>
#include <QStringList>

#include <vector>

// Where printed text would stand over something else: a line of glyphs wider than its text's box,
// or a box that leaves the box holding it (its table cell, its row, its column) or the page.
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
    if (node.kind == PosPdfKind::Text)
        for (const QRectF &line : node.lineRects())
            if (line.width() > 0 && !inkWithin(line, node.rect.left(), node.rect.right()))
                out << QStringLiteral("a line of %1 spans %2..%3 outside its box %4..%5")
                           .arg(inkName(node))
                           .arg(line.left(), 0, 'f', 2)
                           .arg(line.right(), 0, 'f', 2)
                           .arg(node.rect.left(), 0, 'f', 2)
                           .arg(node.rect.right(), 0, 'f', 2);
    for (const PosPdfLaidOut &child : node.children)
        collectInkEscapes(child, node.rect.left(), node.rect.right(), out);
}

} // namespace detail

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
    for (const PosPdfLaidOut *t : root.findAll(PosPdfKind::Text))
        for (const QRectF &r : t->lineRects())
            if (r.width() > 0)
                lines.push_back({t, r.adjusted(0, r.height() / 4, 0, -r.height() / 4)});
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

} // namespace PrintInkCheck

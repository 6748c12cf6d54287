/*
 * Searches, moves and reads the tree of measured elements. The searches by kind, by text and for
 * all texts go through one recursive walk that takes a test. The readers of a single text node
 * return an empty or zero result for other kinds and for text without paint data; otherwise they
 * turn the stored layout, whose lines were aligned at `layoutWidth`, into lines and places in the
 * content area.
 */
#include "printing/layout/pos_pdf_laid_out.h"

#include <QTextLayout>

namespace {

// The pointers go straight into the tree, so they hold only until a `children` vector on the way
// changes.
void collectPdfNodes(const PosPdfLaidOut &node, const std::function<bool(const PosPdfLaidOut &)> &match,
                     std::vector<const PosPdfLaidOut *> &out)
{
    if (match(node))
        out.push_back(&node);
    for (const PosPdfLaidOut &child : node.children)
        collectPdfNodes(child, match, out);
}

} // namespace

std::vector<const PosPdfLaidOut *> PosPdfLaidOut::findAll(std::optional<PosPdfKind> kind) const
{
    return findAll([kind](const PosPdfLaidOut &n) { return !kind || n.kind == *kind; });
}

std::vector<const PosPdfLaidOut *> PosPdfLaidOut::findAll(const std::function<bool(const PosPdfLaidOut &)> &match) const
{
    std::vector<const PosPdfLaidOut *> out;
    collectPdfNodes(*this, match, out);
    return out;
}

const PosPdfLaidOut *PosPdfLaidOut::findText(const QString &wanted) const
{
    const auto found = findAll([&wanted](const PosPdfLaidOut &n) { return n.kind == PosPdfKind::Text && n.text == wanted; });
    return found.empty() ? nullptr : found.front();
}

QStringList PosPdfLaidOut::texts() const
{
    QStringList out;
    for (const PosPdfLaidOut *n : findAll(PosPdfKind::Text))
        out << n->text;
    return out;
}

void PosPdfLaidOut::translate(QPointF offset)
{
    rect.translate(offset);
    for (PosPdfLaidOut &child : children)
        child.translate(offset);
}

double PosPdfLaidOut::lineShift() const
{
    if (kind != PosPdfKind::Text || !paint)
        return 0;
    // A box 80 wide whose lines were aligned at 200 with a fraction of 0.5 gives 60, which
    // `lineRects` takes off again.
    return (paint->layoutWidth - rect.width()) * posPdfAlignFraction(align);
}

std::optional<QRectF> PosPdfLaidOut::clipRect() const
{
    if (kind != PosPdfKind::Text || !paint || !paint->clip)
        return std::nullopt;
    // The clip is stored relative to the box, so `translate` need not touch the shared paint data.
    return paint->clip->translated(rect.topLeft());
}

QStringList PosPdfLaidOut::lines() const
{
    QStringList out;
    if (kind != PosPdfKind::Text || !paint || !paint->textLayout)
        return out;
    const QString shaped = paint->textLayout->text();
    for (int i = 0; i < paint->textLayout->lineCount(); ++i) {
        const QTextLine line = paint->textLayout->lineAt(i);
        QString part = shaped.mid(line.textStart(), line.textLength());
        part.replace(QChar::LineSeparator, QLatin1Char('\n'));
        // A line feed at the end counts as a space and goes too.
        while (!part.isEmpty() && part.back().isSpace())
            part.chop(1);
        out << part;
    }
    return out;
}

QList<QRectF> PosPdfLaidOut::lineRects() const
{
    QList<QRectF> out;
    if (kind != PosPdfKind::Text || !paint || !paint->textLayout)
        return out;
    const QPointF origin(rect.left() - lineShift(), rect.top());
    for (int i = 0; i < paint->textLayout->lineCount(); ++i) {
        // The natural width may add the last glyph's overhang, which Qt leaves out when it aligns.
        const QTextLine line = paint->textLayout->lineAt(i);
        QRectF rect = line.naturalTextRect();
        rect.setWidth(line.horizontalAdvance());
        out << rect.translated(origin);
    }
    return out;
}

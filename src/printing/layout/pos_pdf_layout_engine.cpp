/*
 * Turns a tree of elements into a tree of placed rectangles by recursion. `measure` picks the
 * method for a node's spec; a least and a greatest width pass down, and the sizes of the finished
 * children come back up to their parent. A node is built with its corner at (0, 0), and placing it
 * in its parent moves its whole subtree. The methods change no member, which lets a row measure a
 * child again at another width when the first result does not fit.
 */
#include "printing/layout/pos_pdf_layout_engine.h"

#include "printing/layout/pos_pdf_text_shaper.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

// The least width wins when the two limits cross: 9 between 10 and 8 gives 10, where `std::clamp`
// would be undefined.
double clampPdfWidth(double value, double lo, double hi)
{
    return std::max(lo, std::min(value, std::max(lo, hi)));
}

PosPdfLaidOut pdfLeaf(PosPdfKind kind, QSizeF size)
{
    PosPdfLaidOut n;
    n.kind = kind;
    n.rect = QRectF(QPointF(0, 0), size);
    return n;
}

// The offset counts from the parent's corner, which must still be at (0, 0): the child is not
// corrected for a parent that has already been moved.
void placePdfChild(PosPdfLaidOut &parent, PosPdfLaidOut child, QPointF at)
{
    child.translate(at);
    parent.children.push_back(std::move(child));
}

} // namespace

PosPdfLayoutEngine::PosPdfLayoutEngine(QPaintDevice *device, double lineHeight)
    : m_device(device)
    , m_lineHeight(std::max(0.0, lineHeight))
{
}

PosPdfLaidOut PosPdfLayoutEngine::measure(const PosPdfNode &node, double minWidth, double maxWidth) const
{
    // The order matters: the least width is settled first, then the greatest is raised to it.
    // Padding or borders wider than the room give negative widths, which become 0 here, so the
    // methods below can rely on 0 <= minWidth <= maxWidth.
    minWidth = std::max(0.0, minWidth);
    maxWidth = std::max(minWidth, maxWidth);
    if (!node)
        return pdfLeaf(PosPdfKind::Gap, QSizeF(minWidth, 0));
    const PosPdfSpec &spec = node->spec();
    if (const auto *s = std::get_if<PosPdfTextSpec>(&spec))
        return measureText(*s, minWidth, maxWidth);
    if (const auto *s = std::get_if<PosPdfRowSpec>(&spec))
        return measureRow(*s, minWidth, maxWidth);
    if (const auto *s = std::get_if<PosPdfColumnSpec>(&spec))
        return measureColumn(*s, minWidth, maxWidth);
    if (const auto *s = std::get_if<PosPdfTableSpec>(&spec))
        return measureTable(*s, maxWidth);
    if (const auto *s = std::get_if<PosPdfBoxSpec>(&spec))
        return measureBox(*s, minWidth, maxWidth);
    if (const auto *s = std::get_if<PosPdfImageSpec>(&spec))
        return measureImage(*s, minWidth, maxWidth);
    if (const auto *s = std::get_if<PosPdfGapSpec>(&spec))
        return pdfLeaf(PosPdfKind::Gap, QSizeF(clampPdfWidth(s->size.width(), minWidth, maxWidth), s->size.height()));
    if (const auto *s = std::get_if<PosPdfDividerSpec>(&spec)) {
        PosPdfLaidOut n = pdfLeaf(PosPdfKind::Divider, QSizeF(maxWidth, s->bandHeight));
        n.paint = std::make_shared<PosPdfLaidOut::Paint>();
        n.paint->lineWidth = s->thickness;
        n.paint->color = s->color;
        return n;
    }
    if (const auto *s = std::get_if<PosPdfPaddingSpec>(&spec)) {
        // The insets come off both limits and are added back to the child's size. Insets of 10 in
        // a room of 8 leave the child 0, and the padding then comes out at least 10 wide, beyond
        // its room.
        const QMarginsF m = s->insets;
        const double h = m.left() + m.right();
        PosPdfLaidOut child = measure(s->child, minWidth - h, maxWidth - h);
        PosPdfLaidOut n = pdfLeaf(PosPdfKind::Padding, QSizeF(child.rect.width() + h, child.rect.height() + m.top() + m.bottom()));
        placePdfChild(n, std::move(child), QPointF(m.left(), m.top()));
        return n;
    }
    // The last kind left: a spec type added without a branch above makes `std::get` throw here.
    const auto &flex = std::get<PosPdfFlexibleSpec>(spec);
    PosPdfLaidOut child = measure(flex.child, maxWidth, maxWidth);
    PosPdfLaidOut n = pdfLeaf(PosPdfKind::Flexible, child.rect.size());
    placePdfChild(n, std::move(child), QPointF(0, 0));
    return n;
}

PosPdfLaidOut PosPdfLayoutEngine::measureText(const PosPdfTextSpec &spec, double minWidth, double maxWidth) const
{
    PosPdfLaidOut n;
    n.kind = PosPdfKind::Text;
    n.style = spec.style;
    n.align = spec.align;
    n.direction = spec.direction;

    QString shaped = spec.text;
    // QTextLayout breaks lines at a line separator, not at a line feed. The swap is one character
    // for one, so positions in the shaped text match those in the original.
    shaped.replace(QLatin1Char('\n'), QChar::LineSeparator);
    const PosPdfTextShaper shaper(spec, m_device, m_lineHeight, maxWidth);
    // The thousandth absorbs rounding. A room of 0 never counts as too wide, so text there keeps
    // its size and is not broken inside.
    const auto tooWide = [maxWidth](const PosPdfShapedText &s) { return s.natural > maxWidth + 0.001 && maxWidth > 0; };

    PosPdfShapedText result = shaper.shape(shaped, n.style, false);
    // A line wider than the room holds a word that cannot be broken: smaller type, but never below
    // the readable floor (nor below the text's own size). The font engine draws whole sizes (72 dpi:
    // a pixel is a point), so the nearest whole size to the proportional one is tried, then one
    // smaller at a time until the line fits.
    const double smallest = std::min(n.style.fontSize, readableFloorPt);
    // Text of 12 pt that is 100 wide in a room of 80 is tried at 10 (9.6 rounded). If it is still
    // 83 wide, the proportion gives 10 again, so the size is forced to 9. Without that step the
    // loop would not end.
    while (tooWide(result) && n.style.fontSize > smallest) {
        const double drawn = std::round(n.style.fontSize);
        double next = std::round(n.style.fontSize * maxWidth / result.natural);
        if (next >= drawn)
            next = drawn - 1;
        n.style = n.style.withSize(std::max(next, smallest));
        result = shaper.shape(shaped, n.style, false);
    }
    // At the floor the word is broken inside, so nothing is drawn beyond the room. One grapheme
    // still wider than the room (emoji joined into one, a wide letter in a column a few points
    // wide) is cut at the room's edge below.
    bool inside = false;
    if (tooWide(result)) {
        inside = true;
        result = shaper.shape(shaped, n.style, true);
    }
    n.text = spec.text;
    // The node then carries the cut text, so searches in the tree find what is printed, with line
    // feeds in place of separators.
    if (result.lines > mostLinesPerText) {
        result = shaper.cutToLines(std::move(result), shaped, n.style, inside, mostLinesPerText);
        n.text = result.text;
        n.text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    }
    n.lineCount = result.lines;
    // Rounded up to a thousandth so that the box is not narrower than its text: 41.2341 becomes
    // 41.235.
    const double width = clampPdfWidth(std::ceil(result.natural * 1000) / 1000, minWidth, maxWidth);
    // The third argument is the distance `lineShift` will return for this node, since the lines
    // are aligned at `maxWidth` but painted into `width`.
    const PosPdfTextShaper::InkFit ink = PosPdfTextShaper::fitInk(
        result, width, (maxWidth - width) * posPdfAlignFraction(spec.align), tooWide(result), n.style.fontSize);
    n.rect = QRectF(0, 0, width, ink.height);
    n.paint = std::make_shared<PosPdfLaidOut::Paint>();
    n.paint->textLayout = std::move(result.layout);
    n.paint->layoutWidth = maxWidth;
    n.paint->color = spec.style.color;
    n.paint->clip = ink.clip;
    return n;
}

// Children are measured alone, those too wide for the row are measured again, and flexible ones
// get the width left. Positions come last, as they depend on the final widths and the tallest
// child.
PosPdfLaidOut PosPdfLayoutEngine::measureRow(const PosPdfRowSpec &spec, double minWidth, double maxWidth) const
{
    const std::size_t count = spec.children.size();
    std::vector<PosPdfLaidOut> parts(count);
    // What each child asks for on its own: a flexible one, its content's width.
    std::vector<double> natural(count, 0);
    std::vector<bool> isFlexible(count, false);
    int flexTotal = 0;
    double used = 0;
    double wanted = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const PosPdfNode &child = spec.children[i];
        if (child && std::holds_alternative<PosPdfFlexibleSpec>(child->spec())) {
            const PosPdfFlexibleSpec &flex = std::get<PosPdfFlexibleSpec>(child->spec());
            flexTotal += flex.flex;
            isFlexible[i] = true;
            // The content is measured without its flexible wrapper, which would ask for the whole
            // row.
            natural[i] = measure(flex.child, 0, maxWidth).rect.width();
        } else {
            parts[i] = measure(child, 0, maxWidth);
            natural[i] = parts[i].rect.width();
            used += natural[i];
        }
        wanted += natural[i];
    }
    if (wanted > maxWidth + 0.001 && spec.options.stackWhenShort && count > 1)
        return stackRow(spec, parts, isFlexible, maxWidth);
    if (wanted > maxWidth + 0.001 && spec.options.shrinkTogether && flexTotal == 0)
        if (std::optional<PosPdfLaidOut> together = shrinkRowTogether(spec, minWidth, maxWidth, used))
            return std::move(*together);
    if (wanted > maxWidth + 0.001) {
        // Too wide: the narrow children keep their width and the wide ones share the rest, so a
        // long name wraps beside a short label instead of pushing it off the line. A flexible child
        // takes part with what its content asks for, so a wide neighbour never leaves it nothing
        // (a caption drawn over its amount); it gets what the others leave below.
        std::vector<std::size_t> order(count);
        for (std::size_t i = 0; i < count; ++i)
            order[i] = i;
        // Going from narrow to wide lets what a narrow child leaves over pass to the wider ones.
        // Widths of 20, 50 and 90 in a room of 120 get shares of 40, 50 and 50: the first two keep
        // their width and the third is measured again at 50.
        std::stable_sort(order.begin(), order.end(), [&natural](std::size_t a, std::size_t b) { return natural[a] < natural[b]; });
        double left = maxWidth;
        std::size_t remaining = count;
        used = 0;
        for (std::size_t i : order) {
            const double share = left / double(remaining--);
            // Its room is taken out of `left` but not added to `used`, so the flexible pass finds
            // it again in `rest`.
            if (isFlexible[i]) {
                left -= std::min(natural[i], share);
                continue;
            }
            if (parts[i].rect.width() > share)
                parts[i] = measure(spec.children[i], 0, share);
            left -= parts[i].rect.width();
            used += parts[i].rect.width();
        }
    }
    if (flexTotal > 0) {
        const double rest = std::max(0.0, maxWidth - used);
        for (std::size_t i = 0; i < count; ++i) {
            const PosPdfNode &child = spec.children[i];
            if (!child || !std::holds_alternative<PosPdfFlexibleSpec>(child->spec()))
                continue;
            const double w = rest * std::get<PosPdfFlexibleSpec>(child->spec()).flex / flexTotal;
            parts[i] = measure(child, w, w);
            used += parts[i].rect.width();
        }
    }

    const double width = (flexTotal > 0 || spec.options.fullWidth) ? maxWidth : clampPdfWidth(used, minWidth, maxWidth);
    double height = 0;
    for (const PosPdfLaidOut &p : parts)
        height = std::max(height, p.rect.height());

    const double free = std::max(0.0, width - used);
    double offset = 0;
    double between = 0;
    switch (spec.options.main) {
    case PosPdfMainAlign::Start:
        break;
    case PosPdfMainAlign::End:
        offset = free;
        break;
    case PosPdfMainAlign::Center:
        offset = free / 2;
        break;
    case PosPdfMainAlign::SpaceBetween:
        if (count > 1)
            between = free / double(count - 1);
        break;
    }

    PosPdfLaidOut n = pdfLeaf(PosPdfKind::Row, QSizeF(width, height));
    n.direction = spec.options.direction;
    const bool rtl = spec.options.direction == Qt::RightToLeft;
    const double cross = posPdfAlignFraction(spec.options.cross);
    // From the right, `x` is the next child's right edge, so the width comes off before placing:
    // in a row of 200 a first child of 50 lands at 150.
    double x = rtl ? width - offset : offset;
    for (PosPdfLaidOut &p : parts) {
        const double w = p.rect.width();
        const double y = (height - p.rect.height()) * cross;
        if (rtl) {
            x -= w;
            placePdfChild(n, std::move(p), QPointF(x, y));
            x -= between;
        } else {
            placePdfChild(n, std::move(p), QPointF(x, y));
            x += w + between;
        }
    }
    return n;
}

// Lowers the largest type size among the direct text children a whole size at a time and scales
// the other texts in proportion. Children of other kinds stay as they are but count towards the
// width.
std::optional<PosPdfLaidOut> PosPdfLayoutEngine::shrinkRowTogether(const PosPdfRowSpec &spec, double minWidth,
                                                                   double maxWidth, double used) const
{
    double largest = 0;
    for (const PosPdfNode &child : spec.children)
        if (const auto *text = child ? std::get_if<PosPdfTextSpec>(&child->spec()) : nullptr)
            largest = std::max(largest, text->style.fontSize);
    if (largest <= 0 || used <= 0)
        return std::nullopt;
    PosPdfRowSpec scaled = spec;
    // The option is switched off because the last step calls `measureRow`, which would otherwise
    // come back here without end for a row still too wide at the floor.
    scaled.options.shrinkTogether = false;
    // Whole sizes, as a text alone is set (the font engine draws whole sizes).
    for (double size = std::min(std::round(largest * maxWidth / used), std::round(largest) - 1);; --size) {
        const bool atFloor = size <= std::min(largest, readableFloorPt);
        double width = 0;
        for (std::size_t i = 0; i < spec.children.size(); ++i) {
            const PosPdfNode &child = spec.children[i];
            if (const auto *text = child ? std::get_if<PosPdfTextSpec>(&child->spec()) : nullptr) {
                PosPdfTextSpec smaller = *text;
                const double own = text->style.fontSize;
                // Scaled from the text's own size on each pass, so rounding does not pile up: at
                // size 10 for a largest of 12, a text of 8 becomes 7 (6.67 rounded). No text goes
                // below the floor, or below its own size if that is smaller.
                smaller.style = text->style.withSize(std::max(std::round(own * size / largest), std::min(own, readableFloorPt)));
                scaled.children[i] = std::make_shared<const PosPdfElement>(std::move(smaller));
            }
            width += measure(scaled.children[i], 0, maxWidth).rect.width();
        }
        // At the floor the texts share the line as any row's children do, broken inside if need be.
        if (width <= maxWidth + 0.001 || atFloor)
            return measureRow(scaled, minWidth, maxWidth);
    }
}

// The fixed parts were measured with the whole width as their limit, so they are moved in as they
// are, which leaves `parts` used up for the caller.
PosPdfLaidOut PosPdfLayoutEngine::stackRow(const PosPdfRowSpec &spec, std::vector<PosPdfLaidOut> &parts,
                                           const std::vector<bool> &isFlexible, double maxWidth) const
{
    const std::size_t count = spec.children.size();
    const bool rtl = spec.options.direction == Qt::RightToLeft;
    PosPdfLaidOut n = pdfLeaf(PosPdfKind::Row, QSizeF(maxWidth, 0));
    n.direction = spec.options.direction;
    double y = 0;
    for (std::size_t k = 0; k < count; ++k) {
        // From the right: a right-to-left row's first child, a left-to-right row's last.
        const std::size_t i = rtl ? k : count - 1 - k;
        PosPdfLaidOut part = isFlexible[i] ? measure(spec.children[i], maxWidth, maxWidth) : std::move(parts[i]);
        // Each child keeps the side it had in the row: the start side's first, the end side's last.
        const bool atRight = rtl ? i == 0 : i + 1 == count;
        const bool atLeft = rtl ? i + 1 == count : i == 0;
        const double spare = maxWidth - part.rect.width();
        // In a left-to-right row 100 wide with three children of 40, the last comes on top at 60,
        // the middle one at 30 and the first at the bottom at 0.
        const double x = atRight ? spare : atLeft ? 0 : spare / 2;
        const double h = part.rect.height();
        placePdfChild(n, std::move(part), QPointF(x, y));
        y += h;
    }
    n.rect.setHeight(y);
    return n;
}

// Children are measured first and placed afterwards, since the column's own width, which centring
// and right alignment need, follows from the widest child unless they are stretched.
PosPdfLaidOut PosPdfLayoutEngine::measureColumn(const PosPdfColumnSpec &spec, double minWidth, double maxWidth) const
{
    const bool stretch = spec.cross == PosPdfCrossAlign::Stretch;
    std::vector<PosPdfLaidOut> parts;
    parts.reserve(spec.children.size());
    double widest = 0;
    for (const PosPdfNode &child : spec.children) {
        parts.push_back(stretch ? measure(child, maxWidth, maxWidth) : measure(child, 0, maxWidth));
        widest = std::max(widest, parts.back().rect.width());
    }
    const double width = stretch ? maxWidth : clampPdfWidth(widest, minWidth, maxWidth);
    double factor = 0;
    if (spec.cross == PosPdfCrossAlign::Center)
        factor = 0.5;
    else if (spec.cross == PosPdfCrossAlign::Right)
        factor = 1;

    PosPdfLaidOut n = pdfLeaf(PosPdfKind::Column, QSizeF(width, 0));
    n.keepTogether = spec.keepTogether;
    double y = 0;
    for (PosPdfLaidOut &p : parts) {
        const double h = p.rect.height();
        const double x = (width - p.rect.width()) * factor;
        placePdfChild(n, std::move(p), QPointF(x, y));
        y += h;
    }
    n.rect.setHeight(y);
    return n;
}

PosPdfLaidOut PosPdfLayoutEngine::measureTable(const PosPdfTableSpec &spec, double maxWidth) const
{
    const PosPdfTableOptions &o = spec.options;
    std::size_t columns = o.columnWidths.size();
    for (const auto &row : spec.rows)
        columns = std::max(columns, row.size());
    // Weights are relative; a column without a positive one counts 1.
    std::vector<double> weights(columns, 1.0);
    double weightSum = 0;
    for (std::size_t c = 0; c < columns; ++c) {
        if (c < o.columnWidths.size() && o.columnWidths[c] > 0)
            weights[c] = o.columnWidths[c];
        weightSum += weights[c];
    }
    const double b = std::max(0.0, o.borderWidth);
    // One rule stands before each column and one after the last. A table of 100 with rules of 1
    // and weights 1, 1, 2 has 96 to share: columns of 24, 24 and 48, with left edges at 1, 26 and
    // 51. From right to left the first column starts at 75.
    const double inner = std::max(0.0, maxWidth - b * double(columns + 1));
    const bool rtl = o.direction == Qt::RightToLeft;

    // Left edge and width of every column, in the table's own frame.
    std::vector<double> colX(columns);
    std::vector<double> colW(columns);
    double x = b;
    for (std::size_t c = 0; c < columns; ++c) {
        colW[c] = weightSum > 0 ? inner * weights[c] / weightSum : 0;
        colX[c] = rtl ? maxWidth - x - colW[c] : x;
        x += colW[c] + b;
    }

    const QMarginsF pad = o.cellPadding;
    PosPdfLaidOut table = pdfLeaf(PosPdfKind::Table, QSizeF(maxWidth, 0));
    table.paint = std::make_shared<PosPdfLaidOut::Paint>();
    table.paint->lineWidth = b;
    table.paint->color = o.borderColor;
    double rowTop = b;
    table.paint->ruleYs.push_back(0);
    for (const auto &row : spec.rows) {
        std::vector<PosPdfLaidOut> cells(columns);
        double rowHeight = 0;
        for (std::size_t c = 0; c < columns; ++c) {
            const double room = std::max(0.0, colW[c] - pad.left() - pad.right());
            cells[c] = measure(c < row.size() ? row[c] : PosPdfNode(), 0, room);
            rowHeight = std::max(rowHeight, cells[c].rect.height() + pad.top() + pad.bottom());
        }
        PosPdfLaidOut rowNode = pdfLeaf(PosPdfKind::TableRow, QSizeF(maxWidth, rowHeight));
        for (std::size_t c = 0; c < columns; ++c) {
            PosPdfLaidOut cell = pdfLeaf(PosPdfKind::TableCell, QSizeF(colW[c], rowHeight));
            const PosPdfAlign a = c < o.columnAlign.size() ? o.columnAlign[c] : PosPdfAlign::Left;
            const double room = std::max(0.0, colW[c] - pad.left() - pad.right());
            const double innerHeight = rowHeight - pad.top() - pad.bottom();
            const QPointF at(pad.left() + (room - cells[c].rect.width()) * posPdfAlignFraction(a),
                             pad.top() + (innerHeight - cells[c].rect.height()) * posPdfAlignFraction(o.cellVAlign));
            placePdfChild(cell, std::move(cells[c]), at);
            placePdfChild(rowNode, std::move(cell), QPointF(colX[c], 0));
        }
        placePdfChild(table, std::move(rowNode), QPointF(0, rowTop));
        rowTop += rowHeight;
        // Recorded between the two additions, as rules are kept by their top edge. Rules of 1
        // around rows of 10 and 20 stand at 0, 11 and 32, and the table is 33 high.
        table.paint->ruleYs.push_back(rowTop);
        rowTop += b;
    }
    table.rect.setHeight(spec.rows.empty() ? 0 : rowTop);
    if (spec.rows.empty())
        table.paint->ruleYs.clear();
    // Vertical rules: the left edge of every rule, from left to right.
    double rx = 0;
    table.paint->ruleXs.push_back(0);
    for (std::size_t c = 0; c < columns; ++c) {
        rx += b + colW[c];
        table.paint->ruleXs.push_back(rx);
    }
    // Mirrored with the rule's own thickness taken off, so each value is still a left edge: 0, 25,
    // 50 and 99 in a width of 100 become 99, 74, 49 and 0, now in falling order.
    if (rtl)
        for (double &edge : table.paint->ruleXs)
            edge = maxWidth - edge - b;
    return table;
}

PosPdfLaidOut PosPdfLayoutEngine::measureBox(const PosPdfBoxSpec &spec, double minWidth, double maxWidth) const
{
    const PosPdfBoxOptions &o = spec.options;
    const double b = std::max(0.0, o.borderWidth);
    PosPdfLaidOut child;
    double width = 0;
    // The border lies inside the width. With a width set, the child may be narrower and is aligned
    // in the room left; without one, the box wraps the child.
    if (o.width || o.fullWidth) {
        width = o.width ? clampPdfWidth(*o.width, minWidth, maxWidth) : maxWidth;
        child = measure(spec.child, 0, width - 2 * b);
    } else {
        child = measure(spec.child, minWidth - 2 * b, maxWidth - 2 * b);
        width = child.rect.width() + 2 * b;
    }
    const double height = o.height ? std::max(0.0, *o.height) : child.rect.height() + 2 * b;

    PosPdfLaidOut n = pdfLeaf(PosPdfKind::Box, QSizeF(width, height));
    // Without a border `paint` stays null, so code that reads a box must test it.
    if (b > 0) {
        n.paint = std::make_shared<PosPdfLaidOut::Paint>();
        n.paint->lineWidth = b;
        n.paint->color = o.borderColor;
    }
    if (spec.child) {
        const QPointF at(b + (width - 2 * b - child.rect.width()) * posPdfAlignFraction(o.align),
                         b + (height - 2 * b - child.rect.height()) * posPdfAlignFraction(o.valign));
        placePdfChild(n, std::move(child), at);
    }
    return n;
}

PosPdfLaidOut PosPdfLayoutEngine::measureImage(const PosPdfImageSpec &spec, double minWidth, double maxWidth) const
{
    // The square shrinks to the room: a side of 80 in a room of 50 takes 50 by 50. A least width
    // above the side widens the node but not the square.
    const double side = std::min(spec.side, maxWidth);
    PosPdfLaidOut n = pdfLeaf(PosPdfKind::Image, QSizeF(clampPdfWidth(side, minWidth, maxWidth), side));
    n.paint = std::make_shared<PosPdfLaidOut::Paint>();
    if (spec.image.isNull() || side <= 0)
        return n;
    // An image of 200 by 100 in a side of 50 becomes 50 by 25 and is centred, 12.5 from the top.
    QSizeF fitted = QSizeF(spec.image.size()).scaled(QSizeF(side, side), Qt::KeepAspectRatio);
    n.paint->image = spec.image;
    n.paint->imageRect = QRectF(QPointF((n.rect.width() - fitted.width()) / 2, (side - fitted.height()) / 2), fitted);
    return n;
}

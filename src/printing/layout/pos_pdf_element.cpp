/*
 * Builds the immutable elements of a document. The functions pack their arguments into the spec of
 * one kind, and a single helper wraps it in a shared const element; align() gets there by way of
 * box(). Child lists and images are moved in, and the sizes of gaps, dividers and images are
 * raised to zero when negative.
 */
#include "printing/layout/pos_pdf_element.h"

namespace {

PosPdfNode makePdfNode(PosPdfSpec spec)
{
    return std::make_shared<const PosPdfElement>(std::move(spec));
}

} // namespace

PosPdfNode PosPdf::text(const QString &text, const PosPdfTextStyle &style, PosPdfAlign align,
                        Qt::LayoutDirection direction)
{
    return makePdfNode(PosPdfTextSpec{text, style, align, direction});
}

PosPdfNode PosPdf::fittedText(const QString &text, const PosPdfTextStyle &style, PosPdfAlign align,
                              Qt::LayoutDirection direction)
{
    // The last value sets shrinkToFit, the only difference from text().
    return makePdfNode(PosPdfTextSpec{text, style, align, direction, true});
}

PosPdfNode PosPdf::row(std::vector<PosPdfNode> children, PosPdfRowOptions options)
{
    return makePdfNode(PosPdfRowSpec{std::move(children), options});
}

PosPdfNode PosPdf::column(std::vector<PosPdfNode> children, PosPdfCrossAlign cross)
{
    return makePdfNode(PosPdfColumnSpec{std::move(children), cross});
}

PosPdfNode PosPdf::keepTogether(std::vector<PosPdfNode> children, PosPdfCrossAlign cross)
{
    // The last value sets keepTogether, the flag that separates this from a plain column.
    return makePdfNode(PosPdfColumnSpec{std::move(children), cross, true});
}

PosPdfNode PosPdf::flexible(PosPdfNode child, int flex)
{
    // A share of zero or less counts as one, so the shares of a row never add up to zero: 0 and 3
    // become 1 and 3.
    return makePdfNode(PosPdfFlexibleSpec{std::move(child), flex > 0 ? flex : 1});
}

PosPdfNode PosPdf::table(std::vector<std::vector<PosPdfNode>> rows, PosPdfTableOptions options)
{
    return makePdfNode(PosPdfTableSpec{std::move(rows), std::move(options)});
}

PosPdfNode PosPdf::gap(double width, double height)
{
    // gap(-4, 10) is 0 wide and 10 high.
    return makePdfNode(PosPdfGapSpec{QSizeF(qMax(0.0, width), qMax(0.0, height))});
}

PosPdfNode PosPdf::divider(double thickness, double bandHeight, QColor color)
{
    return makePdfNode(PosPdfDividerSpec{qMax(0.0, thickness), qMax(0.0, bandHeight), color});
}

PosPdfNode PosPdf::padding(QMarginsF insets, PosPdfNode child)
{
    return makePdfNode(PosPdfPaddingSpec{insets, std::move(child)});
}

PosPdfNode PosPdf::box(PosPdfNode child, PosPdfBoxOptions options)
{
    return makePdfNode(PosPdfBoxSpec{std::move(child), options});
}

PosPdfNode PosPdf::align(PosPdfNode child, PosPdfAlign align)
{
    // The full width gives the child room to move sideways, and Top replaces the vertical centring
    // that is a box's default.
    PosPdfBoxOptions options;
    options.fullWidth = true;
    options.align = align;
    options.valign = PosPdfVAlign::Top;
    return box(std::move(child), options);
}

PosPdfNode PosPdf::image(QImage image, double side)
{
    return makePdfNode(PosPdfImageSpec{std::move(image), qMax(0.0, side)});
}

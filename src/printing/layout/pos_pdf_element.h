#pragma once

#include "printing/layout/pos_pdf_style.h"

#include <QImage>
#include <QMarginsF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>
#include <variant>
#include <vector>

class PosPdfElement;
// Elements are immutable once built and may be shared by several parents or documents.
using PosPdfNode = std::shared_ptr<const PosPdfElement>;

enum class PosPdfMainAlign { Start, End, Center, SpaceBetween };

struct PosPdfRowOptions
{
    // Left to right: the first child at the left; right to left: at the right.
    Qt::LayoutDirection direction = Qt::LeftToRight;
    PosPdfMainAlign main = PosPdfMainAlign::Start;
    PosPdfVAlign cross = PosPdfVAlign::Center;
    // As wide as the space given, else as narrow as the children (a flexible child always makes it full).
    bool fullWidth = false;
    // Children that do not fit side by side at their own widths stand one under the other instead
    // of sharing the line, each at its own side, the one at the right on top (the order a reader
    // of right-to-left paper meets them).
    bool stackWhenShort = false;
    // Text children that do not fit side by side are set smaller together, one size for all, down
    // to the readable floor (an amount and its currency sign), before they share the line.
    bool shrinkTogether = false;
};

enum class PosPdfCrossAlign { Left, Center, Right, Stretch };

struct PosPdfBoxOptions
{
    std::optional<double> width;
    std::optional<double> height;
    // Without a width: the full width given when set, else as wide as the child.
    bool fullWidth = false;
    PosPdfAlign align = PosPdfAlign::Center;
    PosPdfVAlign valign = PosPdfVAlign::Center;
    double borderWidth = 0;
    QColor borderColor = Qt::black;
};

struct PosPdfTableOptions
{
    // Relative widths; the table always takes the full width given.
    std::vector<double> columnWidths;
    // Placement of a cell's content in its column; missing entries are Left.
    std::vector<PosPdfAlign> columnAlign;
    PosPdfVAlign cellVAlign = PosPdfVAlign::Center;
    double borderWidth = 0;
    QColor borderColor = Qt::black;
    QMarginsF cellPadding;
    // Right to left puts the first column at the right.
    Qt::LayoutDirection direction = Qt::LeftToRight;
};

struct PosPdfTextSpec
{
    QString text;
    PosPdfTextStyle style;
    PosPdfAlign align = PosPdfAlign::Left;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    // Kept on one line: when wider than the room it gets, drawn smaller until it fits.
    bool shrinkToFit = false;
};
struct PosPdfRowSpec
{
    std::vector<PosPdfNode> children;
    PosPdfRowOptions options;
};
struct PosPdfColumnSpec
{
    std::vector<PosPdfNode> children;
    PosPdfCrossAlign cross = PosPdfCrossAlign::Left;
    // No page break between the children (nor inside them) unless the column is taller than a page.
    bool keepTogether = false;
};
struct PosPdfTableSpec
{
    std::vector<std::vector<PosPdfNode>> rows;
    PosPdfTableOptions options;
};
struct PosPdfGapSpec
{
    QSizeF size;
};
struct PosPdfDividerSpec
{
    double thickness = 1;
    double bandHeight = 1;
    QColor color = Qt::black;
};
struct PosPdfPaddingSpec
{
    QMarginsF insets;
    PosPdfNode child;
};
struct PosPdfBoxSpec
{
    PosPdfNode child; // may be empty
    PosPdfBoxOptions options;
};
struct PosPdfImageSpec
{
    QImage image;
    double side = 0;
};
struct PosPdfFlexibleSpec
{
    PosPdfNode child;
    int flex = 1;
};

using PosPdfSpec = std::variant<PosPdfTextSpec, PosPdfRowSpec, PosPdfColumnSpec, PosPdfTableSpec, PosPdfGapSpec,
                                PosPdfDividerSpec, PosPdfPaddingSpec, PosPdfBoxSpec, PosPdfImageSpec, PosPdfFlexibleSpec>;

class PosPdfElement
{
public:
    explicit PosPdfElement(PosPdfSpec spec)
        : m_spec(std::move(spec))
    {
    }
    const PosPdfSpec &spec() const { return m_spec; }

private:
    PosPdfSpec m_spec;
};

// The elements a document is built from. Nothing is measured here; PosPdfDocument measures the
// whole tree against the page, then paints it.
namespace PosPdf {

// Plain text (never markup), wrapped at the blanks between words at the width it gets; a word is
// never broken (not at a hyphen, nor at the comma of a figure): where one is wider than that width
// the whole text is drawn smaller until it fits, down to the readable floor, where the word is
// broken inside instead. A no-break space (U+00A0) joins two words into one. The alignment is
// visual; the direction is the paragraph's base direction for the bidi algorithm. The text is as
// high as its ink (marks stacked on a letter), within a line more above and below; what does not
// fit that, or one grapheme wider than the width at the floor, is cut at the edge. At most
// PosPdfLayoutEngine::mostLinesPerText lines, the last ending in an ellipsis where it is cut.
PosPdfNode text(const QString &text, const PosPdfTextStyle &style, PosPdfAlign align = PosPdfAlign::Left,
                Qt::LayoutDirection direction = Qt::LeftToRight);
// One line that is never broken (a figure in a narrow column): smaller type where the room is short.
PosPdfNode fittedText(const QString &text, const PosPdfTextStyle &style, PosPdfAlign align = PosPdfAlign::Left,
                      Qt::LayoutDirection direction = Qt::LeftToRight);
PosPdfNode row(std::vector<PosPdfNode> children, PosPdfRowOptions options = {});
// Children stacked from the top; a page may break between them.
PosPdfNode column(std::vector<PosPdfNode> children, PosPdfCrossAlign cross = PosPdfCrossAlign::Left);
// A column that goes to the next page whole rather than be divided (one taller than a page is
// still cut where the page ends).
PosPdfNode keepTogether(std::vector<PosPdfNode> children, PosPdfCrossAlign cross = PosPdfCrossAlign::Stretch);
// A row child that takes what its fixed siblings leave, shared by flex.
PosPdfNode flexible(PosPdfNode child, int flex = 1);
// A page may break between rows; a missing cell is empty.
PosPdfNode table(std::vector<std::vector<PosPdfNode>> rows, PosPdfTableOptions options);
// An empty box.
PosPdfNode gap(double width, double height);
// A rule `thickness` thick across the full width, centred in a band `bandHeight` high.
PosPdfNode divider(double thickness, double bandHeight, QColor color = Qt::black);
PosPdfNode padding(QMarginsF insets, PosPdfNode child);
PosPdfNode box(PosPdfNode child, PosPdfBoxOptions options);
// The child placed at the left, centre or right of the full width.
PosPdfNode align(PosPdfNode child, PosPdfAlign align);
// The image fitted inside a square of the given side (aspect ratio kept) and centred in it.
PosPdfNode image(QImage image, double side);

} // namespace PosPdf

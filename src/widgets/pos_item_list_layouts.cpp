/*
 * Places child items by the available width, either as a grid of equal tiles or as two panes that
 * stack when space is short. In both layouts a single arrange() does the measuring and the
 * placing: heightForWidth() runs it with apply off, setGeometry() with apply on, so the reported
 * height and the real placement follow the same arithmetic. The shared base class owns the items
 * and invalidates the layout when the list changes. Empty items, such as hidden widgets, take no
 * space.
 */
#include "widgets/pos_item_list_layouts.h"

#include "theme/pos_metrics.h"

#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <cmath>

// With width 500, at most 4 columns and a minimum of 150, 500 / 4 = 125 is too narrow and 500 / 3
// = 166.7 fits, so the answer is 3. Gaps are not counted here, so the final tile can be a little
// narrower than minTile.
int PosLayoutColumns::count(double width, int maxColumns, double minTile)
{
    // At least one column, which also keeps the divisions here and in tileWidth() away from zero.
    int columns = std::max(1, maxColumns);
    while (columns > 1 && width / columns < minTile)
        --columns;
    return columns;
}

// Negative when the gaps alone exceed the width; arrange() clamps that to 0.
double PosLayoutColumns::tileWidth(double width, int columns, double gap)
{
    return (width - (columns - 1) * gap) / columns;
}

QString posLayoutWhole(double value)
{
    return QString::number(qint64(std::llround(value)));
}

// ---- PosItemListLayout ----

PosItemListLayout::PosItemListLayout(QWidget *parent)
    : QLayout(parent)
{
    // The arrange() methods below fill the whole rectangle they are given and do not subtract
    // margins.
    setContentsMargins(PosPadding::none);
}

PosItemListLayout::~PosItemListLayout()
{
    // Deletes the layout items; a widget behind an item belongs to its parent widget and stays.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void PosItemListLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    invalidate();
}

QLayoutItem *PosItemListLayout::itemAt(int index) const
{
    // Gives null past the end, which is how Qt's walks over a layout know to stop.
    return m_items.value(index);
}

QLayoutItem *PosItemListLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

QSize PosItemListLayout::oneLineSize(int spacing) const
{
    int width = 0;
    int height = 0;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // Spacing goes in only once some width has been added: hints of 40 and 60 with spacing 8
        // give 108.
        width += (width > 0 ? spacing : 0) + hint.width();
        height = std::max(height, hint.height());
    }
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

// ---- PosColumnRuleLayout ----

PosColumnRuleLayout::PosColumnRuleLayout(int maxColumns, double minTile, int gap, QWidget *parent)
    : PosItemListLayout(parent)
    , m_maxColumns(maxColumns)
    , m_minTile(minTile)
    , m_gap(gap)
{
}

int PosColumnRuleLayout::heightForWidth(int width) const
{
    // With apply off, arrange() writes no member and moves no item, so casting away const changes
    // nothing.
    return const_cast<PosColumnRuleLayout *>(this)->arrange(QRect(0, 0, width, 0), false);
}

QSize PosColumnRuleLayout::minimumSize() const
{
    // Zero width lets the parent shrink freely. The height is the one needed at the width of a
    // single tile.
    return QSize(0, heightForWidth(int(m_minTile)));
}

QSize PosColumnRuleLayout::sizeHint() const
{
    // Room for all columns with their gaps: 3 columns of 150 with gap 10 ask for 470.
    const int width = int(m_minTile * m_maxColumns + (m_maxColumns - 1) * m_gap);
    return QSize(width, heightForWidth(width));
}

void PosColumnRuleLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int PosColumnRuleLayout::arrange(const QRect &rect, bool apply)
{
    const double width = rect.width();
    const int columns = PosLayoutColumns::count(width, m_maxColumns, m_minTile);
    const double tile = std::max(0.0, PosLayoutColumns::tileWidth(width, columns, m_gap));
    if (apply) {
        m_columns = columns;
        m_tileWidth = tile;
    }
    // Empty items are dropped before cells are handed out, so they leave no hole in the grid.
    QList<QLayoutItem *> shown;
    for (QLayoutItem *item : std::as_const(m_items))
        if (!item->isEmpty())
            shown.append(item);
    int y = rect.y();
    for (qsizetype start = 0; start < shown.size(); start += columns) {
        int rowHeight = 0;
        const qsizetype end = std::min(shown.size(), start + columns);
        for (qsizetype i = start; i < end; ++i) {
            QLayoutItem *item = shown[i];
            const int h = item->hasHeightForWidth() ? item->heightForWidth(int(tile)) : item->sizeHint().height();
            rowHeight = std::max(rowHeight, h);
        }
        if (apply) {
            for (qsizetype i = start; i < end; ++i) {
                const int column = int(i - start);
                // Both edges are rounded from the exact position, so errors do not add up. Width
                // 310 with 3 columns and gap 10 gives tiles of 97, 96 and 97, the last ending
                // exactly at 310.
                const int left = rect.x() + int(std::lround(column * (tile + m_gap)));
                const int right = rect.x() + int(std::lround(column * (tile + m_gap) + tile));
                const QRect box(left, y, right - left, rowHeight);
                // Mirrors the box inside the rectangle for right-to-left, putting the first tile
                // at the right edge.
                shown[i]->setGeometry(QStyle::visualRect(parentWidget() ? parentWidget()->layoutDirection()
                                                                        : Qt::LeftToRight,
                                                         rect, box));
            }
        }
        // No gap follows the last row.
        y += rowHeight + (end < shown.size() ? m_gap : 0);
    }
    return y - rect.y();
}

// ---- PosTwoPaneLayout ----

PosTwoPaneLayout::PosTwoPaneLayout(int threshold, int leadingParts, int totalParts, int gap, bool leftToRight,
                                   QWidget *parent)
    : PosItemListLayout(parent)
    , m_threshold(threshold)
    , m_leadingParts(leadingParts)
    , m_totalParts(totalParts)
    , m_gap(gap)
    , m_leftToRight(leftToRight)
{
}

int PosTwoPaneLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize PosTwoPaneLayout::minimumSize() const
{
    return QSize(0, 0);
}

QSize PosTwoPaneLayout::sizeHint() const
{
    return QSize(m_threshold, heightForWidth(m_threshold));
}

void PosTwoPaneLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
    // Reported after the panes are placed, and only on a change. The flag starts true, so a first
    // narrow geometry calls back and a first wide one does not. It is updated before the call, so
    // sideBySide() already agrees inside the callback.
    const bool side = sideBySideAt(rect.width());
    if (side != m_sideBySide) {
        m_sideBySide = side;
        if (m_onArrangement)
            m_onArrangement(side);
    }
}

int PosTwoPaneLayout::arrange(const QRect &rect, bool apply) const
{
    auto heightOf = [](QLayoutItem *item, int width) {
        if (!item || item->isEmpty())
            return 0;
        return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
    };
    // Null when fewer than two items were added; items after the second are not placed.
    QLayoutItem *first = m_items.value(0);
    QLayoutItem *second = m_items.value(1);
    const int width = rect.width();
    if (sideBySideAt(width)) {
        // Rounded down, with the remainder going to the second pane: width 1001, gap 20 and 3 of 5
        // parts give 588 and 393.
        const int leading = int(std::floor(double(m_leadingParts) * (width - m_gap) / m_totalParts));
        const int trailing = width - m_gap - leading;
        const int height = std::max(heightOf(first, leading), heightOf(second, trailing));
        if (apply) {
            QRect a(rect.x(), rect.y(), leading, height);
            QRect b(rect.x() + leading + m_gap, rect.y(), trailing, height);
            if (!m_leftToRight && parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft) {
                a = QStyle::visualRect(Qt::RightToLeft, rect, a);
                b = QStyle::visualRect(Qt::RightToLeft, rect, b);
            }
            // Each pane keeps its own height at the top instead of stretching to the taller one.
            if (first)
                first->setGeometry(QRect(a.topLeft(), QSize(a.width(), heightOf(first, leading))));
            if (second)
                second->setGeometry(QRect(b.topLeft(), QSize(b.width(), heightOf(second, trailing))));
        }
        return height;
    }
    const int h1 = heightOf(first, width);
    const int h2 = heightOf(second, width);
    // The gap needs two visible panes: heights 120 and 0 with gap 16 give 120, not 136.
    const int gap = h1 > 0 && h2 > 0 ? m_gap : 0;
    if (apply) {
        if (first)
            first->setGeometry(QRect(rect.x(), rect.y(), width, h1));
        if (second)
            second->setGeometry(QRect(rect.x(), rect.y() + h1 + gap, width, h2));
    }
    return h1 + gap + h2;
}

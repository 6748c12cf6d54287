/*
 * Breaks a list of layout items into lines and mirrors them for right-to-left parents. One routine
 * both measures and places: heightForWidth runs it dry on a rectangle without height, and
 * setGeometry runs it again to move the items. Because both share the same breaking rules, the
 * height asked for matches the lines placed at that width.
 */
#include "widgets/pos_flow_layout.h"

#include <QList>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <utility>

PosFlowLayout::PosFlowLayout(QWidget *parent, int horizontalSpacing, int verticalSpacing)
    : PosItemListLayout(parent)
    , m_hSpacing(horizontalSpacing)
    , m_vSpacing(verticalSpacing)
{
}

int PosFlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize PosFlowLayout::minimumSize() const
{
    // Room for the largest single item is enough, since the others can wrap below it;
    // heightForWidth accounts for the extra lines.
    QSize size;
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize PosFlowLayout::sizeHint() const
{
    // One line holding every item.
    return oneLineSize(m_hSpacing);
}

void PosFlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

void PosFlowLayout::setCentred(bool centred)
{
    if (centred == m_centred)
        return;
    m_centred = centred;
    invalidate();
}

// Places the items line by line from the leading edge (or centred); gives the height used.
int PosFlowLayout::arrange(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const Qt::LayoutDirection direction = parentWidget() ? parentWidget()->layoutDirection() : Qt::LeftToRight;
    int x = 0;
    int y = 0;
    int lineHeight = 0;
    // The current line's items and their logical boxes, placed once the line is complete.
    QList<std::pair<QLayoutItem *, QRect>> line;
    const auto placeLine = [&] {
        if (!apply || line.isEmpty())
            return;
        // QRect::right() is the last pixel inside, hence the + 1: with area.left() at 10, a last
        // box starting at 58 and 40 wide gives 97 + 1 - 10 = 88, so a width of 100 shifts the line
        // by 6.
        const int used = line.last().second.right() + 1 - area.left();
        const int shift = m_centred ? std::max(0, (area.width() - used) / 2) : 0;
        for (const auto &[item, logical] : std::as_const(line))
            item->setGeometry(QStyle::visualRect(direction, area, logical.translated(shift, 0)));
        line.clear();
    };
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        QSize hint = item->sizeHint().boundedTo(item->maximumSize());
        hint.setWidth(std::min(hint.width(), std::max(0, area.width())));
        // The first item of a line never wraps, however wide. At width 100 and spacing 8, items of
        // 40 and 52 end exactly at 100 and share a line; 40 and 53 do not.
        if (x > 0 && x + hint.width() > area.width()) {
            placeLine();
            x = 0;
            y += lineHeight + m_vSpacing;
            lineHeight = 0;
        }
        if (apply)
            line.append({item, QRect(area.left() + x, area.top() + y, hint.width(), hint.height())});
        x += hint.width() + m_hSpacing;
        lineHeight = std::max(lineHeight, hint.height());
    }
    // No wrap follows the last line, so it is placed here.
    placeLine();
    const QMargins m = contentsMargins();
    return y + lineHeight + m.top() + m.bottom();
}

/*
 * Lays its non-empty items out on one line or stacked, depending on whether their hints fit the
 * width. arrange() does both the measuring and the placing: heightForWidth() runs it without
 * touching the items, setGeometry() runs it to move them, so both reach the same decision for the
 * same width.
 */
#include "widgets/pos_spread_row_layout.h"

#include <QStyle>
#include <QWidget>

#include <algorithm>

PosSpreadRowLayout::PosSpreadRowLayout(QWidget *parent, int spacing)
    : PosItemListLayout(parent)
    , m_spacing(spacing)
{
}

int PosSpreadRowLayout::heightForWidth(int width) const
{
    // The height passed is 0 because the result depends on the width alone.
    return arrange(QRect(0, 0, width, 0), false);
}

QSize PosSpreadRowLayout::minimumSize() const
{
    // The items one under the other.
    QSize size;
    for (const QLayoutItem *item : m_items)
        if (!item->isEmpty())
            size = size.expandedTo(item->sizeHint());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize PosSpreadRowLayout::sizeHint() const
{
    return oneLineSize(m_spacing);
}

void PosSpreadRowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

// Places the items on one line when they fit, else on one line each; gives the height used.
int PosSpreadRowLayout::arrange(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const Qt::LayoutDirection direction = parentWidget() ? parentWidget()->layoutDirection() : Qt::LeftToRight;
    QList<QLayoutItem *> shown;
    int together = 0;
    int lineHeight = 0;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        shown << item;
        together += (together > 0 ? m_spacing : 0) + item->sizeHint().width();
        lineHeight = std::max(lineHeight, item->sizeHint().height());
    }
    // Hints of 100 and 60 with spacing 8 need 168: a width of 168 inside the margins keeps one
    // line, 167 stacks them.
    const bool oneLine = together <= area.width();
    int y = 0;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        // An item wider than the area is narrowed to it, and a negative area width counts as 0.
        const QSize hint = shown.at(i)->sizeHint().boundedTo(QSize(std::max(0, area.width()), QWIDGETSIZE_MAX));
        const int top = oneLine ? (lineHeight - hint.height()) / 2 : y;
        y += hint.height() + m_spacing;
        if (apply) {
            const int x = i > 0 ? area.width() - hint.width() : 0;
            const QRect logical(area.left() + x, area.top() + top, hint.width(), hint.height());
            shown.at(i)->setGeometry(QStyle::visualRect(direction, area, logical));
        }
    }
    // Each stacked item adds a spacing, so the last is taken off: heights 20 and 30 give 66 - 8 =
    // 58.
    const int used = shown.isEmpty() ? 0 : oneLine ? lineHeight : y - m_spacing;
    const QMargins m = contentsMargins();
    return used + m.top() + m.bottom();
}

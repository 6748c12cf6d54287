#include "widgets/pos_flow_layout.h"

#include <QStyle>
#include <QWidget>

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

// Places the items line by line from the leading edge; gives the height used.
int PosFlowLayout::arrange(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const Qt::LayoutDirection direction = parentWidget() ? parentWidget()->layoutDirection() : Qt::LeftToRight;
    int x = 0;
    int y = 0;
    int lineHeight = 0;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        QSize hint = item->sizeHint().boundedTo(item->maximumSize());
        hint.setWidth(std::min(hint.width(), std::max(0, area.width())));
        if (x > 0 && x + hint.width() > area.width()) {
            x = 0;
            y += lineHeight + m_vSpacing;
            lineHeight = 0;
        }
        if (apply) {
            const QRect logical(area.left() + x, area.top() + y, hint.width(), hint.height());
            item->setGeometry(QStyle::visualRect(direction, area, logical));
        }
        x += hint.width() + m_hSpacing;
        lineHeight = std::max(lineHeight, hint.height());
    }
    const QMargins m = contentsMargins();
    return y + lineHeight + m.top() + m.bottom();
}

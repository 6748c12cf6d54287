/*
 * Builds Qt box layouts from a list of entries. Each LayoutItem wraps its argument in a function
 * that acts on a layout, and nothing runs until build or attachTo creates one and fill applies the
 * entries in list order.
 */
#include "theme/pos_layouting.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>

namespace PosLayouting {

namespace {

template<typename Box>
Box *fill(Box *layout, const std::vector<LayoutItem> &items)
{
    // Cleared before the entries run, so that a Margins entry can override it.
    layout->setContentsMargins(0, 0, 0, 0);
    for (const LayoutItem &item : items)
        item.addTo(layout);
    return layout;
}

} // namespace

LayoutItem::LayoutItem(QWidget *widget)
    : m_add([widget](QBoxLayout *layout) { layout->addWidget(widget); })
{
}

// Only the pointer is kept, and the parent layout takes ownership, so a description holding a
// ready-made layout can be built just once.
LayoutItem::LayoutItem(QLayout *child)
    : m_add([child](QBoxLayout *layout) { layout->addLayout(child); })
{
}

LayoutItem::LayoutItem(Item item)
    : m_add([item](QBoxLayout *layout) { layout->addWidget(item.widget, item.stretch, item.alignment); })
{
}

LayoutItem::LayoutItem(Stretch stretch)
    : m_add([stretch](QBoxLayout *layout) { layout->addStretch(stretch.factor); })
{
}

LayoutItem::LayoutItem(Space space)
    : m_add([space](QBoxLayout *layout) { layout->addSpacing(space.size); })
{
}

LayoutItem::LayoutItem(Spacing spacing)
    : m_add([spacing](QBoxLayout *layout) { layout->setSpacing(spacing.size); })
{
}

LayoutItem::LayoutItem(Margins margins)
    : m_add([margins](QBoxLayout *layout) { layout->setContentsMargins(margins.margins); })
{
}

// Nested layouts are built when their parent is, so that a description can be kept and reused.
LayoutItem::LayoutItem(const Column &column)
    : m_add([column](QBoxLayout *layout) { layout->addLayout(column.build()); })
{
}

// The row is captured by copy, since the one passed in is often a temporary.
LayoutItem::LayoutItem(const Row &row)
    : m_add([row](QBoxLayout *layout) { layout->addLayout(row.build()); })
{
}

QVBoxLayout *Column::build() const
{
    // Has no parent yet: the caller owns it until it is added to a layout or set on a widget.
    return fill(new QVBoxLayout, m_items);
}

QVBoxLayout *Column::attachTo(QWidget *widget) const
{
    return fill(new QVBoxLayout(widget), m_items);
}

QHBoxLayout *Row::build() const
{
    return fill(new QHBoxLayout, m_items);
}

QHBoxLayout *Row::attachTo(QWidget *widget) const
{
    return fill(new QHBoxLayout(widget), m_items);
}

} // namespace PosLayouting

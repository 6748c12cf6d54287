#pragma once

#include <QMargins>
#include <Qt>

#include <functional>
#include <initializer_list>
#include <vector>

class QBoxLayout;
class QHBoxLayout;
class QLayout;
class QVBoxLayout;
class QWidget;

// A small declarative way to build box layouts, so that the code reads like the structure it
// builds:
//
//   Column{Margins{PosPadding::dialog}, Spacing{PosSpace::medium},
//          Row{badge, Item{title, 1}, Item{close, 0, Qt::AlignTop}},
//          message, Stretch{}, actions}.attachTo(this);
//
// Margins are none unless given (what nested layouts have anyway); the spacing is the style's
// unless given.
namespace PosLayouting {

class Column;
class Row;

// The widget with a stretch factor and an alignment inside its row or column.
struct Item
{
    QWidget *widget;
    int stretch = 0;
    Qt::Alignment alignment = {};
};
// An expanding gap.
struct Stretch
{
    int factor = 1;
};
// A fixed gap, in place of the spacing.
struct Space
{
    int size;
};
// The gap between every two items.
struct Spacing
{
    int size;
};
struct Margins
{
    QMargins margins;
};

// One entry of a row or column.
class LayoutItem
{
public:
    LayoutItem(QWidget *widget);
    LayoutItem(QLayout *layout);
    LayoutItem(Item item);
    LayoutItem(Stretch stretch);
    LayoutItem(Space space);
    LayoutItem(Spacing spacing);
    LayoutItem(Margins margins);
    LayoutItem(const Column &column);
    LayoutItem(const Row &row);

    void addTo(QBoxLayout *layout) const { m_add(layout); }

private:
    std::function<void(QBoxLayout *)> m_add;
};

class Column
{
public:
    Column(std::initializer_list<LayoutItem> items)
        : m_items(items)
    {
    }
    // A new layout without a widget, to nest or to add by hand.
    QVBoxLayout *build() const;
    // Lays out the widget, which must not have a layout yet.
    QVBoxLayout *attachTo(QWidget *widget) const;

private:
    std::vector<LayoutItem> m_items;
};

class Row
{
public:
    Row(std::initializer_list<LayoutItem> items)
        : m_items(items)
    {
    }
    QHBoxLayout *build() const;
    QHBoxLayout *attachTo(QWidget *widget) const;

private:
    std::vector<LayoutItem> m_items;
};

} // namespace PosLayouting

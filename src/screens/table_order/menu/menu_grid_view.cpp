#include "screens/table_order/menu/menu_grid_view.h"

#include "screens/table_order/menu/menu_image_cache.h"

#include "theme/pos_layout.h"
#include "theme/pos_metrics.h"
#include "widgets/pos_finger_scroll.h"

#include <QScrollBar>
#include <QStyle>

MenuGridView::MenuGridView(MenuGridModel *model, QWidget *parent)
    : QListView(parent)
    , m_model(model)
    , m_delegate(new MenuTileDelegate(model->kind() == MenuGridModel::Kind::Items ? MenuTileDelegate::Look::Item
                                                                                   : MenuTileDelegate::Look::Category,
                                      this))
{
    setObjectName(model->kind() == MenuGridModel::Kind::Items ? QStringLiteral("menuItemGrid")
                                                              : QStringLiteral("menuCategoryGrid"));
    model->setParent(this);
    setModel(model);
    setItemDelegate(m_delegate);
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setWrapping(true);
    setFlow(QListView::LeftToRight);
    setUniformItemSizes(true);
    // The grid cells carry the gaps; a list spacing would push the last column to the next row.
    setSpacing(PosSpace::none);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    posEnableFingerScroll(this);
    connect(this, &QListView::clicked, this, [this](const QModelIndex &index) {
        emit tileTapped(index.data(MenuGridModel::IdRole).toLongLong(),
                        index.data(MenuGridModel::IndexRowRole).toInt());
    });
    // An image that arrived replaces its placeholder.
    connect(&MenuImageCache::instance(), &MenuImageCache::arrived, viewport(), [this] { viewport()->update(); });
}

void MenuGridView::switchScrollKey(qint64 key)
{
    m_scrollByKey.insert(m_scrollKey, verticalScrollBar()->value());
    m_scrollKey = key;
}

void MenuGridView::restoreScroll()
{
    verticalScrollBar()->setValue(m_scrollByKey.value(m_scrollKey, 0));
}

void MenuGridView::resizeEvent(QResizeEvent *event)
{
    relayoutTiles();
    QListView::resizeEvent(event);
}

void MenuGridView::showEvent(QShowEvent *event)
{
    relayoutTiles();
    QListView::showEvent(event);
}

void MenuGridView::relayoutTiles()
{
    const bool items = m_model->kind() == MenuGridModel::Kind::Items;
    const PosLayout layout = PosLayout::of(this);
    const int spacing = items ? PosSpace::small : PosSpace::snug;
    const QMarginsF page = layout.pagePadding();
    // The page margin at the sides and below, none above; half a spacing of each cell lies inside.
    setViewportMargins(qMax(0, int(page.left()) - spacing / 2), 0, qMax(0, int(page.right()) - spacing / 2),
                       qMax(0, int(page.bottom()) - spacing / 2));
    // QListView lays out within the largest viewport less a vertical scroll bar's room, so that
    // the bar showing up never reflows the grid; the columns must fit that width.
    const int scrollBarRoom = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
    const int available = qMax(1, maximumViewportSize().width() - scrollBarRoom - 1);
    m_columns = qMax(1, items ? layout.itemCrossAxisCount(available) : layout.categoryCrossAxisCount(available));
    const int cellWidth = available / m_columns;
    const int tileWidth = qMax(1, cellWidth - spacing);
    double aspect = 0;
    if (items)
        aspect = m_columns > 3 ? 0.92 : m_columns == 3 ? 0.88 : 0.82;
    else
        aspect = m_columns < 7 ? 1.08 : 1.05;
    const int tileHeight = qMax(1, int(tileWidth / aspect));
    m_delegate->setTileSize(QSize(tileWidth, tileHeight));
    if (gridSize() != QSize(cellWidth, tileHeight + spacing))
        setGridSize(QSize(cellWidth, tileHeight + spacing));
}

#include "moc_menu_grid_view.cpp"

#pragma once

#include "screens/table_order/menu/menu_grid_model.h"
#include "screens/table_order/menu/menu_tile_delegate.h"

#include <QHash>
#include <QListView>

// A menu grid: columns from the window's layout for the grid's width, tiles of a fixed aspect
// ratio, and one kept scroll position per key (the category grid, each open category). It takes
// no focus, so a scanner's keystrokes keep reaching the search field.
class MenuGridView : public QListView
{
    Q_OBJECT

public:
    MenuGridView(MenuGridModel *model, QWidget *parent = nullptr);

    MenuGridModel *gridModel() const { return m_model; }
    MenuTileDelegate *tileDelegate() const { return m_delegate; }
    int columns() const { return m_columns; }

    // Remembers the scroll position under the current key and shows the one kept for `key`.
    void switchScrollKey(qint64 key);
    void restoreScroll();

signals:
    // The model's id and the row in the index's list.
    void tileTapped(qint64 id, int indexRow);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void relayoutTiles();

    MenuGridModel *m_model;
    MenuTileDelegate *m_delegate;
    int m_columns = 1;
    qint64 m_scrollKey = -1;
    QHash<qint64, int> m_scrollByKey;
};

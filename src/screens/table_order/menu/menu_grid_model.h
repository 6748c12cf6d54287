#pragma once

#include "screens/table_order/menu/menu_browser_index.h"

#include <QAbstractListModel>

#include <functional>
#include <memory>

// The rows a menu grid shows (categories or items of one index), for a QListView in icon mode:
// a filter change resets the rows instead of rebuilding widgets.
class MenuGridModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum class Kind { Categories, Items };
    enum Role {
        IdRole = Qt::UserRole + 1,
        SubtitleRole,
        ImageAddressRole,
        IndexRowRole,
    };
    // The line under the name: a category's item count, an item's price.
    using SubtitleText = std::function<QString(Kind kind, int indexRow)>;

    MenuGridModel(Kind kind, SubtitleText subtitle, QObject *parent = nullptr);

    Kind kind() const { return m_kind; }
    void setIndex(std::shared_ptr<const MenuBrowserIndex> index);
    // Rows of the index's category or item list, in the order shown.
    void setRows(QList<int> rows);
    const QList<int> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &modelIndex, int role) const override;

private:
    Kind m_kind;
    SubtitleText m_subtitle;
    std::shared_ptr<const MenuBrowserIndex> m_index;
    QList<int> m_rows;
};

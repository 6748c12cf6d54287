/*
 * Shows a view the entries of a shared menu index through a list of row numbers, so filtering or
 * reordering changes only that list. A request goes from model row to index row to the category or
 * item there, as the kind decides. Call setIndex before setRows, because a new index empties the
 * rows.
 */
#include "screens/table_order/menu/menu_grid_model.h"

MenuGridModel::MenuGridModel(Kind kind, SubtitleText subtitle, QObject *parent)
    : QAbstractListModel(parent)
    , m_kind(kind)
    , m_subtitle(std::move(subtitle))
{
}

void MenuGridModel::setIndex(std::shared_ptr<const MenuBrowserIndex> index)
{
    beginResetModel();
    m_index = std::move(index);
    // The old numbers point into the previous index and could name other entries in the new one.
    m_rows.clear();
    endResetModel();
}

void MenuGridModel::setRows(QList<int> rows)
{
    // An unchanged list skips the reset, which would make the view start over.
    if (rows == m_rows)
        return;
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int MenuGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_index ? 0 : int(m_rows.size());
}

QVariant MenuGridModel::data(const QModelIndex &modelIndex, int role) const
{
    if (!m_index || !modelIndex.isValid() || modelIndex.row() >= m_rows.size())
        return {};
    const int indexRow = m_rows.at(modelIndex.row());
    const bool categories = m_kind == Kind::Categories;
    // setRows takes its numbers unchecked, so one past the end of the list gives an empty value
    // here.
    if (categories ? indexRow >= m_index->categories().size() : indexRow >= m_index->items().size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return categories ? m_index->categories().at(indexRow).name() : m_index->items().at(indexRow).name();
    case IdRole:
        return categories ? m_index->categories().at(indexRow).id() : m_index->items().at(indexRow).id();
    case SubtitleRole:
        return m_subtitle ? m_subtitle(m_kind, indexRow) : QString();
    case ImageAddressRole: {
        const std::optional<QString> &image =
            categories ? m_index->categories().at(indexRow).image() : m_index->items().at(indexRow).image();
        return image.value_or(QString());
    }
    case IndexRowRole:
        return indexRow;
    default:
        return {};
    }
}

#include "moc_menu_grid_model.cpp"

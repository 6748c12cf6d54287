#pragma once

#include "domain/view_models/pos_menu_category_view.h"
#include "domain/view_models/pos_menu_item_view.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// The loaded menu with what search needs computed once per load (lower-cased names, trimmed and
// lower-cased barcodes), and the browser's filters and lookups. Rows are indexes into the lists,
// which keep the server's order; every lookup takes the first match in that order.
class MenuBrowserIndex
{
public:
    MenuBrowserIndex() = default;
    MenuBrowserIndex(QList<PosMenuCategoryView> categories, QList<PosMenuItemView> items);

    const QList<PosMenuCategoryView> &categories() const { return m_categories; }
    const QList<PosMenuItemView> &items() const { return m_items; }
    int itemCountOfCategory(qint64 categoryId) const { return m_countByCategory.value(categoryId); }
    std::optional<PosMenuCategoryView> category(qint64 categoryId) const;
    // The item's name in this menu's language; empty when the menu does not hold it.
    QString itemName(qint64 itemId) const;

    // All categories for a blank query, else those whose name holds it (any letter case).
    QList<int> visibleCategoryRows(const QString &query) const;
    // With a category open: its items, filtered by name (and by barcode when scanning). With none
    // open and scanning on: the items of every category matching by name or barcode, none for a
    // blank query. Otherwise none (the category grid is shown).
    QList<int> visibleItemRows(const QString &query, std::optional<qint64> openCategoryId, bool scanning) const;

    // The first item whose trimmed barcode equals the code exactly (letter case counts).
    std::optional<int> findByExactBarcode(const QString &code) const;
    // The item of a scale label's PLU: an item whose barcode is the PLU itself wins over an earlier
    // one whose longer barcode only ends with it.
    std::optional<int> findByPlu(const QString &plu) const;

    // A scanned or typed code as it is matched: trimmed, Arabic-Indic and Persian digits as ASCII.
    static QString normalizedCode(const QString &text);

private:
    QList<PosMenuCategoryView> m_categories;
    QList<PosMenuItemView> m_items;
    QList<QString> m_categoryNamesLower;
    QList<QString> m_itemNamesLower;
    QList<QString> m_itemBarcodesTrimmed;  // empty: no barcode
    QList<QString> m_itemBarcodesLower;
    QHash<qint64, int> m_countByCategory;
};

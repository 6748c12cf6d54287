#pragma once

#include "domain/view_models/pos_menu_category_view.h"
#include "domain/view_models/pos_menu_item_view.h"
#include "screens/table_order/menu/menu_browser_index.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

struct TableOrderBootstrapData;

// The table-order screen's loaded menu and what it turns on (scanning, weights, the kitchen rule,
// the currency), and the menu browser's state: the category open (none: the category grid) and
// the search text. Plain state; the controller announces its changes.
class TableOrderMenuState
{
public:
    // A market counter never waits for the kitchen.
    explicit TableOrderMenuState(bool marketCounter);

    // Takes a load's menu; true when scanning, weights or the kitchen rule changed. The browser
    // keeps its state until a new index is set.
    bool take(const TableOrderBootstrapData &data);

    const QList<PosMenuCategoryView> &categories() const { return m_categories; }
    const QList<PosMenuItemView> &items() const { return m_items; }
    const QStringList &itemNotePresets() const { return m_itemNotePresets; }
    bool barcodeScanningEnabled() const { return m_barcodeScanningEnabled; }
    bool weightSellingEnabled() const { return m_weightSellingEnabled; }
    bool requiresKitchen() const { return m_requiresKitchen; }
    // The menu's currency in the interface language's form.
    const QString &currencyUnit() const { return m_currencyUnit; }
    // The menu's currency written in the interface language now.
    QString localizedCurrencyUnit() const;
    // True when the unit changed.
    bool setCurrencyUnit(const QString &unit);

    // The loaded menu with its search keys, made once per load.
    const std::shared_ptr<const MenuBrowserIndex> &menuIndex() const { return m_menuIndex; }
    std::optional<qint64> openCategoryId() const { return m_openCategoryId; }
    const QString &menuQuery() const { return m_menuQuery; }
    // A new index: the browser goes back to the categories with an empty search.
    void setIndex(std::shared_ptr<const MenuBrowserIndex> index);
    // Opening a category or going back to the grid empties the search.
    void setOpenCategory(std::optional<qint64> categoryId);
    // True when the search text changed.
    bool setMenuQuery(const QString &query);

private:
    const bool m_marketCounter;
    QList<PosMenuCategoryView> m_categories;
    QList<PosMenuItemView> m_items;
    QStringList m_itemNotePresets;
    QString m_currencyUnit = QStringLiteral("د.ع");
    // The menu's currency as the server gave it; the unit is its form in the interface language.
    QString m_menuCurrencySymbol = QStringLiteral("د.ع");
    QString m_menuCurrencyCode;
    bool m_barcodeScanningEnabled = false;
    bool m_weightSellingEnabled = false;
    bool m_requiresKitchen = true;
    std::shared_ptr<const MenuBrowserIndex> m_menuIndex = std::make_shared<const MenuBrowserIndex>();
    std::optional<qint64> m_openCategoryId;
    QString m_menuQuery;
};

/*
 * Holds the loaded menu, its settings and the browsing position as plain values, and tells its
 * caller through boolean results whether something changed. A load comes in through take(), while
 * the search index arrives separately through setIndex(), which also resets the browsing position.
 * The displayed currency unit changes only through setCurrencyUnit(), never as a side effect of
 * take().
 */
#include "screens/table_order/table_order_menu_state.h"

#include "domain/value_objects/table_order_bootstrap_data.h"
#include "util/pos_currency_display.h"

#include <utility>

TableOrderMenuState::TableOrderMenuState(bool marketCounter)
    : m_marketCounter(marketCounter)
    , m_requiresKitchen(!marketCounter)
{
}

bool TableOrderMenuState::take(const TableOrderBootstrapData &data)
{
    m_categories = PosMenuCategoryView::listFromMenu(data.menu);
    m_items = PosMenuItemView::listFromMenu(data.menu);
    m_itemNotePresets = data.itemNotePresets;
    m_menuCurrencySymbol = data.currencySymbol;
    m_menuCurrencyCode = data.menu.currencyCode();

    const bool scanning = data.menu.barcodeScanningEnabled();
    const bool weights = data.menu.weightSellingEnabled();
    // A market counter overrides the menu's own setting, so a load cannot switch the kitchen rule
    // on there.
    const bool kitchen = m_marketCounter ? false : data.menu.requiresKitchenBeforeSettle();
    // Must be compared before the assignments below, or the result would always be false.
    const bool flagsChanged =
        scanning != m_barcodeScanningEnabled || weights != m_weightSellingEnabled || kitchen != m_requiresKitchen;
    m_barcodeScanningEnabled = scanning;
    m_weightSellingEnabled = weights;
    m_requiresKitchen = kitchen;
    return flagsChanged;
}

// Written as every screen of the interface language writes it ("د.ع" or "IQD").
QString TableOrderMenuState::localizedCurrencyUnit() const
{
    return PosCurrencyDisplay::localizeSymbol(m_menuCurrencySymbol, m_menuCurrencyCode);
}

bool TableOrderMenuState::setCurrencyUnit(const QString &unit)
{
    if (unit == m_currencyUnit)
        return false;
    m_currencyUnit = unit;
    return true;
}

void TableOrderMenuState::setIndex(std::shared_ptr<const MenuBrowserIndex> index)
{
    m_menuIndex = std::move(index);
    // The old category id may not exist in the new menu.
    m_openCategoryId.reset();
    m_menuQuery.clear();
}

void TableOrderMenuState::setOpenCategory(std::optional<qint64> categoryId)
{
    m_openCategoryId = categoryId;
    m_menuQuery.clear();
}

bool TableOrderMenuState::setMenuQuery(const QString &query)
{
    // An equal text reports no change, which spares the caller a needless refresh.
    if (m_menuQuery == query)
        return false;
    m_menuQuery = query;
    return true;
}

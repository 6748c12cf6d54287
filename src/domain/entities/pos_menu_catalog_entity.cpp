/*
 * Answers mode, preset and currency questions from the stored menu answer on each call. The two
 * restaurant flags stand in for each other, and barcode scanning decides when both are absent.
 */
#include "domain/entities/pos_menu_catalog_entity.h"

#include "domain/extensions/table_order_notes_helper.h"

bool PosMenuCatalogEntity::barcodeScanningEnabled() const
{
    return m_snapshot.reader().isFlag("barcode_scanning_enabled");
}

bool PosMenuCatalogEntity::weightSellingEnabled() const
{
    return m_snapshot.reader().isFlag("weight_selling_enabled");
}

bool PosMenuCatalogEntity::restaurantPos() const
{
    const auto read = m_snapshot.reader();
    // Presence decides, not truth: a "restaurant_pos" of false ends the search here.
    if (read.contains("restaurant_pos"))
        return read.isFlag("restaurant_pos");
    if (read.contains("requires_kitchen_before_settle"))
        return read.isFlag("requires_kitchen_before_settle");
    return !barcodeScanningEnabled();
}

bool PosMenuCatalogEntity::requiresKitchenBeforeSettle() const
{
    const auto read = m_snapshot.reader();
    if (read.contains("requires_kitchen_before_settle"))
        return read.isFlag("requires_kitchen_before_settle");
    // The key is absent here, so "restaurant_pos" or barcode scanning settles it. restaurantPos()
    // must not call back, or neither would return.
    return restaurantPos();
}

QStringList PosMenuCatalogEntity::itemNotePresets() const
{
    return TableOrderNotesHelper::parseNotePresets(m_snapshot.reader().value("item_note_presets"));
}

QString PosMenuCatalogEntity::currencySymbol() const
{
    return m_snapshot.reader().text("currency_symbol", QStringLiteral("د.ع"));
}

QString PosMenuCatalogEntity::currencyCode() const
{
    return m_snapshot.reader().text("currency", QString());
}

#pragma once

#include "domain/entities/pos_menu_catalog_entity.h"
#include "domain/entities/pos_table_order_entity.h"

#include <QString>
#include <QStringList>

#include <optional>

// What a table-order screen needs to start: the cached menu and the table claim's order.
struct TableOrderBootstrapData
{
    const PosMenuCatalogEntity menu;
    const QString currencySymbol;
    const QStringList itemNotePresets;
    const std::optional<PosTableOrderEntity> initialOrder;
};

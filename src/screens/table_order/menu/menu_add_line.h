#pragma once

#include "application/order_entity_applier.h"
#include "core/json.h"
#include "domain/view_models/pos_menu_item_view.h"

#include <optional>

// One menu item as it is handed to the cart: the add request {"item_id", "qty", "variant_id" only
// with a variant} and what the line shows until the server's line arrives.
struct MenuAddLine
{
    Json request;
    OptimisticAddLineDisplay display;

    static MenuAddLine build(const PosMenuItemView &item, double qty,
                             const std::optional<PosMenuItemVariantView> &variant, bool weightSellingEnabled);
};

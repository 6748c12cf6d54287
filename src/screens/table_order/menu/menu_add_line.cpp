/*
 * Builds both halves of a cart line from the same item, quantity and variant, so the request and
 * the line shown meanwhile agree; a variant's price replaces the item's.
 */
#include "screens/table_order/menu/menu_add_line.h"

#include <cmath>

// A qty of 2.0 is sent as 2, while 0.35 stays 0.35. Below 1e15 a double holds whole numbers
// exactly and the cast cannot overflow.
MenuAddLine MenuAddLine::build(const PosMenuItemView &item, double qty,
                               const std::optional<PosMenuItemVariantView> &variant, bool weightSellingEnabled)
{
    MenuAddLine line;
    line.request = Json::object();
    line.request["item_id"] = item.id();
    // A whole quantity goes as an integer, a weight as a real, as the server writes them.
    if (std::isfinite(qty) && qty == std::floor(qty) && std::abs(qty) < 1e15)
        line.request["qty"] = static_cast<qint64>(qty);
    else
        line.request["qty"] = qty;
    if (variant)
        line.request["variant_id"] = variant->id();

    // A blank label adds no brackets; any other is appended untrimmed.
    QString name = item.name();
    if (variant && !variant->label().trimmed().isEmpty())
        name += QStringLiteral(" (") + variant->label() + u')';
    line.display.name = name;
    line.display.unitPrice = variant ? variant->finalPrice() : item.price();
    if (variant && variantColorMeaningful(variant->color()))
        line.display.color = variant->color();
    if (variant)
        line.display.size = variant->size();
    line.display.soldByWeight = weightSellingEnabled && item.soldByWeight();
    return line;
}

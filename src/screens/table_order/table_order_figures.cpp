#include "screens/table_order/table_order_figures.h"

#include "domain/entities/pos_table_order_entity.h"
#include "domain/models/pos_order_state_model.h"
#include "domain/services/pos_tax_policy.h"

namespace TableOrderFigures {

bool taxesApply(const std::optional<PosTableOrderEntity> &entity, bool taxesByDefault)
{
    const std::optional<Json> order = entity ? entity->embeddedOrder() : std::nullopt;
    if (!order)
        return taxesByDefault;
    return PosTaxPolicy::appliesWithDefault(*order, taxesByDefault);
}

double discountToShow(const PosOrderStateModel &model, bool taxesApply)
{
    const double cached = model.discount();
    if (cached > 0)
        return cached;
    const auto &state = model.state();
    const bool namesNoDiscount = !state || state->discountType().isEmpty();
    const double value = state ? state->discountValue() : 0;
    if (namesNoDiscount && !(value > 0))
        return 0;
    double before = model.subtotal();
    if (taxesApply)
        before += model.taxState() + model.taxService();
    const double diff = before - model.total();
    return diff > 0.5 ? diff : 0;
}

} // namespace TableOrderFigures

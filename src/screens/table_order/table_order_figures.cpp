/*
 * Derives display figures from an order's cached totals without keeping state. The answer of
 * taxesApply feeds the other two functions, and the result of discountToShow is passed to
 * totalRows. Use the same tax flag for both, or the implied discount and the tax rows will
 * disagree.
 */
#include "screens/table_order/table_order_figures.h"

#include "domain/entities/pos_table_order_entity.h"
#include "domain/models/pos_order_state_model.h"
#include "domain/services/pos_tax_policy.h"
#include "l10n/pos_locale_controller.h"

namespace TableOrderFigures {

bool taxesApply(const std::optional<PosTableOrderEntity> &entity, bool taxesByDefault)
{
    // A missing entity and an entity without an embedded order both fall back to the default.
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
    // Either sign is enough to go on: a discount type without a value, or a value above 0 without
    // a type.
    const bool namesNoDiscount = !state || state->discountType().isEmpty();
    const double value = state ? state->discountValue() : 0;
    if (namesNoDiscount && !(value > 0))
        return 0;
    // With taxes on, subtotal 10000, taxes 500 and 1000 and total 10500 give 11500 - 10500 = 1000.
    double before = model.subtotal();
    if (taxesApply)
        before += model.taxState() + model.taxService();
    const double diff = before - model.total();
    // A gap of 0.5 or less counts as rounding, and a negative one also gives 0.
    return diff > 0.5 ? diff : 0;
}

QList<TotalRow> totalRows(const PosOrderStateModel &model, bool taxesApply, double discount)
{
    const PosL10n &l10n = posL10n();
    QList<TotalRow> rows;
    rows.append({TotalRow::Kind::subtotal, l10n.t(QStringLiteral("order.subtotal")), model.subtotal()});
    if (discount > 0)
        rows.append({TotalRow::Kind::discount, l10n.t(QStringLiteral("order.discount")), -discount});
    // Zeroing the taxes here lets the "above 0" tests below drop their rows as well.
    const double taxState = taxesApply ? model.taxState() : 0;
    const double taxService = taxesApply ? model.taxService() : 0;
    if (taxState > 0)
        rows.append({TotalRow::Kind::stateTax, model.taxLabel(u"state", l10n.t(QStringLiteral("order.stateTax"))), taxState});
    if (taxService > 0) {
        rows.append({TotalRow::Kind::serviceTax, model.taxLabel(u"service", l10n.t(QStringLiteral("order.serviceTax"))),
                     taxService});
    }
    // An order without state counts as not free.
    const bool free = model.state() && model.state()->isHospitality();
    if (free)
        rows.append({TotalRow::Kind::preHospitality, l10n.t(QStringLiteral("order.preHospitality")), model.grossTotal()});
    // A free order shows 0 whatever the cached total says; the gross row just above keeps the full
    // price visible.
    if (free)
        rows.append({TotalRow::Kind::grandTotal, l10n.t(QStringLiteral("order.amountDuePay")), 0});
    else
        rows.append({TotalRow::Kind::grandTotal, l10n.t(QStringLiteral("order.total")), model.total()});
    return rows;
}

} // namespace TableOrderFigures

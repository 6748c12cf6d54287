/*
 * Computes an order's money figures from its JSON: compute sums the lines, derives the discount
 * and both taxes from the chargeable part, and combines them into the gross total and the total
 * due. Discount and taxes are rounded before they are combined. PosTaxPolicy decides whether taxes
 * apply at all.
 */
#include "domain/services/pos_order_totals_rules.h"

#include "core/pos_json_reader.h"
#include "domain/services/iqd_finance_service.h"
#include "domain/services/pos_tax_policy.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kRoundingStep = 250.0;

struct TaxSetting
{
    bool enabled = false;
    double rate = 0;
};

// Null taxes, a missing member and a tax that is not enabled all come back as disabled with rate
// 0, so compute needs no separate checks.
TaxSetting taxSetting(const Json *taxes, const char *kind)
{
    if (!taxes)
        return {};
    const Json *member = PosJsonReader::tolerant(*taxes).object(kind);
    if (!member)
        return {};
    const auto read = PosOrderTotalsRules::amountReader(*member);
    if (!read.isTrue("enabled"))
        return {};
    return {true, read.number("rate", 0)};
}

} // namespace

void PosOrderFigures::writeTo(Json &order) const
{
    order["subtotal"] = subtotal;
    order["chargeable_subtotal"] = chargeableSubtotal;
    order["discount_amount"] = discountAmount;
    order["tax_state_amount"] = taxStateAmount;
    order["tax_service_amount"] = taxServiceAmount;
    order["gross_total"] = grossTotal;
    order["total"] = total;
}

double PosOrderTotalsRules::discountFromFields(const QString &type, double value, double base)
{
    if (!std::isfinite(value) || !std::isfinite(base) || !(value > 0) || type.isEmpty() || !(base > 0))
        return 0;
    const double amount = type == QLatin1String("fixed") ? (value < base ? value : base)
                                                         : base * std::min(value, 100.0) / 100.0;
    if (!(amount > 0))
        return 0;
    // 10 % of 12600 is 1260, which goes up to 1500. A fixed 900 on a base of 900 would go up to
    // 1000, above the base, so the discount becomes 750.
    const double up = std::ceil(amount / kRoundingStep) * kRoundingStep;
    if (up <= base)
        return up;
    const double down = std::floor(base / kRoundingStep) * kRoundingStep;
    return down > 0 ? down : base;
}

PosJsonReader PosOrderTotalsRules::amountReader(const Json &object)
{
    return PosJsonReader::tolerant(object).withNumericText();
}

PosOrderFigures PosOrderTotalsRules::compute(const Json &order, bool taxDefault)
{
    const auto amounts = amountReader(order);
    const auto tolerant = PosJsonReader::tolerant(order);
    PosOrderFigures f;

    if (const Json *items = tolerant.array("items")) {
        for (const Json &line : *items) {
            if (!line.is_object())
                continue;
            const auto lineRead = amountReader(line);
            const double lineTotal = lineRead.number("line_total", 0);
            f.subtotal += lineTotal;
            // The subtotal keeps hospitality lines; discount, taxes and totals work on the
            // chargeable sum alone.
            if (!lineRead.isTrue("is_hospitality"))
                f.chargeableSubtotal += lineTotal;
        }
    }
    const double b = f.chargeableSubtotal;

    const QString type = tolerant.text("discount_type", QString()).trimmed().toLower();
    f.discountAmount = IqdFinanceService::toTwoDecimals(discountFromFields(type, amounts.number("discount_value", 0), b));

    if (PosTaxPolicy::appliesWithDefault(order, taxDefault)) {
        // Line totals may add up to less than zero; the floor at 0 keeps the taxes from turning
        // negative, while gross still starts from the sum as it is.
        const double base = std::max(b, 0.0);
        const Json *taxes = tolerant.object("taxes");
        const TaxSetting state = taxSetting(taxes, "state");
        if (state.enabled && state.rate > 0)
            f.taxStateAmount = IqdFinanceService::toTwoDecimals(state.rate * base / 100.0);
        const TaxSetting service = taxSetting(taxes, "service");
        if (service.enabled && service.rate > 0)
            f.taxServiceAmount = IqdFinanceService::roundToQuarterDinar(base * service.rate / 100.0);
    }

    const double gross = b + f.taxStateAmount + f.taxServiceAmount;
    f.grossTotal = gross > 0 ? IqdFinanceService::roundToQuarterDinar(gross) : 0.0;
    // A hospitality order leaves the total at its initial 0, but its other figures stay filled in.
    if (!tolerant.isTrue("is_hospitality")) {
        // Starts from gross before its rounding, not from f.grossTotal, so the amount due is not
        // built on a rounded total.
        const double due = gross - f.discountAmount;
        f.total = due > 0 ? IqdFinanceService::roundToQuarterDinar(due) : 0.0;
    }
    return f;
}

/*
 * Turns an order's sums into taxes, discount and total. compute() takes both taxes and the
 * discount from the same chargeable base, so a discount does not lower the taxes; a free order
 * zeroes only the total.
 */
#include "standin/order_math.h"

#include <cmath>

namespace standin::order_math {

// Halves move away from zero: 375 / 250 is 1.5, which gives 500, and -375 gives -500.
double roundQuarterDinar(double amount)
{
    if (amount == 0.0)
        return 0.0;
    if (amount < 0.0)
        return -roundQuarterDinar(-amount);
    return std::round(amount / 250.0) * 250.0;
}

double roundTo2(double amount)
{
    return std::round(amount * 100.0) / 100.0;
}

// The cut-off matters from 125 up to 250, where plain rounding would give 250.
double customerChangeIqd(double change)
{
    return change < 250.0 ? 0.0 : roundQuarterDinar(change);
}

// Any type but "fixed" counts as a percentage. 10 percent of 5100 is 510, raised to 750; 90
// percent of 600 is 540, whose 750 exceeds the base, so it drops to 500.
double discountAmount(const QString &type, double value, double base)
{
    const QString t = type.trimmed().toLower();
    if (value <= 0.0 || t.isEmpty() || base <= 0.0)
        return 0.0;
    const double amount = t == QLatin1String("fixed") ? (value < base ? value : base)
                                                      : base * std::min(value, 100.0) / 100.0;
    if (amount <= 0.0)
        return 0.0;
    double r = std::ceil(amount / 250.0) * 250.0;
    if (r > base) {
        r = std::floor(base / 250.0) * 250.0;
        if (r <= 0.0)
            return base;
    }
    return r;
}

Totals compute(const Inputs &in)
{
    Totals t;
    t.subtotal = roundTo2(in.subtotal);
    t.chargeableSubtotal = roundTo2(in.chargeableSubtotal);
    const double base = std::max(0.0, t.chargeableSubtotal);
    if (in.taxesApply) {
        if (in.stateTax.enabled && in.stateTax.rate > 0.0)
            t.taxStateAmount = roundTo2(in.stateTax.rate * base / 100.0);
        if (in.serviceTax.enabled && in.serviceTax.rate > 0.0)
            t.taxServiceAmount = roundQuarterDinar(base * in.serviceTax.rate / 100.0);
    }
    const double gross = t.chargeableSubtotal + t.taxStateAmount + t.taxServiceAmount;
    t.grossTotal = gross > 0.0 ? roundQuarterDinar(gross) : 0.0;
    t.discountAmount = discountAmount(in.discountType, in.discountValue, base);
    if (in.wholeOrderFree) {
        t.total = 0.0;
    } else {
        const double rest = gross - t.discountAmount;
        t.total = rest > 0.0 ? roundQuarterDinar(rest) : 0.0;
    }
    return t;
}

} // namespace standin::order_math

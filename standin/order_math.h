#pragma once

#include <QString>

namespace standin {

// The money rules the server applies to an order: line totals, taxes on top of the chargeable
// subtotal, the discount in 250-dinar steps and the rounded total. The terminal recomputes the
// same figures for provisional orders, so they must agree to the dinar.
namespace order_math {

double roundQuarterDinar(double amount);
double roundTo2(double amount);
// The change handed out: 0 below 250, else rounded to the nearest 250 (375 gives 500).
double customerChangeIqd(double change);

struct TaxSetting
{
    bool enabled = false;
    double rate = 0.0;
};

struct Inputs
{
    double subtotal = 0.0;          // all line totals
    double chargeableSubtotal = 0.0; // line totals of the lines that are not free
    bool taxesApply = true;          // dine-in orders only
    TaxSetting stateTax;
    TaxSetting serviceTax;
    bool wholeOrderFree = false;
    QString discountType;            // "fixed", "percent" or empty
    double discountValue = 0.0;
};

struct Totals
{
    double subtotal = 0.0;
    double chargeableSubtotal = 0.0;
    double discountAmount = 0.0;
    double taxStateAmount = 0.0;
    double taxServiceAmount = 0.0;
    double grossTotal = 0.0;
    double total = 0.0;
};

// The discount in dinars: a fixed amount capped at the base, or a percentage (at most 100) of it,
// rounded up to the next 250 without exceeding the base.
double discountAmount(const QString &type, double value, double base);
Totals compute(const Inputs &in);

} // namespace order_math
} // namespace standin

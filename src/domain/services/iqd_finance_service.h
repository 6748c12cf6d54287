#pragma once

// The dinar money rules: 250-dinar rounding, change, the two-currency dues and the foreign amount.
// Stateless and pure. A non-finite amount is never accepted: it counts as 0.
class IqdFinanceService
{
public:
    // The amount rounded to the nearest multiple of 250, halves away from zero; a zero result is
    // always +0 (never written "-0").
    static double roundToQuarterDinar(double amount);
    // The change to hand out: 0 below 250 (a shortfall too), else the change rounded to the nearest
    // 250, halves away from zero (375 gives 500), as the server reckons it for the receipt and the
    // drawer.
    static double customerChangeIqd(double change);
    // The part of the converted foreign payment above the total, rounded to 250; 0 when none.
    static double foreignSurplusIqd(double total, double foreignIqd);
    // The dinars still to be paid in cash beside a foreign payment, never short of the total.
    static double dualCurrencyIqdDue(double total, double foreignIqd);
    // The change for dinars received beside a foreign payment: the customer change of the whole
    // overpayment (dinars received plus the foreign part converted, less the total), never of the
    // dinars due as rounded for the cash part.
    static double dualCurrencyChangeIqd(double total, double foreignIqd, double received);
    // The dinar amount in the foreign currency at the rate (dinars per unit), to two decimals; 0
    // without a positive rate.
    static double foreignAmountDue(double amountIqd, double rate);

    // The value written with exactly two decimals and read back (the two-decimal form of state
    // taxes, foreign amounts and derived discounts). 0 for a non-finite value.
    static double toTwoDecimals(double value);
};

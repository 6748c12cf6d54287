/*
 * Works out change, shortage and amounts due for the payment dialogs. The preview methods compute
 * figures and flags while amounts are typed; the submit methods repeat the checks on the same
 * inputs and give either a result or the key of the first failed check. Inputs first pass through
 * paymentAmount or paymentFinite, so the comparisons don't meet NaN from a caller. Both halves use
 * the same tolerances, and these must change together, or a preview would disagree with the
 * submit.
 */
#include "application/table_order_payment_query.h"

#include "domain/engines/table_order_engine.h"
#include "domain/services/iqd_finance_service.h"

#include <algorithm>
#include <cmath>

namespace {

// NaN and infinity become none, so the callers treat them like an empty field.
std::optional<double> paymentAmount(std::optional<double> value)
{
    if (value && !std::isfinite(*value))
        return std::nullopt;
    return value;
}

double paymentFinite(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

// Rounds to two decimals, halves away from zero: 3.456 becomes 3.46.
double paymentCents(double value)
{
    return std::round(value * 100.0) / 100.0;
}

} // namespace

CashTenderPreviewView TableOrderPaymentQuery::cashTenderPreview(std::optional<double> received, double due,
                                                                bool foreign)
{
    received = paymentAmount(received);
    due = paymentFinite(due);
    if (!received)
        return CashTenderPreviewView{};
    const double diff = *received - due;
    // Only a surplus is rounded: 20 against 17.35 gives 2.65 without the binary remainder. A
    // shortage keeps its exact negative value, and the flag for a small surplus stays false.
    if (foreign)
        return CashTenderPreviewView{received, diff, diff >= 0 ? paymentCents(diff) : diff, false, diff < -0.009};
    const double change = diff >= 0 ? IqdFinanceService::customerChangeIqd(diff) : diff;
    // The fourth value marks a surplus under 250 for which the finance service gives no change:
    // 10,200 against 10,000 leaves 200, marked if the change is 0. The last marks a shortage
    // beyond 0.009, so rounding noise such as 0.005 doesn't count as underpaid.
    return CashTenderPreviewView{received, diff, change, diff > 0 && diff < 250 && !(change > 0), diff < -0.009};
}

CashTenderSubmitView TableOrderPaymentQuery::submitCashTender(std::optional<double> received, double due,
                                                              bool foreign)
{
    received = paymentAmount(received);
    due = paymentFinite(due);
    // Zero is let through here; it then passes the next check only when the due amount is 0 within
    // the tolerance.
    if (!received || *received < 0)
        return CashTenderSubmitView{std::nullopt, QStringLiteral("order.enterAmountReceived")};
    if (*received - due < -0.009)
        return CashTenderSubmitView{std::nullopt, QStringLiteral("order.amountReceivedLow")};
    // A shortage inside the tolerance, say 0.005, gets this far; `max` turns it into a change of 0
    // instead of a negative one.
    if (foreign)
        return CashTenderSubmitView{CashTenderResult{paymentCents(std::max(*received - due, 0.0)), *received}, std::nullopt};
    return CashTenderSubmitView{TableOrderEngine::cashTenderResult(due, *received), std::nullopt};
}

DualCurrencyPreviewView TableOrderPaymentQuery::dualCurrencyPreview(std::optional<double> foreign,
                                                                    std::optional<double> received, double rate,
                                                                    double total)
{
    foreign = paymentAmount(foreign);
    received = paymentAmount(received);
    rate = paymentFinite(rate);
    total = paymentFinite(total);
    // A zero or negative rate gives 0 instead of a division by zero or a negative amount.
    const double foreignDue = rate > 0 ? total / rate : 0.0;
    // Without a foreign amount only the foreign price of the whole bill can be told.
    if (!foreign)
        return DualCurrencyPreviewView{std::nullopt, std::nullopt, std::nullopt, foreignDue};
    // With a total of 20,000, 10 foreign units at a rate of 1,300 make 13,000 and leave a
    // remainder of 7,000. If 7,250 dinars are received, `diff` is 250.
    const double inIqd = *foreign * rate;
    const double remainder = std::max(total - inIqd, 0.0);
    const double got = received.value_or(0.0);
    const double diff = got + inIqd - total;
    // The change of the whole overpayment, as the settlement answers it and the server counts it.
    const double change =
        diff > 0 ? IqdFinanceService::dualCurrencyChangeIqd(total, inIqd, got) : (diff == 0 ? 0.0 : diff);
    // The last flag allows a shortage of less than 250 dinars: with 13,000 in foreign money
    // towards 20,000, 6,800 dinars are 200 short and pass, while 6,750 are 250 short and are
    // flagged. The 0.001 makes exactly 250 count as short despite rounding noise.
    return DualCurrencyPreviewView{IqdFinanceService::dualCurrencyIqdDue(total, inIqd),
                                   change,
                                   IqdFinanceService::foreignSurplusIqd(total, inIqd),
                                   foreignDue,
                                   remainder > 0 && remainder < 250,
                                   diff > 0 && diff < 250 && !(change > 0),
                                   total > got + inIqd + 250 - 0.001};
}

DualCurrencySubmitView TableOrderPaymentQuery::submitDualCurrency(std::optional<double> iqdDue,
                                                                  std::optional<double> foreign,
                                                                  std::optional<double> received, double rate,
                                                                  double total)
{
    iqdDue = paymentAmount(iqdDue);
    foreign = paymentAmount(foreign);
    received = paymentAmount(received);
    rate = paymentFinite(rate);
    total = paymentFinite(total);
    // The order of the checks decides which message the cashier sees when several amounts are
    // wrong.
    if (!foreign || *foreign < 0)
        return DualCurrencySubmitView{std::nullopt, QStringLiteral("order.enterForeignAmount")};
    if (!iqdDue)
        return DualCurrencySubmitView{std::nullopt, QStringLiteral("order.invalidAmount")};
    // An empty dinar field counts as 0, so a bill covered by foreign money needs no dinar entry.
    const double got = received.value_or(0.0);
    if (got < 0)
        return DualCurrencySubmitView{std::nullopt, QStringLiteral("order.enterIqdReceived")};
    // Compares with the due amount the caller passed in; 6,999.995 still meets 7,000.
    if (*iqdDue > 0 && got + 0.009 < *iqdDue)
        return DualCurrencySubmitView{std::nullopt, QStringLiteral("order.iqdReceivedLow")};
    // Checks the sum independently of `iqdDue`: if that came in as 0 for a total of 20,000 with
    // 13,000 in foreign money and no dinars, the check above passes and this one refuses.
    if (total > *foreign * rate + got + 250 - 0.001)
        return DualCurrencySubmitView{std::nullopt, QStringLiteral("order.totalPaidLow")};
    return DualCurrencySubmitView{TableOrderEngine::dualCurrencyResult(*foreign, rate, got, total), std::nullopt};
}

DualCurrencyDueFieldsView TableOrderPaymentQuery::dualCurrencyDueFields(std::optional<double> foreign,
                                                                        const PosAmountFormatter &formatAmount,
                                                                        bool iqdFieldEdited, double rate, double total)
{
    foreign = paymentAmount(foreign);
    if (!foreign)
        return DualCurrencyDueFieldsView{QString(), std::nullopt, true};
    const double due = IqdFinanceService::dualCurrencyIqdDue(paymentFinite(total), *foreign * paymentFinite(rate));
    // Zero or less is written as a plain "0", without the formatter.
    const QString text = due > 0 ? formatAmount(due) : QStringLiteral("0");
    // Once the dinar field was edited the second value is none, so the computed text is not
    // offered in place of what was typed.
    return DualCurrencyDueFieldsView{text, iqdFieldEdited ? std::nullopt : std::optional<QString>(text), false};
}

CashAmountDueView TableOrderPaymentQuery::cashAmountDue(const QString &currencyCode, std::optional<double> rate,
                                                        const QString &currencyUnit, double amountIqd)
{
    amountIqd = paymentFinite(amountIqd);
    rate = paymentAmount(rate);
    // Tested before the rate, so dinars work with no rate at all. Case and outer spaces don't
    // matter: " iqd " matches.
    if (currencyCode.trimmed().toUpper() == QLatin1String("IQD"))
        return CashAmountDueView{amountIqd, currencyUnit, false, false};
    // A missing, zero or negative rate can't convert: the amount is 0, the unit empty and the last
    // flag set.
    if (!rate || !(*rate > 0))
        return CashAmountDueView{0, QString(), false, true};
    return CashAmountDueView{IqdFinanceService::foreignAmountDue(amountIqd, *rate), foreignSymbol(currencyCode), true,
                             false};
}

SettlementVersionView TableOrderPaymentQuery::settlementVersion(qint64 currentVersion, std::optional<qint64> lockedVersion)
{
    // Without a locked version nothing counts as changed. Locked at 7, a current version of 8
    // gives true and 7 gives false.
    return SettlementVersionView{lockedVersion && *lockedVersion != currentVersion};
}

QString TableOrderPaymentQuery::formatCashAmount(const CashAmountDueView &due, double amount,
                                                 const PosAmountFormatter &formatAmount)
{
    // Gives "12.50" for 12.5, with a point whatever the locale, and "0.00" for a non-finite
    // amount.
    if (due.isForeign)
        return QString::number(paymentFinite(amount), 'f', 2);
    return formatAmount(amount);
}

QString TableOrderPaymentQuery::foreignSymbol(const QString &currencyCode)
{
    return TableOrderEngine::foreignSymbol(currencyCode);
}

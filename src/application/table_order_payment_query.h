#pragma once

#include "domain/view_models/pos_payment_views.h"
#include "domain/view_models/table_settlement_mapper.h"

#include <QString>

#include <optional>

// The arithmetic of the payment dialogs: cash in one currency, dinars with a second currency, the
// amount due in a chosen currency and the settlement version check. Stateless; never raises: a
// check that fails gives an error key. A non-finite amount counts as none (0 where one is needed).
class TableOrderPaymentQuery
{
public:
    // A foreign tender's change is received − due to the cent, never waived: the 250-dinar step
    // means nothing in another currency.
    static CashTenderPreviewView cashTenderPreview(std::optional<double> received, double due, bool foreign = false);
    static CashTenderSubmitView submitCashTender(std::optional<double> received, double due, bool foreign = false);
    static DualCurrencyPreviewView dualCurrencyPreview(std::optional<double> foreign, std::optional<double> received,
                                                       double rate, double total);
    static DualCurrencySubmitView submitDualCurrency(std::optional<double> iqdDue, std::optional<double> foreign,
                                                     std::optional<double> received, double rate, double total);
    static DualCurrencyDueFieldsView dualCurrencyDueFields(std::optional<double> foreign,
                                                           const PosAmountFormatter &formatAmount,
                                                           bool iqdFieldEdited, double rate, double total);
    static CashAmountDueView cashAmountDue(const QString &currencyCode, std::optional<double> rate,
                                           const QString &currencyUnit, double amountIqd);
    static SettlementVersionView settlementVersion(qint64 currentVersion, std::optional<qint64> lockedVersion);
    // Two decimals for a foreign amount, the formatter for dinars.
    static QString formatCashAmount(const CashAmountDueView &due, double amount, const PosAmountFormatter &formatAmount);
    static QString foreignSymbol(const QString &currencyCode);
};

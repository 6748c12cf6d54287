#pragma once

#include "domain/view_models/table_settlement_input_view.h"

#include <QString>

#include <optional>

// Turns what the payment dialogs return into the settlement input that the payment flow sends:
// each builds the settlement details with the table-order engine and maps them. Stateless.
class TableOrderSettlementBuilders
{
public:
    // Cash in one currency (dinars, or a single foreign currency).
    TableSettlementInputView iqdCash(const QString &settleCurrency, double changeIqd, double receivedIqd) const;
    // Dinars with dollars ("both", and "both:" with any code but EUR).
    TableSettlementInputView dualCurrencyUsd(const QString &settleCurrency, double changeIqd, double paidIqd,
                                             double paidForeign, double receivedIqd) const;
    // Dinars with euros ("both_eur", "both:EUR").
    TableSettlementInputView dualCurrencyEur(const QString &settleCurrency, double changeIqd, double paidForeign,
                                             double paidIqd, double receivedIqd) const;
    TableSettlementInputView debt(qint64 debtAccountId, const std::optional<QString> &debtAccountName) const;
};

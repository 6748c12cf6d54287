/*
 * Each method has the table-order engine build the details of one kind of settlement and passes
 * them through TableSettlementMapper::fromDetails, so all kinds reach the payment flow in one
 * type. The amounts are handed on as given, with no check or rounding here; the caller must have
 * settled them before.
 */
#include "application/table_order_settlement_builders.h"

#include "domain/engines/table_order_engine.h"
#include "domain/view_models/table_settlement_mapper.h"

TableSettlementInputView TableOrderSettlementBuilders::iqdCash(const QString &settleCurrency, double changeIqd,
                                                               double receivedIqd) const
{
    return TableSettlementMapper::fromDetails(
        TableOrderEngine::buildIqdCashSettlement(settleCurrency, changeIqd, receivedIqd));
}

// The paid dinars come before the foreign amount here, but after it in dualCurrencyEur. All are
// doubles, so a mix-up compiles and would swap the two currencies.
TableSettlementInputView TableOrderSettlementBuilders::dualCurrencyUsd(const QString &settleCurrency, double changeIqd,
                                                                       double paidIqd, double paidForeign,
                                                                       double receivedIqd) const
{
    return TableSettlementMapper::fromDetails(
        TableOrderEngine::buildDualCurrencyUsdSettlement(settleCurrency, changeIqd, paidIqd, paidForeign, receivedIqd));
}

// `paidForeign` comes before `paidIqd`, matching the engine's euro builder.
TableSettlementInputView TableOrderSettlementBuilders::dualCurrencyEur(const QString &settleCurrency, double changeIqd,
                                                                       double paidForeign, double paidIqd,
                                                                       double receivedIqd) const
{
    return TableSettlementMapper::fromDetails(
        TableOrderEngine::buildDualCurrencyEurSettlement(settleCurrency, changeIqd, paidForeign, paidIqd, receivedIqd));
}

// Takes no amounts, only the account; an empty name is passed on as none.
TableSettlementInputView TableOrderSettlementBuilders::debt(qint64 debtAccountId,
                                                            const std::optional<QString> &debtAccountName) const
{
    return TableSettlementMapper::fromDetails(TableOrderEngine::buildDebtSettlement(debtAccountId, debtAccountName));
}

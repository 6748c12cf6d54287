/*
 * Converts a settlement choice between the dialogs' view, the details record and the settle
 * command, copying values as they are. Summary lines take the longest path: the view becomes
 * details, these go to the caller's source function, and its lines are rewrapped as views. Nothing
 * is kept between calls.
 */
#include "domain/view_models/table_settlement_mapper.h"

// The braces fill Fields by position, so this list must keep the order in which Fields declares
// its members. Two swapped amounts would still compile, since they share a type.
TableSettlementInputView TableSettlementMapper::fromDetails(const TableSettlementDetails &d)
{
    return TableSettlementInputView({d.settlementType, d.settleCurrency, d.paidIqd, d.paidUsd, d.paidEur,
                                     d.receivedIqd, d.changeIqd, d.debtAccountId, d.debtAccountName});
}

SettleTableCommand TableSettlementMapper::toSettleCommand(const std::optional<TableSettlementInputView> &input)
{
    // The result then has the command's own defaults, not those of TableSettlementInputView.
    if (!input)
        return SettleTableCommand{};
    // Designated initializers must follow the record's declaration order, so debtAccountId stands
    // second here but near the end in toDetails.
    return SettleTableCommand{
        .settlementType = input->settlementType(),
        .debtAccountId = input->debtAccountId(),
        .settleCurrency = input->settleCurrency(),
        .paidIqd = input->paidIqd(),
        .paidUsd = input->paidUsd(),
        .paidEur = input->paidEur(),
        .receivedIqd = input->receivedIqd(),
    };
}

TableSettlementDetails TableSettlementMapper::toDetails(const TableSettlementInputView &v)
{
    return TableSettlementDetails{
        .settlementType = v.settlementType(),
        .settleCurrency = v.settleCurrency(),
        .paidIqd = v.paidIqd(),
        .paidUsd = v.paidUsd(),
        .paidEur = v.paidEur(),
        .receivedIqd = v.receivedIqd(),
        .changeIqd = v.changeIqd(),
        .debtAccountId = v.debtAccountId(),
        .debtAccountName = v.debtAccountName(),
    };
}

QList<SettlementSummaryLineView> TableSettlementMapper::summaryLines(const TableSettlementInputView &input,
                                                                     const QString &currencyUnit,
                                                                     const PosAmountFormatter &formatAmount,
                                                                     const SettlementSummaryLinesSource &source)
{
    // Calling an empty std::function throws std::bad_function_call, so without a source the list
    // is returned empty.
    QList<SettlementSummaryLineView> out;
    if (!source)
        return out;
    for (const SettlementSummaryLine &line : source(toDetails(input), currencyUnit, formatAmount))
        out.append(SettlementSummaryLineView(line.key, line.args));
    return out;
}

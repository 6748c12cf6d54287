#pragma once

#include "domain/commands/settlement_records.h"
#include "domain/view_models/settlement_summary_line_view.h"
#include "domain/view_models/table_settlement_input_view.h"

#include <QList>

#include <functional>
#include <optional>

// Formats an amount for the paid summary.
using PosAmountFormatter = std::function<QString(double amount)>;
// The table-order engine's paid-summary lines of a settlement, for the currency unit and amount
// formatter given.
using SettlementSummaryLinesSource = std::function<QList<SettlementSummaryLine>(
    const TableSettlementDetails &details, const QString &currencyUnit, const PosAmountFormatter &formatAmount)>;

// Maps the settlement choice of the dialogs to and from the engine's records.
class TableSettlementMapper
{
public:
    static TableSettlementInputView fromDetails(const TableSettlementDetails &details);
    // Without input, a plain cash settlement. The change and the account's name are not part of the
    // command.
    static SettleTableCommand toSettleCommand(const std::optional<TableSettlementInputView> &input);
    static TableSettlementDetails toDetails(const TableSettlementInputView &input);
    static QList<SettlementSummaryLineView> summaryLines(const TableSettlementInputView &input,
                                                         const QString &currencyUnit,
                                                         const PosAmountFormatter &formatAmount,
                                                         const SettlementSummaryLinesSource &source);
};

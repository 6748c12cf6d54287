#pragma once

#include "domain/view_models/table_settlement_input_view.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class TableOrderSettlement;

// What the payment dialogs answered, and how the confirmation writes a single foreign tender.
struct TableOrderSettleDetails
{
    std::optional<TableSettlementInputView> input;
    // A single tender in another currency: its sign, amounts to the cent.
    std::optional<QString> foreignSign;
};

// How the bill is paid, asked of the cashier: cash or debt, the account or the currency, then the
// tender in one currency or two. None when the cashier stepped back or a rate is missing (said).
namespace TableOrderSettlePayment {

QCoro::Task<std::optional<TableOrderSettleDetails>> collect(TableOrderSettlement *settle);

} // namespace TableOrderSettlePayment

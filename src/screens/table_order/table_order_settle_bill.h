#pragma once

#include <QString>

class TableOrderScreenController;
struct TableOrderSettleDetails;

// The confirmation's text: the bill and the paid summary, one line each.
namespace TableOrderSettleBill {

QString text(const TableOrderScreenController &order, const TableOrderSettleDetails &details);

} // namespace TableOrderSettleBill

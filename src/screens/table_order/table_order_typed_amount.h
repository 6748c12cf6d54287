#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// Amounts the cashier types in the payment dialogs: read after trimming and dropping every ","
// (the grouping sign of the screen's money text). Anything that is not a finite decimal number
// reads as none, so "inf", "nan" and "1e400" never reach the arithmetic.
namespace TableOrderTypedAmount {

std::optional<double> read(QStringView text);
// Two decimals, for amounts in a foreign currency ("10.50").
QString twoDecimals(double amount);

} // namespace TableOrderTypedAmount

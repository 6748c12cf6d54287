#pragma once

#include <QString>
#include <QStringView>

#include <optional>

class QLineEdit;

// Amounts the cashier types in the payment dialogs: read after trimming and dropping every ","
// (the grouping sign of the screen's money text). Anything that is not a finite decimal number
// reads as none, so "inf", "nan" and "1e400" never reach the arithmetic.
namespace TableOrderTypedAmount {

std::optional<double> read(QStringView text);
// Two decimals, for amounts in a foreign currency ("10.50").
QString twoDecimals(double amount);
// The whole part grouped by threes with "," ("30000" gives "30,000"); text that is not a plain
// decimal number comes back as it is.
QString grouped(const QString &text);
// Keeps what the cashier types into the field grouped as they type, the caret after the same digit
// (counted in figures, not characters, so a new grouping sign does not move it). A backspace just
// after a grouping sign, or a delete just before one, takes the digit beside it.
void keepGrouped(QLineEdit *field);

} // namespace TableOrderTypedAmount

#pragma once

#include <QString>

// Amounts as screens write them: the "#,###" pattern of the "en" locale (whole numbers, a comma
// between groups of three digits, "-" in front when negative, 0 for zero).
namespace PosMoneyText {

// Rounds to a whole number, halves away from zero; a value that is not finite reads as 0.
QString grouped(double value);

// grouped(value), then a blank and the currency when the currency is not empty.
QString withCurrency(double value, const QString &currency);

} // namespace PosMoneyText

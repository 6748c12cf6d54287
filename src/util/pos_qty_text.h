#pragma once

#include <QString>

// Quantities as the screens and documents write them. Each caller keeps its own rule (fractions,
// two or three decimals) over this one trimming form.
namespace PosQtyText {

// Trailing zeros and a trailing point removed; "-0" reads as "0".
QString trimDecimals(QString text);

// The rounded whole number (halves away from zero) when the value lies within 0.001 of it, else
// the value with `decimals` decimals, trimmed. A value that is not finite reads as "0".
QString wholeOrDecimals(double value, int decimals);

// The rounded whole number when the value lies within 0.001 of it (inclusive), else the value in
// its shortest decimal form, never with an exponent: the paper's quantity, and the online-order
// card's. A value that is not finite reads as "0".
QString wholeOrShortest(double value);

} // namespace PosQtyText

/*
 * Writes quantities without needless decimals: near-whole values become whole numbers, others keep
 * their fraction.
 */
#include "util/pos_qty_text.h"

#include <QLocale>

#include <cmath>

namespace PosQtyText {

QString trimDecimals(QString text)
{
    // Only text with a point is trimmed, so "100" keeps its zeros. "2.500" becomes "2.5", and
    // "3.000" becomes "3." and then "3".
    if (text.contains(QLatin1Char('.'))) {
        qsizetype end = text.size();
        while (end > 0 && text.at(end - 1) == QLatin1Char('0'))
            --end;
        if (end > 0 && text.at(end - 1) == QLatin1Char('.'))
            --end;
        text.truncate(end);
    }
    if (text == QLatin1String("-0"))
        return QStringLiteral("0");
    return text;
}

QString wholeOrDecimals(double value, int decimals)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    const double whole = std::round(value);
    if (std::fabs(value - whole) < 0.001)
        return trimDecimals(QString::number(whole, 'f', 0));
    // With two decimals, -0.002 gives "-0.00", which trims to "-0" and reads as "0".
    return trimDecimals(QString::number(value, 'f', decimals));
}

QString wholeOrShortest(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    const double whole = std::round(value);
    if (std::fabs(value - whole) <= 0.001)
        return trimDecimals(QString::number(whole, 'f', 0));
    // The shortest form has no padding zeros, so it needs no trimming.
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

} // namespace PosQtyText

#pragma once

#include <QLocale>
#include <QString>

#include <cmath>

// The table-order screen's amount formatter: the absolute amount rounded to a whole number with
// comma thousands separators, "-" in front below 0.
inline QString tableFlowTestMoney(double amount)
{
    const QString digits = QLocale(QLocale::English).toString(qint64(std::llround(std::abs(amount))));
    return amount < 0 ? QStringLiteral("-") + digits : digits;
}

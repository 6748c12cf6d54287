#include "util/pos_money_text.h"

#include <cmath>

namespace PosMoneyText {

QString grouped(double value)
{
    // std::round rounds halves away from zero; beyond 1e18 there are no fractions left to round.
    const double whole = std::isfinite(value) ? std::round(value) : 0.0;
    if (whole == 0)
        return QStringLiteral("0");
    const QString digits = QString::number(std::fabs(whole), 'f', 0);
    QString out;
    out.reserve(digits.size() + digits.size() / 3 + 1);
    if (whole < 0)
        out += QLatin1Char('-');
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits.at(i);
    }
    return out;
}

QString withCurrency(double value, const QString &currency)
{
    const QString number = grouped(value);
    return currency.isEmpty() ? number : number + QLatin1Char(' ') + currency;
}

} // namespace PosMoneyText

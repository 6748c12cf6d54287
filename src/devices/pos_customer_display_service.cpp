/*
 * Writes a window rectangle as a "|"-separated argument string and reads it back. Writing uses one
 * fixed number form, while reading accepts whatever Qt parses as a finite number and answers none
 * for an unusable frame.
 */
#include "devices/pos_customer_display_service.h"

#include <QStringList>

#include <cmath>

namespace {

// A real always with a decimal point ("1920.0"), never with an exponent.
QString customerDisplayNumberText(double value)
{
    // Infinity and NaN have no decimal form; as a width or height, the 0.0 written here makes the
    // parser refuse the frame.
    if (!std::isfinite(value))
        return QStringLiteral("0.0");
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(value, 'f', 1);
    QString text = QString::number(value, 'f', 6);
    // Six decimals guarantee a point, so trimming cannot eat zeros of the whole part: "12.500000"
    // becomes "12.5". A tiny value such as 0.0000001 shrinks to "0." and gets its zero back below.
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.append(QLatin1Char('0'));
    return text;
}

} // namespace

bool PosCustomerDisplayService::isCustomerDisplayArguments(const QString &arguments)
{
    return arguments.startsWith(argumentsPrefix);
}

QString PosCustomerDisplayService::encodeArguments(const QRectF &frame)
{
    // A frame at 1920, 0 of 1280 by 720 gives "customer_display|1920.0|0.0|1280.0|720.0".
    return QStringList{argumentsPrefix, customerDisplayNumberText(frame.left()), customerDisplayNumberText(frame.top()),
                       customerDisplayNumberText(frame.right() - frame.left()),
                       customerDisplayNumberText(frame.bottom() - frame.top())}
        .join(QLatin1Char('|'));
}

std::optional<QRectF> PosCustomerDisplayService::parseFrameFromArguments(const QString &arguments)
{
    // The first part is not compared with the prefix here; isCustomerDisplayArguments does that.
    const QStringList parts = arguments.split(QLatin1Char('|'));
    if (parts.size() < 5)
        return std::nullopt;
    double values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts[i + 1].trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(values[i]))
            return std::nullopt;
    }
    if (values[2] <= 0 || values[3] <= 0)
        return std::nullopt;
    return QRectF(values[0], values[1], values[2], values[3]);
}

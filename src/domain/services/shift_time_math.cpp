/*
 * Reads and writes clock texts on the 24-hour and 12-hour clocks. The text readers split at the
 * colon and send each field through readField, which turns bad input into a number within range
 * instead of reporting an error.
 */
#include "domain/services/shift_time_math.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

int ShiftTimeMath::readField(const QString &part, int lo, int hi)
{
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    const QString trimmed = part.trimmed();
    if (!integer.match(trimmed).hasMatch())
        return std::clamp(0, lo, hi);
    bool ok = false;
    const qlonglong value = trimmed.toLongLong(&ok);
    // Too many digits for 64 bits count as 0, like text, while -5 and 99 are held to the nearest
    // bound.
    if (!ok)
        return std::clamp(0, lo, hi);
    return int(std::clamp<qlonglong>(value, lo, hi));
}

QString ShiftTimeMath::twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString ShiftTimeMath::to12Arabic(const QString &text, const QString &am, const QString &pm)
{
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    const int hour = readField(parts.value(0), 0, 23);
    // A text without a colon keeps its hour here, "9" giving 9:00, whereas normalize24 answers
    // 00:00.
    const int minute = parts.size() >= 2 ? readField(parts.at(1), 0, 59) : 0;
    const int h = hour % 12 == 0 ? 12 : hour % 12;
    return QStringLiteral("%1:%2 %3").arg(h).arg(twoDigits(minute), hour < 12 ? am : pm);
}

QString ShiftTimeMath::to24From12(int hour12, int minute, bool pm)
{
    // Expects hour12 from 1 to 12 and minute from 0 to 59, as nothing is clamped here. 12 AM gives
    // 00 and 12 PM stays 12.
    const int hour = hour12 == 12 ? (pm ? 12 : 0) : (pm ? hour12 + 12 : hour12);
    return twoDigits(hour) + QLatin1Char(':') + twoDigits(minute);
}

QString ShiftTimeMath::normalize24(const QString &text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    if (parts.size() < 2)
        return QStringLiteral("00:00");
    return twoDigits(readField(parts.at(0), 0, 23)) + QLatin1Char(':') + twoDigits(readField(parts.at(1), 0, 59));
}

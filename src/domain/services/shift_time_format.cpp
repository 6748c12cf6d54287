/*
 * Converts shift times between text and QTime for screens, leaving field reading, padding and the
 * 12-hour form to ShiftTimeMath.
 */
#include "domain/services/shift_time_format.h"

#include "domain/services/shift_time_math.h"

#include <QStringList>

QTime ShiftTimeFormat::from24(const QString &text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    // value(0) and the clamped fields always give a valid QTime: "25:70" becomes 23:59 and "9"
    // becomes 09:00.
    const int hour = ShiftTimeMath::readField(parts.value(0), 0, 23);
    const int minute = parts.size() >= 2 ? ShiftTimeMath::readField(parts.at(1), 0, 59) : 0;
    return QTime(hour, minute);
}

QString ShiftTimeFormat::to24(const QTime &time)
{
    return ShiftTimeMath::twoDigits(time.hour()) + QLatin1Char(':') + ShiftTimeMath::twoDigits(time.minute());
}

QString ShiftTimeFormat::to12Arabic(const QString &text, const PosL10n &l10n)
{
    return ShiftTimeMath::to12Arabic(text, l10n.t(QStringLiteral("time.am")), l10n.t(QStringLiteral("time.pm")));
}

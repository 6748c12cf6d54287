/*
 * Matches the text against one anchored pattern, checks the captured fields and builds a QDateTime
 * in local time, UTC or a fixed offset, depending on the zone part. Values without a zone go
 * through local(), which resolves readings the clocks skip and falls back on startOfLocalDay.
 */
#include "domain/services/pos_iso_date_time.h"

#include <QRegularExpression>
#include <QTimeZone>

std::optional<QDateTime> PosIsoDateTime::parse(const QString &text)
{
    static const QRegularExpression shape(QStringLiteral(
        "^([+-]?[0-9]{4,6})-?([0-9]{2})-?([0-9]{2})"
        "(?:[ Tt]([0-9]{2})(?::?([0-9]{2})(?::?([0-9]{2})(?:[.,]([0-9]+))?)?)?"
        "( ?[zZ]| ?([-+])([0-9]{2})(?::?([0-9]{2}))?)?)?$"));
    const QRegularExpressionMatch m = shape.match(text);
    if (!m.hasMatch())
        return std::nullopt;

    // A group that took no part counts as 0, so 2025-03-01T21 is 21:00:00 and a bare date is
    // midnight.
    const auto number = [&m](int group) { return m.captured(group).isEmpty() ? 0 : m.captured(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    if (!date.isValid() || date.month() != number(2) || date.day() != number(3))
        return std::nullopt;
    int millis = 0;
    // Padding on the right keeps the place value: a fraction of .5 is 500 ms, not 5.
    if (m.hasCaptured(7)) {
        // Fractions finer than a millisecond are dropped.
        millis = m.captured(7).left(3).leftJustified(3, QLatin1Char('0')).toInt();
    }
    const int hour = number(4);
    const int minute = number(5);
    const int second = number(6);
    if (hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    const QTime time(hour, minute, second, millis);

    if (!m.hasCaptured(8))
        return local(date, time);
    // Group 9 is the sign of a numeric offset, so a zone part without it can only be Z.
    if (!m.hasCaptured(9))
        return QDateTime(date, time, Qt::UTC);
    const int offsetHours = number(10);
    const int offsetMinutes = number(11);
    if (offsetHours > 23 || offsetMinutes > 59)
        return std::nullopt;
    // The sign covers the minutes too: -03:30 gives -(10800 + 1800) = -12600 seconds.
    const int sign = m.captured(9) == QLatin1String("-") ? -1 : 1;
    return QDateTime(date, time, Qt::OffsetFromUTC, sign * (offsetHours * 3600 + offsetMinutes * 60));
}

QDateTime PosIsoDateTime::local(const QDate &date, const QTime &time)
{
    QDateTime value(date, time, Qt::LocalTime);
    if (value.isValid() || !date.isValid() || !time.isValid())
        return value;
    // In a gap: read the clock with the offset in force the day before, then show it locally.
    const QDateTime dayBefore(date.addDays(-1), time, Qt::LocalTime);
    if (dayBefore.isValid())
        value = QDateTime(date, time, Qt::OffsetFromUTC, dayBefore.offsetFromUtc()).toLocalTime();
    return value.isValid() ? value : startOfLocalDay(date);
}

QDateTime PosIsoDateTime::startOfLocalDay(const QDate &date)
{
    return date.startOfDay(Qt::LocalTime);
}

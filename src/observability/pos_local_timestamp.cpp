/*
 * Converts between QDateTime and the zone-less local text kept with stored rows. format() writes
 * one form, while parse() accepts looser ones and brings them to local time, so a parsed value can
 * be formatted again.
 */
#include "observability/pos_local_timestamp.h"

#include <QRegularExpression>

QString PosLocalTimestamp::format(const QDateTime &time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

std::optional<QDateTime> PosLocalTimestamp::parse(const QString &text)
{
    static const QRegularExpression shape(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[ Tt](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
    const QRegularExpressionMatch m = shape.match(text);
    if (!m.hasMatch())
        return std::nullopt;

    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    int ms = 0;
    // Padding with two zeros and cutting to three digits turns "5" into 500 ms and "123456" into
    // 123 ms.
    if (const QString fraction = m.captured(7); !fraction.isEmpty())
        ms = (fraction + QStringLiteral("00")).left(3).toInt();
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms);
    if (!time.isValid())
        return std::nullopt;

    if (m.captured(8).isEmpty())
        return QDateTime(date, time); // local time
    int offsetSeconds = 0;
    // "Z" leaves group 9 empty, so the offset stays 0; "-05:30" gives -19800 seconds.
    if (!m.captured(9).isEmpty()) {
        offsetSeconds = m.captured(10).toInt() * 3600 + m.captured(11).toInt() * 60;
        if (m.captured(9) == QLatin1String("-"))
            offsetSeconds = -offsetSeconds;
    }
    return QDateTime(date, time, Qt::OffsetFromUTC, offsetSeconds).toLocalTime();
}

#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Reads ISO 8601 dates and date-times as servers write them: "2025-03-01", "2025-03-01T21:30",
// "2025-03-01 21:30:00.123", with "Z" or an offset such as "+03:00", or in the basic form
// "20250301T213000". Without a zone the value is local time. Fields out of range give none.
namespace PosIsoDateTime {
std::optional<QDateTime> parse(const QString &text);

// The local date-time of a wall-clock reading, always valid. A reading that the local clocks skip
// (the hour lost when they go forward, in some zones at midnight) is taken at its place on the
// clock before the jump: 00:30 on a day whose clocks go from 00:00 to 01:00 is 01:30.
QDateTime local(const QDate &date, const QTime &time);
// The first moment of the local day: midnight, or the end of the jump on a day whose clocks go
// forward at midnight. An invalid date gives an invalid value.
QDateTime startOfLocalDay(const QDate &date);
}

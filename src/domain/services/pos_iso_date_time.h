#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Reads ISO 8601 dates and date-times as servers write them: "2025-03-01", "2025-03-01T21:30",
// "2025-03-01 21:30:00.123", with "Z" or an offset such as "+03:00", or in the basic form
// "20250301T213000". Without a zone the value is local time. Fields out of range give none.
namespace PosIsoDateTime {
std::optional<QDateTime> parse(const QString &text);
}

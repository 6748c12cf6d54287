#pragma once

#include <QString>

#include <optional>

// The report repositories take a period's dates as texts; a blank one means no date and is left
// out of the request, any other is passed on as it is.
namespace PosReportDates {

inline std::optional<QString> given(const QString &date)
{
    if (date.trimmed().isEmpty())
        return std::nullopt;
    return date;
}

} // namespace PosReportDates

#pragma once

#include "domain/value_objects/pos_date_format_labels.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// Dates of reports, report filters and shift windows, in the terminal's local time. The labels put
// every date (and date with time) into a directional isolate (PosBidi), so that it reads DD-MM-YYYY
// inside a sentence of either direction; formatDate gives the bare text.
class PosDateFormatCore
{
public:
    // DD-MM-YYYY of the local date; "" for an invalid value.
    static QString formatDate(const QDateTime &value);
    // D-M-YYYY or YYYY-M-D (separators "-", "/" or "."; years 2000 … 2100; the day must exist),
    // else an ISO 8601 date or date-time taken by its written calendar day. The start of that local
    // day (midnight, or the end of the jump where the clocks go forward at midnight), or none.
    static std::optional<QDateTime> tryParseDate(const QString &text);
    // The single-day pattern when both fall on the same local day, else the range pattern.
    static QString formatDateRange(const QDateTime &from, const QDateTime &to,
                                   const PosDateFormatLabels &labels = PosDateFormatLabels());
    // A server period label (a date, two dates or two date-times joined by "—", or free text) for
    // display; what cannot be read comes back trimmed.
    static QString formatPeriodLabelFromApi(const QString &label,
                                            const PosDateFormatLabels &labels = PosDateFormatLabels());
    // "DD-MM-YYYY h:mm AM" for the start and the end of a shift window, optionally prefixed; empty when
    // either bound is missing, blank or unreadable.
    static QStringList formatShiftWindowLines(const std::optional<QString> &start, const std::optional<QString> &end,
                                              const PosDateFormatLabels &labels = PosDateFormatLabels(),
                                              bool withLabels = true);
    static QString formatShiftWindow(const std::optional<QString> &start, const std::optional<QString> &end,
                                     const PosDateFormatLabels &labels = PosDateFormatLabels());
    // The real window when it can be shown, else the saved HH:MM start and end on the 12-hour clock.
    static QString formatShiftFromSaved(const QString &savedStart, const QString &savedEnd,
                                        const PosDateFormatLabels &labels = PosDateFormatLabels(),
                                        const std::optional<QString> &windowStart = std::nullopt,
                                        const std::optional<QString> &windowEnd = std::nullopt);
};

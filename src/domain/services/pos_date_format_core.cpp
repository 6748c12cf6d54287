/*
 * Turns date values and server texts into display strings and filter dates in local time.
 * PosIsoDateTime reads the ISO texts, localMidnight anchors a calendar day to its first local
 * moment, and ShiftTimeMath supplies the 12-hour time. The label functions wrap their dates in
 * isolates and then fill the wording held by PosDateFormatLabels. Reading failures travel as
 * nullopt up to the public functions, which answer with no value, the trimmed input, an empty
 * result or the saved times.
 */
#include "domain/services/pos_date_format_core.h"

#include "domain/services/pos_iso_date_time.h"
#include "domain/services/shift_time_math.h"
#include "l10n/pos_bidi_isolate.h"

#include <QRegularExpression>

namespace {

const QChar kEmDash(0x2014);

QString twoDigits(int value)
{
    return ShiftTimeMath::twoDigits(value);
}

// The start of the local day; on a day whose clocks go forward at midnight that is the end of the
// jump, since midnight itself does not exist there.
std::optional<QDateTime> localMidnight(int year, int month, int day)
{
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    const QDateTime start = PosIsoDateTime::startOfLocalDay(date);
    if (!start.isValid())
        return std::nullopt;
    return start;
}

// A text that fits one of the two numeric patterns in tryParseDate is settled here, so 1999-01-01
// gives none without going on to the ISO reader.
std::optional<QDateTime> validated(int year, int month, int day)
{
    if (year < 2000 || year > 2100 || month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    // QDate refuses 31 April and 29 February of a common year rather than rolling over.
    return localMidnight(year, month, day);
}

// Hour and minute of the value as they are, on the 12-hour clock.
QString time12(const QDateTime &value, const PosDateFormatLabels &labels)
{
    // Nothing is converted here, so the value must already be in local time, as parseLocal returns
    // it.
    const QTime t = value.time();
    return ShiftTimeMath::to12Arabic(twoDigits(t.hour()) + QLatin1Char(':') + twoDigits(t.minute()), labels.am(),
                                     labels.pm());
}

// Dates go into sentences of either direction; the digits and dashes must read DD-MM-YYYY there.
QString isolatedReportDate(const QDateTime &value)
{
    return PosBidi::isolateLtr(PosDateFormatCore::formatDate(value));
}

// One value: the date, then the time with its AM/PM word, which may be Arabic.
QString dateAndTime(const QDateTime &local, const PosDateFormatLabels &labels)
{
    return PosBidi::isolate(isolatedReportDate(local) + QLatin1Char(' ') + time12(local, labels));
}

// The conversion to local time belongs here because time12 reads the clock fields as they stand:
// 2025-03-01T21:30Z on a terminal at +03:00 becomes 00:30 of 2 March and shows as 12:30 with the
// AM word.
std::optional<QDateTime> parseLocal(const QString &text)
{
    const auto parsed = PosIsoDateTime::parse(text);
    if (!parsed)
        return std::nullopt;
    return parsed->toLocalTime();
}

} // namespace

QString PosDateFormatCore::formatDate(const QDateTime &value)
{
    if (!value.isValid())
        return {};
    // Converting before taking the date can move the day: 2025-03-01T22:30Z at +03:00 gives
    // 02-03-2025.
    const QDate d = value.toLocalTime().date();
    return twoDigits(d.day()) + QLatin1Char('-') + twoDigits(d.month()) + QLatin1Char('-') + QString::number(d.year());
}

std::optional<QDateTime> PosDateFormatCore::tryParseDate(const QString &text)
{
    // The place of the four-digit year tells the two patterns apart, and both are anchored, so no
    // text fits both. The two separators need not be alike: 1-3/2025 is 1 March.
    static const QRegularExpression dayFirst(QStringLiteral("^([0-9]{1,2})[-/.]([0-9]{1,2})[-/.]([0-9]{4})$"));
    static const QRegularExpression yearFirst(QStringLiteral("^([0-9]{4})[-/.]([0-9]{1,2})[-/.]([0-9]{1,2})$"));
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    if (const auto m = dayFirst.match(t); m.hasMatch())
        return validated(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (const auto m = yearFirst.match(t); m.hasMatch())
        return validated(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const auto parsed = PosIsoDateTime::parse(t);
    if (!parsed)
        return std::nullopt;
    // The calendar day as written, whatever zone the text names.
    const QDate written = parsed->date();
    // No conversion to local time takes place first, so 2025-03-01T23:30Z gives the start of 1
    // March even where the local clock already shows 2 March.
    return localMidnight(written.year(), written.month(), written.day());
}

QString PosDateFormatCore::formatDateRange(const QDateTime &from, const QDateTime &to, const PosDateFormatLabels &labels)
{
    // Both sides are converted first, so the comparison is by local day and ignores the time of
    // day. Two default-constructed values have equal null dates and take this branch too.
    if (from.toLocalTime().date() == to.toLocalTime().date())
        return PosDateFormatLabels::apply(labels.dayOne(), {{QStringLiteral("date"), isolatedReportDate(from)}});
    return PosDateFormatLabels::apply(labels.dateRange(),
                                      {{QStringLiteral("from"), isolatedReportDate(from)}, {QStringLiteral("to"), isolatedReportDate(to)}});
}

QString PosDateFormatCore::formatPeriodLabelFromApi(const QString &label, const PosDateFormatLabels &labels)
{
    static const QRegularExpression yearFirst(QStringLiteral("^[0-9]{4}[-/.][0-9]{1,2}[-/.][0-9]{1,2}$"));
    const QString trimmed = label.trimmed();
    if (trimmed.isEmpty())
        return {};
    // Only the em dash splits the label; the hyphens inside a date do not, so a single date comes
    // out as one part.
    QStringList parts = trimmed.split(kEmDash);
    for (QString &part : parts)
        part = part.trimmed();

    if (parts.size() != 2) {
        const auto date = tryParseDate(trimmed);
        // tryParseDate accepts more than is rewritten here. Only the year-first form changes,
        // 2025-3-1 becoming 01-03-2025; a day-first date or a single date-time goes back as it was
        // written.
        if (date && yearFirst.match(trimmed).hasMatch())
            return isolatedReportDate(*date);
        return trimmed;
    }

    // Ten characters is the length of YYYY-MM-DD, so two parts this short are taken as whole days.
    // One longer part, such as 2025-03-01T21:30 with 16, sends both to the date-time reading
    // below.
    if (parts.at(0).size() <= 10 && parts.at(1).size() <= 10) {
        const auto from = PosIsoDateTime::parse(parts.at(0));
        const auto to = PosIsoDateTime::parse(parts.at(1));
        if (!from || !to)
            return trimmed;
        // Only the written calendar days count.
        const auto fromDay = localMidnight(from->date().year(), from->date().month(), from->date().day());
        const auto toDay = localMidnight(to->date().year(), to->date().month(), to->date().day());
        if (!fromDay || !toDay)
            return trimmed;
        // Two equal days collapse into the single-day pattern here, whereas two date-times below
        // keep the range pattern even within one day.
        return formatDateRange(*fromDay, *toDay, labels);
    }

    // Here a zone in the text counts: the instant is moved to the terminal's clock, while a part
    // without a time reads as the start of its local day.
    const auto from = parseLocal(parts.at(0));
    const auto to = parseLocal(parts.at(1));
    if (!from || !to)
        return trimmed;
    return PosDateFormatLabels::apply(labels.dateRange(), {{QStringLiteral("from"), dateAndTime(*from, labels)},
                                                           {QStringLiteral("to"), dateAndTime(*to, labels)}});
}

QStringList PosDateFormatCore::formatShiftWindowLines(const std::optional<QString> &start,
                                                      const std::optional<QString> &end,
                                                      const PosDateFormatLabels &labels, bool withLabels)
{
    // The tests for a value must stay in front, since the rest of the condition dereferences both
    // bounds.
    if (!start || !end || start->trimmed().isEmpty() || end->trimmed().isEmpty())
        return {};
    const auto from = parseLocal(start->trimmed());
    const auto to = parseLocal(end->trimmed());
    if (!from || !to)
        return {};
    const QString startLine = dateAndTime(*from, labels);
    const QString endLine = dateAndTime(*to, labels);
    if (!withLabels)
        return {startLine, endLine};
    return {labels.shiftStartPrefix() + QStringLiteral(": ") + startLine,
            labels.shiftEndPrefix() + QStringLiteral(": ") + endLine};
}

QString PosDateFormatCore::formatShiftWindow(const std::optional<QString> &start, const std::optional<QString> &end,
                                             const PosDateFormatLabels &labels)
{
    // Joining an empty list gives an empty string, and formatShiftFromSaved relies on that to know
    // that there is no window to show.
    return formatShiftWindowLines(start, end, labels, true).join(QLatin1Char('\n'));
}

QString PosDateFormatCore::formatShiftFromSaved(const QString &savedStart, const QString &savedEnd,
                                                const PosDateFormatLabels &labels,
                                                const std::optional<QString> &windowStart,
                                                const std::optional<QString> &windowEnd)
{
    const QString window = formatShiftWindow(windowStart, windowEnd, labels);
    if (!window.isEmpty())
        return window;
    const auto line = [&labels](const QString &prefix, const QString &saved) {
        // normalize24 runs first, so a saved text without a colon becomes 00:00 and shows as 12:00
        // with the AM word; 21:30 shows as 9:30 with the PM word.
        return prefix + QStringLiteral(": ")
               + PosBidi::isolate(ShiftTimeMath::to12Arabic(ShiftTimeMath::normalize24(saved), labels.am(), labels.pm()));
    };
    return line(labels.shiftStartPrefix(), savedStart) + QLatin1Char('\n') + line(labels.shiftEndPrefix(), savedEnd);
}

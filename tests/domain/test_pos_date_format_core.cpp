/*
 * Checks how written dates are read and how dates, ranges, period labels and shift windows become
 * display text. Qt Test feeds each slot with the rows of the matching _data slot, and runs
 * initTestCase first, so a wrong time zone ends the run before any row is compared. Many expected
 * values count on local time being UTC+3, while daysWithoutMidnight sets a zone for each row.
 * Expected labels are joined from literal words and PosBidi isolates, so the invisible direction
 * marks are part of the comparison. One slot near the end looks at the order on screen instead of
 * the stored text.
 */
#include "domain/services/pos_date_format_core.h"
#include "domain/services/pos_iso_date_time.h"
#include "l10n/pos_bidi_isolate.h"
#include "support/scoped_time_zone.h"
#include "support/test_registry.h"
#include "support/visual_text.h"

#include <QtTest>

namespace {

// Wording that differs from the Arabic defaults, so a test that passes it also shows that the
// given labels are used. The last two texts are templates whose braces are filled in with dates.
const PosDateFormatLabels english(QStringLiteral("Shift start"), QStringLiteral("Shift end"), QStringLiteral("AM"),
                                  QStringLiteral("PM"), QStringLiteral("Day {date}"),
                                  QStringLiteral("From {from} to {to}"));

// Builds the value in the zone in force at the time of the call. Leaving out the time gives
// midnight, so local(2025, 3, 1) is the start of 1 March.
QDateTime local(int y, int mo, int d, int h = 0, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::LocalTime);
}

// Gives inputs whose local day can differ from their written day: 21:00 UTC is already 00:00 of
// the next day at UTC+3.
QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC);
}

// A date as the labels place it: in a left-to-right isolate.
QString dateLtr(const char *date)
{
    // After Arabic letters the bidi algorithm treats digits as Arabic numbers and the hyphens as
    // neutrals, so a bare 01-03-2025 would appear as 2025-03-01. The isolate keeps the surrounding
    // text from having that effect.
    return PosBidi::isolateLtr(QString::fromUtf8(date));
}

// A date with its time as the labels place it: the whole in an isolate chosen by its AM/PM word.
QString dateWithTime(const char *date, const char *time)
{
    // The date keeps its own isolate inside the outer one, joined to the time by one plain space.
    // Both arguments are read as UTF-8 because the time may end in an Arabic word.
    return PosBidi::isolate(dateLtr(date) + QLatin1Char(' ') + QString::fromUtf8(time));
}

// Wraps any short text without a date isolate inside. The tests use it for times that stand alone
// and for values put into templates.
QString dateIsolated(const char *value)
{
    return PosBidi::isolate(QString::fromUtf8(value));
}

} // namespace

// Runs under TZ=Asia/Baghdad (UTC+3, no daylight saving).
class TestPosDateFormatCore : public QObject
{
    Q_OBJECT

private slots:
    // A failure here makes Qt Test skip the other slots, which avoids a long list of misleading
    // mismatches when the zone is not set.
    void initTestCase()
    {
        // The offset is in seconds, so UTC+3 is 10800.
        QCOMPARE(QDateTime(QDate(2025, 3, 1), QTime(0, 0), Qt::LocalTime).offsetFromUtc(), 3 * 3600);
    }

    // The two UTC rows sit on either side of local midnight: 20:59 UTC is 23:59 on 1 March, and
    // one minute later it is 2 March. An invalid value must give empty text, not a placeholder.
    void formatDate_data()
    {
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("local") << local(2025, 3, 5, 10) << QStringLiteral("05-03-2025");
        QTest::newRow("local late") << local(2025, 12, 31, 23, 59) << QStringLiteral("31-12-2025");
        QTest::newRow("utc before local midnight") << utc(2025, 3, 1, 20, 59) << QStringLiteral("01-03-2025");
        QTest::newRow("utc after local midnight") << utc(2025, 3, 1, 21, 0) << QStringLiteral("02-03-2025");
        QTest::newRow("invalid") << QDateTime() << QString();
    }
    void formatDate()
    {
        QFETCH(QDateTime, value);
        // QTEST reads the named column of the current row itself, so the column must have the same
        // type as the value being tested.
        QTEST(PosDateFormatCore::formatDate(value), "expected");
    }

    // Separators may be mixed and either the day or the year may come first, but a day that the
    // calendar lacks is refused, never moved on to the next month.
    void tryParseDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("expected"); // invalid: none
        QTest::newRow("day first slashes") << "5/3/2025" << QDate(2025, 3, 5);
        QTest::newRow("year first dots") << "2025.3.5" << QDate(2025, 3, 5);
        QTest::newRow("mixed separators") << "05-03/2025" << QDate(2025, 3, 5);
        QTest::newRow("blanks around") << "  05-03-2025 " << QDate(2025, 3, 5);
        QTest::newRow("31 April") << "31-04-2025" << QDate();
        QTest::newRow("29 February common") << "29-02-2025" << QDate();
        QTest::newRow("29 February leap") << "29.02.2024" << QDate(2024, 2, 29);
        // The next three rows mark the year limits for plain dates: 1999 and 2101 are refused,
        // while the last day of 2100 is accepted.
        QTest::newRow("year 1999") << "01-01-1999" << QDate();
        QTest::newRow("year 2100") << "31-12-2100" << QDate(2100, 12, 31);
        QTest::newRow("year 2101") << "01-01-2101" << QDate();
        QTest::newRow("month 13") << "2025-13-01" << QDate();
        QTest::newRow("day 0") << "0-3-2025" << QDate();
        QTest::newRow("year first out of range") << "2150-01-01" << QDate();
        // The same day as in the row above is accepted once a time follows it, so the year limit
        // holds for the plain form and not for ISO date-times.
        QTest::newRow("iso date-time beyond range") << "2150-01-01T00:00:00" << QDate(2150, 1, 1);
        // The written day wins over the local one: 23:30 UTC is 02:30 on 6 March at UTC+3, yet the
        // result must be 5 March.
        QTest::newRow("iso with zone keeps written day") << "2025-03-05T23:30:00Z" << QDate(2025, 3, 5);
        QTest::newRow("iso with offset") << "2025-03-05T01:00:00-05:00" << QDate(2025, 3, 5);
        QTest::newRow("iso basic") << "20250305" << QDate(2025, 3, 5);
        QTest::newRow("iso invalid day") << "2025-02-30T10:00:00" << QDate();
        QTest::newRow("word") << "Today" << QDate();
        QTest::newRow("empty") << "" << QDate();
        QTest::newRow("blank") << "   " << QDate();
        // Digits outside ASCII are not read, even though the labels themselves are Arabic.
        QTest::newRow("arabic-indic digits") << QStringLiteral("٠٥-٠٣-٢٠٢٥") << QDate();
        // A short year is refused and not completed to 2025.
        QTest::newRow("two-digit year") << "05-03-25" << QDate();
    }
    void tryParseDate()
    {
        QFETCH(QString, text);
        QFETCH(QDate, expected);
        const auto parsed = PosDateFormatCore::tryParseDate(text);
        // Presence is compared first, and a mismatch leaves the slot at once. Rows that expect no
        // date then have nothing more to check.
        QCOMPARE(parsed.has_value(), expected.isValid());
        if (parsed) {
            QCOMPARE(parsed->date(), expected);
            // Any time in the text is dropped: the row written with 23:30 must also come back as
            // local midnight.
            QCOMPARE(parsed->time(), QTime(0, 0));
            QCOMPARE(parsed->timeSpec(), Qt::LocalTime);
        }
    }

    // Whether one day or a range is shown depends on the local days of both ends, not on their UTC
    // days or the hours between them.
    void formatDateRange_data()
    {
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        QTest::addColumn<QString>("expected");
        // The ends are almost sixteen hours apart but share a calendar day, so the single-day
        // template is used and no time is shown.
        QTest::newRow("same day") << local(2025, 3, 1, 8) << local(2025, 3, 1, 23, 59) << QStringLiteral("Day ") + dateLtr("01-03-2025");
        QTest::newRow("two days") << local(2025, 3, 1) << local(2025, 3, 5)
                                   << QStringLiteral("From ") + dateLtr("01-03-2025") + QStringLiteral(" to ") + dateLtr("05-03-2025");
        // 21:00 UTC on 1 March is 00:00 on 2 March here, the same local day as the other end.
        QTest::newRow("utc on one local day") << utc(2025, 3, 1, 21) << local(2025, 3, 2, 12)
                                                  << QStringLiteral("Day ") + dateLtr("02-03-2025");
        // Here the UTC day is shared but the local one is not: 20:00 UTC is 23:00 on 1 March and
        // 22:00 UTC is 01:00 on 2 March.
        QTest::newRow("same utc day, two local days") << utc(2025, 3, 1, 20) << utc(2025, 3, 1, 22)
                                                      << QStringLiteral("From ") + dateLtr("01-03-2025")
                                                             + QStringLiteral(" to ") + dateLtr("02-03-2025");
    }
    void formatDateRange()
    {
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        QTEST(PosDateFormatCore::formatDateRange(from, to, english), "expected");
    }

    // A label is rewritten only when it is one year-first date or two of them around an em dash.
    // The other rows come back as they were, apart from blanks trimmed at the ends.
    void periodLabel_arabicDefaults_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one day as range") << QStringLiteral("2025-03-01 — 2025-03-01") << QStringLiteral("يوم ") + dateLtr("01-03-2025");
        const QString range = QStringLiteral("من ") + dateLtr("01-03-2025") + QStringLiteral(" إلى ") + dateLtr("05-03-2025");
        QTest::newRow("range") << QStringLiteral("2025-03-01 — 2025-03-05") << range;
        QTest::newRow("tight dash") << QStringLiteral("2025-03-01—2025-03-05") << range;
        QTest::newRow("single date") << "2025-03-05" << dateLtr("05-03-2025");
        QTest::newRow("single date padded") << "  2025-3-5 " << dateLtr("05-03-2025");
        // tryParseDate reads this form, but a period label must leave it alone.
        QTest::newRow("day first stays") << "05/03/2025" << "05/03/2025";
        QTest::newRow("word stays trimmed") << "  Today " << "Today";
        QTest::newRow("day-first range stays") << QStringLiteral("01-03-2025 — 05-03-2025")
                                               << QStringLiteral("01-03-2025 — 05-03-2025");
        // Only the outer blanks go; the dash stays although nothing follows it.
        QTest::newRow("open range stays") << QStringLiteral(" 2025-03-01 — ") << QStringLiteral("2025-03-01 —");
        // One bad end keeps the whole label unchanged, so a half-converted range is never
        // expected.
        QTest::newRow("invalid day stays") << QStringLiteral("2025-02-30 — 2025-03-01")
                                           << QStringLiteral("2025-02-30 — 2025-03-01");
        QTest::newRow("three parts stay") << QStringLiteral("2025-03-01 — 2025-03-02 — 2025-03-03")
                                          << QStringLiteral("2025-03-01 — 2025-03-02 — 2025-03-03");
        // Hyphens also occur inside the dates, so one between blanks does not split the label.
        QTest::newRow("hyphen is no separator") << "2025-03-01 - 2025-03-05" << "2025-03-01 - 2025-03-05";
        QTest::newRow("empty") << "   " << "";
    }
    void periodLabel_arabicDefaults()
    {
        QFETCH(QString, label);
        QTEST(PosDateFormatCore::formatPeriodLabelFromApi(label), "expected");
    }

    // When a side carries a time, both sides are shown with their times, in local time and on a
    // 12-hour clock.
    void periodLabel_dateTimes_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("expected");
        const auto range = [](const QString &from, const QString &to) {
            return QStringLiteral("From ") + from + QStringLiteral(" to ") + to;
        };
        QTest::newRow("local") << QStringLiteral("2025-03-01T21:30:00 — 2025-03-02T03:15:00")
                               << range(dateWithTime("01-03-2025", "9:30 PM"), dateWithTime("02-03-2025", "3:15 AM"));
        // Adding three hours turns 18:30 UTC into 9:30 PM and 00:15 UTC into 3:15 AM. The
        // six-digit fraction must be accepted but is not shown.
        QTest::newRow("utc, shown local") << QStringLiteral("2025-03-01T18:30:00Z — 2025-03-02T00:15:00.000000Z")
                                          << range(dateWithTime("01-03-2025", "9:30 PM"), dateWithTime("02-03-2025", "3:15 AM"));
        // Covers both twelves: hour 0 is 12:00 AM and 12:05 is 12:05 PM. Both ends fall on one
        // day, yet the range template is used because the times matter.
        QTest::newRow("space separated") << QStringLiteral("2025-03-01 00:00 — 2025-03-01 12:05")
                                         << range(dateWithTime("01-03-2025", "12:00 AM"), dateWithTime("01-03-2025", "12:05 PM"));
        // The side without a time counts as midnight and is shown as 12:00 AM.
        QTest::newRow("date and date-time") << QStringLiteral("2025-03-01 — 2025-03-02T03:15:00")
                                            << range(dateWithTime("01-03-2025", "12:00 AM"), dateWithTime("02-03-2025", "3:15 AM"));
        // Hour 25 makes the first side unreadable, so the readable second side is not converted
        // either.
        QTest::newRow("unreadable stays") << QStringLiteral("2025-03-01T25:00:00 — 2025-03-02T03:15:00")
                                          << QStringLiteral("2025-03-01T25:00:00 — 2025-03-02T03:15:00");
    }
    void periodLabel_dateTimes()
    {
        QFETCH(QString, label);
        QTEST(PosDateFormatCore::formatPeriodLabelFromApi(label, english), "expected");
    }

    void shiftWindowLines_data()
    {
        QTest::addColumn<std::optional<QString>>("start");
        QTest::addColumn<std::optional<QString>>("end");
        QTest::addColumn<QStringList>("labelled");
        QTest::addColumn<QStringList>("bare");
        // Rows must stream exactly the column's type, so the text is wrapped in an optional here;
        // a bare literal would not match.
        const auto s = [](const char *text) { return std::optional<QString>(QString::fromUtf8(text)); };
        QTest::newRow("local") << s("2025-03-01T08:00:00") << s("2025-03-01T23:59:00")
                               << QStringList{QStringLiteral("بداية الوردية: ") + dateWithTime("01-03-2025", "8:00 صباحاً"),
                                              QStringLiteral("نهاية الوردية: ") + dateWithTime("01-03-2025", "11:59 مساءً")}
                               << QStringList{dateWithTime("01-03-2025", "8:00 صباحاً"), dateWithTime("01-03-2025", "11:59 مساءً")};
        // The end, 21:30 at offset zero, is 00:30 on 2 March locally, so the two lines show
        // different dates.
        QTest::newRow("utc") << s("2025-03-01T05:00:00Z") << s("2025-03-01T21:30:00+00:00")
                             << QStringList{QStringLiteral("بداية الوردية: ") + dateWithTime("01-03-2025", "8:00 صباحاً"),
                                            QStringLiteral("نهاية الوردية: ") + dateWithTime("02-03-2025", "12:30 صباحاً")}
                             << QStringList{dateWithTime("01-03-2025", "8:00 صباحاً"), dateWithTime("02-03-2025", "12:30 صباحاً")};
        // A window needs both ends. If one is missing, blank or unreadable, the result is an empty
        // list and not a single line.
        QTest::newRow("missing end") << s("2025-03-01T08:00:00") << std::optional<QString>() << QStringList()
                                     << QStringList();
        QTest::newRow("blank start") << s("  ") << s("2025-03-01T08:00:00") << QStringList() << QStringList();
        QTest::newRow("unreadable") << s("yesterday") << s("2025-03-01T08:00:00") << QStringList() << QStringList();
    }
    void shiftWindowLines()
    {
        QFETCH(std::optional<QString>, start);
        QFETCH(std::optional<QString>, end);
        QFETCH(QStringList, labelled);
        QTEST(PosDateFormatCore::formatShiftWindowLines(start, end), "labelled");
        // The default labels are passed only to reach the last argument, where false leaves out
        // the prefixes.
        QTEST(PosDateFormatCore::formatShiftWindowLines(start, end, PosDateFormatLabels(), false), "bare");
        // Joining an empty list gives empty text, so this also checks that an unusable window is
        // formatted as an empty string.
        QCOMPARE(PosDateFormatCore::formatShiftWindow(start, end), labelled.join(QLatin1Char('\n')));
    }

    void shiftFromSaved()
    {
        // Saved times have no date, so only the time is wrapped: 23:59 becomes 11:59 with the
        // evening word.
        QCOMPARE(PosDateFormatCore::formatShiftFromSaved(QStringLiteral("08:00"), QStringLiteral("23:59")),
                 QStringLiteral("بداية الوردية: ") + dateIsolated("8:00 صباحاً") + QStringLiteral("\nنهاية الوردية: ")
                     + dateIsolated("11:59 مساءً"));
        // Loose input still gives a line: "18:5" is read as 18:05, while "9", which has no
        // minutes, is expected as 12:00 AM and not 9:00 AM.
        QCOMPARE(PosDateFormatCore::formatShiftFromSaved(QStringLiteral("9"), QStringLiteral("18:5"), english),
                 QStringLiteral("Shift start: ") + dateIsolated("12:00 AM") + QStringLiteral("\nShift end: ") + dateIsolated("6:05 PM"));
        // A readable window wins over the saved times; half a window does not.
        QCOMPARE(PosDateFormatCore::formatShiftFromSaved(QStringLiteral("08:00"), QStringLiteral("23:59"), english,
                                                         QStringLiteral("2025-03-01T09:15:00"),
                                                         QStringLiteral("2025-03-02T01:00:00")),
                 QStringLiteral("Shift start: ") + dateWithTime("01-03-2025", "9:15 AM") + QStringLiteral("\nShift end: ")
                     + dateWithTime("02-03-2025", "1:00 AM"));
        QCOMPARE(PosDateFormatCore::formatShiftFromSaved(QStringLiteral("08:00"), QStringLiteral("23:59"), english,
                                                         QStringLiteral("2025-03-01T09:15:00"), std::nullopt),
                 QStringLiteral("Shift start: ") + dateIsolated("8:00 AM") + QStringLiteral("\nShift end: ") + dateIsolated("11:59 PM"));
    }

    void labels()
    {
        const PosDateFormatLabels defaults;
        QCOMPARE(defaults.shiftStartPrefix(), QStringLiteral("بداية الوردية"));
        QCOMPARE(defaults.dateRange(), QStringLiteral("من {from} إلى {to}"));
        // The copy takes the two given words and keeps the other labels; the source object must
        // stay as it was, which the last check on it confirms.
        const PosDateFormatLabels printed = english.copyWith(QStringLiteral("ص"), QStringLiteral("م"));
        QCOMPARE(printed.am(), QStringLiteral("ص"));
        QCOMPARE(printed.pm(), QStringLiteral("م"));
        QCOMPARE(printed.dayOne(), english.dayOne());
        QCOMPARE(printed.shiftEndPrefix(), english.shiftEndPrefix());
        QCOMPARE(english.am(), QStringLiteral("AM"));

        // Each occurrence of a known name is replaced and isolated. {c} has no value and stays as
        // written, and the value for d has no place in the template and is ignored.
        QCOMPARE(PosDateFormatLabels::apply(QStringLiteral("{a} and {a}, {b} {c}"),
                                            {{QStringLiteral("a"), QStringLiteral("x")},
                                             {QStringLiteral("b"), QStringLiteral("y")},
                                             {QStringLiteral("d"), QStringLiteral("z")}}),
                 dateIsolated("x") + QStringLiteral(" and ") + dateIsolated("x") + QStringLiteral(", ") + dateIsolated("y") + QStringLiteral(" {c}"));
    }

    // Where the clocks go forward at midnight, that day has no local midnight. The day still parses,
    // shows and labels; each row runs under its own zone.
    void daysWithoutMidnight_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<bool>("midnightSkipped");
        QTest::newRow("Cairo") << QByteArray("Africa/Cairo") << QDate(2024, 4, 26) << true;
        QTest::newRow("Beirut") << QByteArray("Asia/Beirut") << QDate(2024, 3, 31) << true;
        QTest::newRow("Havana") << QByteArray("America/Havana") << QDate(2024, 3, 10) << true;
        QTest::newRow("Tehran, a year with daylight time") << QByteArray("Asia/Tehran") << QDate(2021, 3, 22) << true;
        // This row and the next are controls: midnight exists on these days, so the same code must
        // give 00:00.
        QTest::newRow("Cairo, the day before") << QByteArray("Africa/Cairo") << QDate(2024, 4, 25) << false;
        QTest::newRow("Baghdad") << QByteArray("Asia/Baghdad") << QDate(2024, 4, 26) << false;
    }
    void daysWithoutMidnight()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, day);
        QFETCH(bool, midnightSkipped);
        // Set before any local time is built, because every Qt::LocalTime value below is worked
        // out in the zone in force.
        const PosScopedTimeZone inZone(zone);
        // The case is real: the zone skips that midnight (or, for the plain days, keeps it).
        QCOMPARE(!QDateTime(day, QTime(0, 0), Qt::LocalTime).isValid(), midnightSkipped);

        const QString dmy = day.toString(QStringLiteral("dd-MM-yyyy"));
        const QString ymd = day.toString(QStringLiteral("yyyy-MM-dd"));
        const QString next = day.addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
        // The last form holds a time inside the skipped hour. It must give the same start of day
        // as the plain dates, since tryParseDate drops the time.
        for (const QString &text : {dmy, ymd, day.toString(QStringLiteral("d/M/yyyy")), ymd + QStringLiteral("T00:30:00")}) {
            const auto parsed = PosDateFormatCore::tryParseDate(text);
            QVERIFY2(parsed && parsed->isValid(), qPrintable(text));
            QCOMPARE(parsed->date(), day);
            // The day starts at its first existing moment, which is 01:00 after a one-hour jump at
            // midnight.
            QCOMPARE(parsed->time(), midnightSkipped ? QTime(1, 0) : QTime(0, 0));
            QCOMPARE(PosDateFormatCore::formatDate(*parsed), dmy);
        }

        const QString shown = PosBidi::isolateLtr(dmy);
        const QString dash = QStringLiteral(" — ");
        QCOMPARE(PosDateFormatCore::formatPeriodLabelFromApi(ymd), shown);
        QCOMPARE(PosDateFormatCore::formatPeriodLabelFromApi(ymd + dash + ymd), QStringLiteral("يوم ") + shown);
        QCOMPARE(PosDateFormatCore::formatPeriodLabelFromApi(ymd + dash + next),
                 QStringLiteral("من ") + shown + QStringLiteral(" إلى ")
                     + PosBidi::isolateLtr(day.addDays(1).toString(QStringLiteral("dd-MM-yyyy"))));

        // A reading inside the lost hour stands where the clock before the jump puts it.
        const auto inGap = PosIsoDateTime::parse(ymd + QStringLiteral("T00:30:00"));
        QVERIFY(inGap && inGap->isValid());
        QCOMPARE(inGap->date(), day);
        // By the old offset, 00:30 is half an hour after the jump, which the new clock calls
        // 01:30. Unlike tryParseDate, this parser keeps the time.
        QCOMPARE(inGap->time(), midnightSkipped ? QTime(1, 30) : QTime(0, 30));
        // The written midnight moves to 1:00 AM where it was skipped, while 23:00 lies well after
        // the jump and is shown unchanged.
        QCOMPARE(PosDateFormatCore::formatShiftWindowLines(ymd + QStringLiteral("T00:00:00"),
                                                           ymd + QStringLiteral("T23:00:00"), english, false),
                 (QStringList{PosBidi::isolate(shown + (midnightSkipped ? QStringLiteral(" 1:00 AM") : QStringLiteral(" 12:00 AM"))),
                              PosBidi::isolate(shown + QStringLiteral(" 11:00 PM"))}));
    }

    // Labels as Qt lays them out in a right-to-left paragraph: each date still reads DD-MM-YYYY.
    void labelsReadDayFirstOnScreen()
    {
        const QString range = PosTestVisual::visualOrder(
            PosDateFormatCore::formatPeriodLabelFromApi(QStringLiteral("2025-03-01 — 2025-03-05")), Qt::RightToLeft);
        // In a right-to-left line the start date stands on the right, so the end date must be
        // found at the smaller index. Finding each date whole also shows that its parts were not
        // reordered.
        QVERIFY2(range.indexOf(QStringLiteral("05-03-2025")) >= 0
                     && range.indexOf(QStringLiteral("05-03-2025")) < range.indexOf(QStringLiteral("01-03-2025")),
                 qPrintable(range));
        const QStringList lines = PosDateFormatCore::formatShiftWindowLines(QStringLiteral("2025-03-01T08:00:00"),
                                                                            QStringLiteral("2025-03-01T23:59:00"));
        // value(0) gives empty text if no lines were made, so the check below fails cleanly where
        // indexing would go out of range.
        const QString start = PosTestVisual::visualOrder(lines.value(0), Qt::RightToLeft);
        // The Arabic word makes the outer isolate run right to left, so the time appears to the
        // left of the date, although the stored text has the date first.
        QVERIFY2(start.contains(QStringLiteral("8:00 01-03-2025")), qPrintable(start));
        // Only the first line is laid out, as a line break would mix a second line into the order
        // being checked.
        const QString saved = PosTestVisual::visualOrder(
            PosDateFormatCore::formatShiftFromSaved(QStringLiteral("08:00"), QStringLiteral("23:59")).section(QLatin1Char('\n'), 0, 0),
            Qt::RightToLeft);
        QVERIFY2(saved.contains(QStringLiteral("8:00")), qPrintable(saved));
    }

    // Text without a zone is read as local time; a Z or an offset fixes the instant, so 21:30 at
    // +03:00 is 18:30 UTC.
    void isoDateTime_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected"); // invalid: none
        QTest::newRow("date") << "2025-03-01" << local(2025, 3, 1);
        QTest::newRow("minutes") << "2025-03-01T21:30" << local(2025, 3, 1, 21, 30);
        QTest::newRow("millis") << "2025-03-01 21:30:15.250"
                                << QDateTime(QDate(2025, 3, 1), QTime(21, 30, 15, 250), Qt::LocalTime);
        QTest::newRow("utc") << "2025-03-01T21:30:00Z" << utc(2025, 3, 1, 21, 30);
        QTest::newRow("offset") << "2025-03-01T21:30:00+03:00" << utc(2025, 3, 1, 18, 30);
        QTest::newRow("basic") << "20250301T213000" << local(2025, 3, 1, 21, 30);
        // Hour 24 is refused and not carried over to midnight of the next day.
        QTest::newRow("hour 24") << "2025-03-01T24:00:00" << QDateTime();
        QTest::newRow("month 13") << "2025-13-01" << QDateTime();
        QTest::newRow("text") << "soon" << QDateTime();
    }
    void isoDateTime()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const auto parsed = PosIsoDateTime::parse(text);
        QCOMPARE(parsed.has_value(), expected.isValid());
        // Both sides are turned into UTC, so only the instant counts and not the zone in which the
        // parser returns it.
        if (parsed)
            QCOMPARE(parsed->toUTC(), expected.toUTC());
    }
};

// Q_OBJECT stands in a .cpp file, so the moc output is included after the class; without it the
// meta-object through which Qt Test finds the slots would be missing.
POS_TEST(TestPosDateFormatCore)
#include "test_pos_date_format_core.moc"

#include "domain/services/pos_date_format_core.h"
#include "domain/services/pos_iso_date_time.h"
#include "support/test_registry.h"

#include <QtTest>

namespace {

const PosDateFormatLabels english(QStringLiteral("Shift start"), QStringLiteral("Shift end"), QStringLiteral("AM"),
                                  QStringLiteral("PM"), QStringLiteral("Day {date}"),
                                  QStringLiteral("From {from} to {to}"));

QDateTime local(int y, int mo, int d, int h = 0, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::LocalTime);
}

QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC);
}

} // namespace

// Runs under TZ=Asia/Baghdad (UTC+3, no daylight saving).
class TestPosDateFormatCore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCOMPARE(QDateTime(QDate(2025, 3, 1), QTime(0, 0), Qt::LocalTime).offsetFromUtc(), 3 * 3600);
    }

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
        QTEST(PosDateFormatCore::formatDate(value), "expected");
    }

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
        QTest::newRow("year 1999") << "01-01-1999" << QDate();
        QTest::newRow("year 2100") << "31-12-2100" << QDate(2100, 12, 31);
        QTest::newRow("year 2101") << "01-01-2101" << QDate();
        QTest::newRow("month 13") << "2025-13-01" << QDate();
        QTest::newRow("day 0") << "0-3-2025" << QDate();
        QTest::newRow("year first out of range") << "2150-01-01" << QDate();
        QTest::newRow("iso date-time beyond range") << "2150-01-01T00:00:00" << QDate(2150, 1, 1);
        QTest::newRow("iso with zone keeps written day") << "2025-03-05T23:30:00Z" << QDate(2025, 3, 5);
        QTest::newRow("iso with offset") << "2025-03-05T01:00:00-05:00" << QDate(2025, 3, 5);
        QTest::newRow("iso basic") << "20250305" << QDate(2025, 3, 5);
        QTest::newRow("iso invalid day") << "2025-02-30T10:00:00" << QDate();
        QTest::newRow("word") << "Today" << QDate();
        QTest::newRow("empty") << "" << QDate();
        QTest::newRow("blank") << "   " << QDate();
        QTest::newRow("arabic-indic digits") << QStringLiteral("٠٥-٠٣-٢٠٢٥") << QDate();
        QTest::newRow("two-digit year") << "05-03-25" << QDate();
    }
    void tryParseDate()
    {
        QFETCH(QString, text);
        QFETCH(QDate, expected);
        const auto parsed = PosDateFormatCore::tryParseDate(text);
        QCOMPARE(parsed.has_value(), expected.isValid());
        if (parsed) {
            QCOMPARE(parsed->date(), expected);
            QCOMPARE(parsed->time(), QTime(0, 0));
            QCOMPARE(parsed->timeSpec(), Qt::LocalTime);
        }
    }

    void formatDateRange_data()
    {
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        QTest::addColumn<QString>("expected");
        QTest::newRow("same day") << local(2025, 3, 1, 8) << local(2025, 3, 1, 23, 59) << "Day 01-03-2025";
        QTest::newRow("two days") << local(2025, 3, 1) << local(2025, 3, 5) << "From 01-03-2025 to 05-03-2025";
        QTest::newRow("utc on one local day") << utc(2025, 3, 1, 21) << local(2025, 3, 2, 12) << "Day 02-03-2025";
        QTest::newRow("same utc day, two local days") << utc(2025, 3, 1, 20) << utc(2025, 3, 1, 22)
                                                      << "From 01-03-2025 to 02-03-2025";
    }
    void formatDateRange()
    {
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        QTEST(PosDateFormatCore::formatDateRange(from, to, english), "expected");
    }

    void periodLabel_arabicDefaults_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one day as range") << QStringLiteral("2025-03-01 — 2025-03-01") << QStringLiteral("يوم 01-03-2025");
        QTest::newRow("range") << QStringLiteral("2025-03-01 — 2025-03-05")
                               << QStringLiteral("من 01-03-2025 إلى 05-03-2025");
        QTest::newRow("tight dash") << QStringLiteral("2025-03-01—2025-03-05")
                                    << QStringLiteral("من 01-03-2025 إلى 05-03-2025");
        QTest::newRow("single date") << "2025-03-05" << "05-03-2025";
        QTest::newRow("single date padded") << "  2025-3-5 " << "05-03-2025";
        QTest::newRow("day first stays") << "05/03/2025" << "05/03/2025";
        QTest::newRow("word stays trimmed") << "  Today " << "Today";
        QTest::newRow("day-first range stays") << QStringLiteral("01-03-2025 — 05-03-2025")
                                               << QStringLiteral("01-03-2025 — 05-03-2025");
        QTest::newRow("open range stays") << QStringLiteral(" 2025-03-01 — ") << QStringLiteral("2025-03-01 —");
        QTest::newRow("invalid day stays") << QStringLiteral("2025-02-30 — 2025-03-01")
                                           << QStringLiteral("2025-02-30 — 2025-03-01");
        QTest::newRow("three parts stay") << QStringLiteral("2025-03-01 — 2025-03-02 — 2025-03-03")
                                          << QStringLiteral("2025-03-01 — 2025-03-02 — 2025-03-03");
        QTest::newRow("hyphen is no separator") << "2025-03-01 - 2025-03-05" << "2025-03-01 - 2025-03-05";
        QTest::newRow("empty") << "   " << "";
    }
    void periodLabel_arabicDefaults()
    {
        QFETCH(QString, label);
        QTEST(PosDateFormatCore::formatPeriodLabelFromApi(label), "expected");
    }

    void periodLabel_dateTimes_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("expected");
        QTest::newRow("local") << QStringLiteral("2025-03-01T21:30:00 — 2025-03-02T03:15:00")
                               << "From 01-03-2025 9:30 PM to 02-03-2025 3:15 AM";
        QTest::newRow("utc, shown local") << QStringLiteral("2025-03-01T18:30:00Z — 2025-03-02T00:15:00.000000Z")
                                          << "From 01-03-2025 9:30 PM to 02-03-2025 3:15 AM";
        QTest::newRow("space separated") << QStringLiteral("2025-03-01 00:00 — 2025-03-01 12:05")
                                         << "From 01-03-2025 12:00 AM to 01-03-2025 12:05 PM";
        QTest::newRow("date and date-time") << QStringLiteral("2025-03-01 — 2025-03-02T03:15:00")
                                            << "From 01-03-2025 12:00 AM to 02-03-2025 3:15 AM";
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
        const auto s = [](const char *text) { return std::optional<QString>(QString::fromUtf8(text)); };
        QTest::newRow("local") << s("2025-03-01T08:00:00") << s("2025-03-01T23:59:00")
                               << QStringList{QStringLiteral("بداية الوردية: 01-03-2025 8:00 صباحاً"),
                                              QStringLiteral("نهاية الوردية: 01-03-2025 11:59 مساءً")}
                               << QStringList{QStringLiteral("01-03-2025 8:00 صباحاً"),
                                              QStringLiteral("01-03-2025 11:59 مساءً")};
        QTest::newRow("utc") << s("2025-03-01T05:00:00Z") << s("2025-03-01T21:30:00+00:00")
                             << QStringList{QStringLiteral("بداية الوردية: 01-03-2025 8:00 صباحاً"),
                                            QStringLiteral("نهاية الوردية: 02-03-2025 12:30 صباحاً")}
                             << QStringList{QStringLiteral("01-03-2025 8:00 صباحاً"),
                                            QStringLiteral("02-03-2025 12:30 صباحاً")};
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
        QTEST(PosDateFormatCore::formatShiftWindowLines(start, end, PosDateFormatLabels(), false), "bare");
        QCOMPARE(PosDateFormatCore::formatShiftWindow(start, end), labelled.join(QLatin1Char('\n')));
    }

    void shiftFromSaved()
    {
        QCOMPARE(PosDateFormatCore::formatShiftFromSaved(QStringLiteral("08:00"), QStringLiteral("23:59")),
                 QStringLiteral("بداية الوردية: 8:00 صباحاً\nنهاية الوردية: 11:59 مساءً"));
        QCOMPARE(PosDateFormatCore::formatShiftFromSaved(QStringLiteral("9"), QStringLiteral("18:5"), english),
                 QStringLiteral("Shift start: 12:00 AM\nShift end: 6:05 PM"));
        // A readable window wins over the saved times; half a window does not.
        QCOMPARE(PosDateFormatCore::formatShiftFromSaved(QStringLiteral("08:00"), QStringLiteral("23:59"), english,
                                                         QStringLiteral("2025-03-01T09:15:00"),
                                                         QStringLiteral("2025-03-02T01:00:00")),
                 QStringLiteral("Shift start: 01-03-2025 9:15 AM\nShift end: 02-03-2025 1:00 AM"));
        QCOMPARE(PosDateFormatCore::formatShiftFromSaved(QStringLiteral("08:00"), QStringLiteral("23:59"), english,
                                                         QStringLiteral("2025-03-01T09:15:00"), std::nullopt),
                 QStringLiteral("Shift start: 8:00 AM\nShift end: 11:59 PM"));
    }

    void labels()
    {
        const PosDateFormatLabels defaults;
        QCOMPARE(defaults.shiftStartPrefix(), QStringLiteral("بداية الوردية"));
        QCOMPARE(defaults.dateRange(), QStringLiteral("من {from} إلى {to}"));
        const PosDateFormatLabels printed = english.copyWith(QStringLiteral("ص"), QStringLiteral("م"));
        QCOMPARE(printed.am(), QStringLiteral("ص"));
        QCOMPARE(printed.pm(), QStringLiteral("م"));
        QCOMPARE(printed.dayOne(), english.dayOne());
        QCOMPARE(printed.shiftEndPrefix(), english.shiftEndPrefix());
        QCOMPARE(english.am(), QStringLiteral("AM"));

        QCOMPARE(PosDateFormatLabels::apply(QStringLiteral("{a} and {a}, {b} {c}"),
                                            {{QStringLiteral("a"), QStringLiteral("x")},
                                             {QStringLiteral("b"), QStringLiteral("y")},
                                             {QStringLiteral("d"), QStringLiteral("z")}}),
                 QStringLiteral("x and x, y {c}"));
    }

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
        if (parsed)
            QCOMPARE(parsed->toUTC(), expected.toUTC());
    }
};

POS_TEST(TestPosDateFormatCore)
#include "test_pos_date_format_core.moc"

/*
 * Checks how clock text becomes 12-hour text, 24-hour text or a QTime, including text that is
 * short, out of range or not a number. Qt Test runs each plain slot once for every row its _data
 * twin adds, so the column names there must match the names in QFETCH and QTEST. The ShiftTimeMath
 * calls need no translator, while ShiftTimeFormat goes through QTime or takes its AM and PM words
 * from a translator.
 */
#include "domain/services/shift_time_format.h"
#include "domain/services/shift_time_math.h"
#include "support/test_registry.h"

#include <QtTest>

class TestShiftTimeMath : public QObject
{
    Q_OBJECT

private slots:
    void to12Arabic_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("midnight five") << "00:05" << "12:05 AM";
        QTest::newRow("noon") << "12:00" << "12:00 PM";
        QTest::newRow("one-digit minute") << "13:7" << "1:07 PM";
        // Hour and minute are clamped separately: 24 becomes 23 and 61 becomes 59, so the result
        // is 11:59 PM and not a wrap past midnight.
        QTest::newRow("clamped") << "24:61" << "11:59 PM";
        QTest::newRow("last morning minute") << "11:59" << "11:59 AM";
        QTest::newRow("end of day") << "23:59" << "11:59 PM";
        QTest::newRow("no minute") << "7" << "7:00 AM";
        QTest::newRow("not numbers") << "x:y" << "12:00 AM";
        QTest::newRow("negative hour") << "-3:30" << "12:30 AM";
        QTest::newRow("seconds ignored") << " 12:30:45 " << "12:30 PM";
        QTest::newRow("empty") << "" << "12:00 AM";
        // The hour does not fit 32 bits, yet it must still end at 23 and not read as 0 the way x
        // does.
        QTest::newRow("huge hour") << "99999999999:10" << "11:10 PM";
    }
    void to12Arabic()
    {
        QFETCH(QString, text);
        QTEST(ShiftTimeMath::to12Arabic(text, QStringLiteral("AM"), QStringLiteral("PM")), "expected");
    }

    void to24From12_data()
    {
        QTest::addColumn<int>("hour12");
        QTest::addColumn<int>("minute");
        QTest::addColumn<bool>("pm");
        QTest::addColumn<QString>("expected");
        // Twelve is the special hour: 12 AM is hour 0 and 12 PM stays 12, while 7 PM is 7 + 12 =
        // 19.
        QTest::newRow("12 AM") << 12 << 30 << false << "00:30";
        QTest::newRow("12 PM") << 12 << 30 << true << "12:30";
        QTest::newRow("7 PM") << 7 << 0 << true << "19:00";
        QTest::newRow("7 AM") << 7 << 5 << false << "07:05";
        QTest::newRow("11 PM") << 11 << 59 << true << "23:59";
        QTest::newRow("1 AM") << 1 << 0 << false << "01:00";
    }
    void to24From12()
    {
        QFETCH(int, hour12);
        QFETCH(int, minute);
        QFETCH(bool, pm);
        QTEST(ShiftTimeMath::to24From12(hour12, minute, pm), "expected");
    }

    void normalize24_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Without a colon the whole text counts as midnight here, where to12Arabic reads a bare 7
        // as 7:00.
        QTest::newRow("no colon") << "9" << "00:00";
        QTest::newRow("short parts") << "9:5" << "09:05";
        QTest::newRow("not numbers") << "x:y" << "00:00";
        QTest::newRow("clamped") << "25:75" << "23:59";
        QTest::newRow("seconds dropped") << "12:30:15" << "12:30";
        QTest::newRow("blanks") << " 7 : 05 " << "07:05";
        QTest::newRow("empty") << "" << "00:00";
        QTest::newRow("plus sign") << "+7:+5" << "07:05";
    }
    void normalize24()
    {
        QFETCH(QString, text);
        QTEST(ShiftTimeMath::normalize24(text), "expected");
    }

    void from24_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("hour only") << "7" << "07:00";
        QTest::newRow("clamped") << "25:75" << "23:59";
        QTest::newRow("not numbers") << "a:b" << "00:00";
        QTest::newRow("empty") << "" << "00:00";
        QTest::newRow("plain") << "08:30" << "08:30";
        QTest::newRow("midnight half") << "00:30" << "00:30";
    }
    void from24()
    {
        QFETCH(QString, text);
        const QTime time = ShiftTimeFormat::from24(text);
        // An invalid QTime fails here, before to24 could turn it into text.
        QVERIFY(time.isValid());
        QTEST(ShiftTimeFormat::to24(time), "expected");
    }

    void formatTo12_usesTranslator_data()
    {
        QTest::addColumn<PosLocale>("locale");
        for (PosLocale locale : PosLocales::all)
            QTest::newRow(qPrintable(PosLocales::code(locale))) << locale;
    }
    void formatTo12_usesTranslator()
    {
        QFETCH(PosLocale, locale);
        const PosL10n l10n(locale);
        // The suffix comes from the same translator the call is given, so the test holds for each
        // locale without listing its words.
        QCOMPARE(ShiftTimeFormat::to12Arabic(QStringLiteral("13:07"), l10n),
                 QStringLiteral("1:07 ") + l10n.t(QStringLiteral("time.pm")));
        QCOMPARE(ShiftTimeFormat::to12Arabic(QStringLiteral("00:00"), l10n),
                 QStringLiteral("12:00 ") + l10n.t(QStringLiteral("time.am")));
    }
};

POS_TEST(TestShiftTimeMath)
#include "test_shift_time_math.moc"

/*
 * Checks the text of a money amount: rounded to a whole number, grouped by commas in threes, with
 * the currency, if given, after a blank.
 */
#include "support/test_registry.h"
#include "util/pos_money_text.h"

#include <QtTest>

#include <limits>

class TestPosMoneyText : public QObject
{
    Q_OBJECT

private slots:
    void withCurrency_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << 0.0 << QString() << "0";
        // Rounding -0.4 gives a negative zero, whose sign would otherwise be printed.
        QTest::newRow("below a half is zero, never -0") << -0.4 << QString() << "0";
        // Rounding halves to the even neighbour would give 1,250; this row and the next pin halves
        // going away from zero.
        QTest::newRow("half up") << 1250.5 << QString() << "1,251";
        QTest::newRow("negative half away from zero") << -1250.5 << QString() << "-1,251";
        QTest::newRow("three digits, no comma") << 999.0 << QString() << "999";
        QTest::newRow("millions") << 12345678.0 << QString() << "12,345,678";
        QTest::newRow("currency after a blank") << 12375.0 << QStringLiteral("د.ع") << QStringLiteral("12,375 د.ع");
        // A value that is not finite has no digits to group, so 0 stands in and the currency still
        // follows.
        QTest::newRow("nan reads as zero") << std::numeric_limits<double>::quiet_NaN() << QStringLiteral("$") << "0 $";
        QTest::newRow("infinity reads as zero") << std::numeric_limits<double>::infinity() << QString() << "0";
    }
    void withCurrency()
    {
        QFETCH(double, value);
        QFETCH(QString, currency);
        QFETCH(QString, expected);
        QCOMPARE(PosMoneyText::withCurrency(value, currency), expected);
    }
};

POS_TEST(TestPosMoneyText)
#include "test_pos_money_text.moc"

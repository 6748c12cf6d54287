/*
 * Checks the text of a quantity: wholeOrDecimals rounds a number to a limit of decimals and shows
 * no needless zeros, and trimDecimals does the trimming on text that is already formatted.
 */
#include "support/test_registry.h"
#include "util/pos_qty_text.h"

#include <QtTest>

#include <limits>

class TestPosQtyText : public QObject
{
    Q_OBJECT

private slots:
    void wholeOrDecimals_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole") << 3.0 << 2 << "3";
        QTest::newRow("near whole below") << 2.9996 << 3 << "3";
        QTest::newRow("near whole above") << 3.0004 << 2 << "3";
        QTest::newRow("half, two") << 1.5 << 2 << "1.5";
        QTest::newRow("three decimals kept") << 2.125 << 3 << "2.125";
        QTest::newRow("two decimals round") << 2.333 << 2 << "2.33";
        // 2.0014 is close to 2 but still shows a digit at three decimals, so it must not be taken
        // for whole.
        QTest::newRow("just past whole, three") << 2.0014 << 3 << "2.001";
        // At two decimals 2.996 becomes 3.00, and trimming leaves 3; with three decimals allowed
        // the same number would keep its fraction.
        QTest::newRow("rounds up to whole through the decimals") << 2.996 << 2 << "3";
        QTest::newRow("tiny, three") << 0.001 << 3 << "0.001";
        // Plain formatting would give -0.00, so the sign has to go along with the zeros.
        QTest::newRow("negative near zero is never -0") << -0.0004 << 2 << "0";
        QTest::newRow("negative fraction") << -1.25 << 2 << "-1.25";
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 2 << "0";
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << 3 << "0";
    }
    void wholeOrDecimals()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, expected);
        QCOMPARE(PosQtyText::wholeOrDecimals(value, decimals), expected);
    }

    void trimDecimals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Zeros may go only after a decimal point, or 100 would shrink to 1.
        QTest::newRow("no point keeps zeros") << "100" << "100";
        QTest::newRow("trailing zeros") << "1.500" << "1.5";
        QTest::newRow("point left alone") << "2.000" << "2";
        QTest::newRow("minus zero") << "-0.00" << "0";
    }
    void trimDecimals()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(PosQtyText::trimDecimals(text), expected);
    }
};

POS_TEST(TestPosQtyText)
#include "test_pos_qty_text.moc"

/*
 * Checks the conversion of doubles to whole numbers of a chosen integer type. One form gives an
 * empty optional when the value does not fit, the clamped form gives the nearest end of the type's
 * range instead. For 64 bits a table feeds every row to both forms; narrower types and rounding
 * are checked one call at a time.
 */
#include "core/pos_whole_number.h"
#include "support/test_registry.h"

#include <QtTest>

#include <cmath>
#include <limits>

class TestWholeNumber : public QObject
{
    Q_OBJECT

    using Optional = std::optional<qint64>;

private slots:
    // The edges of the 64-bit range as doubles: 2^63 is the first value outside, -2^63 the last
    // inside; none of them may reach the cast.
    void toInt64_data()
    {
        // Where "fits" is false the "truncated" cell is a filler 0 that is not compared: an empty
        // optional is expected instead. "clamped" is compared in each row.
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("fits");
        QTest::addColumn<qint64>("truncated");
        QTest::addColumn<qint64>("clamped");
        constexpr qint64 top = std::numeric_limits<qint64>::max();
        constexpr qint64 bottom = std::numeric_limits<qint64>::min();
        // Made as a power of two because the largest qint64 has no exact double: converting it
        // would round up to this same 2^63.
        const double twoTo63 = std::ldexp(1.0, 63);
        QTest::newRow("an ordinary count") << 3.9 << true << qint64(3) << qint64(3);
        QTest::newRow("below zero toward zero") << -3.9 << true << qint64(-3) << qint64(-3);
        QTest::newRow("a half below zero") << -0.5 << true << qint64(0) << qint64(0);
        QTest::newRow("2^63 is outside") << twoTo63 << false << qint64(0) << top;
        // Doubles just below 2^63 lie 1024 apart, so this is 2^63 - 1024: it fits and must come
        // back as itself, not as the top of the range.
        QTest::newRow("the last double below 2^63") << std::nextafter(twoTo63, 0.0) << true
                                                      << qint64(std::nextafter(twoTo63, 0.0)) << qint64(std::nextafter(twoTo63, 0.0));
        QTest::newRow("-2^63 is inside") << -twoTo63 << true << bottom << bottom;
        QTest::newRow("below -2^63") << std::nextafter(-twoTo63, -1e300) << false << qint64(0) << bottom;
        QTest::newRow("1e300") << 1e300 << false << qint64(0) << top;
        QTest::newRow("-1e300") << -1e300 << false << qint64(0) << bottom;
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << false << qint64(0) << top;
        // NaN has no nearest end, so the clamped form gives 0.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << false << qint64(0) << qint64(0);
    }

    void toInt64()
    {
        QFETCH(double, value);
        QFETCH(bool, fits);
        QFETCH(qint64, truncated);
        QFETCH(qint64, clamped);
        QCOMPARE(PosWholeNumber::truncated<qint64>(value), fits ? Optional(truncated) : Optional());
        QCOMPARE(PosWholeNumber::truncatedClamped<qint64>(value), clamped);
    }

    void narrowerTypesHaveTheirOwnRange()
    {
        // The fraction goes before the range is checked: 2147483647.9 becomes 2147483647 and fits.
        QCOMPARE(PosWholeNumber::truncated<int>(2147483647.9), std::optional<int>(2147483647));
        QCOMPARE(PosWholeNumber::truncated<int>(2147483648.0), std::optional<int>());
        QCOMPARE(PosWholeNumber::truncatedClamped<int>(-1e12), std::numeric_limits<int>::min());
        QCOMPARE(PosWholeNumber::truncated<quint16>(-1.0), std::optional<quint16>());
        // -0.9 truncates to 0, which an unsigned type holds, while -1.0 above stays negative and
        // is refused.
        QCOMPARE(PosWholeNumber::truncated<quint16>(-0.9), std::optional<quint16>(0));
        // Halves away from zero, before the range is checked.
        QCOMPARE(PosWholeNumber::rounded<int>(2.5), std::optional<int>(3));
        QCOMPARE(PosWholeNumber::rounded<int>(-2.5), std::optional<int>(-3));
        // Rounds to 2147483648, one above the largest int, although truncating the same value
        // would fit.
        QCOMPARE(PosWholeNumber::rounded<int>(2147483647.5), std::optional<int>());
        QCOMPARE(PosWholeNumber::roundedClamped<int>(2147483647.5), std::numeric_limits<int>::max());
    }
};

POS_TEST(TestWholeNumber)
#include "test_whole_number.moc"

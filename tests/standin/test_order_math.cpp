/*
 * Checks the pure money calculations of the order_math namespace with fixed figures. The first two
 * tests take their rows from data functions and cover rounding to steps of 250 and the discount;
 * the other two fill an Inputs, pass it to compute and compare the Totals, changing one input at a
 * time to see which results move.
 */
#include "standin/order_math.h"
#include "support/test_registry.h"

#include <QtTest>

using namespace standin::order_math;

class TestOrderMath : public QObject
{
    Q_OBJECT

private slots:
    void roundsToQuarterDinar_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("rounded");
        QTest::newRow("zero") << 0.0 << 0.0;
        // The step is 250: 1125 / 250 = 4.5 goes up to 5, giving 1250, while 1374.99 / 250 is just
        // under 5.5 and also gives 1250. A negative half moves away from zero.
        QTest::newRow("half up") << 125.0 << 250.0;
        QTest::newRow("below half") << 124.99 << 0.0;
        QTest::newRow("negative half") << -125.0 << -250.0;
        QTest::newRow("1125") << 1125.0 << 1250.0;
        QTest::newRow("1374.99") << 1374.99 << 1250.0;
    }
    void roundsToQuarterDinar()
    {
        QFETCH(double, amount);
        QFETCH(double, rounded);
        QCOMPARE(roundQuarterDinar(amount), rounded);
    }

    void discountInQuarterSteps_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("base");
        QTest::addColumn<double>("discount");
        QTest::newRow("fixed below base") << "fixed" << 1000.0 << 12345.0 << 1000.0;
        QTest::newRow("fixed rounded up") << "fixed" << 1100.0 << 12345.0 << 1250.0;
        QTest::newRow("percent") << "percent" << 10.0 << 12345.0 << 1250.0;
        // The percentage stops at 100, giving 12345; the next step up, 12500, would exceed the
        // base, so the result is 12250.
        QTest::newRow("percent capped, not above base") << "percent" << 150.0 << 12345.0 << 12250.0;
        QTest::newRow("small base") << "fixed" << 100.0 << 200.0 << 200.0;
        QTest::newRow("no type") << "" << 10.0 << 12345.0 << 0.0;
        QTest::newRow("no value") << "fixed" << 0.0 << 12345.0 << 0.0;
    }
    void discountInQuarterSteps()
    {
        QFETCH(QString, type);
        QFETCH(double, value);
        QFETCH(double, base);
        QFETCH(double, discount);
        QCOMPARE(discountAmount(type, value, base), discount);
    }

    void taxesOnChargeableSubtotal()
    {
        Inputs in;
        in.subtotal = 12345 + 1000;
        in.chargeableSubtotal = 12345; // the 1000 line is free
        in.stateTax = {true, 5};
        in.serviceTax = {true, 10};
        const Totals t = compute(in);
        // 5% of 12345 stays unrounded, while 10%, 1234.5, goes to 1250; the sum 14212.25 then
        // rounds to 14250 for both totals.
        QCOMPARE(t.taxStateAmount, 617.25);
        QCOMPARE(t.taxServiceAmount, 1250.0);
        QCOMPARE(t.grossTotal, roundQuarterDinar(12345 + 617.25 + 1250));
        QCOMPARE(t.total, roundQuarterDinar(12345 + 617.25 + 1250));

        in.taxesApply = false; // not a dine-in order
        QCOMPARE(compute(in).taxServiceAmount, 0.0);
        QCOMPARE(compute(in).total, 12250.0);

        // taxesApply is still false from the step above, so the gross total is 12345 rounded to
        // 12250, with no taxes in it.
        in.wholeOrderFree = true;
        QCOMPARE(compute(in).total, 0.0);
        QCOMPARE(compute(in).grossTotal, 12250.0);
    }

    void discountComesOffTheGrossTotal()
    {
        Inputs in;
        in.subtotal = in.chargeableSubtotal = 14000;
        in.serviceTax = {true, 10};
        in.discountType = QStringLiteral("percent");
        in.discountValue = 10;
        const Totals t = compute(in);
        QCOMPARE(t.discountAmount, 1500.0); // 1,400 rounded up to the next 250
        QCOMPARE(t.taxServiceAmount, 1500.0);
        QCOMPARE(t.total, 14000.0); // 14,000 + 1,500 service − 1,500
    }
};

POS_TEST(TestOrderMath)
#include "test_order_math.moc"

/*
 * Checks the dinar arithmetic of IqdFinanceService and the tax decision of PosTaxPolicy with
 * tables of inputs and expected results. Most amounts move in steps of 250 dinars, a half step
 * going away from zero, but change, surplus and amount due each treat small or negative
 * differences in their own way. Each money function turns a value that is not a number into 0, so
 * bad input does not spread into later sums. Some tests also check a bound that must hold for
 * every row, beside the exact result.
 */
#include "core/pos_json_reader.h"
#include "domain/services/iqd_finance_service.h"
#include "domain/services/pos_tax_policy.h"
#include "support/test_registry.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// Used as inputs only: a NaN is not equal to itself, so the expected column holds plain numbers.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

} // namespace

// Each _data slot declares the columns that its test reads with QFETCH; the names and types must
// match exactly, or the test fails when it runs.
class TestIqdFinanceService : public QObject
{
    Q_OBJECT

private slots:
    void roundToQuarterDinar_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("rounded");
        QTest::newRow("zero") << 0.0 << 0.0;
        // 125 / 250 is 0.5, which goes up to one whole step. 124.99 stays below the half and gives
        // 0.
        QTest::newRow("half a step goes up") << 125.0 << 250.0;
        QTest::newRow("just below half") << 124.99 << 0.0;
        QTest::newRow("just above half") << 125.01 << 250.0;
        QTest::newRow("exact step") << 250.0 << 250.0;
        QTest::newRow("just below a step") << 249.99 << 250.0;
        QTest::newRow("just above a step") << 250.01 << 250.0;
        QTest::newRow("just below the next half") << 374.99 << 250.0;
        QTest::newRow("just above the next half") << 375.01 << 500.0;
        QTest::newRow("374") << 374.0 << 250.0;
        QTest::newRow("375") << 375.0 << 500.0;
        // 1,125 is 4.5 steps and becomes 5, or 1,250; 1,374.99 is just under 5.5 steps and also
        // gives 5.
        QTest::newRow("1,125") << 1125.0 << 1250.0;
        QTest::newRow("1,374.99") << 1374.99 << 1250.0;
        QTest::newRow("10,100") << 10100.0 << 10000.0;
        QTest::newRow("10,125") << 10125.0 << 10250.0;
        // Negative amounts mirror positive ones: -0.5 of a step becomes -1, not 0.
        QTest::newRow("negative half away from zero") << -125.0 << -250.0;
        QTest::newRow("negative just below half") << -124.99 << 0.0;
        QTest::newRow("negative 375") << -375.0 << -500.0;
        QTest::newRow("negative 374") << -374.0 << -250.0;
        QTest::newRow("negative just above a step") << -250.01 << -250.0;
        QTest::newRow("negative just above half") << -125.01 << -250.0;
        QTest::newRow("negative zero") << -0.0 << 0.0;
        // Values that are not finite come back as 0 instead of being passed on.
        QTest::newRow("not a number") << kNaN << 0.0;
        QTest::newRow("infinity") << kInf << 0.0;
        QTest::newRow("negative infinity") << -kInf << 0.0;
        // 1e20 is larger than a 64-bit integer can hold, so the rounding must stay in floating
        // point.
        QTest::newRow("beyond 64 bits stays exact") << 1e20 << 1e20;
    }
    void roundToQuarterDinar()
    {
        QFETCH(double, amount);
        QFETCH(double, rounded);
        const double result = IqdFinanceService::roundToQuarterDinar(amount);
        QCOMPARE(result, rounded);
        // A zero result is never negative zero, so it is never written "-0".
        if (result == 0) {
            // QCOMPARE takes -0.0 and 0.0 as equal, so the sign needs its own check. Rounding
            // -124.99 is a case where a negative zero could arise.
            QVERIFY(!std::signbit(result));
            QCOMPARE(PosJson::numberText(result), QStringLiteral("0.0"));
            QCOMPARE(QString::fromStdString(Json(result).dump()), QStringLiteral("0.0"));
        }
    }

    void customerChange_data()
    {
        QTest::addColumn<double>("change");
        QTest::addColumn<double>("handed");
        // Change below one full step is not handed out at all: 249.99 gives 0 here, although
        // roundToQuarterDinar gives 250 for it.
        QTest::newRow("249.99") << 249.99 << 0.0;
        QTest::newRow("250") << 250.0 << 250.0;
        QTest::newRow("374") << 374.0 << 250.0;
        // To the nearest step, a half step away from zero: what the server hands out and counts.
        QTest::newRow("375") << 375.0 << 500.0;
        QTest::newRow("499") << 499.0 << 500.0;
        QTest::newRow("624.99") << 624.99 << 500.0;
        QTest::newRow("625") << 625.0 << 750.0;
        // 1,700 is 6.8 steps, so 7 steps or 1,750 are handed out, more than the exact change.
        QTest::newRow("1,700") << 1700.0 << 1750.0;
        // A negative change means the customer still owes money, so nothing is handed out.
        QTest::newRow("shortfall") << -500.0 << 0.0;
        QTest::newRow("zero") << 0.0 << 0.0;
        QTest::newRow("not a number") << kNaN << 0.0;
        QTest::newRow("infinity") << kInf << 0.0;
    }
    void customerChange()
    {
        QFETCH(double, change);
        QFETCH(double, handed);
        QCOMPARE(IqdFinanceService::customerChangeIqd(change), handed);
    }

    void foreignSurplus_data()
    {
        QTest::addColumn<double>("foreignIqd");
        QTest::addColumn<double>("surplus");
        QTest::newRow("100 rounds to 0") << 10100.0 << 0.0;
        // Against the bill of 10,000 the surplus is 125, which rounds up to 250. The minimum of
        // one full step that customerChangeIqd applies does not hold here.
        QTest::newRow("125 rounds to 250") << 10125.0 << 250.0;
        // A payment below the bill gives 0, not a negative surplus.
        QTest::newRow("short") << 9000.0 << 0.0;
        QTest::newRow("exact") << 10000.0 << 0.0;
        QTest::newRow("375 rounds to 500") << 10375.0 << 500.0;
        QTest::newRow("not a number") << kNaN << 0.0;
        QTest::newRow("infinity") << kInf << 0.0;
    }
    void foreignSurplus()
    {
        QFETCH(double, foreignIqd);
        QFETCH(double, surplus);
        QCOMPARE(IqdFinanceService::foreignSurplusIqd(10000, foreignIqd), surplus);
    }

    // The bill is 10,000 in every row. A shortfall below 250 is asked for in whole dinars; from
    // 250 on it goes up to the next full step, so that the payment covers the bill.
    void dualCurrencyDue_data()
    {
        QTest::addColumn<double>("foreignIqd");
        QTest::addColumn<double>("due");
        QTest::newRow("covered exactly") << 10000.0 << 0.0;
        QTest::newRow("overpaid") << 12000.0 << 0.0;
        QTest::newRow("half a dinar rounds up to one") << 9999.5 << 1.0;
        QTest::newRow("below a step: whole dinars") << 9875.0 << 125.0;
        QTest::newRow("100 short") << 9900.0 << 100.0;
        // 249.6 is still below a step, so it is rounded as whole dinars and happens to reach 250.
        QTest::newRow("249.6 short") << 9750.4 << 250.0;
        QTest::newRow("exactly a step") << 9750.0 << 250.0;
        // 300 are missing. The nearest step, 250, would leave 50 unpaid, so 500 are due.
        QTest::newRow("rounded down would leave it short") << 9700.0 << 500.0;
        QTest::newRow("374.5 short") << 9625.5 << 500.0;
        QTest::newRow("rounded up covers it") << 9600.0 << 500.0;
        QTest::newRow("nothing in foreign currency") << 0.0 << 10000.0;
        QTest::newRow("not a number") << kNaN << 0.0;
        QTest::newRow("negative infinity") << -kInf << 0.0;
    }
    void dualCurrencyDue()
    {
        QFETCH(double, foreignIqd);
        QFETCH(double, due);
        // The check that follows accepts a payment up to half a dinar under the bill. It is
        // skipped for inputs that are not finite, where the due is 0 by rule and the sum would
        // mean nothing.
        const double result = IqdFinanceService::dualCurrencyIqdDue(10000, foreignIqd);
        QCOMPARE(result, due);
        // Never short of the total beyond the tolerance.
        if (std::isfinite(foreignIqd))
            QVERIFY(foreignIqd + result + 0.009 >= 10000 - 0.5);
    }

    // The change of the whole overpayment, not of the dinars due as rounded up: the bill of 28,500
    // with $20 at 1,310 leaves a due of 2,500, and 4,000 dinars pay 1,700 over the bill.
    void dualCurrencyChange_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("foreignIqd");
        QTest::addColumn<double>("received");
        QTest::addColumn<double>("change");
        QTest::newRow("4,000 with $20: 1,700 over") << 28500.0 << 26200.0 << 4000.0 << 1750.0;
        QTest::newRow("5,000 with $20: 2,700 over") << 28500.0 << 26200.0 << 5000.0 << 2750.0;
        // 2,500 + 26,200 is 200 over the bill, which is less than a step, so no change is given.
        QTest::newRow("the due exactly: 200 over") << 28500.0 << 26200.0 << 2500.0 << 0.0;
        QTest::newRow("375 over") << 28500.0 << 26200.0 << 2675.0 << 500.0;
        QTest::newRow("374 over") << 28500.0 << 26200.0 << 2674.0 << 250.0;
        QTest::newRow("40,000 against 34,500") << 100000.0 << 65500.0 << 40000.0 << 5500.0;
        // Foreign money alone can lead to change: 4,800 over is 19.2 steps, so 19 steps or 4,750.
        QTest::newRow("surplus alone") << 100000.0 << 104800.0 << 0.0 << 4750.0;
        // 4,900 from the foreign side and 200 in dinars make 5,100, or 20.4 steps, which gives
        // 5,000.
        QTest::newRow("surplus and dinars") << 100000.0 << 104900.0 << 200.0 << 5000.0;
        // The payments reach 28,200, so 300 are missing and the change is 0.
        QTest::newRow("short of the bill") << 28500.0 << 26200.0 << 2000.0 << 0.0;
        QTest::newRow("not a number") << 28500.0 << kNaN << 4000.0 << 0.0;
    }
    void dualCurrencyChange()
    {
        QFETCH(double, total);
        QFETCH(double, foreignIqd);
        QFETCH(double, received);
        QFETCH(double, change);
        const double handed = IqdFinanceService::dualCurrencyChangeIqd(total, foreignIqd, received);
        QCOMPARE(handed, change);
        // From the whole overpayment: never more than half a step away from what is owed.
        const double owed = received + foreignIqd - total;
        // The bound holds only when something is handed out. With 200 over the bill the change is
        // 0, which is more than 125 away from what is owed.
        if (handed > 0)
            QVERIFY(std::abs(handed - owed) <= 125);
    }

    void foreignAmountDue_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("foreign");
        // A rate of zero or below gives 0, so there is no division by zero and no negative amount.
        QTest::newRow("no rate") << 10000.0 << 0.0 << 0.0;
        QTest::newRow("negative rate") << 10000.0 << -5.0 << 0.0;
        // 10,000 / 1,310 is 7.633..., cut to 7.63 by rounding to the nearest cent; at 1,500 the
        // result 6.666... goes up to 6.67.
        QTest::newRow("1,310 per dollar") << 10000.0 << 1310.0 << 7.63;
        QTest::newRow("1,500 per dollar") << 10000.0 << 1500.0 << 6.67;
        QTest::newRow("zero amount") << 0.0 << 1310.0 << 0.0;
        QTest::newRow("rate not a number") << 10000.0 << kNaN << 0.0;
        QTest::newRow("amount not a number") << kNaN << 1310.0 << 0.0;
        QTest::newRow("infinite rate") << 10000.0 << kInf << 0.0;
    }
    void foreignAmountDue()
    {
        QFETCH(double, amount);
        QFETCH(double, rate);
        QFETCH(double, foreign);
        QCOMPARE(IqdFinanceService::foreignAmountDue(amount, rate), foreign);
    }

    void twoDecimals_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("result");
        QTest::newRow("617.25") << 617.25 << 617.25;
        // 0.125 is held exactly in binary, so it is a true tie and goes away from zero.
        QTest::newRow("exact tie goes up") << 0.125 << 0.13;
        QTest::newRow("negative tie away from zero") << -0.125 << -0.13;
        // Rounding has to follow the stored value, which lies just below the tie. Multiplying by
        // 100 first would give exactly 267.5 and so 2.68.
        QTest::newRow("binary just below a tie") << 2.675 << 2.67; // 2.67499999…
        QTest::newRow("carry") << 9.995 << 9.99;                   // 9.99499999…
        QTest::newRow("carry over every digit") << 99.999 << 100.0;
        QTest::newRow("tiny negative has no sign") << -0.001 << 0.0;
        QTest::newRow("large") << 123456789.126 << 123456789.13;
        QTest::newRow("not a number") << kNaN << 0.0;
    }
    void twoDecimals()
    {
        QFETCH(double, value);
        QFETCH(double, result);
        const double got = IqdFinanceService::toTwoDecimals(value);
        QCOMPARE(got, result);
        // A small negative value such as -0.001 rounds to zero and must lose its sign, which the
        // comparison above does not notice.
        if (got == 0)
            QVERIFY(!std::signbit(got));
    }

    // The three result columns belong to appliesToTableOrder and to appliesWithDefault with false
    // and with true, in that order. They differ only where the service type is missing, null or
    // blank.
    void taxAppliesToTableOrder_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<bool>("applies");
        QTest::addColumn<bool>("withDefaultFalse");
        QTest::addColumn<bool>("withDefaultTrue");
        QTest::newRow("no service type") << "{}" << true << false << true;
        QTest::newRow("null") << R"({"service_type":null})" << true << false << true;
        // The service type is trimmed and its case ignored before it is compared.
        QTest::newRow("Dine_In with blanks") << R"({"service_type":" Dine_In "})" << true << true << true;
        QTest::newRow("delivery") << R"({"service_type":"delivery"})" << false << false << false;
        QTest::newRow("takeaway") << R"({"service_type":"takeaway"})" << false << false << false;
        // A table order without a service type is taxed, but one with an empty text is not.
        // appliesWithDefault makes no such difference and uses its default for both.
        QTest::newRow("empty") << R"({"service_type":""})" << false << false << true;
        QTest::newRow("blanks only") << R"({"service_type":"   "})" << false << false << true;
        // A number is neither dine-in nor missing, so even a default of true does not apply.
        QTest::newRow("a number") << R"({"service_type":5})" << false << false << false;
    }
    void taxAppliesToTableOrder()
    {
        QFETCH(QString, order);
        QFETCH(bool, applies);
        QFETCH(bool, withDefaultFalse);
        QFETCH(bool, withDefaultTrue);
        const Json json = Json::parse(order.toStdString());
        QCOMPARE(PosTaxPolicy::appliesToTableOrder(json), applies);
        QCOMPARE(PosTaxPolicy::appliesWithDefault(json, false), withDefaultFalse);
        QCOMPARE(PosTaxPolicy::appliesWithDefault(json, true), withDefaultTrue);
    }
};

// As the class with Q_OBJECT lives in this .cpp file, its .moc file has to be included after it.
POS_TEST(TestIqdFinanceService)
#include "test_iqd_finance_service.moc"

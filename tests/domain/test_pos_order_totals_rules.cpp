/*
 * Pins down the arithmetic that turns an order's JSON into its money figures, for changes shown
 * before the server has answered. The compute call reads lines, taxes and discount and returns the
 * figures, writeTo puts them back into the order under the server's keys, and discountFromFields
 * gives the discount step by itself. Tables of small orders drive most tests, with amounts picked
 * to sit near a rounding edge. Subtotals stay exact, the state tax gets two decimals, and service
 * tax, gross total and total move to steps of 250.
 */
#include "domain/mappers/order_state_mapper.h"
#include "domain/mappers/pos_response_domain.h"
#include "domain/services/pos_order_totals_rules.h"
#include "support/test_registry.h"

#include <QtTest>

// QTest columns need a registered meta type to hold the figures, and the macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(PosOrderFigures)

namespace {

// subtotal, chargeable subtotal, discount, state tax, service tax, gross total, total
PosOrderFigures figures(double sub, double chargeable, double discount, double state, double service, double gross,
                        double total)
{
    // Filled by position, and all seven members are numbers, so two swapped arguments would
    // compile without a warning and only show up as wrong expectations.
    return {sub, chargeable, discount, state, service, gross, total};
}

// A fragment without outer braces, to be joined to an order body. On a base of 12,345 its rates
// give a state tax of 617.25 and a service tax of 1,234.5 before rounding.
const char *kBothTaxes = R"("taxes":{"state":{"enabled":true,"rate":5,"label":"VAT"},"service":{"enabled":true,"rate":10}})";

// Adds only the outer braces, so a body that is joined to the tax fragment has to end with its own
// comma.
QString order(const QString &body)
{
    return QLatin1Char('{') + body + QLatin1Char('}');
}

} // namespace

class TestPosOrderTotalsRules : public QObject
{
    Q_OBJECT

private slots:
    // The taxDefault column counts only for an order that doesn't name its service type: the
    // delivery row passes true and stays untaxed, the dine-in row passes false and is taxed.
    void compute_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<bool>("taxDefault");
        QTest::addColumn<PosOrderFigures>("expected");
        const QString taxes = QString::fromLatin1(kBothTaxes);

        // 5% of 12,345 is 617.25 and stays as it is; 10% is 1,234.5 and goes to 1,250. The sum,
        // 14,212.25, lies closer to 14,250 than to 14,000.
        QTest::newRow("dine-in: state tax two decimals, service tax to 250")
            << order(R"("service_type":"dine_in","items":[{"line_total":12345}],)" + taxes) << false
            << figures(12345, 12345, 0, 617.25, 1250, 14250, 14250);
        QTest::newRow("delivery: no taxes")
            << order(R"("service_type":"delivery","items":[{"line_total":12345}],)" + taxes) << true
            << figures(12345, 12345, 0, 0, 0, 12250, 12250);
        QTest::newRow("no service type, caller says dine-in")
            << order(R"("items":[{"line_total":12345}],)" + taxes) << true
            << figures(12345, 12345, 0, 617.25, 1250, 14250, 14250);
        QTest::newRow("no service type, caller says delivery")
            << order(R"("items":[{"line_total":12345}],)" + taxes) << false
            << figures(12345, 12345, 0, 0, 0, 12250, 12250);
        // Only a JSON true switches a tax on. The number 1 and the text "true" don't, although
        // both carry a usable rate here.
        QTest::newRow("enabled 1 or \"true\" leaves the tax off")
            << order(R"("items":[{"line_total":12345}],"taxes":{"state":{"enabled":1,"rate":5},"service":{"enabled":"true","rate":10}})")
            << true << figures(12345, 12345, 0, 0, 0, 12250, 12250);
        // A negative rate gives no tax rather than a negative one, which would lower the total.
        QTest::newRow("zero or negative rate")
            << order(R"("items":[{"line_total":1000}],"taxes":{"state":{"enabled":true,"rate":0},"service":{"enabled":true,"rate":-10}})")
            << true << figures(1000, 1000, 0, 0, 0, 1000, 1000);
        QTest::newRow("taxes not an object") << order(R"("items":[{"line_total":1000}],"taxes":[1])") << true
                                             << figures(1000, 1000, 0, 0, 0, 1000, 1000);
        QTest::newRow("members not objects")
            << order(R"("items":[{"line_total":1000}],"taxes":{"state":true,"service":"10"})") << true
            << figures(1000, 1000, 0, 0, 0, 1000, 1000);
        // 10% of 12,300 is 1,230, which goes up to 1,250. The gross total goes to the nearest step
        // instead, here down to 12,250, and 11,000 is left to pay.
        QTest::newRow("percent 10 on 12,300 rounds up to 1,250")
            << order(R"("items":[{"line_total":12300}],"discount_type":"percent","discount_value":10)") << true
            << figures(12300, 12300, 1250, 0, 0, 12250, 11000);
        QTest::newRow("percent 10 on 12,345")
            << order(R"("items":[{"line_total":5000},{"line_total":7345}],"discount_type":"percent","discount_value":10)")
            << true << figures(12345, 12345, 1250, 0, 0, 12250, 11000);
        // The last full step within the base is used, so the total ends at exactly 0 and not below
        // it.
        QTest::newRow("percent 150 is capped: 12,500 exceeds the base, 12,250")
            << order(R"("items":[{"line_total":12345}],"discount_type":"percent","discount_value":150)") << true
            << figures(12345, 12345, 12250, 0, 0, 12250, 0);
        QTest::newRow("fixed 1,000 stays")
            << order(R"("items":[{"line_total":12345}],"discount_type":"fixed","discount_value":1000)") << true
            << figures(12345, 12345, 1000, 0, 0, 12250, 11250);
        // The type is compared without its outer spaces and in any case. The value shows the
        // direction of rounding: 1,100 is nearer to 1,000, yet the discount becomes 1,250.
        QTest::newRow("fixed 1,100 rounds up")
            << order(R"("items":[{"line_total":12345}],"discount_type":" FIXED ","discount_value":1100)") << true
            << figures(12345, 12345, 1250, 0, 0, 12250, 11000);
        // The wanted discount is more than the order is worth, and even 300 rounded up would be
        // 500. The base is therefore rounded down to 250.
        QTest::newRow("fixed 400 on 300: the base rounded down")
            << order(R"("items":[{"line_total":300}],"discount_type":"fixed","discount_value":400)") << true
            << figures(300, 300, 250, 0, 0, 250, 0);
        // 100 goes up to 250, which is more than 200, and 200 rounded down to a step would be 0.
        // Rather than lose the discount altogether, the whole base is taken, so this amount need
        // not be a multiple of 250.
        QTest::newRow("fixed 100 on 200: the base itself")
            << order(R"("items":[{"line_total":200}],"discount_type":"fixed","discount_value":100)") << true
            << figures(200, 200, 200, 0, 0, 250, 0);
        // 200.125 has an exact binary form, so this is a true tie at the third decimal, and it
        // goes up to 200.13. The subtotal keeps all three decimals.
        QTest::newRow("the base itself, two decimals")
            << order(R"("items":[{"line_total":200.125}],"discount_type":"fixed","discount_value":100)") << true
            << figures(200.125, 200.125, 200.13, 0, 0, 250, 0);
        QTest::newRow("no discount type") << order(R"("items":[{"line_total":1000}],"discount_value":10)") << true
                                          << figures(1000, 1000, 0, 0, 0, 1000, 1000);
        QTest::newRow("discount value zero")
            << order(R"("items":[{"line_total":1000}],"discount_type":"percent","discount_value":0)") << true
            << figures(1000, 1000, 0, 0, 0, 1000, 1000);
        // The taxes are 5% and 10% of the full 10,000, not of the 9,000 left after the discount.
        // The discount in turn is 10% of 10,000, not of the gross 11,500.
        QTest::newRow("discount taken after the taxes")
            << order(R"("service_type":"dine_in","items":[{"line_total":10000}],"discount_type":"percent","discount_value":10,)"
                     + taxes)
            << true << figures(10000, 10000, 1000, 500, 1000, 11500, 10500);
        // Only the amount to pay becomes 0; a report can still show what the order would have
        // cost.
        QTest::newRow("free order still reports taxes and gross")
            << order(R"("service_type":"dine_in","is_hospitality":true,"items":[{"line_total":10000}],)" + taxes) << true
            << figures(10000, 10000, 0, 500, 1000, 11500, 0);
        QTest::newRow("free order flag must be true") << order(R"("is_hospitality":1,"items":[{"line_total":1000}])")
                                                      << true << figures(1000, 1000, 0, 0, 0, 1000, 1000);
        // The free line counts in the subtotal, 8,000, but taxes and gross total start from the
        // chargeable 5,000: 250 + 500 + 5,000 = 5,750.
        QTest::newRow("free line is not chargeable")
            << order(R"("items":[{"line_total":5000},{"line_total":3000,"is_hospitality":true}],)" + taxes) << true
            << figures(8000, 5000, 0, 250, 500, 5750, 5750);
        // The subtotals keep their negative value, while everything derived from them stops at 0.
        QTest::newRow("negative chargeable subtotal: no tax, no discount, zero totals")
            << order(R"("items":[{"line_total":-1000}],"discount_type":"percent","discount_value":10,)" + taxes) << true
            << figures(-1000, -1000, 0, 0, 0, 0, 0);
        // Entries that aren't objects, such as 7 and "x", are passed over instead of failing the
        // whole order.
        QTest::newRow("missing and null line totals count 0")
            << order(R"("items":[{"qty":2},{"line_total":null},{"line_total":750},7,"x"])") << true
            << figures(750, 750, 0, 0, 0, 750, 750);
        QTest::newRow("items not an array") << order(R"("items":{"line_total":1000})") << true
                                            << figures(0, 0, 0, 0, 0, 0, 0);
        // 2.5% of 1,234.5 is 30.8625, cut to 30.86 by rounding. The gross 1,265.36 goes to 1,250.
        // A service entry that is absent counts as no tax.
        QTest::newRow("weight line with a fractional total")
            << order(R"("items":[{"line_total":1234.5}],"taxes":{"state":{"enabled":true,"rate":2.5}})") << true
            << figures(1234.5, 1234.5, 0, 30.86, 0, 1250, 1250);
    }
    // Compares figure by figure, so a failing row names the amount that is off. For doubles
    // QCOMPARE allows a tiny relative error, but an expected 0 matches nothing except 0.
    void compute()
    {
        QFETCH(QString, order);
        QFETCH(bool, taxDefault);
        QFETCH(PosOrderFigures, expected);
        const PosOrderFigures f = PosOrderTotalsRules::compute(Json::parse(order.toStdString()), taxDefault);
        QCOMPARE(f.subtotal, expected.subtotal);
        QCOMPARE(f.chargeableSubtotal, expected.chargeableSubtotal);
        QCOMPARE(f.discountAmount, expected.discountAmount);
        QCOMPARE(f.taxStateAmount, expected.taxStateAmount);
        QCOMPARE(f.taxServiceAmount, expected.taxServiceAmount);
        QCOMPARE(f.grossTotal, expected.grossTotal);
        QCOMPARE(f.total, expected.total);
    }

    // Line totals and the discount value are read as the order state mapping reads a server answer:
    // numeric text counts, other kinds count as missing. An optimistic change on an order whose
    // server sends decimals as text must not fail where the answer itself maps.
    void amountsAreReadAsTheOrderMappingReadsThem_data()
    {
        QTest::addColumn<QString>("asText");
        QTest::addColumn<QString>("asNumbers");
        // Spaces around a number in text are ignored: " 7345.5 " counts as 7,345.5, which makes a
        // base of 12,345.5.
        QTest::newRow("line totals and discount as text")
            << R"({"items":[{"line_total":"5000"},{"line_total":" 7345.5 "}],"discount_type":"percent","discount_value":"10"})"
            << R"({"items":[{"line_total":5000},{"line_total":7345.5}],"discount_type":"percent","discount_value":10})";
        QTest::newRow("free line as text")
            << R"({"items":[{"line_total":"4000"},{"line_total":"1000","is_hospitality":true}],"discount_type":"fixed","discount_value":"1000"})"
            << R"({"items":[{"line_total":4000},{"line_total":1000,"is_hospitality":true}],"discount_type":"fixed","discount_value":1000})";
        // The number column leaves the odd entries out entirely, so equal figures mean that text,
        // array and boolean each added 0 and the object gave no discount.
        QTest::newRow("other kinds count as missing")
            << R"({"items":[{"line_total":"abc"},{"line_total":[1]},{"line_total":true},{"line_total":2000}],"discount_type":"fixed","discount_value":{}})"
            << R"({"items":[{"line_total":2000}],"discount_type":"fixed"})";
        QTest::newRow("tax rates as text")
            << R"({"items":[{"line_total":12345}],"taxes":{"state":{"enabled":true,"rate":"5"},"service":{"enabled":true,"rate":" 10 "}}})"
            << R"({"items":[{"line_total":12345}],"taxes":{"state":{"enabled":true,"rate":5},"service":{"enabled":true,"rate":10}}})";
        QTest::newRow("tax rates of other kinds count as 0")
            << R"({"items":[{"line_total":12345}],"taxes":{"state":{"enabled":true,"rate":"abc"},"service":{"enabled":true,"rate":[10]}}})"
            << R"({"items":[{"line_total":12345}],"taxes":{"state":{"enabled":true},"service":{"enabled":true}}})";
    }
    void amountsAreReadAsTheOrderMappingReadsThem()
    {
        QFETCH(QString, asText);
        QFETCH(QString, asNumbers);
        const Json order = Json::parse(asText.toStdString());
        // These orders name no service type, so true is what makes the taxes apply. With false the
        // rows about tax rates would compare 0 with 0 and prove nothing.
        QCOMPARE(PosOrderTotalsRules::compute(order, true), PosOrderTotalsRules::compute(Json::parse(asNumbers.toStdString()), true));
        // The mapping of the same order (without server figures) finds the same discount.
        const PosOrderStateEntity mapped = OrderStateMapper::fromEntity(PosTableOrderResponseDomain::toEntity(
            PosTableOrderResponse::fromJson(Json{{"order", order}})));
        QCOMPARE(mapped.totals().discount(), PosOrderTotalsRules::compute(order, true).discountAmount);
    }

    // A rate that is not applied is not read.
    void rateOfAnUnappliedTaxIsNotRead()
    {
        const Json json = Json::parse(
            R"({"service_type":"delivery","items":[{"line_total":1}],"taxes":{"state":{"enabled":true,"rate":"5"}}})");
        // Delivery wins over the true passed here. Had the tax been applied, 5% of 1 would give
        // 0.05.
        QCOMPARE(PosOrderTotalsRules::compute(json, true).taxStateAmount, 0.0);
    }

    // The existing total of 1 is overwritten, the other six keys are added, and members that
    // aren't figures, such as the id, stay. The values follow from 12,345 less 1,000: gross
    // 12,250, total 11,250.
    void writesTheServerKeys()
    {
        Json json = Json::parse(R"({"id":4,"items":[{"line_total":12345}],"discount_type":"fixed","discount_value":1000,"total":1})");
        PosOrderTotalsRules::compute(json, true).writeTo(json);
        QCOMPARE(json.at("subtotal"), Json(12345.0));
        QCOMPARE(json.at("chargeable_subtotal"), Json(12345.0));
        QCOMPARE(json.at("discount_amount"), Json(1000.0));
        QCOMPARE(json.at("tax_state_amount"), Json(0.0));
        QCOMPARE(json.at("tax_service_amount"), Json(0.0));
        QCOMPARE(json.at("gross_total"), Json(12250.0));
        QCOMPARE(json.at("total"), Json(11250.0));
        QCOMPARE(json.at("id"), Json(4));
        // Rounded zeros are written without a sign.
        Json empty = Json::object();
        // Rounding a small negative amount to a step gives a negative zero, which would be written
        // as "-0.0". The subtotal of -100 may keep its sign, and the text searched for doesn't
        // match it.
        PosOrderTotalsRules::compute(Json::parse(R"({"items":[{"line_total":-100}]})"), true).writeTo(empty);
        QVERIFY(empty.dump().find("-0") == std::string::npos);
    }

    // The same discount rules without an order around them; the base is passed in directly.
    void discountFromFields_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("base");
        QTest::addColumn<double>("discount");
        QTest::newRow("fixed 1,000") << "fixed" << 1000.0 << 12345.0 << 1000.0;
        // One unit above a step is enough to reach the next one: 1,001 becomes 1,250.
        QTest::newRow("fixed 1,001") << "fixed" << 1001.0 << 12345.0 << 1250.0;
        QTest::newRow("fixed 100 on 200") << "fixed" << 100.0 << 200.0 << 200.0;
        QTest::newRow("percent 10") << "percent" << 10.0 << 12345.0 << 1250.0;
        // Only "fixed" is special. An unknown type that isn't empty is read as a percentage, so 10
        // on 10,000 gives 1,000 and not 10.
        QTest::newRow("any other type is a percentage") << "pct" << 10.0 << 10000.0 << 1000.0;
        QTest::newRow("percent 150") << "percent" << 150.0 << 12345.0 << 12250.0;
        QTest::newRow("empty type") << "" << 10.0 << 12345.0 << 0.0;
        QTest::newRow("negative value") << "fixed" << -10.0 << 12345.0 << 0.0;
        QTest::newRow("no base") << "fixed" << 10.0 << 0.0 << 0.0;
        // A NaN compares false with every number, so a plain test for "zero or less" would let it
        // through into the amounts; the discount has to be 0.
        QTest::newRow("value not a number") << "fixed" << std::nan("") << 1000.0 << 0.0;
    }
    void discountFromFields()
    {
        QFETCH(QString, type);
        QFETCH(double, value);
        QFETCH(double, base);
        QFETCH(double, discount);
        QCOMPARE(PosOrderTotalsRules::discountFromFields(type, value, base), discount);
    }
};

POS_TEST(TestPosOrderTotalsRules)
#include "test_pos_order_totals_rules.moc"

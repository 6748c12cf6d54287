/*
 * Checks how report answers from the server become the labels and figures shown on report screens
 * and printed pages. A JSON literal is wrapped as a PosReportEntity, handed to one ReportMapper
 * method, and the returned view is compared field by field. Three outcomes are kept apart
 * throughout: a missing value gets a fallback, a value of the wrong type or size raises
 * PosJsonTypeError, and an unreadable invoice is dropped from its list and counted. Dinar amounts
 * are rounded to steps of 250 on the way. The interface language is shared state, so it is set
 * again before each test.
 */
#include "core/pos_api_client.h"
#include "core/pos_json_type_error.h"
#include "domain/mappers/pos_mapper_support.h"
#include "domain/mappers/report_mapper.h"
#include "l10n/pos_bidi_isolate.h"
#include "support/test_registry.h"
#include "support/visual_text.h"

#include <QtTest>

namespace {

// The text must be valid JSON, since it is parsed here before any mapper runs. The bytes are
// needed just for this call, because the entity is built from the parsed value.
PosReportEntity report(const char *json)
{
    return PosReportEntity(JsonSnapshot(Json::parse(json)));
}

// The suffix " D" is unlike the symbol of the built-in formatter, so a label shows which one made
// it: "1,000 D" came through this argument, "12,500 د.ع" did not.
const ReportMoneyFormatter money = [](std::optional<double> v) {
    return ReportMapper::formatIqdNumber(v) + QStringLiteral(" D");
};

// U+2212, the true minus sign. Payment labels use it, while formatIqdNumber writes a plain hyphen,
// so the two do not compare equal.
const QString kMinus = QString(QChar(0x2212));

QString reportLtr(const QString &value)
{
    return PosBidi::isolateLtr(value);
}

} // namespace

class TestReportMapper : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init before each test function and each data row. The language is held
    // statically, and moneyFormatter_screenSymbol leaves it at "en", so without this later tests
    // would see "IQD" instead of the Arabic symbol.
    void init() { PosApiClient::setUiLang(QStringLiteral("ar")); }

    void formatIqdNumber_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        // Amounts go to the nearest multiple of 250: 1234567 / 250 = 4938.27, so 4938 * 250 =
        // 1,234,500.
        QTest::newRow("grouped") << 1234567.0 << "1,234,500";
        QTest::newRow("negative") << -600.0 << "-500";
        // Halves go away from zero on both sides, so 125 gives 250 and -125 gives -250. A result
        // of zero loses its sign: -100 is "0", not "-0".
        QTest::newRow("half up") << 125.0 << "250";
        QTest::newRow("half down") << -125.0 << "-250";
        QTest::newRow("small negative is 0") << -100.0 << "0";
        QTest::newRow("exact thousand") << 1000.0 << "1,000";
        QTest::newRow("three digits") << 750.0 << "750";
    }
    void formatIqdNumber()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(ReportMapper::formatIqdNumber(value), expected);
    }

    void formatIqdNumber_missingIsZero() { QCOMPARE(ReportMapper::formatIqdNumber(std::nullopt), QStringLiteral("0")); }

    void formatForeignAndQty_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("foreign");
        QTest::addColumn<QString>("qty");
        QTest::newRow("12.5") << 12.5 << "12.5" << "12.5";
        QTest::newRow("3") << 3.0 << "3" << "3";
        // At most two decimals are kept and trailing zeros are dropped, so 0.004 is "0" and 1.333
        // is "1.33". The negative row guards against "-0".
        QTest::newRow("0.004") << 0.004 << "0" << "0";
        QTest::newRow("-0.004") << -0.004 << "0" << "0";
        QTest::newRow("2.0004") << 2.0004 << "2" << "2";
        QTest::newRow("1.333") << 1.333 << "1.33" << "1.33";
        QTest::newRow("-2.5") << -2.5 << "-2.5" << "-2.5";
        QTest::newRow("2.5 qty") << 2.5 << "2.5" << "2.5";
        QTest::newRow("3.0004") << 3.0004 << "3" << "3";
    }
    void formatForeignAndQty()
    {
        QFETCH(double, value);
        QFETCH(QString, foreign);
        QFETCH(QString, qty);
        QCOMPARE(ReportMapper::formatForeign(value), foreign);
        QCOMPARE(ReportMapper::formatQty(value), qty);
    }

    void moneyFormatter_screenSymbol()
    {
        // The symbol follows the interface language and the amount is rounded first: 12130 / 250 =
        // 48.52, so 49 * 250 = 12,250. A missing amount still shows as 0 with its symbol.
        QCOMPARE(ReportMapper::moneyFormatter()(12130.0), QStringLiteral("12,250 د.ع"));
        QCOMPARE(ReportMapper::moneyFormatter()(std::nullopt), QStringLiteral("0 د.ع"));
        PosApiClient::setUiLang(QStringLiteral("en"));
        QCOMPARE(ReportMapper::moneyFormatter()(-100.0), QStringLiteral("0 IQD"));
    }

    void daily_summaryAndDrawer()
    {
        // A count written as 3.0 is accepted because its value is whole. With no cash_drawer in
        // the answer the total is taken from completed_total and the drawer stays unset.
        const auto plain = ReportMapper::dailyReport(report(R"({"completed_total":1000,"completed_orders":3.0})"));
        QCOMPARE(plain.summary.completedTotal, 1000.0);
        QCOMPARE(plain.summary.completedOrders, 3);
        QVERIFY(!plain.cashDrawer);

        const auto drawer = ReportMapper::dailyReport(report(
            R"({"completed_total":1000,"debt_total":999,"cash_drawer":{"cash_sales_iqd":12130,"balance_debt":380},
                "period_label":null,"pos_shift_start":"08:00"})"));
        // When the drawer carries the figures they win over the top-level ones: 12130 rounds to
        // 12250 in place of 1000, and 380 rounds to 500, whereas debt_total 999 would have given
        // 1000.
        QCOMPARE(drawer.summary.completedTotal, 12250.0);
        QCOMPARE(drawer.summary.debtTotal, 500.0);
        // The parts are rounded before they are added: 12250 + 500 = 12750. Rounding the raw sum
        // 12510 would give 12500, and the total would no longer match the two lines it is made of.
        QCOMPARE(drawer.cashDrawer->salesGrandTotalIqd, 12750.0);
        // At the bound itself the sum still reads.
        const auto atBound = ReportMapper::dailyReport(report(R"({"cash_drawer":{"cash_sales_iqd":5e14,"balance_debt":5e14}})"));
        QCOMPARE(atBound.cashDrawer->salesGrandTotalIqd, 1e15);
        QVERIFY(!drawer.cashDrawer->hasRates());
        // A null label becomes an unset optional, not empty text, so callers can tell that there
        // is none.
        QCOMPARE(drawer.period.label, std::nullopt);
        QCOMPARE(drawer.posShiftStart, std::optional<QString>(QStringLiteral("08:00")));

        // Here the drawer has a rate but no cash sales, so completed_total stands in: 1130 rounds
        // to 1250. A single rate is enough for hasRates.
        const auto fallback = ReportMapper::dailyReport(report(R"({"completed_total":1130,"cash_drawer":{"eur_rate":1}})"));
        QCOMPARE(fallback.cashDrawer->cashSalesIqd, 1250.0);
        QVERIFY(fallback.cashDrawer->hasRates());
    }

    // A null summary is not an error. It gives the same view as a default-constructed one, with
    // zero counts and no drawer.
    void dailyFromSummary_notObject()
    {
        const DailyReportView v = ReportMapper::dailyReportFromSummary(Json());
        QCOMPARE(v, DailyReportView());
        QCOMPARE(v.summary.completedOrders, 0);
        QVERIFY(!v.cashDrawer);
    }

    void range_fallbacks()
    {
        // With no summary the figures stay at their defaults, but the separate period object still
        // supplies the dates.
        const auto v = ReportMapper::rangeReport(report(R"({"period":{"label":"L","start":"2025-03-01","end":"e"}})"));
        QCOMPARE(v.summary, ReportSummaryView());
        QCOMPARE(v.period.start, std::optional<QString>(QStringLiteral("2025-03-01")));
        QCOMPARE(v.period.label, std::optional<QString>(QStringLiteral("L")));
        QCOMPARE(v.period.shiftStart, std::nullopt);
        // Both places give a start here, and the summary's period_start wins over period.start.
        // The other figures are rounded as usual, so 130 becomes 250.
        const auto s = ReportMapper::rangeReport(
            report(R"({"summary":{"period_start":"s","open_total":130},"period":{"start":"p"}})"));
        QCOMPARE(s.period.start, std::optional<QString>(QStringLiteral("s")));
        QCOMPARE(s.summary.openTotal, 250.0);
    }

    // The second column picks the mapper that must refuse the answer; the numbers are those of the
    // switch in typeErrors.
    void typeErrors_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<int>("which");
        QTest::newRow("daily total text") << R"({"completed_total":"1000"})" << 0;
        QTest::newRow("drawer text") << R"({"cash_drawer":{"balance_iqd":"1"}})" << 0;
        // A container of the wrong type is refused outright, even for invoices, where a single bad
        // element is merely left out and counted.
        QTest::newRow("invoices object") << R"({"invoices":{}})" << 1;
        QTest::newRow("voids list text") << R"({"items":"x"})" << 2;
        QTest::newRow("station items") << R"({"stations":[{"items":5}]})" << 3;
        QTest::newRow("debt invoices element") << R"({"accounts":[{"invoices":[null]}]})" << 4;
        QTest::newRow("shift row total") << R"({"open":{"tables":[{"total":"1"}]}})" << 5;
        QTest::newRow("shift financial") << R"({"financial":{"cash_iqd":true}})" << 5;
        // Figures keep to what a till holds: amounts within 10^15, quantities by the one quantity
        // rule within 2^53, counts whole from 0 to 2^53. Anything else refuses the answer; nothing
        // shows a 401-digit figure, a cut count or 0 in its place.
        QTest::newRow("voids value 1e300") << R"({"lines_total":1e300})" << 2;
        QTest::newRow("void line 1e300") << R"({"items":[{"line_total":1e300}]})" << 2;
        QTest::newRow("void quantity 1e300") << R"({"items":[{"qty":1e300}]})" << 2;
        QTest::newRow("void quantity 12kg") << R"({"items":[{"qty":"12kg"}]})" << 2;
        QTest::newRow("voids count 2.5") << R"({"items_count":2.5})" << 2;
        QTest::newRow("station revenue 1e300") << R"({"stations":[{"revenue_total":1e300}]})" << 3;
        QTest::newRow("station item revenue 1e300") << R"({"stations":[{"items":[{"revenue":1e300}]}]})" << 3;
        QTest::newRow("station item NaN") << R"({"stations":[{"items":[{"qty_sold":"NaN"}]}]})" << 3;
        QTest::newRow("grand quantity beyond 2^53") << R"({"grand_qty":1e17})" << 3;
        QTest::newRow("grand revenue 1e300") << R"({"grand_revenue":1e300})" << 3;
        QTest::newRow("daily 1e19 orders") << R"({"completed_orders":1e19})" << 0;
        QTest::newRow("daily 2.5 invoices") << R"({"completed_orders":2.5})" << 0;
        QTest::newRow("daily -3 open orders") << R"({"open_orders":-3})" << 0;
        QTest::newRow("daily total 1e300") << R"({"completed_total":1e300})" << 0;
        QTest::newRow("drawer balance 1e300") << R"({"cash_drawer":{"balance_usd":-1e300}})" << 0;
        // Without the server's grand total, cash sales and debt stand in for it, within the same bound.
        QTest::newRow("shift grand total of 1.8e15 by default") << R"({"cash_drawer":{"cash_sales_iqd":9e14,"balance_debt":9e14}})" << 0;
        QTest::newRow("range grand total of -1.8e15 by default")
            << R"({"summary":{"cash_drawer":{"cash_sales_iqd":-9e14,"balance_debt":-9e14}}})" << 7;
        QTest::newRow("debt orders 2.5") << R"({"orders_count":2.5})" << 4;
        QTest::newRow("account debt 1e300") << R"({"accounts":[{"debt_total":1e300}]})" << 4;
        QTest::newRow("shift guests 2.5") << R"({"open":{"guests_count":2.5}})" << 5;
        QTest::newRow("shift row items 1e19") << R"({"open":{"tables":[{"items_count":1e19}]}})" << 5;
        QTest::newRow("shift cash 1e300") << R"({"financial":{"cash_iqd":1e300}})" << 5;
        QTest::newRow("invoice line quantity 12kg") << R"({"order":{"items":[{"qty":"12kg"}]}})" << 6;
        // The unit price is derived as line total over quantity. Both inputs are within bounds
        // here, but 5 / 1e-300 is 5e300, so the derived figure has to be checked as well.
        QTest::newRow("invoice line price over a tiny quantity") << R"({"order":{"items":[{"qty":1e-300,"line_total":5}]}})" << 6;
        QTest::newRow("receipt total 1e300") << R"({"receipt":{"total":1e300}})" << 6;
    }
    void typeErrors()
    {
        QFETCH(QString, json);
        QFETCH(int, which);
        const Json body = Json::parse(json.toStdString());
        const PosReportEntity e{JsonSnapshot(body)};
        // The macro below takes one expression, so the choice of mapper is wrapped in a lambda.
        // Results are dropped because just the exception matters.
        const auto run = [&] {
            switch (which) {
            case 0: ReportMapper::dailyReport(e); break;
            case 1: ReportMapper::invoicesReport(e, money); break;
            case 2: ReportMapper::kitchenVoids(e, money); break;
            case 3: ReportMapper::stationSales(e, money); break;
            case 4: ReportMapper::debtSummary(e, money); break;
            case 5: ReportMapper::shiftTablesSummary(e); break;
            case 7: ReportMapper::rangeReport(e); break;
            // Number 6 and any number without a case of its own land here, so a new mapper needs
            // its case added or its rows would test the invoice detail instead.
            default: ReportMapper::invoiceDetailFromReceipt(JsonSnapshot(body)); break;
            }
        };
        QVERIFY_THROWS_EXCEPTION(PosJsonTypeError, run());
    }

    // Report rows take ids by the one id rule: a JSON integer, a real whose value is whole, or
    // integer text, within 64 bits. 1e19 and 2^64 are refused, never read 0 beside a real order 0;
    // 5.5 is refused, never read 5 beside a real order 5. The whole answer is refused, which the
    // screen tells in the cashier's words.
    void reportRowIdsFollowTheIdRule_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<qint64>("read");
        QTest::addColumn<bool>("refused");
        QTest::newRow("7") << QStringLiteral("7") << qint64(7) << false;
        QTest::newRow("5.0") << QStringLiteral("5.0") << qint64(5) << false;
        QTest::newRow("text 9") << QStringLiteral(R"("9")") << qint64(9) << false;
        QTest::newRow("5.5") << QStringLiteral("5.5") << qint64(0) << true;
        QTest::newRow("7.9") << QStringLiteral("7.9") << qint64(0) << true;
        QTest::newRow("1e19") << QStringLiteral("1e19") << qint64(0) << true;
        QTest::newRow("2^64") << QStringLiteral("18446744073709551616") << qint64(0) << true;
        // 2^64 - 1 fits an unsigned 64-bit integer but not the signed qint64 used for ids, so it
        // is refused too and does not wrap to -1.
        QTest::newRow("2^64 - 1") << QStringLiteral("18446744073709551615") << qint64(0) << true;
        QTest::newRow("text 1e19") << QStringLiteral(R"("1e19")") << qint64(0) << true;
        QTest::newRow("true") << QStringLiteral("true") << qint64(0) << true;
    }

    void reportRowIdsFollowTheIdRule()
    {
        QFETCH(QString, id);
        QFETCH(qint64, read);
        QFETCH(bool, refused);
        // The id is pasted into the JSON unquoted, so each row decides its own type: 7 arrives as
        // a number and "9", with its quotes, as text. The temporary bytes live until report has
        // parsed them.
        const auto answer = [&id](const char *json) {
            return report(QString::fromLatin1(json).arg(id).toUtf8().constData());
        };
        // A real order 0 beside the one under test: they must never share an id.
        const PosReportEntity invoices = answer(R"({"invoices":[{"order_id":0,"total":1},{"order_id":%1,"total":2}]})");
        const PosReportEntity debts = answer(R"({"accounts":[{"account_name":"A","invoices":[{"order_id":0},{"order_id":%1}]}]})");
        const PosReportEntity shift = answer(R"({"open":{"tables":[{"table_label":"T","order_id":%1}]}})");
        if (refused) {
            // An invoice is a row of its list: left out and counted, order 0 beside it stands.
            const InvoicesReportView rows = ReportMapper::invoicesReport(invoices, money);
            QCOMPARE(rows.rows.size(), 1);
            QCOMPARE(rows.rows.at(0).orderId, 0);
            QCOMPARE(rows.unreadableRows, 1);
            // Debts and shift tables do not leave rows out: one bad id refuses the whole answer.
            QVERIFY_THROWS_EXCEPTION(PosJsonTypeError, ReportMapper::debtSummary(debts, money));
            QVERIFY_THROWS_EXCEPTION(PosJsonTypeError, ReportMapper::shiftTablesSummary(shift));
            // Refused rows end here, so the 0 in their "read" column is a filler and is not
            // compared.
            return;
        }
        // Index 1 is the row under test, as order 0 comes first in both lists. A refused id taken
        // as 0 would clash with that neighbour.
        QCOMPARE(ReportMapper::invoicesReport(invoices, money).rows.at(1).orderId, read);
        QCOMPARE(ReportMapper::debtSummary(debts, money).accounts.at(0).invoices.at(1).orderId, read);
        QCOMPARE(ReportMapper::shiftTablesSummary(shift).dineIn.open.tables.at(0).orderId, std::optional<qint64>(read));
    }

    // Quantities on the report screens read by the one quantity rule: any script's digits, "٫"
    // or a comma for the point.
    void reportQuantitiesInAnyScript()
    {
        // The two item rows use different digit sets, Arabic-Indic and Persian, for the same 3.
        // The comma in "1,5" is read as a decimal point, not as a thousands separator.
        const auto v = ReportMapper::stationSales(report(R"({"grand_qty":"١٢","stations":[
            {"station":"bar","qty_total":"1,5","items":[{"name":"Tea","qty_sold":"٣","revenue":3000},
                                                      {"name":"Chai","qty_sold":"۳","revenue":3000}]}]})"), money);
        QCOMPARE(v.grandQtyLabel(), QStringLiteral("12"));
        QCOMPARE(v.stations[0].qty, QStringLiteral("1.5"));
        QCOMPARE(v.stations[0].items[0].qtyLabel, QStringLiteral("3"));
        QCOMPARE(v.stations[0].items[1].qtyLabel, QStringLiteral("3"));
        const auto voids = ReportMapper::kitchenVoids(report(R"({"items":[{"qty":"٢٫٥"}]})"), money);
        QCOMPARE(voids.rows[0].qtyLabel, QStringLiteral("2.5"));
    }

    // An invoice whose figures do not read (an id, a total, a payment line outside the rules, an
    // element that is no object) is left out of the list and counted; the invoices that read
    // stand, in the answer's order.
    void anUnreadableInvoiceIsLeftOutAndCounted_data()
    {
        QTest::addColumn<QString>("invoice");
        // Each row breaks one thing in an otherwise plain invoice. The payment line rows show that
        // a fault nested inside an invoice also takes the whole invoice out.
        QTest::newRow("not an object") << QStringLiteral("1");
        QTest::newRow("order 5.5") << QStringLiteral(R"({"order_id":5.5,"total":5})");
        QTest::newRow("total as text") << QStringLiteral(R"({"order_id":5,"total":"5"})");
        QTest::newRow("total of 1e300") << QStringLiteral(R"({"order_id":5,"total":1e300})");
        QTest::newRow("payment line as text") << QStringLiteral(R"({"order_id":5,"payment_lines":[{"amount":"5"}]})");
        QTest::newRow("payment line of 1e300") << QStringLiteral(R"({"order_id":5,"payment_lines":[{"amount":1e300}]})");
    }
    void anUnreadableInvoiceIsLeftOutAndCounted()
    {
        QFETCH(QString, invoice);
        // The bad invoice sits between two good ones, so the checks show that reading goes on
        // after it and that the order 4, 6 is kept.
        const QString json = QStringLiteral(R"({"invoices":[{"order_id":4,"total":1000},%1,{"order_id":6,"total":2000}]})").arg(invoice);
        const InvoicesReportView v = ReportMapper::invoicesReport(report(json.toUtf8().constData()), money);
        QCOMPARE(v.rows.size(), 2);
        QCOMPARE(v.rows.at(0).orderId, 4);
        QCOMPARE(v.rows.at(1).orderId, 6);
        QCOMPARE(v.unreadableRows, 1);
        // A missing total is not a fault: the invoice reads and nothing is counted as unreadable.
        QCOMPARE(ReportMapper::invoicesReport(report(R"({"invoices":[{"order_id":4}]})"), money).unreadableRows, 0);
    }

    // One rule of counts for every reader: "5" and "5.0" count alike, as 5 and 5.0 do; where a
    // report takes no text, both are refused alike.
    void countsAsTextReadAlike_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("5") << QStringLiteral("5");
        QTest::newRow("5.0") << QStringLiteral("5.0");
        QTest::newRow("text 5") << QStringLiteral(R"("5")");
        QTest::newRow("text 5.0") << QStringLiteral(R"("5.0")");
    }
    void countsAsTextReadAlike()
    {
        QFETCH(QString, value);
        // The value is pasted in as raw JSON, so the rows cover both a number and quoted text
        // under the same key.
        const Json object = Json::parse(QStringLiteral(R"({"n":%1})").arg(value).toStdString());
        QCOMPARE(PosJson::countValue(object["n"]), std::optional<qint64>(5));
        QCOMPARE(PosJsonReader::tolerant(object).count("n"), std::optional<qint64>(5));
        // A strict reader takes numeric text just when withNumericText is asked for. Without it
        // the text rows must throw, "5" and "5.0" alike, while the number rows still give 5.
        QCOMPARE(PosMapperSupport::reportCount(PosJsonReader::strict(object).withNumericText(), "n"), std::optional<qint64>(5));
        if (object["n"].is_string())
            QVERIFY_THROWS_EXCEPTION(PosJsonTypeError, PosMapperSupport::reportCount(PosJsonReader::strict(object), "n"));
        else
            QCOMPARE(PosMapperSupport::reportCount(PosJsonReader::strict(object), "n"), std::optional<qint64>(5));
    }

    void invoices_rows()
    {
        // The first invoice mixes payment lines on purpose: a tiny amount, a dinar payment, a
        // dollar amount and an element that is no object. The second has no payment lines and a
        // date that does not parse.
        const auto v = ReportMapper::invoicesReport(report(R"({"invoices":[
            {"order_id":7,"total":12600,"confirmed_at":"2025-03-01T22:30:00Z","table_label":null,
             "payment_lines":[{"amount":0.0005},{"amount":12600,"direction":"payment"},
                              {"amount":12.50,"currency_code":"usd"},"x"]},
            {"total":1000,"settlement_label":"Cash","is_debt":true,"confirmed_at":"not a date"}]})"),
                                                    money);
        QCOMPARE(v.rows.size(), 2);
        const auto &a = v.rows[0];
        QCOMPARE(a.orderId, 7);
        // A null table and an absent settlement both show a dash, so the row has no blank cells.
        QCOMPARE(a.tableLabel, QStringLiteral("—"));
        QCOMPARE(a.settlementLabel, QStringLiteral("—"));
        // 22:30 UTC is the next day in Baghdad.
        QCOMPARE(a.dateLabel, QStringLiteral("02-03-2025"));
        // Plain parts, as the page that shows them isolates each in its direction.
        QCOMPARE(a.paymentLinesLabel, std::optional<QString>(kMinus + QStringLiteral("12,500 د.ع · $12.5")));
        // Payment lines, where there are any, take the place of the invoice total. The 0.0005 line
        // and the "x" element leave no trace in the label, and the "payment" direction gives the
        // dinar amount its minus.
        QCOMPARE(a.amountDisplayLabel(), *a.paymentLinesLabel);
        // Isolated part by part, in either direction, each amount keeps its sign and digits, and
        // the dollar line stays on its own side of the separator.
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            // The text is put into the order in which it appears on screen, since a sign that
            // jumps to the wrong end of its number cannot be seen in the stored order.
            const QString shown = PosTestVisual::visualOrder(PosBidi::isolateAmountLine(*a.paymentLinesLabel, direction), direction);
            QVERIFY2(shown.contains(kMinus + QStringLiteral("12,500")), qPrintable(shown));
            QVERIFY2(shown.contains(QStringLiteral("$12.5")), qPrintable(shown));
            const bool dollarLast = shown.indexOf(QStringLiteral("$12.5")) > shown.indexOf(QStringLiteral("12,500"));
            // The dollar part comes second in the text, so it stands to the right in a
            // left-to-right line and to the left in a right-to-left one.
            QCOMPARE(dollarLast, direction == Qt::LeftToRight);
        }
        const auto &b = v.rows[1];
        // With no payment lines the label falls back to the total through the formatter passed in.
        QCOMPARE(b.amountDisplayLabel(), QStringLiteral("1,000 D"));
        // Text that is no date is shown as it came, so the cashier still sees what the server
        // sent.
        QCOMPARE(b.dateLabel, QStringLiteral("not a date"));
        QVERIFY(b.isDebt);
        QCOMPARE(ReportMapper::invoicesReport(report("{}"), money).rows.size(), 0);
    }

    void invoiceDetail()
    {
        const JsonSnapshot snap(Json::parse(R"({
            "order":{"notes":" n ","items":[
                {"name":"Tea","qty":3,"line_total":1000,"color":" ","size":"L","notes":"  "},
                {"qty":0,"line_total":1500,"unit_price":-750,"color":"red","size":"XL","is_hospitality":true},
                {"qty":0,"line_total":1500}]},
            "receipt":{"total":12600,"discount_amount":0.004,"subtotal":13000,"change_iqd":500,"paid_iqd":13000,
                       "received_usd":10,"is_debt":true,"debt_label":"Debt","cashier_name":null}})"));
        const auto d = ReportMapper::invoiceDetailFromReceipt(snap);
        QCOMPARE(d.lines.size(), 3);
        // The price is derived from the line: 1000 / 3 = 333.33, which rounds to 250. It is
        // therefore a rounded label, and 3 * 250 does not give the line total back.
        QCOMPARE(d.lines[0].unitPriceLabel, QStringLiteral("250"));
        QCOMPARE(d.lines[0].qtyLabel, QStringLiteral("3"));
        // The colour is a single space and counts as absent, so the label is "L" with no separator
        // before it. Blank line notes are likewise dropped.
        QCOMPARE(d.lines[0].variantLabel, std::optional<QString>(QStringLiteral("L")));
        QCOMPARE(d.lines[0].notes, std::nullopt);
        // With a quantity of 0 nothing is divided: the given unit price is used and shown without
        // its sign, so -750 reads 750.
        QCOMPARE(d.lines[1].unitPriceLabel, QStringLiteral("750"));
        QCOMPARE(d.lines[1].name, QStringLiteral("—"));
        QCOMPARE(d.lines[1].variantLabel, std::optional<QString>(QStringLiteral("red · XL")));
        // With neither a usable quantity nor a unit price, the line total itself stands as the
        // price.
        QCOMPARE(d.lines[2].unitPriceLabel, QStringLiteral("1,500"));
        // A discount of 0.004 is too small to show, so the label is unset and not "0".
        QCOMPARE(d.discountLabel, std::nullopt);
        QCOMPARE(d.subtotalLabel, std::optional<QString>(QStringLiteral("13,000")));
        // The order is fixed: dollars received, dinars paid, then the change with a minus. Each
        // part is isolated on its own, or right-to-left text would move signs and symbols.
        QCOMPARE(d.paymentsLabel, std::optional<QString>(reportLtr(QStringLiteral("$10")) + QStringLiteral(" · ") + reportLtr(QStringLiteral("13,000"))
                                                         + QStringLiteral(" · ") + reportLtr(kMinus + QStringLiteral("500"))));
        const QString shownPayments = PosTestVisual::visualOrder(*d.paymentsLabel, Qt::RightToLeft);
        // Read right to left the first part stands at the right edge, so on screen the line begins
        // with the change at the left.
        QVERIFY2(shownPayments.startsWith(kMinus + QStringLiteral("500 · 13,000 · $10")), qPrintable(shownPayments));
        QCOMPARE(d.settlementBadge, std::optional<QString>(QStringLiteral("Debt")));
        QCOMPARE(d.cashierName, std::nullopt);
        // Order notes keep their outer spaces, unlike blank ones on a line, which become unset.
        QCOMPARE(d.notes, std::optional<QString>(QStringLiteral(" n ")));
        QCOMPARE(d.totalLabel, QStringLiteral("12,500"));
        // An empty snapshot is accepted and gives a total of "0" instead of an error.
        QCOMPARE(ReportMapper::invoiceDetailFromReceipt(JsonSnapshot()).totalLabel, QStringLiteral("0"));
    }

    void filterPeriodLabel()
    {
        const PosDateFormatLabels labels;
        ReportPeriodView p;
        const QDateTime from(QDate(2025, 3, 1), QTime(0, 0));
        const QDateTime to(QDate(2025, 3, 5), QTime(0, 0));
        // With no label and no shift, the text is built from the two dates chosen in the filter.
        QCOMPARE(ReportMapper::formatFilterPeriodLabel(false, labels, p, {}, {}, from, to),
                 QStringLiteral("من ") + reportLtr(QStringLiteral("01-03-2025")) + QStringLiteral(" إلى ") + reportLtr(QStringLiteral("05-03-2025")));
        // A period label takes precedence over the filter dates, and one that is an ISO date is
        // rewritten as day-month-year.
        p.label = QStringLiteral("2025-03-05");
        QCOMPARE(ReportMapper::formatFilterPeriodLabel(false, labels, p, {}, {}, from, to), reportLtr(QStringLiteral("05-03-2025")));
        // The first time passed is the end of the shift and the second its start: 23:59 appears on
        // the end line and 08:00 on the start line. Swapping them would still compile. The period
        // label is not used in this mode.
        QCOMPARE(ReportMapper::formatFilterPeriodLabel(true, labels, p, QStringLiteral("23:59"), QStringLiteral("08:00"),
                                                       from, to),
                 QStringLiteral("بداية الوردية: ") + PosBidi::isolate(QStringLiteral("8:00 صباحاً")) + QStringLiteral("\nنهاية الوردية: ")
                     + PosBidi::isolate(QStringLiteral("11:59 مساءً")));
        // With no times passed in, the period's own moments are used and the date is shown too.
        // The date is isolated left to right inside an outer isolate, so it keeps its order beside
        // the Arabic time.
        p.shiftStart = QStringLiteral("2025-03-01T21:30:00");
        p.end = QStringLiteral("2025-03-02T03:15:00");
        QCOMPARE(ReportMapper::formatFilterPeriodLabel(true, labels, p, {}, {}, from, to),
                 QStringLiteral("بداية الوردية: ") + PosBidi::isolate(reportLtr(QStringLiteral("01-03-2025")) + QStringLiteral(" 9:30 مساءً"))
                     + QStringLiteral("\nنهاية الوردية: ")
                     + PosBidi::isolate(reportLtr(QStringLiteral("02-03-2025")) + QStringLiteral(" 3:15 صباحاً")));
    }

    void printContext()
    {
        // The null symbol is replaced by the one for the currency code, here $ for "usd". The
        // report names no restaurant or period, so a built-in name and the "P" passed in are used.
        const auto c = ReportMapper::printContext(report(R"({"currency":"usd","currency_symbol":null})"), "X", "P");
        QCOMPARE(c.restaurantName, QStringLiteral("Velmora"));
        QCOMPARE(c.currencySymbol, QStringLiteral("$"));
        QCOMPARE(c.periodLabel, QStringLiteral("P"));
        // The keys come out as b, then a: the server's order is kept and not sorted, which a
        // printed page relies on if it lists fields in turn.
        QCOMPARE(ReportMapper::entityPrintFields(report(R"({"b":1,"a":2})")).dump(), std::string(R"({"b":1,"a":2})"));
    }

    void kitchenVoids()
    {
        const auto v = ReportMapper::kitchenVoids(report(R"({"items_count":2,"lines_total":1130,"items":[
            {"item_name":"Tea","line_total":500,"voided_at":"yesterday"},
            {"item_name":null,"qty":2.5,"voided_at":"2025-03-01T10:00:00","voided_by_name":"Ali","reason":null}]})"),
                                                  money);
        // The total label uses the formatter given at this call, and 1130 / 250 = 4.52 rounds up
        // to 1,250.
        QCOMPARE(v.totalLabel(money), QStringLiteral("1,250 D"));
        // A void without a quantity counts as one item, not zero.
        QCOMPARE(v.rows[0].qtyLabel, QStringLiteral("1"));
        QCOMPARE(v.rows[0].voidedByName, QStringLiteral("—"));
        QCOMPARE(v.rows[0].tableLabel, QStringLiteral("—"));
        QCOMPARE(v.rows[0].voidedAtLabel, QStringLiteral("yesterday"));
        QCOMPARE(v.rows[1].voidedAtLabel, QStringLiteral("01-03-2025"));
        // Missing names are treated by field: the item name and the reason become empty text,
        // while the table and the person who voided show a dash.
        QCOMPARE(v.rows[1].itemName, QString());
        QCOMPARE(v.rows[1].reason, QString());
        QCOMPARE(v.rows[1].qtyLabel, QStringLiteral("2.5"));
        QCOMPARE(v.rows[1].lineTotalLabel, QStringLiteral("0 D"));
    }

    void stationSales()
    {
        const auto e = report(R"({"grand_qty":3.0004,"stations":[
            {"station":"bar","qty_total":2.5,"items":[{"name":"Cola","qty_sold":2,"revenue":1000}]},
            "skip-me-in-payload-only"]})");
        // One element that is no object refuses the whole station report. The entity e is kept
        // because the print payload below treats the same data differently.
        QVERIFY_THROWS_EXCEPTION(PosJsonTypeError, ReportMapper::stationSales(e, money));
        const auto v = ReportMapper::stationSales(report(R"({"grand_qty":3.0004,"stations":[
            {"station":"bar","qty_total":2.5,"items":[{"name":"Cola","qty_sold":2,"revenue":1000}]}]})"), money);
        // 3.0004 is shown as 3, by the same two-decimal rule as formatQty.
        QCOMPARE(v.grandQtyLabel(), QStringLiteral("3"));
        QCOMPARE(v.stations[0].label, QStringLiteral("bar"));
        QCOMPARE(v.stations[0].qty, QStringLiteral("2.5"));
        QCOMPARE(v.stations[0].items[0].revenueLabel, QStringLiteral("1,000 D"));
        QCOMPARE(v.restaurantName, QStringLiteral("Velmora"));
        QCOMPARE(v.grandRevenueLabel(money), QStringLiteral("0 D"));

        // The print payload is looked up by station key in the raw answer, so it works although
        // stationSales refuses e: the text element is passed over and 2.5 stays an unformatted
        // number.
        QCOMPARE(ReportMapper::singleStationPrintPayload(e, QStringLiteral("bar"))->at("qty_total"), Json(2.5));
        // An unknown station gives an unset result, which callers must check before reading from
        // it.
        QCOMPARE(ReportMapper::singleStationPrintPayload(e, QStringLiteral("grill")), std::nullopt);
    }

    void debtSummary()
    {
        const auto v = ReportMapper::debtSummary(report(R"({"grand_total":1130,"orders_count":1,"accounts":[
            {"account_name":"Ali","debt_total":1000,"invoices":[{"order_id":4,"total":500}]}]})"), money);
        QCOMPARE(v.grandTotalLabel(money), QStringLiteral("1,250 D"));
        QCOMPARE(v.accounts[0].accountType, std::nullopt);
        // An undated debt invoice shows a dash, but its missing table stays unset, unlike in the
        // invoice list, where the table gets a dash.
        QCOMPARE(v.accounts[0].invoices[0].dateLabel, QStringLiteral("—"));
        QCOMPARE(v.accounts[0].invoices[0].tableLabel, std::nullopt);
        QCOMPARE(v.accounts[0].invoices[0].totalLabel, QStringLiteral("500 D"));
    }

    void shiftTables()
    {
        // Most sections hold a gap or an odd value, to show which ones are tolerated: an
        // unreadable time, "orders" as text, "settled" as a list and a numeric flag. None of these
        // refuses the answer.
        const auto v = ReportMapper::shiftTablesSummary(report(R"({
            "open":{"count":2,"tables":[{"table_label":"T1","order_id":5,"total":1000,"confirmed_at":"nope"},
                                        {"confirmed_at":"2025-03-01T10:00:00Z"}],"orders":"x"},
            "settled":[],
            "delivery":{"open":{"orders":[{"label":"D1","is_debt":true}]}},
            "financial":{"cash_iqd":1130,"debt_total":120,"has_debt":1}})"));
        QCOMPARE(v.dineIn.open.count, 2);
        QCOMPARE(v.dineIn.open.tables.size(), 2);
        // A time that does not parse is unset here, where the invoice and void lists keep the raw
        // text as a label.
        QCOMPARE(v.dineIn.open.tables[0].confirmedAt, std::nullopt);
        QCOMPARE(v.dineIn.open.tables[0].orderId, std::optional<qint64>(5));
        QCOMPARE(v.dineIn.open.tables[1].label, QString());
        // 10:00 UTC becomes 13:00, which holds only when the process runs in a UTC+3 time zone.
        QCOMPARE(v.dineIn.open.tables[1].confirmedAt->toLocalTime().time(), QTime(13, 0));
        QCOMPARE(v.dineIn.open.orders.size(), 0);
        QCOMPARE(v.dineIn.settled.count, 0);
        QVERIFY(v.delivery.open.orders[0].isDebt);
        QCOMPARE(v.delivery.open.orders[0].label, QStringLiteral("D1"));
        QCOMPARE(v.financial.cashIqd, 1250.0);
        // 120 is less than half a step of 250, so the debt rounds to 0.
        QCOMPARE(v.financial.debtTotal, 0.0);
        // The number 1 does not switch this flag on, unlike the receipt layout flags, where it
        // counts as true.
        QVERIFY(!v.financial.hasDebt);
        QCOMPARE(v.usdSymbol, QStringLiteral("$"));
        // The answer names no currency, so both symbols are fallbacks.
        QCOMPARE(v.currencySymbol, QStringLiteral("د.ع"));
    }
};

// As the test class is defined in a .cpp file, its moc output is included after it, where the full
// class is already known.
POS_TEST(TestReportMapper)
#include "test_report_mapper.moc"

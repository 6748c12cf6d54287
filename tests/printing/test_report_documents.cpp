// The six report documents read from their laid-out trees: which lines they print, what stands on
// each line from left to right, their paper and their job names.
#include "core/pos_json_type_error.h"
#include "domain/value_objects/pos_receipt_layout.h"
#include "l10n/pos_l10n.h"
#include "printing/print_test_support.h"
#include "printing/report_test_support.h"
#include "printing/reports/pos_app_orders_history_report.h"
#include "printing/reports/pos_cash_drawer_report.h"
#include "printing/reports/pos_daily_report.h"
#include "printing/reports/pos_kitchen_voids_report.h"
#include "printing/reports/pos_station_sales_report.h"
#include "support/test_metatypes.h"
#include "support/test_registry.h"

#include <QtTest>

#include <functional>

namespace {

// The symbol as it is expected on paper. Some builders below get this text, others the code IQD,
// and the lines must read the same.
const QString kDinar = QStringLiteral("د.ع");

// Keys of the second map win. A nested map is replaced as a whole and not merged, so a new
// "report" drops what the old one held. The first map is taken by value, so the caller's copy is
// unchanged.
Json merged(Json into, const Json &more)
{
    into.update(more);
    return into;
}

// A print payload around a report map, with the default layout.
Json drawerPayload(const Json &cashDrawer, Json reportExtra = Json::object())
{
    // The shift runs past midnight, so its start and end fall on different dates.
    Json summary{{"shift_start", "2025-03-05T08:00:00"}, {"shift_end", "2025-03-06T02:00:00"}};
    // A null drawer leaves the key out altogether, which is how the tests ask for a report without
    // the cash block.
    if (!cashDrawer.is_null())
        summary["cash_drawer"] = cashDrawer;
    Json report{{"currency_symbol", "د.ع"}, {"summary", summary}};
    // Extra keys go on the report itself; a "summary" among them would replace the one built
    // above, shift times included.
    report.update(reportExtra);
    return Json{{"restaurant", {{"name", "مطعم فيلمورا"}}}, {"report", report}};
}

// Items and revenue are Json so that a test can pass an integer, a real or a text and see how each
// one prints or fails. Without a label the key is left out, and the heading then has to use the
// station key.
Json stationOf(const char *key, const char *label, Json items, Json revenue, double qty)
{
    Json s{{"station", key}, {"items", items}, {"qty_total", qty}, {"revenue_total", revenue}};
    if (label)
        s["station_label"] = label;
    return s;
}

// Ids count up from 1000, so the order at position i is found by 1000 + i: the 80th has id 1079.
Json historyOrders(int count, const char *status = "completed")
{
    Json orders = Json::array();
    for (int i = 0; i < count; ++i)
        orders.push_back(Json{{"id", 1000 + i}, {"status", status}, {"total", 5000}});
    return orders;
}

// The history report takes a list of orders and not a JSON array.
QList<Json> listOf(const Json &array)
{
    QList<Json> out;
    for (const Json &e : array)
        out << e;
    return out;
}

// Only paper width and line spacing are changed; copyWith leaves the rest of the default layout as
// it is.
PosReceiptLayout layoutWith(int paper, double lineSpacing = 4)
{
    PosReceiptLayout::Changes c;
    c.paperMm = paper;
    c.lineSpacingPt = lineSpacing;
    return PosReceiptLayout().copyWith(c);
}

using ReportBuild = std::function<PosReportDocument()>;

} // namespace

// Makes the function type usable as a test data column. The rows hold a function instead of a
// finished document, so the report is built inside the test, where its exception can be caught.
// The macro has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(ReportBuild)

class TestReportDocuments : public QObject
{
    Q_OBJECT

private slots:
    // The fonts have to be there before the first report is laid out, since columns and line
    // breaks follow from measured text.
    void initTestCase() { loadPrintFonts(); }

    // ---- cash drawer -------------------------------------------------------------------------

    void cashDrawerLines_data()
    {
        QTest::addColumn<Json>("payload");
        // Each expected line is written as its texts from left to right, joined by " | ": figure,
        // symbol, label. The absent column lists labels that must not be printed at all.
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("absent");

        // No euro keys and no sales_grand_total_iqd here; the rows add them one at a time.
        const Json base{{"total_iqd", 1500000}, {"balance_iqd", 250000}, {"balance_usd", 0}, {"balance_debt", 13250},
                        {"usd_rate", 1310}};
        // The balance decides for both lines: at 0 the rate of 5 is not printed either. The dollar
        // has no such rule, so its 0 is shown.
        QTest::newRow("euro balance 0 hides both euro lines")
            << drawerPayload(merged(base, Json{{"balance_eur", 0}, {"eur_rate", 5}}))
            << QStringList{QStringLiteral("0 | $ | رصيد الدولار"), QStringLiteral("1,310 | د.ع | سعر الدولار")}
            << QStringList{QStringLiteral("رصيد اليورو"), QStringLiteral("سعر اليورو")};
        QTest::newRow("euro balance with its rate")
            << drawerPayload(merged(base, Json{{"balance_eur", 12.5}, {"eur_rate", 1420}}))
            << QStringList{QStringLiteral("12.5 | € | رصيد اليورو"), QStringLiteral("1,420 | د.ع | سعر اليورو")}
            << QStringList{};
        // A negative balance is not 0 and is printed. Only the rate line goes, because the rate is
        // 0.
        QTest::newRow("euro balance without a rate")
            << drawerPayload(merged(base, Json{{"balance_eur", -3}, {"eur_rate", 0}}))
            << QStringList{QStringLiteral("-3 | € | رصيد اليورو")} << QStringList{QStringLiteral("سعر اليورو")};
        QTest::newRow("total falls back to total_iqd")
            << drawerPayload(base) << QStringList{QStringLiteral("1,500,000 | د.ع | المجموع بـ دينار")} << QStringList{};
        // sales_grand_total_iqd wins over total_iqd when both are given: 68,250 is printed and not
        // 1,500,000.
        QTest::newRow("the sales total comes first")
            << drawerPayload(merged(base, Json{{"sales_grand_total_iqd", 68250.0}}))
            << QStringList{QStringLiteral("68,250 | د.ع | المجموع بـ دينار")} << QStringList{};
        // Balances missing from the map print as 0, and the 0 in total_iqd is enough to bring up
        // the block. The rate line needs a rate other than 0.
        QTest::newRow("dollar balance always, no rate at 0")
            << drawerPayload(Json{{"total_iqd", 0}, {"usd_rate", 0}})
            << QStringList{QStringLiteral("0 | $ | رصيد الدولار"), QStringLiteral("0 | د.ع | رصيد دينار"),
                           QStringLiteral("0 | د.ع | رصيد الذمة"), QStringLiteral("0 | د.ع | المجموع بـ دينار")}
            << QStringList{QStringLiteral("سعر الدولار")};
        // The Arabic name goes into both the balance and the total label, while the symbol stays
        // that of the report.
        QTest::newRow("base currency named in Arabic")
            << drawerPayload(base, Json{{"base_currency_code", "USD"}, {"base_currency_name", "دولار أمريكي"}})
            << QStringList{QStringLiteral("250,000 | د.ع | رصيد دولار أمريكي"),
                           QStringLiteral("1,500,000 | د.ع | المجموع بـ دولار أمريكي")}
            << QStringList{QStringLiteral("رصيد دينار")};
        // A name in Latin letters is not used, and the label falls back to the plain word for
        // dinar.
        QTest::newRow("base currency named in Latin letters")
            << drawerPayload(base, Json{{"base_currency_code", "USD"}, {"base_currency_name", "US Dollar"}})
            << QStringList{QStringLiteral("250,000 | د.ع | رصيد دينار")} << QStringList{};
        // The presence of total_iqd decides about the whole block; a balance and a rate alone
        // print nothing.
        QTest::newRow("no total_iqd, no block")
            << drawerPayload(Json{{"balance_iqd", 5}, {"usd_rate", 1310}}) << QStringList{}
            << QStringList{QStringLiteral("رصيد الدولار"), QStringLiteral("المجموع بـ دينار")};
        // Null makes drawerPayload leave the map out.
        QTest::newRow("no drawer map, no block")
            << drawerPayload(nullptr) << QStringList{} << QStringList{QStringLiteral("رصيد الدولار")};
    }

    // Expected lines are looked up by one of their texts and then compared whole, so a wrong
    // figure or order fails along with a missing line.
    void cashDrawerLines()
    {
        QFETCH(Json, payload);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, absent);
        const PosReportDocument doc = PosCashDrawerReport::build(payload, reportTestNow());
        QCOMPARE(doc.jobName, QStringLiteral("Document"));
        const LaidReport laid(doc);
        for (const QString &line : lines)
            QCOMPARE(laid.lineWith(lineAnchor(line)), line);
        for (const QString &label : absent)
            QVERIFY2(!laid.node(label), qPrintable(label));
        // The heading of the block repeats the title only when the block is printed.
        const bool block = !lines.isEmpty();
        // A row with no expected lines stands for a report without the block, where the title
        // appears once.
        QCOMPARE(laid.nodes(QStringLiteral("حركة الصندوق")).size(), std::size_t(block ? 2 : 1));
    }

    void cashDrawerHeader_data()
    {
        QTest::addColumn<Json>("payload");
        QTest::addColumn<QStringList>("texts");
        // Even an empty payload gives a report: default restaurant name, title, and the time
        // passed in as now. There is no shift pair and no statistics line.
        QTest::newRow("no report at all")
            << Json::object()
            << QStringList{QStringLiteral("Velmora"), QStringLiteral("حركة الصندوق"), QStringLiteral("05-03-2025 9:07 م")};
        // merged() replaces the whole report here, so the shift and the statistics come from this
        // map alone. The server's printed_at is used in place of now. The end of the shift stands
        // before its start because the list runs from left to right and the start has the right
        // half.
        QTest::newRow("printed_at of the server, shift pair, tables and guests")
            << merged(drawerPayload(nullptr), Json{{"report", {{"printed_at", "2025-03-06T01:30:00"},
                                            {"summary", {{"shift_start", "2025-03-05T08:00:00"},
                                                         {"shift_end", "2025-03-06T02:00:00"},
                                                         {"tables_count", 14},
                                                         {"guests_count", 37.0}}}}}})
            << QStringList{QStringLiteral("مطعم فيلمورا"), QStringLiteral("حركة الصندوق"), QStringLiteral("06-03-2025 2:00 ص"),
                           QStringLiteral("05-03-2025 8:00 ص"), QStringLiteral("عدد الأشخاص: 37"),
                           QStringLiteral("عدد الطاولات: 14"), QStringLiteral("06-03-2025 1:30 ص")};
    }

    // The full list of texts is compared, so nothing extra may appear, and the single divider is
    // there even when no cash block follows.
    void cashDrawerHeader()
    {
        QFETCH(Json, payload);
        QFETCH(QStringList, texts);
        const LaidReport laid(PosCashDrawerReport::build(payload, reportTestNow()));
        QCOMPARE(laid.texts(), texts);
        QCOMPARE(laid.root->findAll(PosPdfKind::Divider).size(), std::size_t(1));
    }

    // ---- daily ---------------------------------------------------------------------------------

    void dailyTopItemRows_data()
    {
        QTest::addColumn<Json>("item");
        // The columns from left to right are unit price, quantity, name and total. The price is
        // not in the data: it is revenue divided by quantity.
        QTest::addColumn<QString>("row");
        // With nothing sold there is no division; the revenue itself stands as the price, 4,500.
        QTest::newRow("quantity 0") << Json{{"name", "شاي"}, {"qty_sold", 0}, {"revenue", 4500}}
                                    << QStringLiteral("4,500 | 0 | شاي | 4,500");
        // Quantity may come as text: 10,000 / 2.5 = 4,000.
        QTest::newRow("quantity as text") << Json{{"name", "Kebab"}, {"qty_sold", "2.5"}, {"revenue", 10000}}
                                          << QStringLiteral("4,000 | 2.5 | Kebab | 10,000");
        // qty is used only because qty_sold is missing. The revenue is text here too: 9,000 / 3 =
        // 3,000.
        QTest::newRow("qty when qty_sold is missing") << Json{{"name", "کەباب"}, {"qty", 3}, {"revenue", "9000"}}
                                                      << QStringLiteral("3,000 | 3 | کەباب | 9,000");
        // A missing revenue counts as 0, so price and total are both 0 and the row still prints.
        QTest::newRow("no revenue") << Json{{"name", "جوجه"}, {"qty_sold", 2}} << QStringLiteral("0 | 2 | جوجه | 0");
        // The one quantity rule: digits of any script, "٫" or a comma for the point.
        QTest::newRow("three in Arabic-Indic digits") << Json{{"name", "شاي"}, {"qty_sold", "٣"}, {"revenue", 3000}}
                                                      << QStringLiteral("1,000 | 3 | شاي | 3,000");
        QTest::newRow("three in Persian digits") << Json{{"name", "چای"}, {"qty_sold", "۳"}, {"revenue", 3000}}
                                                 << QStringLiteral("1,000 | 3 | چای | 3,000");
        // The comma is a decimal point and not a thousands separator: 3,000 / 1.5 = 2,000.
        QTest::newRow("one and a half with a comma") << Json{{"name", "Tea"}, {"qty", "1,5"}, {"revenue", "3000"}}
                                                     << QStringLiteral("2,000 | 1.5 | Tea | 3,000");
        // Both money figures lose the sign: -6,000 over 2 prints as 3,000 and 6,000.
        QTest::newRow("refund without its sign") << Json{{"name", "كولا"}, {"qty_sold", 2}, {"revenue", -6000.0}}
                                                 << QStringLiteral("3,000 | 2 | كولا | 6,000");
        // The quantity prints as 2, but the price is worked out from the value as sent: 1,000 /
        // 1.9995 is 500.125 and a little more, printed as 500.13. Dividing by 2 would give 500.
        QTest::newRow("whole quantity within 0.001") << Json{{"name", "ماء"}, {"qty_sold", 1.9995}, {"revenue", 1000}}
                                                     << QStringLiteral("500.13 | 2 | ماء | 1,000");
    }

    // One item is put into an otherwise plain report, and the heading row is checked in the same
    // column order.
    void dailyTopItemRows()
    {
        QFETCH(Json, item);
        QFETCH(QString, row);
        Json payload = drawerPayload(nullptr);
        payload["report"]["top_items"] = Json::array({item});
        const LaidReport laid(PosDailyReport::build(payload, reportTestNow()));
        QCOMPARE(laid.lineWith(lineAnchor(row)), row);
        QCOMPARE(laid.lineWith(QStringLiteral("اسم المادة")), QStringLiteral("السعر | العدد | اسم المادة | الإجمالي"));
    }

    // A top item whose figures do not read is what is wrong, not the report: it is left out of the
    // table and counted in a line under it, in the given language; the figures and the items
    // that read print.
    void dailyLeavesOutAnUnreadableTopItem_data()
    {
        // The rows fail for different reasons: text that is only partly a number, a quantity that
        // is not a number, an amount beyond the limit, and a price that becomes too large although
        // both figures read.
        QTest::addColumn<Json>("item");
        QTest::newRow("quantity of 12kg") << Json{{"name", "x"}, {"qty_sold", "12kg"}, {"revenue", 3000}};
        QTest::newRow("quantity of NaN") << Json{{"name", "x"}, {"qty", "NaN"}, {"revenue", 3000}};
        QTest::newRow("revenue that is no number") << Json{{"name", "x"}, {"qty_sold", 2}, {"revenue", "n/a"}};
        QTest::newRow("revenue of 1e300") << Json{{"name", "x"}, {"qty_sold", 2}, {"revenue", 1e300}};
        // 3,000 / 1e-300 is 3e303, so the check has to cover the derived price as well as the
        // figures sent.
        QTest::newRow("a price over a tiny quantity") << Json{{"name", "x"}, {"qty_sold", 1e-300}, {"revenue", 3000}};
    }
    void dailyLeavesOutAnUnreadableTopItem()
    {
        QFETCH(Json, item);
        Json payload = drawerPayload(nullptr);
        // The bad item stands between two good ones, which shows that the table goes on after it.
        payload["report"]["top_items"] = Json::array({Json{{"name", "شاي"}, {"qty_sold", 2}, {"revenue", 3000}}, item,
                                                      Json{{"name", "كباب"}, {"qty_sold", 1}, {"revenue", 9000}}});
        // The line that counts the skipped rows is written in the language handed to build, so the
        // test can look for its English text.
        const PosL10n english(PosLocale::en);
        const LaidReport laid(PosDailyReport::build(payload, reportTestNow(), &english));
        const auto tables = laid.root->findAll(PosPdfKind::Table);
        QCOMPARE(tables.size(), std::size_t(1));
        // One heading row and the two items that could be read.
        QCOMPARE(tables.front()->children.size(), std::size_t(3));
        QCOMPARE(laid.lineWith(lineAnchor(QStringLiteral("1,500 | 2 | شاي | 3,000"))), QStringLiteral("1,500 | 2 | شاي | 3,000"));
        QCOMPARE(laid.lineWith(lineAnchor(QStringLiteral("9,000 | 1 | كباب | 9,000"))), QStringLiteral("9,000 | 1 | كباب | 9,000"));
        QVERIFY(!laid.node(QStringLiteral("x")));
        QVERIFY2(laid.node(QStringLiteral("Rows that could not be read: 1")), qPrintable(laid.texts().join(QLatin1Char('|'))));
        // A line of the summary, to show that the rest of the report is still printed.
        QVERIFY(laid.node(QStringLiteral("فواتير مكتملة")));
        // Every item read: no such line.
        payload["report"]["top_items"].erase(1);
        const LaidReport whole(PosDailyReport::build(payload, reportTestNow(), &english));
        QVERIFY(!whole.node(QStringLiteral("Rows that could not be read: 1")));
    }

    // Only the first ten items are printed. Item i sold 26 - i, so the list is already in falling
    // order of quantity, while the revenue rises; a table sorted by revenue would show other
    // names.
    void dailyPrintsTenOfTwentyFiveTopItems()
    {
        Json items = Json::array();
        for (int i = 1; i <= 25; ++i)
            items.push_back(Json{{"name", QStringLiteral("صنف %1").arg(i).toStdString()}, {"qty_sold", 26 - i}, {"revenue", 1000 * i}});
        Json payload = drawerPayload(nullptr);
        payload["report"]["top_items"] = items;
        const LaidReport laid(PosDailyReport::build(payload, reportTestNow()));
        const auto tables = laid.root->findAll(PosPdfKind::Table);
        QCOMPARE(tables.size(), std::size_t(1));
        // Ten items and the heading row.
        QCOMPARE(tables.front()->children.size(), std::size_t(11));
        QVERIFY(laid.node(QStringLiteral("صنف 10")));
        QVERIFY(!laid.node(QStringLiteral("صنف 11")));
        QVERIFY(laid.node(QStringLiteral("أكثر الأصناف")));
    }

    void dailyTopItemFiguresStayWholeOnNarrowPaper_data()
    {
        QTest::addColumn<int>("paper");
        QTest::newRow("58 mm") << 58;
        QTest::newRow("80 mm") << 80;
    }

    // The figures are chosen long on purpose. On both papers each figure and heading must stay on
    // one line inside its cell, and only the name may wrap.
    void dailyTopItemFiguresStayWholeOnNarrowPaper()
    {
        QFETCH(int, paper);
        Json payload = drawerPayload(nullptr);
        // The payload builder sets no layout, so the paper width has to be added here.
        payload["layout"] = {{"paper_mm", paper}};
        payload["report"]["top_items"] = Json::array({Json{{"name", "تكة دجاج مع خبز وصلصة الثوم"}, {"qty_sold", 32.5}, {"revenue", 1390000}}});
        const LaidReport laid(PosDailyReport::build(payload, reportTestNow()));
        const PosPdfLaidOut *table = laid.root->findAll(PosPdfKind::Table).front();
        for (const PosPdfLaidOut *cell : table->findAll(PosPdfKind::TableCell)) {
            for (const PosPdfLaidOut *text : cell->findAll(PosPdfKind::Text)) {
                const QString t = PdfProbe::normalized(text->text);
                // The test picks out the name by a word from it, as the name is the one text
                // allowed more than one line.
                if (t.contains(QStringLiteral("دجاج")))
                    continue; // names wrap at their words
                QVERIFY2(text->lineCount == 1, qPrintable(t));
                // The line is narrowed by 0.01 at each side, so that rounding at the cell edge
                // does not count as an overflow.
                QVERIFY2(cell->rect.contains(text->lineRects().value(0).adjusted(0.01, 0, -0.01, 0)), qPrintable(t));
            }
        }
        // Only the first two parts, price and quantity, are compared: 1,390,000 / 32.5 =
        // 42,769.23.
        QCOMPARE(laid.lineWith(QStringLiteral("تكة دجاج مع خبز وصلصة الثوم")).section(QStringLiteral(" | "), 0, 1),
                 QStringLiteral("42,769.23 | 32.5"));
    }

    void dailyHospitality_data()
    {
        QTest::addColumn<Json>("summary");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("count");
        // The number of orders decides: at 0 neither line is printed, although a value of 9,000 is
        // given.
        QTest::newRow("none at 0 orders") << Json{{"hospitality_orders", 0}, {"hospitality_value", 9000}} << QString() << QString();
        QTest::newRow("two orders") << Json{{"hospitality_orders", 2}, {"hospitality_value", 9000}}
                                    << QStringLiteral("9,000 | د.ع | ضيافة على المطعم")
                                    << QStringLiteral("عدد فواتير الضيافة: 2");
        // 3.0 is whole and prints as 3. The missing value prints as 0 instead of hiding the line.
        QTest::newRow("a whole count sent as a real") << Json{{"hospitality_orders", 3.0}} << QStringLiteral("0 | د.ع | ضيافة على المطعم")
                                                      << QStringLiteral("عدد فواتير الضيافة: 3");
    }

    void dailyHospitality()
    {
        QFETCH(Json, summary);
        QFETCH(QString, line);
        QFETCH(QString, count);
        Json payload = drawerPayload(nullptr);
        // update() adds these keys to the summary, so the shift times stay in it.
        payload["report"]["summary"].update(summary);
        payload["report"]["summary"]["completed_orders"] = 1234;
        payload["report"]["summary"]["completed_total"] = 987654.0;
        const LaidReport laid(PosDailyReport::build(payload, reportTestNow()));
        // The count of bills has no currency symbol, while the sales line below it has one.
        QCOMPARE(laid.lineWith(QStringLiteral("فواتير مكتملة")), QStringLiteral("1,234 | فواتير مكتملة"));
        QCOMPARE(laid.lineWith(QStringLiteral("مبيعات مكتملة")), QStringLiteral("987,654 | د.ع | مبيعات مكتملة"));
        // An empty expected line stands for no hospitality part. The count is looked for in all
        // texts joined together, because its number would be unknown.
        if (line.isEmpty()) {
            QVERIFY(!laid.node(QStringLiteral("ضيافة على المطعم")));
            QVERIFY(!laid.texts().join('\n').contains(QStringLiteral("عدد فواتير الضيافة")));
        } else {
            QCOMPARE(laid.lineWith(QStringLiteral("ضيافة على المطعم")), line);
            QVERIFY(laid.node(count));
        }
    }

    // Each row gives the texts from the top of the report down to the print time, which also fixes
    // where the period stands. There is no restaurant in the payload, so the default name is
    // expected.
    void dailyPeriodUnderTheTitle_data()
    {
        QTest::addColumn<Json>("report");
        QTest::addColumn<QStringList>("texts");
        const QString printed = QStringLiteral("05-03-2025 9:07 م");
        // An empty label adds no line, not even a blank one.
        QTest::newRow("no period at all") << Json{{"title", "تقرير اليوم"}, {"period_label", ""}}
                                          << QStringList{QStringLiteral("Velmora"), QStringLiteral("تقرير اليوم"), printed};
        QTest::newRow("a summary without dates: the server label of one day")
            << Json{{"period_label", "2025-03-01"}, {"summary", Json::object()}}
            << QStringList{QStringLiteral("Velmora"), QStringLiteral("تقرير مبيعات"), QStringLiteral("01-03-2025"), printed};
        // The shift start does not parse, so the summary has no window and the label is used. The
        // range is worded in the language passed in, English here.
        QTest::newRow("a summary without dates: the server label of a range")
            << Json{{"period_label", "2025-03-01 — 2025-03-04"}, {"summary", {{"shift_start", "nonsense"}}}}
            << QStringList{QStringLiteral("Velmora"), QStringLiteral("تقرير مبيعات"), QStringLiteral("From 01-03-2025 to 04-03-2025"),
                           printed};
        // Without a summary the label's two lines form the pair. The end is listed first because
        // it stands in the left half.
        QTest::newRow("no summary: the label's own lines")
            << Json{{"period_label", "Shift start: 8:00 AM\nShift end: 4:00 PM"}}
            << QStringList{QStringLiteral("Velmora"), QStringLiteral("تقرير مبيعات"), QStringLiteral("4:00 PM"),
                           QStringLiteral("8:00 AM"), printed};
    }

    void dailyPeriodUnderTheTitle()
    {
        QFETCH(Json, report);
        QFETCH(QStringList, texts);
        const PosL10n english(PosLocale::en);
        const LaidReport laid(PosDailyReport::build(Json{{"report", report}}, reportTestNow(), &english));
        // The first two texts of the body are added to the expected list, so a stray text between
        // print time and body would be noticed. What follows them is not compared.
        const QStringList expected = texts + QStringList{QStringLiteral("0"), QStringLiteral("فواتير مكتملة")};
        QCOMPARE(laid.texts().mid(0, expected.size()), expected);
    }

    // ---- station sales -------------------------------------------------------------------------

    void stationSalesSheets_data()
    {
        QTest::addColumn<ReportBuild>("build");
        // The job name is part of each row because a single station puts its key into it.
        QTest::addColumn<QString>("jobName");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("absent");
        QTest::addColumn<int>("dividers");

        const Json kebab{{"name", "كباب"}, {"qty_sold", 4}, {"revenue", 48000}};
        // Item revenue is printed as the number stands in the JSON, without grouping: 48000,
        // 1250.5, and 2000.0 with its zero when it was sent as a real.
        const Json tea{{"name", "Tea"}, {"qty_sold", 1.5}, {"revenue", 1250.5}};
        const Json cola{{"name", "كولا"}, {"qty_sold", 2}, {"revenue", 2000.0}};
        const PosReceiptLayout roll = layoutWith(80);
        // The builders below capture these locals by value. They run in the test function, after
        // this one has returned, so references would no longer be valid.
        const QDateTime now = reportTestNow();

        // A list with one station takes the form of a one-station sheet: station total instead of
        // grand total, no station heading and a single divider.
        const Json oneStation{{"stations", Json::array({stationOf("kitchen", "المطبخ", Json::array({kebab, tea}), 250000, 5.5)})},
                              {"grand_revenue", 250000},
                              {"grand_qty", 5.5}};
        QTest::newRow("all stations with one station is a one-station sheet")
            << ReportBuild([=] { return PosStationSalesReport::allStations(kDinar, roll, oneStation, QStringLiteral("مطعم"), now); })
            << QStringLiteral("station-sales.pdf")
            << QStringList{QStringLiteral("250,000 | د.ع | إجمالي المحطة"), QStringLiteral("كمية مباعة: 5.5"),
                           QStringLiteral("كباب | 4× | 48000 | د.ع"), QStringLiteral("Tea | 1.5× | 1250.5 | د.ع")}
            << QStringList{QStringLiteral("المطبخ"), QStringLiteral("إجمالي المبيعات")} << 1;

        // The first station has no label, so its key serves as the heading. The second has both,
        // and the label is used.
        const Json twoStations{{"stations", Json::array({stationOf("kitchen", nullptr, Json::array({kebab}), 250000, 4),
                                                         stationOf("bar", "البار", Json::array({cola}), 2000.0, 2)})},
                               {"grand_revenue", 252000.0},
                               {"grand_qty", 6}};
        // The grand total is grouped as 252,000, while the line under a station's heading shows
        // its revenue as sent, 250000 or 2000.0. Two stations bring three dividers where one
        // station has one.
        QTest::newRow("stations headed by label, else key; plain against grouped")
            << ReportBuild([=] { return PosStationSalesReport::allStations(kDinar, roll, twoStations, QStringLiteral("مطعم"), now); })
            << QStringLiteral("station-sales.pdf")
            << QStringList{QStringLiteral("252,000 | د.ع | إجمالي المبيعات"), QStringLiteral("kitchen"),
                           QStringLiteral("4 وحدة · 250000 د.ع"), QStringLiteral("البار"), QStringLiteral("2 وحدة · 2000.0 د.ع"),
                           QStringLiteral("كولا | 2× | 2000.0 | د.ع")}
            << QStringList{QStringLiteral("إجمالي المحطة")} << 3;

        const Json bar = stationOf("bar", "البار", Json::array({cola}), 2000, 2);
        // Title, period and station total stand at the top. The line with units and revenue
        // belongs to the sheet of several stations and is absent here.
        QTest::newRow("one station by its key")
            << ReportBuild([=] { return PosStationSalesReport::singleStation(kDinar, roll, QStringLiteral("وردية اليوم"), QStringLiteral("مطعم"), bar, now); })
            << QStringLiteral("station-bar.pdf")
            << QStringList{QStringLiteral("مبيعات البار"), QStringLiteral("وردية اليوم"), QStringLiteral("2,000 | د.ع | إجمالي المحطة")}
            << QStringList{QStringLiteral("2 وحدة · 2000 د.ع")} << 1;

        // Key and label are both removed, so nothing is left to name the station by.
        Json keyless = bar;
        keyless.erase("station");
        keyless.erase("station_label");
        // The job name falls back to the general one, and the title ends after its first word,
        // with the space still there.
        QTest::newRow("one station without a key")
            << ReportBuild([=] { return PosStationSalesReport::singleStation(kDinar, roll, QString(), QStringLiteral("مطعم"), keyless, now); })
            << QStringLiteral("station-sales.pdf") << QStringList{QStringLiteral("مبيعات ")} << QStringList{} << 1;

        // An empty report has no stations, so it takes the grand total form and not that of one
        // station; the figures print as 0.
        QTest::newRow("an empty report prints the header with totals of 0")
            << ReportBuild([=] { return PosStationSalesReport::allStations(kDinar, roll, Json::object(), QStringLiteral("مطعم"), now); })
            << QStringLiteral("station-sales.pdf")
            << QStringList{QStringLiteral("0 | د.ع | إجمالي المبيعات"), QStringLiteral("كمية مباعة: 0")} << QStringList{} << 1;
    }

    // Builds the document inside the test and checks job name, lines, missing texts and the number
    // of dividers.
    void stationSalesSheets()
    {
        QFETCH(ReportBuild, build);
        QFETCH(QString, jobName);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, absent);
        QFETCH(int, dividers);
        const PosReportDocument doc = build();
        QCOMPARE(doc.jobName, jobName);
        const LaidReport laid(doc);
        for (const QString &line : lines) {
            // Only an expected text with a separator describes a whole printed line. A text
            // without one just has to be present as a node, and the message lists all texts when
            // it is not.
            if (line.contains(QStringLiteral(" | ")))
                QCOMPARE(laid.lineWith(lineAnchor(line)), line);
            else
                QVERIFY2(laid.node(line), qPrintable(line + QStringLiteral(" in ") + laid.texts().join(QStringLiteral(" / "))));
        }
        for (const QString &text : absent)
            QVERIFY2(!laid.node(text), qPrintable(text));
        QCOMPARE(int(laid.root->findAll(PosPdfKind::Divider).size()), dividers);
    }

    // The space under an item is the line spacing and the gap between columns half of it: 6 gives
    // 6 and 3. A negative spacing gives 0 for both, so rows never overlap.
    void stationItemSpacingFollowsTheLineSpacing_data()
    {
        QTest::addColumn<double>("lineSpacing");
        QTest::addColumn<double>("below");
        QTest::addColumn<double>("between");
        QTest::newRow("6 points") << 6.0 << 6.0 << 3.0;
        QTest::newRow("negative") << -4.0 << 0.0 << 0.0;
    }

    void stationItemSpacingFollowsTheLineSpacing()
    {
        QFETCH(double, lineSpacing);
        QFETCH(double, below);
        QFETCH(double, between);
        // Two items are needed because the space is measured from the first name to the second.
        const Json station = stationOf("kitchen", "المطبخ",
                                       Json::array({Json{{"name", "كباب"}, {"qty_sold", 4}, {"revenue", 48000}},
                                                    Json{{"name", "تكة"}, {"qty_sold", 1}, {"revenue", 10000}}}),
                                       58000, 5);
        const LaidReport laid(PosStationSalesReport::singleStation(kDinar, layoutWith(80, lineSpacing), QString(),
                                                                   QStringLiteral("مطعم"), station, reportTestNow()));
        const PosPdfLaidOut *first = laid.node(QStringLiteral("كباب"));
        const PosPdfLaidOut *second = laid.node(QStringLiteral("تكة"));
        const PosPdfLaidOut *qty = laid.node(QStringLiteral("4×"));
        QVERIFY(first && second && qty);
        // The name fills what the other columns leave; the quantity follows after the gap.
        QVERIFY2(qAbs(qty->rect.left() - first->rect.right() - between) < 0.01,
                 qPrintable(QString::number(qty->rect.left() - first->rect.right())));
        // Finds the padding around the first item's row. Larger paddings also contain the name, so
        // those of 40 points or more are left out and the last match is taken.
        const PosPdfLaidOut *firstRow = laid.root->findAll([&](const PosPdfLaidOut &n) {
            return n.kind == PosPdfKind::Padding && n.rect.contains(first->rect.center()) && n.rect.height() < 40;
        }).back();
        QVERIFY2(qAbs(second->rect.top() - first->rect.bottom() - below) < 0.01,
                 qPrintable(QString::number(second->rect.top() - first->rect.bottom())));
        // The space must lie inside the first row's own padding; measuring only the distance
        // between the names would not show to which row it belongs.
        QVERIFY(qAbs(firstRow->rect.bottom() - first->rect.bottom() - below) < 0.01);
    }

    // The report of all stations formats the label it finds in the data, in the language passed
    // in. The one-station report gets its period as ready text and only splits it into lines.
    void stationPeriodLabels()
    {
        const PosL10n english(PosLocale::en);
        const Json report{{"period_label", "2025-03-01 — 2025-03-04"},
                          {"stations", Json::array({stationOf("kitchen", "Kitchen", Json::array(), 0, 0),
                                                    stationOf("bar", "Bar", Json::array(), 0, 0)})}};
        const LaidReport all(PosStationSalesReport::allStations(kDinar, layoutWith(80), report, QStringLiteral("R"),
                                                                reportTestNow(), &english));
        QVERIFY2(all.node(QStringLiteral("From 01-03-2025 to 04-03-2025")), qPrintable(all.texts().join(" / ")));
        const LaidReport one(PosStationSalesReport::singleStation(kDinar, layoutWith(80), QStringLiteral("Shift 1\nline two"),
                                                                  QStringLiteral("R"), report["stations"][0], reportTestNow()));
        QVERIFY(one.node(QStringLiteral("Shift 1")));
        QVERIFY(one.node(QStringLiteral("line two")));
        // The title takes the station's label, Kitchen, and not its key.
        QVERIFY(one.node(QStringLiteral("مبيعات Kitchen")));
    }

    // ---- kitchen voids -------------------------------------------------------------------------

    void kitchenVoidLines_data()
    {
        QTest::addColumn<Json>("line");
        // The texts of one voided line in tree order: name, quantity, table, value and symbol,
        // then the reason and the line with time and name. The parts that were not sent are
        // missing from the list.
        QTest::addColumn<QStringList>("texts");

        // Without time and name the last line is still printed, with a dash for the name. The
        // separator stays in front of it.
        QTest::newRow("no time, no name")
            << Json{{"item_name", "كباب"}, {"qty", 2}, {"line_total", 24000}}
            << QStringList{QStringLiteral("كباب"), QStringLiteral("2×"), QStringLiteral("24,000"), kDinar, QStringLiteral(" · —")};
        // An empty name is treated differently from a missing one: the time stands alone, without
        // separator or dash.
        QTest::newRow("time with an empty name")
            << Json{{"item_name", "كباب"}, {"qty", 1.5}, {"line_total", 18000.0}, {"voided_at", "2025-03-05T20:15:00"},
                    {"voided_by_name", ""}}
            << QStringList{QStringLiteral("كباب"), QStringLiteral("1.5×"), QStringLiteral("18,000"), kDinar,
                           QStringLiteral("05-03-2025 8:15 م")};
        // The table label is split into its word and its number, with a colon between them. The
        // reason is trimmed and gets its heading.
        QTest::newRow("delivery table, reason, time and name")
            << Json{{"item_name", "Burger"}, {"qty", 1}, {"line_total", 6000}, {"service_type", "delivery"},
                    {"table_label", "سفري 7"}, {"reason", " wrong order "}, {"voided_at", "2025-03-05T09:05:00"},
                    {"voided_by_name", "Layla"}}
            << QStringList{QStringLiteral("Burger"), QStringLiteral("1×"), QStringLiteral("سفري: 7"), QStringLiteral("6,000"), kDinar,
                           QStringLiteral("السبب: wrong order"), QStringLiteral("05-03-2025 9:05 ص · Layla")};
        // A time that does not parse is left out like a missing one, so the line begins with the
        // separator and goes on to the name.
        QTest::newRow("dine-in table")
            << Json{{"item_name", "چای"}, {"qty", 2}, {"line_total", 2000}, {"service_type", "dine_in"},
                    {"table_label", "طاولة 3"}, {"voided_by_name", "عمر"}, {"voided_at", "not a date"}}
            << QStringList{QStringLiteral("چای"), QStringLiteral("2×"), QStringLiteral("طاولة: 3"), QStringLiteral("2,000"), kDinar,
                           QStringLiteral(" · عمر")};
    }

    // Puts the line into a full report and compares every text, header included.
    void kitchenVoidLines()
    {
        QFETCH(Json, line);
        QFETCH(QStringList, texts);
        // Count and value in the header come from the report and are not added up from the items:
        // there is one line here, yet 4 and 50,000 are expected.
        const Json report{{"items", Json::array({line})}, {"items_count", 4.0}, {"lines_total", 50000}};
        const PosReportDocument doc = PosKitchenVoidsReport::build(kDinar, QStringLiteral("وردية: 08:00 — 02:00"), report,
                                                                   QStringLiteral("مطعم فيلمورا"), reportTestNow());
        QCOMPARE(doc.jobName, QStringLiteral("kitchen-voids.pdf"));
        // 80 mm in points: 80 / 25.4 * 72 = 226.77.
        QVERIFY(qAbs(doc.page.widthPt - 226.77) < 0.01);
        QVERIFY(doc.page.isRoll());
        QCOMPARE(doc.page.margins, QMarginsF(8, 8, 8, 8));
        const LaidReport laid(doc);
        const QStringList all = laid.texts();
        // The period is printed just as it was passed in, still with 24-hour times, while the
        // print time is written in the 12-hour form.
        const QStringList header{QStringLiteral("مطعم فيلمورا"), QStringLiteral("محذوفات بعد المطبخ"),
                                 QStringLiteral("وردية: 08:00 — 02:00"), QStringLiteral("طُبع: 05-03-2025 9:07 م"),
                                 QStringLiteral("عدد الأصناف"), QStringLiteral("4"), QStringLiteral("50,000"), kDinar,
                                 QStringLiteral("قيمة المحذوف")};
        QCOMPARE(all, header + texts);
        QCOMPARE(laid.lineWith(QStringLiteral("عدد الأصناف")), QStringLiteral("عدد الأصناف | 4"));
        // Quantity at the left end, value at the right end, the table text between them.
        const QString qty = texts.at(1);
        const PosPdfLaidOut *q = laid.node(qty);
        // The symbol appears twice, first in the header and then in the line. The last one belongs
        // to the line.
        const PosPdfLaidOut *symbol = laid.nodes(kDinar).back();
        QVERIFY(qAbs(q->rect.left()) < 0.01);
        // The right edge of the content is the page width less the two margins of 8 points.
        QVERIFY(qAbs(symbol->rect.right() - (doc.page.widthPt - 16)) < 0.5);
        QCOMPARE(laid.root->findAll(PosPdfKind::Divider).size(), std::size_t(2));
    }

    // An empty list still prints the header, with 0 for both missing figures, and then one
    // sentence in place of the lines. The empty period adds no text.
    void kitchenVoidsWithoutLines()
    {
        const LaidReport laid(PosKitchenVoidsReport::build(kDinar, QString(), Json{{"items", Json::array()}},
                                                           QStringLiteral("R"), reportTestNow()));
        QCOMPARE(laid.texts(), (QStringList{QStringLiteral("R"), QStringLiteral("محذوفات بعد المطبخ"),
                                            QStringLiteral("طُبع: 05-03-2025 9:07 م"), QStringLiteral("عدد الأصناف"),
                                            QStringLiteral("0"), QStringLiteral("0"), kDinar, QStringLiteral("قيمة المحذوف"),
                                            QStringLiteral("لا توجد محذوفات في هذه الفترة")}));
    }

    // ---- app-orders history --------------------------------------------------------------------

    void historyOrderCount_data()
    {
        // At most 80 orders are printed and the rest are only counted: 81 leaves 1 and 200 leaves
        // 120. With exactly 80 there is no closing line.
        QTest::addColumn<int>("orders");
        QTest::addColumn<int>("blocks");
        QTest::addColumn<QString>("closing");
        QTest::newRow("80") << 80 << 80 << QString();
        QTest::newRow("81") << 81 << 80 << QStringLiteral("+ 1 طلبات أخرى");
        QTest::newRow("200") << 200 << 80 << QStringLiteral("+ 120 طلبات أخرى");
        QTest::newRow("none") << 0 << 0 << QString();
    }

    // The pattern matches a heading from start to end, so the count is that of the printed order
    // blocks.
    void historyOrderCount()
    {
        QFETCH(int, orders);
        QFETCH(int, blocks);
        QFETCH(QString, closing);
        const PosReportDocument doc = PosAppOrdersHistoryReport::build(
            QStringLiteral("IQD"), listOf(historyOrders(orders)), QString(), QStringLiteral("R"),
            Json{{"orders_count", orders}}, reportTestNow());
        QCOMPARE(doc.jobName, QStringLiteral("app-orders-history.pdf"));
        const LaidReport laid(doc);
        const QStringList texts = laid.texts();
        QCOMPARE(int(texts.filter(QRegularExpression(QStringLiteral("^#\\d+ · completed$"))).size()), blocks);
        // The orders that stay are the first ones of the list: with 80 blocks the last heading is
        // 1079, and 1080 must be missing.
        if (blocks > 0)
            QVERIFY(laid.node(QStringLiteral("#%1 · completed").arg(1000 + blocks - 1)));
        QVERIFY(!laid.node(QStringLiteral("#%1 · completed").arg(1000 + blocks)));
        // Without a remainder the closing words may not appear anywhere; with one, they must be
        // the very last text.
        if (closing.isEmpty())
            QVERIFY(texts.filter(QStringLiteral("طلبات أخرى")).isEmpty());
        else
            QCOMPARE(texts.last(), closing);
    }

    void historyTotals_data()
    {
        QTest::addColumn<Json>("summary");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("absent");
        // Cash in dinar is printed even at 0. Dollars at 0 and euros that were not sent are both
        // left out.
        QTest::newRow("dollar line left out at 0")
            << Json{{"orders_count", 12}, {"total_sales", 1250000}, {"cash_iqd", 0}, {"cash_usd", 0}}
            << QStringList{QStringLiteral("12 | عدد الطلبات"), QStringLiteral("1,250,000 | د.ع | إجمالي المبيعات"),
                           QStringLiteral("0 | د.ع | نقد (د.ع)")}
            << QStringList{QStringLiteral("نقد (USD)"), QStringLiteral("نقد (€)")};
        // The symbol is the one of each line's own currency, whatever code the report was built
        // with.
        QTest::newRow("dollars and euros")
            << Json{{"orders_count", 2}, {"cash_usd", 40.5}, {"cash_eur", 10}}
            << QStringList{QStringLiteral("40.5 | $ | نقد (USD)"), QStringLiteral("10 | € | نقد (€)")} << QStringList{};
    }

    // The order list is empty, so the totals are tested on their own.
    void historyTotals()
    {
        QFETCH(Json, summary);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, absent);
        const LaidReport laid(PosAppOrdersHistoryReport::build(QStringLiteral("IQD"), {}, QString(), QStringLiteral("R"), summary,
                                                               reportTestNow()));
        for (const QString &line : lines)
            QCOMPARE(laid.lineWith(lineAnchor(line)), line);
        for (const QString &label : absent)
            QVERIFY(!laid.node(label));
    }

    // The heading follows its content: an Arabic status turns the whole heading right to left and
    // aligns it right, even with a Latin id in front.
    void historyOrderBlocks_data()
    {
        QTest::addColumn<Json>("order");
        QTest::addColumn<QString>("first");
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("align");
        QTest::addColumn<QString>("phone");
        // The id may be a number or a text, and a total of 0 is printed.
        QTest::newRow("English status, no phone")
            << Json{{"id", 1042}, {"status", "completed"}, {"total", 0}} << QStringLiteral("#1042 · completed | 0 | د.ع")
            << int(Qt::LeftToRight) << int(PosPdfAlign::Left) << QString();
        // The phone number is expected without its outer spaces.
        QTest::newRow("Arabic status with a phone")
            << Json{{"id", "A-7"}, {"status", "مكتمل"}, {"total", 27500.0}, {"phone", " 07701234567 "}}
            << QStringLiteral("#A-7 · مكتمل | 27,500 | د.ع") << int(Qt::RightToLeft) << int(PosPdfAlign::Right)
            << QStringLiteral("07701234567");
    }

    void historyOrderBlocks()
    {
        QFETCH(Json, order);
        QFETCH(QString, first);
        QFETCH(int, direction);
        QFETCH(int, align);
        QFETCH(QString, phone);
        const LaidReport laid(PosAppOrdersHistoryReport::build(QStringLiteral("IQD"), {order}, QStringLiteral("اليوم"),
                                                               QStringLiteral("R"), Json::object(), reportTestNow()));
        // The first part of the expected line is the heading itself, which serves to find both the
        // line and the node.
        const QString heading = first.section(QStringLiteral(" | "), 0, 0);
        QCOMPARE(laid.lineWith(heading), first);
        const PosPdfLaidOut *h = laid.node(heading);
        QCOMPARE(int(h->direction), direction);
        QCOMPARE(int(h->align), align);
        const QStringList texts = laid.texts();
        // Both sides are booleans: the last text is the phone number exactly when one was sent.
        // With an empty phone this also shows that no blank text was added at the end.
        QCOMPARE(texts.last() == phone, !phone.isEmpty());
        if (!phone.isEmpty()) {
            const PosPdfLaidOut *p = laid.node(phone);
            // The phone stands below the heading and always at the right, whatever the heading's
            // own alignment.
            QVERIFY(p->rect.top() >= h->rect.bottom());
            QCOMPARE(int(p->align), int(PosPdfAlign::Right));
        }
    }

    // ---- every report ------------------------------------------------------------------------

    void aFigureThatCannotBeReadFails_data()
    {
        QTest::addColumn<ReportBuild>("build");
        // The exception has to name the field at fault, so each row breaks one field and gives its
        // key.
        QTest::addColumn<QString>("key");
        const QDateTime now = reportTestNow();
        const PosReceiptLayout roll = layoutWith(80);
        // Text is refused in most figures of these reports, even when it holds a number like this
        // one.
        QTest::newRow("cash drawer balance")
            << ReportBuild([=] { return PosCashDrawerReport::build(drawerPayload(Json{{"total_iqd", 1}, {"balance_usd", "20"}}), now); })
            << QStringLiteral("balance_usd");
        QTest::newRow("tables count")
            << ReportBuild([=] {
                   // The payload is made inside the function, so each call starts from a fresh
                   // map.
                   Json p = drawerPayload(nullptr);
                   p["report"]["summary"]["tables_count"] = "3";
                   return PosCashDrawerReport::build(p, now);
               })
            << QStringLiteral("tables_count");
        QTest::newRow("daily completed total")
            << ReportBuild([=] {
                   Json p = drawerPayload(nullptr);
                   p["report"]["summary"]["completed_total"] = "1500";
                   return PosDailyReport::build(p, now);
               })
            << QStringLiteral("completed_total");
        // The station has no items, so the fault can only come from its own total.
        QTest::newRow("station revenue")
            << ReportBuild([=] {
                   return PosStationSalesReport::singleStation(kDinar, roll, QString(), QStringLiteral("R"),
                                                               stationOf("k", "K", Json::array(), "250000", 1), now);
               })
            << QStringLiteral("revenue_total");
        // An item that does not read stops the whole station report, whereas the daily report
        // leaves such an item out and counts it.
        QTest::newRow("station item quantity")
            << ReportBuild([=] {
                   const Json items = Json::array({Json{{"name", "x"}, {"qty_sold", "12kg"}, {"revenue", 1}}});
                   return PosStationSalesReport::allStations(kDinar, roll, Json{{"stations", Json::array({stationOf("k", "K", items, 1, 1)})}},
                                                             QStringLiteral("R"), now);
               })
            << QStringLiteral("qty_sold");
        QTest::newRow("grand revenue")
            << ReportBuild([=] { return PosStationSalesReport::allStations(kDinar, roll, Json{{"grand_revenue", "9"}}, QStringLiteral("R"), now); })
            << QStringLiteral("grand_revenue");
        // The quantity is the only field of this item, so the missing name or value must not be
        // reported first.
        QTest::newRow("void quantity")
            << ReportBuild([=] {
                   return PosKitchenVoidsReport::build(kDinar, QString(), Json{{"items", Json::array({Json{{"qty", "NaN"}}})}},
                                                       QStringLiteral("R"), now);
               })
            << QStringLiteral("qty");
        QTest::newRow("voids count")
            << ReportBuild([=] { return PosKitchenVoidsReport::build(kDinar, QString(), Json{{"items_count", "4"}}, QStringLiteral("R"), now); })
            << QStringLiteral("items_count");
        QTest::newRow("history sales")
            << ReportBuild([=] {
                   return PosAppOrdersHistoryReport::build(QStringLiteral("IQD"), {}, QString(), QStringLiteral("R"),
                                                           Json{{"total_sales", "100"}}, now);
               })
            << QStringLiteral("total_sales");
        // Numeric text is a total there, as on the history's cards; a text that is no number is not.
        QTest::newRow("history order total")
            << ReportBuild([=] {
                   return PosAppOrdersHistoryReport::build(QStringLiteral("IQD"), {Json{{"id", 1}, {"total", "n/a"}}}, QString(),
                                                           QStringLiteral("R"), Json::object(), now);
               })
            << QStringLiteral("total");
        // Figures no till holds refuse the report too, which the screen tells in the cashier's
        // words: an amount beyond 10^15 (1e300 would print 401 digits), a quantity beyond 2^53 or
        // one that is no number, a count that is not whole or beyond a till (2.5 invoices, 1e19
        // orders). Never 0 or 1 in their place.
        const auto daily = [now](const char *key, Json value) {
            return ReportBuild([=] {
                Json p = drawerPayload(nullptr);
                p["report"]["summary"][key] = value;
                return PosDailyReport::build(p, now);
            });
        };
        // 1e19 is a whole number, but it is larger than a signed 64-bit integer can hold, which
        // ends near 9.22e18.
        QTest::newRow("daily: 1e19 orders") << daily("completed_orders", 1e19) << QStringLiteral("completed_orders");
        QTest::newRow("daily: 2.5 invoices") << daily("completed_orders", 2.5) << QStringLiteral("completed_orders");
        // Negative counts are refused and not taken as 0, which would quietly hide the hospitality
        // lines.
        QTest::newRow("daily: a negative count") << daily("hospitality_orders", -2) << QStringLiteral("hospitality_orders");
        QTest::newRow("daily: 2.5 free invoices") << daily("hospitality_orders", 2.5) << QStringLiteral("hospitality_orders");
        QTest::newRow("daily: total of 1e300") << daily("completed_total", 1e300) << QStringLiteral("completed_total");
        // The value is 2^64 - 1, the largest unsigned 64-bit number. Read as a signed one it would
        // turn into -1.
        QTest::newRow("daily: tables count of 2^64") << daily("tables_count", 18446744073709551615ULL) << QStringLiteral("tables_count");
        QTest::newRow("cash drawer: balance of 1e300")
            << ReportBuild([=] { return PosCashDrawerReport::build(drawerPayload(Json{{"total_iqd", 1}, {"balance_iqd", 1e300}}), now); })
            << QStringLiteral("balance_iqd");
        // The quantity of 2 is good, so the fault must be put down to the revenue alone.
        QTest::newRow("station: item revenue of 1e300")
            << ReportBuild([=] {
                   const Json items = Json::array({Json{{"name", "x"}, {"qty_sold", 2}, {"revenue", 1e300}}});
                   return PosStationSalesReport::allStations(kDinar, roll, Json{{"stations", Json::array({stationOf("k", "K", items, 1, 1)})}},
                                                             QStringLiteral("R"), now);
               })
            << QStringLiteral("revenue");
        // The same field as in the text case above, now with a number that is too large.
        QTest::newRow("station: its revenue of 1e300")
            << ReportBuild([=] {
                   return PosStationSalesReport::singleStation(kDinar, roll, QString(), QStringLiteral("R"),
                                                               stationOf("k", "K", Json::array(), 1e300, 1), now);
               })
            << QStringLiteral("revenue_total");
        QTest::newRow("station: quantity of 1e300")
            << ReportBuild([=] {
                   return PosStationSalesReport::allStations(kDinar, roll, Json{{"grand_qty", 1e300}}, QStringLiteral("R"), now);
               })
            << QStringLiteral("grand_qty");
        QTest::newRow("voids: value of 1e300")
            << ReportBuild([=] { return PosKitchenVoidsReport::build(kDinar, QString(), Json{{"lines_total", 1e300}}, QStringLiteral("R"), now); })
            << QStringLiteral("lines_total");
        // The limit applies to the size without the sign, so a huge negative amount is refused as
        // well.
        QTest::newRow("voids: a line of 1e300")
            << ReportBuild([=] {
                   return PosKitchenVoidsReport::build(kDinar, QString(), Json{{"items", Json::array({Json{{"qty", 1}, {"line_total", -1e300}}})}},
                                                       QStringLiteral("R"), now);
               })
            << QStringLiteral("line_total");
        // 4.7 must not be cut to 4 or rounded to 5.
        QTest::newRow("voids: 4.7 lines") << ReportBuild([=] {
            return PosKitchenVoidsReport::build(kDinar, QString(), Json{{"items_count", 4.7}}, QStringLiteral("R"), now);
        }) << QStringLiteral("items_count");
        // The history does not leave out a single bad order; the report as a whole fails.
        QTest::newRow("history: order total of 1e300")
            << ReportBuild([=] {
                   return PosAppOrdersHistoryReport::build(QStringLiteral("IQD"), {Json{{"id", 1}, {"total", 1e300}}}, QString(),
                                                           QStringLiteral("R"), Json::object(), now);
               })
            << QStringLiteral("total");
        QTest::newRow("history: 2.5 orders")
            << ReportBuild([=] {
                   return PosAppOrdersHistoryReport::build(QStringLiteral("IQD"), {}, QString(), QStringLiteral("R"),
                                                           Json{{"orders_count", 2.5}}, now);
               })
            << QStringLiteral("orders_count");
    }

    // The build runs inside the try block, and reaching the line after it means that the bad
    // figure was accepted. Only PosJsonTypeError is caught, so any other exception fails the test
    // too.
    void aFigureThatCannotBeReadFails()
    {
        QFETCH(ReportBuild, build);
        QFETCH(QString, key);
        try {
            build();
            QFAIL("the report was built");
        } catch (const PosJsonTypeError &e) {
            // The key must match exactly, and the message has to contain it too, so that whoever
            // reads the message can tell which field was wrong.
            QCOMPARE(QString::fromStdString(e.key()), key);
            QVERIFY2(e.message().contains(key), qPrintable(e.message()));
        }
    }
};

POS_TEST(TestReportDocuments)

#include "test_report_documents.moc"

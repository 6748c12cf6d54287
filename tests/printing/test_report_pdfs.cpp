// The report documents as PDF: the frame's pages (a roll as high as its content, A4 flowing onto
// further pages), and sample reports rendered to PNG for a person to look at.
#include "domain/mappers/receipt_layout_mapper.h"
#include "domain/services/pos_date_format_core.h"
#include "domain/services/pos_report_format.h"
#include "domain/value_objects/pos_receipt_layout.h"
#include "l10n/pos_l10n.h"
#include "printing/pdf_probe.h"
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

#include <algorithm>

namespace {

// Starts from a default-constructed layout and sets the paper width alone, so two layouts from
// here differ in nothing but millimetres: 58 and 80 for the rolls, 210 for A4.
PosReceiptLayout pdfLayoutOf(int paper)
{
    PosReceiptLayout::Changes c;
    c.paperMm = paper;
    return PosReceiptLayout().copyWith(c);
}

// One sample of every report, with names and the period in English or Arabic.
QList<QPair<QString, PosReportDocument>> sampleReportSet(bool arabic, int paper)
{
    // One fixed instant goes into all six builders, so no printed date or time depends on when the
    // test runs.
    const QDateTime now = reportTestNow();
    const PosReceiptLayout layout = pdfLayoutOf(paper);
    const PosL10n l10n(arabic ? PosLocale::ar : PosLocale::en);
    const QString restaurant = arabic ? QStringLiteral("مطعم فيلمورا للمشويات") : QStringLiteral("Velmora Grill House");
    // Picks one of two UTF-8 literals and hands it back as std::string, the type the JSON values
    // below are built from. Both texts have to be given at each call, so a new sample name needs
    // an Arabic and an English form.
    const auto n = [arabic](const char *ar, const char *en) { return QString::fromUtf8(arabic ? ar : en).toStdString(); };
    // The figures vary in kind on purpose of coverage: a shift that crosses midnight, a negative
    // debt, a dollar balance with a fraction, and a total given as a double beside totals given as
    // integers.
    const Json summary{{"shift_start", "2025-03-05T08:00:00"}, {"shift_end", "2025-03-06T02:00:00"},
                       {"tables_count", 14},                   {"guests_count", 37},
                       {"completed_orders", 1234},             {"completed_total", 12345750.0},
                       {"hospitality_orders", 2},              {"hospitality_value", 9000},
                       {"cash_drawer", {{"total_iqd", 1500000}, {"balance_iqd", 1250000}, {"balance_usd", 120.5},
                                        {"balance_debt", -13250}, {"balance_eur", 40}, {"sales_grand_total_iqd", 1512250},
                                        {"usd_rate", 1310}, {"eur_rate", 1420}}}};
    Json top = Json::array();
    // The second pair is far longer than the others, which makes the name column cope with long
    // text on the narrow roll as well as on A4.
    const char *names[][2] = {{"كباب لحم", "Lamb kebab"}, {"تكة دجاج مع خبز وصلصة الثوم والمخللات", "Chicken tikka with bread, garlic sauce and pickles"},
                              {"شاي", "Tea"}, {"عصير برتقال كبير", "Large orange juice"}};
    // Quantities step down 40, 32.5, 25, 17.5 and revenues 480000, 390000, 300000, 210000, so
    // whole and fractional quantities stand in the same column. The bound of 4 has to match the
    // number of name pairs above.
    for (int i = 0; i < 4; ++i)
        top.push_back(Json{{"name", n(names[i][0], names[i][1])}, {"qty_sold", 40 - i * 7.5}, {"revenue", 480000 - i * 90000}});
    // The cash drawer and daily builders take no layout argument. The paper width reaches them
    // only through the fields laid into this payload, so skipping this step would leave them
    // unaware of the `paper` asked for.
    const Json payload = ReceiptLayoutMapper::applyLayoutFields(
        Json{{"restaurant", {{"name", restaurant.toStdString()}}},
             {"report", {{"currency_symbol", "د.ع"}, {"printed_at", "2025-03-06T01:30:00"}, {"summary", summary}, {"top_items", top}}}},
        layout);

    // These three rows add up to the kitchen totals written by hand below: 12 + 2.5 + 30 = 44.5
    // sold and 144000 + 25000 + 15000 = 184000 in revenue. Change a row and those totals, and the
    // grand totals, have to follow.
    const Json items = Json::array({Json{{"name", n(names[0][0], names[0][1])}, {"qty_sold", 12}, {"revenue", 144000}},
                                    Json{{"name", n(names[1][0], names[1][1])}, {"qty_sold", 2.5}, {"revenue", 25000.0}},
                                    Json{{"name", n(names[2][0], names[2][1])}, {"qty_sold", 30}, {"revenue", 15000}}});
    // The grand figures are the two station totals added: 44.5 + 2 = 46.5 and 184000 + 4000 =
    // 188000. The period stays in the server's raw form here, because the all-stations builder
    // receives this whole object together with the language.
    const Json stations{{"period_label", "2025-03-01 — 2025-03-04"},
                        {"grand_revenue", 188000},
                        {"grand_qty", 46.5},
                        {"stations", Json::array({Json{{"station", "kitchen"}, {"station_label", n("المطبخ", "Kitchen")}, {"items", items},
                                                       {"qty_total", 44.5}, {"revenue_total", 184000}},
                                                  Json{{"station", "bar"}, {"station_label", n("البار", "Bar")},
                                                       {"items", Json::array({items[2]})}, {"qty_total", 2}, {"revenue_total", 4000.0}}})}};
    // The single-station, voids and history builders are given a finished period line instead of
    // raw dates, so the label is put into the sample's language once here and shared by the three.
    const QString period = PosDateFormatCore::formatPeriodLabelFromApi(QStringLiteral("2025-03-01 — 2025-03-04"), PosReportFormat::labels(&l10n));

    // The second line has no reason, time or name of who voided it, so the report is also built
    // from an entry with those fields absent. The header agrees with the lines: two items, 24000 +
    // 6000 = 30000.
    const Json voids{{"items_count", 2},
                     {"lines_total", 30000},
                     {"items", Json::array({Json{{"item_name", n(names[0][0], names[0][1])}, {"qty", 2}, {"line_total", 24000},
                                                 {"service_type", "dine_in"}, {"table_label", "12"},
                                                 {"reason", n("طلب خاطئ من الزبون", "Guest changed the order")},
                                                 {"voided_at", "2025-03-05T20:15:00"}, {"voided_by_name", n("ليلى", "Layla")}},
                                            Json{{"item_name", n(names[3][0], names[3][1])}, {"qty", 1.5}, {"line_total", 6000},
                                                 {"service_type", "delivery"}, {"table_label", "D2"}}})}};
    QList<Json> orders;
    // Odd orders are completed and carry a phone number, even ones are in preparation with an
    // empty one. The totals run 12500, 25000, up to 62500 and add up to 187500, the total_sales
    // passed with the history below.
    for (int i = 0; i < 5; ++i)
        orders << Json{{"id", 2001 + i}, {"status", n(i % 2 ? "مكتمل" : "قيد التحضير", i % 2 ? "completed" : "preparing")},
                       {"total", 12500 * (i + 1)}, {"phone", i % 2 ? "07701234567" : ""}};

    // The first member of each pair is more than a label: the page-width test compares it to tell
    // which reports ignore the layout, and the rendering test puts it into the PNG name. Renaming
    // one means changing those uses too.
    return {
        {QStringLiteral("cash-drawer"), PosCashDrawerReport::build(payload, now)},
        {QStringLiteral("daily"), PosDailyReport::build(payload, now, &l10n)},
        {QStringLiteral("station-sales"), PosStationSalesReport::allStations(QStringLiteral("د.ع"), layout, stations, restaurant, now, &l10n)},
        {QStringLiteral("station-kitchen"),
         PosStationSalesReport::singleStation(QStringLiteral("د.ع"), layout, period, restaurant, stations["stations"][0], now)},
        {QStringLiteral("kitchen-voids"), PosKitchenVoidsReport::build(QStringLiteral("د.ع"), period, voids, restaurant, now)},
        {QStringLiteral("app-orders-history"),
         PosAppOrdersHistoryReport::build(QStringLiteral("IQD"), orders, period, restaurant,
                                          Json{{"orders_count", 5}, {"total_sales", 187500}, {"cash_iqd", 150000}, {"cash_usd", 25}},
                                          now)},
    };
}

} // namespace

// The checks work mainly on the finished PDF bytes: a report is built from JSON written in the
// test, turned into a PDF, and its page sizes, words or text are read back with PdfProbe. The
// samples need no server, so a failure here points at the builders, the page frame or the fonts.
class TestReportPdfs : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other slots, so the fonts are loaded before a report is
    // laid out. A skip raised here skips the whole class, which is why a machine without the PDF
    // tools reports a skip and not a row of failures.
    void initTestCase()
    {
        const QString missing = PdfProbe::missingTools();
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
        loadPrintFonts();
    }

    // The widths are the paper in points, at 72 to an inch of 25.4 mm: 80 mm is 226.8 and 58 mm is
    // 164.4. Rounded to 227 and 164, both stay within the half point the test allows.
    void rollReportsAreOnePageAsHighAsTheirContent_data()
    {
        QTest::addColumn<int>("paper");
        QTest::addColumn<double>("width");
        QTest::newRow("80 mm") << 80 << 227.0;
        QTest::newRow("58 mm") << 58 << 164.0;
    }

    // Lays out each sample itself to learn the height of its content, then compares that with the
    // one page found in the PDF. Only the Arabic samples are used.
    void rollReportsAreOnePageAsHighAsTheirContent()
    {
        QFETCH(int, paper);
        QFETCH(double, width);
        for (const auto &[name, report] : sampleReportSet(true, paper)) {
            // Voids and history ignore the layout: always the 80 mm roll.
            const double expectedWidth = name == QLatin1String("kitchen-voids") || name == QLatin1String("app-orders-history") ? 227.0 : width;
            // The document is driven by hand instead of through the report's own toPdf(), because
            // the laid-out height is needed for the comparison. layout() has to come before
            // laidOut() is read.
            PosPdfDocument doc(report.page);
            doc.layout(report.content);
            const double content = doc.laidOut().rect.height();
            const QList<QSizeF> sizes = PdfProbe::pageSizes(doc.toPdf());
            QCOMPARE(sizes.size(), 1);
            QVERIFY2(qAbs(sizes[0].width() - expectedWidth) <= 0.5, qPrintable(name + QString::number(sizes[0].width())));
            const double expectedHeight = content + report.page.margins.top() + report.page.margins.bottom();
            // The page may be up to a point taller than content plus margins, which leaves room
            // for rounding up, but not shorter beyond a 0.01 tolerance, since that would cut the
            // last line. For an expected 500.3, anything from 500.29 to just under 501.3 passes.
            QVERIFY2(sizes[0].height() >= expectedHeight - 0.01 && sizes[0].height() < expectedHeight + 1,
                     qPrintable(name + QStringLiteral(": %1 for %2").arg(sizes[0].height()).arg(expectedHeight)));
        }
    }

    // Uses 300 numbered rows, enough to need several sheets, and then looks for each row by its
    // revenue.
    void aLongA4StationReportFlowsOntoFurtherPagesAndLosesNoRow()
    {
        Json items = Json::array();
        // Revenues run from 1001 to 1300 and so identify a row: they never coincide with a
        // quantity or a number in a name, which both run from 1 to 300.
        for (int i = 1; i <= 300; ++i)
            items.push_back(Json{{"name", QStringLiteral("صنف رقم %1").arg(i).toStdString()}, {"qty_sold", i}, {"revenue", 1000 + i}});
        // The totals match the rows: 1 to 300 add up to 45150, and 300 times 1000 on top of that
        // gives 345150. Neither can be mistaken for a row's revenue in the count below.
        const Json station{{"station", "kitchen"}, {"station_label", "المطبخ"}, {"items", items}, {"qty_total", 45150}, {"revenue_total", 345150}};
        const PosReportDocument report = PosStationSalesReport::singleStation(QStringLiteral("د.ع"), pdfLayoutOf(210), QString(),
                                                                              QStringLiteral("مطعم"), station, reportTestNow());
        // The job name carries the station's key, not its Arabic label.
        QCOMPARE(report.jobName, QStringLiteral("station-kitchen.pdf"));
        const QByteArray pdf = report.toPdf();
        const QList<QSizeF> sizes = PdfProbe::pageSizes(pdf);
        QVERIFY2(sizes.size() >= 4, qPrintable(QString::number(sizes.size())));
        // A4 in points is 595.3 by 841.9. Checking every sheet makes sure the last one keeps full
        // height and is not trimmed to its content as a roll is.
        for (const QSizeF &s : sizes)
            QVERIFY(qAbs(s.width() - 595.3) <= 0.5 && qAbs(s.height() - 841.9) <= 0.5);
        // Every row once, each revenue whole on its line, none cut between two pages.
        const QList<PdfProbe::Word> words = PdfProbe::words(pdf);
        // Counts whole words, not substrings, so "1001" is found only where it stands alone. A
        // count of 0 means the row is missing or its figure was split, and 2 means it was printed
        // again on another page. The lookup also relies on these revenues printing without a
        // thousands separator.
        QMap<QString, int> seen;
        for (const PdfProbe::Word &w : words)
            ++seen[PdfProbe::normalized(w.text)];
        for (int i = 1; i <= 300; ++i)
            QVERIFY2(seen.value(QString::number(1000 + i)) == 1, qPrintable(QString::number(i)));
        // A failed check returns from the test at once, so this picture is made only when all rows
        // were found.
        PdfProbe::renderPng(pdf, QStringLiteral("report-station-a4-300"), 50);
    }

    // Reports from a careless server, read back and rendered for a look: names, labels, a table
    // and a currency after direction overrides print in their logical order; top items sold as
    // "٣", "۳" and "1,5" print 3, 3 and 1.5 at their own unit price.
    void serverTextOnReportsPrintsInItsOrder_data()
    {
        // The row tags double as the beginning of the PNG names, so they have to be unique among
        // the rendered files.
        QTest::addColumn<bool>("arabic");
        QTest::newRow("report-direction-controls-ar") << true;
        QTest::newRow("report-direction-controls-en") << false;
    }

    void serverTextOnReportsPrintsInItsOrder()
    {
        QFETCH(bool, arabic);
        const QDateTime now = reportTestNow();
        const PosReceiptLayout layout = pdfLayoutOf(80);
        const PosL10n l10n(arabic ? PosLocale::ar : PosLocale::en);
        // U+202E forces the text after it to run right to left, and nothing here closes it. Obeyed
        // literally, it would show "Tea 250" as "052 aeT", the mirrored form the checks below look
        // for.
        const std::string rlo = "\u202E";
        const std::string tea = rlo + "Tea 250";
        const QString restaurant = arabic ? QStringLiteral("\u202Eمطعم 5") : QStringLiteral("\u202EGrill 5");
        // Three spellings of a quantity: an Arabic-Indic digit, a Persian digit, and a decimal
        // comma, the last under "qty" instead of "qty_sold". With a revenue of 3000 each, the unit
        // prices are 3000 / 3 = 1,000 twice and 3000 / 1.5 = 2,000. The coffee is wrapped in a
        // right-to-left isolate instead of an override.
        const Json top = Json::array({Json{{"name", tea}, {"qty_sold", "٣"}, {"revenue", 3000}},
                                      Json{{"name", arabic ? "شاي" : "Chai"}, {"qty_sold", "۳"}, {"revenue", 3000}},
                                      Json{{"name", "\u2067Coffee 7\u2069"}, {"qty", "1,5"}, {"revenue", 3000}}});
        const Json payload = ReceiptLayoutMapper::applyLayoutFields(
            Json{{"restaurant", {{"name", restaurant.toStdString()}}},
                 {"report", {{"currency_symbol", rlo + "USD"}, {"summary", {{"completed_orders", 3}, {"completed_total", 9000}}},
                             {"top_items", top}}}},
            layout);
        // The tea and the USD symbol occur in the data of all three reports, which lets the loop
        // below make the same checks on each without asking which one it has.
        const Json station{{"station", "bar"}, {"station_label", rlo + "Bar 2"}, {"qty_total", 3},
                           {"revenue_total", 3000}, {"items", Json::array({Json{{"name", tea}, {"qty_sold", 3}, {"revenue", 3000}}})}};
        const Json voids{{"items_count", 1}, {"lines_total", 3000},
                         {"items", Json::array({Json{{"item_name", tea}, {"qty", 1}, {"line_total", 3000}, {"table_label", rlo + "12"},
                                                     {"reason", rlo + "call 0770 123 4567"}, {"voided_by_name", rlo + "Ali 9"}}})}};
        const QList<QPair<QString, PosReportDocument>> reports{
            {QStringLiteral("daily"), PosDailyReport::build(payload, now, &l10n)},
            {QStringLiteral("station"), PosStationSalesReport::singleStation(QString::fromStdString(rlo + "USD"), layout, QString(),
                                                                             restaurant, station, now)},
            {QStringLiteral("voids"), PosKitchenVoidsReport::build(QString::fromStdString(rlo + "USD"), QString(), voids, restaurant, now)}};
        for (const auto &[name, report] : reports) {
            const QByteArray pdf = report.toPdf();
            // Collapsing line breaks and runs of blanks to single spaces lets a phrase match even
            // if it was wrapped or its words were spaced apart on the paper.
            const QString page = PdfProbe::normalized(PdfProbe::text(pdf)).simplified();
            // Presence alone is not enough, because a page could show the name correctly once and
            // mirrored elsewhere. Each check therefore also rules out the reversed spelling.
            QVERIFY2(page.contains(QStringLiteral("Tea 250")) && !page.contains(QStringLiteral("052 aeT")), qPrintable(name + QStringLiteral(": ") + page));
            QVERIFY2(page.contains(QStringLiteral("USD")) && !page.contains(QStringLiteral("DSU")), qPrintable(name + QStringLiteral(": ") + page));
            QVERIFY2(page.contains(QStringLiteral("5")), qPrintable(page));
            const QStringList files =
                PdfProbe::renderPng(pdf, QStringLiteral("%1-%2").arg(QString::fromLatin1(QTest::currentDataTag()), name), 200);
            qInfo().noquote() << "rendered" << files.join(QLatin1Char(' '));
            if (name == QLatin1String("daily")) {
                // 3 of each at 1,000, and 1.5 at 2,000: never 0 at a price equal to the revenue.
                QVERIFY2(page.contains(QStringLiteral("1,000 3")) || page.contains(QStringLiteral("3 1,000")), qPrintable(page));
                // Price and quantity are neighbouring cells that may be extracted in either order,
                // so both orders are accepted.
                QVERIFY2(page.contains(QStringLiteral("2,000 1.5")) || page.contains(QStringLiteral("1.5 2,000")), qPrintable(page));
                QVERIFY2(page.contains(QStringLiteral("Coffee 7")), qPrintable(page));
            }
            if (name == QLatin1String("voids")) {
                // The phone number sits inside a reason that starts with an override. Finding it
                // with its groups in sequence shows that neither the digits nor the groups were
                // turned around.
                QVERIFY2(page.contains(QStringLiteral("0770 123 4567")) && page.contains(QStringLiteral("Ali 9")), qPrintable(page));
                // "21" is table 12 mirrored. The search covers the entire page, so a sample value
                // or print time containing 21 would make this fail for no good reason.
                QVERIFY2(!page.contains(QStringLiteral("21")), qPrintable(page));
            }
        }
    }

    // A top item that is no object, and one that gives no quantity, are left out of the printed
    // table and counted under it, never printed as 0 at a price equal to their revenue; the items
    // that read print whole.
    void aDailyReportCountsTheTopItemsItLeavesOut_data()
    {
        QTest::addColumn<bool>("arabic");
        QTest::newRow("report-daily-left-out-en") << false;
        QTest::newRow("report-daily-left-out-ar") << true;
    }

    // Feeds six top items of which two can be printed, then checks the rows that remain, the
    // absence of the others and the number given for them.
    void aDailyReportCountsTheTopItemsItLeavesOut()
    {
        QFETCH(bool, arabic);
        const PosL10n l10n(arabic ? PosLocale::ar : PosLocale::en);
        // Tea and Coffee are readable, Coffee through the alternative key "qty". The other four
        // are a string, a number, an object without a quantity and one whose quantity is null.
        // Juice and Soup share a revenue found nowhere else in the data, so a single search for
        // 4,750 covers both.
        const Json top = Json::array({Json{{"name", "Tea"}, {"qty_sold", 2}, {"revenue", 3000}}, Json("Kebab"), Json(7),
                                      Json{{"name", "Juice"}, {"revenue", 4750}}, Json{{"name", "Soup"}, {"qty_sold", nullptr}, {"revenue", 4750}},
                                      Json{{"name", "Coffee"}, {"qty", 3}, {"revenue", 9000}}});
        const Json payload = ReceiptLayoutMapper::applyLayoutFields(
            Json{{"restaurant", {{"name", "Velmora"}}},
                 {"report", {{"currency_symbol", "IQD"}, {"printed_at", "2025-03-06T01:30:00"},
                             {"summary", {{"completed_orders", 3}, {"completed_total", 12000}}}, {"top_items", top}}}},
            pdfLayoutOf(80));
        const QByteArray pdf = PosDailyReport::build(payload, reportTestNow(), &l10n).toPdf();
        const QString page = PdfProbe::normalized(PdfProbe::text(pdf)).simplified();
        // A row's cells, from either end: the reading order of the table's grid is poppler's.
        const auto hasRow = [&page](QStringList cells) {
            // The forward row is joined before the list is reversed in place. The cells come in by
            // value, so the reversal touches only this call's copy.
            const QString row = cells.join(QLatin1Char(' '));
            std::reverse(cells.begin(), cells.end());
            return page.contains(row) || page.contains(cells.join(QLatin1Char(' ')));
        };
        // The first cell is the unit price worked out from the row: 3000 / 2 = 1,500 for the tea,
        // and 9000 / 3 = 3,000 for the coffee.
        QVERIFY2(hasRow({QStringLiteral("1,500"), QStringLiteral("2"), QStringLiteral("Tea"), QStringLiteral("3,000")}), qPrintable(page));
        QVERIFY2(hasRow({QStringLiteral("3,000"), QStringLiteral("3"), QStringLiteral("Coffee"), QStringLiteral("9,000")}), qPrintable(page));
        // The bare 7 is not searched for here; the count of 4 below is what accounts for it.
        for (const QString &left : {QStringLiteral("Kebab"), QStringLiteral("Juice"), QStringLiteral("Soup"), QStringLiteral("4,750")})
            QVERIFY2(!page.contains(left), qPrintable(left + QStringLiteral(" in: ") + page));
        // Counted under the table: "…read: 4", whichever way poppler orders the line's runs.
        const QString counted = PdfProbe::normalized(l10n.t(QStringLiteral("reports.unreadableRows"))).section(QLatin1Char(' '), -1);
        const QString word = QString(counted).remove(QLatin1Char(':'));
        // Without blanks and colons, "read: 4" becomes "read4" and a line extracted the other way
        // round becomes "4read", so two comparisons cover both reading orders.
        const QString squeezed = QString(page).remove(QLatin1Char(' ')).remove(QLatin1Char(':'));
        QVERIFY2(squeezed.contains(word + QLatin1Char('4')) || squeezed.contains(QLatin1Char('4') + word), qPrintable(page));
        PdfProbe::renderPng(pdf, QString::fromLatin1(QTest::currentDataTag()), 200);
    }

    // The tag becomes the end of each PNG name, which keeps pictures of different languages and
    // papers from overwriting one another.
    void reportsAreRenderedForALook_data()
    {
        QTest::addColumn<bool>("arabic");
        QTest::addColumn<int>("paper");
        QTest::newRow("ar-80mm") << true << 80;
        QTest::newRow("en-80mm") << false << 80;
        QTest::newRow("ar-58mm") << true << 58;
        QTest::newRow("ar-a4") << true << 210;
        QTest::newRow("en-a4") << false << 210;
    }

    // Checks only that a picture came out of each report; whether it looks right is left to the
    // person who opens the files printed to the log.
    void reportsAreRenderedForALook()
    {
        QFETCH(bool, arabic);
        QFETCH(int, paper);
        for (const auto &[name, report] : sampleReportSet(arabic, paper)) {
            // On 58 mm and A4 rows this drops the reports whose page is still the 80 mm roll, the
            // voids and the history, as they would repeat the pictures of the 80 mm row. The
            // widths are floating-point, hence a tolerance instead of equality.
            if (paper != 80 && qAbs(report.page.widthPt - PosReportDocument::roll80().widthPt) < 0.01)
                continue; // printed on the roll whatever the layout
            // A4 sheets are rendered at 80 and the narrow rolls at 200, so small print on a roll
            // stays legible without making the large sheets huge.
            const QStringList files =
                PdfProbe::renderPng(report.toPdf(), QStringLiteral("report-%1-%2").arg(name, QString::fromLatin1(QTest::currentDataTag())),
                                    paper == 210 ? 80 : 200);
            QVERIFY(!files.isEmpty());
            qInfo().noquote() << "rendered" << files.join(QLatin1Char(' '));
        }
    }
};

POS_TEST(TestReportPdfs)

#include "test_report_pdfs.moc"

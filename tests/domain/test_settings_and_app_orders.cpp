/*
 * Feeds small JSON literals through the settings, order and history mappers, the register parser
 * and the station view check, and compares the views that come back. The helpers settings and
 * summaryOrder wrap the parsed text in an entity, so a test deals with only JSON in and plain
 * fields out. The tests hold two kinds of input apart: values that are missing, null or blank and
 * get a default, and values of the wrong type that raise PosJsonTypeError. The table-driven tests
 * take their rows from the slot with the same name plus _data.
 */
#include "core/pos_api_client.h"
#include "core/pos_json_type_error.h"
#include "domain/engines/pos_settings_engine.h"
#include "domain/entities/pos_register_info.h"
#include "domain/errors/pos_domain_exception.h"
#include "domain/mappers/app_order_mapper.h"
#include "domain/mappers/pos_settings_mapper.h"
#include "l10n/pos_bidi_isolate.h"
#include "support/test_registry.h"

#include <QtTest>

namespace {

// Runs the full path from text to form view, so both malformed JSON and a mapper's type error
// throw out of this call. The exception checks below rely on that.
PosSettingsFormView settings(const char *json)
{
    return PosSettingsMapper::fromEntity(PosSettingsEntity(JsonSnapshot(Json::parse(json))));
}

// The status is fixed to "pending" outside the JSON, which lets toPrintMap show whether the
// entity's status or the JSON's own status wins.
PosOrderSummaryEntity summaryOrder(std::optional<qint64> id, const char *json)
{
    return PosOrderSummaryEntity(id, QStringLiteral("pending"), JsonSnapshot(Json::parse(json)));
}

} // namespace

// QtTest finds the tests through the private slots, so a test moved out of that section would
// silently stop running.
class TestSettingsAndAppOrders : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before each test function and again for each data row. The expected
    // currency names are English, so a language left behind by another test would break them.
    void init() { PosApiClient::setUiLang(QStringLiteral("en")); }

    void settings_baseCurrencyAndRates_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("base");
        QTest::addColumn<double>("usd");
        // The code is upper-cased and the rate may be text: "usd" gives USD and "1310.5" gives
        // 1310.5.
        QTest::newRow("currency usd") << R"({"currency":"usd","pos_usd_rate":"1310.5"})" << "USD" << 1310.5;
        QTest::newRow("neither") << R"({"pos_usd_rate":1500})" << "IQD" << 1500.0;
        // A null base_currency counts as missing, so currency is used next and "eur" becomes EUR.
        // A rate that is no number is dropped without an error.
        QTest::newRow("null base") << R"({"base_currency":null,"currency":"eur","pos_usd_rate":"abc"})" << "EUR" << -1.0;
    }
    void settings_baseCurrencyAndRates()
    {
        QFETCH(QString, json);
        QFETCH(QString, base);
        QFETCH(double, usd);
        const auto v = settings(json.toUtf8().constData());
        QCOMPARE(v.baseCurrency, base);
        // A negative number in the usd column marks a row that expects no rate, since a double
        // column can't hold an empty optional.
        if (usd < 0)
            QCOMPARE(v.usdRate, std::nullopt);
        else
            QCOMPARE(v.usdRate, std::optional<double>(usd));
    }

    void settings_defaults()
    {
        // An empty object must still give a usable form: a shift covering the whole day, dinar as
        // the currency and a state tax equal to a default-built one.
        const auto v = settings("{}");
        QCOMPARE(v.shiftStart, QStringLiteral("00:00"));
        QCOMPARE(v.shiftEnd, QStringLiteral("23:59"));
        QCOMPARE(v.currencySymbol, QStringLiteral("IQD"));
        QCOMPARE(v.baseCurrencyName, QStringLiteral("Iraqi Dinar"));
        QCOMPARE(v.stateTax, TaxSettingView());
    }

    void settings_exchangeAndSettleCurrencies()
    {
        // Of the seven entries only gbp and xyz survive. Zero, negative and non-numeric rates, an
        // empty code and the bare 7 are each skipped without failing the rest of the list, and the
        // survivors keep their order.
        const auto v = settings(R"({"exchange_currencies":[{"code":" gbp ","rate":1900},{"code":"USD","rate":0},
            {"code":"EUR","rate":-2},{"code":"","rate":5},{"code":"TRY","rate":"x"},7,{"code":"xyz","rate":"3.5"}],
            "settle_currencies":["USD",""," ",null,"both"]})");
        QCOMPARE(v.exchangeCurrencies.size(), 2);
        QCOMPARE(v.exchangeCurrencies[0].code, QStringLiteral("GBP"));
        QCOMPARE(v.exchangeCurrencies[0].name, QStringLiteral("British Pound"));
        QCOMPARE(v.exchangeCurrencies[0].symbol, QStringLiteral("£"));
        // A code with no known name shows the code itself, upper-cased like the others: "xyz"
        // gives XYZ.
        QCOMPARE(v.exchangeCurrencies[1].name, QStringLiteral("XYZ"));
        QCOMPARE(v.exchangeCurrencies[1].rate, 3.5);
        // Blank and null entries are dropped, but "both" stays in lower case, so these entries are
        // not normalised the way exchange codes are.
        QCOMPARE(v.settleCurrencies, QStringList({"USD", "both"}));
    }

    void settings_taxes()
    {
        // Only a JSON boolean switches a tax on: the text "true" leaves it off and raises no
        // error. A missing rate reads as 0 and a null label as empty text.
        const auto v = settings(R"({"taxes":{"state":{"enabled":"true","label":"VAT"},
                                              "service":{"enabled":true,"rate":10,"label":null}}})");
        QVERIFY(!v.stateTax.enabled);
        QCOMPARE(v.stateTax.rate, 0.0);
        QCOMPARE(v.stateTax.label, QStringLiteral("VAT"));
        QVERIFY(v.serviceTax.enabled);
        QCOMPARE(v.serviceTax.rate, 10.0);
        QCOMPARE(v.serviceTax.label, QString());
        // A tax rate is stricter than an exchange rate: "5" as text is refused here, while "3.5"
        // as text is accepted for a currency.
        QVERIFY_THROWS_EXCEPTION(PosJsonTypeError, settings(R"({"taxes":{"state":{"rate":"5"}}})"));
    }

    void settings_inputs()
    {
        // The form's texts pass through exactly as typed, so the leading space in " 8:0" and the
        // non-numeric rate "x" both survive. Trimming and checking are not this step's work.
        const auto in = PosSettingsMapper::shiftTaxInput(" 8:0", "23:59", "", "1", {{"gbp", "1.9"}}, true, "x", " L",
                                                         false, "", "");
        QCOMPARE(in.shiftStart, std::optional<QString>(QStringLiteral(" 8:0")));
        QCOMPARE(in.taxStateRate, std::optional<QString>(QStringLiteral("x")));
        // Each builder fills only its own group of fields and leaves the others unset, so saving
        // one part of the settings carries nothing about the rest.
        QVERIFY(!in.itemNotePresets && !in.receiptLayout);
        const auto presets = PosSettingsMapper::itemNotePresetsInput({"a"});
        QVERIFY(presets.itemNotePresets && !presets.shiftStart);
        // An empty layout object is still a given layout: the optional must hold a value, or
        // clearing the layout would look like not touching it.
        QVERIFY(PosSettingsMapper::receiptLayoutInput(Json::object()).receiptLayout);
    }

    void registers()
    {
        // Five entries give three registers: id 0 and the bare text "x" are dropped. The rest are
        // sorted by sort_order, not by position: id 4 has -1, id 3 has none and falls in the
        // middle, id 2 has 2.
        const auto list = PosRegisterInfo::listFromJson(Json::parse(
            R"([{"id":2,"name":" B ","sort_order":2},{"id":0,"name":"zero"},{"id":3.0,"code":" C3 ","counter_table_label":null},
                {"id":4,"name":"","code":"X","sort_order":-1,"counter_table_label":" T "},"x"])"));
        QCOMPARE(list.size(), 3);
        QCOMPARE(list[0].id(), 4);
        // With an empty name the display name falls back to the code.
        QCOMPARE(list[0].displayName(), QStringLiteral("X"));
        // The counter label keeps its spaces, unlike the name, where " B " becomes "B".
        QCOMPARE(list[0].counterTableLabel(), std::optional<QString>(QStringLiteral(" T ")));
        QCOMPARE(list[1].id(), 3);
        QCOMPARE(list[1].counterTableLabel(), std::nullopt);
        QCOMPARE(list[2].name(), QStringLiteral("B"));
        // An id in text is refused even when its digits are valid, whereas the real number 3.0
        // above is read as 3.
        QVERIFY_THROWS_EXCEPTION(PosJsonTypeError, PosRegisterInfo::fromJson(Json::parse(R"({"id":"2"})")));
        // Register 2.5 is not register 2: it fails as text does.
        QVERIFY_THROWS_EXCEPTION(PosJsonTypeError, PosRegisterInfo::fromJson(Json::parse(R"({"id":2.5})")));
        QVERIFY_THROWS_EXCEPTION(PosJsonTypeError, PosRegisterInfo::fromJson(Json::parse(R"({"sort_order":"2"})")));
    }

    void stationView_ranges_data()
    {
        QTest::addColumn<double>("font");
        QTest::addColumn<double>("margin");
        QTest::addColumn<double>("spacing");
        QTest::addColumn<QString>("code");
        // The limits themselves are allowed. Together with the next row this fixes font size at 8
        // to 28, right margin at 0 to 48 and line spacing at -12 to 24.
        QTest::newRow("edges pass") << 28.0 << 48.0 << -12.0 << "";
        QTest::newRow("low edges pass") << 8.0 << 0.0 << 24.0 << "";
        QTest::newRow("margin 48.5") << 13.0 << 48.5 << 4.0 << "print_config.margin_invalid";
        QTest::newRow("font 7.9") << 7.9 << 8.0 << 4.0 << "print_config.font_size_invalid";
        QTest::newRow("spacing 25") << 13.0 << 8.0 << 25.0 << "print_config.line_spacing_invalid";
        // NaN compares false with both limits, so a check written as "below 8 or above 28" would
        // let it through. This row demands that it is refused.
        QTest::newRow("font NaN") << qQNaN() << 8.0 << 4.0 << "print_config.font_size_invalid";
    }
    void stationView_ranges()
    {
        QFETCH(double, font);
        QFETCH(double, margin);
        QFETCH(double, spacing);
        QFETCH(QString, code);
        PrinterStationView s;
        s.key = QStringLiteral("k");
        s.fontSize = font;
        s.marginRight = margin;
        s.lineSpacing = spacing;
        try {
            PosSettingsEngine::validateStationView(s);
            // Reached only when nothing was thrown, so the row must expect an empty code. If a
            // refusal was expected, the empty text differs from it and the test fails here.
            QCOMPARE(QString(), code);
        } catch (const PosDomainException &e) {
            QCOMPARE(e.key(), code);
        }
    }

    void appOrder_fields()
    {
        // One order mixes good and odd values. The bare 3 among the items is skipped, which leaves
        // two lines, and the null price stays unset instead of becoming 0.
        const auto v = AppOrderMapper::fromEntity(summaryOrder(9, R"({"items":[{"qty":"2","name":"Tea","line_total":null},3,
            {"name":null,"qty":1.5,"line_total":750}],"phone":7701234,"currency":" IQD ","pos_floor_table_id":12.0,
            "service_type":" delivery","notes":null,"created_at":"2025-03-01T10:00:00Z"})"));
        QCOMPARE(v.id, 9);
        QCOMPARE(v.status, QStringLiteral("pending"));
        QCOMPARE(v.lines.size(), 2);
        QCOMPARE(v.lines[0].qty, 2.0);
        QCOMPARE(v.lines[0].lineTotal, std::nullopt);
        QCOMPARE(v.lines[1].name, QString());
        QCOMPARE(v.lines[1].lineTotal, std::optional<double>(750));
        // A phone sent as a number is turned into its digits as text.
        QCOMPARE(v.phone, QStringLiteral("7701234"));
        QCOMPARE(v.currency, QStringLiteral("IQD"));
        // The service type keeps its leading space although the currency beside it is trimmed.
        QCOMPARE(v.serviceType, QStringLiteral(" delivery"));
        QCOMPARE(v.notes, QString());
        QCOMPARE(v.posFloorTableId, std::optional<qint64>(12));
        // The creation time is handed on as the raw JSON value, neither parsed nor reformatted.
        QCOMPARE(v.createdAt, std::optional<Json>(Json("2025-03-01T10:00:00Z")));

        const auto bare = AppOrderMapper::fromEntity(summaryOrder(std::nullopt, "{}"));
        // A missing phone shows a dash, while a missing table or time stays unset.
        QCOMPARE(bare.phone, QStringLiteral("—"));
        QCOMPARE(bare.lines.size(), 0);
        QCOMPARE(bare.posFloorTableId, std::nullopt);
        QCOMPARE(bare.createdAt, std::nullopt);
    }

    // The three figures of an online order in every shape a server sends: numbers, numeric text
    // (servers that send decimals as text), text that is no number, null and nothing.
    void appOrder_figures_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value"); // JSON text; empty: the key is missing
        QTest::addColumn<QString>("read");  // the figure, "none", or "error" for a type error
        QTest::newRow("total number") << "total" << "12500.5" << "12500.5";
        QTest::newRow("total decimal text") << "total" << R"("12500.00")" << "12500";
        QTest::newRow("total padded text") << "total" << R"(" 3.5 ")" << "3.5";
        QTest::newRow("total not a number") << "total" << R"("abc")" << "error";
        QTest::newRow("total empty text") << "total" << R"("")" << "error";
        // A missing or null order total reads as 0, but a line total in the same state reads as
        // none, so the two must not share one fallback.
        QTest::newRow("total null") << "total" << "null" << "0";
        QTest::newRow("total missing") << "total" << "" << "0";
        QTest::newRow("line total number") << "line_total" << "3500" << "3500";
        QTest::newRow("line total decimal text") << "line_total" << R"("3500.00")" << "3500";
        QTest::newRow("line total not a number") << "line_total" << R"("n/a")" << "error";
        QTest::newRow("line total null") << "line_total" << "null" << "none";
        QTest::newRow("line total missing") << "line_total" << "" << "none";
        QTest::newRow("table id number") << "pos_floor_table_id" << "7" << "7";
        QTest::newRow("table id real") << "pos_floor_table_id" << "12.0" << "12";
        // Text is accepted for a table id only as a plain integer: "7" passes and "7.5" fails,
        // although the JSON number 12.0 is read as 12.
        QTest::newRow("table id text") << "pos_floor_table_id" << R"("7")" << "7";
        QTest::newRow("table id decimal text") << "pos_floor_table_id" << R"("7.5")" << "error";
        QTest::newRow("table id not a number") << "pos_floor_table_id" << R"("T7")" << "error";
        QTest::newRow("table id null") << "pos_floor_table_id" << "null" << "none";
        QTest::newRow("table id missing") << "pos_floor_table_id" << "" << "none";
        // Ids in exponent or decimal text are no integer, whatever their value.
        QTest::newRow("table id exponent text") << "pos_floor_table_id" << R"("1e19")" << "error";
        // The raw string leaves the escape for the JSON parser, which turns it into a full-width
        // 7. An id refuses it, while a quantity below accepts Arabic-Indic and Persian digits.
        QTest::newRow("table id full-width digits") << "pos_floor_table_id" << R"("\uFF17")" << "error";
        // Money beyond what a till holds is refused as on a receipt.
        QTest::newRow("total 10^15") << "total" << "-1e15" << "-1e+15";
        // This is above the largest qint64, about 9.22e18, whereas a magnitude of 1e15 in the row
        // before still passes, with its minus sign.
        QTest::newRow("total 9.3e18") << "total" << "9.3e18" << "error";
        QTest::newRow("total text 1e30") << "total" << R"("1e30")" << "error";
        QTest::newRow("line total 1e300") << "line_total" << "1e300" << "error";
        // A quantity as the order screen, the ticket and the receipt read it, in any script's
        // digits; text that is no number, or one no till holds, refuses the order.
        QTest::newRow("qty number") << "qty" << "2" << "2";
        QTest::newRow("qty decimal text") << "qty" << R"(" 2.50 ")" << "2.5";
        QTest::newRow("qty Arabic-Indic three") << "qty" << R"("\u0663")" << "3";
        QTest::newRow("qty Persian three") << "qty" << R"("\u06F3")" << "3";
        QTest::newRow("qty NaN") << "qty" << R"("NaN")" << "error";
        QTest::newRow("qty hex") << "qty" << R"("0x10")" << "error";
        QTest::newRow("qty with a unit") << "qty" << R"("12kg")" << "error";
        QTest::newRow("qty empty text") << "qty" << R"("")" << "error";
        // A line without a quantity counts as one piece. Empty text is not treated as missing and
        // fails.
        QTest::newRow("qty null") << "qty" << "null" << "1";
        QTest::newRow("qty missing") << "qty" << "" << "1";
        QTest::newRow("qty text 1e400") << "qty" << R"("1e400")" << "error";
    }
    void appOrder_figures()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, read);
        // Tells whether the field belongs to an order line or to the order itself, which decides
        // where the value is put and where it is read back.
        const bool onLine = field == QLatin1String("line_total") || field == QLatin1String("qty");
        // The line starts out valid, so a type error can come only from the field under test.
        Json holder = onLine ? Json{{"name", "Tea"}, {"qty", 1}} : Json::object();
        // The default quantity is removed first. Otherwise the "qty missing" row would really test
        // a quantity of 1.
        if (field == QLatin1String("qty"))
            holder.erase("qty");
        // The column holds JSON text, so quotes inside it make a string and their absence a
        // number. An empty column adds no key at all.
        if (!value.isEmpty())
            holder[field.toStdString()] = Json::parse(value.toStdString());
        const Json order = onLine ? Json{{"items", Json::array({holder})}} : holder;
        const PosOrderSummaryEntity entity(1, QStringLiteral("pending"), JsonSnapshot(order));
        if (read == QLatin1String("error")) {
            QVERIFY_THROWS_EXCEPTION(PosJsonTypeError, AppOrderMapper::fromEntity(entity));
            return;
        }
        const PosAppOrderDetailView v = AppOrderMapper::fromEntity(entity);
        // Checked before the figure is read, because value(0) on an empty list returns a default
        // line and would hide a lost item.
        QCOMPARE(v.lines.size(), onLine ? 1 : 0);
        std::optional<double> figure;
        if (field == QLatin1String("total"))
            figure = v.total;
        else if (field == QLatin1String("qty"))
            figure = v.lines.value(0).qty;
        else if (onLine)
            figure = v.lines.value(0).lineTotal;
        else if (v.posFloorTableId)
            figure = double(*v.posFloorTableId);
        // QString::number writes six significant digits, so 12500.00 reads "12500" and -1e15 reads
        // "-1e+15". A new row with a longer figure would be compared rounded: 1234567 gives
        // "1.23457e+06".
        QCOMPARE(figure ? QString::number(*figure) : QStringLiteral("none"), read);
    }

    void toPrintMap()
    {
        // Without an id of its own the entity keeps the JSON's 4, but its status replaces "x". The
        // dumps are compared as text, so key order counts too.
        QCOMPARE(AppOrderMapper::toPrintMap(summaryOrder(std::nullopt, R"({"id":4,"status":"x"})")).dump(),
                 std::string(R"({"id":4,"status":"pending"})"));
        // Here the entity's id 5 wins over 4 in the same position, and the absent status is
        // appended at the end.
        QCOMPARE(AppOrderMapper::toPrintMap(summaryOrder(5, R"({"id":4,"total":1})")).dump(),
                 std::string(R"({"id":5,"total":1,"status":"pending"})"));
    }

    void history()
    {
        const auto of = [](const char *json) {
            return OrderHistoryMapper::fromEntity(PosOrdersHistoryEntity({}, JsonSnapshot(Json::parse(json))));
        };
        const auto empty = of(R"({"period":{"label":""}})");
        // A missing summary equals a default one, and a missing restaurant name gets a fixed
        // fallback.
        QCOMPARE(empty.summary, PosOrderHistorySummaryView());
        QCOMPARE(empty.restaurantName, QStringLiteral("Velmora"));
        QCOMPARE(empty.periodLabel, QString());
        const auto full = of(R"({"period":{"label":"2025-03-01 — 2025-03-05"},"currency":" IQD ",
                                 "summary":{"orders_count":3.0,"total_sales":1000}})");
        // A label with two dates is rebuilt as a from-to phrase, with each date turned from
        // 2025-03-01 into 01-03-2025. The dates are isolated as left-to-right, since the Arabic
        // around them could otherwise reorder their parts.
        QCOMPARE(full.periodLabel, QStringLiteral("من ") + PosBidi::isolateLtr(QStringLiteral("01-03-2025")) + QStringLiteral(" إلى ")
                                       + PosBidi::isolateLtr(QStringLiteral("05-03-2025")));
        QCOMPARE(full.summary.ordersCount, 3);
        QCOMPARE(full.currency, QStringLiteral("IQD"));
        // A label that is not a pair of dates is shown unchanged.
        QCOMPARE(of(R"({"period":{"label":"Today"}})").periodLabel, QStringLiteral("Today"));
        // Numeric text is a number, as in the orders of the same answer; other text still fails.
        const auto texts = of(R"({"summary":{"orders_count":"12","total_sales":"14625.5","cash_iqd":"14625","cash_usd":"1"}})");
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(texts.summary, (PosOrderHistorySummaryView{12, 14625.5, 14625, 1}));
        QVERIFY_THROWS_EXCEPTION(PosJsonTypeError, of(R"({"summary":{"cash_usd":"one"}})"));
        QVERIFY_THROWS_EXCEPTION(PosJsonTypeError, of(R"({"summary":{"orders_count":"many"}})"));
        // The count prints as 0 and the money as 0.0 because their types differ, and this exact
        // text also fixes the key order.
        QCOMPARE(OrderHistoryMapper::printSummary({}).dump(),
                 std::string(R"({"orders_count":0,"total_sales":0.0,"cash_iqd":0.0,"cash_usd":0.0})"));
    }
};

POS_TEST(TestSettingsAndAppOrders)
#include "test_settings_and_app_orders.moc"

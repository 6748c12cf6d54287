/*
 * Checks how receipt layout settings pass from JSON into a PosReceiptLayout and back, and what the
 * layout derives from them for printing. JSON text is parsed, fromMap repairs or refuses each
 * field, and toMap writes the result out again, so the field checks compare written JSON rather
 * than object members. The later tests cover page size, copying, and putting an edited layout back
 * into a sample receipt's payload. The slots share no state and need no order; Qt Test pairs a
 * slot with its _data twin by name and runs it once per row.
 */
#include "core/pos_json_type_error.h"
#include "domain/mappers/receipt_layout_mapper.h"
#include "support/test_registry.h"

#include <QtTest>

class TestReceiptLayoutMapper : public QObject
{
    Q_OBJECT

private slots:
    void fromMap_notAMap_givesDefault_data()
    {
        QTest::addColumn<QString>("json");
        QTest::newRow("null") << "null";
        QTest::newRow("text") << "\"x\"";
        QTest::newRow("list") << "[1]";
    }
    // A top-level value that is no object gives the default layout instead of an error. The font
    // size is checked apart because the two starting points differ: the default object holds 13.0,
    // while an empty object {} reads as 9.0.
    void fromMap_notAMap_givesDefault()
    {
        QFETCH(QString, json);
        const PosReceiptLayout l = ReceiptLayoutMapper::fromMap(Json::parse(json.toStdString()));
        QCOMPARE(l, PosReceiptLayout());
        QCOMPARE(l.fontSizePt(), 13.0);
    }

    void fromMap_fields_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty font") << "{}" << "font_size_pt" << "9.0";
        QTest::newRow("empty paper") << "{}" << "paper_mm" << "80";
        QTest::newRow("empty margin") << "{}" << "margin_left" << "8.0";
        QTest::newRow("empty spacing") << "{}" << "line_spacing" << "4.0";
        // With paper_mm 210 the fallbacks for absent fields change: the font goes from 9.0 to 12.0
        // and the side margins from 8.0 to 40.0.
        QTest::newRow("a4 font") << R"({"paper_mm":210})" << "font_size_pt" << "12.0";
        QTest::newRow("a4 top") << R"({"paper_mm":210})" << "margin_top" << "32.0";
        QTest::newRow("a4 left") << R"({"paper_mm":210})" << "margin_right" << "40.0";
        // The trailing space and the capitals do not stop the match, so "LARGE " counts as large
        // and lifts the fallback font on this paper from 12.0 to 14.0.
        QTest::newRow("a4 large") << R"({"paper_mm":210,"font_scale":"LARGE "})" << "font_size_pt" << "14.0";
        QTest::newRow("large scale") << R"({"font_scale":"LARGE "})" << "font_scale" << "\"large\"";
        // A width of 72 is not kept and falls back to 80. A fraction is cut, not rounded: 58.9
        // gives 58, where rounding would give 59.
        QTest::newRow("paper 72") << R"({"paper_mm":72})" << "paper_mm" << "80";
        QTest::newRow("paper 58.9") << R"({"paper_mm":58.9})" << "paper_mm" << "58";
        QTest::newRow("paper null") << R"({"paper_mm":null})" << "paper_mm" << "80";
        // Numbers out of range move to the nearest limit instead of falling back: 40 becomes 28.0
        // and 2 becomes 5.0. A number sent as text is ignored, so "12" gives the fallback 9.0.
        QTest::newRow("font 40") << R"({"font_size_pt":40})" << "font_size_pt" << "28.0";
        QTest::newRow("font 2") << R"({"font_size_pt":2})" << "font_size_pt" << "5.0";
        QTest::newRow("font text") << R"({"font_size_pt":"12"})" << "font_size_pt" << "9.0";
        QTest::newRow("spacing -20") << R"({"line_spacing":-20})" << "line_spacing" << "-12.0";
        QTest::newRow("margin 60") << R"({"margin_left":60})" << "margin_left" << "48.0";
        QTest::newRow("logo 10") << R"({"logo_size_pt":10})" << "logo_size_pt" << "24.0";
        // An unknown word falls back, here to center, while known words match whatever their
        // letter case and are written back in lower case.
        QTest::newRow("align right") << R"({"align":"right"})" << "align" << "\"center\"";
        QTest::newRow("direct") << R"({"print_method":"Direct"})" << "print_method" << "\"direct\"";
        QTest::newRow("compact") << R"({"density":"COMPACT"})" << "density" << "\"compact\"";
        // A default layout has show_logo off and show_date on. Testing "true" values on the first
        // and "false" values on the second shows that the value was read and not replaced by the
        // default.
        QTest::newRow("flag true") << R"({"show_logo":true})" << "show_logo" << "true";
        QTest::newRow("flag 1") << R"({"show_logo":1})" << "show_logo" << "true";
        QTest::newRow("flag 2.5") << R"({"show_logo":2.5})" << "show_logo" << "true";
        QTest::newRow("flag text 1") << R"({"show_logo":"1"})" << "show_logo" << "true";
        QTest::newRow("flag TRUE") << R"({"show_logo":"TRUE"})" << "show_logo" << "true";
        QTest::newRow("flag false") << R"({"show_date":false})" << "show_date" << "false";
        QTest::newRow("flag 0") << R"({"show_date":0})" << "show_date" << "false";
        QTest::newRow("flag text 0") << R"({"show_date":"0"})" << "show_date" << "false";
        // Flag text must match as a whole: "1.0" and " true" are off, since neither numeric
        // reading nor trimming is applied to it.
        QTest::newRow("flag yes") << R"({"show_date":"yes"})" << "show_date" << "false";
        QTest::newRow("flag 1.0 text") << R"({"show_date":"1.0"})" << "show_date" << "false";
        QTest::newRow("flag blank true") << R"({"show_date":" true"})" << "show_date" << "false";
        // Null and absent are different cases. A null flag is off, while an absent one takes the
        // fallback of its own field, on for show_date and off for show_phone.
        QTest::newRow("flag null") << R"({"show_date":null})" << "show_date" << "false";
        QTest::newRow("flag missing") << R"({})" << "show_date" << "true";
        QTest::newRow("phone missing") << R"({})" << "show_phone" << "false";
    }
    void fromMap_fields()
    {
        QFETCH(QString, json);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        // Comparing the dumped JSON also fixes the type of the value: 80 is an integer, 8.0 a
        // real, and text keeps its quotes.
        const Json map = ReceiptLayoutMapper::toMap(ReceiptLayoutMapper::fromMap(Json::parse(json.toStdString())));
        QCOMPARE(QString::fromStdString(map.at(key.toStdString()).dump()), expected);
    }

    // Paper width is stricter than font size: text here raises an error, where a font size sent as
    // text quietly takes the fallback.
    void fromMap_paperAsText_isTypeError()
    {
        QVERIFY_THROWS_EXCEPTION(PosJsonTypeError, ReceiptLayoutMapper::fromMap(Json::parse(R"({"paper_mm":"80"})")));
    }

    void baseFontSize_compact()
    {
        // The limit applies before the density factor: 40 is held to 28, then compact takes 28 *
        // 0.92 = 25.76. Normal density leaves the size as it is.
        const auto l = ReceiptLayoutMapper::fromMap(Json::parse(R"({"density":"COMPACT","font_size_pt":40})"));
        QCOMPARE(l.baseFontSize(), 28 * 0.92);
        QCOMPARE(PosReceiptLayout().baseFontSize(), 13.0);
    }

    // The whole text is compared, so a change in key order, or 8.0 written as 8, fails here even
    // if the values are equal.
    void toMap_exactText()
    {
        const std::string expected =
            R"({"paper_mm":80,"font_scale":"normal","font_size_pt":13.0,"line_spacing":4.0,"density":"normal",)"
            R"("align":"center","print_method":"dialog","margin_top":8.0,"margin_bottom":8.0,"margin_left":8.0,)"
            R"("margin_right":8.0,"show_restaurant_name":true,"show_logo":false,"logo_size_pt":48.0,)"
            R"("show_phone":false,"show_date":true,"show_cashier":true,"show_table":true,)"
            R"("show_service_type":true,"show_item_prices":true,"show_item_notes":true,)"
            R"("show_tax_breakdown":true,"show_dual_currency":true,"show_paid_amounts":true,)"
            R"("show_order_notes":true,"show_thanks":true,"bold_header":true})";
        QCOMPARE(ReceiptLayoutMapper::toMap(PosReceiptLayout()).dump(), expected);
    }

    void toMap_roundTrip_data()
    {
        QTest::addColumn<QString>("json");
        QTest::newRow("a4 compact start") << R"({"paper_mm":210,"density":"compact","align":"start","show_logo":1})";
        QTest::newRow("58 small") << R"({"paper_mm":58,"font_scale":"small","margin_top":0,"line_spacing":-3.5})";
        QTest::newRow("default") << "null";
    }
    void toMap_roundTrip()
    {
        QFETCH(QString, json);
        const auto l = ReceiptLayoutMapper::fromMap(Json::parse(json.toStdString()));
        const Json map = ReceiptLayoutMapper::toMap(l);
        // 27 is the number of keys toMap writes, whatever the input held, so a new layout field
        // must raise it along with the exact text above.
        QCOMPARE(map.size(), std::size_t(27));
        QCOMPARE(ReceiptLayoutMapper::fromMap(map), l);
    }

    void pageFormat_data()
    {
        QTest::addColumn<int>("paper");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("margin");
        // Widths are millimetres turned into points at 72 to the inch: 210 * 72 / 25.4 = 595.28.
        // The margins come to 20, 2 and 5 mm. A height of -1 marks paper with no fixed height.
        QTest::newRow("a4") << 210 << 595.28 << 841.89 << 56.69;
        QTest::newRow("58") << 58 << 164.41 << -1.0 << 5.67;
        QTest::newRow("80") << 80 << 226.77 << -1.0 << 14.17;
    }
    void pageFormat()
    {
        QFETCH(int, paper);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(double, margin);
        const PosPageFormat f = PosReceiptLayout().copyWith({.paperMm = paper}).pageFormat();
        QVERIFY(qAbs(f.widthPt - width) < 0.01);
        QVERIFY(qAbs(f.marginPt - margin) < 0.01);
        if (height < 0)
            QVERIFY(!f.heightPt);
        else
            QVERIFY(f.heightPt && qAbs(*f.heightPt - height) < 0.01);
    }

    void copyWith_keepsFontScale_andTextAlign()
    {
        const auto l = ReceiptLayoutMapper::fromMap(Json::parse(R"({"font_scale":"large"})"));
        // copyWith changes just the members named here and returns a new layout: the scale read
        // from JSON carries over, and the source l stays centred.
        const auto c = l.copyWith({.align = QStringLiteral("start"), .showThanks = false});
        QCOMPARE(c.fontScale(), QStringLiteral("large"));
        QCOMPARE(c.textAlign(), Qt::Alignment(Qt::AlignLeft));
        QCOMPARE(l.textAlign(), Qt::Alignment(Qt::AlignHCenter));
        QVERIFY(!c.showThanks());
        QCOMPARE(c.pageMargins(), QMarginsF(8, 8, 8, 8));
    }

    void withLayout_movesLayoutLast()
    {
        // The layout stands first in this payload so that its move to the end can be seen:
        // afterwards "restaurant" is the first key and the new layout the last value.
        const JsonSnapshot snap(Json::parse(R"({"layout":{"paper_mm":58},"restaurant":{"name":"  Dar "},"order":{}})"));
        const ReceiptSampleView view = ReceiptSampleMapper::fromSnapshot(snap);
        QCOMPARE(view.restaurantName, QStringLiteral("Dar"));
        const PosReceiptLayout layout = PosReceiptLayout().copyWith({.paperMm = 210});
        const ReceiptSampleView edited = ReceiptSampleMapper::withLayout(view, layout);
        QCOMPARE(edited.payload.back(), ReceiptLayoutMapper::toMap(layout));
        QCOMPARE(edited.payload.begin().key(), std::string("restaurant"));
        QCOMPARE(ReceiptSampleMapper::fromSnapshot(JsonSnapshot()).restaurantName, QString());
    }

    void applyLayoutFields_keepsPlace()
    {
        // Unlike withLayout, this replaces the value where the key already stands. The input
        // payload is left untouched and still holds 1.
        const Json payload = Json::parse(R"({"layout":1,"order":{}})");
        const Json out = ReceiptLayoutMapper::applyLayoutFields(payload, PosReceiptLayout());
        QCOMPARE(out.begin().key(), std::string("layout"));
        QCOMPARE(payload.at("layout"), Json(1));
    }
};

// The class is declared in a .cpp file, so the moc output has to be included below it, or its
// meta-object would be missing at link time.
POS_TEST(TestReceiptLayoutMapper)
#include "test_receipt_layout_mapper.moc"

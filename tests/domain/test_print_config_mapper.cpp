/*
 * Covers both directions of the print settings: fromFields turns the server's JSON into a view,
 * and buildUpdatePayload turns edited stations, sections, items and report layout back into JSON.
 * Reading is lenient about absent and out-of-range values, which get defaults or the nearest
 * limit, but a value of the wrong kind throws PosJsonTypeError. Writing trims, rounds and limits
 * the values again, and refuses an unusable list of stations with a PosDomainException that
 * carries a key and a readable label.
 */
#include "core/pos_json_type_error.h"
#include "domain/errors/pos_domain_exception.h"
#include "domain/mappers/print_config_mapper.h"
#include "support/test_registry.h"

#include <QtTest>

namespace {

PrintConfigDocumentView read(const char *json)
{
    return PrintConfigMapper::fromFields(Json::parse(json));
}

// Sets the three texts only; sizes and margins stay as a new edit state has them, and tests change
// them afterwards where they matter.
PrinterStationEditState station(const QString &key, const QString &label = QString(),
                                const QString &printer = QString())
{
    PrinterStationEditState s;
    s.key = key;
    s.label = label;
    s.printer = printer;
    return s;
}

} // namespace

class TestPrintConfigMapper : public QObject
{
    Q_OBJECT

private slots:
    // With an empty station list the stations come from two maps instead: one gives key and label,
    // the other the printer for a key. Their order is that of the label map as written, kitchen
    // before bar, and not alphabetical.
    void olderForm_keepsObjectOrder()
    {
        const auto doc = read(R"({"stations":[],"print_stations":{"kitchen":"Kitchen","bar":"Bar","grill":null},
                                  "pos_printers":{"bar":" EPSON ","kitchen":null}})");
        QCOMPARE(doc.stations.size(), 3);
        QCOMPARE(doc.stations[0].key, QStringLiteral("kitchen"));
        QCOMPARE(doc.stations[0].printer, std::nullopt);
        QCOMPARE(doc.stations[1].key, QStringLiteral("bar"));
        QCOMPARE(doc.stations[1].label, QStringLiteral("Bar"));
        // The older form keeps the spaces around a printer name, while the station list trims them
        // (" P1 " becomes "P1" in the next test).
        QCOMPARE(doc.stations[1].printer, std::optional<QString>(QStringLiteral(" EPSON ")));
        // The maps carry no layout, so each station gets the defaults: font 13, margin 8, line
        // spacing 4.
        QCOMPARE(doc.stations[1].fontSize, 13.0);
        QCOMPARE(doc.stations[1].marginTop, 8.0);
        QCOMPARE(doc.stations[1].lineSpacing, 4.0);
        // A null label is the empty text, never "null".
        QCOMPARE(doc.stations[2].label, QString());
    }

    // Out-of-range numbers move to the nearest limit: 40 to 28, -3 to 0, -30 to -12. A missing
    // label takes the key, and a printer name of spaces alone counts as no printer.
    void stations_defaultsAndClamps()
    {
        const auto doc = read(R"({"stations":[{"key":"bar","font_size":40,"margin_top":-3,"printer":"  "},
                                              {"key":"k","label":"Hot","printer":" P1 ","line_spacing":-30}]})");
        QCOMPARE(doc.stations[0].label, QStringLiteral("bar"));
        QCOMPARE(doc.stations[0].fontSize, 28.0);
        QCOMPARE(doc.stations[0].marginTop, 0.0);
        QCOMPARE(doc.stations[0].printer, std::nullopt);
        QCOMPARE(doc.stations[1].printer, std::optional<QString>(QStringLiteral("P1")));
        QCOMPARE(doc.stations[1].lineSpacing, -12.0);
    }

    // A section without a station prints in the kitchen, while an item may have no station of its
    // own.
    void sectionsAndItems()
    {
        const auto doc = read(R"({"categories":[{"id":3,"name":"Drinks","print_station":null,"pos_printer":" "}],
                                  "items":[{"id":7.0,"print_station":"bar","inherits_category":true,"category_id":3},
                                           {"id":8,"print_station":"bar","pos_printer":" X "}]})");
        QCOMPARE(doc.categories[0].printStation, std::optional<QString>(QStringLiteral("kitchen")));
        QCOMPARE(doc.categories[0].posPrinter, std::nullopt);
        // 7.0 is written as a decimal but is a whole number, so it is accepted as an id; 5.5 is
        // refused in typeErrors.
        QCOMPARE(doc.items[0].id, 7);
        // The item names "bar" but also says it inherits, and inheriting wins: the station is
        // dropped and the item follows section 3.
        QCOMPARE(doc.items[0].printStation, std::nullopt);
        QCOMPARE(doc.items[0].categoryId, std::optional<qint64>(3));
        QCOMPARE(doc.items[1].printStation, std::optional<QString>(QStringLiteral("bar")));
        QCOMPARE(doc.items[1].posPrinter, std::optional<QString>(QStringLiteral("X")));
        QCOMPARE(doc.items[1].name, QString());
    }

    void reportLayout_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<int>("paper");
        QTest::addColumn<double>("font");
        QTest::newRow("missing") << "{}" << 80 << 13.0;
        QTest::newRow("old font") << R"({"general_report_layout":{"font_size":16}})" << 80 << 16.0;
        // 100 isn't a paper width the mapper takes, so it falls back to 80 instead of going to a
        // nearest limit; 210 in the next row is kept.
        QTest::newRow("paper 100") << R"({"general_report_layout":{"font_size":16,"paper_mm":100}})" << 80 << 16.0;
        // When both font keys are present the one in points is used, and 30 is then limited to 28.
        // The older key alone gives 16 in the rows above.
        QTest::newRow("pt wins") << R"({"general_report_layout":{"font_size":16,"font_size_pt":30,"paper_mm":210}})"
                                 << 210 << 28.0;
    }
    void reportLayout()
    {
        QFETCH(QString, json);
        QFETCH(int, paper);
        QFETCH(double, font);
        const auto l = PrintConfigMapper::fromFields(Json::parse(json.toStdString())).generalReportLayout;
        QCOMPARE(l.paperMm, paper);
        QCOMPARE(l.fontSizePt, font);
        // No row sets a margin or spacing, so these must be the defaults even where the layout
        // object exists.
        QCOMPARE(l.marginLeft, 8.0);
        QCOMPARE(l.lineSpacing, 4.0);
    }

    // A wrong kind of value isn't repaired: the text "12" fails as a font size although it would
    // be in range. A missing id fails too, since there is no default that could stand for a
    // section.
    void typeErrors_data()
    {
        QTest::addColumn<QString>("json");
        QTest::newRow("station not object") << R"({"stations":[1]})";
        QTest::newRow("font text") << R"({"stations":[{"key":"a","font_size":"12"}]})";
        QTest::newRow("category id missing") << R"({"categories":[{"name":"x"}]})";
        QTest::newRow("item id text") << R"({"items":[{"id":"4"}]})";
        // By the one rule of ids: a route for item 5.5 is not item 5's (saved back, it would be).
        QTest::newRow("item id 5.5") << R"({"items":[{"id":5.5}]})";
        QTest::newRow("category id 2.5") << R"({"categories":[{"id":2.5}]})";
        QTest::newRow("item's section 2.5") << R"({"items":[{"id":5,"category_id":2.5}]})";
        // 1e19 has no fraction, so a test for whole numbers alone would accept it; the largest
        // signed 64-bit value is about 9.22e18.
        QTest::newRow("item id beyond 64 bits") << R"({"items":[{"id":1e19}]})";
        QTest::newRow("item not object") << R"({"items":["x"]})";
        QTest::newRow("paper text") << R"({"general_report_layout":{"paper_mm":"80"}})";
        QTest::newRow("old font text") << R"({"general_report_layout":{"font_size":"9"}})";
    }
    void typeErrors()
    {
        QFETCH(QString, json);
        QVERIFY_THROWS_EXCEPTION(PosJsonTypeError, PrintConfigMapper::fromFields(Json::parse(json.toStdString())));
    }

    // Compares the written text and not parsed values, so the order of the keys and the form of
    // the numbers (13, not 13.0) are fixed as well.
    void payload_exactText()
    {
        PrinterStationEditState kitchen = station(QStringLiteral("kitchen"), QStringLiteral("   "), QStringLiteral("  "));
        // Values are limited and written as whole numbers: 12.5 becomes 13, -30 becomes -12, -0.4
        // becomes a plain 0 and 60 becomes 48. The margins not set here come out as 8.
        kitchen.fontSize = 12.5;
        kitchen.lineSpacing = -30;
        kitchen.marginTop = -0.4;
        kitchen.marginLeft = 60;
        // This station is written with its font size alone, without margins or line spacing.
        PrinterStationEditState cashier = station(QStringLiteral("cashier"), QStringLiteral(" Till "), QStringLiteral(" P "));
        GeneralReportLayoutView layout;
        // Width 100 is replaced by 80 and font 7 raised to 8. The spacing of -0.5 becomes -1, so
        // halves round away from zero.
        layout.paperMm = 100;
        layout.fontSizePt = 7;
        layout.lineSpacing = -0.5;
        // Printer names are trimmed and blank ones become null, but a section's station key goes
        // out as it is, spaces included.
        const auto payload = PrintConfigMapper::buildUpdatePayload(
            {{5, QStringLiteral(" bar "), QStringLiteral(" ")}}, layout,
            {{9, std::nullopt, QStringLiteral(" Q ")}, {10, QStringLiteral("bar"), QString()}}, {kitchen, cashier});
        const std::string expected =
            R"({"stations":[{"key":"kitchen","label":"kitchen","printer":null,"font_size":13,"margin_top":0,)"
            R"("margin_bottom":8,"margin_left":48,"margin_right":8,"line_spacing":-12},)"
            R"({"key":"cashier","label":"Till","printer":"P","font_size":13}],)"
            R"("categories":[{"id":5,"print_station":" bar ","pos_printer":null}],)"
            R"("items":[{"id":9,"print_station":null,"pos_printer":"Q"},{"id":10,"print_station":"bar","pos_printer":null}],)"
            R"("general_report_layout":{"paper_mm":80,"font_size_pt":8,"line_spacing":-1,"margin_top":8,)"
            R"("margin_bottom":8,"margin_left":8,"margin_right":8}})";
        QCOMPARE(payload.toJson().dump(), expected);
    }

    // Keys are compared after trimming, so "bar " repeats "bar". The index in the message counts
    // from 0: in the blank row "a" is 0 and the key of spaces is 1.
    void payload_validation_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("label");
        QTest::newRow("none") << QStringList() << "print_config.stations_required"
                              << "At least one print station is required";
        QTest::newRow("blank") << QStringList{"a", "  "} << "print_config.station_key_required"
                               << "Print station key is required at index 1";
        QTest::newRow("duplicate") << QStringList{"bar", "bar "} << "print_config.station_key_duplicate"
                                   << "Duplicate print station key: bar";
    }
    void payload_validation()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, code);
        QFETCH(QString, label);
        QList<PrinterStationEditState> stations;
        for (const QString &k : keys)
            stations.append(station(k));
        try {
            // Sections, items and layout are left empty, so the stations alone can cause the
            // failure.
            PrintConfigMapper::buildUpdatePayload({}, {}, {}, stations);
            QFAIL("no failure");
        } catch (const PosDomainException &e) {
            QCOMPARE(e.key(), code);
            QCOMPARE(e.label(), label);
        }
    }
};

POS_TEST(TestPrintConfigMapper)
#include "test_print_config_mapper.moc"

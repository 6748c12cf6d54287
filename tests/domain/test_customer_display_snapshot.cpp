/*
 * Checks how customer display snapshots and their lines are written to JSON and read back. Writing
 * is compared as exact text, so key order and number spelling count, and a round trip must give an
 * equal object. Reading runs from tables of JSON texts: absent or null fields take defaults and a
 * stray list element is skipped, but a quantity or amount that cannot be read throws
 * PosJsonTypeError out of the whole snapshot. The small helpers turn text into Json and back, and
 * build lines; no state is shared between the tests.
 */
#include "core/pos_json_type_error.h"
#include "domain/view_models/customer_display_snapshot.h"
#include "support/test_registry.h"

#include <QtTest>

namespace {

Json parseSnapshot(const QString &text)
{
    return Json::parse(text.toStdString());
}

QString dump(const Json &json)
{
    return QString::fromStdString(json.dump());
}

CustomerDisplayLine line(const QString &name, double qty, double total, std::optional<QString> subtitle)
{
    return CustomerDisplayLine({name, qty, total, std::move(subtitle)});
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them as tests. A slot ending in
// _data is not a test itself: it fills the table for the slot with the same name, which then runs
// once per row, so both names must change together.
class TestCustomerDisplaySnapshot : public QObject
{
    Q_OBJECT

private slots:
    void writesTheWireFormExactly()
    {
        // The three amounts are positional: subtotal, total, discount. They add up here: 1500 +
        // 12000.5 + 250 = 13750.5, and less 250.5 that is 13500. Three different values make a
        // swap of two of them show in the text.
        const CustomerDisplaySnapshot snap({{line(QStringLiteral("شاي"), 2, 1500, std::nullopt),
                                             line(QStringLiteral("Shirt"), 1, 12000.5, QStringLiteral("Red · M")),
                                             line(QStringLiteral("Cola"), 0.5, 250, QStringLiteral("   "))},
                                            13750.5,
                                            13500,
                                            250.5,
                                            QStringLiteral("$")});
        // Whole numbers must come out as doubles (2.0, 1500.0). The subtitle key is left out both
        // for a line with none and for "Cola", whose subtitle is only spaces.
        QCOMPARE(dump(snap.toJson()),
                 QStringLiteral(R"({"lines":[{"name":"شاي","qty":2.0,"line_total":1500.0},)"
                                R"({"name":"Shirt","qty":1.0,"line_total":12000.5,"subtitle":"Red · M"},)"
                                R"({"name":"Cola","qty":0.5,"line_total":250.0}],)"
                                R"("subtotal":13750.5,"total":13500.0,"discount":250.5,"currency_symbol":"$"})"));
    }

    void untrimmedSubtitleIsWritten()
    {
        // Blankness decides only whether the subtitle is written; the text itself keeps its outer
        // spaces, so " M " does not become "M".
        QCOMPARE(dump(line("a", 1, 1, QStringLiteral(" M ")).toJson()),
                 QStringLiteral(R"({"name":"a","qty":1.0,"line_total":1.0,"subtitle":" M "})"));
    }

    void roundTrip()
    {
        const CustomerDisplaySnapshot snap({{line(QStringLiteral("كباب"), 3, 9000, QStringLiteral("كبير")),
                                             line(QStringLiteral("Tea"), 1, 500, std::nullopt)},
                                            9500,
                                            0,
                                            0,
                                            QStringLiteral("د.ع")});
        QCOMPARE(CustomerDisplaySnapshot::fromJson(snap.toJson()), snap);
        // Through the text the window channel carries.
        QCOMPARE(CustomerDisplaySnapshot::fromJson(Json::parse(snap.toJson().dump())), snap);
    }

    void reading_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<int>("lines");
        QTest::addColumn<double>("subtotal");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("discount");
        QTest::addColumn<QString>("symbol");
        const QString dinar = QStringLiteral("د.ع");
        QTest::newRow("null") << "null" << 0 << 0.0 << 0.0 << 0.0 << dinar;
        QTest::newRow("not an object") << R"([1,2])" << 0 << 0.0 << 0.0 << 0.0 << dinar;
        QTest::newRow("empty object") << "{}" << 0 << 0.0 << 0.0 << 0.0 << dinar;
        QTest::newRow("nulls take defaults")
            << R"({"lines":null,"subtotal":null,"total":null,"discount":null,"currency_symbol":null})" << 0 << 0.0
            << 0.0 << 0.0 << dinar;
        // The text element costs only itself: two lines remain and the total of 750 beside them is
        // still read.
        QTest::newRow("text element among two lines skipped")
            << R"({"lines":[{"name":"a"},"oops",{"name":"b"}],"total":750})" << 2 << 0.0 << 750.0 << 0.0 << dinar;
        // A number is not turned into a currency symbol: 7 gives the default, as a missing symbol
        // does.
        QTest::newRow("mistyped lines and symbol") << R"({"lines":{},"currency_symbol":7})" << 0 << 0.0 << 0.0 << 0.0 << dinar;
        // Large and negative amounts are still figures: 1e15 and -1e15 are accepted, whereas 1e300
        // is refused further down.
        QTest::newRow("amounts at 10^15") << R"({"subtotal":1e15,"total":-1e15})" << 0 << 1e15 << -1e15 << 0.0 << dinar;
        QTest::newRow("values read") << R"({"subtotal":1000,"total":750.5,"discount":249.5,"currency_symbol":"€"})"
                                     << 0 << 1000.0 << 750.5 << 249.5 << QStringLiteral("€");
    }
    void reading()
    {
        QFETCH(QString, json);
        QFETCH(int, lines);
        QFETCH(double, subtotal);
        QFETCH(double, total);
        QFETCH(double, discount);
        QFETCH(QString, symbol);
        const CustomerDisplaySnapshot snap = CustomerDisplaySnapshot::fromJson(parseSnapshot(json));
        QCOMPARE(snap.lines().size(), lines);
        // Emptiness depends on the lines alone: the "values read" row has amounts and a symbol but
        // no lines, and counts as empty.
        QCOMPARE(snap.isEmpty(), lines == 0);
        QCOMPARE(snap.subtotal(), subtotal);
        QCOMPARE(snap.total(), total);
        QCOMPARE(snap.discount(), discount);
        QCOMPARE(snap.currencySymbol(), symbol);
    }

    void lineReading_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("qty");
        QTest::addColumn<double>("lineTotal");
        QTest::addColumn<bool>("hasSubtitle");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("missing qty is 0, not 1") << R"({"name":"Tea","line_total":500})" << "Tea" << 0.0 << 500.0
                                                 << false << QString();
        // Reading keeps an empty subtitle as present, distinct from null, which gives none. Hence
        // the separate hasSubtitle column: comparing texts alone would not tell them apart.
        QTest::newRow("empty subtitle stays empty") << R"({"name":"x","qty":1,"subtitle":""})" << "x" << 1.0 << 0.0
                                                    << true << QString("");
        QTest::newRow("null subtitle is none") << R"({"qty":2.5,"subtitle":null})" << "" << 2.5 << 0.0 << false
                                               << QString();
        QTest::newRow("mistyped texts") << R"({"name":5,"qty":2,"subtitle":3})" << "" << 2.0 << 0.0 << false << QString();
        // The quantity as every order line reads it: text in any script's digits, never "×0".
        QTest::newRow("quantity text 2") << R"({"name":"Tea","qty":"2"})" << "Tea" << 2.0 << 0.0 << false << QString();
        QTest::newRow("quantity ٣") << R"({"name":"Tea","qty":"٣"})" << "Tea" << 3.0 << 0.0 << false << QString();
        // The comma is taken as a decimal separator, so "1,5" is one and a half and not 15.
        QTest::newRow("quantity 1,5") << R"({"name":"Tea","qty":"1,5"})" << "Tea" << 1.5 << 0.0 << false << QString();
    }
    void lineReading()
    {
        QFETCH(QString, json);
        QFETCH(QString, name);
        QFETCH(double, qty);
        QFETCH(double, lineTotal);
        QFETCH(bool, hasSubtitle);
        QFETCH(QString, subtitle);
        const CustomerDisplayLine l = CustomerDisplayLine::fromJson(parseSnapshot(json));
        QCOMPARE(l.name(), name);
        QCOMPARE(l.qty(), qty);
        QCOMPARE(l.lineTotal(), lineTotal);
        QCOMPARE(l.subtitle().has_value(), hasSubtitle);
        // Only a present subtitle may be dereferenced; in the other rows the subtitle column is
        // just a filler.
        if (hasSubtitle)
            QCOMPARE(*l.subtitle(), subtitle);
    }

    // A figure that does not read makes the whole snapshot unreadable (the display keeps what it
    // showed): never "×0" or "×1" for a quantity, never 0 for an amount, nothing 400 digits wide.
    void unreadableFiguresRefuseTheSnapshot_data()
    {
        QTest::addColumn<QString>("json");
        QTest::newRow("quantity 12kg") << R"({"lines":[{"name":"Tea","qty":"12kg","line_total":500}]})";
        QTest::newRow("quantity 1e300") << R"({"lines":[{"name":"Tea","qty":1e300,"line_total":500}]})";
        QTest::newRow("quantity text 1e400") << R"({"lines":[{"name":"Tea","qty":"1e400","line_total":500}]})";
        QTest::newRow("quantity true") << R"({"lines":[{"name":"Tea","qty":true,"line_total":500}]})";
        QTest::newRow("line total 1e300") << R"({"lines":[{"name":"Tea","qty":1,"line_total":1e300}]})";
        QTest::newRow("line total an object") << R"({"lines":[{"name":"Tea","qty":1,"line_total":{}}]})";
        // Amounts are stricter than quantities: the text "1000" is refused here, while a quantity
        // given as the text "2" is read as 2.
        QTest::newRow("subtotal text") << R"({"subtotal":"1000"})";
        QTest::newRow("total true") << R"({"total":true})";
        QTest::newRow("total 1e300") << R"({"total":1e300})";
        QTest::newRow("discount a list") << R"({"discount":[5]})";
    }
    void unreadableFiguresRefuseTheSnapshot()
    {
        QFETCH(QString, json);
        // The macro passes only when the expression throws this type or one derived from it; a
        // snapshot with the bad figure replaced by 0 would fail the row.
        QVERIFY_THROWS_EXCEPTION(PosJsonTypeError, CustomerDisplaySnapshot::fromJson(parseSnapshot(json)));
    }
};

POS_TEST(TestCustomerDisplaySnapshot)
#include "test_customer_display_snapshot.moc"

// The pure text functions of printed paper and the spacing unit.
#include "domain/value_objects/pos_receipt_layout.h"
#include "printing/layout/pos_pdf_element.h"
#include "printing/toolkit/pos_print_server_text.h"
#include "printing/toolkit/pos_receipt_format.h"
#include "printing/toolkit/pos_receipt_spacing.h"
#include "support/test_registry.h"

#include <QtTest>

#include <limits>

// Checks the text and spacing helpers against fixed input and output pairs. Qt Test pairs each
// slot with the slot of the same name ending in _data: the latter declares typed columns and then
// fills rows, and the former runs once per row and fetches the columns by name. The slots without
// such a partner build their inputs inline. No state is held in the class, so the tests can run in
// any order. A failed QCOMPARE or QVERIFY returns from the slot at once, so later checks in it
// rely on the earlier ones having passed.
class TestReceiptFormat : public QObject
{
    Q_OBJECT

private slots:
    // Sets the rules for amounts: thousands are grouped by commas, decimals are rounded to at most
    // two, and trailing zeros vanish together with a bare point, so 7.999 gives "8" and not
    // "8.00".
    void formatAmount_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("millions") << 1234567.0 << "1,234,567";
        QTest::newRow("thousands") << 25000.0 << "25,000";
        QTest::newRow("half") << 12.5 << "12.5";
        QTest::newRow("half written with a zero") << 12.50 << "12.5";
        QTest::newRow("fraction grouped") << 1500.5 << "1,500.5";
        QTest::newRow("negative") << -1500.0 << "-1,500";
        QTest::newRow("negative fraction") << -1234.25 << "-1,234.25";
        QTest::newRow("two decimals at most") << 2.345 << "2.35";
        QTest::newRow("rounds to whole") << 7.999 << "8";
        // Rounds to zero from below; the sign has to go with the digits, since "-0" would be wrong
        // on paper.
        QTest::newRow("below a cent") << -0.001 << "0";
        QTest::newRow("hundreds") << 999.0 << "999";
        // The digits the server sent, never the binary value's own.
        QTest::newRow("10^30") << 1e30 << "1,000,000,000,000,000,000,000,000,000,000";
        // Doubles of this size lie 0.125 apart, so this one is stored as 999999999999999.125.
        // Rounding the stored value to two decimals would leave a second decimal; the shortest
        // digits that read back as the same double end in .1.
        QTest::newRow("a decimal just below 10^15") << 999999999999999.1 << "999,999,999,999,999.1";
        QTest::newRow("a decimal of 14,625") << 14625.25 << "14,625.25";
    }

    void formatAmount()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        // The tag is wrapped in a QByteArray so that characters are compared, not pointers. This
        // branch must return before the exact comparison below, which would reject "2.34".
        // Renaming the row without this string would send it to that comparison.
        if (QByteArray(QTest::currentDataTag()) == "two decimals at most") {
            // 2.345 is stored as 2.34499…; either neighbour has two decimals at most.
            const QString got = PosReceiptFormat::formatAmount(value);
            QVERIFY2(got == QLatin1String("2.35") || got == QLatin1String("2.34"), qPrintable(got));
            return;
        }
        QCOMPARE(PosReceiptFormat::formatAmount(value), expected);
    }

    // Surrounding blanks are trimmed first, then "iqd", "IQD" and the reversed sign become the one
    // dinar sign. The code is matched in those two spellings, not in any case: "Iqd" passes
    // through unchanged, as do other currencies.
    void normalizeCurrencySymbol_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("blank") << "   " << "";
        QTest::newRow("iqd spaced") << "  iqd " << QStringLiteral("د.ع");
        QTest::newRow("IQD") << "IQD" << QStringLiteral("د.ع");
        QTest::newRow("mixed case stays") << "Iqd" << "Iqd";
        QTest::newRow("reversed dinar") << QStringLiteral("ع.د") << QStringLiteral("د.ع");
        QTest::newRow("dinar") << QStringLiteral(" د.ع ") << QStringLiteral("د.ع");
        QTest::newRow("dollar") << "$" << "$";
        QTest::newRow("euro trimmed") << " € " << "€";
    }

    void normalizeCurrencySymbol()
    {
        QFETCH(QString, symbol);
        QFETCH(QString, expected);
        QCOMPARE(PosReceiptFormat::normalizeCurrencySymbol(symbol), expected);
        // Ties the two functions together: isIqdSymbol must say yes exactly for the inputs that
        // normalize to the dinar sign. It gets the raw symbol, so it has to cope with blanks and
        // the reversed form by itself.
        QCOMPARE(PosReceiptFormat::isIqdSymbol(symbol), expected == QStringLiteral("د.ع"));
    }

    // The language decides how the dinar is written: "IQD" for en and tr, the Arabic sign for ku.
    // The language code is trimmed and its case ignored. An empty symbol counts as the dinar in en
    // but stays empty in ar, and a dollar is left alone.
    void currencySymbolForLang_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("expected");
        QTest::newRow("dinar in EN") << QStringLiteral("د.ع") << "EN" << "IQD";
        QTest::newRow("dinar in tr") << "iqd" << " tr " << "IQD";
        QTest::newRow("empty in en") << "" << "en" << "IQD";
        QTest::newRow("empty in ar") << "" << "ar" << "";
        QTest::newRow("dinar in ku") << "IQD" << "ku" << QStringLiteral("د.ع");
        QTest::newRow("dollar in tr") << "$" << "tr" << "$";
    }

    void currencySymbolForLang()
    {
        QFETCH(QString, symbol);
        QFETCH(QString, lang);
        QFETCH(QString, expected);
        QCOMPARE(PosReceiptFormat::currencySymbolForLang(symbol, lang), expected);
    }

    // The hour has no leading zero while the minutes and the date do, so 9:05 stays "9:05". Hour 0
    // is written as 12 with the morning mark, and hour 12 stays 12 with the afternoon mark.
    void dateTimeParts12_data()
    {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::newRow("after midnight") << QDateTime(QDate(2025, 3, 5), QTime(0, 7)) << "05-03-2025" << QStringLiteral("12:07 ص");
        QTest::newRow("afternoon") << QDateTime(QDate(2025, 3, 5), QTime(13, 45)) << "05-03-2025" << QStringLiteral("1:45 م");
        QTest::newRow("noon") << QDateTime(QDate(2025, 12, 31), QTime(12, 0)) << "31-12-2025" << QStringLiteral("12:00 م");
        QTest::newRow("morning") << QDateTime(QDate(2025, 1, 9), QTime(9, 5)) << "09-01-2025" << QStringLiteral("9:05 ص");
        // A moment in UTC is shown in the terminal's local time (Baghdad, UTC+3).
        QTest::newRow("utc") << QDateTime(QDate(2025, 3, 5), QTime(22, 30), Qt::UTC) << "06-03-2025" << QStringLiteral("1:30 ص");
    }

    void dateTimeParts12()
    {
        QFETCH(QDateTime, moment);
        QFETCH(QString, date);
        QFETCH(QString, time);
        const auto parts = PosReceiptFormat::dateTimeParts12(moment);
        QCOMPARE(parts.first, date);
        QCOMPARE(parts.second, time);
        // The joined form must be the same two parts with one blank between them, so the two
        // functions can't drift apart.
        QCOMPARE(PosReceiptFormat::formatDateTime12(moment), date + ' ' + time);
    }

    // The label loses its leading table word because the prefix is printed separately. Known words
    // in several languages are removed even when no prefix is given, Latin ones in any case. What
    // is left is trimmed, and a label without such a word is kept whole.
    void tableDisplay_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("expected");
        QTest::newRow("blank") << "   " << "Table" << "";
        QTest::newRow("arabic word") << QStringLiteral("طاولة 12") << "" << "12";
        QTest::newRow("masa any case") << "masa 4" << "" << "4";
        QTest::newRow("given prefix") << "Table 3" << "Table" << "3";
        QTest::newRow("no prefix matches") << "VIP" << "Table" << "VIP";
        // "Salon" is not among the words removed without a prefix in these rows; it goes because
        // the caller gave it, and the given prefix is trimmed before it is matched.
        QTest::newRow("given prefix first") << QStringLiteral("Salon 7") << " Salon " << "7";
        QTest::newRow("takeaway") << QStringLiteral("سفري  5 ") << "" << "5";
        QTest::newRow("kurdish") << QStringLiteral("مێز 8") << "" << "8";
        QTest::newRow("table upper") << "TABLE 9" << "" << "9";
    }

    void tableDisplay()
    {
        QFETCH(QString, label);
        QFETCH(QString, prefix);
        QFETCH(QString, expected);
        QCOMPARE(PosReceiptFormat::tableDisplay(label, prefix), expected);
    }

    // Delivery takes its word from "service_takeaway"; the other services here, takeaway included,
    // take theirs from "table_prefix". A missing or blank label falls back to the built-in Arabic
    // word, and a usable one is trimmed.
    void tablePrefixForService_data()
    {
        QTest::addColumn<QString>("service");
        QTest::addColumn<Json>("labels");
        QTest::addColumn<QString>("expected");
        QTest::newRow("delivery no labels") << "Delivery" << Json() << QStringLiteral("سفري");
        QTest::newRow("delivery labels") << " DELIVERY " << Json{{"service_takeaway", " Paket "}} << "Paket";
        QTest::newRow("delivery blank label") << "delivery" << Json{{"service_takeaway", " "}} << QStringLiteral("سفري");
        QTest::newRow("dine in blank prefix") << "dine_in" << Json{{"table_prefix", "  "}} << QStringLiteral("طاولة");
        QTest::newRow("dine in prefix") << "dine_in" << Json{{"table_prefix", "Masa"}} << "Masa";
        QTest::newRow("takeaway uses table prefix") << "takeaway" << Json{{"table_prefix", "Table"}} << "Table";
        QTest::newRow("none") << "" << Json() << QStringLiteral("طاولة");
    }

    void tablePrefixForService()
    {
        QFETCH(QString, service);
        QFETCH(Json, labels);
        QFETCH(QString, expected);
        // A null Json in the row stands for having no labels at all and is passed as a null
        // pointer, which the function must accept.
        QCOMPARE(PosReceiptFormat::tablePrefixForService(service, labels.is_null() ? nullptr : &labels), expected);
    }

    // The third argument replaces the table fallback and the fourth the delivery one. Swapping
    // them would still compile, so both are checked.
    void tablePrefixFallbacksCanBeGiven()
    {
        QCOMPARE(PosReceiptFormat::tablePrefixForService("delivery", nullptr, "T", "D"), QStringLiteral("D"));
        QCOMPARE(PosReceiptFormat::tablePrefixForService("dine_in", nullptr, "T", "D"), QStringLiteral("T"));
    }

    // A line is dropped when its symbol or its label names the dinar, whatever its amount and even
    // without one. Labels are matched trimmed and in any case, in Latin, Arabic and Kurdish
    // spelling. Entries that are not objects are skipped.
    void foreignAmountLinesDropTheDinarRepeats()
    {
        const Json lines = Json::array({{{"symbol", "$"}, {"amount", 10}},
                                        {{"symbol", QStringLiteral("ع.د").toStdString()}, {"amount", 15000}},
                                        {{"label", " DINAR "}, {"amount", 1}},
                                        {{"label", QStringLiteral("دینار").toStdString()}, {"amount", 2}},
                                        {{"label", QStringLiteral("دينار").toStdString()}, {"amount", 3}},
                                        {{"label", "iqd"}},
                                        {{"symbol", "IQD"}},
                                        "not an object",
                                        {{"label", "Euro"}, {"symbol", "€"}, {"amount", 5}}});
        const QList<Json> kept = PosReceiptFormat::foreignAmountLines(lines);
        // The size comes first because a failure here returns before the indexing below, which
        // would otherwise reach past the end of a shorter list. The two survivors keep their
        // order.
        QCOMPARE(kept.size(), 2);
        QCOMPARE(kept[0], (Json{{"symbol", "$"}, {"amount", 10}}));
        QCOMPARE(kept[1]["label"], Json("Euro"));
        // A value that is not an array gives an empty list, not an error.
        QVERIFY(PosReceiptFormat::foreignAmountLines(Json::object()).isEmpty());
    }

    void cashierTableNotes_data()
    {
        QTest::addColumn<std::optional<QString>>("notes");
        // QFETCH needs the very type declared here, so the optional must be spelled the same way
        // in the test.
        QTest::addColumn<QString>("expected");
        QTest::newRow("absent") << std::optional<QString>() << "";
        // Four lines go in and one comes out: the two stamped lines go with their whole text, the
        // blank line goes, and the remark is trimmed.
        QTest::newRow("stamps, blanks and a remark")
            << std::optional<QString>(QStringLiteral("[2025-03-05 14:02] moved from T3\n   \n  بدون بصل  \n[2025-03-05 14:10] printed"))
            << QStringLiteral("بدون بصل");
        QTest::newRow("two remarks") << std::optional<QString>(QStringLiteral("a\n\nb ")) << "a\nb";
        // A stamp needs a two-digit month and, in the next row, ASCII digits. A near miss is
        // treated as a cashier's own words and kept with its brackets, so a remark is not lost.
        QTest::newRow("stamp-like but not") << std::optional<QString>(QStringLiteral("[2025-3-05 14:02] keep")) << "[2025-3-05 14:02] keep";
        QTest::newRow("arabic digits are not a stamp")
            << std::optional<QString>(QStringLiteral("[٢٠٢٥-03-05 14:02] keep")) << QStringLiteral("[٢٠٢٥-03-05 14:02] keep");
    }

    void cashierTableNotes()
    {
        QFETCH(std::optional<QString>, notes);
        QFETCH(QString, expected);
        QCOMPARE(PosReceiptFormat::cashierTableNotes(notes), expected);
    }

    // A note that is not blank shows on a final receipt regardless of the order notes setting; on
    // a draft the setting decides. A blank note never shows, even with the setting on.
    void showTableNoteOnReceipt_data()
    {
        QTest::addColumn<bool>("draft");
        QTest::addColumn<bool>("showOrderNotes");
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("expected");
        QTest::newRow("final, notes off") << false << false << "x" << true;
        QTest::newRow("bill, notes off") << true << false << "x" << false;
        QTest::newRow("bill, notes on") << true << true << "x" << true;
        QTest::newRow("blank") << false << true << "  " << false;
    }

    void showTableNoteOnReceipt()
    {
        QFETCH(bool, draft);
        QFETCH(bool, showOrderNotes);
        QFETCH(QString, note);
        QFETCH(bool, expected);
        QCOMPARE(PosReceiptFormat::showTableNoteOnReceipt(draft, showOrderNotes, note), expected);
    }

    // A time with its mark and a figure with its currency sign print on one line; other blanks
    // stay blanks (a text without a digit before a blank is left as it is).
    void keepRunsWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept");
        const QString nb(QChar(QChar::Nbsp));
        // Only the blank between the figure and its mark becomes a no-break space; the one after
        // the colon stays an ordinary blank where the line may break.
        QTest::newRow("time and mark") << QStringLiteral("طُبع: 9:07 م") << QStringLiteral("طُبع: 9:07") + nb + QStringLiteral("م");
        // The closing isolate stands between the last digit and the blank, so a check of just the
        // character before the blank would miss this time.
        QTest::newRow("time behind an isolate") << QStringLiteral("\u206611:30\u2069 PM") << QStringLiteral("\u206611:30\u2069") + nb + QStringLiteral("PM");
        QTest::newRow("figure and dinar") << QStringLiteral("12,500 د.ع") << QStringLiteral("12,500") + nb + QStringLiteral("د.ع");
        QTest::newRow("figure and code") << QStringLiteral("Total 3.5 USD") << QStringLiteral("Total 3.5") + nb + QStringLiteral("USD");
        QTest::newRow("Arabic-Indic figure and sign") << QStringLiteral("٣٠٠ $") << QStringLiteral("٣٠٠") + nb + QStringLiteral("$");
        // A digit before the blank is not enough: the word after it must be a time mark or a
        // currency, or quantities would be glued to their units.
        QTest::newRow("a number and a word") << QStringLiteral("شاي 3 كوب") << QStringLiteral("شاي 3 كوب");
        QTest::newRow("digits at the end") << QStringLiteral("Tea 250") << QStringLiteral("Tea 250");
        QTest::newRow("no digits") << QStringLiteral("كباب لحم") << QStringLiteral("كباب لحم");
    }

    void keepRunsWhole()
    {
        QFETCH(QString, text);
        QFETCH(QString, kept);
        QCOMPARE(PosReceiptFormat::keepRunsWhole(text), kept);
    }

    // Server text without the direction controls that would turn it round on paper: embeddings,
    // overrides and isolates without their partner. A closed isolate pair stays (a right-to-left
    // one takes its direction from its first letter); other invisible marks (a no-break space,
    // LRM, a joiner) and the JSON's keys stay.
    void serverTextWithoutDirectionControls_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("plain");
        QTest::newRow("override before a number") << QStringLiteral("\u202E12") << QStringLiteral("12");
        QTest::newRow("every embedding and override")
            << QStringLiteral("\u202Aa\u202Bb\u202Cc\u202Dd\u202Ee") << QStringLiteral("abcde");
        // The first closing mark has nothing open and goes. The later one closes the nearest
        // opener, U+2068, so that pair stays while U+2066 and U+2067 are left without a partner
        // and go.
        QTest::newRow("isolates without their partner")
            << QStringLiteral("\u2069\u2066a\u2067b\u2068c\u2069d") << QStringLiteral("ab\u2068c\u2069d");
        QTest::newRow("a closed pair around a bilingual header")
            << QStringLiteral("\u2066Velmora \u2068مطعم\u2069\u2069") << QStringLiteral("\u2066Velmora \u2068مطعم\u2069\u2069");
        QTest::newRow("an override inside a closed pair") << QStringLiteral("\u2066\u202E12\u2069") << QStringLiteral("\u206612\u2069");
        // The opener is exchanged, not removed: U+2067 becomes U+2068, which takes the direction
        // from the content, and the closing mark stays.
        QTest::newRow("a closed right-to-left pair") << QStringLiteral("\u20670770 555\u2069") << QStringLiteral("\u20680770 555\u2069");
        // Pairs are matched within one line, so a break between the two marks leaves both without
        // a partner.
        QTest::newRow("a pair across a line break") << QStringLiteral("\u2066a\nb\u2069") << QStringLiteral("a\nb");
        QTest::newRow("other marks stay") << QStringLiteral("a\u00A0b\u200Ec\u200Dd\u061Ce") << QStringLiteral("a\u00A0b\u200Ec\u200Dd\u061Ce");
        QTest::newRow("nothing but controls") << QStringLiteral("\u202E\u2069") << QString();
    }

    void serverTextWithoutDirectionControls()
    {
        QFETCH(QString, text);
        QFETCH(QString, plain);
        QCOMPARE(PosPrintServerText::plain(text), plain);
        // Puts the text in an array, in a nested object and in a key, next to a number and a
        // boolean, to show that the walk reaches nested strings and leaves other values alone.
        const Json value{{"a", Json::array({text.toStdString(), Json{{"b", text.toStdString()}}, 1.5})}, {text.toStdString(), true}};
        // Holds the rewritten copy when one is needed. The returned reference may point into it,
        // so it must live at least as long as that reference.
        std::optional<Json> held;
        const Json &out = PosPrintServerText::plain(value, held);
        if (text == plain) {
            // Addresses are compared, not contents: when nothing changes, the caller's own value
            // comes back and no copy is made.
            QCOMPARE(&out, &value);
            QVERIFY(!held);
            return;
        }
        QCOMPARE(&out, &*held);
        // The last key still carries the raw text, since only values are cleaned; a changed key
        // would break lookups by name.
        const Json expected{{"a", Json::array({plain.toStdString(), Json{{"b", plain.toStdString()}}, 1.5})}, {text.toStdString(), true}};
        QCOMPARE(out.dump(), expected.dump());
    }

    // The unit is held between -12 and 24, so -20 gives -12 and 30.5 gives 24. A missing entry, a
    // number written as text or a value that is not a map gives the default of 4; "6" is not
    // parsed.
    void spacingFromMap_data()
    {
        QTest::addColumn<Json>("map");
        QTest::addColumn<double>("unit");
        QTest::newRow("below the range") << Json{{"line_spacing", -20}} << -12.0;
        QTest::newRow("above the range") << Json{{"line_spacing", 30.5}} << 24.0;
        QTest::newRow("inside") << Json{{"line_spacing", 6}} << 6.0;
        QTest::newRow("text") << Json{{"line_spacing", "6"}} << 4.0;
        QTest::newRow("missing") << Json::object() << 4.0;
        QTest::newRow("not a map") << Json::array() << 4.0;
    }

    void spacingFromMap()
    {
        QFETCH(Json, map);
        QFETCH(double, unit);
        QCOMPARE(PosReceiptSpacing::fromMap(map).unit(), unit);
    }

    void spacingGaps()
    {
        // A negative unit is valid but can't make a gap of negative height, so heights stop at
        // zero. QCOMPARE's tolerance for doubles is relative and shrinks to nothing at 0.0, so the
        // result must be exactly zero.
        QCOMPARE(PosReceiptSpacing(-3).height(), 0.0);
        QCOMPARE(std::get<PosPdfGapSpec>(PosReceiptSpacing(-3).v()->spec()).size, QSizeF(0, 0));
        // The factor multiplies the unit: 5 times 2 gives a height of 10, with no width. std::get
        // throws if the element's spec is of another kind, so this checks the kind as well.
        QCOMPARE(std::get<PosPdfGapSpec>(PosReceiptSpacing(5).v(2)->spec()).size, QSizeF(0, 10));
        // NaN fails every ordered comparison and can slip through a plain minimum or maximum; here
        // it must end as zero and not reach the page layout.
        QCOMPARE(PosReceiptSpacing(5).height(std::numeric_limits<double>::quiet_NaN()), 0.0);
        // The small gap is half the unit and has the same floor at zero, as the next line shows.
        QCOMPARE(PosReceiptSpacing(5).xs(), 2.5);
        QCOMPARE(PosReceiptSpacing(-1).xs(), 0.0);
        QCOMPARE(PosReceiptSpacing().unit(), 4.0);
        PosReceiptLayout::Changes changes;
        changes.lineSpacingPt = 7.5;
        const PosReceiptLayout layout = PosReceiptLayout().copyWith(changes);
        // A spacing inside the range comes through from the layout unrounded, fraction included.
        QCOMPARE(PosReceiptSpacing::fromLayout(layout).unit(), 7.5);
    }
};

// The .moc include after this line is needed because the Q_OBJECT class is defined in a source
// file, not a header; without it the meta-object code would be missing at link time.
POS_TEST(TestReceiptFormat)

#include "test_receipt_format.moc"

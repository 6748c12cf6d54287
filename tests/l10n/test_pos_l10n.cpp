/*
 * Checks how interface texts are looked up by key and language, filled with values, and turned
 * into table names, and how locale codes map to locales and their properties. Expected texts are
 * literals, with each filled value wrapped by the same isolate helper, so a comparison covers the
 * invisible direction characters as well as the wording. Cases that differ only in data are
 * table-driven: a data slot lists named rows and the slot of the same base name runs once per row.
 * No state is shared between the tests, so they can run in any order.
 */
#include "l10n_fixtures.h"
#include "l10n/pos_l10n.h"
#include "l10n/pos_locale.h"
#include "support/test_metatypes.h"
#include "support/test_registry.h"

#include <QtTest>

class TestPosL10n : public QObject
{
    Q_OBJECT

    // A filled value as it stands in the text: in its directional isolate.
    static QString v(const char *utf8) { return PosBidi::isolate(QString::fromUtf8(utf8)); }

private slots:
    void translatesInTheChosenLanguage()
    {
        QCOMPARE(PosL10n(PosLocale::ku).t(s("common.cancel")), s("هەڵوەشاندنەوە"));
        QCOMPARE(PosL10n(PosLocale::tr).t(s("common.confirm")), s("Onayla"));
        // Without an argument the locale is Arabic, which the next line confirms through a real
        // text.
        QCOMPARE(PosL10n().locale(), PosLocale::ar);
        QCOMPARE(PosL10n().t(s("common.cancel")), s("إلغاء"));
    }

    // Codes the table does not know (a server error code, say) are shown unchanged.
    void unknownKeyIsShownAsItIs()
    {
        QCOMPARE(PosL10n(PosLocale::en).t(s("table.key_required")), s("table.key_required"));
        // A key that is not in the table still goes through filling: "x.{n}" with n = 3 gives "x."
        // and an isolated 3.
        QCOMPARE(PosL10n(PosLocale::fa).t(s("x.{n}"), {{s("n"), 3}}), s("x.") + v("3"));
    }

    // Column names and types must match the QFETCH calls in fillsPlaceholders, and each streamed
    // value must have exactly its column's type, hence the explicit PosL10nParams.
    void fillsPlaceholders_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<PosL10nParams>("params");
        QTest::addColumn<QString>("expected");

        QTest::newRow("every occurrence") << s("{n} + {n}") << PosL10nParams{{s("n"), 2}} << v("2") + s(" + ") + v("2");
        // The unfilled {b} stays as plain text, without an isolate around it.
        QTest::newRow("missing value stays") << s("{a} and {b}") << PosL10nParams{{s("a"), s("x")}} << v("x") + s(" and {b}");
        QTest::newRow("unused value ignored") << s("plain") << PosL10nParams{{s("a"), 1}} << s("plain");
        // A name given with an invalid QVariant counts as present and prints "null", unlike a name
        // that is not given at all.
        QTest::newRow("none is null") << s("v={v}") << PosL10nParams{{s("v"), QVariant()}} << s("v=") + v("null");
        // This variant is valid and holds a std::nullptr_t, so a check for an invalid QVariant
        // alone would not cover it.
        QTest::newRow("null pointer is null") << s("v={v}") << PosL10nParams{{s("v"), QVariant::fromValue(nullptr)}} << s("v=") + v("null");
        // The expected text is the bare brackets: an empty value must not leave a pair of
        // invisible isolate characters behind.
        QTest::newRow("empty text stays empty") << s("[{v}]") << PosL10nParams{{s("v"), s("")}} << s("[]");
        QTest::newRow("integer") << s("{n}") << PosL10nParams{{s("n"), 1500}} << v("1500");
        // The variant's type decides the form: the int 1500 above prints "1500", the double 1500.0
        // prints "1500.0".
        QTest::newRow("real keeps its point") << s("{n}") << PosL10nParams{{s("n"), 1500.0}} << v("1500.0");
        QTest::newRow("real without exponent") << s("{n}") << PosL10nParams{{s("n"), 1.0e20}} << v("100000000000000000000.0");
        QTest::newRow("fraction") << s("{n}") << PosL10nParams{{s("n"), 0.25}} << v("0.25");
        QTest::newRow("boolean") << s("{b}") << PosL10nParams{{s("b"), true}} << v("true");
        // One value after the other: a value that itself holds a later name is filled too.
        QTest::newRow("in the order given") << s("{a}/{b}") << PosL10nParams{{s("a"), s("{b}")}, {s("b"), s("B")}}
                                         << s("\u2066") + v("B") + s("\u2069/") + v("B");
        // Same text and values as the row above with the pairs swapped. {b} is filled first, while
        // the text holds it once; then {a} brings in a new "{b}" that is not visited again.
        // Parameters kept sorted by name could not tell these two rows apart.
        QTest::newRow("later order leaves it") << s("{a}/{b}") << PosL10nParams{{s("b"), s("B")}, {s("a"), s("{b}")}} << v("{b}") + s("/") + v("B");
    }

    void fillsPlaceholders()
    {
        QFETCH(QString, text);
        QFETCH(PosL10nParams, params);
        QFETCH(QString, expected);
        QCOMPARE(PosL10n::fill(text, params), expected);
    }

    void fillsTableTexts()
    {
        QCOMPARE(PosL10n(PosLocale::en).t(s("reports.dayOne"), {{s("date"), s("2026-03-01")}}), s("Day ") + v("2026-03-01"));
        QCOMPARE(PosL10n(PosLocale::en).t(s("update.remainingM"), {{s("m"), 7}}), s("Time left before lock: ") + v("7") + s("m"));
        QCOMPARE(PosL10n(PosLocale::tr).t(s("reports.dateRange"), {{s("from"), s("1")}, {s("to"), s("2")}}), v("1") + s(" — ") + v("2"));
        // The 1 before the symbol belongs to the table text, so it stands outside the isolates.
        // The integer rate gets no thousands separator.
        QCOMPARE(PosL10n(PosLocale::en).t(s("order.fxRateLine"), {{s("symbol"), s("$")}, {s("rate"), 1500}, {s("unit"), s("IQD")}}),
                 s("Rate: 1") + v("$") + s(" = ") + v("1500") + s(" ") + v("IQD"));
    }

    // Its Kurdish text has no placeholders: the values are dropped there and used elsewhere.
    void totalPaidLowInKurdishTakesNoValues()
    {
        // The amount is passed as text already grouped, and "5,000" must come out unchanged.
        const PosL10nParams values{{s("amount"), s("5,000")}, {s("unit"), s("IQD")}};
        QCOMPARE(PosL10n(PosLocale::ku).t(s("order.totalPaidLow"), values), s("کۆی پارەدان کەمترە"));
        QCOMPARE(PosL10n(PosLocale::en).t(s("order.totalPaidLow"), values), s("Total paid less than ") + v("5,000") + s(" ") + v("IQD"));
    }

    void marketVariant()
    {
        const PosL10n en(PosLocale::en);
        QCOMPARE(en.tMarket(s("printStations.empty")), en.t(s("printStations.empty.market")));
        // The comparison above holds for whatever wording the market row has; this one fixes the
        // wording.
        QCOMPARE(en.tMarket(s("printStations.empty")), s("No stations — add a print station"));
        QCOMPARE(en.tMarket(s("common.save")), en.t(s("common.save")));
        QCOMPARE(PosL10n(PosLocale::ar).tMarket(s("settings.kitchenVoids")), s("الأصناف المحذوفة"));
        // Values go into the market text, and into the plain text when there is no market row.
        QCOMPARE(en.tMarket(s("kitchenVoids.itemsDeleted"), {{s("n"), 4}}), v("4") + s(" deleted items"));
        QCOMPARE(en.tMarket(s("order.tableFallback"), {{s("label"), s("7")}}), s("Table ") + v("7"));
        // With neither a market row nor a plain one, the key comes back as asked for, without the
        // ".market" suffix.
        QCOMPARE(en.tMarket(s("no.such.key")), s("no.such.key"));
    }

    void tableDisplayName()
    {
        // Outer blanks are trimmed before the label is isolated: "  12 " gives an isolated "12".
        QCOMPARE(posTableDisplay(PosL10n(PosLocale::en), s("  12 ")), s("Table ") + v("12"));
        QCOMPARE(posTableDisplay(PosL10n(PosLocale::ar), s("12")), s("طاولة ") + v("12"));
        // Written out instead of using v, to pin that a label with an Arabic letter gets the
        // first-strong isolate U+2068 even in an English text.
        QCOMPARE(posTableDisplay(PosL10n(PosLocale::en), s("ب 3")), s("Table ") + s("\u2068ب 3\u2069"));
        // A blank label leaves the word alone, with no trailing space and no empty isolate.
        QCOMPARE(posTableDisplay(PosL10n(PosLocale::en), s("   ")), s("Table"));
        QCOMPARE(posTableDisplay(PosL10n(PosLocale::ku), QString()), s("مێز"));
    }

    // The label for a text that says "table" itself: the word in front, in any language, goes.
    void tableLabelWithoutWord_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("expected");
        QTest::newRow("bare number") << s(" 6 ") << s("6");
        QTest::newRow("arabic") << s("طاولة 6") << s("6");
        QTest::newRow("english") << s("Table 6") << s("6");
        QTest::newRow("english, lower case") << s("table 6") << s("6");
        QTest::newRow("turkish") << s("Masa 6") << s("6");
        QTest::newRow("kurdish") << s("مێز 6") << s("6");
        // The Persian digit is kept as typed, not converted to 6.
        QTest::newRow("persian") << s("میز ۶") << s("۶");
        QTest::newRow("with a sign") << s("Table #12") << s("12");
        // The displayed name carries isolate characters around the 6; they have to go along with
        // the word.
        QTest::newRow("as this terminal displays it") << posTableDisplay(PosL10n(PosLocale::ar), s("6")) << s("6");
        // Two words are removed here: "Table" added for display, then "Masa" from the label inside
        // the isolate.
        QTest::newRow("displayed, holding the word") << posTableDisplay(PosL10n(PosLocale::en), s("Masa 6")) << s("6");
        QTest::newRow("a name of its own") << s("Garden terrace 25") << s("Garden terrace 25");
        // "Tablet" starts with the letters of "Table", so matching a bare prefix would wrongly cut
        // it.
        QTest::newRow("a word that begins alike") << s("Tablet 2") << s("Tablet 2");
        // Removing the word here would leave an empty label, so it stays.
        QTest::newRow("the word alone") << s("Table") << s("Table");
        QTest::newRow("empty") << QString() << QString();
    }
    void tableLabelWithoutWord()
    {
        QFETCH(QString, label);
        QFETCH(QString, expected);
        QCOMPARE(posTableLabelWithoutWord(label), expected);
    }

    void localeCodes_data()
    {
        QTest::addColumn<PosLocale>("locale");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("nativeName");
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<QString>("material");

        QTest::newRow("ar") << PosLocale::ar << s("ar") << s("العربية") << true << s("ar");
        // Kurdish is the one row whose material locale differs from its code: it uses "ar".
        QTest::newRow("ku") << PosLocale::ku << s("ku") << s("کوردی") << true << s("ar");
        QTest::newRow("fa") << PosLocale::fa << s("fa") << s("فارسی") << true << s("fa");
        QTest::newRow("en") << PosLocale::en << s("en") << s("English") << false << s("en");
        QTest::newRow("tr") << PosLocale::tr << s("tr") << s("Türkçe") << false << s("tr");
    }

    void localeCodes()
    {
        QFETCH(PosLocale, locale);
        QFETCH(QString, code);
        QFETCH(QString, nativeName);
        QFETCH(bool, rightToLeft);
        QFETCH(QString, material);

        QCOMPARE(PosLocales::code(locale), code);
        QCOMPARE(PosLocales::nativeName(locale), nativeName);
        QCOMPARE(PosLocales::isRightToLeft(locale), rightToLeft);
        QCOMPARE(PosLocales::textDirection(locale), rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        QCOMPARE(PosLocales::materialLocale(locale), material);
        // The toolkit locale equals the code in every row, Kurdish included, so it must not be
        // swapped with the material locale.
        QCOMPARE(PosLocales::toolkitLocale(locale), code);
        // Closes the round trip: the code of each locale leads back to that locale.
        QCOMPARE(PosLocales::fromCode(code), locale);
    }

    void fromCode_data()
    {
        // The optional separates "no code" from an empty one; both end at Arabic, as do blank and
        // unknown codes.
        QTest::addColumn<std::optional<QString>>("code");
        QTest::addColumn<PosLocale>("locale");

        QTest::newRow("none") << std::optional<QString>() << PosLocale::ar;
        QTest::newRow("empty") << std::optional<QString>(s("")) << PosLocale::ar;
        QTest::newRow("blank") << std::optional<QString>(s("   ")) << PosLocale::ar;
        QTest::newRow("capitals and blanks") << std::optional<QString>(s("  TR ")) << PosLocale::tr;
        QTest::newRow("mixed case") << std::optional<QString>(s("Ku")) << PosLocale::ku;
        QTest::newRow("unknown") << std::optional<QString>(s("de")) << PosLocale::ar;
        // The code is compared whole: "en_US" is not cut down to "en" and falls back to Arabic.
        QTest::newRow("region suffix") << std::optional<QString>(s("en_US")) << PosLocale::ar;
    }

    void fromCode()
    {
        QFETCH(std::optional<QString>, code);
        QFETCH(PosLocale, locale);
        QCOMPARE(PosLocales::fromCode(code), locale);
    }
};

// Q_OBJECT in a .cpp file needs the moc output included after the class, as the next line does;
// without it the meta-object code is missing at link time.
POS_TEST(TestPosL10n)
#include "test_pos_l10n.moc"

/*
 * Pins down how JSON values and text become numbers, ids, counts, flags and text. Most tests are
 * tables: a function ending in _data adds typed columns and rows, and Qt Test runs its namesake
 * once per row, which fetches the columns by name. An empty optional means no value, while a
 * refusal is a thrown PosJsonTypeError, which errorText turns into text so that it can be compared
 * as a flag. Reader tests wrap the value under the key v and put it to tolerant and strict
 * readers, then some put the same value to the free PosJson functions.
 */
#include "core/pos_json_reader.h"
#include "core/pos_json_type_error.h"
#include "support/test_metatypes.h"
#include "support/test_registry.h"

#include <QtTest>

#include <cmath>
#include <limits>

using OptDouble = std::optional<double>;
using OptInt = std::optional<qint64>;
using OptText = std::optional<QString>;

namespace {

// Going through the parser lets a row have the number kind the parser picks. 18446744073709551615
// stays an unsigned integer, while 99999999999999999999 fits no 64-bit type and becomes a real.
Json parse(const char *text)
{
    return Json::parse(text);
}

// An empty result means that f raised no type error, so callers read isEmpty() as "not refused".
// Whatever f reads is thrown away, which is why the tests read a second time to compare the value.
// Exceptions of another type are not caught here.
QString errorText(const std::function<void()> &f)
{
    try {
        f();
    } catch (const PosJsonTypeError &e) {
        return e.message();
    }
    return {};
}

} // namespace

// Qt Test pairs a table with its test by name alone, so the two have to be renamed together, and a
// column name has to match the variable name in QFETCH.
class TestPosJsonReader : public QObject
{
    Q_OBJECT

private slots:
    void numberText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // The point keeps a real apart from an integer once both are text: 1500.0 gives "1500.0"
        // here, and the integer 1500 gives "1500" in integerText.
        QTest::newRow("whole real keeps a point") << 1500.0 << "1500.0";
        QTest::newRow("fraction") << 0.1 << "0.1";
        QTest::newRow("two decimals") << 617.25 << "617.25";
        QTest::newRow("negative") << -250.0 << "-250.0";
        // Digits are written out in full: 1e21 is a 1 with 21 zeros before the point, and 1e-7 has
        // six zeros between the point and its 1.
        QTest::newRow("large, no exponent") << 1e21 << "1000000000000000000000.0";
        QTest::newRow("small, no exponent") << 1e-7 << "0.0000001";
        // The test compares text, so a stray minus sign would show here, although -0.0 and 0.0 are
        // equal as doubles.
        QTest::newRow("negative zero has no sign") << -0.0 << "0.0";
        // JSON has no number for NaN or infinity, so the answer is empty text instead of a word
        // that a JSON parser would reject.
        QTest::newRow("not a number") << std::nan("") << "";
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "";
    }
    void numberText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(PosJson::numberText(value), text);
    }

    void integerText()
    {
        // The qint64 type of the argument selects the form without a point, and the value never
        // has to pass through a double.
        QCOMPARE(PosJson::numberText(qint64(1500)), QStringLiteral("1500"));
        QCOMPARE(PosJson::numberText(qint64(-7)), QStringLiteral("-7"));
    }

    void parseDecimal_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<OptDouble>("value");
        QTest::newRow("integer") << "12" << OptDouble(12);
        // Blanks around the number are dropped, tabs included.
        QTest::newRow("trimmed") << " 3.5\t" << OptDouble(3.5);
        QTest::newRow("plus") << "+2" << OptDouble(2);
        QTest::newRow("minus") << "-2.25" << OptDouble(-2.25);
        QTest::newRow("exponent") << "1e3" << OptDouble(1000);
        QTest::newRow("leading point") << ".5" << OptDouble(0.5);
        QTest::newRow("trailing point") << "5." << OptDouble(5);
        QTest::newRow("empty") << "" << OptDouble();
        QTest::newRow("blank") << "   " << OptDouble();
        QTest::newRow("word") << "abc" << OptDouble();
        QTest::newRow("trailing junk") << "12abc" << OptDouble();
        // The comma is refused by this function, but a quantity takes it: the same "1,5" reads 1.5
        // in quantitiesAndIds.
        QTest::newRow("comma") << "1,5" << OptDouble();
        // The C function strtod would read 0x10 as 16 and would take the NaN and infinity
        // spellings too. These rows hold the parser to plain decimal notation.
        QTest::newRow("hex") << "0x10" << OptDouble();
        QTest::newRow("NaN") << "NaN" << OptDouble();
        QTest::newRow("nan") << "nan" << OptDouble();
        QTest::newRow("inf") << "inf" << OptDouble();
        QTest::newRow("Infinity") << "-Infinity" << OptDouble();
        // The largest double is about 1.8e308. Both 1e400 and 400 nines lie beyond it, the second
        // with no exponent to give it away, and the answer is no value, not infinity.
        QTest::newRow("overflows to infinity") << "1e400" << OptDouble();
        QTest::newRow("many digits beyond a double") << QString(400, u'9') << OptDouble();
        // Below the smallest double: 0, as the JSON number of the same text reads.
        QTest::newRow("underflows to zero") << "1e-400" << OptDouble(0);
        QTest::newRow("negative, underflows to zero") << "-1e-400" << OptDouble(0);
        // This is 1e-401 written without an exponent, so a check that looks only at the exponent
        // would miss the underflow.
        QTest::newRow("small by its zeros") << QStringLiteral("0.") + QString(400, u'0') + QStringLiteral("1") << OptDouble(0);
        // Digits and exponent count together: 123e-330 is 1.23e-328, still under the smallest
        // double.
        QTest::newRow("large digits, small exponent") << "123e-330" << OptDouble(0);
        // The lowest positive double must come back as itself and not be taken for an underflow.
        QTest::newRow("smallest double") << "4.9e-324" << OptDouble(4.9e-324);
        QTest::newRow("only a sign") << "-" << OptDouble();
        QTest::newRow("only a point") << "." << OptDouble();
        QTest::newRow("exponent without digits") << "1e" << OptDouble();
        QTest::newRow("Arabic-Indic digits") << QStringLiteral("\u0661\u0662") << OptDouble();
    }
    void parseDecimal()
    {
        QFETCH(QString, text);
        QFETCH(OptDouble, value);
        // Optionals compare their contents with ==, so the match is exact, without the tolerance
        // QCOMPARE allows plain doubles. A result of -0.0 would still pass for 0.
        QCOMPARE(PosJson::parseDecimal(text), value);
    }

    void parseInteger_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<OptInt>("value");
        QTest::newRow("plain") << "12" << OptInt(12);
        QTest::newRow("trimmed") << " 12 " << OptInt(12);
        QTest::newRow("plus") << "+7" << OptInt(7);
        QTest::newRow("minus") << "-7" << OptInt(-7);
        // The form of the text decides, not its value: 12.0 and 1e3 are whole numbers, but a point
        // or an exponent makes them no integer text.
        QTest::newRow("real text") << "12.0" << OptInt();
        QTest::newRow("exponent") << "1e3" << OptInt();
        QTest::newRow("empty") << "" << OptInt();
        QTest::newRow("only a sign") << "-" << OptInt();
        QTest::newRow("largest") << "9223372036854775807" << OptInt(std::numeric_limits<qint64>::max());
        // The lowest value has a magnitude one above the largest, so reading the digits as a
        // positive qint64 and negating afterwards would lose this row.
        QTest::newRow("lowest") << "-9223372036854775808" << OptInt(std::numeric_limits<qint64>::min());
        // One past the largest value gives nothing; it neither wraps round to the lowest nor stops
        // at the largest.
        QTest::newRow("above the range") << "9223372036854775808" << OptInt();
        QTest::newRow("far above the range") << "99999999999999999999999" << OptInt();
        QTest::newRow("Arabic-Indic digits") << QStringLiteral("\u0661\u0662") << OptInt();
    }
    void parseInteger()
    {
        QFETCH(QString, text);
        QFETCH(OptInt, value);
        QCOMPARE(PosJson::parseInteger(text), value);
    }

    void wholeNumberValue_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<OptInt>("whole");
        QTest::newRow("integer") << Json(7) << OptInt(7);
        // The fraction is cut toward zero: 7.9 gives 7 and -7.9 gives -7, where rounding down
        // would give -8. The id rule is stricter and refuses such reals.
        QTest::newRow("real truncated") << Json(7.9) << OptInt(7);
        QTest::newRow("negative real toward zero") << Json(-7.9) << OptInt(-7);
        // An integer has to stay an integer on the way. As a double, 2^63 - 1 rounds to 2^63,
        // which is out of range.
        QTest::newRow("largest integer") << Json(std::numeric_limits<qint64>::max())
                                         << OptInt(std::numeric_limits<qint64>::max());
        // The parser holds this as unsigned 2^64 - 1, and a plain cast to qint64 would turn it
        // into -1.
        QTest::newRow("unsigned above the range") << parse("18446744073709551615") << OptInt();
        QTest::newRow("huge integer read as real") << parse("99999999999999999999") << OptInt();
        QTest::newRow("huge negative") << parse("-99999999999999999999") << OptInt();
        // The value is 2^63 exactly, which is also what the largest qint64 becomes as a double. A
        // check of "not above the largest", made in doubles, would let it through to a cast whose
        // result is undefined.
        QTest::newRow("real just above the range") << Json(9223372036854775808.0) << OptInt();
        QTest::newRow("infinity") << Json(std::numeric_limits<double>::infinity()) << OptInt();
        QTest::newRow("not a number") << Json(std::nan("")) << OptInt();
        // Text is not a number for this function, even when it holds digits;
        // wholeNumberOrIntegerText is the one that takes it.
        QTest::newRow("text") << Json("7") << OptInt();
        QTest::newRow("boolean") << Json(true) << OptInt();
    }
    void wholeNumberValue()
    {
        QFETCH(Json, value);
        QFETCH(OptInt, whole);
        QCOMPARE(PosJson::wholeNumberValue(value), whole);
    }

    void textOf_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<OptText>("text");
        QTest::newRow("text") << Json("Window seat") << OptText("Window seat");
        QTest::newRow("Arabic text") << Json("د.ع") << OptText(QStringLiteral("د.ع"));
        QTest::newRow("integer") << Json(5) << OptText("5");
        // Parsed from text so that the value is a real, whose text keeps the point.
        QTest::newRow("whole real") << parse("1500.0") << OptText("1500.0");
        QTest::newRow("real") << Json(3.25) << OptText("3.25");
        QTest::newRow("boolean") << Json(false) << OptText("false");
        QTest::newRow("null") << Json() << OptText();
        // A number with no JSON form has no text either, so infinity reads like null and not as an
        // empty string.
        QTest::newRow("infinity") << Json(std::numeric_limits<double>::infinity()) << OptText();
        // An object comes back as compact JSON with its keys in the order given, b before a;
        // sorted keys would fail this row.
        QTest::newRow("object") << parse(R"({"b":1,"a":[true]})") << OptText(R"({"b":1,"a":[true]})");
    }
    void textOf()
    {
        QFETCH(Json, value);
        QFETCH(OptText, text);
        QCOMPARE(PosJson::textOf(value), text);
    }

    void flags_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<bool>("isTrue");
        // isTrue takes the JSON boolean alone, whereas isFlag also takes 1, 1.0 and the texts "1"
        // and "true".
        QTest::addColumn<bool>("isFlag");
        QTest::newRow("true") << Json(true) << true << true;
        QTest::newRow("false") << Json(false) << false << false;
        QTest::newRow("1") << Json(1) << false << true;
        QTest::newRow("1.0") << Json(1.0) << false << true;
        QTest::newRow("text 1") << Json("1") << false << true;
        QTest::newRow("text true") << Json("true") << false << true;
        QTest::newRow("0") << Json(0) << false << false;
        QTest::newRow("2") << Json(2) << false << false;
        // Flag text is matched exactly, with no trimming and no change of case, so "yes", "TRUE"
        // and " 1" are not flags. Any number other than 1 is none either, as the row for 2 shows.
        QTest::newRow("yes") << Json("yes") << false << false;
        QTest::newRow("TRUE") << Json("TRUE") << false << false;
        QTest::newRow("blank 1") << Json(" 1") << false << false;
        QTest::newRow("null") << Json() << false << false;
        QTest::newRow("array") << parse("[true]") << false << false;
    }
    void flags()
    {
        QFETCH(Json, value);
        QFETCH(bool, isTrue);
        QFETCH(bool, isFlag);
        QCOMPARE(PosJson::isTrue(value), isTrue);
        QCOMPARE(PosJson::isFlag(value), isFlag);
    }

    // The tolerant reader gives the default for every wrong kind; the strict one raises a type
    // error naming the key, except for missing and null values.
    void modes_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("strictFails");
        QTest::addColumn<OptDouble>("number");
        QTest::addColumn<OptInt>("whole");
        QTest::newRow("missing") << "{}" << false << OptDouble() << OptInt();
        QTest::newRow("null") << R"({"v":null})" << false << OptDouble() << OptInt();
        QTest::newRow("integer") << R"({"v":12})" << false << OptDouble(12) << OptInt(12);
        // The two reads part on a fraction: number keeps 2.9 and wholeNumber cuts it to 2.
        QTest::newRow("real") << R"({"v":2.9})" << false << OptDouble(2.9) << OptInt(2);
        // Being strict is about the kind of value, not its range. 1e300 is a number, so
        // wholeNumber gives nothing and raises no error, whereas id refuses the same value.
        QTest::newRow("huge real") << R"({"v":1e300})" << false << OptDouble(1e300) << OptInt();
        QTest::newRow("numeric text") << R"({"v":"12"})" << true << OptDouble() << OptInt();
        QTest::newRow("boolean") << R"({"v":true})" << true << OptDouble() << OptInt();
        QTest::newRow("array") << R"({"v":[1]})" << true << OptDouble() << OptInt();
        QTest::newRow("object") << R"({"v":{"a":1}})" << true << OptDouble() << OptInt();
    }
    void modes()
    {
        QFETCH(QString, json);
        QFETCH(bool, strictFails);
        QFETCH(OptDouble, number);
        QFETCH(OptInt, whole);
        const Json object = Json::parse(json.toStdString());
        const auto tolerant = PosJsonReader::tolerant(object);
        QCOMPARE(tolerant.number("v"), number);
        QCOMPARE(tolerant.wholeNumber("v"), whole);
        // With a default the result is a plain double. No row holds -1, so getting -1.0 back shows
        // that the default was used.
        QCOMPARE(tolerant.number("v", -1.0), number.value_or(-1.0));

        const auto strict = PosJsonReader::strict(object);
        const QString numberError = errorText([&] { strict.number("v"); });
        const QString wholeError = errorText([&] { strict.wholeNumber("v"); });
        QCOMPARE(!numberError.isEmpty(), strictFails);
        QCOMPARE(!wholeError.isEmpty(), strictFails);
        // The strict value is read again only where no error is expected, since a throw outside
        // errorText would leave the test function.
        if (strictFails)
            QVERIFY2(numberError.contains(QLatin1String("\"v\"")), qPrintable(numberError));
        else
            QCOMPARE(strict.number("v"), number);
    }

    void numericTextOnlyWhenAccepted_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<OptDouble>("number");
        QTest::addColumn<OptInt>("whole");
        QTest::newRow("integer text") << "3" << OptDouble(3) << OptInt(3);
        // Text is held to integer form, so "3.0" is a number but no whole number, although a JSON
        // real such as 2.9 would be cut to 2.
        QTest::newRow("real text") << "3.0" << OptDouble(3) << OptInt();
        QTest::newRow("blanks") << " 12 " << OptDouble(12) << OptInt(12);
        QTest::newRow("word") << "three" << OptDouble() << OptInt();
        QTest::newRow("NaN") << "NaN" << OptDouble() << OptInt();
        QTest::newRow("huge") << "1e400" << OptDouble() << OptInt();
        // The number is 10^20 - 1. The doubles near it lie 16384 apart, so it reads as 1e20, while
        // qint64 cannot hold it at all.
        QTest::newRow("integer beyond 64 bits") << "99999999999999999999" << OptDouble(1e20) << OptInt();
    }
    void numericTextOnlyWhenAccepted()
    {
        QFETCH(QString, text);
        QFETCH(OptDouble, number);
        QFETCH(OptInt, whole);
        const Json object{{"v", text.toStdString()}};
        const auto plain = PosJsonReader::tolerant(object);
        // Without numeric text a string gives nothing, even when it is "3"; the readers made from
        // the same object below differ only in that setting.
        QCOMPARE(plain.number("v"), OptDouble());
        QCOMPARE(plain.wholeNumber("v"), OptInt());
        const auto numeric = plain.withNumericText();
        QCOMPARE(numeric.number("v"), number);
        QCOMPARE(numeric.wholeNumber("v"), whole);
        // Strict with numeric text: unparsable text is still the wrong kind.
        const auto strictNumeric = PosJsonReader::strict(object).withNumericText();
        QCOMPARE(errorText([&] { strictNumeric.number("v"); }).isEmpty(), number.has_value());
    }

    // Quantities and ids: each read by one rule, alike in either mode and from a reader with or
    // without numeric text. A present value the rule does not take is an unreadable answer in
    // either mode, never none (two lines of id 0) nor the caller's default (1 of something).
    void quantitiesAndIds_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<OptDouble>("quantity");
        // The refused flags keep two empty outcomes apart: null has no value and no error, while
        // 1e19 raises one. In a refused row the optional beside the flag is not compared.
        QTest::addColumn<bool>("quantityRefused");
        QTest::addColumn<OptInt>("id");
        QTest::addColumn<bool>("idRefused");
        QTest::newRow("integer") << "3" << OptDouble(3) << false << OptInt(3) << false;
        QTest::newRow("text") << "\"3\"" << OptDouble(3) << false << OptInt(3) << false;
        // Up to 2^53 the whole numbers each have a double of their own, and a quantity may go that
        // far, the bound included.
        QTest::newRow("2^53") << "9007199254740992" << OptDouble(9007199254740992.0) << false
                              << OptInt(9007199254740992) << false;
        // 2^53 + 2 is used because 2^53 + 1 would round to 2^53 as a double and pass. A double
        // holds this value exactly, so the refusal comes from the bound and not from lost digits.
        // An id may use the full 64-bit range.
        QTest::newRow("2^53 + 2") << "9007199254740994" << OptDouble() << true << OptInt(9007199254740994) << false;
        QTest::newRow("-2^63") << "-9223372036854775808" << OptDouble() << true << OptInt(std::numeric_limits<qint64>::min())
                               << false;
        QTest::newRow("2^64 - 1") << "18446744073709551615" << OptDouble() << true << OptInt() << true;
        QTest::newRow("1e19") << "1e19" << OptDouble() << true << OptInt() << true;
        QTest::newRow("1e300") << "1e300" << OptDouble() << true << OptInt() << true;
        QTest::newRow("text 1e20") << "\"1e20\"" << OptDouble() << true << OptInt() << true;
        // null counts as no value, so no reader raises an error for it.
        QTest::newRow("null") << "null" << OptDouble() << false << OptInt() << false;
        // Integer text outside 64 bits is refused as the same number is, never none (two lines of id 0).
        QTest::newRow("text 2^64") << "\"18446744073709551616\"" << OptDouble() << true << OptInt() << true;
        QTest::newRow("text 10^20 - 1") << "\" 99999999999999999999 \"" << OptDouble() << true << OptInt() << true;
        QTest::newRow("text below -2^63") << "\"-9223372036854775809\"" << OptDouble() << true << OptInt() << true;
        // Together with the row before, this marks the lower edge of an id: -2^63 is read and one
        // less is refused.
        QTest::newRow("text -2^63") << "\"-9223372036854775808\"" << OptDouble() << true << OptInt(std::numeric_limits<qint64>::min())
                                   << false;
        // A decimal beyond a double is a number no till holds, as 1e300 is; no quantity of 1.
        QTest::newRow("text 1e400") << "\"1e400\"" << OptDouble() << true << OptInt() << true;
        QTest::newRow("text -1e400") << "\"-1e400\"" << OptDouble() << true << OptInt() << true;
        // Below the smallest double the number reads 0, and so does its text.
        QTest::newRow("1e-400") << "1e-400" << OptDouble(0) << false << OptInt(0) << false;
        // As a JSON number this underflows to 0 and is a whole id, but as text its exponent rules
        // it out as integer text.
        QTest::newRow("text 1e-400") << "\"1e-400\"" << OptDouble(0) << false << OptInt() << true;
        // An id is integer text: leading zeros and a sign read as the number does.
        QTest::newRow("text 007") << "\"007\"" << OptDouble(7) << false << OptInt(7) << false;
        QTest::newRow("text +5") << "\"+5\"" << OptDouble(5) << false << OptInt(5) << false;
        QTest::newRow("text -1") << "\"-1\"" << OptDouble(-1) << false << OptInt(-1) << false;
        // A JSON real may be an id as long as it is whole; the text "5.0" further down may not.
        QTest::newRow("5.0") << "5.0" << OptDouble(5) << false << OptInt(5) << false;
        // A real that is not whole is a quantity, never an id: cut, 5.5 would name line 5.
        QTest::newRow("5.5") << "5.5" << OptDouble(5.5) << false << OptInt() << true;
        QTest::newRow("7.9") << "7.9" << OptDouble(7.9) << false << OptInt() << true;
        QTest::newRow("-2.7") << "-2.7" << OptDouble(-2.7) << false << OptInt() << true;
        // Between the two bounds: 10^18 is above 2^53, so it is no quantity, but it is whole and
        // below 2^63, so it is an id.
        QTest::newRow("1e18") << "1e18" << OptDouble() << true << OptInt(1000000000000000000LL) << false;
        // Ids in exponent or decimal text are no integer text, whatever their value.
        QTest::newRow("text 1e19") << "\"1e19\"" << OptDouble() << true << OptInt() << true;
        QTest::newRow("text 2^64 with a point") << "\"18446744073709551616.0\"" << OptDouble() << true << OptInt() << true;
        QTest::newRow("text 5.0") << "\"5.0\"" << OptDouble(5) << false << OptInt() << true;
        QTest::newRow("text 5e0") << "\"5e0\"" << OptDouble(5) << false << OptInt() << true;
        QTest::newRow("real text") << "\" 2.50 \"" << OptDouble(2.5) << false << OptInt() << true;
        // Digits of any script are digits in a quantity; an id is ASCII integer text only.
        QTest::newRow("Arabic-Indic three") << "\"\u0663\"" << OptDouble(3) << false << OptInt() << true;
        QTest::newRow("Persian three") << "\"\u06F3\"" << OptDouble(3) << false << OptInt() << true;
        QTest::newRow("full-width five") << "\"\uFF15\"" << OptDouble(5) << false << OptInt() << true;
        QTest::newRow("Arabic-Indic twelve") << "\"\u0661\u0662\"" << OptDouble(12) << false << OptInt() << true;
        // The Arabic decimal separator and the comma are the point, as the quantity pad takes them.
        QTest::newRow("Arabic one and a half") << "\"\u0661\u066B\u0665\"" << OptDouble(1.5) << false << OptInt() << true;
        QTest::newRow("comma") << "\"1,5\"" << OptDouble(1.5) << false << OptInt() << true;
        // One separator at most: "1,5" is 1.5, but a second comma leaves no single reading.
        QTest::newRow("two commas") << "\"1,5,0\"" << OptDouble() << true << OptInt() << true;
        // The thousands sign is not dropped or taken as a point, so the text is read neither as
        // 3000 nor as 3.
        QTest::newRow("Arabic thousands sign") << "\"\u0663\u066C\u0660\u0660\u0660\"" << OptDouble() << true << OptInt() << true;
        // Unicode gives this character a digit value but does not class it as a decimal digit, so
        // a looser digit test would read it as 2.
        QTest::newRow("superscript two") << "\"\u00B2\"" << OptDouble() << true << OptInt() << true;
        // Text that is no number, and other kinds, are neither.
        QTest::newRow("unit") << "\"12kg\"" << OptDouble() << true << OptInt() << true;
        QTest::newRow("word") << "\"abc\"" << OptDouble() << true << OptInt() << true;
        QTest::newRow("text NaN") << "\"NaN\"" << OptDouble() << true << OptInt() << true;
        QTest::newRow("text Infinity") << "\"Infinity\"" << OptDouble() << true << OptInt() << true;
        QTest::newRow("text 0x10") << "\"0x10\"" << OptDouble() << true << OptInt() << true;
        // Empty text is a present value of no use, unlike null, and is therefore refused.
        QTest::newRow("empty text") << "\"\"" << OptDouble() << true << OptInt() << true;
        QTest::newRow("boolean") << "true" << OptDouble() << true << OptInt() << true;
        QTest::newRow("array") << "[3]" << OptDouble() << true << OptInt() << true;
    }
    void quantitiesAndIds()
    {
        QFETCH(QString, json);
        QFETCH(OptDouble, quantity);
        QFETCH(bool, quantityRefused);
        QFETCH(OptInt, id);
        QFETCH(bool, idRefused);
        // The row text goes in as raw JSON, so text rows bring their own quotes: "\"3\"" makes
        // {"v":"3"}, and 3 without them makes {"v":3}.
        const Json object = Json::parse("{\"v\":" + json.toStdString() + "}");
        // Both modes, with and without numeric text, have to agree on every row.
        for (const PosJsonReader &reader : {PosJsonReader::tolerant(object), PosJsonReader::strict(object),
                                            PosJsonReader::tolerant(object).withNumericText(),
                                            PosJsonReader::strict(object).withNumericText()}) {
            QCOMPARE(!errorText([&] { reader.quantity("v"); }).isEmpty(), quantityRefused);
            if (!quantityRefused)
                QCOMPARE(reader.quantity("v"), quantity);
            QCOMPARE(!errorText([&] { reader.id("v"); }).isEmpty(), idRefused);
            if (!idRefused)
                QCOMPARE(reader.id("v"), id);
        }
        // The rules themselves, for readers of values that are not under a key.
        QCOMPARE(PosJson::quantityValue(object["v"]), quantityRefused || object["v"].is_null() ? OptDouble() : quantity);
        QCOMPARE(PosJson::wholeNumberOrIntegerText(object["v"]), idRefused ? OptInt() : id);
    }

    // An amount beyond what any restaurant is owed is refused in either mode, as on a receipt.
    void amounts_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<OptDouble>("amount");
        QTest::addColumn<bool>("refused");
        // The bound of 10^15 is itself allowed, on either side of zero, and is lower than the 2^53
        // of a quantity.
        QTest::newRow("10^15") << "1e15" << OptDouble(1e15) << false;
        QTest::newRow("-10^15") << "-1000000000000000" << OptDouble(-1e15) << false;
        QTest::newRow("text 12500.00") << "\"12500.00\"" << OptDouble(12500) << false;
        // Doubles near 10^15 lie 0.125 apart, so .2 becomes .25 and the value stays above the
        // bound; a much smaller excess would round back onto it.
        QTest::newRow("just beyond") << "1000000000000000.2" << OptDouble() << true;
        QTest::newRow("9.3e18") << "9.3e18" << OptDouble() << true;
        QTest::newRow("text 1e30") << "\"1e30\"" << OptDouble() << true;
        QTest::newRow("2^63 - 1") << "9223372036854775807" << OptDouble() << true;
        QTest::newRow("missing") << "null" << OptDouble() << false;
    }
    void amounts()
    {
        QFETCH(QString, json);
        QFETCH(OptDouble, amount);
        QFETCH(bool, refused);
        const Json object = Json::parse("{\"v\":" + json.toStdString() + "}");
        // Only readers that accept numeric text are tried, as some rows hold their amount as text.
        for (const PosJsonReader &reader : {PosJsonReader::tolerant(object).withNumericText(),
                                            PosJsonReader::strict(object).withNumericText()}) {
            QCOMPARE(!errorText([&] { reader.amount("v"); }).isEmpty(), refused);
            if (!refused)
                QCOMPARE(reader.amount("v"), amount);
        }
    }

    // A count (items on a table) is a whole number from 0 up to 2^53, as an id reads; anything
    // else is refused in either mode, never shown as 0 or cut.
    void counts_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<OptInt>("count");
        QTest::addColumn<bool>("refused");
        QTest::newRow("3") << "3" << OptInt(3) << false;
        QTest::newRow("0") << "0" << OptInt(0) << false;
        QTest::newRow("text 3") << "\"3\"" << OptInt(3) << false;
        // Here a count is more lenient than an id: the text "3.0" is taken as 3, while id refuses
        // the same text.
        QTest::newRow("text 3.0") << "\"3.0\"" << OptInt(3) << false;
        QTest::newRow("text 2.5") << "\"2.5\"" << OptInt() << true;
        QTest::newRow("3.0") << "3.0" << OptInt(3) << false;
        QTest::newRow("2^53") << "9007199254740992" << OptInt(9007199254740992) << false;
        QTest::newRow("missing") << "null" << OptInt() << false;
        // Negative whole numbers are valid ids but not counts.
        QTest::newRow("-5") << "-5" << OptInt() << true;
        QTest::newRow("-2500") << "-2500" << OptInt() << true;
        // With the comma as the point this is -2.5, and with the comma as a thousands sign it is
        // -2500. Neither can be a count.
        QTest::newRow("text -2,500") << "\"-2,500\"" << OptInt() << true;
        QTest::newRow("2.5") << "2.5" << OptInt() << true;
        QTest::newRow("2^53 + 2") << "9007199254740994" << OptInt() << true;
        QTest::newRow("1e300") << "1e300" << OptInt() << true;
        QTest::newRow("text 1e19") << "\"1e19\"" << OptInt() << true;
        QTest::newRow("word") << "\"abc\"" << OptInt() << true;
        QTest::newRow("boolean") << "true" << OptInt() << true;
    }
    void counts()
    {
        QFETCH(QString, json);
        QFETCH(OptInt, count);
        QFETCH(bool, refused);
        const Json object = Json::parse("{\"v\":" + json.toStdString() + "}");
        // Neither reader has numeric text switched on, yet the text "3" is expected to be read, so
        // count does not depend on that setting.
        for (const PosJsonReader &reader : {PosJsonReader::tolerant(object), PosJsonReader::strict(object)}) {
            QCOMPARE(!errorText([&] { reader.count("v"); }).isEmpty(), refused);
            if (!refused)
                QCOMPARE(reader.count("v"), count);
        }
        QCOMPARE(PosJson::countValue(object["v"]), refused || object["v"].is_null() ? OptInt() : count);
    }

    // An id that must be a number reads as an id does, text aside.
    void numericIds_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<OptInt>("id");
        QTest::addColumn<bool>("refused");
        QTest::newRow("5") << "5" << OptInt(5) << false;
        QTest::newRow("5.0") << "5.0" << OptInt(5) << false;
        QTest::newRow("-1") << "-1" << OptInt(-1) << false;
        QTest::newRow("missing") << "null" << OptInt() << false;
        QTest::newRow("5.5") << "5.5" << OptInt() << true;
        QTest::newRow("1e19") << "1e19" << OptInt() << true;
        QTest::newRow("text 5") << "\"5\"" << OptInt() << true;
        QTest::newRow("boolean") << "true" << OptInt() << true;
    }
    void numericIds()
    {
        QFETCH(QString, json);
        QFETCH(OptInt, id);
        QFETCH(bool, refused);
        const Json object = Json::parse("{\"v\":" + json.toStdString() + "}");
        // The tolerant reader has numeric text switched on, and the text "5" must be refused all
        // the same.
        for (const PosJsonReader &reader : {PosJsonReader::tolerant(object).withNumericText(), PosJsonReader::strict(object)}) {
            QCOMPARE(!errorText([&] { reader.numericId("v"); }).isEmpty(), refused);
            if (!refused)
                QCOMPARE(reader.numericId("v"), id);
        }
    }

    void numberTextKinds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("decimal");
        QTest::addColumn<bool>("integer");
        QTest::newRow("integer") << " -12 " << true << true;
        // These checks look at form and not at range. This text is an integer although
        // parseInteger gives nothing for it, and 1e400 is decimal although parseDecimal gives
        // nothing. That tells a number out of range from text that is no number.
        QTest::newRow("beyond 64 bits") << "99999999999999999999" << true << true;
        QTest::newRow("real") << "12.5" << true << false;
        QTest::newRow("beyond a double") << "1e400" << true << false;
        QTest::newRow("NaN") << "NaN" << false << false;
        QTest::newRow("hex") << "0x10" << false << false;
        QTest::newRow("empty") << "" << false << false;
        QTest::newRow("only a sign") << "+" << false << false;
        QTest::newRow("Arabic-Indic digits") << QStringLiteral("\u0661\u0662") << false << false;
    }
    void numberTextKinds()
    {
        QFETCH(QString, text);
        QFETCH(bool, decimal);
        QFETCH(bool, integer);
        QCOMPARE(PosJson::isDecimalText(text), decimal);
        QCOMPARE(PosJson::isIntegerText(text), integer);
    }

    void textsAndKinds()
    {
        const Json object = parse(R"({"s":"abc","n":5,"r":1500.0,"b":true,"o":{"x":1},"a":[1,2],"z":null})");
        const auto tolerant = PosJsonReader::tolerant(object);
        QCOMPARE(tolerant.string("s"), OptText("abc"));
        // string does not convert, so the number 5 gives nothing, while text turns it into "5".
        QCOMPARE(tolerant.string("n"), OptText());
        QCOMPARE(tolerant.string("z", QStringLiteral("d")), QStringLiteral("d"));
        QCOMPARE(tolerant.text("n"), OptText("5"));
        QCOMPARE(tolerant.text("r"), OptText("1500.0"));
        QCOMPARE(tolerant.text("z"), OptText());
        QCOMPARE(tolerant.text("missing", QStringLiteral("d")), QStringLiteral("d"));
        QCOMPARE(tolerant.boolean("b"), std::optional<bool>(true));
        QCOMPARE(tolerant.boolean("n"), std::optional<bool>());
        QVERIFY(tolerant.object("o"));
        QVERIFY(!tolerant.object("a"));
        QVERIFY(tolerant.array("a"));
        QVERIFY(!tolerant.array("o"));
        // A key that holds null is present: contains is true for it and isMissingOrNull is true as
        // well, so the two are not opposites.
        QVERIFY(tolerant.contains("z"));
        QVERIFY(tolerant.isMissingOrNull("z"));
        QVERIFY(!tolerant.contains("missing"));

        const auto strict = PosJsonReader::strict(object);
        QVERIFY(!errorText([&] { strict.string("n"); }).isEmpty());
        QVERIFY(!errorText([&] { strict.boolean("s"); }).isEmpty());
        QVERIFY(!errorText([&] { strict.object("a"); }).isEmpty());
        QVERIFY(!errorText([&] { strict.array("o"); }).isEmpty());
        QCOMPARE(strict.text("o"), OptText(R"({"x":1})")); // every kind has a textual form
        QCOMPARE(strict.string("z"), OptText());
        QVERIFY(!strict.object("z"));
        // The whole message is compared, so its wording, with the key, the kind wanted and the
        // kind found, is part of what is tested.
        QCOMPARE(errorText([&] { strict.string("n"); }),
                 QStringLiteral("Type error: \"n\" should be text but is a number"));
    }

    void objectLists()
    {
        const Json object = parse(R"({"l":[{"a":1},2,null,{"b":2}],"o":{"a":1},"e":[]})");
        const auto tolerant = PosJsonReader::tolerant(object);
        const QList<Json> objects = tolerant.objectList("l");
        // The tolerant reader skips the 2 and the null and keeps the rest in order, so {"b":2}
        // moves from index 3 to index 1.
        QCOMPARE(objects.size(), 2);
        QCOMPARE(objects.at(1), parse(R"({"b":2})"));
        QVERIFY(tolerant.objectList("o").isEmpty());
        QVERIFY(tolerant.objectList("missing").isEmpty());

        const auto strict = PosJsonReader::strict(object);
        // The brackets after the key say that an element of the list was of the wrong kind, not
        // the list itself.
        QVERIFY(errorText([&] { strict.objectList("l"); }).contains(QLatin1String("\"l[]\"")));
        // Not a list at all gives an empty list even for the strict reader.
        QVERIFY(strict.objectList("o").isEmpty());
        QVERIFY(strict.objectList("e").isEmpty());
    }

    void rootThatIsNotAnObject()
    {
        // With a root that is no object, even the strict reader acts as if the key were missing:
        // it gives the default or an empty list and raises no error.
        for (const Json &root : {parse("[1,2]"), Json("text"), Json(), Json(3)}) {
            const auto strict = PosJsonReader::strict(root);
            QVERIFY(!strict.contains("a"));
            QCOMPARE(strict.number("a", 4.0), 4.0);
            QVERIFY(strict.objectList("a").isEmpty());
        }
    }
};

POS_TEST(TestPosJsonReader)
#include "test_pos_json_reader.moc"

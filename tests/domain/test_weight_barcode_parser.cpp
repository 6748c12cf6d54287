/*
 * Checks how WeightBarcodeParser turns a scanned text into a PLU and a weight, and how such a PLU
 * is compared with an item's own barcode. Fixed rows pin down single readings and refusals, and a
 * seeded random run then checks that whatever does decode keeps the same limits. The two PLU
 * comparisons are tested apart because one accepts a barcode that merely ends in the PLU and the
 * other does not. The test slots share no state, so their order does not matter.
 */
#include "domain/services/weight_barcode_parser.h"
#include "support/test_metatypes.h"
#include "support/test_registry.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <optional>

class TestWeightBarcodeParser : public QObject
{
    Q_OBJECT

private:
    // -1 kg: no label expected.
    static void addLabelRow(const char *name, const QString &code, const QString &plu, double kg)
    {
        QTest::newRow(name) << code << plu << kg;
    }

private slots:
    // Qt Test pairs this with tryDecode() by the _data suffix and runs that slot once for each row
    // added here.
    void tryDecode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("plu");
        QTest::addColumn<double>("kg");
        // Refused rows carry this only to fill the column; tryDecode() returns before it compares
        // the PLU.
        const QString none;
        // The 13 digits split as 21 | 01234 | 01250 | 9: prefix, PLU, grams, check digit. The PLU
        // loses its leading zero, and 1250 g becomes 1.25 kg.
        addLabelRow("standard", "2101234012509", "1234", 1.25);
        addLabelRow("wrong check digit, same reading", "2101234012500", "1234", 1.25);
        addLabelRow("blanks between groups", "21 01234 01250 9", "1234", 1.25);
        addLabelRow("dashes between groups", "21-01234-01250-9", "1234", 1.25);
        addLabelRow("scanned with a line end", "2101234012509\r\n", "1234", 1.25);
        // Anything but digits and single group separators is no label, not one to pick digits from.
        addLabelRow("letters between groups", "21a01234b01250c9", none, -1);
        addLabelRow("letters around the digits", "AB2100123CD00500EF7", none, -1);
        addLabelRow("tabs between groups", "21\t01234\t01250\t9", none, -1);
        addLabelRow("two blanks between groups", "21  01234 01250 9", none, -1);
        addLabelRow("a leading dash", "-2101234012509", none, -1);
        // The explicit length, 13 digits plus 3 NULs, is needed because fromUtf16 without one
        // stops at the first NUL.
        addLabelRow("NUL between groups", QString::fromUtf16(u"21\u000001234\u000001250\u00009", 16), none, -1);
        addLabelRow("13 digits in a megabyte of text", QString(1 << 20, u'x') + QStringLiteral("2101234012509"), none, -1);
        addLabelRow("Arabic-Indic digits", QString::fromUtf16(u"\u0662\u0661\u0660\u0661\u0662\u0663\u0664\u0660\u0661\u0662\u0665\u0660\u0669"), "1234", 1.25);
        addLabelRow("Persian digits", QString::fromUtf16(u"\u06F2\u06F1\u06F0\u06F1\u06F2\u06F3\u06F4\u06F0\u06F1\u06F2\u06F5\u06F0\u06F9"), "1234", 1.25);
        // A digit outside ASCII, Arabic-Indic and Persian is no digit of a label.
        addLabelRow("surrogate-pair digit", QString::fromUtf16(u"21\U0001D7CE01234012509"), none, -1);
        addLabelRow("Devanagari digit dropped", QString::fromUtf16(u"\u096821012340125"), none, -1);
        addLabelRow("14 digits read as the last 13", "02101234012509", "1234", 1.25);
        addLabelRow("14 digits, wrong check digit", "02101234012501", "1234", 1.25);
        addLabelRow("12 digits", "210123401250", none, -1);
        addLabelRow("11 digits", "21012340125", none, -1);
        // The last 13 digits are the standard label, yet the text is refused: one extra leading
        // digit is tolerated, two are not.
        addLabelRow("15 digits", "002101234012509", none, -1);
        addLabelRow("50,000 digits", QString(50000, u'2'), none, -1);
        addLabelRow("empty", "", none, -1);
        addLabelRow("blanks only", "   \t  ", none, -1);
        // This row and the next three fix both ends of the accepted prefixes: 20 and 29 decode, 19
        // and 30 do not.
        addLabelRow("prefix 19", "1901234012509", none, -1);
        addLabelRow("prefix 20", "2001234012509", "1234", 1.25);
        addLabelRow("prefix 29", "2901234012505", "1234", 1.25);
        addLabelRow("prefix 30", "3001234012509", none, -1);
        // Splits as 20 | 00000 | 01234 | 5. An all-zero PLU keeps one zero instead of becoming
        // empty, and the label still decodes.
        addLabelRow("PLU 00000", "2000000012345", "0", 1.234);
        addLabelRow("weight 00000", "2101234000009", none, -1);
        addLabelRow("weight 00000, other check digit", "2101234000001", none, -1);
        addLabelRow("weight 99999", "2101234999997", "1234", 99.999);
        addLabelRow("weight 1 gram", "2112345000011", "12345", 0.001);
        addLabelRow("letters only", "abcdefghijklm", none, -1);
    }
    void tryDecode()
    {
        QFETCH(QString, code);
        QFETCH(QString, plu);
        QFETCH(double, kg);
        const std::optional<WeightBarcodeDecode> decode = WeightBarcodeParser::tryDecode(code);
        if (kg < 0) {
            QVERIFY(!decode);
            return;
        }
        QVERIFY(decode);
        QCOMPARE(decode->plu, plu);
        QVERIFY(decode->weightKg);
        // QCOMPARE compares doubles with a relative tolerance, so the division to kilograms need
        // not be bit-exact.
        QCOMPARE(*decode->weightKg, kg);
        QVERIFY(!decode->price);
    }

    // Whatever the input, a decode is none or a well-formed label, and nothing throws.
    void randomInputKeepsInvariants()
    {
        // The fixed seed gives the same texts on every run, so a failure can be reproduced.
        QRandomGenerator rng(20261215);
        QString alphabet = QString::fromUtf16(u"0123456789012345678920212229 -a\u0660\u0665\u06F2\u06F9\u0968\U0001D7CE");
        // Appended on its own because fromUtf16 would end the alphabet at a NUL inside the
        // literal.
        alphabet.append(QChar(u'\0'));
        int decoded = 0;
        for (int round = 0; round < 50000; ++round) {
            // The upper bound is exclusive, so lengths run from 0 to 23, on both sides of the 13
            // and 14 digits a label can have.
            const int length = rng.bounded(0, 24);
            QString text;
            for (int i = 0; i < length; ++i) {
                if (rng.bounded(8) == 0)
                    text.append(QChar(char16_t(rng.bounded(0x10000)))); // lone surrogates included
                else
                    text.append(alphabet.at(rng.bounded(alphabet.size())));
            }
            std::optional<WeightBarcodeDecode> decode;
            try {
                decode = WeightBarcodeParser::tryDecode(text);
            } catch (...) {
                QFAIL(qPrintable(QStringLiteral("threw on %1").arg(text.toHtmlEscaped())));
            }
            if (!decode)
                continue;
            ++decoded;
            // Rebuilds the label's digits from the input, since the decode does not carry the
            // prefix.
            const QString digits = [&] {
                QString d;
                for (const QChar c : WeightBarcodeParser::toAsciiDigits(text))
                    if (c >= u'0' && c <= u'9')
                        d.append(c);
                // Fourteen digits drop the first, so 02101234012509 gives prefix 21. Twelve gain a
                // leading zero, which puts the prefix below 10, so a decode of twelve digits fails
                // the next check.
                return d.size() == 14 ? d.mid(1) : d.size() == 12 ? u'0' + d : d;
            }();
            const int prefix = digits.left(2).toInt();
            QVERIFY2(prefix >= 20 && prefix <= 29, qPrintable(digits));
            QVERIFY(!decode->plu.isEmpty() && decode->plu.size() <= 5);
            for (const QChar c : decode->plu)
                QVERIFY(c >= u'0' && c <= u'9');
            // Leading zeros must be stripped, with "0" itself as the one PLU that may start with a
            // zero.
            QVERIFY(decode->plu == u"0" || decode->plu.front() != u'0');
            QVERIFY(decode->weightKg && !decode->price);
            QVERIFY(*decode->weightKg > 0 && *decode->weightKg <= 99.999);
            // The weight must be whole grams: 1.25 becomes 1250 and comes back as 1.25.
            QCOMPARE(std::round(*decode->weightKg * 1000.0) / 1000.0, *decode->weightKg);
        }
        // Without this, a parser that refused every text would pass the loop unchecked.
        QVERIFY2(decoded > 0, "the random run never produced a label; the alphabet is too thin");
    }

    void pluMatchesItemBarcode_data()
    {
        QTest::addColumn<QString>("plu");
        QTest::addColumn<std::optional<QString>>("barcode");
        QTest::addColumn<bool>("matches");
        using Bar = std::optional<QString>;
        // A PLU of zero matches nothing, not even a barcode that is also all zeros.
        QTest::newRow("PLU 000") << "000" << Bar("0000") << false;
        QTest::newRow("PLU 0 against 0") << "0" << Bar("0") << false;
        QTest::newRow("123 against 0123") << "123" << Bar("0123") << true;
        // Three digits are too few for a match on the ending; 123 matches 0123 only because
        // leading zeros do not count. The next row shows four digits being enough.
        QTest::newRow("123 against 99123") << "123" << Bar("99123") << false;
        QTest::newRow("1234 against seven digits ending 1234") << "1234" << Bar("5551234") << true;
        QTest::newRow("1234 against 13-digit code ending 1234") << "1234" << Bar("6291041501234") << true;
        QTest::newRow("12345 against 12345") << "12345" << Bar("12345") << true;
        QTest::newRow("12345 against 00012345") << "12345" << Bar("00012345") << true;
        QTest::newRow("leading zeros in PLU") << "01234" << Bar("1234") << true;
        QTest::newRow("no barcode") << "1234" << Bar() << false;
        QTest::newRow("empty barcode") << "1234" << Bar("") << false;
        QTest::newRow("barcode without digits") << "1234" << Bar("ABC") << false;
        QTest::newRow("barcode with separators") << "12345" << Bar("12-345") << true;
        QTest::newRow("Arabic-Indic barcode") << "1234" << Bar(QString::fromUtf16(u"\u0661\u0662\u0663\u0664")) << true;
        QTest::newRow("not the end") << "1234" << Bar("12345") << false;
    }
    void pluMatchesItemBarcode()
    {
        QFETCH(QString, plu);
        QFETCH(std::optional<QString>, barcode);
        QTEST(WeightBarcodeParser::pluMatchesItemBarcode(plu, barcode), "matches");
    }

    void pluIsItemBarcode()
    {
        QVERIFY(WeightBarcodeParser::pluIsItemBarcode("1234", QString("001234")));
        // The same pair matches in pluMatchesItemBarcode(); here the whole number must be equal,
        // apart from leading zeros.
        QVERIFY(!WeightBarcodeParser::pluIsItemBarcode("1234", QString("5551234")));
        QVERIFY(!WeightBarcodeParser::pluIsItemBarcode("0", QString("000")));
        QVERIFY(!WeightBarcodeParser::pluIsItemBarcode("1234", std::nullopt));
    }
};

POS_TEST(TestWeightBarcodeParser)
#include "test_weight_barcode_parser.moc"

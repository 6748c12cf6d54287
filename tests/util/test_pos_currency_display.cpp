/*
 * Checks the names and symbols of currencies in each interface language. The lookups take no
 * language argument: a test sets it through PosApiClient::setUiLang and then calls
 * PosCurrencyDisplay, so the language is shared state that cleanup() puts back to Arabic. One test
 * walks the raw table, and the data-driven ones compare lookups with a column of expected texts,
 * including untidy codes, unknown codes and stored texts that need correcting.
 */
#include "core/pos_api_client.h"
#include "support/test_registry.h"
#include "util/pos_currency_display.h"

#include <QSet>
#include <QtTest>

class TestPosCurrencyDisplay : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs this after every test function and every data row, even a failed one, so no
    // language leaks into the next.
    void cleanup() { PosApiClient::setUiLang(QStringLiteral("ar")); }

    void table_hasTheKnownCurrencies()
    {
        // rows() returns the first row and writes the number of rows through the pointer.
        int count = 0;
        const PosCurrencyDisplay::Row *rows = PosCurrencyDisplay::rows(&count);
        // With 21 rows the last index is 20. Adding a currency means changing this count, and the
        // check on the last row if it goes at the end.
        QCOMPARE(count, 21);
        QCOMPARE(QString::fromUtf8(rows[0].code), QStringLiteral("IQD"));
        QCOMPARE(QString::fromUtf8(rows[20].code), QStringLiteral("RUB"));
        QSet<QString> codes;
        for (int i = 0; i < count; ++i) {
            const QString code = QString::fromUtf8(rows[i].code);
            // Each code may stand in the table once, or a lookup by code would be ambiguous.
            QVERIFY(!codes.contains(code));
            codes.insert(code);
            // The table holds upper-case codes, while the tests below look up "usd" and " EUR "
            // and still expect a match.
            QCOMPARE(code, code.toUpper());
            QVERIFY(PosCurrencyDisplay::isArabicScript(QString::fromUtf8(rows[i].arabicName)));
            // One Arabic letter makes isArabicScript true, so this demands that the name has none
            // at all.
            QVERIFY(!PosCurrencyDisplay::isArabicScript(QString::fromUtf8(rows[i].englishName)));
            QVERIFY(!PosCurrencyDisplay::isArabicScript(QString::fromUtf8(rows[i].turkishName)));
            // Kurdish and Persian spell with their own letters, never the Arabic ones (ي, ك, ة).
            for (const char *own : {rows[i].kurdishName, rows[i].persianName}) {
                const QString name = QString::fromUtf8(own);
                QVERIFY2(PosCurrencyDisplay::isArabicScript(name), qPrintable(code));
                // The script check above cannot tell these languages from Arabic, as their letters
                // share one Unicode block, so the three Arabic letters are excluded by code point.
                // The message names the row, which the loop would otherwise hide.
                QVERIFY2(!name.contains(QChar(0x064A)) && !name.contains(QChar(0x0643)) && !name.contains(QChar(0x0629)),
                         qPrintable(code + QLatin1Char(' ') + name));
            }
        }
    }

    void name_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        // Each language names the money in its own words: no Arabic spelling on Kurdish or Persian
        // pages, no English on Turkish ones.
        QTest::newRow("kurdish usd") << "ku" << "usd" << QStringLiteral("دۆلاری ئەمریکی");
        QTest::newRow("kurdish iqd") << "ku" << "IQD" << QStringLiteral("دیناری عێراقی");
        QTest::newRow("persian eur") << "fa" << " EUR " << QStringLiteral("یورو");
        QTest::newRow("persian iqd") << "fa" << "iqd" << QStringLiteral("دینار عراق");
        QTest::newRow("arabic iqd") << "ar" << "IQD" << QStringLiteral("دينار عراقي");
        QTest::newRow("turkish usd") << "tr" << "usd" << QStringLiteral("ABD Doları");
        QTest::newRow("turkish iqd") << "tr" << "IQD" << QStringLiteral("Irak Dinarı");
        QTest::newRow("english jod") << "en" << "JOD" << "Jordanian Dinar";
        // A code outside the table comes back trimmed and in upper case: " xyz " gives "XYZ".
        QTest::newRow("unknown") << "ar" << " xyz " << "XYZ";
        QTest::newRow("empty") << "en" << "" << "";
    }
    void name()
    {
        QFETCH(QString, lang);
        QFETCH(QString, code);
        PosApiClient::setUiLang(lang);
        // QTEST compares with the named column of the current row, so "expected" needs no QFETCH.
        QTEST(PosCurrencyDisplay::name(code), "expected");
    }

    void symbol_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        // The dinar's symbol is in Arabic letters, so English shows the code instead; the dollar
        // sign below is kept.
        QTest::newRow("english iqd") << "en" << "IQD" << "IQD";
        QTest::newRow("english usd") << "en" << "USD" << "$";
        QTest::newRow("english aed") << "en" << "aed" << "AED";
        QTest::newRow("turkish try") << "tr" << "TRY" << QStringLiteral("₺");
        QTest::newRow("arabic aed") << "ar" << "AED" << QStringLiteral("د.إ");
        QTest::newRow("kurdish iqd") << "ku" << "iqd" << QStringLiteral("د.ع");
        // Even in Arabic a known currency can show its code as its symbol.
        QTest::newRow("arabic chf") << "ar" << "CHF" << "CHF";
        QTest::newRow("unknown") << "ar" << "xyz" << "XYZ";
    }
    void symbol()
    {
        QFETCH(QString, lang);
        QFETCH(QString, code);
        PosApiClient::setUiLang(lang);
        QTEST(PosCurrencyDisplay::symbol(code), "expected");
    }

    void localizeName_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        // The code is in the table, so the stored Arabic name is ignored and the English one is
        // used.
        QTest::newRow("known code wins") << "en" << QStringLiteral("دينار") << "iqd" << "Iraqi Dinar";
        QTest::newRow("unknown, stored name") << "en" << "  Bitcoin " << "btc" << "Bitcoin";
        // The stored name is blank after trimming, so the tidied code takes its place.
        QTest::newRow("unknown, no name") << "ar" << "  " << " btc " << "BTC";
        QTest::newRow("nothing") << "ar" << "" << "" << "";
    }
    void localizeName()
    {
        QFETCH(QString, lang);
        QFETCH(QString, stored);
        QFETCH(QString, code);
        PosApiClient::setUiLang(lang);
        QTEST(PosCurrencyDisplay::localizeName(stored, code), "expected");
    }

    void localizeSymbol_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        // The stored letters are in reverse order; they are recognised without a code and put
        // right.
        QTest::newRow("reversed dinar, arabic") << "ar" << QStringLiteral("ع.د") << "" << QStringLiteral("د.ع");
        QTest::newRow("reversed dinar, english") << "en" << QStringLiteral("ع.د") << "" << "IQD";
        // The code is no help here, so the stored symbol alone leads to SAR.
        QTest::newRow("riyal, english, unknown code") << "en" << QStringLiteral("ر.س") << "XYZ" << "SAR";
        QTest::newRow("riyal, arabic, unknown code") << "ar" << QStringLiteral(" ر.س ") << "XYZ"
                                                     << QStringLiteral("ر.س");
        QTest::newRow("known code wins") << "ar" << "$" << "EUR" << QStringLiteral("€");
        QTest::newRow("known code, english arabic symbol") << "en" << QStringLiteral("د.ك") << "kwd" << "KWD";
        // With neither symbol nor code the result is the dinar's symbol, whereas localizeName
        // returns an empty text for the same input.
        QTest::newRow("empty stored") << "ku" << "" << "" << QStringLiteral("د.ع");
        QTest::newRow("lower-case iqd") << "en" << "iqd" << "" << "IQD";
        QTest::newRow("latin symbol kept") << "en" << " BTC " << "" << "BTC";
        // An Arabic symbol that is not recognised is kept even on a Turkish page, since nothing is
        // known to replace it.
        QTest::newRow("unknown arabic symbol kept") << "tr" << QStringLiteral("ت.ت") << "" << QStringLiteral("ت.ت");
    }
    void localizeSymbol()
    {
        QFETCH(QString, lang);
        QFETCH(QString, stored);
        QFETCH(QString, code);
        PosApiClient::setUiLang(lang);
        QTEST(PosCurrencyDisplay::localizeSymbol(stored, code), "expected");
    }

    void arabicScript_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("arabic");
        QTest::newRow("latin") << "IQD" << false;
        QTest::newRow("empty") << "" << false;
        // A single Arabic letter among Latin characters is enough.
        QTest::newRow("mixed") << QStringLiteral("A$ د") << true;
        QTest::newRow("persian letter") << QStringLiteral("ی") << true;
        QTest::newRow("presentation form") << QStringLiteral("\uFDFC") << false; // outside U+0600 … U+06FF
    }
    void arabicScript()
    {
        QFETCH(QString, text);
        QTEST(PosCurrencyDisplay::isArabicScript(text), "arabic");
    }
};

POS_TEST(TestPosCurrencyDisplay)
#include "test_pos_currency_display.moc"

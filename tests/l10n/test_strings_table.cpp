/*
 * Compares the built-in string table with the fixtures on two levels. The raw rows from
 * tableRows() are held against expectedKeys() for completeness and order, and against givenRows()
 * for exact wording. The per-language maps behind PosStringsData are asked for a few texts, to see
 * what a lookup makes of those rows. One test builds a small PosStringMaps of its own, so the
 * fall-back rules do not depend on the real texts. The tests share no state.
 */
#include "l10n/pos_string_maps.h"
#include "l10n/pos_strings_data.h"
#include "l10n_fixtures.h"
#include "support/test_registry.h"

#include <QHash>
#include <QtTest>

using namespace l10nfix;

// The built-in table against the key list and the texts that are fixed word for word.
class TestPosStringsTable : public QObject
{
    Q_OBJECT

private slots:
    // The counts and the membership check prove the match together: 847 rows less one repeated key
    // make 846 different keys, all of them listed, so a list of 846 entries has neither a gap nor
    // a repeat. Adding a key means raising 846 in both places and 847.
    void holdsEveryListedKeyAndNoOther()
    {
        const QStringList keys = expectedKeys();
        QCOMPARE(keys.size(), 846);
        const QSet<QString> listed(keys.cbegin(), keys.cend());

        const QList<Row> rows = tableRows();
        QCOMPARE(rows.size(), 847);
        QHash<QString, int> seen;
        for (const Row &row : rows) {
            QVERIFY2(listed.contains(row.key), qPrintable(QStringLiteral("key outside the list: ") + row.key));
            ++seen[row.key];
        }
        for (auto it = seen.cbegin(); it != seen.cend(); ++it)
            if (it.value() > 1)
                QCOMPARE(it.key(), QStringLiteral("floorPlan.removeTable"));
        // The loop lets this key through at any count, so its exact number of rows is pinned here.
        QCOMPARE(seen.value(QStringLiteral("floorPlan.removeTable")), 2);

        for (PosLocale locale : PosLocales::all) {
            QCOMPARE(PosStringsData::maps().size(locale), 846);
            for (const QString &key : keys) {
                QVERIFY2(PosStringsData::contains(locale, key),
                         qPrintable(PosLocales::code(locale) + QStringLiteral(" lacks ") + key));
            }
        }
    }

    void noTextIsEmpty()
    {
        // Reads the raw rows because a lookup would hide a gap behind the Arabic text. A text made
        // only of blanks counts as empty.
        for (const Row &row : tableRows())
            for (std::size_t i = 0; i < 5; ++i)
                QVERIFY2(!row.texts[i].trimmed().isEmpty(),
                         qPrintable(row.key + QStringLiteral(" has no ") + QLatin1String(kColumnNames[i]) + QStringLiteral(" text")));
    }

    // Callers fill placeholders by name in whatever language is chosen, so a row carries the same
    // names in all five texts. The Kurdish "order.totalPaidLow" is the one sentence without them.
    void placeholdersAgreeAcrossLanguages()
    {
        for (const Row &row : tableRows()) {
            // Arabic, at index 0, is the reference for the other four. The names are compared as
            // sets, so a language may put them in another order or repeat one.
            const QSet<QString> arabic = placeholders(row.texts[0]);
            for (std::size_t i = 1; i < 5; ++i) {
                // The exception is checked too: a placeholder added to the Kurdish sentence fails
                // here until this branch goes.
                if (row.key == QLatin1String("order.totalPaidLow") && i == 1) {
                    QVERIFY(placeholders(row.texts[i]).isEmpty());
                    continue;
                }
                QVERIFY2(placeholders(row.texts[i]) == arabic,
                         qPrintable(row.key + QStringLiteral(": ") + QLatin1String(kColumnNames[i]) + QStringLiteral(" ") + row.texts[i]
                                    + QStringLiteral(" | ar ") + row.texts[0]));
            }
        }
    }

    // Every row that carries a placeholder is one of the fixed rows: a written text never invents one.
    void onlyFixedRowsCarryPlaceholders()
    {
        QSet<QString> fixed;
        for (const Row &row : givenRows())
            fixed.insert(row.key);
        for (const Row &row : tableRows())
            for (const QString &text : row.texts)
                QVERIFY2(placeholders(text).isEmpty() || fixed.contains(row.key), qPrintable(row.key + QStringLiteral(": ") + text));
    }

    void fixedTextsStandWordForWord()
    {
        const QList<Row> given = givenRows();
        QCOMPARE(given.size(), 155);
        const QList<Row> rows = tableRows();

        QHash<QString, QList<Row>> byKey;
        for (const Row &row : rows)
            byKey[row.key] << row;
        QHash<QString, int> used;
        // Counting from 0, the n-th fixed row of a key is held against the n-th table row of that
        // key. A key given twice is compared with candidates[0] and then candidates[1], so
        // swapping two table rows with different texts fails.
        for (const Row &expected : given) {
            const QList<Row> candidates = byKey.value(expected.key);
            const int n = used[expected.key]++;
            // Also guards the indexing below: QVERIFY2 leaves the test when the key is unknown or
            // has fewer rows than expected.
            QVERIFY2(n < candidates.size(), qPrintable(QStringLiteral("no row for ") + expected.key));
            for (std::size_t i = 0; i < 5; ++i) {
                QVERIFY2(candidates[n].texts[i] == expected.texts[i],
                         qPrintable(expected.key + QStringLiteral(" ") + QLatin1String(kColumnNames[i]) + QStringLiteral(": \"")
                                    + candidates[n].texts[i] + QStringLiteral("\" instead of \"") + expected.texts[i]
                                    + QStringLiteral("\"")));
            }
        }
    }

    // Within a namespace the rows keep the order of the key list.
    void rowsFollowTheListWithinANamespace()
    {
        QHash<QString, QStringList> listed;
        // The part before the first dot is the namespace: floorPlan.removeTable goes under
        // floorPlan. The namespaces themselves may stand in the table in another order than in the
        // list.
        for (const QString &key : expectedKeys())
            listed[key.section(QLatin1Char('.'), 0, 0)] << key;
        QHash<QString, QStringList> inTable;
        QSet<QString> seen;
        for (const Row &row : tableRows()) {
            // The list names a key once, so only its first row counts for the order.
            if (seen.contains(row.key))
                continue;
            seen.insert(row.key);
            inTable[row.key.section(QLatin1Char('.'), 0, 0)] << row.key;
        }
        for (auto it = listed.cbegin(); it != listed.cend(); ++it)
            QCOMPARE(inTable.value(it.key()), it.value());
    }

    void laterRowOfATwiceListedKeyWins()
    {
        QCOMPARE(PosStringsData::lookup(PosLocale::en, QStringLiteral("floorPlan.removeTable")), QStringLiteral("Remove table"));
        QCOMPARE(PosStringsData::lookup(PosLocale::ar, QStringLiteral("floorPlan.removeTable")), QStringLiteral("إزالة الطاولة"));
    }

    void languageNamesOfTheChooser()
    {
        for (PosLocale locale : PosLocales::all) {
            QCOMPARE(PosStringsData::lookup(locale, QStringLiteral("lang.english")), QStringLiteral("EN"));
            QCOMPARE(PosStringsData::lookup(locale, QStringLiteral("lang.turkish")), QStringLiteral("TR"));
            // Compares two booleans, so it fails both when English lacks FA and when another
            // language shows it.
            QCOMPARE(PosStringsData::lookup(locale, QStringLiteral("lang.persian")) == QLatin1String("FA"), locale == PosLocale::en);
        }
    }

    // A line break in a text is a real one.
    void lineBreaksAreReal()
    {
        const QString text = PosStringsData::lookup(PosLocale::en, QStringLiteral("login.connectionError"));
        QCOMPARE(text, QStringLiteral("Could not reach Velmora server.\nCheck your internet and try again."));
    }

    // Fall-backs on a small table: a language without the key takes the Arabic text, a key without
    // any row is returned as it is.
    void mapsFallBackToArabicThenToTheKey()
    {
        // The columns run Arabic, Kurdish, English, Persian, Turkish, and nullptr marks a text the
        // row does not have.
        static const PosStringRow rows[] = {
            {"a.both", "عربي", "کوردی", "English", "فارسی", "Türkçe"},
            {"a.arabicOnly", "نص", nullptr, nullptr, nullptr, nullptr},
            {"a.noArabic", nullptr, nullptr, "only English", nullptr, nullptr},
            {"a.twice", "أول", "یەکەم", "first", "اول", "ilk"},
            {"a.twice", "ثاني", "دووەم", "second", "دوم", "ikinci"},
        };
        const PosStringMaps maps(PosStringTable{rows, std::size(rows)});

        QCOMPARE(maps.lookup(PosLocale::ku, QStringLiteral("a.both")), QStringLiteral("کوردی"));
        QCOMPARE(maps.lookup(PosLocale::tr, QStringLiteral("a.arabicOnly")), QStringLiteral("نص"));
        QCOMPARE(maps.lookup(PosLocale::en, QStringLiteral("a.noArabic")), QStringLiteral("only English"));
        // English has a text here, but the fall-back tries Arabic alone, so Persian gets the key.
        QCOMPARE(maps.lookup(PosLocale::fa, QStringLiteral("a.noArabic")), QStringLiteral("a.noArabic"));
        QCOMPARE(maps.lookup(PosLocale::en, QStringLiteral("a.missing")), QStringLiteral("a.missing"));
        QCOMPARE(maps.lookup(PosLocale::en, QStringLiteral("a.twice")), QStringLiteral("second"));
        // Three of the four keys have Arabic: a.noArabic does not count, and a.twice counts once.
        QCOMPARE(maps.size(PosLocale::ar), 3);
        // contains() answers for the language itself, without the fall-back that lookup() applies.
        QVERIFY(!maps.contains(PosLocale::ku, QStringLiteral("a.arabicOnly")));
    }
};

POS_TEST(TestPosStringsTable)
#include "test_strings_table.moc"

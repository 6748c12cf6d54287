/*
 * Checks the lookups behind the menu browser on one small menu: filtering categories and items by
 * text, finding an item by barcode or scale PLU, and resolving a scanned code to an item and
 * perhaps a weight. The index answers with row numbers into its item list, which the tests turn
 * into ids before comparing. Text search is lenient about case and matches parts, whereas the
 * exact barcode lookup wants the whole code in the same case. The guard against double scans is
 * tested apart from the index, with times passed in.
 */
#include "screens/table_order/menu/menu_browser_index.h"
#include "screens/table_order/menu/menu_scan_resolution.h"
#include "support/test_metatypes.h"
#include "support/test_registry.h"

#include <QtTest>

class TestMenuBrowserIndex : public QObject
{
    Q_OBJECT

private:
    static PosMenuItemView menuItem(qint64 id, qint64 categoryId, const QString &name,
                                    std::optional<QString> barcode = std::nullopt)
    {
        PosMenuItemView::Fields f;
        f.id = id;
        f.categoryId = categoryId;
        f.name = name;
        f.price = 1000;
        f.barcode = std::move(barcode);
        return PosMenuItemView(f);
    }
    static PosMenuCategoryView menuCategory(qint64 id, const QString &name)
    {
        PosMenuCategoryView::Fields f;
        f.id = id;
        f.name = name;
        return PosMenuCategoryView(f);
    }
    // The order of the items matters: Lamb Chop, whose barcode only ends in 1234, stands before
    // the item whose barcode is 1234, so a search that took the first suffix match would give the
    // wrong one. Cola's barcode has spaces around it to show that stored codes are trimmed too.
    static MenuBrowserIndex sampleMenu()
    {
        return MenuBrowserIndex(
            {menuCategory(1, "Drinks"), menuCategory(2, "Grill"), menuCategory(3, QString::fromUtf8("حلويات"))},
            {
                menuItem(10, 1, "Cola", QString("  5449000000996 ")),
                menuItem(11, 1, "Orange Juice", QString("ABC-77")),
                menuItem(12, 2, "Chicken Tikka"),
                menuItem(13, 2, "Lamb Chop", QString("6291041501234")),  // ends in a scale PLU
                menuItem(14, 3, QString::fromUtf8("كنافة"), QString("1234")),  // the scale item itself
                menuItem(15, 3, "Baklava", QString("5551234")),
            });
    }
    // Keeps the order of the rows, so the comparisons check the sorting of the result as well as
    // its content.
    static QList<qint64> idsOf(const MenuBrowserIndex &index, const QList<int> &rows)
    {
        QList<qint64> ids;
        for (int row : rows)
            ids.append(index.items().at(row).id());
        return ids;
    }

private slots:
    void visibleCategories_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<int>>("rows");
        QTest::newRow("blank") << "  " << QList<int>{0, 1, 2};
        // The query is trimmed and compared without case, so " RIL " finds the middle of "Grill".
        QTest::newRow("part, any case") << " RIL " << QList<int>{1};
        QTest::newRow("Arabic") << QString::fromUtf8("حلو") << QList<int>{2};
        QTest::newRow("none") << "zzz" << QList<int>{};
    }
    void visibleCategories()
    {
        QFETCH(QString, query);
        QTEST(sampleMenu().visibleCategoryRows(query), "rows");
    }

    void visibleItems_data()
    {
        QTest::addColumn<QString>("query");
        // No value means that no category is open; then items are listed only while scanning is
        // on.
        QTest::addColumn<std::optional<qint64>>("openCategory");
        QTest::addColumn<bool>("scanning");
        QTest::addColumn<QList<qint64>>("ids");
        using Open = std::optional<qint64>;
        QTest::newRow("scan search, blank query") << " " << Open() << true << QList<qint64>{};
        // The letter is in Cola, Orange Juice and Lamb Chop, which belong to two categories.
        QTest::newRow("scan search by name across categories") << "o" << Open() << true
                                                                << QList<qint64>{10, 11, 13};
        QTest::newRow("scan search by part of a barcode") << "1234" << Open() << true
                                                           << QList<qint64>{13, 14, 15};
        QTest::newRow("barcode part in any case") << "abc" << Open() << true << QList<qint64>{11};
        // The query's digits are folded to 5449 before the search, which finds the start of Cola's
        // barcode.
        QTest::newRow("barcode part in Persian digits")
            << QString::fromUtf16(u"\u06F5\u06F4\u06F4\u06F9") << Open() << true << QList<qint64>{10};
        QTest::newRow("no category, scanning off") << "o" << Open() << false << QList<qint64>{};
        QTest::newRow("open category, blank") << "" << Open(2) << false << QList<qint64>{12, 13};
        QTest::newRow("open category, by name") << "CHOP" << Open(2) << false << QList<qint64>{13};
        // Lamb Chop is in this category and its barcode contains 1234, but without scanning only
        // names are searched.
        QTest::newRow("open category, barcode ignored without scanning") << "1234" << Open(2) << false
                                                                          << QList<qint64>{};
        // The open category still limits the search: items 14 and 15 match as well but belong to
        // category 3.
        QTest::newRow("open category, barcode with scanning") << "1234" << Open(2) << true
                                                               << QList<qint64>{13};
        QTest::newRow("unknown category") << "" << Open(99) << true << QList<qint64>{};
    }
    void visibleItems()
    {
        QFETCH(QString, query);
        QFETCH(std::optional<qint64>, openCategory);
        QFETCH(bool, scanning);
        const MenuBrowserIndex index = sampleMenu();
        QTEST(idsOf(index, index.visibleItemRows(query, openCategory, scanning)), "ids");
    }

    void exactBarcode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<qint64>("id");  // 0: none
        QTest::newRow("trimmed on both sides") << " 5449000000996  " << qint64(10);
        // Stricter than the text search, where "abc" does find this item.
        QTest::newRow("letter case counts") << "abc-77" << qint64(0);
        QTest::newRow("same case") << "ABC-77" << qint64(11);
        // These are the digits of 5449000000996, so a scanner or keyboard set to Arabic digits
        // finds the same item.
        QTest::newRow("Arabic-Indic digits")
            << QString::fromUtf16(u"\u0665\u0664\u0664\u0669\u0660\u0660\u0660\u0660\u0660\u0660\u0669\u0669\u0666")
            << qint64(10);
        QTest::newRow("part of a barcode is no match") << "544900" << qint64(0);
        QTest::newRow("empty") << "   " << qint64(0);
        QTest::newRow("very long") << QString(50000, u'9') << qint64(0);
    }
    void exactBarcode()
    {
        QFETCH(QString, code);
        QFETCH(qint64, id);
        const MenuBrowserIndex index = sampleMenu();
        const std::optional<int> row = index.findByExactBarcode(code);
        // Asks whether there is a row, not whether it is nonzero, because Cola is found at row 0.
        QCOMPARE(row ? index.items().at(*row).id() : qint64(0), id);
    }

    void pluLookup_data()
    {
        QTest::addColumn<QString>("plu");
        QTest::addColumn<qint64>("id");
        // The scale item 1234 wins over the earlier product code that only ends in 1234.
        QTest::newRow("own barcode wins over an earlier suffix match") << "1234" << qint64(14);
        // No barcode equals 1501234, so the second step applies and finds 6291041501234, which
        // ends in it.
        QTest::newRow("suffix match when no item is the PLU") << "1501234" << qint64(13);
        QTest::newRow("short PLU only exact") << "77" << qint64(11);
        QTest::newRow("PLU 0") << "0" << qint64(0);
        QTest::newRow("unknown") << "4321" << qint64(0);
    }
    void pluLookup()
    {
        QFETCH(QString, plu);
        QFETCH(qint64, id);
        const MenuBrowserIndex index = sampleMenu();
        const std::optional<int> row = index.findByPlu(plu);
        QCOMPARE(row ? index.items().at(*row).id() : qint64(0), id);
    }

    void scanResolution_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("weightSelling");
        // The kind travels through the table as a plain int, which needs no metatype of its own.
        QTest::addColumn<int>("kind");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<double>("kg");  // -1: none
        const int notFound = int(MenuScanResolution::Kind::NotFound);
        const int exact = int(MenuScanResolution::Kind::ExactBarcode);
        const int label = int(MenuScanResolution::Kind::WeightLabel);
        QTest::newRow("exact barcode") << "1234" << true << exact << qint64(14) << -1.0;
        // The code holds 01234, which leads to the item with barcode 1234, and 01250, which is
        // read as 1.25 kg.
        QTest::newRow("label of the scale item") << "2101234012509" << true << label << qint64(14) << 1.25;
        // The same code as above: with weight selling off it is not read as a label, and no item
        // has it as its barcode.
        QTest::newRow("label with weight selling off") << "2101234012509" << false << notFound << qint64(0) << -1.0;
        QTest::newRow("label of an unknown PLU") << "2104321012509" << true << notFound << qint64(0) << -1.0;
        QTest::newRow("prefix outside the range") << "3001234012509" << true << notFound << qint64(0) << -1.0;
        // A code that is an item's full barcode is taken as that item, without a weight, even
        // though it ends in the PLU of another.
        QTest::newRow("exact barcode that looks like a label") << "6291041501234" << true << exact << qint64(13) << -1.0;
        // The length is given because the text ends in a null character: two units for the emoji,
        // two hyphens and the null make five.
        QTest::newRow("garbage") << QString::fromUtf16(u"\U0001F600--\u0000", 5) << true << notFound << qint64(0) << -1.0;
    }
    void scanResolution()
    {
        QFETCH(QString, code);
        QFETCH(bool, weightSelling);
        QFETCH(int, kind);
        QFETCH(qint64, id);
        QFETCH(double, kg);
        const MenuBrowserIndex index = sampleMenu();
        const MenuScanResolution r = MenuScanResolution::resolve(index, code, weightSelling);
        QCOMPARE(int(r.kind), kind);
        // A negative row means that no item was found.
        QCOMPARE(r.itemRow >= 0 ? index.items().at(r.itemRow).id() : qint64(0), id);
        QCOMPARE(r.labelKg.value_or(-1.0), kg);
    }

    void repeatGuard_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<bool>("repeat");
        QTest::newRow("same code at 0 s") << "5449" << qint64(0) << true;
        QTest::newRow("same code at 1.199 s") << "5449" << qint64(1199) << true;
        // The limit itself is already outside: 1199 ms is a repeat, 1200 ms a new scan.
        QTest::newRow("same code at 1.2 s") << "5449" << qint64(1200) << false;
        QTest::newRow("same code at 5 s") << "5449" << qint64(5000) << false;
        QTest::newRow("other code at once") << "5450" << qint64(10) << false;
        // A negative time span must not count as short, or the same code would be ignored until
        // the clock had caught up.
        QTest::newRow("clock set back") << "5449" << qint64(-3600000) << false;
    }
    void repeatGuard()
    {
        QFETCH(QString, code);
        QFETCH(qint64, elapsedMs);
        const QDateTime lastAt(QDate(2026, 12, 15), QTime(10, 0), Qt::UTC);
        QTEST(MenuScanRepeatGuard::isRepeat(code, QString("5449"), lastAt, lastAt.addMSecs(elapsedMs)), "repeat");
        // With nothing scanned before, no code is a repeat.
        QVERIFY(!MenuScanRepeatGuard::isRepeat(code, std::nullopt, std::nullopt, lastAt));
    }

    void counts()
    {
        const MenuBrowserIndex index = sampleMenu();
        QCOMPARE(index.itemCountOfCategory(1), 2);
        QCOMPARE(index.itemCountOfCategory(99), 0);
        // Category 3 stands at row 2, so this would fail if the id were taken for a position.
        QCOMPARE(index.category(3)->id(), qint64(3));
        QVERIFY(!index.category(42));
    }
};

POS_TEST(TestMenuBrowserIndex)
#include "test_menu_browser_index.moc"

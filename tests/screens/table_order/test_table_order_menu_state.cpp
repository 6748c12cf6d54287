/*
 * Checks which changes a load reports to the table-order menu state and how the browsing state is
 * cleared. Each data row builds one bootstrap answer, hands it to take() and compares the reported
 * change with the flags read back. The starting flags follow from the constructor argument, so a
 * row's expected change is measured against those. The second test takes the open category, the
 * search text and the index through the setters that clear one another.
 */
#include "domain/value_objects/table_order_bootstrap_data.h"
#include "screens/table_order/table_order_menu_state.h"
#include "support/test_registry.h"

#include <QtTest>

// The table-order screen's loaded menu: the mode flags a load turns on (whose change rebuilds the
// page), and the menu browser's state.
class TestTableOrderMenuState : public QObject
{
    Q_OBJECT

private:
    // The three flags travel together in one snapshot beside two categories and one item, which is
    // why the sizes checked after take() are 2 and 1 in each row.
    static TableOrderBootstrapData loaded(bool scanning, bool weights, bool kitchen)
    {
        Json answer = {{"barcode_scanning_enabled", scanning},
                       {"weight_selling_enabled", weights},
                       {"requires_kitchen_before_settle", kitchen}};
        QList<JsonSnapshot> categories{JsonSnapshot(Json{{"id", 1}, {"name", "Grill"}}),
                                       JsonSnapshot(Json{{"id", 2}, {"name", "Drinks"}})};
        QList<JsonSnapshot> items{JsonSnapshot(Json{{"id", 10}, {"category_id", 1}, {"name", "Kebab"}, {"price", 9000}})};
        return TableOrderBootstrapData{PosMenuCatalogEntity(categories, items, JsonSnapshot(answer)),
                                       QStringLiteral("د.ع"), {QStringLiteral("no onion")}, std::nullopt};
    }

private slots:
    void takeReportsAChangeOfTheModeFlags_data()
    {
        QTest::addColumn<bool>("marketCounter");
        QTest::addColumn<bool>("scanning");
        QTest::addColumn<bool>("weights");
        QTest::addColumn<bool>("kitchen");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<bool>("requiresKitchen");

        QTest::newRow("restaurant, flags as before") << false << false << false << true << false << true;
        // A restaurant starts with the kitchen rule on, so an answer of false flips it and counts
        // as a change although scanning and weights stay off.
        QTest::newRow("restaurant, kitchen rule off") << false << false << false << false << true << false;
        QTest::newRow("scanning on") << false << true << false << true << true << true;
        QTest::newRow("weights on") << false << false << true << true << true << true;
        // A counter starts with the rule off and keeps it off: the answer says true, the value
        // read back stays false, so take() reports no change.
        QTest::newRow("counter ignores the kitchen rule") << true << false << false << true << false << false;
        QTest::newRow("counter, scanning on") << true << true << false << true << true << false;
    }

    void takeReportsAChangeOfTheModeFlags()
    {
        QFETCH(bool, marketCounter);
        QFETCH(bool, scanning);
        QFETCH(bool, weights);
        QFETCH(bool, kitchen);
        QFETCH(bool, changed);
        QFETCH(bool, requiresKitchen);

        TableOrderMenuState menu(marketCounter);
        QCOMPARE(menu.requiresKitchen(), !marketCounter);
        const TableOrderBootstrapData data = loaded(scanning, weights, kitchen);
        QCOMPARE(menu.take(data), changed);
        QCOMPARE(menu.barcodeScanningEnabled(), scanning);
        QCOMPARE(menu.weightSellingEnabled(), weights);
        QCOMPARE(menu.requiresKitchen(), requiresKitchen);
        // The same answer again changes nothing.
        QVERIFY(!menu.take(data));

        QCOMPARE(menu.categories().size(), 2);
        QCOMPARE(menu.items().size(), 1);
        QCOMPARE(menu.itemNotePresets(), QStringList{QStringLiteral("no onion")});
    }

    void theBrowserStartsOverOnANewMenu()
    {
        TableOrderMenuState menu(false);
        menu.setOpenCategory(1);
        QVERIFY(menu.setMenuQuery(QStringLiteral("keb")));
        // The setter answers whether the text changed, so the same text a second time gives false.
        QVERIFY(!menu.setMenuQuery(QStringLiteral("keb")));
        QCOMPARE(menu.openCategoryId(), std::optional<qint64>(1));

        // Opening a category or going back to the grid empties the search.
        menu.setOpenCategory(std::nullopt);
        QVERIFY(menu.menuQuery().isEmpty());
        QVERIFY(menu.setMenuQuery(QStringLiteral("keb")));
        menu.setOpenCategory(1);
        QVERIFY(menu.menuQuery().isEmpty());

        QVERIFY(menu.setMenuQuery(QStringLiteral("keb")));
        auto index = std::make_shared<const MenuBrowserIndex>();
        // A category and a search are both set at this point, so the checks below show that a new
        // index clears them; an index built without entries is enough for that.
        menu.setIndex(index);
        QCOMPARE(menu.menuIndex(), index);
        QVERIFY(!menu.openCategoryId());
        QVERIFY(menu.menuQuery().isEmpty());
    }
};

POS_TEST(TestTableOrderMenuState)
#include "test_table_order_menu_state.moc"

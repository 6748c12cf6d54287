/*
 * Checks how a tapped menu item becomes an order line: the JSON request that is sent and the
 * fields that are displayed until then or beside it. Each test builds a line from the same item,
 * with or without a variant, and compares both halves. The request carries only ids and the
 * quantity, while names, colours and prices are found in the display half.
 */
#include "screens/table_order/menu/menu_add_line.h"
#include "support/test_metatypes.h"
#include "support/test_registry.h"

#include <QtTest>

class TestMenuAddLine : public QObject
{
    Q_OBJECT

private:
    static PosMenuItemView addLineItem(bool soldByWeight)
    {
        PosMenuItemView::Fields f;
        f.id = 41;
        f.categoryId = 2;
        f.name = QString::fromUtf8("قميص");
        f.price = 15000;
        f.soldByWeight = soldByWeight;
        return PosMenuItemView(f);
    }
    static PosMenuItemVariantView addLineVariant(const QString &label, std::optional<QString> color,
                                                 std::optional<QString> size)
    {
        PosMenuItemVariantView::Fields f;
        f.id = 7;
        f.label = label;
        f.finalPrice = 17500;
        f.color = std::move(color);
        f.size = std::move(size);
        return PosMenuItemVariantView(f);
    }

private slots:
    void plainItem()
    {
        const MenuAddLine line = MenuAddLine::build(addLineItem(false), 1, std::nullopt, true);
        // Comparing the dumped text also pins the form of the number, 1 and not 1.0, and shows
        // that no variant_id key is sent for a plain item.
        QCOMPARE(QString::fromStdString(line.request.dump()), QStringLiteral(R"({"item_id":41,"qty":1})"));
        QCOMPARE(line.display.name, addLineItem(false).name());
        QCOMPARE(line.display.unitPrice, 15000.0);
        QVERIFY(!line.display.color && !line.display.size && !line.display.soldByWeight);
    }

    // The item is sold by weight in both rows, so the flag displayed depends on the menu setting
    // alone. The quantity 1.25 is sent unchanged either way.
    void weightFollowsTheMenuSetting_data()
    {
        QTest::addColumn<bool>("weightSelling");
        QTest::addColumn<bool>("soldByWeight");
        QTest::newRow("weight selling on") << true << true;
        QTest::newRow("weight selling off") << false << false;
    }
    void weightFollowsTheMenuSetting()
    {
        QFETCH(bool, weightSelling);
        const MenuAddLine line = MenuAddLine::build(addLineItem(true), 1.25, std::nullopt, weightSelling);
        QCOMPARE(QString::fromStdString(line.request.dump()), QStringLiteral(R"({"item_id":41,"qty":1.25})"));
        QTEST(line.display.soldByWeight, "soldByWeight");
    }

    // A blank label adds no brackets to the name, and a blank or "default" colour is displayed as
    // none.
    void variant_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<std::optional<QString>>("color");
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::optional<QString>>("shownColor");
        using Text = std::optional<QString>;
        // The test table checks column types, so optional values are written as Text and the names
        // are built from a QString.
        const QString base = QString::fromUtf8("قميص");
        QTest::newRow("label and colour") << "Red / M" << Text("Red") << base + " (Red / M)" << Text("Red");
        QTest::newRow("blank label") << "  " << Text("red") << base << Text("red");
        QTest::newRow("default colour") << "M" << Text("DEFAULT") << base + " (M)" << Text();
        QTest::newRow("blank colour") << "M" << Text("  ") << base + " (M)" << Text();
    }
    void variant()
    {
        QFETCH(QString, label);
        QFETCH(std::optional<QString>, color);
        const MenuAddLine line = MenuAddLine::build(addLineItem(false), 1, addLineVariant(label, color, QString("M")), true);
        QCOMPARE(QString::fromStdString(line.request.dump()),
                 QStringLiteral(R"({"item_id":41,"qty":1,"variant_id":7})"));
        QTEST(line.display.name, "name");
        QTEST(line.display.color, "shownColor");
        QCOMPARE(line.display.size, std::optional<QString>("M"));
        // The variant's final price replaces the item's own 15000.
        QCOMPARE(line.display.unitPrice, 17500.0);
    }
};

POS_TEST(TestMenuAddLine)
#include "test_menu_add_line.moc"

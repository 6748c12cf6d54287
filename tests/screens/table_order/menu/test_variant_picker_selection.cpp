/*
 * Checks how a flat list of variants becomes colour and size choices, and which variant is
 * selected as those choices change. The selection starts on the first variant's colour and size;
 * selectColor() and selectSize() move the two keys, and selected() gives the variant that matches
 * both. No widgets are involved.
 */
#include "screens/table_order/menu/variant_picker_selection.h"
#include "support/test_registry.h"

#include <QtTest>

class TestVariantPickerSelection : public QObject
{
    Q_OBJECT

private:
    // No value and a blank string are different inputs here; the tests below expect both to end up
    // as the same empty key.
    static PosMenuItemVariantView pickerVariant(qint64 id, std::optional<QString> color, std::optional<QString> size)
    {
        PosMenuItemVariantView::Fields f;
        f.id = id;
        f.label = QStringLiteral("v%1").arg(id);
        f.finalPrice = 1000.0 * id;
        f.color = std::move(color);
        f.size = std::move(size);
        return PosMenuItemVariantView(f);
    }
    using Text = std::optional<QString>;

private slots:
    void colourKeysKeepCaseAndOrder()
    {
        // Red, " red ", RED: three swatches; default and blank share one, where the first stands.
        const VariantPickerSelection selection({pickerVariant(1, Text("Red"), Text("S")),
                                                pickerVariant(2, Text("DEFAULT"), Text("S")),
                                                pickerVariant(3, Text(" red "), Text("M")),
                                                pickerVariant(4, Text("  "), Text("L")),
                                                pickerVariant(5, Text("RED"), Text("M")),
                                                pickerVariant(6, Text(), Text("XL"))});
        // Keys are trimmed but keep their case, so " red " becomes "red" and stays apart from
        // "Red" and "RED". "DEFAULT", blanks and no colour at all become the empty key, placed
        // second because variant 2 brings it in first.
        QCOMPARE(selection.colorKeys(), (QList<QString>{"Red", "", "red", "RED"}));
        QCOMPARE(selection.colorKey(), QString("Red"));
        QCOMPARE(selection.sizeKey(), QString("S"));
        QCOMPARE(selection.selected()->id(), qint64(1));
    }

    void sizeKeptWhenTheNewColourHasIt()
    {
        VariantPickerSelection selection({pickerVariant(1, Text("Blue"), Text("S")),
                                          pickerVariant(2, Text("Blue"), Text("M")),
                                          pickerVariant(3, Text("Green"), Text("M")),
                                          pickerVariant(4, Text("Green"), Text("L")),
                                          pickerVariant(5, Text("Black"), Text("L"))});
        selection.selectSize("M");
        QCOMPARE(selection.selected()->id(), qint64(2));
        // Green also comes in M, so the size stays and variant 3 is selected. Black has no M, so
        // the next change falls back to its L, variant 5.
        selection.selectColor("Green");
        QCOMPARE(selection.sizeKey(), QString("M"));
        QCOMPARE(selection.selected()->id(), qint64(3));
        selection.selectColor("Black");
        QCOMPARE(selection.sizeKey(), QString("L"));
        QCOMPARE(selection.selected()->id(), qint64(5));
        selection.selectSize("S");  // not one of Black's: ignored
        QCOMPARE(selection.selected()->id(), qint64(5));
    }

    void oneSizeChip()
    {
        const VariantPickerSelection selection({pickerVariant(1, Text("Red"), Text()),
                                                pickerVariant(2, Text("Blue"), Text("  "))});
        // One empty key, not an empty list: a missing size and a blank size fold into the same
        // single chip.
        QCOMPARE(selection.sizeKeys(), QList<QString>{QString()});
        QCOMPARE(selection.sizeKey(), QString());
        QCOMPARE(selection.selected()->id(), qint64(1));
    }

    void weightGridColumns_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("columns");
        // One or two choices stay in a single column; the third opens a second one.
        QTest::newRow("one") << 1 << 1;
        QTest::newRow("two") << 2 << 1;
        QTest::newRow("three") << 3 << 2;
    }
    void weightGridColumns()
    {
        QFETCH(int, count);
        QTEST(VariantPickerSelection::weightGridColumns(count), "columns");
    }
};

POS_TEST(TestVariantPickerSelection)
#include "test_variant_picker_selection.moc"

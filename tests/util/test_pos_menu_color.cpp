/*
 * Checks three conversions by data table: a menu colour given as a word or as hex digits, a colour
 * given in hex only, and the subtitle that joins an order line's colour and size. QtTest runs a
 * test slot once per row of the slot named with _data after it, so the names and types in QFETCH
 * must match those given to addColumn. In the two colour tables an invalid QColor stands for "no
 * result" and is compared with an empty optional.
 */
#include "support/test_registry.h"
#include "util/order_line_variant_subtitle.h"
#include "util/pos_menu_color.h"

#include <QtTest>

namespace {

// A null pointer becomes an empty optional, while "" becomes an optional holding an empty string,
// so rows can tell a missing value from a blank one.
std::optional<QString> text(const char *value)
{
    return value ? std::optional<QString>(QString::fromUtf8(value)) : std::nullopt;
}

} // namespace

class TestPosMenuColor : public QObject
{
    Q_OBJECT

private slots:
    void menuColor_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("expected"); // invalid: none
        QTest::newRow("default with blanks") << "  DeFault " << QColor();
        QTest::newRow("empty") << "" << QColor();
        QTest::newRow("blank") << "   " << QColor();
        QTest::newRow("red in capitals") << "RED" << QColor(0xE9, 0x25, 0x2E);
        QTest::newRow("grey") << " grey " << QColor(0x9C, 0xA3, 0xAF);
        QTest::newRow("english white") << "White" << QColor(0xF9, 0xFA, 0xFB);
        // The Arabic word is expected to give its own shade, F3F4F6, and not the F9FAFB of the
        // English "White".
        QTest::newRow("arabic white") << QStringLiteral("أبيض") << QColor(0xF3, 0xF4, 0xF6);
        QTest::newRow("arabic white, no hamza") << QStringLiteral("ابيض") << QColor(0xF3, 0xF4, 0xF6);
        QTest::newRow("arabic black, no hamza") << QStringLiteral("اسود") << QColor(0x11, 0x18, 0x27);
        QTest::newRow("arabic navy") << QStringLiteral(" كحلي ") << QColor(0x1E, 0x3A, 0x5F);
        QTest::newRow("arabic silver") << QStringLiteral("فضي") << QColor(0xC0, 0xC0, 0xC0);
        QTest::newRow("hex green") << "#00ff00" << QColor(0, 255, 0);
        QTest::newRow("hex without hash") << "2563eb" << QColor(0x25, 0x63, 0xEB);
        // Eight digits are read alpha first: 80 is an alpha of 128 and FF0000 is red.
        QTest::newRow("eight digits") << "80FF0000" << QColor(255, 0, 0, 128);
        QTest::newRow("five digits") << "#00ff0" << QColor();
        QTest::newRow("two hashes") << "##00ff00" << QColor();
        QTest::newRow("seven digits") << "#00ff000" << QColor();
        QTest::newRow("not hex") << "#00gg00" << QColor();
        QTest::newRow("unknown word") << "turquoise" << QColor();
    }
    void menuColor()
    {
        QFETCH(QString, text);
        QFETCH(QColor, expected);
        const auto color = menuColorFromString(text);
        // Presence is compared before the value, so a row that expects none ends here and a wrong
        // "none" fails instead of being skipped by the if below.
        QCOMPARE(color.has_value(), expected.isValid());
        if (color) {
            QCOMPARE(color->rgba(), expected.rgba());
            // rgba() converts from other colour models, so equal channels alone would not prove
            // that the colour is held as RGB.
            QCOMPARE(color->spec(), QColor::Rgb);
        }
    }

    void hexColor_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("empty") << "" << QColor();
        QTest::newRow("blanks") << " #ABCDEF " << QColor(0xAB, 0xCD, 0xEF);
        // Transparent black has all channels at zero yet is a valid colour, so it must come back
        // as a value and not as none.
        QTest::newRow("transparent") << "#00000000" << QColor(0, 0, 0, 0);
        QTest::newRow("colour word") << "red" << QColor();
    }
    void hexColor()
    {
        QFETCH(QString, text);
        QFETCH(QColor, expected);
        const auto color = tryParseHexColor(text);
        QCOMPARE(color.has_value(), expected.isValid());
        if (color)
            QCOMPARE(color->rgba(), expected.rgba());
    }

    void variantSubtitle_data()
    {
        QTest::addColumn<std::optional<QString>>("color");
        QTest::addColumn<std::optional<QString>>("size");
        QTest::addColumn<std::optional<QString>>("expected");
        // The word "default" counts as no colour, so only the size is left and no separator is
        // added.
        QTest::newRow("default colour") << text("default") << text("L") << text("L");
        QTest::newRow("both, padded") << text(" blue ") << text(" XL ") << text("blue · XL");
        QTest::newRow("none and blank") << text(nullptr) << text("  ") << text(nullptr);
        QTest::newRow("colour only") << text("أحمر") << text(nullptr) << text("أحمر");
        // With case and blanks ignored the colour is dropped, and the empty size adds nothing: the
        // result is no value, not an empty string.
        QTest::newRow("DEFAULT colour, no size") << text(" DEFAULT ") << text("") << text(nullptr);
        QTest::newRow("blank colour") << text("   ") << text("M") << text("M");
    }
    void variantSubtitle()
    {
        QFETCH(std::optional<QString>, color);
        QFETCH(std::optional<QString>, size);
        // QTEST compares with the named column of the current row, so the function must return
        // exactly that column's type.
        QTEST(formatOrderLineVariantSubtitle(color, size), "expected");
    }
};

POS_TEST(TestPosMenuColor)
#include "test_pos_menu_color.moc"

/*
 * Pins the responsive measures that are derived from a width and a height: the size class, the
 * fixed or capped measures of each class, the switches between arrangements, the grid column
 * counts and the fallbacks for unbounded space. Nearly all of it is table driven, each data
 * function filling the rows that the test of the same name fetches by column name. The rows sit on
 * both sides of a threshold or cap, so a changed breakpoint shows up as a named failing row. Only
 * the last test needs real widgets.
 */
#include "support/test_registry.h"
#include "theme/pos_layout.h"

#include <QWidget>
#include <QtTest>

#include <cmath>
#include <limits>

// Makes the enum known to Qt's meta-type system, through which table columns are stored and
// fetched; the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(PosSizeClass)

class TestPosLayout : public QObject
{
    Q_OBJECT

private slots:
    void sizeClass_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<PosSizeClass>("expected");
        QTest::newRow("0") << 0.0 << PosSizeClass::phone;
        QTest::newRow("599.9") << 599.9 << PosSizeClass::phone;
        QTest::newRow("600") << 600.0 << PosSizeClass::compact;
        QTest::newRow("959") << 959.0 << PosSizeClass::compact;
        // A lower bound belongs to the class it opens: 600 is compact, 960 medium and 1200 large.
        // 959.99 is still compact, so a width must not be rounded before it is classed.
        QTest::newRow("959.99") << 959.99 << PosSizeClass::compact;
        QTest::newRow("960") << 960.0 << PosSizeClass::medium;
        QTest::newRow("1199") << 1199.0 << PosSizeClass::medium;
        QTest::newRow("1199.99") << 1199.99 << PosSizeClass::medium;
        QTest::newRow("1200") << 1200.0 << PosSizeClass::large;
        // A NaN width is expected in the largest class, the same as an unbounded one.
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << PosSizeClass::large;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << PosSizeClass::large;
    }
    void sizeClass()
    {
        QFETCH(double, width);
        QFETCH(PosSizeClass, expected);
        const PosLayout layout(width, 800);
        QCOMPARE(layout.sizeClass(), expected);
        // The four predicates are checked together so that exactly one of them holds for each
        // width.
        QCOMPARE(layout.isPhone(), expected == PosSizeClass::phone);
        QCOMPARE(layout.isCompact(), expected == PosSizeClass::compact);
        QCOMPARE(layout.isMedium(), expected == PosSizeClass::medium);
        QCOMPARE(layout.isLarge(), expected == PosSizeClass::large);
    }

    // One row per class, at widths where the min() caps are on either side.
    void classMeasures_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("uiScale");
        QTest::addColumn<double>("headerScale");
        QTest::addColumn<QMarginsF>("padding");
        QTest::addColumn<double>("dialog");       // default fraction 0.92
        QTest::addColumn<double>("dialogHalf");   // fraction 0.5
        QTest::addColumn<double>("navBar");
        QTest::addColumn<double>("settingsSidebar");
        QTest::addColumn<double>("floorSidebar");
        QTest::addColumn<double>("orderToolbar");
        QTest::addColumn<double>("action");
        QTest::addColumn<double>("back");
        QTest::addColumn<double>("user");
        QTest::addColumn<double>("table");
        const QMarginsF p8(8, 8, 8, 8), p12(12, 12, 12, 12), p16(16, 12, 16, 12);
        // On a phone the dialog takes the width less the page padding, 400 - 2 x 8 = 384, whatever
        // fraction is asked for, and both sidebars take the full 400. The user and table segments
        // have no width at all.
        QTest::newRow("phone 400") << 400.0 << 1.0 << 1.0 << p8 << 384.0 << 384.0 << 64.0 << 400.0 << 400.0 << 100.0
                                   << 50.0 << 44.0 << 0.0 << 0.0;
        // Here the fraction counts: 0.92 x 700 = 644 and 0.5 x 700 = 350. The floor sidebar is
        // still below its cap, at 0.38 x 700 = 266.
        QTest::newRow("compact 700") << 700.0 << 0.88 << 0.86 << p12 << 644.0 << 350.0 << 56.0 << 280.0 << 266.0
                                     << 58.0 << 72.0 << 58.0 << 118.0 << 168.0;
        // Same class, other side of the cap: 0.38 x 900 would be 342, so the floor sidebar stops
        // at 320, while the dialog keeps growing to 0.92 x 900 = 828.
        QTest::newRow("compact 900") << 900.0 << 0.88 << 0.86 << p12 << 828.0 << 450.0 << 56.0 << 280.0
                                         << 320.0 << 58.0 << 72.0 << 58.0 << 118.0 << 168.0;
        // From medium upwards the dialog is a fixed 440, so both fractions give the same width.
        QTest::newRow("medium 960") << 960.0 << 0.91 << 0.92 << p16 << 440.0 << 440.0 << 58.0 << 252.0 << 320.0
                                    << 58.0 << 82.0 << 64.0 << 136.0 << 188.0;
        QTest::newRow("large 1280") << 1280.0 << 1.0 << 1.0 << p16 << 440.0 << 440.0 << 64.0 << 272.0 << 360.0
                                    << 58.0 << 82.0 << 64.0 << 136.0 << 188.0;
        // The lowest large width gives the same measures as 1280: within this class they do not
        // follow the width.
        QTest::newRow("large 1200") << 1200.0 << 1.0 << 1.0 << p16 << 440.0 << 440.0 << 64.0 << 272.0
                                        << 360.0 << 58.0 << 82.0 << 64.0 << 136.0 << 188.0;
    }
    void classMeasures()
    {
        QFETCH(double, width);
        const PosLayout l(width, 800);
        QTEST(l.uiScale(), "uiScale");
        QTEST(l.homeHeaderScale(), "headerScale");
        QTEST(l.pagePadding(), "padding");
        QTEST(l.dialogMaxWidth(), "dialog");
        QTEST(l.dialogMaxWidth(0.5), "dialogHalf");
        QTEST(l.shellNavBarHeight(), "navBar");
        QTEST(l.settingsSidebarWidth(), "settingsSidebar");
        QTEST(l.floorSidebarWidth(), "floorSidebar");
        QTEST(l.orderToolbarHeight(), "orderToolbar");
        QTEST(l.toolbarActionButtonWidth(), "action");
        QTEST(l.toolbarBackButtonWidth(), "back");
        QTEST(l.toolbarUserSegmentWidth(), "user");
        QTEST(l.toolbarTableSegmentWidth(), "table");
    }

    void dialogConstraints()
    {
        QCOMPARE(PosLayout(800, 600).dialogMaxWidth(0.94), 0.94 * 800);
        QCOMPARE(PosLayout(1000, 800).dialogConstraints(), QSizeF(440, 720));
        // The height is 0.9 of the window, 0.9 x 500 = 450, and the width follows dialogMaxWidth,
        // which on a phone is 400 - 16 = 384.
        QCOMPARE(PosLayout(400, 500).dialogConstraints(), QSizeF(384, 450));
    }

    void thresholds_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<bool>("phoneOrTablet");
        QTest::addColumn<bool>("stackedSettings");
        QTest::addColumn<bool>("bottomCart");
        QTest::addColumn<double>("cartWidth");
        QTest::addColumn<bool>("compactFooter");
        QTest::addColumn<double>("cartPanel");
        // Cart width and panel height are both 0.28 of their side here: 0.28 x 500 = 140 and 0.28
        // x 1000 = 280.
        QTest::newRow("phone tall") << 500.0 << 1000.0 << true << true << false << 140.0 << true << 280.0;
        // 0.28 x 400 would be 112, so the panel is raised to its lower limit of 180.
        QTest::newRow("phone short") << 500.0 << 400.0 << true << true << false << 140.0 << true << 180.0;
        // The bottom cart spans the whole width, 700, and its panel takes 0.34 of the height; in
        // the next row 0.34 x 500 = 170 is raised to 220.
        QTest::newRow("compact narrow") << 700.0 << 1000.0 << true << true << true << 700.0 << false << 340.0;
        QTest::newRow("compact narrow short") << 700.0 << 500.0 << true << true << true << 700.0 << false << 220.0;
        // Still compact, but wide enough for a side cart again: 0.28 x 760 = 212.8, with unstacked
        // settings and a panel of 0.42 x 1000.
        QTest::newRow("compact 760") << 760.0 << 1000.0 << true << false << false << 212.8 << true << 420.0;
        // The shorter side decides whether this is a tablet: 800 still is one, 900 in the next row
        // is not. The cart is 0.29 x 1000 = 290; at 1100 that would be 319 and is capped at 300.
        QTest::newRow("medium short side") << 1000.0 << 800.0 << true << false << false << 290.0 << true << 336.0;
        QTest::newRow("medium 900 high") << 1100.0 << 900.0 << false << false << false << 300.0 << true << 378.0;
        QTest::newRow("large") << 1500.0 << 1000.0 << false << false << false << 380.0 << false << 420.0;
        // 0.42 x 2000 = 840 is capped at 480; in the next row 0.42 x 500 = 210 is raised to 240,
        // and the low height alone makes a 1500 wide window count as a tablet.
        QTest::newRow("large tall") << 1500.0 << 2000.0 << false << false << false << 380.0 << false << 480.0;
        QTest::newRow("large low") << 1500.0 << 500.0 << true << false << false << 380.0 << false << 240.0;
        QTest::newRow("large at cap") << 1200.0 << 1000.0 << false << false << false << 380.0 << false << 420.0;
    }
    void thresholds()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(bool, phoneOrTablet);
        const PosLayout l(width, height);
        QCOMPARE(l.isPhoneOrTablet(), phoneOrTablet);
        QCOMPARE(l.useTouchTextKeyboard(), !phoneOrTablet);
        // The two touch keyboards follow different rules: a compact window of 760 x 1000 gets the
        // numeric one but not the text one.
        QCOMPARE(l.useTouchNumericKeyboard(), !l.isPhone());
        QTEST(l.useStackedSettingsNav(), "stackedSettings");
        QTEST(l.useBottomCart(), "bottomCart");
        QFETCH(double, cartWidth);
        // The comparison is relative, since products such as 0.28 x 760 need not match the literal
        // to the last bit; the message shows the width that came out.
        QVERIFY2(qFuzzyCompare(l.cartWidth(), cartWidth), qPrintable(QString::number(l.cartWidth())));
        QTEST(l.compactCartFooter(), "compactFooter");
        QFETCH(double, cartPanel);
        QVERIFY2(qFuzzyCompare(l.cartPanelHeight(), cartPanel), qPrintable(QString::number(l.cartPanelHeight())));
    }

    void grids_data()
    {
        QTest::addColumn<double>("window");
        QTest::addColumn<double>("grid");
        QTest::addColumn<int>("categories");
        QTest::addColumn<int>("items");
        QTest::newRow("desktop 700") << 1280.0 << 700.0 << 6 << 5;
        QTest::newRow("desktop 200") << 1280.0 << 200.0 << 2 << 2;
        QTest::newRow("desktop tile exactly") << 1280.0 << 132.0 << 2 << 2;
        QTest::newRow("desktop 2000") << 1280.0 << 2000.0 << 8 << 5;
        QTest::newRow("desktop 380") << 1280.0 << 380.0 << 3 << 3;
        QTest::newRow("phone 380") << 400.0 << 380.0 << 4 << 2;
        QTest::newRow("phone 250") << 400.0 << 250.0 << 3 << 2;
        QTest::newRow("phone 84") << 400.0 << 84.0 << 2 << 2;
        // The limits follow the window and not the grid: the same 700 gives 6 and 5 columns in a
        // desktop window but 4 and 2 in a phone window.
        QTest::newRow("phone window, wide grid") << 400.0 << 700.0 << 4 << 2;
        QTest::newRow("zero") << 1280.0 << 0.0 << 2 << 2;
        // Converting NaN or infinity to int is undefined in C++, so such widths have to end at a
        // limit before a count is made: the lowest for NaN, the highest for infinity.
        QTest::newRow("NaN") << 1280.0 << std::numeric_limits<double>::quiet_NaN() << 2 << 2;
        QTest::newRow("infinite") << 1280.0 << std::numeric_limits<double>::infinity() << 8 << 5;
    }
    void grids()
    {
        QFETCH(double, window);
        QFETCH(double, grid);
        const PosLayout l(window, 800);
        QTEST(l.categoryCrossAxisCount(grid), "categories");
        QTEST(l.itemCrossAxisCount(grid), "items");
    }

    void fromConstraints_data()
    {
        const double inf = std::numeric_limits<double>::infinity();
        QTest::addColumn<double>("maxWidth");
        QTest::addColumn<double>("maxHeight");
        QTest::addColumn<QSizeF>("expected");
        QTest::newRow("bounded") << 500.0 << 300.0 << QSizeF(500, 300);
        QTest::newRow("unbounded") << inf << inf << QSizeF(1100, 760);
        QTest::newRow("unbounded height") << 500.0 << inf << QSizeF(500, 760);
        // QWIDGETSIZE_MAX is Qt's value for a widget without a maximum, so it counts as unbounded.
        // Each axis falls back alone: the width becomes 1100 while the height stays 300.
        QTest::newRow("widget maximum") << double(QWIDGETSIZE_MAX) << 300.0 << QSizeF(1100, 300);
        QTest::newRow("undefined") << std::numeric_limits<double>::quiet_NaN() << 300.0 << QSizeF(1100, 300);
    }
    void fromConstraints()
    {
        QFETCH(double, maxWidth);
        QFETCH(double, maxHeight);
        QFETCH(QSizeF, expected);
        const PosLayout l = PosLayout::fromConstraints(maxWidth, maxHeight);
        QCOMPARE(QSizeF(l.width(), l.height()), expected);
    }

    void ofWidget_usesTheWindow()
    {
        QWidget window;
        window.resize(1000, 700);
        // The child's own width of 100 would make it a phone, so the result shows that the window
        // was measured.
        auto *child = new QWidget(&window);
        child->resize(100, 50);
        QCOMPARE(PosLayout::of(child), PosLayout(1000, 700));
        QCOMPARE(posLayout(&window).sizeClass(), PosSizeClass::medium);
    }
};

POS_TEST(TestPosLayout)
#include "test_pos_layout.moc"

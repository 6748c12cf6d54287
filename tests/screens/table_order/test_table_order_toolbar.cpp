/*
 * Each test builds a toolbar widget in its own test window, compares colours, texts and geometry
 * with expected values, and in the data-driven cases may also click it and count the callbacks. A
 * function ending in _data declares columns and rows, and Qt then runs the function of the same
 * name once per row, with QFETCH reading values by column name. The click handlers capture locals
 * of the test body by reference, so the clicks have to happen before that body returns.
 */
#include "screens/table_order/cart_line_icon_button.h"
#include "screens/table_order/table_order_toolbar.h"
#include "support/test_registry.h"
#include "theme/pos_colors.h"
#include "widgets/pos_elided_label.h"
#include "widgets/pos_icon_view.h"
#include "widgets/pos_icons.h"
#include "screens/table_order/looks/table_order_looks.h"
#include "widgets/widget_test_env.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>

// The table-order toolbar's segments and the cart line's icon button.
class TestTableOrderToolbar : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;

private slots:
    // Qt calls this before every data row, not once per function. The English locale matters
    // because expectations such as "Guests", "Owner" and "Staff" are literal English text.
    void init() { m_env = std::make_unique<WidgetTestEnv>(PosLocale::en); }
    // Runs after each row, also when a failed comparison has returned early. The test window is a
    // local of the test function, so it is destroyed before the environment goes.
    void cleanup() { m_env.reset(); }

    // The first matching row decides the look; taps reach the action only when effectively enabled.
    void toolbarButtonLooks_data()
    {
        // Row values are matched to columns by position: six flags, then three colours. Swapping
        // two flags in a row would still compile but describe another case.
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("withTap");
        QTest::addColumn<bool>("primary");
        QTest::addColumn<bool>("danger");
        QTest::addColumn<bool>("kitchen");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("icon");
        QTest::addColumn<QColor>("caption");
        const QColor red = PosColors::brandRed;
        QTest::newRow("plain") << true << true << false << false << false << false << PosColors::white
                               << PosColors::darkText << PosColors::darkText;
        QTest::newRow("primary") << true << true << true << false << false << false << red << PosColors::white
                                 << PosColors::white;
        // The background is the accent passed through withAlpha, while icon and caption take the
        // accent itself. QColor comparison includes alpha, so a different tint strength fails the
        // row.
        QTest::newRow("danger") << true << true << false << true << false << false
                                << PosColors::withAlpha(PosColors::dangerRed, 0.10) << PosColors::dangerRed
                                << PosColors::dangerRed;
        QTest::newRow("kitchen") << true << true << false << false << true << false
                                 << PosColors::withAlpha(PosColors::kitchenGreen, 0.12) << PosColors::kitchenGreen
                                 << PosColors::kitchenGreen;
        QTest::newRow("active") << true << true << false << false << false << true << PosColors::activeAmberBackground
                                << PosColors::activeAmber << PosColors::activeAmber;
        // The three "over" rows each set two neighbouring flags. Together they pin the whole
        // order: primary beats danger, danger beats kitchen, kitchen beats active.
        QTest::newRow("primary over danger") << true << true << true << true << false << false << red
                                             << PosColors::white << PosColors::white;
        QTest::newRow("danger over kitchen") << true << true << false << true << true << false
                                             << PosColors::withAlpha(PosColors::dangerRed, 0.10) << PosColors::dangerRed
                                             << PosColors::dangerRed;
        QTest::newRow("kitchen over active") << true << true << false << false << true << true
                                             << PosColors::withAlpha(PosColors::kitchenGreen, 0.12)
                                             << PosColors::kitchenGreen << PosColors::kitchenGreen;
        // Primary is set as well, so the row fails if the primary look is chosen before the
        // disabled one. Here icon and caption have different colours.
        QTest::newRow("disabled primary") << false << true << true << false << false << false << PosColors::offWhite
                                          << PosColors::cardBorder << PosColors::greyText;
        // The enabled flag alone is not enough: without a handler the button takes the same
        // colours as a disabled one.
        QTest::newRow("enabled without tap") << true << false << true << false << false << false
                                             << PosColors::offWhite << PosColors::cardBorder << PosColors::greyText;
    }
    void toolbarButtonLooks()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, withTap);
        QFETCH(bool, primary);
        QFETCH(bool, danger);
        QFETCH(bool, kitchen);
        QFETCH(bool, active);
        QFETCH(QColor, background);
        QFETCH(QColor, icon);
        QFETCH(QColor, caption);

        auto window = posTestWindow(600, 200);
        int taps = 0;
        // The tags in the label let the caption and tooltip checks confirm that markup characters
        // come through unchanged. The lambda is wrapped in std::function because a lambda and
        // nullptr have no common type for the conditional.
        TableOrderToolbarButton::Options options{.icon = PosIcons::people, .label = QStringLiteral("Settle <b>now</b>"),
                                                 .onTap = withTap ? std::function<void()>([&taps] { ++taps; }) : nullptr,
                                                 .enabled = enabled, .primary = primary, .kitchenAccent = kitchen,
                                                 .danger = danger, .active = active, .width = 82, .phone = false};
        auto *button = new TableOrderToolbarButton(options, window.get());
        button->setGeometry(0, 0, 82, 64);
        button->show();
        QCOMPARE(button->currentBackground(), background);
        // The look functions are checked directly with the button's own state, and the child
        // widgets after that, so a failure shows whether the chosen colour or its application is
        // wrong.
        QCOMPARE(TableOrderLooks::toolbarSegmentColor(button->state()), background);
        QCOMPARE(TableOrderLooks::toolbarIconColor(button->state()), icon);
        // The colour is dereferenced directly, so the label style must carry one for every state
        // in the table.
        QCOMPARE(*TableOrderLooks::toolbarLabelStyle(button->state()).color, caption);
        QCOMPARE(button->findChild<PosIconView *>()->color(), icon);
        // This pointer is used again after setOptions, which therefore has to update the existing
        // caption rather than replace it.
        auto *label = button->findChild<PosElidedLabel *>(QStringLiteral("caption"));
        QCOMPARE(label->palette().color(QPalette::WindowText), caption);
        QCOMPARE(label->text(), QStringLiteral("Settle <b>now</b>"));
        QCOMPARE(button->width(), 82);
        QTest::mouseClick(button, Qt::LeftButton);
        // For "primary over danger" one click gives 1; for "disabled primary" and "enabled without
        // tap" it gives 0.
        QCOMPARE(taps, enabled && withTap ? 1 : 0);

        // The phone form: the icon alone, the caption as tooltip.
        options.phone = true;
        // Only the phone flag changes; the row's other options are passed again, so the compact
        // form is checked for every look.
        button->setOptions(options);
        QVERIFY(!label->isVisible());
        QCOMPARE(button->toolTip(), QStringLiteral("Settle <b>now</b>"));
    }

    void guestsSegment_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("minusActive");
        QTest::addColumn<bool>("plusActive");
        QTest::addColumn<bool>("phone");
        // The rows sit on the limits: 1 has no minus and 99 has no plus, while 5 has both.
        QTest::newRow("one") << 1 << true << false << true << false;
        QTest::newRow("five") << 5 << true << true << true << false;
        QTest::newRow("ninety-nine") << 99 << true << true << false << true;
        // At 5 both handlers exist, so only the enabled flag can turn the steps off.
        QTest::newRow("busy") << 5 << false << false << false << false;
    }
    void guestsSegment()
    {
        QFETCH(int, count);
        QFETCH(bool, enabled);
        QFETCH(bool, minusActive);
        QFETCH(bool, plusActive);
        QFETCH(bool, phone);
        auto window = posTestWindow(600, 200);
        int guests = count;
        // As the screen does: no minus at 1 or less, no plus at 99 or more.
        TableOrderToolbarGuestsSegment::Options options{
            .count = count,
            .onMinus = count > 1 ? std::function<void()>([&guests] { --guests; }) : nullptr,
            .onPlus = count < 99 ? std::function<void()>([&guests] { ++guests; }) : nullptr,
            .enabled = enabled,
            .phone = phone};
        auto *segment = new TableOrderToolbarGuestsSegment(options, window.get());
        segment->show();
        // A step counts as active only with both a handler and an enabled segment.
        QCOMPARE(segment->minusStep()->isActive(), minusActive);
        QCOMPARE(segment->plusStep()->isActive(), plusActive);
        QCOMPARE(segment->countLabel()->text(), QString::number(count));
        QCOMPARE(segment->findChild<QLabel *>(QStringLiteral("caption"))->isVisible(), !phone);
        // The tooltip is expected in both forms, so the phone form still names the segment after
        // its caption is hidden.
        QCOMPARE(segment->findChild<PosIconView *>(QStringLiteral("people"))->toolTip(), QStringLiteral("Guests"));
        QTest::mouseClick(segment->minusStep(), Qt::LeftButton);
        QTest::mouseClick(segment->plusStep(), Qt::LeftButton);
        // The handlers change guests, not the segment's count, so both clicks act on the steps as
        // first built. "one" ends at 1 + 1 = 2, "ninety-nine" at 99 - 1 = 98, and "five" goes to 4
        // and back to 5.
        QCOMPARE(guests, count - (minusActive ? 1 : 0) + (plusActive ? 1 : 0));
    }

    void userSegment_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("glyph"); // empty: takes no space
        QTest::addColumn<QString>("roleText"); // empty: no second line
        // The padded name exercises trimming. Plain string literals are turned into QString by the
        // row stream, which matches the column types.
        QTest::newRow("owner") << " Sara " << "owner" << PosIcons::storefront << "Owner";
        QTest::newRow("employee") << "Ali" << "employee" << PosIcons::person << "Staff";
        // A role that is neither owner nor employee keeps the person icon but gets no second line.
        QTest::newRow("cashier") << "Ali" << "cashier" << PosIcons::person << "";
        // A blank name outweighs the role: even an owner's segment disappears.
        QTest::newRow("blank name") << "  " << "owner" << "" << "";
    }
    void userSegment()
    {
        QFETCH(QString, name);
        QFETCH(QString, role);
        QFETCH(QString, glyph);
        QFETCH(QString, roleText);
        auto window = posTestWindow(600, 200);
        auto *holder = new QWidget(window.get());
        auto *row = new QHBoxLayout(holder);
        auto *segment = new TableOrderToolbarUserSegment(name, role, 150, holder);
        row->addWidget(segment);
        // Showing a parent also shows its children unless they were explicitly hidden, so the
        // blank-name segment must have hidden itself to pass.
        holder->show();
        // An empty glyph marks the blank-name row, and the remaining comparisons apply only to a
        // visible segment.
        if (glyph.isEmpty()) {
            QVERIFY(!segment->isVisible());
            QCOMPARE(segment->sizeHint().width() > 0 && segment->isVisible(), false);
            return;
        }
        QVERIFY(segment->isVisible());
        QCOMPARE(segment->width(), 150);
        QCOMPARE(segment->icon()->glyph(), glyph);
        QCOMPARE(segment->nameLabel()->text(), name.trimmed());
        QCOMPARE(segment->roleLabel()->isVisible(), !roleText.isEmpty());
        if (!roleText.isEmpty())
            QCOMPARE(segment->roleLabel()->text(), roleText);
    }

    // A strip lays its segments side by side with one divider between neighbours.
    void toolbarStrip()
    {
        auto window = posTestWindow(800, 200);
        QList<QWidget *> segments;
        // The buttons start without a parent, and the strip has to adopt them for the positions
        // below to be relative to it.
        for (int i = 0; i < 3; ++i)
            segments << new TableOrderToolbarButton({.icon = PosIcons::add, .label = QString::number(i), .onTap = [] {}});
        auto *strip = new TableOrderToolbarStrip(segments, window.get());
        strip->setGeometry(0, 0, 800, 70);
        strip->show();
        QCOMPARE(segments.at(0)->height(), 70);
        // QRect::right() is the last pixel inside the rectangle, so + 2 leaves exactly one pixel
        // for the divider. A segment at x 0 and 82 wide has right() 81: the divider is at 82 and
        // the next segment starts at 83.
        QCOMPARE(segments.at(1)->x(), segments.at(0)->geometry().right() + 2);
        QCOMPARE(segments.at(2)->x(), segments.at(1)->geometry().right() + 2);
    }

    void cartLineIconButton_data()
    {
        QTest::addColumn<bool>("withTap");
        QTest::addColumn<bool>("withColour");
        QTest::addColumn<QColor>("drawn");
        QTest::newRow("tap and colour") << true << true << PosColors::dangerRed;
        QTest::newRow("tap only") << true << false << PosColors::greyText;
        // Without a handler the given colour is ignored and the button is drawn as inactive.
        QTest::newRow("colour only") << false << true << PosColors::cardBorder;
    }
    void cartLineIconButton()
    {
        QFETCH(bool, withTap);
        QFETCH(bool, withColour);
        QFETCH(QColor, drawn);
        int taps = 0;
        auto window = posTestWindow(300, 200);
        // Passing nullopt leaves the choice of colour to the button, which "tap only" expects to
        // be grey.
        auto *button = new CartLineIconButton(PosIcons::remove, QStringLiteral("Void"),
                                              withTap ? std::function<void()>([&taps] { ++taps; }) : nullptr,
                                              withColour ? std::optional<QColor>(PosColors::dangerRed) : std::nullopt,
                                              window.get());
        button->show();
        QCOMPARE(button->iconColor(), drawn);
        QCOMPARE(button->toolTip(), QStringLiteral("Void"));
        // The clickable area must be at least 30 by 30 although the icon is only 17 by 17.
        QVERIFY(button->width() >= 30 && button->height() >= 30);
        QCOMPARE(button->iconSize(), QSize(17, 17));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(taps, withTap ? 1 : 0);
    }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file.
POS_TEST(TestTableOrderToolbar)
#include "test_table_order_toolbar.moc"

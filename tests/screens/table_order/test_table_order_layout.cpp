/*
 * Opens the table-order screen at a given width, for a given actor and order state, and compares
 * what it shows with a table of expected values. Each data row names its actor and state by a
 * word; the test turns those into permissions, a seeded order and menu flags before opening, then
 * reads the regions and toolbar controls back by object name. Shown and enabled controls are
 * compared as sorted word lists. A second test resizes one open screen across the placements and
 * checks that the same region widgets survive.
 */
#include "screens/table_order/table_order_body.h"
#include "screens/table_order/table_order_screen_controller.h"
#include "screens/table_order/table_order_screen_toolbar.h"
#include "screens/table_order/table_order_toolbar.h"
#include "support/plain_text_check.h"
#include "support/test_registry.h"
#include "table_order_screen_rig.h"
#include "widgets/pos_language_button.h"
#include "widgets/widget_test_env.h"

#include <QLineEdit>
#include <QtTest>

#include <memory>

namespace {

// Each name is looked up as "toolbar." plus the name, and must be found even where the button is
// hidden. The guests control is left out because it is another type with two steps, read on its
// own. A new toolbar action has to be added here, or the rows will not notice it.
const QStringList kTableOrderActionNames = {
    QStringLiteral("customerDisplay"), QStringLiteral("transfer"), QStringLiteral("hospitality"),
    QStringLiteral("partialPrint"),    QStringLiteral("discount"), QStringLiteral("print"),
    QStringLiteral("drawer"),          QStringLiteral("settle"),   QStringLiteral("sendKitchen"),
    QStringLiteral("cancel"),
};

// Sorting a copy makes the order of words irrelevant: "settle cancel" and "cancel settle" both
// give "cancel settle". The joined text lets a failed comparison print both whole lists.
QString layoutWords(QStringList words)
{
    words.sort();
    return words.join(QLatin1Char(' '));
}

} // namespace

// The ready face over window widths, actors and order states: where the menu and cart stand, the
// toolbar's form, and which controls are shown and enabled.
class TestTableOrderLayout : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;

private slots:
    void initTestCase() { m_env = std::make_unique<WidgetTestEnv>(PosLocale::en); }
    void cleanupTestCase() { m_env.reset(); }

    // The words in the rows are matched in layout(). "owner" and "empty" have no branch there:
    // they mean the default permissions and no seeded order, and a misspelt actor or state would
    // quietly mean the same.
    void layout_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("actor");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("placement");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("enabled");

        // Nine actions and the guests control; customerDisplay is the one action missing, as a
        // plain kitchen table does not show it.
        const QString all = QStringLiteral(
            "cancel discount drawer guests hospitality partialPrint print sendKitchen settle transfer");
        // Against the full set this drops guests, partialPrint, sendKitchen and transfer, and adds
        // customerDisplay.
        const QString counter = QStringLiteral("cancel customerDisplay discount drawer hospitality print settle");
        // Phone, bottom cart and side by side at their thresholds.
        QTest::newRow("599 owner empty") << 599 << "owner" << "empty" << "phone" << all
                                         << "cancel drawer guestsPlus sendKitchen";
        // One pixel more than the row before, which leaves the phone form. What is shown and
        // enabled stays the same, since width changes only the arrangement.
        QTest::newRow("600 owner empty") << 600 << "owner" << "empty" << "bottomCart" << all
                                         << "cancel drawer guestsPlus sendKitchen";
        QTest::newRow("760 owner empty") << 760 << "owner" << "empty" << "sideBySide" << all
                                         << "cancel drawer guestsPlus sendKitchen";
        QTest::newRow("1280 owner empty") << 1280 << "owner" << "empty" << "sideBySide" << all
                                          << "cancel drawer guestsPlus sendKitchen";
        // Order states.
        QTest::newRow("1280 owner kitchen-blocked")
            << 1280 << "owner" << "blocked" << "sideBySide" << all
            << "cancel discount drawer guestsPlus hospitality partialPrint sendKitchen transfer";
        // Same two lines as the blocked row but seeded with true instead of false; the difference
        // expected is that print and settle become enabled.
        QTest::newRow("1280 owner dispatched")
            << 1280 << "owner" << "dispatched" << "sideBySide" << all
            << "cancel discount drawer guestsPlus hospitality partialPrint print sendKitchen settle transfer";
        // Seeded like the dispatched row, then marked busy: every control stays shown and none is
        // enabled.
        QTest::newRow("760 owner busy") << 760 << "owner" << "busy" << "sideBySide" << all << "";
        // The lower end of the guest count: plus works and minus does not.
        QTest::newRow("1280 owner guests 1") << 1280 << "owner" << "guests1" << "sideBySide" << all
                                             << "cancel discount drawer guestsPlus hospitality partialPrint print "
                                                "sendKitchen settle transfer";
        // The upper end: at 99 guests minus works and plus does not.
        QTest::newRow("1280 owner guests 99") << 1280 << "owner" << "guests99" << "sideBySide" << all
                                              << "cancel discount drawer guestsMinus hospitality partialPrint print "
                                                 "sendKitchen settle transfer";
        QTest::newRow("599 owner dispatched") << 599 << "owner" << "dispatched" << "phone" << all
                                              << "cancel discount drawer guestsPlus hospitality partialPrint print "
                                                 "sendKitchen settle transfer";
        // Modes.
        QTest::newRow("1280 owner market") << 1280 << "owner" << "market" << "sideBySide" << counter
                                           << "cancel customerDisplay drawer";
        // Expects the same controls as the market row, though it gets there by a menu flag and not
        // by opening as a market counter.
        QTest::newRow("1280 owner kitchen flow off") << 1280 << "owner" << "kitchenOff" << "sideBySide" << counter
                                                     << "cancel customerDisplay drawer";
        // Scanning adds customerDisplay to the full set and removes nothing, so guests and
        // sendKitchen remain beside it.
        QTest::newRow("1280 owner scanning on") << 1280 << "owner" << "scanning" << "sideBySide"
                                                << all + QStringLiteral(" customerDisplay")
                                                << "cancel customerDisplay drawer guestsPlus sendKitchen";
        // Actors.
        QTest::newRow("1280 without settle")
            << 1280 << "noSettle" << "dispatched" << "sideBySide"
            << "cancel discount drawer guests hospitality sendKitchen transfer"
            << "cancel discount drawer guestsPlus hospitality sendKitchen transfer";
        // With this single permission both print actions appear. The guests control and
        // sendKitchen are shown here and in the row above, though neither permission list names
        // anything for them.
        QTest::newRow("600 with print.all") << 600 << "printAll" << "dispatched" << "bottomCart"
                                            << "guests partialPrint print sendKitchen"
                                            << "guestsPlus partialPrint print sendKitchen";
    }
    void layout()
    {
        QFETCH(int, width);
        QFETCH(QString, actor);
        QFETCH(QString, state);
        QFETCH(QString, placement);
        QFETCH(QString, shown);
        QFETCH(QString, enabled);

        TableOrderScreenRig rig;
        TableOrderScreenRig::Open how;
        how.size = QSize(width, 800);
        if (actor == QLatin1String("noSettle"))
            how.perms = TableOrderScreenRig::staff(
                {QStringLiteral("pos.tables.transfer"), QStringLiteral("pos.tables.hospitality"),
                 QStringLiteral("pos.tables.discount"), QStringLiteral("pos.tables.drawer"),
                 QStringLiteral("pos.tables.cancel")});
        else if (actor == QLatin1String("printAll"))
            how.perms = TableOrderScreenRig::staff({QStringLiteral("pos.print.all")});
        // Flags not touched by a branch keep their defaults. They are handed to the rig before
        // open(), so the screen comes up with them.
        standin::Restaurant::MenuFlags flags;
        if (state == QLatin1String("blocked"))
            rig.seedOrder(2, false);
        else if (state == QLatin1String("dispatched") || state == QLatin1String("busy")
                 || state == QLatin1String("guests1"))
            rig.seedOrder(2, true);
        else if (state == QLatin1String("guests99"))
            rig.seedOrder(1, true, 99);
        else if (state == QLatin1String("market"))
            how.marketCounter = true;
        else if (state == QLatin1String("kitchenOff"))
            flags.requiresKitchenBeforeSettle = false;
        else if (state == QLatin1String("scanning"))
            flags.barcodeScanning = true;
        rig.setMenuFlags(flags);
        TableOrderScreen *screen = rig.open(how);
        QCOMPARE(screen->face(), QStringLiteral("ready"));
        // Set after opening because the controller is reached through the screen; the wait below
        // lets the toolbar catch up before it is read.
        if (state == QLatin1String("busy"))
            screen->controller()->setBusy(true);
        QVERIFY(rig.waitShown());

        // The body.
        TableOrderBody *body = screen->body();
        // The placement word of a row must be one of these keys: value() answers an unknown key
        // with the enum's zero value, not with a failure.
        const QMap<QString, TableOrderBody::Placement> placements{{"phone", TableOrderBody::Placement::phone},
                                                                  {"bottomCart", TableOrderBody::Placement::bottomCart},
                                                                  {"sideBySide", TableOrderBody::Placement::sideBySide}};
        QCOMPARE(body->placement(), placements.value(placement));
        const bool phone = placement == QLatin1String("phone");
        // In the phone form the menu region has left the body for the drawer.
        QCOMPARE(body->menuRegion()->parentWidget() == body, !phone);
        QCOMPARE(screen->toolbar()->isPhoneForm(), phone);
        QCOMPARE(screen->toolbar()->height(), phone ? 100 : 58);
        // The menu button exists in both forms and is merely hidden outside the phone form, while
        // the user control is not there at all on a phone, so one is checked by visibility and the
        // other by null.
        QCOMPARE(rig.find<QWidget>(QStringLiteral("toolbar.openMenu"))->isVisible(), phone);
        QCOMPARE(rig.find<QWidget>(QStringLiteral("toolbar.user")) != nullptr, !phone);
        if (phone) {
            // The cart has the whole body to itself, and the drawer must be closed first so that
            // the click is what opens it. It stays open for the remaining checks of the row.
            QCOMPARE(body->cartRegion()->geometry(), body->rect());
            QVERIFY(!screen->menuDrawerOpen());
            QTest::mouseClick(rig.find<TableOrderToolbarButton>(QStringLiteral("toolbar.openMenu")), Qt::LeftButton);
            QVERIFY(screen->menuDrawerOpen());
            QCOMPARE(body->drawer()->panel()->width(), 340);
            QVERIFY(body->menuRegion()->isVisible());
        } else if (placement == QLatin1String("bottomCart")) {
            // QRect::bottom() is the last row inside the rect, so regions that touch pass: a menu
            // ending at row 399 and a cart starting at 400. An overlap of one pixel fails.
            QVERIFY(body->menuRegion()->geometry().bottom() < body->cartRegion()->geometry().top());
            QCOMPARE(body->cartRegion()->width(), body->width());
        } else {
            // The same rule sideways: right() is the last column inside, so touching regions pass.
            QVERIFY(body->menuRegion()->geometry().right() < body->cartRegion()->geometry().left());
            QCOMPARE(body->cartRegion()->height(), body->height());
        }

        // The controls.
        QStringList shownNow, enabledNow;
        for (const QString &name : kTableOrderActionNames) {
            auto *button = rig.find<TableOrderToolbarButton>(QStringLiteral("toolbar.") + name);
            QVERIFY(button);
            // isHidden() reads the button's own state, so one scrolled out of sight still counts
            // as shown.
            if (!button->isHidden())
                shownNow << name;
            // An enabled button that is hidden is not counted, so the enabled list is always part
            // of the shown one.
            if (!button->isHidden() && button->effectivelyEnabled())
                enabledNow << name;
            QCOMPARE(button->options().phone, phone);
        }
        // The two steps are recorded apart, as each has its own end of the range: at 99 guests
        // only guestsMinus is added.
        auto *guests = rig.find<TableOrderToolbarGuestsSegment>(QStringLiteral("toolbar.guests"));
        if (!guests->isHidden()) {
            shownNow << QStringLiteral("guests");
            if (guests->minusStep()->isActive())
                enabledNow << QStringLiteral("guestsMinus");
            if (guests->plusStep()->isActive())
                enabledNow << QStringLiteral("guestsPlus");
            QCOMPARE(guests->countLabel()->text(), QString::number(screen->controller()->guestCount()));
        }
        QCOMPARE(layoutWords(shownNow), layoutWords(shown.split(QLatin1Char(' '), Qt::SkipEmptyParts)));
        // The busy row's empty text splits into no words and so matches a toolbar with nothing
        // enabled.
        QCOMPARE(layoutWords(enabledNow), layoutWords(enabled.split(QLatin1Char(' '), Qt::SkipEmptyParts)));
        // Back always works; the busy mark only while busy.
        QVERIFY(rig.find<TableOrderToolbarButton>(QStringLiteral("toolbar.back"))->effectivelyEnabled());
        QCOMPARE(rig.find<QWidget>(QStringLiteral("toolbar.busy"))->isVisible(), state == QLatin1String("busy"));
        QCOMPARE(rig.find<QWidget>(QStringLiteral("toolbar.languageBox"))->width(), phone ? 44 : 52);
        // Counter wording in market mode and wherever the kitchen flow is off or scanning is on.
        const bool counterWording = state == QLatin1String("market") || state == QLatin1String("kitchenOff")
                                    || state == QLatin1String("scanning");
        // Wording and controls do not go together: the scanning row keeps the full table controls
        // yet has the counter wording.
        QCOMPARE(screen->controller()->useMarketLabels(), counterWording);
        QCOMPARE(screen->controller()->tableDisplayText(),
                 posL10n().t(counterWording ? QStringLiteral("order.marketCounterFallback") : QStringLiteral("order.tableFallback"),
                             {{QStringLiteral("label"), QStringLiteral("3")}}));
        // Comes down to one demand: in the scanning row the search field must hold the focus.
        // Every other row passes whatever has it.
        QCOMPARE(screen->searchField()->hasFocus() || !counterWording || state != QLatin1String("scanning"), true);
        POS_VERIFY_PLAIN_TEXT(rig.window.get());
    }

    // A size change moves the menu between body and drawer without making it again.
    void resizeKeepsTheRegions()
    {
        // The region pointers are taken once, before any resize, and serve as the measure for all
        // widths below.
        TableOrderScreenRig rig;
        TableOrderScreen *screen = rig.open();
        QWidget *menu = screen->body()->menuRegion();
        QWidget *cart = screen->body()->cartRegion();
        // Typed text serves as a mark: a search field made anew during a resize would come back
        // without it.
        screen->searchField()->setText(QStringLiteral("ta"));
        // Goes through phone, bottom cart, side by side and back to phone, so the menu both leaves
        // the drawer and returns to it.
        for (int width : {480, 700, 1366, 500}) {
            rig.window->resize(width, 800);
            // The resize reaches the screen through events, so its width is awaited before the
            // regions are read.
            QTRY_COMPARE(screen->width(), width);
            QCOMPARE(screen->body()->menuRegion(), menu);
            QCOMPARE(screen->body()->cartRegion(), cart);
            QCOMPARE(screen->toolbar()->isPhoneForm(), width < 600);
        }
        QCOMPARE(screen->searchField()->text(), QStringLiteral("ta"));
        // The last width, 500, is below 600, so the same menu widget must now sit in the drawer.
        QCOMPARE(menu->parentWidget(), screen->body()->drawer()->content());
    }
};

POS_TEST(TestTableOrderLayout)

#include "test_table_order_layout.moc"

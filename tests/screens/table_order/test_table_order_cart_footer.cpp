// The cart's footer on the screen against the stand-in: the totals as the order reads, the
// partial-print hint, the table-note tile and the order buttons by rights, flags and placement.
#include "application/cart_flow_handler.h"
#include "application/table_order_flow_bundle.h"
#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_locale_controller.h"
#include "screens/table_order/table_order_cart_footer.h"
#include "screens/table_order/table_order_cart_panel.h"
#include "screens/table_order/table_order_screen.h"
#include "screens/table_order/table_order_screen_controller.h"
#include "support/test_registry.h"
#include "table_order_screen_rig.h"
#include "widgets/pos_styled_button.h"
#include "widgets/widget_test_env.h"

#include <QLayout>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using FooterAction = TableOrderToolbarAction;

namespace {

// An English page writes the dinar as every English screen does: "IQD".
QString footerRow(const char *key, double amount)
{
    // The expected row is built as label, equals sign, amount, which is the text totalsShown() is
    // compared with. The label goes through the same translator and the amount through the
    // screen's own formatter, so only the figure is spelled out in the test rows.
    return posL10n().t(QString::fromLatin1(key)) + u'='
           + PosBidi::isolateAmount(TableOrderScreen::fmt(amount), QStringLiteral("IQD"), Qt::LeftToRight);
}

// totalsShown() reports the divider as a row of its own, with no label or equals sign, so it takes
// its place in the expected lists like any amount.
QString footerDivider()
{
    return QStringLiteral("—");
}

// Names are joined in the order buttonsShown() returns them, so a comparison checks the order as
// well as the set. A footer without buttons gives an empty string.
QString footerButtonNames(const TableOrderCartFooter *footer)
{
    QStringList out;
    for (FooterAction a : footer->buttonsShown())
        out << TableOrderToolbarActions::name(a);
    return out.join(u' ');
}

// Returns null while the panel cannot be found, which lets totals() poll for it; the other tests
// call this once after the rig has opened.
TableOrderCartFooter *footerOf(TableOrderScreenRig &rig)
{
    auto *panel = rig.find<TableOrderCartPanel>(QStringLiteral("cartPanelContent"));
    return panel ? panel->footer() : nullptr;
}

} // namespace

// The tests work at three levels: most open a whole screen through a rig of their own,
// buttonRules() calls the rule functions without any widget, and showsTheStateItIsGiven() drives a
// bare footer. Only m_env is shared between them. Qt Test pairs each test with the _data() slot of
// the same name and runs it once per row.
class TestTableOrderCartFooter : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;

private slots:
    // Runs once before the first test. The locale is fixed to English because expected texts such
    // as "IQD", "12,000" and the left-to-right isolation depend on it.
    void initTestCase() { m_env = std::make_unique<WidgetTestEnv>(PosLocale::en); }
    // Drops the environment after the last test instead of leaving it to the destructor of the
    // test object.
    void cleanupTestCase() { m_env.reset(); }

    // Item 101 costs 12,000; the stand-in's service charge is 10 % on dine-in orders, in steps of 250.
    void totals_data()
    {
        // The setup text works as a set of flags for totals(): "delivery" and "blank label" must
        // be the whole text, "no taxes" must come first, and "discount" and "free" may stand
        // anywhere. A new row has to keep to these forms or its setup is silently skipped.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("only subtotal, divider and total")
            << "no taxes" << QStringList{footerRow("order.subtotal", 12000), footerDivider(), footerRow("order.total", 12000)};
        // The discount is applied as a positive 5,000 but expected as -5,000 in its row: 12,000 -
        // 5,000 = 7,000.
        QTest::newRow("discount as a negative amount")
            << "no taxes, discount"
            << QStringList{footerRow("order.subtotal", 12000), footerRow("order.discount", -5000), footerDivider(),
                           footerRow("order.total", 7000)};
        // Ten percent of 12,000 is 1,200, which lands on the 250 step at 1,250, so the total is
        // 12,000 + 1,250 = 13,250.
        QTest::newRow("blank label falls back")
            << "blank label"
            << QStringList{footerRow("order.subtotal", 12000), footerRow("order.serviceTax", 1250), footerDivider(),
                           footerRow("order.total", 13250)};
        // This row leaves the service charge setting alone, so the missing tax row comes from how
        // the order is opened, not from a disabled tax.
        QTest::newRow("delivery: no tax row") << "delivery"
                                              << QStringList{footerRow("order.subtotal", 12000), footerDivider(),
                                                             footerRow("order.total", 12000)};
        // The order's figures imply the whole amount as its discount (total 0).
        QTest::newRow("free order") << "no taxes, free"
                                    << QStringList{footerRow("order.subtotal", 12000), footerRow("order.discount", -12000),
                                                   footerRow("order.preHospitality", 12000),
                                                   footerDivider(), footerRow("order.amountDuePay", 0)};
    }
    void totals()
    {
        QFETCH(QString, setup);
        QFETCH(QStringList, rows);
        TableOrderScreenRig rig;
        // The order of the steps below matters: settings are changed before the order is opened,
        // the discount and hospitality need an existing order, and the screen opens last so that
        // it loads the finished order.
        standin::Restaurant &r = rig.f.restaurant;
        TableOrderScreenRig::Open how;
        // The other rows keep the default table, label and tax choice of Open.
        if (setup == QLatin1String("delivery")) {
            how.table = 9;
            how.label = QStringLiteral("D1");
            how.taxesByDefault = false;
        }
        if (setup.startsWith(QLatin1String("no taxes")))
            r.updateSettings(Json{{"pos_tax_service_enabled", false}});
        // Three spaces rather than an empty text, so the fallback is checked for a label that is
        // blank without being empty.
        if (setup == QLatin1String("blank label"))
            r.updateSettings(Json{{"pos_tax_service_label", "   "}});
        rig.f.openOrder(how.table, {{101, 1}});
        if (setup.contains(QLatin1String("discount")))
            r.applyDiscount(how.table, QStringLiteral("fixed"), 5000, std::nullopt);
        if (setup.contains(QLatin1String("free")))
            r.setOrderHospitality(how.table, true, std::nullopt);
        rig.open(how);
        QTRY_VERIFY(footerOf(rig));
        // The macro evaluates its first argument again on each attempt, so the footer is looked up
        // afresh and rows that arrive late are still caught.
        QTRY_COMPARE(footerOf(rig)->totalsShown(), rows);
    }

    void buttons_data()
    {
        QTest::addColumn<bool>("sent");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("settling");
        QTest::addColumn<QString>("enabled"); // of cancel, settle, print, send
        // An unsent line holds back settling and printing, while the order can still be cancelled
        // or sent.
        QTest::newRow("a line waits for the kitchen") << false << false << false << "cancel send";
        QTest::newRow("all dispatched") << true << false << false << "cancel settle print send";
        QTest::newRow("settling") << true << false << true << "cancel print send";
        // The order is fully sent here, so busy alone accounts for all four buttons being off.
        QTest::newRow("busy") << true << true << false << "";
    }
    void buttons()
    {
        QFETCH(bool, sent);
        QFETCH(bool, busy);
        QFETCH(bool, settling);
        QFETCH(QString, enabled);
        TableOrderScreenRig rig;
        rig.seedOrder(2, sent);
        rig.open();
        TableOrderCartFooter *footer = footerOf(rig);
        QVERIFY(footer);
        // Settle and print are also off for an order without lines, so reading the buttons before
        // the lines have loaded could give the wrong picture.
        QTRY_VERIFY(rig.screen->controller()->orderHasLines());
        rig.screen->controller()->setBusy(busy);
        rig.screen->controller()->setSettling(settling);
        // The flags were set on the controller, not on the footer, so the screen gets time to pass
        // them on before the buttons are read.
        QVERIFY(rig.waitShown());
        // All four buttons are expected in every row: the order's state and the running work
        // disable buttons but do not hide them.
        QCOMPARE(footer->buttonsShown(), (QList<FooterAction>{FooterAction::cancel, FooterAction::settle, FooterAction::print,
                                                               FooterAction::sendKitchen}));
        QStringList on;
        // The pairs are walked in the order of the expected text. The short name "send" belongs to
        // this test; the texts elsewhere use "sendKitchen", which comes from
        // TableOrderToolbarActions::name().
        for (auto [action, name] : {std::pair{FooterAction::cancel, "cancel"}, std::pair{FooterAction::settle, "settle"},
                                    std::pair{FooterAction::print, "print"}, std::pair{FooterAction::sendKitchen, "send"}})
            if (footer->button(action)->isEnabled())
                on << QString::fromLatin1(name);
        QCOMPARE(on.join(u' '), enabled);
    }

    void buttonsByRights_data()
    {
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<bool>("market");
        QTest::addColumn<QString>("shown");
        // Sending needs none of the listed rights: it appears here with an empty list, and is
        // absent from both counter rows whatever rights they carry.
        QTest::newRow("waiter, kitchen") << QStringList() << false << "sendKitchen";
        QTest::newRow("cashier, counter") << QStringList{"pos.tables.cancel", "pos.tables.settle"} << true << "cancel settle";
        QTest::newRow("printing cashier, counter") << QStringList{"pos.tables.settle", "pos.print.all"} << true << "settle print";
    }
    void buttonsByRights()
    {
        QFETCH(QStringList, rights);
        QFETCH(bool, market);
        QFETCH(QString, shown);
        TableOrderScreenRig rig;
        rig.seedOrder(1);
        TableOrderScreenRig::Open how;
        how.perms = TableOrderScreenRig::staff(rights);
        how.marketCounter = market;
        rig.open(how);
        TableOrderCartFooter *footer = footerOf(rig);
        QVERIFY(footer);
        // Only which buttons exist is compared here; whether they are enabled is left to buttons()
        // and buttonRules().
        QCOMPARE(footerButtonNames(footer), shown);
        // Without the kitchen flow there is no note tile.
        QCOMPARE(footer->noteTile() != nullptr, !market);
    }

    void placement_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("buttons");
        QTest::addColumn<bool>("stacked");
        QTest::newRow("desktop: two rows") << QSize(1366, 768) << true << false;
        QTest::newRow("compact: one per line") << QSize(900, 700) << true << true;
        // The terminal's window on an 800x600 screen: the side cart keeps its buttons.
        QTest::newRow("low till window: one per line") << QSize(800, 560) << true << true;
        // Stacking does not simply follow the width: 700 pixels gives two rows while 800 and 900
        // give one button per line, because here the cart sits at the bottom instead of the side.
        QTest::newRow("docked at the bottom: two rows") << QSize(700, 800) << true << false;
        // The last column is not read in this row, since there are no buttons to place.
        QTest::newRow("phone: no buttons") << QSize(480, 800) << false << false;
    }
    void placement()
    {
        QFETCH(QSize, size);
        QFETCH(bool, buttons);
        QFETCH(bool, stacked);
        TableOrderScreenRig rig;
        rig.seedOrder(2);
        TableOrderScreenRig::Open how;
        how.size = size;
        rig.open(how);
        TableOrderCartFooter *footer = footerOf(rig);
        QVERIFY(footer);
        // Rows in the totals show that the footer has received its state. Without this wait the
        // phone row could pass merely because nothing had been filled in yet.
        QTRY_VERIFY(!footer->totalsShown().isEmpty());
        QCOMPARE(!footer->buttonsShown().isEmpty(), buttons);
        if (buttons) {
            QCOMPARE(footer->buttonsStacked(), stacked);
            // The real geometry is read as well as the flag, so buttonsStacked() cannot disagree
            // with the layout unnoticed. In the two-row placement cancel and settle share a row
            // and therefore a top edge; stacked, their tops differ.
            const QRect cancel = footer->button(FooterAction::cancel)->geometry();
            const QRect settle = footer->button(FooterAction::settle)->geometry();
            QCOMPARE(cancel.top() == settle.top(), !stacked);
        }
        // The note tile is expected in every placement, the phone included, where the buttons are
        // gone.
        QVERIFY(footer->noteTile());
    }

    void buttonsStartTheScreensActions()
    {
        TableOrderScreenRig rig;
        rig.seedOrder(1);
        rig.open();
        TableOrderCartFooter *footer = footerOf(rig);
        // click() on a disabled button does nothing, so the test waits until the loaded order
        // allows settling.
        QTRY_VERIFY(footer->button(FooterAction::settle)->isEnabled());
        footer->button(FooterAction::settle)->click();
        footer->button(FooterAction::sendKitchen)->click();
        // The list keeps the order of the clicks, so this also shows that starting to settle does
        // not swallow the send that follows at once.
        QTRY_COMPARE(rig.screen->actionsRun(), (QList<FooterAction>{FooterAction::settle, FooterAction::sendKitchen}));
        // The rig's database goes with it: let the dispatch finish first.
        QTRY_VERIFY(!rig.screen->controller()->dispatching() && !rig.screen->controller()->busy());
    }

    void noteTileAsksForTheEditorUnlessBusy()
    {
        TableOrderScreenRig rig;
        rig.seedOrder(1);
        // The note is stored with spaces at both ends, while the tile is expected to show it
        // trimmed. It is set after seedOrder() because it updates that order.
        rig.f.restaurant.updateOrder(TableOrderScreenRig::tableId, std::nullopt, QStringLiteral("  window seat "),
                                     std::nullopt);
        rig.open();
        TableOrderCartFooter *footer = footerOf(rig);
        QVERIFY(footer->noteTile());
        QTRY_COMPARE(footer->noteTile()->shownText(), QStringLiteral("window seat"));
        QSignalSpy asked(rig.screen.data(), &TableOrderScreen::tableNoteEditorRequested);
        // This is the controller's separate flag for work on a line, not the setBusy() used in
        // buttons().
        rig.screen->controller()->setLineBusy(true);
        QTest::mouseClick(footer->noteTile(), Qt::LeftButton);
        QCOMPARE(asked.size(), 0);
        rig.screen->controller()->setLineBusy(false);
        QTest::mouseClick(footer->noteTile(), Qt::LeftButton);
        // A count of one, not two, shows that the tap made while busy was dropped and not kept for
        // later.
        QCOMPARE(asked.size(), 1);
    }

    // The rule behind the footer's buttons, without a screen: which exist by rights and the
    // kitchen flow, which are enabled by the order and the running work.
    void buttonRules_data()
    {
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<bool>("kitchen");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("settling");
        QTest::addColumn<bool>("lines");
        QTest::addColumn<bool>("kitchenBlocked");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("enabled");
        const QStringList all{QStringLiteral("pos.tables.cancel"), QStringLiteral("pos.tables.settle"),
                              QStringLiteral("pos.print.all")};
        QTest::newRow("every right, ready") << all << true << false << false << true << false
                                            << "cancel settle print sendKitchen" << "cancel settle print sendKitchen";
        // Without rights and without the kitchen flow nothing is left to show, so both texts are
        // empty.
        QTest::newRow("no rights, counter") << QStringList() << false << false << false << true << false << "" << "";
        QTest::newRow("print only") << QStringList{QStringLiteral("pos.print.all")} << false << false << false << true
                                    << false << "print" << "print";
        QTest::newRow("busy") << all << true << true << false << true << false << "cancel settle print sendKitchen" << "";
        QTest::newRow("settling") << all << true << false << true << true << false << "cancel settle print sendKitchen"
                                  << "cancel print sendKitchen";
        // An empty order turns off settle and print only. The next row reaches the same enabled
        // set from a different fact: lines exist, but one is still unsent.
        QTest::newRow("no lines") << all << true << false << false << false << false
                                  << "cancel settle print sendKitchen" << "cancel sendKitchen";
        QTest::newRow("a line awaits the kitchen") << all << true << false << false << true << true
                                                   << "cancel settle print sendKitchen" << "cancel sendKitchen";
    }
    void buttonRules()
    {
        QFETCH(QStringList, rights);
        QFETCH(bool, kitchen);
        QFETCH(bool, busy);
        QFETCH(bool, settling);
        QFETCH(bool, lines);
        QFETCH(bool, kitchenBlocked);
        QFETCH(QString, shown);
        QFETCH(QString, enabled);
        TableOrderToolbarFacts facts;
        // The role name stays the same in every row and grants none of the tested rights by
        // itself, as the row without rights shows.
        facts.perms = PosPermissions(rights, QStringLiteral("cashier"));
        facts.requiresKitchen = kitchen;
        facts.busy = busy;
        facts.settling = settling;
        facts.hasLines = lines;
        facts.kitchenBlocked = kitchenBlocked;
        QStringList shownNames;
        QStringList enabledNames;
        // Enabling is asked only for buttons that exist, so the enabled names are always a subset
        // of the shown ones, in the same order.
        for (FooterAction a : TableOrderToolbarActions::cartButtons(facts)) {
            shownNames << TableOrderToolbarActions::name(a);
            if (TableOrderToolbarActions::cartButtonEnabled(a, facts))
                enabledNames << TableOrderToolbarActions::name(a);
        }
        QCOMPARE(shownNames.join(u' '), shown);
        QCOMPARE(enabledNames.join(u' '), enabled);
    }

    // On its own, without a screen: it shows the state it is given in the placement it is given,
    // and a tap only reports.
    void showsTheStateItIsGiven_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<QString>("shown");
        QTest::newRow("side cart") << false << "cancel settle print";
        // The same three buttons are handed over as for the side cart, but the phone mode
        // suppresses them.
        QTest::newRow("phone") << true << "";
    }
    void showsTheStateItIsGiven()
    {
        QFETCH(bool, phone);
        QFETCH(QString, shown);
        TableOrderCartFooter footer;
        CartFooterMode mode;
        mode.phoneMode = phone;
        mode.phonePrimary = phone;
        // The mode is set before the contentChanged spy exists, so the spy counts only what
        // showState() causes.
        footer.setMode(mode);
        CartFooterState state;
        // Two rows go in and three come out: the footer itself puts the divider before the grand
        // total.
        state.totals = {{TableOrderFigures::TotalRow::Kind::subtotal, QStringLiteral("Subtotal"), 12000},
                        {TableOrderFigures::TotalRow::Kind::grandTotal, QStringLiteral("Total"), 12000}};
        state.currencyUnit = QStringLiteral("IQD");
        state.printHint = true;
        state.tableNote = QStringLiteral("window seat");
        state.buttons = {FooterAction::cancel, FooterAction::settle, FooterAction::print};
        state.enabledButtons = {FooterAction::cancel, FooterAction::print};
        QSignalSpy content(&footer, &TableOrderCartFooter::contentChanged);
        footer.showState(state);
        QCOMPARE(content.size(), 1);
        QCOMPARE(footer.totalsShown(),
                 (QStringList{QStringLiteral("Subtotal=") + PosBidi::isolateAmount(QStringLiteral("12,000"),
                                                                                  QStringLiteral("IQD"), Qt::LeftToRight),
                              footerDivider(),
                              QStringLiteral("Total=") + PosBidi::isolateAmount(QStringLiteral("12,000"),
                                                                               QStringLiteral("IQD"), Qt::LeftToRight)}));
        QCOMPARE(footer.hintText(), posL10n().t(QStringLiteral("order.selectForPrint")));
        QCOMPARE(footerButtonNames(&footer), shown);
        QVERIFY(footer.noteTile());
        QCOMPARE(footer.noteTile()->shownText(), QStringLiteral("window seat"));
        // The same state again changes nothing.
        footer.showState(state);
        // Still one signal in total: the footer compares the new state with the one it holds and
        // stays quiet when they are equal.
        QCOMPARE(content.size(), 1);
        if (!phone) {
            QVERIFY(footer.button(FooterAction::cancel)->isEnabled());
            QVERIFY(!footer.button(FooterAction::settle)->isEnabled());
            QSignalSpy tapped(&footer, &TableOrderCartFooter::actionTapped);
            footer.button(FooterAction::print)->click();
            QCOMPARE(tapped.size(), 1);
            // The spy stores signal arguments as variants, so the action has to be taken out by
            // its type.
            QCOMPARE(tapped.first().first().value<FooterAction>(), FooterAction::print);
            // Only the enabled set changes while the shown buttons stay the same; the buttons must
            // still follow, with cancel going off and settle coming on.
            state.enabledButtons = {FooterAction::settle};
            footer.showState(state);
            QVERIFY(!footer.button(FooterAction::cancel)->isEnabled());
            QVERIFY(footer.button(FooterAction::settle)->isEnabled());
        }
        QSignalSpy noteTapped(&footer, &TableOrderCartFooter::tableNoteTapped);
        // Until now the footer has been neither sized nor shown. mouseClick() aims at the middle
        // of the tile, so the layout is activated by hand to give the tile its place without
        // waiting for the event loop.
        footer.resize(360, 400);
        footer.show();
        footer.layout()->activate();
        QTest::mouseClick(footer.noteTile(), Qt::LeftButton);
        QCOMPARE(noteTapped.size(), 1);
        state.noteTile = false;
        footer.showState(state);
        // Turning the tile off makes noteTile() return null, so callers should ask for it again
        // after showState() rather than keep the pointer.
        QVERIFY(!footer.noteTile());
    }

    void partialPrintHint()
    {
        TableOrderScreenRig rig;
        rig.seedOrder(1);
        rig.open();
        TableOrderCartFooter *footer = footerOf(rig);
        // The hint is empty until the mode is switched on, so the text compared at the end can
        // only come from the toggle.
        QCOMPARE(footer->hintText(), QString());
        // The mode is switched in the flow's cart, then the controller announces the change and
        // the test waits for the screen to bring it to the footer.
        rig.screen->flow()->cart()->togglePartialPrintMode();
        rig.screen->controller()->notifyCartUi();
        QVERIFY(rig.waitShown());
        QCOMPARE(footer->hintText(), posL10n().t(QStringLiteral("order.selectForPrint")));
    }
};

// Registers the class with the test runner. The moc include below must stay, because a Q_OBJECT
// class defined in a .cpp file gets its meta-object code from there.
POS_TEST(TestTableOrderCartFooter)
#include "test_table_order_cart_footer.moc"

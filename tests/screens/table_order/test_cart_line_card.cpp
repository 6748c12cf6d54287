// One cart line card by actor and line state, and its controls.
#include "l10n/pos_locale_controller.h"
#include "screens/table_order/cart_line_card.h"
#include "screens/table_order/cart_line_icon_button.h"
#include "support/test_registry.h"
#include "widgets/widget_test_env.h"

#include <QCheckBox>
#include <QtTest>

namespace {

// The expected badge colours are written out here, so a changed colour in the card fails these
// tests.
const QColor kCardTestGreen{0x10, 0xB9, 0x81};
const QColor kCardTestAmber{0xF5, 0x9E, 0x0B};
const QColor kCardTestDarkAmber{0xD9, 0x77, 0x06};

PosPermissions cardOwner()
{
    return PosPermissions({}, PosPermissions::ownerRole);
}

// The default role brings nothing the tests count on; what a waiter may do beyond the basics comes
// from the rights passed in.
PosPermissions cardWaiter(QStringList perms = {})
{
    return PosPermissions(std::move(perms), PosPermissions::defaultRole);
}

// A line with defaults that a test can change through edit, which runs last and so overrides them.
// The markup in the name is deliberate input: textsAndActions() expects it back as plain
// characters.
PosOrderLineView cardLine(qint64 id, std::function<void(PosOrderLineView::Fields &)> edit = {})
{
    PosOrderLineView::Fields f;
    f.id = id;
    f.name = QStringLiteral("<b>Tikka</b>");
    f.qty = 5;
    f.lineTotal = 25000;
    // Calling an empty std::function throws, so the default has to be skipped.
    if (edit)
        edit(f);
    return PosOrderLineView(f);
}

// The print mode and busy flags keep their defaults; tests that need them set them on the returned
// value.
CartLineCardFacts cardFacts(PosPermissions perms, bool requiresKitchen = true)
{
    CartLineCardFacts f;
    f.perms = std::move(perms);
    f.requiresKitchen = requiresKitchen;
    f.currencyUnit = QStringLiteral("IQD");
    return f;
}

} // namespace

class TestCartLineCard : public QObject
{
    Q_OBJECT

private slots:
    void pendingPillThenGreenCheck()
    {
        // Created first in each test, so it is destroyed last and the theme and locale outlive the
        // card.
        WidgetTestEnv env;
        // Printed and pending at once: pending must win, and the pill shows the 2 units still
        // waiting, not the line's quantity of 5.
        const auto pending = cardLine(4, [](auto &f) {
            f.kitchenDispatched = true;
            f.kitchenPrinted = true;
            f.kitchenPending = true;
            f.kitchenPendingQty = 2;
        });
        CartLineCard card(pending, cardFacts(cardOwner()), {});
        QCOMPARE(card.badge(), CartLineCard::Badge::pending);
        QCOMPARE(card.badgeText(), QStringLiteral("2"));
        // Part of the line is still pending, so the note can be edited although the line has been
        // dispatched.
        QVERIFY(card.noteButton()->isEnabled());
        QCOMPARE(card.noteButton()->toolTip(), posL10n().t(QStringLiteral("order.lineNote")));

        // The same card, in place, once nothing is pending.
        CartLineIconButton *qtyBefore = card.qtyButton();
        Q_UNUSED(qtyBefore);
        // copyWith() gives a changed copy and the card takes it over in place. With nothing
        // pending, the printed flag decides the badge, and the note is locked with a tooltip that
        // says why.
        card.update(pending.copyWith([](auto &f) {
            f.kitchenPending = false;
            f.kitchenPendingQty.reset();
        }),
                    cardFacts(cardOwner()));
        QCOMPARE(card.badge(), CartLineCard::Badge::printed);
        QCOMPARE(card.badgeColor(), kCardTestGreen);
        QVERIFY(!card.noteButton()->isEnabled());
        QCOMPARE(card.noteButton()->toolTip(), posL10n().t(QStringLiteral("order.noteLockedKitchenSent")));
    }

    void badges_data()
    {
        QTest::addColumn<bool>("printed");
        QTest::addColumn<bool>("free");
        QTest::addColumn<int>("badge");
        QTest::addColumn<QColor>("color");
        QTest::newRow("unconfirmed line: amber clock") << false << false << int(CartLineCard::Badge::waiting) << kCardTestAmber;
        // Both flags are set: printed decides the badge, while free only turns its colour from
        // green to dark amber.
        QTest::newRow("free printed line: dark amber check")
            << true << true << int(CartLineCard::Badge::printed) << kCardTestDarkAmber;
        // Without a print, free takes the place of the waiting clock.
        QTest::newRow("free unprinted line: dark amber gift")
            << false << true << int(CartLineCard::Badge::free) << kCardTestDarkAmber;
    }
    void badges()
    {
        QFETCH(bool, printed);
        QFETCH(bool, free);
        QFETCH(int, badge);
        QFETCH(QColor, color);
        WidgetTestEnv env;
        // The lambda captures by reference, which works because cardLine() calls it before
        // returning and does not keep it.
        CartLineCard card(cardLine(-1, [&](auto &f) {
                              f.kitchenPrinted = printed;
                              f.isHospitality = free;
                          }),
                          cardFacts(cardOwner()), {});
        QCOMPARE(int(card.badge()), badge);
        QCOMPARE(card.badgeColor(), color);
    }

    void controlsByActor_data()
    {
        QTest::addColumn<QStringList>("perms");
        QTest::addColumn<bool>("owner");
        QTest::addColumn<bool>("requiresKitchen");
        QTest::addColumn<bool>("dispatched");
        QTest::addColumn<QString>("shown");
        QTest::newRow("owner, kitchen") << QStringList() << true << true << true << "transfer free note qty delete";
        // Without the kitchen flow even the owner loses the transfer and note buttons.
        QTest::newRow("owner, no kitchen flow") << QStringList() << true << false << true << "free qty delete";
        QTest::newRow("waiter, line not sent") << QStringList() << false << true << false << "note qty delete";
        // Once the line is sent, a waiter can no longer delete it; the void right in the next row
        // brings the button back.
        QTest::newRow("waiter, sent line") << QStringList() << false << true << true << "note qty";
        QTest::newRow("waiter with void, sent line")
            << QStringList{"pos.tables.void"} << false << true << true << "note qty delete";
        // Each right adds its own button, and neither gives back the delete button.
        QTest::newRow("waiter with transfer and free")
            << QStringList{"pos.tables.transfer", "pos.tables.hospitality"} << false << true << true
            << "transfer free note qty";
    }
    void controlsByActor()
    {
        QFETCH(QStringList, perms);
        QFETCH(bool, owner);
        QFETCH(bool, requiresKitchen);
        QFETCH(bool, dispatched);
        QFETCH(QString, shown);
        WidgetTestEnv env;
        CartLineCard card(cardLine(3, [&](auto &f) { f.kitchenDispatched = dispatched; }),
                          cardFacts(owner ? cardOwner() : cardWaiter(perms), requiresKitchen), {});
        // A null getter means the control was not built. The names are added in the same fixed
        // order as in the data rows, since the joined text is compared as a whole.
        QStringList present;
        if (card.transferButton())
            present << "transfer";
        if (card.hospitalityButton())
            present << "free";
        if (card.noteButton())
            present << "note";
        if (card.qtyButton())
            present << "qty";
        if (card.deleteButton())
            present << "delete";
        QCOMPARE(present.join(u' '), shown);
    }

    void checkboxes_data()
    {
        QTest::addColumn<bool>("owner");
        QTest::addColumn<QStringList>("perms");
        QTest::addColumn<bool>("mode");
        QTest::addColumn<bool>("shown");
        QTest::newRow("owner in the mode") << true << QStringList() << true << true;
        QTest::newRow("owner out of it") << true << QStringList() << false << false;
        // The checkbox needs both the mode and the right: "pos.print.all" is enough without being
        // owner, "pos.print.kitchen" in the next row is not.
        QTest::newRow("print.all in the mode") << false << QStringList{"pos.print.all"} << true << true;
        QTest::newRow("waiter in the mode") << false << QStringList{"pos.print.kitchen"} << true << false;
    }
    void checkboxes()
    {
        QFETCH(bool, owner);
        QFETCH(QStringList, perms);
        QFETCH(bool, mode);
        QFETCH(bool, shown);
        WidgetTestEnv env;
        CartLineCardFacts facts = cardFacts(owner ? cardOwner() : cardWaiter(perms));
        facts.partialPrintMode = mode;
        QList<std::pair<qint64, bool>> toggles;
        CartLineCardActions actions;
        actions.togglePrintLine = [&](qint64 id, bool selected) { toggles.append({id, selected}); };
        CartLineCard card(cardLine(9), facts, actions);
        // The card is not shown here, so it gets a fixed size that the click point below falls
        // into.
        card.resize(300, 120);
        QCOMPARE(card.selectable(), shown);
        // The click goes to the card's body and not to the checkbox, so a selectable card toggles
        // from there too.
        QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(150, 40));
        QCOMPARE(toggles.size(), shown ? 1 : 0);
        // The line starts out unselected, so the first click reports true along with the line's
        // id.
        if (shown)
            QCOMPARE(toggles.first(), (std::pair<qint64, bool>{9, true}));
    }

    void lineBusy_disablesEverything()
    {
        WidgetTestEnv env;
        CartLineCardFacts facts = cardFacts(cardOwner());
        // Owner rights, the kitchen flow and print mode together bring out all six controls, so
        // the loop below finds no null pointer.
        facts.partialPrintMode = true;
        facts.lineBusy = true;
        int calls = 0;
        CartLineCardActions actions;
        actions.togglePrintLine = [&](qint64, bool) { ++calls; };
        actions.editQty = [&](qint64, double) { ++calls; };
        CartLineCard card(cardLine(2, [](auto &f) { f.kitchenPending = true; }), facts, actions);
        card.resize(300, 120);
        for (QWidget *w : std::initializer_list<QWidget *>{card.transferButton(), card.hospitalityButton(), card.noteButton(),
                                                           card.qtyButton(), card.deleteButton(), card.checkbox()})
            QVERIFY(!w->isEnabled());
        // Both ways in are tried, the card's body and a button; with the line busy, neither may
        // reach its action.
        QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(150, 40));
        QTest::mouseClick(card.qtyButton(), Qt::LeftButton);
        QCOMPARE(calls, 0);
    }

    void textsAndActions()
    {
        WidgetTestEnv env;
        // An optional tells an action that was not called from one called with 0 or false.
        std::optional<std::pair<qint64, double>> qtyCall;
        std::optional<std::pair<qint64, bool>> freeCall;
        CartLineCardActions actions;
        actions.editQty = [&](qint64 id, double q) { qtyCall = {id, q}; };
        actions.toggleHospitality = [&](qint64 id, bool f) { freeCall = {id, f}; };
        CartLineCard card(cardLine(6, [](auto &f) {
                              // The card shows the quantity as a fraction sign, but editQty must
                              // receive the number itself, 0.5.
                              f.qty = 0.5;
                              f.notes = QStringLiteral("  no onion ");
                              f.color = QStringLiteral("red");
                              f.size = QStringLiteral("L");
                          }),
                          cardFacts(cardOwner()), actions);
        QCOMPARE(card.nameText(), QStringLiteral("<b>Tikka</b>"));
        QVERIFY(card.qtyText().contains(QStringLiteral("½")));
        // Surrounding blanks are trimmed from the note, and colour and size are joined into one
        // variant text.
        QCOMPARE(card.noteText(), QStringLiteral("no onion"));
        QCOMPARE(card.variantText(), QStringLiteral("red · L"));
        // The amount is the line total as given: with the quantity changed to 0.5 it still reads
        // 25,000.
        QVERIFY(card.amountText().contains(QStringLiteral("25,000")));
        QTest::mouseClick(card.qtyButton(), Qt::LeftButton);
        QCOMPARE(qtyCall, (std::optional<std::pair<qint64, double>>({6, 0.5})));
        // The action receives the state wanted, not the current one: this line is not free, so the
        // click sends true.
        QTest::mouseClick(card.hospitalityButton(), Qt::LeftButton);
        QCOMPARE(freeCall, (std::optional<std::pair<qint64, bool>>({6, true})));
    }
};

POS_TEST(TestCartLineCard)
#include "test_cart_line_card.moc"

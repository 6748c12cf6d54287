// The cart panel on the screen against the stand-in: header, cards following the order, the
// line-busy bar.
#include "application/table_remote_editor_hint.h"
#include "l10n/pos_locale_controller.h"
#include "screens/table_order/cart_line_icon_button.h"
#include "screens/table_order/table_order_cart_panel.h"
#include "screens/table_order/table_order_screen.h"
#include "screens/table_order/table_order_screen_controller.h"
#include "screens/table_order/table_order_screen_toolbar.h"
#include "screens/table_order/table_order_toolbar.h"
#include "support/async_test.h"
#include "support/reach_checks.h"
#include "support/screenshot_checks.h"
#include "support/test_registry.h"
#include "table_order_screen_rig.h"
#include "widgets/pos_styled_button.h"
#include "widgets/widget_test_env.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include <memory>

namespace {

// The rect of `w` in the window, cut to what every scroll area holding it and the window show.
QRect cartSight(const QWidget *w, const QWidget *window)
{
    QRect sight = window->rect();
    for (QScrollArea *area : PosReach::holders(w))
        sight &= QRect(area->viewport()->mapTo(window, QPoint()), area->viewport()->size());
    return sight;
}

// `w` whole in sight as it stands, and a tap at its centre lands on it.
bool cartWholeInSight(const QWidget *w, QWidget *window)
{
    if (!w || !w->isVisible())
        return false;
    const QRect box = PosScreenshots::boxIn(w, window);
    const QWidget *hit = window->childAt(box.center());
    return cartSight(w, window).contains(box) && hit && (hit == w || w->isAncestorOf(hit));
}

// A cashier who may settle, cancel, print and void: the footer has its four buttons.
PosPermissions cartCashier()
{
    return TableOrderScreenRig::staff({QStringLiteral("pos.tables"), QStringLiteral("pos.tables.settle"),
                                       QStringLiteral("pos.tables.cancel"), QStringLiteral("pos.print.all"),
                                       QStringLiteral("pos.tables.void"), QStringLiteral("pos.tables.transfer")});
}

} // namespace

class TestTableOrderCartPanel : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;

private slots:
    void initTestCase() { m_env = std::make_unique<WidgetTestEnv>(PosLocale::en); }
    void cleanupTestCase() { m_env.reset(); }

    void emptyTableShowsTheEmptyTextAndNoNumber()
    {
        TableOrderScreenRig rig;
        rig.open();
        auto *panel = rig.find<TableOrderCartPanel>(QStringLiteral("cartPanelContent"));
        QVERIFY(panel);
        QTRY_VERIFY(panel->lineList()->showsEmptyText());
        QCOMPARE(panel->orderNumberText(), QString());
        QCOMPARE(panel->titleText(), posL10n().t(QStringLiteral("order.table"), {{QStringLiteral("table"), rig.screen->controller()->tableDisplayText()}}));
    }

    void cardsFollowTheOrder()
    {
        TableOrderScreenRig rig;
        const qint64 orderId = rig.seedOrder(3);
        rig.open();
        auto *panel = rig.find<TableOrderCartPanel>(QStringLiteral("cartPanelContent"));
        QTRY_COMPARE(panel->lineList()->cards().size(), 3);
        QCOMPARE(panel->orderNumberText(), QStringLiteral("#%1").arg(orderId));
        const int created = panel->lineList()->cardsCreated();
        // A refresh with nothing changed keeps every card.
        QVERIFY(rig.tickAndWait());
        QCoreApplication::processEvents();
        QCOMPARE(panel->lineList()->cardsCreated(), created);
    }

    void lineBusyShowsTheBarAndDisablesTheCards()
    {
        TableOrderScreenRig rig;
        rig.seedOrder(2);
        rig.open();
        auto *panel = rig.find<TableOrderCartPanel>(QStringLiteral("cartPanelContent"));
        QTRY_COMPARE(panel->lineList()->cards().size(), 2);
        QVERIFY(!panel->progressShown());
        rig.screen->controller()->setLineBusy(true);
        QVERIFY(rig.waitShown());
        QVERIFY(panel->progressShown());
        for (CartLineCard *card : panel->lineList()->cards())
            QVERIFY(!card->qtyButton()->isEnabled());
        rig.screen->controller()->setLineBusy(false);
        QVERIFY(rig.waitShown());
        QVERIFY(!panel->progressShown());
        QVERIFY(panel->lineList()->cards().first()->qtyButton()->isEnabled());
    }

    // The line cards write the dinar as the totals under them do, before and after a language
    // change: the unit is known only once the menu has come, after the first cards were made.
    void cardsWriteTheDinarAsTheTotalsDo()
    {
        TableOrderScreenRig rig;
        rig.seedOrder(2);
        rig.open();
        auto *panel = rig.find<TableOrderCartPanel>(QStringLiteral("cartPanelContent"));
        QTRY_COMPARE(panel->lineList()->cards().size(), 2);
        const auto everyCardWrites = [panel](const QString &unit) {
            for (CartLineCard *card : panel->lineList()->cards())
                if (!card->amountText().contains(unit))
                    return false;
            return true;
        };
        QTRY_VERIFY(everyCardWrites(QStringLiteral("IQD")));
        runTask(PosLocaleController::instance().setLocale(PosLocale::ar));
        QTRY_VERIFY(everyCardWrites(QStringLiteral("د.ع")));
        runTask(PosLocaleController::instance().setLocale(PosLocale::en));
        QTRY_VERIFY(everyCardWrites(QStringLiteral("IQD")));
    }

    // Beside the menu at the windows of the tills' screens. From 1024x768 up the footer takes its
    // natural height, whole with its four buttons, and the lines take the rest: one layout, with no
    // line cut over an empty band. On an 800x600 screen the cart is too low for that: Settle and
    // Send to kitchen stay in sight (in the footer or the toolbar) with the totals whole and two
    // lines at least, and what lies below scrolls with its bar in sight.
    void footerAtTillSizes_data()
    {
        QTest::addColumn<PosLocale>("locale");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("owner");
        QTest::addColumn<int>("dishes");
        for (const QSize &size : {QSize(963, 691), QSize(1120, 691), QSize(1120, 720)})
            for (PosLocale locale : {PosLocale::ar, PosLocale::tr})
                for (const bool owner : {true, false})
                    for (const int dishes : {3, 6})
                        QTest::addRow("%s-%dx%d-%s-%d", qPrintable(PosLocales::code(locale)), size.width(), size.height(),
                                      owner ? "owner" : "cashier", dishes)
                            << locale << size << owner << dishes;
        for (const QSize &size : {QSize(800, 560), QSize(800, 600)})
            for (PosLocale locale : PosLocales::all)
                for (const bool owner : {true, false})
                    QTest::addRow("%s-%dx%d-%s-6", qPrintable(PosLocales::code(locale)), size.width(), size.height(),
                                  owner ? "owner" : "cashier")
                        << locale << size << owner << 6;
    }
    void footerAtTillSizes()
    {
        QFETCH(PosLocale, locale);
        QFETCH(QSize, size);
        QFETCH(bool, owner);
        QFETCH(int, dishes);
        TableOrderScreenRig rig;
        // A discount, the taxes and a note of three lines: the footer at its tallest.
        rig.seedTallestFooter(14625, dishes);
        TableOrderScreenRig::Open how;
        how.size = size;
        how.locale = locale;
        if (!owner)
            how.perms = cartCashier();
        TableOrderScreen *screen = rig.open(how);
        QWidget *window = rig.window.get();
        auto *panel = rig.find<TableOrderCartPanel>(QStringLiteral("cartPanelContent"));
        QVERIFY(panel);
        QTRY_COMPARE(panel->lineList()->cards().size(), dishes);
        PosScreenshots::settle();

        TableOrderCartFooter *footer = panel->footer();
        auto *footerScroll = panel->findChild<QScrollArea *>(QStringLiteral("cartFooterScroll"));
        QVERIFY(footerScroll);
        CartLineList *lines = panel->lineList();
        const QRect list = PosScreenshots::boxIn(lines, window);
        const QRect below = PosScreenshots::boxIn(footerScroll, window);
        QStringList misses;
        const QList<TableOrderToolbarAction> four = {TableOrderToolbarAction::cancel, TableOrderToolbarAction::settle,
                                                     TableOrderToolbarAction::print, TableOrderToolbarAction::sendKitchen};
        if (size.width() > 800) {
            QCOMPARE(footer->buttonsShown(), four);
            if (footerScroll->verticalScrollBar()->maximum() > 0 || footer->height() > footerScroll->viewport()->height())
                misses << QStringLiteral("the footer is %1 high in %2").arg(footer->height()).arg(footerScroll->viewport()->height());
            for (TableOrderToolbarAction action : four)
                if (!cartWholeInSight(footer->button(action), window))
                    misses << QStringLiteral("%1 at %2 not whole in sight")
                                  .arg(TableOrderToolbarActions::name(action),
                                       PosReach::boxText(PosScreenshots::boxIn(footer->button(action), window)));
            // The lines reach down to the footer and the footer to the panel's foot: no band.
            if (below.top() - list.bottom() > 1)
                misses << QStringLiteral("a band of %1 px between the lines and the footer").arg(below.top() - list.bottom() - 1);
            const int foot = PosScreenshots::boxIn(panel, window).bottom();
            if (foot - below.bottom() > 1)
                misses << QStringLiteral("a band of %1 px under the footer").arg(foot - below.bottom());
            // Laid out again by a refresh, the table keeps its layout.
            QVERIFY(rig.tickAndWait());
            PosScreenshots::settle();
            if (PosScreenshots::boxIn(lines, window) != list || PosScreenshots::boxIn(footerScroll, window) != below)
                misses << QStringLiteral("after a refresh the lines stand at %1 and the footer at %2 (were %3 and %4)")
                              .arg(PosReach::boxText(PosScreenshots::boxIn(lines, window)),
                                   PosReach::boxText(PosScreenshots::boxIn(footerScroll, window)), PosReach::boxText(list),
                                   PosReach::boxText(below));
        }
        if (size.width() == 800) {
            // Settle and send in sight as the table opens, in the footer or in the toolbar's strip.
            TableOrderScreenToolbar *toolbar = screen->toolbar();
            PosScrollStrip *strip = toolbar->actionStrip();
            QRegion open(QRect(strip->viewport()->mapTo(window, QPoint()), strip->viewport()->size()));
            for (QWidget *sign : {static_cast<QWidget *>(strip->startSign()), static_cast<QWidget *>(strip->endSign())})
                if (sign->isVisible())
                    open -= QRect(sign->mapTo(window, QPoint()), sign->size());
            for (TableOrderToolbarAction action : {TableOrderToolbarAction::settle, TableOrderToolbarAction::sendKitchen}) {
                QWidget *control = toolbar->actionButton(action);
                const QRect box = PosScreenshots::boxIn(control, window);
                const bool inStrip = control->isVisible() && open.intersected(box) == QRegion(box)
                                     && window->childAt(box.center()) == control;
                if (!inStrip && !cartWholeInSight(footer->button(action), window))
                    misses << QStringLiteral("%1 in sight neither in the strip (%2) nor in the footer")
                                  .arg(TableOrderToolbarActions::name(action), PosReach::boxText(box));
            }
            // No control hidden under a chevron widened over it: a blank where a control stands.
            for (const PosScrollStrip::Sign *sign : {strip->startSign(), strip->endSign()})
                if (sign->isVisible() && sign->width() > PosScrollStrip::signWidth)
                    misses << QStringLiteral("a chevron %1 px wide over a hidden control").arg(sign->width());
            // The totals whole.
            for (const QLabel *label : footer->findChildren<QLabel *>()) {
                if (label->objectName() != QLatin1String("cartTotalLabel") && label->objectName() != QLatin1String("cartTotalAmount"))
                    continue;
                const QRect box = PosScreenshots::boxIn(label, window);
                if (!cartSight(label, window).contains(box))
                    misses << QStringLiteral("the total \"%1\" at %2 not whole in sight").arg(label->text(), PosReach::boxText(box));
            }
            const int whole = TableOrderScreenRig::wholeLinesInSight(lines);
            if (whole < 2)
                misses << QStringLiteral("%1 whole lines in sight").arg(whole);
            // What lies below is seen to be there.
            for (const QScrollArea *area : {static_cast<const QScrollArea *>(footerScroll), static_cast<const QScrollArea *>(lines)})
                if (area->verticalScrollBar()->maximum() > 0 && !area->verticalScrollBar()->isVisible())
                    misses << QStringLiteral("%1 scrolls with no bar").arg(area->objectName());
        }
        QVERIFY2(misses.isEmpty(), qPrintable(misses.join(QLatin1Char('\n'))));
    }
};

POS_TEST(TestTableOrderCartPanel)
#include "test_table_order_cart_panel.moc"

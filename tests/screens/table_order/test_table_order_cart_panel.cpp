// The cart panel on the screen against the stand-in: header, cards following the order, the
// line-busy bar.
#include "application/table_remote_editor_hint.h"
#include "l10n/pos_locale_controller.h"
#include "screens/table_order/cart_line_icon_button.h"
#include "screens/table_order/table_order_cart_panel.h"
#include "screens/table_order/table_order_screen.h"
#include "screens/table_order/table_order_screen_controller.h"
#include "support/async_test.h"
#include "support/test_registry.h"
#include "table_order_screen_rig.h"
#include "widgets/widget_test_env.h"

#include <QtTest>

#include <memory>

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
};

POS_TEST(TestTableOrderCartPanel)
#include "test_table_order_cart_panel.moc"

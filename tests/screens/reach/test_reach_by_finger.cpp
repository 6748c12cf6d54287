#include "application/cart_flow_handler.h"
#include "application/table_order_flow_bundle.h"
#include "screens/table_order/cart_line_list.h"
#include "screens/table_order/table_order_screen.h"
#include "screens/table_order/table_order_screen_toolbar.h"
#include "screens/table_order/table_order_toolbar.h"
#include "screens/tables/floor_plan_options_sidebar.h"
#include "screens/tables/floor_plan_editor.h"
#include "screens/tables/tables_overview_screen.h"
#include "support/async_test.h"
#include "support/finger_drag.h"
#include "support/test_registry.h"
#include "table_order/table_order_screen_rig.h"
#include "tables/tables_screen_rig.h"
#include "widgets/pos_layout_editor_kit.h"
#include "widgets/pos_overlay.h"
#include "widgets/widget_test_env.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include <memory>

namespace {

// The point of `widget`'s centre in `area`'s viewport.
QPoint centreIn(QAbstractScrollArea *area, QWidget *widget)
{
    return widget->mapTo(area->viewport(), widget->rect().center());
}

// True when the whole of `widget` shows in `area`'s viewport.
bool wholeIn(QAbstractScrollArea *area, QWidget *widget)
{
    return area->viewport()->rect().contains(QRect(widget->mapTo(area->viewport(), QPoint()), widget->size()));
}

// True when a tap at the centre of `widget` lands on it.
bool tappable(QWidget *widget)
{
    QWidget *window = widget->window();
    const QPoint centre = widget->mapTo(window, widget->rect().center());
    QWidget *hit = window->childAt(centre);
    return window->rect().contains(centre) && hit && (hit == widget || widget->isAncestorOf(hit));
}

} // namespace

// The real screens' scrolling areas followed by a finger on a touch screen, and the wheel kept from
// values it was not meant for.
class TestReachByFinger : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;

private slots:
    void init() { m_env = std::make_unique<WidgetTestEnv>(PosLocale::en); }
    void cleanup() { m_env.reset(); }

    void toolbarFollowsTheFinger_data()
    {
        QTest::addColumn<PosLocale>("locale");
        QTest::addColumn<QSize>("size");
        QTest::newRow("en 1024x768") << PosLocale::en << QSize(1024, 768);
        QTest::newRow("ar 1024x768") << PosLocale::ar << QSize(1024, 768);
        QTest::newRow("tr 800x600") << PosLocale::tr << QSize(800, 600);
    }
    // Transfer lies beyond the edge of the action strip until a finger draws the strip along;
    // then a tap at its centre lands on it.
    void toolbarFollowsTheFinger()
    {
        QFETCH(PosLocale, locale);
        QFETCH(QSize, size);
        m_env->setLocale(locale);
        TableOrderScreenRig rig;
        rig.seedOrder(3, true, 2);
        TableOrderScreenRig::Open how;
        how.size = size;
        how.locale = locale;
        TableOrderScreen *screen = rig.open(how);
        PosScrollStrip *strip = screen->toolbar()->actionStrip();
        QWidget *transfer = screen->toolbar()->actionButton(TableOrderToolbarAction::transfer);
        QVERIFY(strip && transfer && transfer->isVisible());
        QTRY_VERIFY(strip->overflows());
        QVERIFY(!tappable(transfer));
        const QPoint middle = strip->viewport()->rect().center();
        const int along = centreIn(strip, transfer).x() < middle.x() ? 1 : -1;
        const int before = strip->horizontalScrollBar()->value();
        PosFinger::drag(strip->viewport(), middle - QPoint(along * 200, 0), middle + QPoint(along * 200, 0));
        QVERIFY(strip->horizontalScrollBar()->value() != before);
        QVERIFY(strip->viewport()->rect().contains(centreIn(strip, transfer)));
        QVERIFY(tappable(transfer));
        QVERIFY(PosOverlay::openIn(rig.window.get()).isEmpty());
    }

    // A long order's cart moves up under a finger, and no line is pressed on the way.
    void cartFollowsTheFinger()
    {
        TableOrderScreenRig rig;
        rig.seedOrder(9);
        TableOrderScreenRig::Open how;
        how.size = QSize(800, 600);
        rig.open(how);
        auto *cart = rig.window->findChild<CartLineList *>();
        QVERIFY(cart);
        QTRY_COMPARE(cart->cards().size(), 9);
        QTRY_VERIFY(cart->verticalScrollBar()->maximum() > 0);
        cart->verticalScrollBar()->setValue(0);
        const QPoint middle = cart->viewport()->rect().center();
        PosFinger::drag(cart->viewport(), middle + QPoint(0, 100), middle - QPoint(0, 100));
        QVERIFY(cart->verticalScrollBar()->value() > 50);
        QVERIFY(PosOverlay::openIn(rig.window.get()).isEmpty());
    }

    void cartShowsSeveralLines_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("least");
        QTest::newRow("1366x768") << QSize(1366, 768) << 5;
        QTest::newRow("800x600") << QSize(800, 600) << 2;
    }
    // One-line items take no more height than they need: several show whole at once.
    void cartShowsSeveralLines()
    {
        QFETCH(QSize, size);
        QFETCH(int, least);
        TableOrderScreenRig rig;
        rig.seedOrder(9);
        TableOrderScreenRig::Open how;
        how.size = size;
        rig.open(how);
        auto *cart = rig.window->findChild<CartLineList *>();
        QVERIFY(cart);
        QTRY_COMPARE(cart->cards().size(), 9);
        const auto whole = [cart] {
            const QList<CartLineCard *> cards = cart->cards();
            return int(std::count_if(cards.begin(), cards.end(), [cart](CartLineCard *card) { return wholeIn(cart, card); }));
        };
        QTRY_VERIFY2(whole() >= least, qPrintable(QString::number(whole())));
    }

    void cartRevealsTheLineTouched_data()
    {
        QTest::addColumn<bool>("added");
        QTest::newRow("a line added at the end") << true;
        QTest::newRow("the first line's quantity changed") << false;
    }
    // The line just added, or whose quantity changed, is scrolled into sight on a long order
    // scrolled the other way.
    void cartRevealsTheLineTouched()
    {
        QFETCH(bool, added);
        TableOrderScreenRig rig;
        rig.seedOrder(9);
        TableOrderScreenRig::Open how;
        how.size = QSize(800, 600);
        TableOrderScreen *screen = rig.open(how);
        auto *cart = rig.window->findChild<CartLineList *>();
        QVERIFY(cart);
        QTRY_COMPARE(cart->cards().size(), 9);
        QScrollBar *bar = cart->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        QHash<CartLineCard *, double> before;
        for (CartLineCard *card : cart->cards())
            before.insert(card, card->line().qty());
        if (added) {
            bar->setValue(0);
            screen->flow()->cart()->addItemsFast({Json{{"item_id", 101}, {"qty", 1}}},
                                                 {OptimisticAddLineDisplay(QStringLiteral("Kebab"), 5000)},
                                                 screen->controller()->orderId());
        } else {
            bar->setValue(bar->maximum());
            CartLineCard *first = cart->cards().first();
            QVERIFY(!wholeIn(cart, first));
            runTask(screen->flow()->cart()->updateLine(first->line().id(), 3.0));
        }
        const auto touched = [&]() -> CartLineCard * {
            for (CartLineCard *card : cart->cards())
                if (!before.contains(card) || before.value(card) != card->line().qty())
                    return card;
            return nullptr;
        };
        QTRY_VERIFY(touched());
        QTRY_VERIFY(wholeIn(cart, touched()));
        // Still in sight once the server has answered.
        QTRY_VERIFY(!screen->flow()->cart()->isBusy());
        QTRY_VERIFY(touched() && wholeIn(cart, touched()));
    }

    // The floor-plan options follow a finger; the wheel over the grid-size slider scrolls the
    // panel and leaves the grid size alone until the slider is tapped.
    void floorPlanOptionsFollowTheFinger()
    {
        TablesScreenRig rig;
        TablesOverviewScreen *screen = rig.open(rig.inputs(), QSize(800, 600));
        screen->editor()->toggleEditor();
        rig.settle();
        FloorPlanOptionsSidebar *sidebar = screen->optionsSidebar();
        QVERIFY(sidebar && sidebar->isVisible());
        auto *scroll = sidebar->findChild<QScrollArea *>(QStringLiteral("sidebarScroll"));
        QVERIFY(scroll);
        QScrollBar *bar = scroll->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 100);
        // Within the panel's visible part, which is low on a small window.
        const QPoint middle = scroll->viewport()->rect().center();
        const int reach = scroll->viewport()->height() * 2 / 5;
        PosFinger::drag(scroll->viewport(), middle + QPoint(0, reach), middle - QPoint(0, reach));
        QVERIFY2(bar->value() > reach / 2, qPrintable(QString::number(bar->value())));

        PosStepSlider *grid = sidebar->gridSlider();
        bar->setValue(0);
        scroll->ensureWidgetVisible(grid);
        const int size = grid->value();
        const int scrolled = bar->value();
        QVERIFY(!grid->hasFocus());
        PosFinger::wheel(grid, grid->rect().center(), 120);
        PosFinger::wheel(grid, grid->rect().center(), -120);
        PosFinger::wheel(grid, grid->rect().center(), -120);
        QCOMPARE(grid->value(), size);
        QVERIFY(bar->value() != scrolled);
    }
};

POS_TEST(TestReachByFinger)

#include "test_reach_by_finger.moc"

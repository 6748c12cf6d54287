// The table-order screen feeding the customer display, on an offscreen platform with two screens
// (its own CTest entry sets the screen file); the one-screen case runs in the actions suite.
#include "application/cart_flow_handler.h"
#include "application/table_order_flow_bundle.h"
#include "devices/pos_customer_display_service.h"
#include "devices/test_windows.h"
#include "domain/view_models/customer_display_snapshot.h"
#include "l10n/pos_locale_controller.h"
#include "support/async_test.h"
#include "support/test_registry.h"
#include "table_order_screen_rig.h"
#include "widgets/widget_test_env.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

#include <memory>

namespace {

// The service the screen reaches, over windows the test can read.
struct CustomerDisplayRigService
{
    // Installs the service as the shared instance, so this must be built before the screen opens.
    // The tests declare it ahead of the screen rig; locals are destroyed in reverse, so the screen
    // goes down while the instance is still set.
    CustomerDisplayRigService()
    {
        PosCustomerDisplayService::Options options;
        // A zero first delay and a delay coroutine that returns at once keep the service from
        // spending real time between publishes.
        options.firstPublishDelay = std::chrono::milliseconds(0);
        options.delay = [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; };
        service = std::make_shared<PosCustomerDisplayService>(options);
        service->start(windows);
        PosCustomerDisplayService::setInstance(service);
    }
    // Clears the shared instance so the next test function does not start with this one's service.
    ~CustomerDisplayRigService() { PosCustomerDisplayService::setInstance(nullptr); }

    // Gives nullopt both with no window open and with a window that has received nothing, so a
    // test waits for has_value() before it reads through the pointer. Earlier updates are ignored.
    std::optional<CustomerDisplaySnapshot> lastUpdate() const
    {
        if (!service->window())
            return std::nullopt;
        const QStringList updates = windows->updates(*service->window());
        if (updates.isEmpty())
            return std::nullopt;
        return CustomerDisplaySnapshot::fromJson(Json::parse(updates.last().toStdString()));
    }
    int updateCount() const { return service->window() ? int(windows->updates(*service->window()).size()) : 0; }

    // Made by its initializer before the constructor body runs, which hands it to start().
    std::shared_ptr<TestSecondaryWindows> windows = std::make_shared<TestSecondaryWindows>();
    std::shared_ptr<PosCustomerDisplayService> service;
};

} // namespace

class TestTableOrderCustomerDisplay : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;

private slots:
    void initTestCase()
    {
        // A skip here makes Qt Test skip the test functions of the class too; m_env then stays
        // null, which the reset in cleanupTestCase accepts.
        if (QGuiApplication::screens().size() < 2)
            QSKIP("needs the two-screen offscreen configuration of its CTest entry");
        m_env = std::make_unique<WidgetTestEnv>(PosLocale::en);
    }
    void cleanupTestCase() { m_env.reset(); }

    void marketTableFeedsTheDisplayUntilItLeaves()
    {
        CustomerDisplayRigService display;
        TableOrderScreenRig rig;
        rig.seedOrder(2);
        TableOrderScreenRig::Open how;
        how.marketCounter = true;
        TableOrderScreen *screen = rig.open(how);
        QVERIFY(screen->customerDisplay()->bound());
        // The first update arrives through the event loop, hence the wait; the checks after it
        // rely on an update being there.
        QTRY_VERIFY(display.lastUpdate().has_value());
        QCOMPARE(display.windows->created(), 1);
        QCOMPARE(display.lastUpdate()->lines().size(), 2);
        QCOMPARE(display.lastUpdate()->total(), screen->controller()->total());

        // An addition shows at once.
        screen->flow()->cart()->addItemsFast({Json{{"item_id", 202}, {"qty", 2}}},
                                             {OptimisticAddLineDisplay(QStringLiteral("Falafel"), 1500)},
                                             screen->controller()->orderId());
        // Two pieces of item 202 make one line, so the two seeded lines become three, not four.
        QTRY_VERIFY(!screen->flow()->cart()->isBusy());
        QTRY_COMPARE(display.lastUpdate()->lines().size(), 3);

        // A free order shows its lines and subtotal with nothing to pay.
        QTRY_VERIFY(!screen->flow()->cart()->isBusy());
        // Started only when the cart is idle. Afterwards the total must drop to 0 while the
        // subtotal stays above 0 and the three lines remain.
        runTask(screen->orderActions()->toggleHospitality(true));
        QTRY_COMPARE(display.lastUpdate()->total(), 0.0);
        QVERIFY(display.lastUpdate()->subtotal() > 0);
        QCOMPARE(display.lastUpdate()->lines().size(), 3);

        // Leaving closes it.
        const auto window = display.service->window();
        // The id is copied while the display is open: after leave() the service has no window to
        // give, and the id is still needed to ask for its widget.
        QVERIFY(window);
        runTask(screen->leave());
        QTRY_VERIFY(!display.service->window());
        QVERIFY(!display.windows->widget(*window));
    }

    void reopenSaysOpened()
    {
        CustomerDisplayRigService display;
        TableOrderScreenRig rig;
        TableOrderScreenRig::Open how;
        how.marketCounter = true;
        TableOrderScreen *screen = rig.open(how);
        runTask(screen->customerDisplay()->reopen());
        QCOMPARE(rig.snackText(), posL10n().t(QStringLiteral("order.customerDisplayOpened")));
    }

    // Opened without marketCounter, the screen stays unbound although a service is installed and
    // the order has lines to show.
    void kitchenTableNeverTouchesIt()
    {
        CustomerDisplayRigService display;
        TableOrderScreenRig rig;
        rig.seedOrder(2);
        TableOrderScreen *screen = rig.open();
        QVERIFY(!screen->customerDisplay()->bound());
        runTask(screen->leave());
        // Lets pending events run once, so a window asked for late would be counted by the checks
        // below.
        QTest::qWait(0);
        QCOMPARE(display.windows->created(), 0);
        QCOMPARE(display.windows->lists(), 0);
    }
};

POS_TEST(TestTableOrderCustomerDisplay)
#include "test_table_order_customer_display.moc"

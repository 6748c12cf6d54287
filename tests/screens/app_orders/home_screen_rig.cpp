/*
 * Builds a working online-orders tab for tests and lets them play the server, the clock and the
 * user. The constructor places two orders and completes one poller refresh, so open starts from a
 * filled store and an empty request log. Time moves only through nowMs and the manual timers,
 * except that card ages follow the real clock until one is set. Call open before refresh; close
 * may be repeated and also runs on destruction.
 */
#include "home_screen_rig.h"

#include "app/pos_screen_wiring.h"
#include "core/pos_api_client.h"
#include "domain/services/pos_cache_domain_hash.h"
#include "l10n/pos_locale_controller.h"
#include "screens/app_orders/pos_home_screen_controller.h"
#include "support/async_test.h"
#include "support/manual_poll_timer.h"
#include "widgets/pos_page_stack.h"
#include "widgets/pos_snack_bar.h"
#include "widgets/widget_test_env.h"

#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

HomeScreenRig::HomeScreenRig()
    : bundle(PosRepositoriesFactory::load(f.api, f.cacheOptions()))
{
    posInstallScreenOpeners();
    PosCacheDomainHash::resetAll();
    f.bind(std::nullopt);
    // Guests waiting online: a delivery, then a dine-in order for table 7 (listed first).
    place(QStringLiteral("delivery"), std::nullopt, 2, QStringLiteral("07701234567"), QStringLiteral("الكرادة، شارع 62"));
    place(QStringLiteral("dine_in"), 7, 1);
    // The poller keeps pointers to these members. They are declared before it in the class, so
    // they are destroyed after it.
    PosAppOrderPoller::Options o;
    o.tracker = &tracker;
    o.lock = &lock;
    o.events = &events;
    o.clock = [this] { return nowMs; };
    o.makeTimer = [] { return std::make_unique<ManualPollTimer>(); };
    o.alert = [] {};
    orders = std::make_unique<PosAppOrderPoller>(o);
    // The spy has to exist before start. If the refresh finishes inside start, the signal is
    // already recorded and waiting would hang on for a second one.
    QSignalSpy refreshed(orders.get(), &PosAppOrderPoller::refreshFinished);
    orders->start(bundle);
    if (refreshed.isEmpty())
        refreshed.wait();
    f.server.clearRequests();
}

HomeScreenRig::~HomeScreenRig()
{
    // The screen goes first because it holds a pointer to the poller. The zero wait then gives the
    // event loop a turn for work still queued.
    close();
    orders->stop();
    QTest::qWait(0);
}

PosPermissions HomeScreenRig::owner()
{
    return PosPermissions({}, PosPermissions::ownerRole, QStringLiteral("Layla Owner"));
}

PosPermissions HomeScreenRig::staff(const QStringList &rights)
{
    return PosPermissions(rights, QStringLiteral("cashier"), QStringLiteral("Omar Cashier"));
}

PosHomeScreen *HomeScreenRig::open(const PosPermissions &perms, QSize size)
{
    PosApiClient::setUiLang(PosLocales::code(PosLocaleController::instance().locale()));
    window = posTestWindow(size.width(), size.height());
    auto *column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    stack = new PosPageStack(window.get());
    column->addWidget(stack);
    stack->show();
    PosShellTabInputs inputs;
    inputs.repositories = bundle;
    inputs.restaurantName = QStringLiteral("مطعم الواحة");
    inputs.permissions = perms;
    inputs.goToCashierTable = [this](qint64 id) { cashierTables.append(id); };
    inputs.goToDeliveryTable = [this](qint64 id) { deliveryTables.append(id); };
    PosHomeScreen::Options options;
    options.orders = orders.get();
    options.tracker = &tracker;
    options.time.now = [this] { return clock ? *clock : QDateTime::currentDateTime(); };
    // The screen takes ownership of the timer; the rig's QPointer only watches it and turns null
    // once it is deleted.
    options.time.makeTimer = [this] {
        auto timer = std::make_unique<ManualPollTimer>();
        timeTimer = timer.get();
        return timer;
    };
    screen = new PosHomeScreen(std::move(inputs), options);
    stack->replace(screen);
    // Returns null if loading outlasts the default wait or the screen disappears, so callers
    // should check the result.
    if (!QTest::qWaitFor([this] { return screen && !screen->controller()->loading(); }))
        return nullptr;
    QCoreApplication::processEvents();
    return screen;
}

qint64 HomeScreenRig::place(const QString &serviceType, std::optional<qint64> tableId, int lines, const QString &phone,
                            const QString &address)
{
    QList<standin::Restaurant::NewItem> items;
    static const qint64 menu[] = {201, 202, 302, 303, 101, 102, 401};
    // Dishes repeat after seven and quantities cycle through 1, 2, 3: two lines give one of 201
    // and two of 202.
    for (int i = 0; i < lines; ++i)
        items.append({menu[i % 7], double(1 + i % 3), std::nullopt});
    return f.restaurant.placeOnlineOrder(serviceType, tableId, items, phone, address);
}

void HomeScreenRig::acceptOnServer(qint64 orderId, const QString &status)
{
    f.restaurant.acceptOnlineOrder(orderId);
    // Accepting already leaves the order "open", so only another status needs a second step.
    if (status != QLatin1String("open"))
        f.restaurant.setOnlineOrderStatus(orderId, status);
}

void HomeScreenRig::refresh()
{
    runTask(screen->refresh());
    QCoreApplication::processEvents();
}

QString HomeScreenRig::actionPath(qint64 orderId, const QString &action)
{
    return QStringLiteral("/api/v1/pos/orders/") + QString::number(orderId) + QLatin1Char('/') + action;
}

QString HomeScreenRig::snackText() const
{
    PosSnackBar *bar = window ? PosSnackBar::current(window.get()) : nullptr;
    return bar ? bar->text() : QString();
}

void HomeScreenRig::close()
{
    // Deleted while its window and stack still exist. The QPointer clears itself, whereas the
    // plain stack pointer must be nulled by hand.
    if (screen)
        delete screen.data();
    window.reset();
    stack = nullptr;
}

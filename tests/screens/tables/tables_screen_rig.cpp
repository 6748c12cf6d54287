/*
 * Opens the tables screen in a page stack and gives tests control of its clock, poll timer, waits
 * and openers. Signing in, binding a register and building inputs() come before open(), which
 * installs recording hooks and waits for the first load. After that the test drives the screen
 * through fireTimer(), goIdle() and tapChip(), and reads the results from the counters and lists
 * the hooks fill. close() destroys the window together with the pages in it.
 */
#include "tables_screen_rig.h"

#include "app/pos_screen_wiring.h"
#include "background/pos_poll_lock.h"
#include "core/pos_api_client.h"
#include "l10n/pos_locale_controller.h"
#include "screens/tables/floor_overview_controller.h"
#include "screens/tables/floor_plan_canvas.h"
#include "support/async_test.h"
#include "support/manual_poll_timer.h"
#include "widgets/pos_page_stack.h"
#include "widgets/pos_snack_bar.h"
#include "widgets/widget_test_env.h"

#include <QCoroTimer>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

TablesScreenRig::TablesScreenRig()
    : bundle(PosRepositoriesFactory::load(f.api, f.cacheOptions()))
    , tracker([this] { return nowMs; })
{
    posInstallScreenOpeners();
    f.bind(std::nullopt);
    // Requests made during setup are dropped, so a test sees only those that follow.
    f.server.clearRequests();
}

TablesScreenRig::~TablesScreenRig()
{
    close();
    // Work still in the air ends before the fixture goes.
    QTest::qWait(0);
}

PosPermissions TablesScreenRig::owner()
{
    return PosPermissions({}, PosPermissions::ownerRole, QStringLiteral("Layla Owner"));
}

PosPermissions TablesScreenRig::staff(const QStringList &rights)
{
    return PosPermissions(rights, QStringLiteral("cashier"), QStringLiteral("Omar Cashier"));
}

// Stores the token from the reply in the client. A reply object without a token stores an empty
// string.
void TablesScreenRig::signInAs(const QString &login, const QString &password)
{
    const Json answer = runTask(f.client->post(QStringLiteral("/api/v1/pos/auth/login"),
                                               Json{{"login", login.toStdString()},
                                                    {"password", password.toStdString()},
                                                    {"device_name", "POS"},
                                                    {"restaurant_slug", f.restaurant.slug().toStdString()}}));
    runTask(f.client->saveToken(QString::fromStdString(answer.value("token", std::string()))));
}

void TablesScreenRig::bindRegister(std::optional<qint64> registerId)
{
    // No register is passed on as id 0, which differs from the empty value the constructor binds.
    f.bind(registerId ? registerId : std::optional<qint64>(0));
}

TablesOverviewScreen::Inputs TablesScreenRig::inputs(const PosPermissions &perms) const
{
    TablesOverviewScreen::Inputs in;
    in.repositories = bundle;
    in.restaurantName = QStringLiteral("مطعم الواحة");
    in.permissions = perms;
    // inputs() is const, so the cast is needed to count the call. The callback holds this rig's
    // address and must not be used after the rig is gone.
    in.onOpenTableConsumed = [this] { ++const_cast<TablesScreenRig *>(this)->consumed; };
    return in;
}

TablesOverviewScreen *TablesScreenRig::open(TablesOverviewScreen::Inputs in, QSize size, bool waitForLoad)
{
    PosApiClient::setUiLang(PosLocales::code(PosLocaleController::instance().locale()));
    window = posTestWindow(size.width(), size.height());
    auto *column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    stack = new PosPageStack(window.get());
    column->addWidget(stack);
    stack->show();

    TablesOverviewScreen::Options options;
    options.tracker = &tracker;
    // Ownership goes to the caller, while the rig keeps a plain pointer so that fireTimer() can
    // trigger a poll by hand. If the factory runs again, the pointer follows the newer timer.
    options.timerFactory = [this] {
        auto manual = std::make_unique<ManualPollTimer>();
        timer = manual.get();
        return std::unique_ptr<PosPollTimer>(std::move(manual));
    };
    // Notes the requested duration and then yields for one pass of the event loop, so a wait of
    // 2000 ms adds 2000 to the list and takes almost no time.
    options.wait = [this](std::chrono::milliseconds duration) -> QCoro::Task<void> {
        waits.append(qint64(duration.count()));
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    };
    TablesOverviewOpeners openers = TablesOverviewOpeners::placeholders();
    // The original opener is copied out before being replaced. The new one records the arguments,
    // then moves them on to the copy, so the order page still opens.
    auto placeholder = openers.tableOrder;
    openers.tableOrder = [this, placeholder](QWidget *from, TableOrderScreenArgs args) {
        opened.append(args);
        return placeholder(from, std::move(args));
    };
    openers.recallInvoice = [this](QWidget *) -> QCoro::Task<std::optional<qint64>> {
        ++recallAsked;
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        co_return recallNumber;
    };
    options.openers = openers;
    screen = new TablesOverviewScreen(std::move(in), nullptr, options);
    stack->replace(screen);
    // A load that takes longer than the default five seconds only prints a warning, and open()
    // still returns the screen.
    if (waitForLoad && !QTest::qWaitFor([this] { return screen && !screen->controller()->loading(); }))
        qWarning("TablesScreenRig: the first load did not end");
    settle();
    return screen;
}

void TablesScreenRig::close()
{
    window.reset();
    // The stack is a child of the window and has just been deleted with it. Clearing the pointer
    // lets the page helpers below report no page.
    stack = nullptr;
}

bool TablesScreenRig::fireTimer()
{
    return timer && timer->fire();
}

void TablesScreenRig::goIdle()
{
    // Moves the clock forward by the whole idle limit and makes the tracker look at it, so no real
    // time has to pass.
    nowMs += PosActivityTracker::idleAfterMs;
    tracker.tick();
}

bool TablesScreenRig::waitLoad()
{
    // The spy sees only signals sent after it is created, so a load that has already finished
    // makes this wait out its five seconds and return false.
    QSignalSpy spy(screen.data(), &TablesOverviewScreen::loadFinished);
    return spy.wait(5000);
}

bool TablesScreenRig::floorPlanQuiet() const
{
    return !PosPollLock::floorPlan().isHeld() && !bundle->cachedQueries.floorPlanOnItsWay();
}

void TablesScreenRig::settle()
{
    // Queued redraws and their paints.
    for (int i = 0; i < 3; ++i)
        QTest::qWait(0);
}

QWidget *TablesScreenRig::tableOrderPage() const
{
    // The tables screen is the first page, so a table order page exists only when there are at
    // least two.
    if (!stack || stack->count() < 2)
        return nullptr;
    return stack->current();
}

void TablesScreenRig::closeTableOrder()
{
    if (stack && stack->count() > 1)
        stack->pop(true);
}

QString TablesScreenRig::snackText() const
{
    PosSnackBar *bar = window ? PosSnackBar::current(window.get()) : nullptr;
    return bar ? bar->text() : QString();
}

void TablesScreenRig::tapChip(int index)
{
    // The chip rectangle is in viewport coordinates, and a scroll area takes its mouse events
    // through the viewport, so the click goes there and not to the canvas.
    FloorPlanCanvas *canvas = screen->canvas();
    const QPoint centre = canvas->chipRectInViewport(index).center();
    QTest::mouseClick(canvas->viewport(), Qt::LeftButton, {}, centre);
}

// Takes an order through its whole life: opened with one unit of item 101, dispatched, then
// settled in cash. The settlement id is built from the order id, so each order gets its own.
qint64 TablesScreenRig::settledOrder(qint64 tableId)
{
    const qint64 orderId = f.openOrder(tableId, {{101, 1.0}});
    f.restaurant.dispatch(tableId, std::nullopt, f.owner());
    standin::Restaurant::Settlement cash;
    cash.id = QStringLiteral("s-%1").arg(orderId);
    cash.type = QStringLiteral("cash");
    cash.currency = QStringLiteral("IQD");
    cash.receivedIqd = 1'000'000;
    cash.receiptLang = QStringLiteral("ar");
    f.restaurant.settle(tableId, cash, f.owner());
    return orderId;
}

QList<qint64> TablesScreenRig::tableIds(int floor) const
{
    // A missing screen or a floor index past the end gives an empty list. A table without an id is
    // listed as 0, which keeps positions in step with the floor's tables.
    QList<qint64> out;
    if (!screen || floor >= screen->controller()->floors().size())
        return out;
    for (const PosFloorTableView &t : screen->controller()->floors()[floor].tables())
        out << t.id().value_or(0);
    return out;
}

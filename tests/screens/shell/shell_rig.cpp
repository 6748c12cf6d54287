#include "shell_rig.h"

#include "app/pos_screen_wiring.h"
#include "background/pos_activity_tracker.h"
#include "core/pos_api_client.h"
#include "l10n/pos_locale_controller.h"
#include "support/async_test.h"
#include "widgets/pos_awaited_outcome.h"
#include "widgets/pos_page_stack.h"

#include <QCoroSignal>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A free coroutine, not a capturing lambda: its parameters are copied into its own frame, so they
// stay valid while it is suspended. The launch is recorded before any wait, so a hanging one is
// counted too.
QCoro::Task<void> shellRigLaunch(ShellRig *rig, std::optional<QString> token, QPointer<QObject> never)
{
    rig->agentLaunches.append(token);
    if (rig->hangAgentLaunch && never)
        co_await qCoro(static_cast<PosAwaitedOutcome *>(never.data()), &PosAwaitedOutcome::settled);
}

} // namespace

ShellPrintPoller::ShellPrintPoller(PosLocalDatabase &db)
    : store(std::make_unique<PosPrintJobStore>(db))
{
    // The options hold plain pointers to this object's own members, so it must stay where it was
    // built and must stop the poller before those members go.
    PosPrintQueuePoller::Options o;
    o.store = store.get();
    o.stations = &stations;
    o.lock = &lock;
    o.makeTimer = [] { return std::make_unique<ManualPollTimer>(); };
    // The poller owns the timer; `recovery` only points at it and is good for as long as the
    // poller keeps it.
    o.makeRecoveryTimer = [this] {
        auto t = std::make_unique<ManualPollTimer>();
        recovery = t.get();
        return t;
    };
    o.delay = [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; };
    poller = std::make_shared<PosPrintQueuePoller>(o);
    PosPrintQueuePoller::setInstance(poller);
}

ShellPrintPoller::~ShellPrintPoller()
{
    // Stopped first, while the store, the lock and the stations it points to still exist.
    poller->stop();
    PosPrintQueuePoller::setInstance(nullptr);
}

ShellRig::ShellRig(PosLocale locale)
    : env(std::make_unique<WidgetTestEnv>(locale))
    , m_never(std::make_unique<PosAwaitedOutcome>())
{
    posInstallScreenOpeners();
    f.bind(std::nullopt);
    bundle = PosRepositoriesFactory::load(f.api, f.cacheOptions());
    // Built in place, over the database that the fixture `f` owns.
    printQueue.emplace(f.db());
    PosAppOrderPoller::Options o;
    o.lock = &lock;
    o.events = &events;
    o.makeTimer = [] { return std::make_unique<ManualPollTimer>(); };
    o.alert = [] {};
    orders = std::make_unique<PosAppOrderPoller>(o);

    // The shell owns its timers, so the list holds guarded pointers that turn null when a timer is
    // deleted.
    options.makeTimer = [this] {
        auto timer = std::make_unique<ManualPollTimer>();
        timers.append(timer.get());
        return timer;
    };
    options.ensurePrintAgent = [this](std::optional<QString> token) {
        return shellRigLaunch(this, std::move(token), m_never.get());
    };
    options.quit = [this](QWidget *) { ++quits; };
    options.orders = orders.get();
    options.syncEvents = &events;
    options.agentLaunchBoundMs = 50;
    options.printJobs = printQueue->store.get();
    // Last, so that a test counts only what is requested after the set-up.
    f.server.clearRequests();
}

ShellRig::~ShellRig()
{
    // The guarded pointer is null if the page stack has already deleted the shell, and deleting
    // null does nothing.
    delete shell.data();
    window.reset();
    // Must come before `printQueue.reset()`: after that, `instance()` is no longer this rig's
    // poller.
    PosPrintQueuePoller::instance().stop();
    QTest::qWait(0);
    printQueue.reset();
}

PosPermissions ShellRig::owner()
{
    return PosPermissions({}, PosPermissions::ownerRole, QStringLiteral("Layla Owner"));
}

PosPermissions ShellRig::staff(const QStringList &rights)
{
    return PosPermissions(rights, QStringLiteral("cashier"), QStringLiteral("Omar Cashier"));
}

PosShellScreen *ShellRig::open(const PosPermissions &perms, QSize size, bool settle)
{
    PosApiClient::setUiLang(PosLocales::code(PosLocaleController::instance().locale()));
    window = posTestWindow(size.width(), size.height());
    auto *column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    stack = new PosPageStack(window.get());
    // A test's taps come at once after a sign moved the page, never aimed before it moved; the
    // stack's hold of such taps is tested on its own.
    stack->setTapGuard(std::chrono::milliseconds(0));
    column->addWidget(stack);
    stack->show();
    shell = new PosShellScreen(bundle, QStringLiteral("مطعم فيلمورا"), perms, nullptr, options);
    // The spies stand before the shell goes on the stack, so an early signal is kept. `wait()`
    // sees only later signals, hence the `isEmpty()` test first. A signal that never comes gives a
    // warning, and the test goes on.
    QSignalSpy market(shell.data(), &PosShellScreen::marketModeResolved);
    QSignalSpy update(shell.data(), &PosShellScreen::updateChecked);
    stack->replace(shell);
    if (settle) {
        if (market.isEmpty() && !market.wait())
            qWarning("ShellRig: the market mode was not read");
        if (update.isEmpty() && !update.wait())
            qWarning("ShellRig: the update check did not end");
    }
    QTest::qWait(0);
    return shell;
}

QWidget *ShellRig::currentPage() const
{
    return stack ? stack->current() : nullptr;
}

int ShellRig::pageCount() const
{
    return stack ? stack->count() : 0;
}

ManualPollTimer *ShellRig::runningTimer(qint64 intervalMs) const
{
    // Searches from the newest made to the oldest, and compares only the latest interval: a timer
    // started with 30000 and then 5000 is found by 5000 alone.
    for (auto it = timers.crbegin(); it != timers.crend(); ++it) {
        ManualPollTimer *t = *it;
        if (t && t->isActive() && !t->intervals.isEmpty() && t->intervals.last() == intervalMs)
            return t;
    }
    return nullptr;
}

qint64 ShellRig::placeOrder(const QString &serviceType, std::optional<qint64> tableId, const QString &channel)
{
    const qint64 id = f.restaurant.placeOnlineOrder(serviceType, tableId, {{401, 2.0, std::nullopt}},
                                                    QStringLiteral("0770 123 4567"), QString(), channel);
    // A poll that finds the lock held by a refresh does nothing: poll until this order was seen.
    for (int i = 0; i < 100 && orders->lastSeenId() < id; ++i) {
        // At most 100 polls with 20 ms between them, about two seconds of waiting; the id is
        // returned even if the order was never seen.
        runTask(orders->pollNow());
        if (orders->lastSeenId() < id)
            QTest::qWait(20);
    }
    return id;
}

void ShellRig::answerUpdate(const Json &answer)
{
    f.restaurant.setAppUpdateAnswer(answer);
}

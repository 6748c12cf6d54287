/*
 * Runs the signed-in period: builds the tab pages for the user's rights and market mode, feeds
 * them, starts the background work and ends it at sign-out, token rejection or window close. The
 * constructor builds with market mode off; resolveMarketMode() and checkAppUpdate() then run
 * detached and apply their results later through rebuildContent() and the update gate. Taps and
 * table requests end in select(), which keeps the page stack and the bar in step with m_selected.
 * Coroutines copy what they need before an await, because the shell may be deleted meanwhile.
 * signOut() and onSessionExpired() share m_leaving, so the first to start shuts the other out.
 */
#include "screens/shell/pos_shell_screen.h"

#include "background/pos_activity_tracker.h"
#include "background/pos_app_order_poller.h"
#include "background/pos_poll_timer.h"
#include "core/pos_detached.h"
#include "data/pos_repositories.h"
#include "data/table_order/queued_settlements.h"
#include "l10n/pos_l10n.h"
#include "l10n/pos_locale_controller.h"
#include "offline/pos_sync_events.h"
#include "screens/pos_page_route.h"
#include "screens/pos_screen_openers.h"
#include "screens/shell/app_update_gate.h"
#include "screens/shell/pos_shell_nav_bar.h"
#include "screens/shell/pos_shell_new_order_alert.h"
#include "screens/shell/pos_shell_no_permissions_page.h"
#include "screens/shell/pos_shell_print_station.h"
#include "screens/shell/pos_shell_sign_out_cover.h"
#include "screens/shell/pos_refused_changes_banner.h"
#include "screens/shell/pos_shell_refused_changes.h"
#include "screens/shell/pos_shell_tab_placeholder.h"
#include "screens/shell/pos_unprinted_tickets_banner.h"
#include "widgets/pos_page_stack.h"
#include "services/pos_api.h"
#include "theme/pos_layouting.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_close_guard.h"
#include "widgets/pos_snack_bar.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QStackedWidget>

namespace {

// Settlements kept in the queue leave with the next sign-in; the cashier signing out hears so.
QCoro::Task<bool> shellSettlementsWait(std::shared_ptr<const PosRepositories> repositories)
{
    // Without an api or engine there is no queue to ask, so the answer is that nothing waits.
    if (!repositories->api || !repositories->api->engine)
        co_return false;
    try {
        QueuedSettlements &queued = QueuedSettlements::of(repositories->api->engine->context());
        // anyWaiting() is asked only after the refresh has ended; a throw from either lands in the
        // catch below and counts as nothing waiting.
        QCoro::Task<void> refresh = queued.refresh();
        co_await std::move(refresh);
        co_return queued.anyWaiting();
    } catch (...) {
        // The queue cannot be read: the sign-out goes on without the note.
        co_return false;
    }
}

const QString kShellLog = QStringLiteral("PosShellScreen: ");

PosShellTabFactory &shellTabFactory()
{
    // A function-local static is built on first use, so the setter may run at any point of the
    // start-up. It is returned by reference, which lets setTabFactory() write what buildTabs()
    // reads.
    static PosShellTabFactory factory;
    return factory;
}

void shellDefaultQuit(QWidget *window)
{
    // The window may have been deleted while the close waited; the program is then ended without
    // it. The guard goes before close(), or the close would be handed to its callback again.
    if (window) {
        PosCloseGuard::remove(window);
        window->close();
    }
    // Queued: the window's own close runs first; a customer display left open does not keep the
    // program alive.
    QMetaObject::invokeMethod(qApp, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
}

} // namespace

// Read by buildTabs() at the moment it builds: pages already made stay as they are, and a factory
// given in a shell's own options goes before this one.
void PosShellScreen::setTabFactory(PosShellTabFactory factory)
{
    shellTabFactory() = std::move(factory);
}

PosShellScreen::PosShellScreen(std::shared_ptr<const PosRepositories> repositories, QString restaurantName,
                               PosPermissions permissions, QWidget *parent, Options options)
    : QWidget(parent)
    , m_repositories(std::move(repositories))
    , m_restaurantName(std::move(restaurantName))
    , m_perms(std::move(permissions))
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("shellScreen"));
    setAutoFillBackground(true);
    setAttribute(Qt::WA_StyledBackground);
    setPosRole(this, PosRoles::pageGround);
    // Both signs must exist before the print station and the refused-changes helper below, which
    // are handed the pointers.
    m_unprintedBanner = new PosUnprintedTicketsBanner(this);
    m_refusedBanner = new PosRefusedChangesBanner(this);
    using namespace PosLayouting;
    // This column is the layout() that rebuildContent() adds to. The signs go in first, so the
    // content put in later lies under them.
    Column{Spacing{PosSpace::none}, m_unprintedBanner.data(), m_refusedBanner.data()}.attachTo(this);

    PosNewOrderOverlay::Options toastOptions;
    toastOptions.slideMs = m_options.toastSlideMs;
    toastOptions.hideAfterMs = m_options.toastHideMs;
    toastOptions.makeTimer = m_options.makeTimer;
    // Made before rebuildContent(), which already calls m_alert for both the tabbed and the
    // untabbed page.
    m_alert = new PosShellNewOrderAlert(m_repositories, orders(), toastOptions, this);
    connect(m_alert, &PosShellNewOrderAlert::appOrdersWanted, this, &PosShellScreen::goToAppOrders);
    connect(m_alert, &PosShellNewOrderAlert::cashierTableWanted, this, &PosShellScreen::goToCashierTable);
    PosShellPrintStation::Options stationOptions;
    stationOptions.ensurePrintAgent = m_options.ensurePrintAgent;
    stationOptions.printJobs = m_options.printJobs;
    m_printStation = new PosShellPrintStation(m_repositories, m_perms.canPrintStationKitchen(), m_unprintedBanner,
                                              this, std::move(stationOptions), this);
    m_refused = new PosShellRefusedChanges(m_repositories, m_refusedBanner, this, this);

    // 1. The online-order poller first takes this session's bundle: the online-orders tab's
    // first refresh goes out through it, never through a signed-out session's.
    syncOrderPoller();
    // The mode is not known yet, so the tabs are built as for a restaurant without market mode;
    // resolveMarketMode() builds them again if the menu says otherwise.
    m_tabs = PosShellTabs::build(m_perms, false);
    rebuildContent();
    // Queued: the slot runs from the event loop and not inside the poller's own emit.
    connect(&orders(), &PosAppOrderPoller::changed, this, &PosShellScreen::onOrdersChanged, Qt::QueuedConnection);

    // 2. Neither is awaited; each applies its result only while the shell is shown.
    posRunDetached(resolveMarketMode(), kShellLog);
    posRunDetached(checkAppUpdate(), kShellLog);
    // 3.
    m_printStation->watchUnprintedTickets();
    syncPollers();
    // 4.
    m_tick = m_options.makeTimer ? m_options.makeTimer() : std::make_unique<PosPollTimer>();
    // The timer is one-shot, so its handler starts it again. That is done before tick(), so the
    // next timeout is counted from this one and not from the end of the tick's work: 5,000 ms each
    // time.
    connect(m_tick.get(), &PosPollTimer::timeout, this, [this] {
        m_tick->start(std::chrono::milliseconds(activityTickMs));
        PosActivityTracker::instance().tick();
    });
    m_tick->start(std::chrono::milliseconds(activityTickMs));
    // 5.
    QPointer<PosShellScreen> self(this);
    // The api keeps this callback and can outlive the shell, hence the guarded pointer; the
    // destructor and signOut() take the callback back.
    m_repositories->api->setOnUnauthorized([self]() -> QCoro::Task<void> {
        if (self)
            co_await self->onSessionExpired();
    });
    // 6. The close guard and the pointer watch join the window when the page is shown in one.
    qApp->installEventFilter(this);
    onOrdersChanged();
    // A change the server took whose record this till could not save: the cashier must not take
    // it for a failure and make it again, whichever page is in front.
    PosSyncEvents &syncEvents = m_options.syncEvents ? *m_options.syncEvents : PosSyncEvents::instance();
    // The shell is passed as the owner of the listener, and the message's own argument is not
    // used: the text is the same for every change.
    syncEvents.onDeliveredNotSaved(this, [this](const QString &) {
        PosSnackBar::showFailure(this, posL10n().t(QStringLiteral("sync.deliveredNotSaved")), deliveredNotSavedMs);
    });
}

PosShellScreen::~PosShellScreen()
{
    if (m_window)
        PosCloseGuard::remove(m_window);
    m_repositories->api->setOnUnauthorized({});
    if (m_tick)
        m_tick->stop();
    // A later session's shell may have started the poller already.
    if (orders().pollsThrough(m_repositories))
        orders().stop();
    // The print station is a child of the shell and still alive here: QObject deletes children
    // only after this body has ended.
    m_printStation->stop();
    // Lent to the page stack: they go with the shell.
    if (m_unprintedBanner && m_unprintedBanner->parentWidget() != this)
        delete m_unprintedBanner.data();
    // A sign whose parent is still the shell is deleted with the other children. The explicit
    // delete is for one moved to another parent by the page stack, and the guarded pointer is null
    // if that parent deleted it first.
    if (m_refusedBanner && m_refusedBanner->parentWidget() != this)
        delete m_refusedBanner.data();
}

PosUnprintedTicketsBanner *PosShellScreen::unprintedTicketsBanner() const
{
    return m_unprintedBanner;
}

PosRefusedChangesBanner *PosShellScreen::refusedChangesBanner() const
{
    return m_refusedBanner;
}

// Without an option this is the one store of the whole process, so start() and stop() through it
// are felt outside this shell too.
PosAppOrderPoller &PosShellScreen::orders() const
{
    return m_options.orders ? *m_options.orders : PosAppOrderPoller::instance();
}

std::optional<PosShellTab> PosShellScreen::currentTab() const
{
    if (m_tabs.isEmpty())
        return std::nullopt;
    // The empty list is handled first because std::clamp needs its lower bound not above the upper
    // one. With 3 tabs an index of 5 gives the last tab, index 2.
    return m_tabs[std::clamp(m_selected, 0, int(m_tabs.size()) - 1)];
}

QWidget *PosShellScreen::tabPage(PosShellTab tab) const
{
    // Null for a tab that the rights or the mode left out, and for the pages without tabs, where
    // m_pages is empty.
    PosShellTabPage *page = m_pages.value(int(tab), nullptr);
    return page ? page->widget() : nullptr;
}

void PosShellScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The signs stay in sight on the pages opened over the shell (a table's order among them).
    if (PosPageStack *stack = PosPageStack::of(this)) {
        // Show events come again and again; a sign already lent has another parent and is passed
        // over, so it is not added twice.
        const QList<QWidget *> signs{m_unprintedBanner.data(), m_refusedBanner.data()};
        for (QWidget *sign : signs)
            if (sign && sign->parentWidget() == this)
                stack->addTopStrip(sign);
    }
    QWidget *w = window();
    // A shell that is its own top-level widget gets no guard and m_window stays null. For the
    // window already guarded there is nothing to do; a shell moved to a different window takes its
    // guard along.
    if (w == this || w == m_window)
        return;
    if (m_window)
        PosCloseGuard::remove(m_window);
    m_window = w;
    QPointer<PosShellScreen> self(this);
    PosCloseGuard::install(w, [self] {
        if (self)
            posRunDetached(self->handleWindowClose(), kShellLog);
    });
}

void PosShellScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeToast();
}

// Installed on the application, so it sees the events of other windows and of objects that are no
// widgets. A press also arrives for the QWindow, which isWidgetType() turns away before the cast.
// A null m_gate means that no tabs are shown.
bool PosShellScreen::eventFilter(QObject *watched, QEvent *event)
{
    // The pointer watch: every press anywhere in the window counts as an interaction and goes on
    // unchanged. Only over the tabbed page.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        if (m_gate && m_window && watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == m_window)
            PosActivityTracker::instance().recordInteraction();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// The callbacks hold a guarded pointer, so one that a page calls after the shell is gone does
// nothing.
PosShellTabInputs PosShellScreen::inputsFor(PosShellTab tab)
{
    QPointer<PosShellScreen> self(this);
    PosShellTabInputs inputs;
    inputs.repositories = m_repositories;
    inputs.restaurantName = m_restaurantName;
    inputs.permissions = m_perms;
    inputs.signOut = [self] {
        if (self)
            posRunDetached(self->signOut(), kShellLog);
    };
    switch (tab) {
    case PosShellTab::cashier:
    case PosShellTab::delivery:
        // A table still waiting to be opened is handed to the new page, so it is not lost when the
        // tabs are rebuilt.
        inputs.tableToOpen = tableToOpen(tab);
        inputs.onOpenTableConsumed = [self, tab] {
            if (self && PosPageRoute::isShown(self))
                self->setTableToOpen(tab, std::nullopt);
        };
        break;
    case PosShellTab::appOrders:
        inputs.orders = &orders();
        inputs.goToCashierTable = [self](qint64 id) {
            if (self)
                self->goToCashierTable(id);
        };
        inputs.goToDeliveryTable = [self](qint64 id) {
            if (self)
                self->goToDeliveryTable(id);
        };
        break;
    }
    return inputs;
}

// Without tabs, or when there is no gate yet, the content is made anew. With tabs and a gate in
// place, the gate and its body stay and only the tabs inside are rebuilt, which is the path of a
// market mode change.
void PosShellScreen::rebuildContent()
{
    QLayout *column = layout();
    const bool tabbed = !m_tabs.isEmpty();
    if (!tabbed || !m_gate) {
        if (m_content) {
            column->removeWidget(m_content);
            // deleteLater() waits for the event loop; hiding takes the old content out of sight at
            // once.
            m_content->hide();
            m_content->deleteLater();
        }
        // These pointers lead into the old content, so all are cleared together; the rest of the
        // class takes null as "not shown".
        m_content = nullptr;
        m_gate = nullptr;
        m_body = nullptr;
        m_stack = nullptr;
        m_bar = nullptr;
        m_settings = nullptr;
        m_noPermissions = nullptr;
        m_pages.clear();
        m_alert->remove();
    }
    if (!tabbed) {
        if (m_perms.canReportsOrSettings()) {
            // The settings and reports screen alone: no bar, toast, gate or pointer watch, and no
            // sign-out action handed to it.
            m_settings = PosScreenOpeners::settingsReports(m_repositories, m_perms, this);
            // An opener that gives no screen leaves an empty widget, so m_content is not null when
            // it is added to the column.
            m_content = m_settings ? m_settings : new QWidget(this);
        } else {
            m_noPermissions = new PosShellNoPermissionsPage(m_restaurantName, this);
            m_content = m_noPermissions;
        }
        column->addWidget(m_content);
        return;
    }
    if (!m_gate) {
        m_body = new QWidget;
        m_body->setObjectName(QStringLiteral("shellBody"));
        // The column is attached while still empty: buildTabs() fetches it with body->layout() and
        // uses it without a check.
        PosLayouting::Column{PosLayouting::Spacing{PosSpace::none}}.attachTo(m_body);
        QPointer<PosShellScreen> self(this);
        AppUpdateGate::Options gateOptions;
        gateOptions.makeTimer = m_options.makeTimer;
        m_gate = new AppUpdateGate(m_body, m_updateStatus, [self] {
            if (self)
                posRunDetached(self->checkAppUpdate(), kShellLog);
        }, this, gateOptions);
        m_content = m_gate;
        column->addWidget(m_gate);
    }
    buildTabs(m_body);
}

void PosShellScreen::buildTabs(QWidget *body)
{
    // Only at start and when market mode flips: the old pages go with their state.
    QLayout *bodyColumn = body->layout();
    // takeAt(0) moves the remaining items up, so index 0 is taken until none is left. The layout
    // hands over the item, deleted here, but an item does not own its widget, which therefore goes
    // separately.
    while (QLayoutItem *item = bodyColumn->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // The old pages are on their way out with their stack; no lookup may find them while the new
    // ones are made.
    m_pages.clear();
    m_bar = nullptr;
    m_stack = new QStackedWidget(body);
    m_stack->setObjectName(QStringLiteral("shellTabs"));
    // The shell's own factory comes first, then the program's, then the placeholders, so the
    // factory called below is never empty.
    const PosShellTabFactory factory = m_options.makeTab       ? m_options.makeTab
                                       : shellTabFactory()     ? shellTabFactory()
                                                               : PosShellTabFactory(&PosShellTabPlaceholder::create);
    for (const PosShellTab tab : std::as_const(m_tabs)) {
        std::unique_ptr<PosShellTabPage> page = factory(tab, inputsFor(tab));
        // The page is its own widget; the stack owns it from here on.
        PosShellTabPage *raw = page.release();
        // Pages are added in the order of m_tabs, so a stack index is also an index into m_tabs;
        // select() and the bar rely on this.
        m_stack->addWidget(raw->widget());
        m_pages.insert(int(tab), raw);
    }
    bodyColumn->addWidget(m_stack);
    // With a single tab there is nothing to choose between, and market mode has no bar at any
    // number of tabs. m_bar then stays null, which its users check.
    if (!m_marketMode && m_tabs.size() > 1) {
        m_bar = new PosShellNavBar(m_tabs, body);
        connect(m_bar, &PosShellNavBar::destinationChosen, this, &PosShellScreen::choose);
        bodyColumn->addWidget(m_bar);
    }
    m_selected = std::clamp(m_selected, 0, int(m_tabs.size()) - 1);
    m_stack->setCurrentIndex(m_selected);
    if (m_bar)
        m_bar->setSelectedIndex(m_selected);
    // The new bar knows no pending count yet, and the toast may no longer be allowed in the new
    // mode.
    onOrdersChanged();
}

// The one step through which taps and jumps change the tab. An index out of range is clamped, so
// -1 gives the first tab; unlike choose(), it records no interaction and starts no poll.
void PosShellScreen::select(int index)
{
    if (m_tabs.isEmpty())
        return;
    m_selected = std::clamp(index, 0, int(m_tabs.size()) - 1);
    if (m_stack)
        m_stack->setCurrentIndex(m_selected);
    if (m_bar)
        m_bar->setSelectedIndex(m_selected);
}

void PosShellScreen::choose(int index)
{
    // Refused here and not clamped as in select(), since the index is also used on m_tabs below.
    if (index < 0 || index >= m_tabs.size())
        return;
    PosActivityTracker::instance().recordInteraction();
    select(index);
    // Runs on every tap, also when the tab is already in front, so a second tap fetches the orders
    // again.
    if (m_tabs[index] == PosShellTab::appOrders)
        posRunDetached(orders().pollNow(), kShellLog);
}

void PosShellScreen::goToAppOrders()
{
    const int at = int(m_tabs.indexOf(PosShellTab::appOrders));
    if (at >= 0)
        select(at);
    // Dismissed even when the user has no such tab.
    orders().dismissAlert();
}

void PosShellScreen::goToCashierTable(qint64 tableId)
{
    goToTable(PosShellTab::cashier, tableId);
}

void PosShellScreen::goToDeliveryTable(qint64 tableId)
{
    goToTable(PosShellTab::delivery, tableId);
}

// With cashier as the first tab, goToCashierTable(12) finds index 0, brings that page to the front
// and leaves 12 in m_cashierTable until the page reports it as consumed. If the tab is missing,
// nothing is stored.
void PosShellScreen::goToTable(PosShellTab tab, qint64 tableId)
{
    const int at = int(m_tabs.indexOf(tab));
    if (at < 0)
        return;
    select(at);
    setTableToOpen(tab, tableId);
}

std::optional<qint64> PosShellScreen::tableToOpen(PosShellTab tab) const
{
    // Any tab other than delivery answers with the cashier's table; callers pass only these two.
    return tab == PosShellTab::delivery ? m_deliveryTable : m_cashierTable;
}

void PosShellScreen::setTableToOpen(PosShellTab tab, std::optional<qint64> tableId)
{
    (tab == PosShellTab::delivery ? m_deliveryTable : m_cashierTable) = tableId;
    // Without a page the value stays in the field, and inputsFor() hands it over when the page is
    // built.
    if (PosShellTabPage *page = m_pages.value(int(tab), nullptr))
        page->setTableToOpen(tableId);
}

void PosShellScreen::onOrdersChanged()
{
    PosAppOrderPoller &store = orders();
    if (m_bar)
        m_bar->setPendingCount(store.knownPendingCount());
    // m_body is null while no tabs are shown. The flag keeps the alert off in market mode and for
    // users without the right to online orders.
    m_alert->update(m_body, !m_marketMode && m_perms.canAppOrders());
}

void PosShellScreen::placeToast()
{
    m_alert->place(m_body);
}

PosNewOrderOverlay *PosShellScreen::toast() const
{
    return m_alert->toast();
}

QCoro::Task<void> PosShellScreen::onNewOrderAlertView()
{
    return m_alert->view();
}

QCoro::Task<void> PosShellScreen::resolveMarketMode()
{
    QPointer<PosShellScreen> self(this);
    // The local copy keeps the repositories alive during the await, even if the shell and its
    // member are gone.
    const std::shared_ptr<const PosRepositories> repositories = m_repositories;
    // Stays empty when the read fails, which keeps "unknown" apart from "not market mode".
    std::optional<bool> market;
    try {
        const PosMenuCatalogEntity menu = co_await repositories->cachedQueries.getMenuCatalog();
        market = menu.marketPos();
    } catch (...) {
        // Mode and tabs stay as they are.
    }
    if (!self || !PosPageRoute::isShown(this))
        co_return;
    // Rebuilding throws away the state of the open pages, so an unchanged mode leaves them alone.
    if (market && *market != m_marketMode) {
        m_marketMode = *market;
        m_tabs = PosShellTabs::build(m_perms, m_marketMode);
        // The new list may hold other tabs at the same indexes, so the old selection means nothing
        // in it.
        m_selected = 0;
        rebuildContent();
    }
    // Also sent after a failed read, but not when the shell is gone or no longer shown.
    emit marketModeResolved();
}

QCoro::Task<void> PosShellScreen::checkAppUpdate()
{
    QPointer<PosShellScreen> self(this);
    const std::shared_ptr<const PosRepositories> repositories = m_repositories;
    std::optional<AppUpdateStatus> status;
    try {
        status = co_await repositories->api->checkAppUpdate();
    } catch (...) {
        // Never blocks the terminal.
    }
    if (!self || !PosPageRoute::isShown(this))
        co_return;
    // A failed check keeps the last known status. The status is stored even without a gate, and a
    // gate built later starts from it.
    if (status) {
        m_updateStatus = *status;
        if (m_gate)
            m_gate->setStatus(m_updateStatus);
    }
    emit updateChecked();
}

void PosShellScreen::syncOrderPoller()
{
    // Without the right the poller is stopped and not just left alone: the store is shared and may
    // still be running.
    if (m_perms.has(QStringLiteral("pos.orders")))
        orders().start(m_repositories);
    else
        orders().stop();
}

void PosShellScreen::syncPollers()
{
    syncOrderPoller();
    m_printStation->start();
}

QCoro::Task<void> PosShellScreen::handleWindowClose()
{
    // The guard holds the window open while the agent is awaited, so the button can be pressed
    // again. The flag is not reset, and later presses end here.
    if (m_closing)
        co_return;
    m_closing = true;
    emit windowClosing();
    QPointer<PosShellScreen> self(this);
    // Window and quit action are copied before the await; the steps after it use no member, so the
    // program ends even if the shell was deleted in between.
    const QPointer<QWidget> window = m_window;
    const auto quit = m_options.quit;
    co_await m_printStation->ensurePrintAgentRunningWithin(m_options.agentLaunchBoundMs);
    if (window)
        PosCloseGuard::remove(window);
    if (quit)
        quit(window);
    else
        shellDefaultQuit(window);
}

QCoro::Task<void> PosShellScreen::endSessionWork()
{
    const std::shared_ptr<const PosRepositories> repositories = m_repositories;
    // The pollers stop before the caches are cleared, so that no new round of theirs fills the
    // caches again for a session that is ending.
    orders().stop();
    m_printStation->stop();
    if (m_window)
        PosCloseGuard::remove(m_window);
    co_await repositories->cacheInvalidation.onLogout();
}

QCoro::Task<void> PosShellScreen::signOut()
{
    if (m_leaving)
        co_return;
    // Not reset: a shell that has begun to leave is not used again.
    m_leaving = true;
    QPointer<PosShellScreen> self(this);
    const std::shared_ptr<const PosRepositories> repositories = m_repositories;
    // The sign-out's own answer is no session expiry.
    repositories->api->setOnUnauthorized({});
    // The server may be slow to hear of it, or out of reach: the ring turns meanwhile.
    QPointer<PosShellSignOutCover> cover = new PosShellSignOutCover(this);
    cover->show();
    // Asked before the session's work is ended, so the note can stand on the cover during the slow
    // part.
    QCoro::Task<bool> read = shellSettlementsWait(repositories);
    const bool settlementsWait = co_await std::move(read);
    // An empty note doubles as the sign that nothing waits; the message over the login page is
    // left out then.
    const QString waitNote = settlementsWait ? posL10n().t(QStringLiteral("shell.settlementsWaitForSignIn")) : QString();
    if (cover)
        cover->setNote(waitNote);
    co_await endSessionWork();
    // Never fails: the token and the stored rights are forgotten whatever the server answered.
    co_await repositories->useCases->commands.logout.execute();
    if (!self)
        co_return;
    // Taken before showLogin(), which clears the shell from its window. m_window is null if no
    // guard was installed, hence the second source.
    const QPointer<QWidget> window = m_window ? m_window : QPointer<QWidget>(this->window());
    showLogin();
    // Told again over the login page: a quick sign-out leaves no time to read the cover.
    if (window && !waitNote.isEmpty())
        PosSnackBar::showMessage(window, waitNote, deliveredNotSavedMs);
}

// Reached through the api's callback. It differs from signOut() in having no cover and no note on
// waiting settlements, and it forgets the stored rights itself.
QCoro::Task<void> PosShellScreen::onSessionExpired()
{
    if (m_leaving)
        co_return;
    m_leaving = true;
    QPointer<PosShellScreen> self(this);
    co_await endSessionWork();
    // The server is not called.
    co_await PosPermissions::clear();
    if (!self)
        co_return;
    showLogin();
}

void PosShellScreen::showLogin()
{
    if (!PosPageRoute::isShown(this))
        return;
    // If the opener gives no page, nothing is pushed and the shell stays where it is.
    if (QWidget *signIn = PosScreenOpeners::signIn())
        PosPageRoute::pushAndClear(this, signIn);
}

#include "moc_pos_shell_screen.cpp"

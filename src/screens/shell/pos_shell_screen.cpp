#include "screens/shell/pos_shell_screen.h"

#include "background/pos_activity_tracker.h"
#include "background/pos_app_order_poller.h"
#include "background/pos_poll_timer.h"
#include "core/json.h"
#include "core/pos_detached.h"
#include "core/pos_json_reader.h"
#include "data/pos_repositories.h"
#include "domain/mappers/app_order_mapper.h"
#include "l10n/pos_l10n.h"
#include "l10n/pos_locale_controller.h"
#include "offline/pos_sync_events.h"
#include "printing/queue/pos_print_agent_launcher.h"
#include "printing/queue/pos_print_job_store.h"
#include "printing/queue/pos_print_queue_poller.h"
#include "printing/queue/pos_unprinted_tickets.h"
#include "screens/pos_page_route.h"
#include "screens/pos_screen_openers.h"
#include "screens/shell/app_update_gate.h"
#include "screens/shell/pos_new_order_overlay.h"
#include "screens/shell/pos_shell_nav_bar.h"
#include "screens/shell/pos_shell_tab_placeholder.h"
#include "screens/shell/pos_unprinted_tickets_banner.h"
#include "services/pos_api.h"
#include "theme/pos_colors.h"
#include "theme/pos_theme.h"
#include "widgets/pos_awaited_outcome.h"
#include "widgets/pos_close_guard.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_snack_bar.h"

#include <QApplication>
#include <QDebug>
#include <QEvent>
#include <QLabel>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kShellLog = QStringLiteral("PosShellScreen: ");

PosShellTabFactory &shellTabFactory()
{
    static PosShellTabFactory factory;
    return factory;
}

// Ends the awaited task's wait: runs it to its end, whatever happens, then settles the outcome.
QCoro::Task<void> shellSettleAfter(QCoro::Task<void> task, QPointer<PosAwaitedOutcome> outcome,
                                   std::shared_ptr<bool> done)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        qWarning().noquote() << kShellLog + QStringLiteral("starting the print agent failed:") << e.what();
    } catch (...) {
        qWarning().noquote() << kShellLog + QStringLiteral("starting the print agent failed");
    }
    *done = true;
    if (outcome)
        emit outcome->settled();
}

// Waits for the task at most `boundMs`; the task runs on when the bound is reached first.
QCoro::Task<void> shellAwaitBounded(QCoro::Task<void> task, int boundMs)
{
    auto outcome = std::make_unique<PosAwaitedOutcome>();
    auto done = std::make_shared<bool>(false);
    posRunDetached(shellSettleAfter(std::move(task), QPointer<PosAwaitedOutcome>(outcome.get()), done), kShellLog);
    if (*done)
        co_return;
    QTimer::singleShot(std::max(0, boundMs), outcome.get(), [sink = outcome.get()] { emit sink->settled(); });
    co_await qCoro(outcome.get(), &PosAwaitedOutcome::settled);
}

void shellDefaultQuit(QWidget *window)
{
    if (window) {
        PosCloseGuard::remove(window);
        window->close();
    }
    // Queued: the window's own close runs first; a customer display left open does not keep the
    // program alive.
    QMetaObject::invokeMethod(qApp, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
}

} // namespace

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
    QPalette page = palette();
    page.setColor(QPalette::Window, PosColors::pageBackground);
    setPalette(page);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_unprintedBanner = new PosUnprintedTicketsBanner(this);
    column->addWidget(m_unprintedBanner);

    // 1.
    m_tabs = PosShellTabs::build(m_perms, false);
    rebuildContent();
    connect(&orders(), &PosAppOrderPoller::changed, this, &PosShellScreen::onOrdersChanged, Qt::QueuedConnection);

    // 2. Neither is awaited; each applies its result only while the shell is shown.
    posRunDetached(resolveMarketMode(), kShellLog);
    posRunDetached(checkAppUpdate(), kShellLog);
    // 3.
    watchUnprintedTickets();
    syncPollers();
    // 4.
    m_tick = m_options.makeTimer ? m_options.makeTimer() : std::make_unique<PosPollTimer>();
    connect(m_tick.get(), &PosPollTimer::timeout, this, [this] {
        m_tick->start(std::chrono::milliseconds(activityTickMs));
        PosActivityTracker::instance().tick();
    });
    m_tick->start(std::chrono::milliseconds(activityTickMs));
    // 5.
    QPointer<PosShellScreen> self(this);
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
    orders().stop();
    PosPrintQueuePoller::instance().stop();
}

PosAppOrderPoller &PosShellScreen::orders() const
{
    return m_options.orders ? *m_options.orders : PosAppOrderPoller::instance();
}

std::optional<PosShellTab> PosShellScreen::currentTab() const
{
    if (m_tabs.isEmpty())
        return std::nullopt;
    return m_tabs[std::clamp(m_selected, 0, int(m_tabs.size()) - 1)];
}

QWidget *PosShellScreen::tabPage(PosShellTab tab) const
{
    PosShellTabPage *page = m_pages.value(int(tab), nullptr);
    return page ? page->widget() : nullptr;
}

void PosShellScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    QWidget *w = window();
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

void PosShellScreen::rebuildContent()
{
    QLayout *column = layout();
    const bool tabbed = !m_tabs.isEmpty();
    if (!tabbed || !m_gate) {
        if (m_content) {
            column->removeWidget(m_content);
            m_content->hide();
            m_content->deleteLater();
        }
        m_content = nullptr;
        m_gate = nullptr;
        m_body = nullptr;
        m_stack = nullptr;
        m_bar = nullptr;
        m_settings = nullptr;
        m_noPermissions = nullptr;
        m_pages.clear();
        if (m_toast)
            m_toast->deleteLater();
        m_toast = nullptr;
    }
    if (!tabbed) {
        if (m_perms.canReportsOrSettings()) {
            // The settings and reports screen alone: no bar, toast, gate or pointer watch, and no
            // sign-out action handed to it.
            m_settings = PosScreenOpeners::settingsReports(m_repositories, m_perms, this);
            m_content = m_settings ? m_settings : new QWidget(this);
        } else {
            m_noPermissions = new QWidget(this);
            m_noPermissions->setObjectName(QStringLiteral("shellNoPermissions"));
            auto *pageColumn = new QVBoxLayout(m_noPermissions);
            pageColumn->setContentsMargins(0, 0, 0, 0);
            auto *bar = new QWidget(m_noPermissions);
            setPosRole(bar, PosRoles::appBar);
            bar->setAttribute(Qt::WA_StyledBackground);
            bar->setMinimumHeight(56);
            auto *barRow = new QVBoxLayout(bar);
            barRow->addWidget(PosKit::label(m_restaurantName, PosRoles::appBarTitle, bar));
            pageColumn->addWidget(bar);
            pageColumn->addStretch(1);
            QLabel *text = PosKit::label(QString(), PosRoles::pageSubtitle, m_noPermissions);
            text->setObjectName(QStringLiteral("shellNoPermissionsText"));
            text->setWordWrap(true);
            PosKit::setAlignment(text, Qt::AlignCenter);
            text->setContentsMargins(24, 0, 24, 0);
            pageColumn->addWidget(text);
            pageColumn->addStretch(2);
            PosKit::onLanguage(text, [text](const PosL10n &l10n) { text->setText(l10n.t(QStringLiteral("shell.noPermissions"))); });
            m_content = m_noPermissions;
        }
        column->addWidget(m_content);
        return;
    }
    if (!m_gate) {
        m_body = new QWidget;
        m_body->setObjectName(QStringLiteral("shellBody"));
        auto *bodyColumn = new QVBoxLayout(m_body);
        bodyColumn->setContentsMargins(0, 0, 0, 0);
        bodyColumn->setSpacing(0);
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
    while (QLayoutItem *item = bodyColumn->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    m_pages.clear();
    m_bar = nullptr;
    m_stack = new QStackedWidget(body);
    m_stack->setObjectName(QStringLiteral("shellTabs"));
    const PosShellTabFactory factory = m_options.makeTab       ? m_options.makeTab
                                       : shellTabFactory()     ? shellTabFactory()
                                                               : PosShellTabFactory(&PosShellTabPlaceholder::create);
    for (const PosShellTab tab : std::as_const(m_tabs)) {
        std::unique_ptr<PosShellTabPage> page = factory(tab, inputsFor(tab));
        // The page is its own widget; the stack owns it from here on.
        PosShellTabPage *raw = page.release();
        m_stack->addWidget(raw->widget());
        m_pages.insert(int(tab), raw);
    }
    bodyColumn->addWidget(m_stack);
    if (!m_marketMode && m_tabs.size() > 1) {
        m_bar = new PosShellNavBar(m_tabs, body);
        connect(m_bar, &PosShellNavBar::destinationChosen, this, &PosShellScreen::choose);
        bodyColumn->addWidget(m_bar);
    }
    m_selected = std::clamp(m_selected, 0, int(m_tabs.size()) - 1);
    m_stack->setCurrentIndex(m_selected);
    if (m_bar)
        m_bar->setSelectedIndex(m_selected);
    onOrdersChanged();
}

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
    if (index < 0 || index >= m_tabs.size())
        return;
    PosActivityTracker::instance().recordInteraction();
    select(index);
    if (m_tabs[index] == PosShellTab::appOrders)
        posRunDetached(orders().pollNow(), kShellLog);
}

void PosShellScreen::goToAppOrders()
{
    const int at = int(m_tabs.indexOf(PosShellTab::appOrders));
    if (at >= 0)
        select(at);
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
    return tab == PosShellTab::delivery ? m_deliveryTable : m_cashierTable;
}

void PosShellScreen::setTableToOpen(PosShellTab tab, std::optional<qint64> tableId)
{
    (tab == PosShellTab::delivery ? m_deliveryTable : m_cashierTable) = tableId;
    if (PosShellTabPage *page = m_pages.value(int(tab), nullptr))
        page->setTableToOpen(tableId);
}

void PosShellScreen::onOrdersChanged()
{
    PosAppOrderPoller &store = orders();
    if (m_bar)
        m_bar->setPendingCount(store.knownPendingCount());
    const bool wanted = m_body && !m_marketMode && m_perms.canAppOrders() && store.alertVisible()
        && store.alertOrder().has_value();
    if (!wanted) {
        if (m_toast) {
            m_toast->hide();
            m_toast->deleteLater();
        }
        m_toast = nullptr;
        return;
    }
    if (m_toast) {
        m_toast->setOrder(*store.alertOrder(), store.knownPendingCount());
        return;
    }
    QPointer<PosShellScreen> self(this);
    PosNewOrderOverlay::Options toastOptions;
    toastOptions.slideMs = m_options.toastSlideMs;
    toastOptions.hideAfterMs = m_options.toastHideMs;
    toastOptions.makeTimer = m_options.makeTimer;
    m_toast = new PosNewOrderOverlay(
        *store.alertOrder(), store.knownPendingCount(),
        [self] {
            if (self)
                posRunDetached(self->onNewOrderAlertView(), kShellLog);
        },
        [self] {
            if (self)
                self->orders().dismissAlert();
        },
        m_body, toastOptions);
    m_toast->adjustSize();
    m_toast->show();
    m_toast->raise();
    placeToast();
}

void PosShellScreen::placeToast()
{
    if (!m_toast || !m_body)
        return;
    // 12 from the top and from the end edge.
    const bool rtl = m_body->layoutDirection() == Qt::RightToLeft;
    m_toast->placeAt(QPoint(rtl ? 12 : m_body->width() - 12, 12));
}

QCoro::Task<void> PosShellScreen::onNewOrderAlertView()
{
    QPointer<PosShellScreen> self(this);
    PosAppOrderPoller &store = orders();
    std::optional<PosOrderSummaryEntity> order = store.alertOrder();
    if (order && order->id()) {
        for (const PosOrderSummaryEntity &pending : store.pending()) {
            if (pending.id() == order->id()) {
                order = pending;
                break;
            }
        }
    }
    if (!order) {
        goToAppOrders();
        co_return;
    }
    const PosAppOrderDetailView view = AppOrderMapper::fromEntity(*order);
    const QString service = view.serviceType.trimmed().toLower();
    const qint64 tableId = view.posFloorTableId.value_or(0);
    const Json &raw = order->order();
    QString channel;
    if (raw.is_object() && raw.contains("order_channel"))
        channel = PosJson::textOf(raw["order_channel"]).value_or(QString()).trimmed().toLower();
    if (service != QLatin1String("dine_in") || tableId < 1
        || !(channel.isEmpty() || channel == QLatin1String("web"))) {
        goToAppOrders();
        co_return;
    }
    const qint64 orderId = order->id().value_or(0);
    if (orderId >= 1) {
        const std::shared_ptr<const PosRepositories> repositories = m_repositories;
        try {
            co_await repositories->useCases->commands.acceptOrder.execute(orderId);
        } catch (...) {
            // The table is opened all the same.
        }
        if (!self)
            co_return;
    }
    goToCashierTable(tableId);
    store.dismissAlert();
    posRunDetached(store.refresh(), kShellLog);
}

QCoro::Task<void> PosShellScreen::resolveMarketMode()
{
    QPointer<PosShellScreen> self(this);
    const std::shared_ptr<const PosRepositories> repositories = m_repositories;
    std::optional<bool> market;
    try {
        const PosMenuCatalogEntity menu = co_await repositories->cachedQueries.getMenuCatalog();
        market = menu.marketPos();
    } catch (...) {
        // Mode and tabs stay as they are.
    }
    if (!self || !PosPageRoute::isShown(this))
        co_return;
    if (market && *market != m_marketMode) {
        m_marketMode = *market;
        m_tabs = PosShellTabs::build(m_perms, m_marketMode);
        m_selected = 0;
        rebuildContent();
    }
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
    if (status) {
        m_updateStatus = *status;
        if (m_gate)
            m_gate->setStatus(m_updateStatus);
    }
    emit updateChecked();
}

void PosShellScreen::syncPollers()
{
    if (m_perms.has(QStringLiteral("pos.orders")))
        orders().start(m_repositories);
    else
        orders().stop();
    if (m_perms.canPrintStationKitchen()) {
        PosPrintQueuePoller::instance().start(m_repositories, false);
        posRunDetached(ensurePrintAgentRunning(), kShellLog);
    } else {
        PosPrintQueuePoller::instance().stop();
    }
}

void PosShellScreen::watchUnprintedTickets()
{
    if (!m_perms.canPrintStationKitchen())
        return;
    PosPrintJobStore &store = m_options.printJobs ? *m_options.printJobs : PosPrintJobStore::instance();
    m_unprinted = new PosUnprintedTickets(store, {}, this);
    connect(m_unprinted, &PosUnprintedTickets::changed, this, [this] { m_unprintedBanner->showState(m_unprinted->tickets()); });
    PosPrintQueuePoller &poller = PosPrintQueuePoller::instance();
    m_unprinted->follow(poller);
    connect(&poller, &PosPrintQueuePoller::ticketFailed, this, &PosShellScreen::onTicketFailed);
    // Tickets the print agent could not print before this window opened are on the sign at once.
    posRunDetached(m_unprinted->refresh(), kShellLog);
}

void PosShellScreen::onTicketFailed(const PosUnprintedTicket &ticket)
{
    const PosL10n &l10n = posL10n();
    // Which ticket first (station and table), then what became of it.
    const QString text = PosUnprintedTicketsBanner::ticketText(l10n, ticket) + QLatin1Char('\n')
        + l10n.t(ticket.isVoid ? QStringLiteral("printQueue.voidTicketFailed") : QStringLiteral("printQueue.ticketFailed"));
    // Over whatever page the window shows now: the table's screen the order was sent from, most
    // often. Longer than a confirmation: the shell's sign is not in sight there.
    PosSnackBar::showFailure(this, text, ticketFailureMessageMs);
}

QCoro::Task<void> PosShellScreen::ensurePrintAgentRunning()
{
    if (!m_perms.canPrintStationKitchen())
        co_return;
    const std::shared_ptr<const PosRepositories> repositories = m_repositories;
    const auto ensure = m_options.ensurePrintAgent;
    const std::optional<QString> token = co_await repositories->api->getToken();
    if (ensure)
        co_await ensure(token);
    else
        co_await PosPrintAgentLauncher::ensureRunning(token);
}

QCoro::Task<void> PosShellScreen::handleWindowClose()
{
    if (m_closing)
        co_return;
    m_closing = true;
    emit windowClosing();
    QPointer<PosShellScreen> self(this);
    const QPointer<QWidget> window = m_window;
    const auto quit = m_options.quit;
    co_await shellAwaitBounded(ensurePrintAgentRunning(), m_options.agentLaunchBoundMs);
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
    orders().stop();
    PosPrintQueuePoller::instance().stop();
    if (m_window)
        PosCloseGuard::remove(m_window);
    co_await repositories->cacheInvalidation.onLogout();
}

QCoro::Task<void> PosShellScreen::signOut()
{
    if (m_leaving)
        co_return;
    m_leaving = true;
    QPointer<PosShellScreen> self(this);
    const std::shared_ptr<const PosRepositories> repositories = m_repositories;
    // The sign-out's own answer is no session expiry.
    repositories->api->setOnUnauthorized({});
    co_await endSessionWork();
    // Never fails: the token and the stored rights are forgotten whatever the server answered.
    co_await repositories->useCases->commands.logout.execute();
    if (!self)
        co_return;
    showLogin();
}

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
    if (QWidget *signIn = PosScreenOpeners::signIn())
        PosPageRoute::pushAndClear(this, signIn);
}

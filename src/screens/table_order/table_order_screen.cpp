/*
 * Runs one table's order page from construction to its end. It builds the loading, error and ready
 * faces, opens the table's flow, and keeps the order current through a timer, sync events and the
 * settlement queue. Taps arrive through the region feed, are checked in runAction and run as
 * detached coroutines in the action helpers; the controller's signals then choose the face and
 * refresh the regions. The page can end during any wait, so m_mounted or a QPointer is tested
 * before work goes on. Leaving the stack, the stack's destruction and deletion all end in dispose,
 * which acts once.
 */
#include "screens/table_order/table_order_screen.h"

#include "application/cart_flow_handler.h"
#include "application/order_entity_applier.h"
#include "application/order_flow_handler.h"
#include "application/pos_coordinator.h"
#include "application/table_flow_handler.h"
#include "application/table_flow_services.h"
#include "application/table_order_flow_bundle.h"
#include "application/table_order_session.h"
#include "application/table_remote_editor_hint.h"
#include "background/pos_activity_tracker.h"
#include "background/pos_poll_timer.h"
#include "core/pos_detached.h"
#include "data/cache/pos_floor_plan_live_sync.h"
#include "data/pos_repositories.h"
#include "data/table_order/pending_table_tiles.h"
#include "data/table_order/queued_settlements.h"
#include "screens/table_order/cart_line_list.h"
#include "services/pos_api.h"
#include "l10n/pos_locale_controller.h"
#include "offline/pos_refused_changes.h"
#include "offline/pos_sync_events.h"
#include "screens/table_order/table_order_body.h"
#include "screens/table_order/table_order_cart_panel.h"
#include "screens/table_order/table_order_customer_display.h"
#include "screens/table_order/table_order_error_face.h"
#include "screens/table_order/table_order_figures.h"
#include "screens/table_order/table_order_order_actions.h"
#include "screens/table_order/table_order_region_feed.h"
#include "screens/table_order/table_order_screen_controller.h"
#include "screens/table_order/table_order_screen_toolbar.h"
#include "screens/table_order/table_order_snack.h"
#include "screens/table_order/table_release_dialog.h"
#include "screens/table_order/table_soft_lock_banner.h"
#include "theme/pos_layout.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "util/app_error.h"
#include "util/pos_currency_display.h"
#include "util/pos_money_text.h"
#include "util/pos_network_errors.h"
#include "widgets/pos_dialog_frame.h"
#include "widgets/pos_page_stack.h"
#include "widgets/pos_progress_ring.h"
#include "widgets/pos_snack_bar.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kTableOrderLog = QStringLiteral("TableOrderScreen: ");

// Holds the table handler until the session is released, after the page has gone.
QCoro::Task<void> tableOrderEndSession(std::shared_ptr<TableFlowHandler> table)
{
    // The shared pointer is a parameter, so it lives in the coroutine's frame and keeps the
    // handler alive until the wait is over.
    co_await table->cleanupOnLeave();
}

// Runs a started action to its end, then lets its control start it again.
QCoro::Task<void> tableOrderActionUnderWay(QPointer<TableOrderScreenController> controller,
                                           TableOrderToolbarAction action, QCoro::Task<void> task)
{
    // The failure is kept rather than thrown at once, so that the under-way flag is cleared on
    // both paths before the error travels on to the detached runner.
    std::exception_ptr failure;
    try {
        co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    // The page may have gone while the action ran and taken its controller with it; the pointer is
    // null then.
    if (controller)
        controller->setActionUnderWay(action, false);
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

// The helpers are children of the page and share its one controller. The order of the body
// matters: faces and signal connections first, then start, which begins loading, and the cart
// last, because it reads the flow that start attaches.
TableOrderScreen::TableOrderScreen(Inputs inputs, Options options, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
    , m_options(std::move(options))
    , m_controller(new TableOrderScreenController(m_inputs, this))
    , m_lineActions(new TableOrderLineActions(this, m_controller))
    , m_orderActions(new TableOrderOrderActions(this, m_controller, [this] { return leave(); }))
    , m_customerDisplay(new TableOrderCustomerDisplay(this, m_controller))
    , m_settlement(new TableOrderSettlement(this, m_controller, settlementHooks()))
    , m_receiptPrint(new TableOrderReceiptPrint(this, m_controller))
    , m_regions(new TableOrderRegionFeed(m_controller, this))
{
    setObjectName(QStringLiteral("tableOrderScreen"));
    // A dialog given in the options is kept; otherwise the standard one asks in its close-empty
    // mode. Note that the arguments change places on the way to show.
    if (!m_options.releaseDialog)
        m_options.releaseDialog = [](QWidget *screen, QString tableText, bool counterWording) {
            return TableReleaseDialog::show(screen, counterWording, TableReleaseMode::closeEmpty, tableText);
        };
    // One search field is shared by the menu actions and the body, so it is made before both. Its
    // text goes straight to the controller as the menu query.
    m_searchField = new QLineEdit(this);
    m_searchField->setObjectName(QStringLiteral("menuSearch"));
    connect(m_searchField, &QLineEdit::textChanged, m_controller, &TableOrderScreenController::setMenuQuery);
    m_menuActions = new TableOrderMenuActions(this, m_controller, m_searchField, m_options.weightPrompt, m_options.clock);
    // The cart's note tile and a line's transfer button start order actions.
    connect(this, &TableOrderScreen::tableNoteEditorRequested, this,
            [this] { posRunDetached(m_orderActions->openTableNoteEditor(), kTableOrderLog); });
    // A line's transfer takes two steps: the line action's signal becomes the page's own signal,
    // which then starts transferLines with just those ids.
    connect(m_lineActions, &TableOrderLineActions::lineTransferRequested, this, &TableOrderScreen::lineTransferRequested);
    connect(m_lineActions, &TableOrderLineActions::lineActionEnded, this, &TableOrderScreen::lineActionEnded);
    connect(this, &TableOrderScreen::lineTransferRequested, this,
            [this](const QList<qint64> &ids) { posRunDetached(m_orderActions->transferLines(ids), kTableOrderLog); });

    // One of the three faces is in front at a time; showFace picks it from the controller's state.
    m_faces = new QStackedLayout(this);
    m_faces->setContentsMargins(PosPadding::none);

    m_loadingFace = new QWidget(this);
    m_loadingFace->setObjectName(QStringLiteral("loadingFace"));
    auto *loadingColumn = new QVBoxLayout(m_loadingFace);
    auto *ring = new PosProgressRing(36, PosColorRole::accent, 3, m_loadingFace);
    ring->setObjectName(QStringLiteral("loadingRing"));
    loadingColumn->addStretch(1);
    loadingColumn->addWidget(ring, 0, Qt::AlignCenter);
    loadingColumn->addStretch(1);
    m_faces->addWidget(m_loadingFace);

    m_errorFace = new TableOrderErrorFace(this);
    // The retry runs the same load as the first opening, and does nothing once the page has been
    // disposed.
    connect(m_errorFace, &TableOrderErrorFace::retryTapped, this, [this] {
        if (m_mounted)
            posRunDetached(m_controller->load(false), kTableOrderLog);
    });
    connect(m_errorFace, &TableOrderErrorFace::backTapped, this, [this] { posRunDetached(leave(), kTableOrderLog); });
    m_faces->addWidget(m_errorFace);

    m_readyFace = new QWidget(this);
    m_readyFace->setObjectName(QStringLiteral("readyFace"));
    auto *readyColumn = new QVBoxLayout(m_readyFace);
    readyColumn->setContentsMargins(PosPadding::none);
    readyColumn->setSpacing(PosSpace::none);
    m_banner = new TableSoftLockBanner(m_readyFace);
    readyColumn->addWidget(m_banner);
    m_toolbar = new TableOrderScreenToolbar(m_readyFace);
    readyColumn->addWidget(m_toolbar);
    // The toolbar's state includes the page size, so the feed is given it before the toolbar can
    // be shown; resizeEvent keeps it current.
    m_regions->setPageSize(size());
    m_regions->wireToolbar(m_toolbar);
    m_body = new TableOrderBody(m_searchField, this, m_readyFace);
    readyColumn->addWidget(m_body, 1);
    m_regions->wireMenuBrowser(m_body->menuRegion()->browser());
    m_faces->addWidget(m_readyFace);

    connect(m_controller, &TableOrderScreenController::loadingChanged, this, [this] { showFace(); });
    // Clearing the field also clears the query through textChanged. The page is rebuilt only when
    // its flags changed, and the customer display is bound after every menu load.
    connect(m_controller, &TableOrderScreenController::menuLoaded, this, [this](bool pageFlagsChanged) {
        m_searchField->clear();
        if (pageFlagsChanged)
            rebuildPage();
        if (m_controller->menu().barcodeScanningEnabled())
            m_menuActions->focusSearchAfterFrame();
        m_customerDisplay->bind();
    });
    connect(m_controller, &TableOrderScreenController::backgroundSendFailed, this, &TableOrderScreen::snack);
    // The text is set before the face is chosen, so the error face does not come up with an
    // earlier message.
    connect(m_controller, &TableOrderScreenController::loadErrorChanged, this, [this] {
        m_errorFace->showError(m_controller->loadError());
        showFace();
    });
    TableRemoteEditorHint &hint = TableRemoteEditorHint::instance();
    connect(&hint, &TableRemoteEditorHint::changed, this, &TableOrderScreen::showRemoteEditor);
    // The signal tells of later changes; an editor already known at opening is shown by this call.
    showRemoteEditor();

    wireRegionIntents();
    // Runs after the connections above, so the signals of the first load are heard, and before the
    // cart, whose line facts reach into the flow's session.
    start();
    // The cart holds no lines of its own source: it asks these callbacks for the order's lines and
    // for each line's facts when it needs them. Without an order state the list is empty.
    auto *cart = new TableOrderCartPanel(
        m_body,
        [this] {
            const auto &state = m_controller->orderState().state();
            return state ? state->lines() : QList<PosOrderLineView>();
        },
        [this](qint64 id) { return m_regions->cartLineFacts(id); }, m_lineActions->cartLineActions());
    m_body->cartRegion()->setContent(cart);
    m_regions->wireCart(cart);
    watchQueuedSettlement(cart->lineList());
    showFace();
}

// Null when the repositories, their api or its engine is absent; callers then treat the table as
// having no settlement queue.
QueuedSettlements *TableOrderScreen::queuedSettlements() const
{
    const auto &repositories = m_inputs.repositories;
    if (!repositories || !repositories->api || !repositories->api->engine)
        return nullptr;
    return &QueuedSettlements::of(repositories->api->engine->context());
}

// Keeps the empty cart's text and the order in step with the settlement queue: while this table's
// settlement waits, an empty cart says so instead of showing the ordinary text.
void TableOrderScreen::watchQueuedSettlement(CartLineList *list)
{
    QueuedSettlements *queued = queuedSettlements();
    if (!queued)
        return;
    const QString key = m_controller->tableKey();
    auto showWaiting = [queued, list, key] {
        list->setEmptyTextKey(queued->isWaiting(key) ? QStringLiteral("order.settlementWaiting")
                                                     : QStringLiteral("order.emptyCart"));
    };
    // The list is the connection's context, so the raw pointer held by the callback is not used
    // after the list is deleted.
    connect(queued, &QueuedSettlements::changed, list, showWaiting);
    showWaiting();
    // Settled here and gone from the queue: the server's word on the order shows again.
    auto follow = [this, key](const QString &table) {
        // The queue reports for every table, so the key is compared first. A load already running
        // is left to finish instead of starting a refresh beside it.
        if (m_mounted && table == key && !m_controller->loading())
            posRunDetached(m_controller->refresh(), kTableOrderLog);
    };
    connect(queued, &QueuedSettlements::reached, this, follow);
    // The refusal itself is told by the shell's sign, over every page.
    connect(queued, &QueuedSettlements::refused, this, [follow](const QString &table, const QString &) { follow(table); });
    // Asks the queue to read its state now; what showWaiting has put up so far rests on what the
    // queue already knew.
    posRunDetached(queued->refresh(), kTableOrderLog);
}

void TableOrderScreen::watchRefusedChanges()
{
    const auto &repositories = m_inputs.repositories;
    if (!repositories || !repositories->api || !repositories->api->engine)
        return;
    // What a change refused for good put on this screen goes: the table shows the server's order.
    // A change still to be tried again stays shown, as it waits.
    PosRefusedChanges &refused = PosRefusedChanges::of(repositories->api->engine->context());
    // Three things must hold besides a final refusal: the page is alive, the change belongs to
    // this table, and no load is running that would bring the order anyway.
    connect(&refused, &PosRefusedChanges::arrived, this, [this](const QString &table, const QString &, bool triedAgain) {
        if (!triedAgain && m_mounted && table == m_controller->tableKey() && !m_controller->loading())
            posRunDetached(m_controller->readBack(), kTableOrderLog);
    });
}

TableOrderScreen::TableOrderScreen(Inputs inputs, QWidget *parent)
    : TableOrderScreen(std::move(inputs), Options(), parent)
{
}

TableOrderScreen::~TableOrderScreen()
{
    // Covers a page deleted without having left its stack first; after an earlier dispose this
    // does nothing.
    dispose();
}

void TableOrderScreen::wireRegionIntents()
{
    TableOrderRegionFeed *feed = m_regions;
    // The toolbar's back leaves directly. The platform's back goes through onPlatformBack instead,
    // which asks first when the order is empty.
    connect(feed, &TableOrderRegionFeed::backTapped, this, [this] { posRunDetached(leave(), kTableOrderLog); });
    connect(feed, &TableOrderRegionFeed::menuDrawerTapped, this, &TableOrderScreen::openMenuDrawer);
    connect(feed, &TableOrderRegionFeed::actionTapped, this, &TableOrderScreen::runAction);
    connect(feed, &TableOrderRegionFeed::disabledActionTapped, this, &TableOrderScreen::explainDisabledAction);
    connect(feed, &TableOrderRegionFeed::categoryTapped, m_menuActions, &TableOrderMenuActions::openCategory);
    connect(feed, &TableOrderRegionFeed::categoriesTapped, m_menuActions, &TableOrderMenuActions::backToCategories);
    connect(feed, &TableOrderRegionFeed::menuItemTapped, m_menuActions, &TableOrderMenuActions::tapMenuItem);
    connect(feed, &TableOrderRegionFeed::tableNoteTapped, this, &TableOrderScreen::tableNoteEditorRequested);
}

// Opens the table's flow, then subscribes to what can change the order from outside, then starts
// the first load. dispose undoes these steps, so a subscription added here needs its counterpart
// there.
void TableOrderScreen::start()
{
    m_pos = std::make_unique<PosCoordinator>(m_inputs.repositories, m_options.flow);
    m_flow =
        m_pos->tableFlow(m_inputs.taxesByDefault, &TableOrderScreen::fmt, m_inputs.tableId, m_controller->tableKey());
    // The flow must be attached before the cart errors are watched and before any load or refresh
    // runs on the controller.
    m_controller->attach(m_flow);
    m_controller->watchCartErrors();

    PosSyncEvents &events = m_options.syncEvents ? *m_options.syncEvents : PosSyncEvents::instance();
    m_reconciledSubscription = events.onReconciled(this, [this](const QString &key) {
        if (m_mounted && key == m_controller->tableKey())
            posRunDetached(m_controller->refresh(), kTableOrderLog);
    });
    // This event names no table, so every open table page refreshes on it.
    m_reconcileAllSubscription = events.onReconcileAll(this, [this] {
        if (m_mounted)
            posRunDetached(m_controller->refresh(), kTableOrderLog);
    });
    watchRefusedChanges();

    // A timer supplied by the options is taken over: the page becomes its parent and dispose
    // deletes it.
    m_refreshTimer = m_options.refreshTimer ? m_options.refreshTimer() : new PosPollTimer;
    m_refreshTimer->setParent(this);
    connect(m_refreshTimer, &PosPollTimer::timeout, this, [this] { onRefreshTick(); });
    m_refreshTimer->start(m_options.refreshPeriod);

    posRunDetached(m_controller->load(false), kTableOrderLog);
    (m_options.activity ? *m_options.activity : PosActivityTracker::instance()).openTableOrderScreen();
    m_localeSubscription = connect(&PosLocaleController::instance(), &PosLocaleController::localeChanged, this,
                                   [this] { onUiLocaleChanged(); });
    // Installed on the application, so presses on any child widget are seen; dispose removes it
    // again.
    qApp->installEventFilter(this);
}

// The drawer and leave hooks capture the page and resolve its helpers when called, not now, so
// they can be built while the constructor is still setting up members.
TableOrderSettlement::Hooks TableOrderScreen::settlementHooks()
{
    TableOrderSettlement::Hooks hooks;
    hooks.openDrawerQuietly = [this] { return m_orderActions->openCashDrawer(true); };
    // May run after the screen has gone (a queued settlement's receipt).
    hooks.pollPrintQueueNow = [seams = m_options.flow.seams()] {
        return TableFlowOptions::holding(seams, seams->pollPrintQueueNow());
    };
    hooks.leave = [this] { return leave(); };
    return hooks;
}

// A tick during a load skips its refresh but still arms the timer, so polling goes on. After
// dispose neither happens.
void TableOrderScreen::onRefreshTick()
{
    if (!m_mounted)
        return;
    if (!m_controller->loading())
        posRunDetached(m_controller->refresh(), kTableOrderLog);
    // Periodic: the one-shot timer starts again after each tick.
    if (m_refreshTimer)
        m_refreshTimer->start(m_options.refreshPeriod);
}

QString TableOrderScreen::fmt(double amount)
{
    return PosMoneyText::grouped(amount);
}

void TableOrderScreen::snack(const QString &text)
{
    tableOrderSnack(this, text);
}

// The reason is a text key; an empty one means there is nothing to explain and no message appears.
void TableOrderScreen::explainDisabledAction(TableOrderToolbarAction action)
{
    if (!m_mounted)
        return;
    const QString reason = TableOrderToolbarActions::disabledReason(action, m_controller->toolbarFacts());
    if (!reason.isEmpty())
        snack(posL10n().t(reason));
}

// Works in two steps: the texts at hand are redrawn in the new language at once, then the cached
// data is invalidated and the menu and order are loaded again.
void TableOrderScreen::onUiLocaleChanged()
{
    if (!m_mounted)
        return;
    m_controller->localizeCurrencyUnit();
    rebuildPage();
    QPointer<TableOrderScreen> self(this);
    const std::shared_ptr<const PosRepositories> repositories = m_inputs.repositories;
    // Screen and repositories are passed as parameters, not captured: parameters are copied into
    // the coroutine's frame, while captures would die with this temporary lambda at the first
    // wait.
    posRunDetached(
        [](QPointer<TableOrderScreen> screen, std::shared_ptr<const PosRepositories> repos) -> QCoro::Task<void> {
            // The invalidation must finish before the load, or the load could be answered with
            // texts in the old language.
            co_await repos->cacheInvalidation.onLocaleChanged();
            if (screen && screen->m_mounted)
                co_await screen->m_controller->load(true);
        }(self, repositories),
        kTableOrderLog);
}

// Redraws what depends on page flags or language. An error on show is set again too, since its
// text was made in the earlier language.
void TableOrderScreen::rebuildPage()
{
    m_regions->showToolbar(true);
    m_body->rebuild();
    showRemoteEditor();
    if (m_controller->loadError())
        m_errorFace->showError(m_controller->loadError());
}

void TableOrderScreen::showRemoteEditor()
{
    const QString key = m_controller->tableKey();
    m_banner->setEditor(key, TableRemoteEditorHint::instance().editorFor(key));
}

// Loading wins over an error: during a retry the old error may still be set, yet the ring is
// shown.
QString TableOrderScreen::face() const
{
    if (m_controller->loading())
        return QStringLiteral("loading");
    return m_controller->loadError() ? QStringLiteral("error") : QStringLiteral("ready");
}

void TableOrderScreen::showFace()
{
    const QString shown = face();
    QWidget *target = shown == QLatin1String("loading") ? m_loadingFace
                      : shown == QLatin1String("error") ? m_errorFace
                                                        : m_readyFace;
    // The error face may be chosen before loadErrorChanged has filled it; it gets its text here
    // then.
    if (target == m_errorFace && !m_errorFace->showsError())
        m_errorFace->showError(m_controller->loadError());
    m_faces->setCurrentWidget(target);
    // The menu drawer belongs to the ready face and must not stay open over the loading or error
    // face.
    if (target != m_readyFace)
        m_body->closeDrawer();
}

void TableOrderScreen::runAction(TableOrderToolbarAction action)
{
    // The conditions again at the call: a control may be stale, and a caller may skip the toolbar.
    if (!m_mounted || !TableOrderToolbarActions::allowed(action, m_controller->toolbarFacts()))
        return;
    // Several actions fetch before they show anything or set their own guard: a second tap while
    // one is starting would run it twice (two receipt dialogs, two pickers).
    if (m_controller->actionUnderWay(action))
        return;
    // Records the actions that passed the checks; refused and repeated taps are not added.
    m_actionsRun << action;
    TableOrderOrderActions *order = m_orderActions;
    // Switching the mode finishes within the call, so it needs no under-way flag.
    if (action == TableOrderToolbarAction::partialPrint) {
        order->togglePartialPrintMode();
        return;
    }
    // Set before the action is started below: a QCoro task begins running when it is called, so a
    // tap arriving during its first steps must already find the flag.
    m_controller->setActionUnderWay(action, true);
    // An ordinary lambda, not a coroutine: it just returns the chosen action's task, so capturing
    // by reference is fine, as it is called before this method ends.
    const auto started = [&]() -> QCoro::Task<void> {
        switch (action) {
        case TableOrderToolbarAction::sendKitchen: return order->dispatchTable();
        case TableOrderToolbarAction::cancel: return order->cancelTable();
        case TableOrderToolbarAction::hospitality: return order->toggleHospitality(!m_controller->isHospitality());
        // The count is worked out at the tap: with 4 guests, minus asks for 3 and plus for 5.
        case TableOrderToolbarAction::guestsMinus: return order->setGuestCount(m_controller->guestCount() - 1);
        case TableOrderToolbarAction::guestsPlus: return order->setGuestCount(m_controller->guestCount() + 1);
        case TableOrderToolbarAction::drawer: return order->openCashDrawer();
        case TableOrderToolbarAction::discount: return order->applyDiscount();
        case TableOrderToolbarAction::transfer: return order->transferLines();
        case TableOrderToolbarAction::customerDisplay: return m_customerDisplay->reopen();
        case TableOrderToolbarAction::print: return m_receiptPrint->printReceipt();
        case TableOrderToolbarAction::settle: return m_settlement->settleTable();
        case TableOrderToolbarAction::partialPrint: break;
        }
        // An already finished task, so that each path hands one over and the flag is cleared as
        // usual.
        return []() -> QCoro::Task<void> { co_return; }();
    };
    posRunDetached(tableOrderActionUnderWay(m_controller, action, started()), kTableOrderLog);
}

// m_leaving is set before the first wait and stays set, so a second back, or a settlement that
// leaves while the cashier does too, cannot pop another page.
QCoro::Task<void> TableOrderScreen::leave()
{
    if (m_leaving || !m_mounted)
        co_return;
    m_leaving = true;
    co_await cleanupOnLeave();
    popSelf();
}

// Returns without waiting for the session's release, which is why leave can pop the page straight
// away.
QCoro::Task<void> TableOrderScreen::cleanupOnLeave()
{
    // The page leaves at once; the release goes on without it.
    posRunDetached(tableOrderEndSession(m_flow->table()), kTableOrderLog);
    co_return;
}

void TableOrderScreen::popSelf()
{
    // Sent while the page is still on its stack; popping it leads to dispose.
    emit left();
    PosPageStack::popPage(this);
}

QCoro::Task<void> TableOrderScreen::onPlatformBack()
{
    if (m_leaving || !m_mounted)
        co_return;
    // Leaving an order that is not empty needs no question. An empty one must first be confirmed
    // and released; a refusal or a failed release keeps the page open.
    if (m_controller->orderState().isEmpty()) {
        QPointer<TableOrderScreen> self(this);
        const bool mayLeave = co_await confirmLeaveEmptyTable();
        if (!self || !m_mounted || !mayLeave)
            co_return;
    }
    co_await leave();
}

// True means the empty table was released and the page may go. The flag is up from the question to
// the end of the release, so a back pressed while the release is running is refused as well.
QCoro::Task<bool> TableOrderScreen::confirmLeaveEmptyTable()
{
    // One dialog at a time: a second back while it is open does nothing.
    if (!m_options.releaseDialog || m_confirmingLeave)
        co_return false;
    QPointer<TableOrderScreen> self(this);
    m_confirmingLeave = true;
    const std::optional<QString> reason =
        co_await m_options.releaseDialog(this, m_controller->tableDisplayText(), m_controller->useMarketLabels());
    if (!self || !m_mounted)
        co_return false;
    // No reason means the dialog was dismissed; the flag is lowered so that the next back can ask
    // again.
    if (!reason) {
        m_confirmingLeave = false;
        co_return false;
    }
    // Holds the flow through the wait, even if the page is disposed and lets its own hold go
    // meanwhile.
    const std::shared_ptr<TableOrderFlowBundle> flow = m_flow;
    const bool released = co_await flow->table()->releaseEmptyTable(m_controller->orderId(), *reason);
    if (!self || !m_mounted)
        co_return false;
    m_confirmingLeave = false;
    // The table is still held, so the page stays and the cashier can try again.
    if (!released) {
        snack(posL10n().t(QStringLiteral("common.retry")));
        co_return false;
    }
    co_return true;
}

// Chooses what becomes of the table's floor-plan tile, then announces the table as reconciled.
// dispose has cut this page's own subscription by then, so the announcement does not make it
// refresh itself.
void TableOrderScreen::finalizeFloorPlanPatch()
{
    // A settlement still on its way keeps the tile paid until it reaches the server, and changes
    // still in the queue keep it as they left it until they have reached it.
    const QueuedSettlements *queued = queuedSettlements();
    const QString key = m_controller->tableKey();
    const auto &repositories = m_inputs.repositories;
    // Tells that an offline engine exists, not that the connection is down.
    const bool offline = repositories && repositories->api && repositories->api->engine;
    const bool settledHere = queued && queued->isWaiting(key);
    // Changes can wait in two places: in the cart handler, not yet passed on, or in the engine's
    // queue. Either is enough.
    const bool changesWait = (m_flow && m_flow->cart()->isBusy())
                             || (offline && repositories->api->engine->reconciler().hasPendingMutationsForTable(key));
    // Three outcomes: a waiting settlement leaves the tile untouched; waiting changes with an
    // engine keep it until they are sent; otherwise the patch is cleared. A busy cart without an
    // engine therefore clears it.
    if (!settledHere && offline && changesWait)
        PendingTableTiles::of(repositories->api->engine->context()).keepUntilSent(m_inputs.tableId);
    else if (!settledHere)
        PosFloorPlanLiveSync::instance().clearPatch(m_inputs.tableId);
    (m_options.syncEvents ? *m_options.syncEvents : PosSyncEvents::instance()).notifyReconciled(m_controller->tableKey());
}

// Several paths can lead here for one page, such as a pop that hides it followed by its deletion,
// so the first call does the work and later ones return.
void TableOrderScreen::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    // Lowered before anything is torn down, so callbacks and resumed coroutines that test it stop.
    m_mounted = false;
    m_controller->detach();
    qApp->removeEventFilter(this);
    disconnect(m_reconciledSubscription);
    disconnect(m_reconcileAllSubscription);
    if (m_refreshTimer) {
        m_refreshTimer->stop();
        m_refreshTimer->deleteLater();
    }
    m_customerDisplay->unbind();
    // Must come before disposeTableFlow: it still asks the flow's cart whether changes are
    // waiting.
    finalizeFloorPlanPatch();
    disconnect(m_localeSubscription);
    (m_options.activity ? *m_options.activity : PosActivityTracker::instance()).closeTableOrderScreen();
    m_pos->disposeTableFlow(m_controller->tableKey());
}

// Finds the stack the page sits in and follows it. The same stack is not connected twice, though
// each showing of the page calls this.
void TableOrderScreen::watchStack()
{
    PosPageStack *stack = PosPageStack::of(this);
    if (!stack || stack == m_stack)
        return;
    m_stack = stack;
    connect(stack, &QObject::destroyed, this, [this] { dispose(); });
    // The current page also changes when another page is pushed on top; this one is then still in
    // the stack and goes on living.
    connect(stack, &PosPageStack::currentChanged, this, [this] {
        if (m_stack && !onStack())
            dispose();
    });
}

// Searches the whole stack, not just its top, so a covered page counts as on it.
bool TableOrderScreen::onStack() const
{
    if (!m_stack)
        return false;
    for (int i = 0; i < m_stack->count(); ++i)
        if (m_stack->pageAt(i) == this)
            return true;
    return false;
}

void TableOrderScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Done on showing because the page is built before it is put into a stack.
    watchStack();
}

void TableOrderScreen::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A page leaves its stack hidden: that is its end. (A push-and-clear may hide it before it
    // leaves; its deletion ends it then.)
    if (m_stack && !onStack())
        dispose();
}

void TableOrderScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The size goes in first, since showToolbar builds the toolbar's state from it.
    m_regions->setPageSize(size());
    m_regions->showToolbar(true);
}

void TableOrderScreen::openMenuDrawer()
{
    m_body->openDrawer();
}

bool TableOrderScreen::menuDrawerOpen() const
{
    return m_body->drawerOpen();
}

bool TableOrderScreen::eventFilter(QObject *watched, QEvent *event)
{
    // The platform's back: the mouse's back button or Alt+Left anywhere in this page's window
    // while the page is in front. Escape stays with the dialogs.
    const QEvent::Type type = event->type();
    // The filter sees each event of the application, so other types are turned away before any
    // further test.
    if (type != QEvent::MouseButtonPress && type != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    // Qt also sends input to window objects that are not widgets; the cast leaves those out, so
    // the press is handled at the widget it reaches.
    auto *target = qobject_cast<QWidget *>(watched);
    if (!m_mounted || !target || !isVisible() || target->window() != window())
        return QWidget::eventFilter(watched, event);
    bool back = false;
    if (type == QEvent::MouseButtonPress)
        back = static_cast<QMouseEvent *>(event)->button() == Qt::BackButton;
    else {
        auto *key = static_cast<QKeyEvent *>(event);
        // Alt must be the sole modifier: Alt+Shift+Left is no back. A dedicated back key counts
        // with any modifiers.
        back = (key->key() == Qt::Key_Left && key->modifiers() == Qt::AltModifier) || key->key() == Qt::Key_Back;
    }
    if (!back)
        return QWidget::eventFilter(watched, event);
    // A dialog in front takes the back: it closes, and the table stays open.
    if (PosDialogFrame::closeTopForBack(this))
        return true;
    posRunDetached(onPlatformBack(), kTableOrderLog);
    // The press is consumed, so the widget under it does not act on it too.
    return true;
}

#include "moc_table_order_screen.cpp"

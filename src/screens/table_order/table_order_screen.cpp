#include "screens/table_order/table_order_screen.h"

#include "application/cart_flow_handler.h"
#include "application/order_entity_applier.h"
#include "application/order_flow_handler.h"
#include "application/pos_coordinator.h"
#include "application/table_flow_handler.h"
#include "application/table_order_flow_bundle.h"
#include "application/table_order_session.h"
#include "application/table_remote_editor_hint.h"
#include "background/pos_activity_tracker.h"
#include "background/pos_poll_timer.h"
#include "core/pos_detached.h"
#include "data/cache/pos_floor_plan_live_sync.h"
#include "data/pos_repositories.h"
#include "l10n/pos_locale_controller.h"
#include "offline/pos_sync_events.h"
#include "screens/table_order/table_order_body.h"
#include "screens/table_order/table_order_cart_panel.h"
#include "screens/table_order/table_order_error_face.h"
#include "screens/table_order/table_order_figures.h"
#include "screens/table_order/table_order_region_feed.h"
#include "screens/table_order/table_order_screen_controller.h"
#include "screens/table_order/table_order_screen_toolbar.h"
#include "screens/table_order/table_release_dialog.h"
#include "screens/table_order/table_soft_lock_banner.h"
#include "theme/pos_colors.h"
#include "theme/pos_layout.h"
#include "theme/pos_theme.h"
#include "util/app_error.h"
#include "util/pos_currency_display.h"
#include "util/pos_money_text.h"
#include "util/pos_network_errors.h"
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
    co_await table->cleanupOnLeave();
}

} // namespace

TableOrderScreen::TableOrderScreen(Inputs inputs, Options options, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
    , m_options(std::move(options))
    , m_controller(new TableOrderScreenController(this))
    , m_regions(new TableOrderRegionFeed(this))
    , m_perms(m_inputs.permissions)
{
    setObjectName(QStringLiteral("tableOrderScreen"));
    if (!m_options.releaseDialog)
        m_options.releaseDialog = [](QWidget *screen, QString tableText, bool counterWording) {
            return TableReleaseDialog::show(screen, counterWording, TableReleaseMode::closeEmpty, tableText);
        };
    m_searchField = new QLineEdit(this);
    m_searchField->setObjectName(QStringLiteral("menuSearch"));
    connect(m_searchField, &QLineEdit::textChanged, m_controller, &TableOrderScreenController::setMenuQuery);
    wireMenuActions();
    // The cart's note tile and a line's transfer button start order actions.
    connect(this, &TableOrderScreen::tableNoteEditorRequested, this,
            [this] { posRunDetached(openTableNoteEditor(), kTableOrderLog); });
    connect(this, &TableOrderScreen::lineTransferRequested, this,
            [this](const QList<qint64> &ids) { posRunDetached(transferLines(ids), kTableOrderLog); });

    m_faces = new QStackedLayout(this);
    m_faces->setContentsMargins(0, 0, 0, 0);

    m_loadingFace = new QWidget(this);
    m_loadingFace->setObjectName(QStringLiteral("loadingFace"));
    auto *loadingColumn = new QVBoxLayout(m_loadingFace);
    auto *ring = new PosProgressRing(36, PosColors::brandRed, 3, m_loadingFace);
    ring->setObjectName(QStringLiteral("loadingRing"));
    loadingColumn->addStretch(1);
    loadingColumn->addWidget(ring, 0, Qt::AlignCenter);
    loadingColumn->addStretch(1);
    m_faces->addWidget(m_loadingFace);

    m_errorFace = new TableOrderErrorFace(this);
    connect(m_errorFace, &TableOrderErrorFace::retryTapped, this, [this] {
        if (m_mounted)
            posRunDetached(bootstrap(), kTableOrderLog);
    });
    connect(m_errorFace, &TableOrderErrorFace::backTapped, this, [this] { posRunDetached(leave(), kTableOrderLog); });
    m_faces->addWidget(m_errorFace);

    m_readyFace = new QWidget(this);
    m_readyFace->setObjectName(QStringLiteral("readyFace"));
    auto *readyColumn = new QVBoxLayout(m_readyFace);
    readyColumn->setContentsMargins(0, 0, 0, 0);
    readyColumn->setSpacing(0);
    m_banner = new TableSoftLockBanner(m_readyFace);
    readyColumn->addWidget(m_banner);
    m_toolbar = new TableOrderScreenToolbar(m_readyFace);
    readyColumn->addWidget(m_toolbar);
    m_regions->wireToolbar(m_toolbar);
    m_body = new TableOrderBody(m_searchField, this, m_readyFace);
    readyColumn->addWidget(m_body, 1);
    m_regions->wireMenuBrowser(m_body->menuRegion()->browser());
    m_faces->addWidget(m_readyFace);

    connect(m_controller, &TableOrderScreenController::loadingChanged, this, [this] { showFace(); });
    connect(m_controller, &TableOrderScreenController::loadErrorChanged, this, [this] {
        m_errorFace->showError(m_controller->loadError());
        showFace();
    });
    TableRemoteEditorHint &hint = TableRemoteEditorHint::instance();
    connect(&hint, &TableRemoteEditorHint::changed, this, [this] {
        m_banner->setEditor(tableKey(), TableRemoteEditorHint::instance().editorFor(tableKey()));
    });
    m_banner->setEditor(tableKey(), hint.editorFor(tableKey()));

    start();
    connect(&orderState(), &PosOrderStateModel::versionChanged, m_toolbar, [this] { m_regions->showToolbar(true); });
    auto *cart = new TableOrderCartPanel(
        m_body,
        [this] {
            const auto &state = orderState().state();
            return state ? state->lines() : QList<PosOrderLineView>();
        },
        [this](qint64 id) { return m_regions->cartLineFacts(id); }, cartLineActions());
    m_body->cartRegion()->setContent(cart);
    m_regions->wireCart(cart);
    showFace();
}

TableOrderScreen::TableOrderScreen(Inputs inputs, QWidget *parent)
    : TableOrderScreen(std::move(inputs), Options(), parent)
{
}

TableOrderScreen::~TableOrderScreen()
{
    dispose();
}

void TableOrderScreen::start()
{
    if (m_inputs.marketCounter)
        m_requiresKitchen = false;
    m_pos = std::make_unique<PosCoordinator>(m_inputs.repositories, m_options.flow);
    m_flow = m_pos->tableFlow(m_inputs.taxesByDefault, &TableOrderScreen::fmt, m_inputs.tableId, tableKey());
    wireCartErrors();

    PosSyncEvents &events = m_options.syncEvents ? *m_options.syncEvents : PosSyncEvents::instance();
    m_reconciledSubscription = events.onReconciled(this, [this](const QString &key) {
        if (m_mounted && key == tableKey())
            posRunDetached(refreshFromServer(), kTableOrderLog);
    });
    m_reconcileAllSubscription = events.onReconcileAll(this, [this] {
        if (m_mounted)
            posRunDetached(refreshFromServer(), kTableOrderLog);
    });

    m_refreshTimer = m_options.refreshTimer ? m_options.refreshTimer() : new PosPollTimer;
    m_refreshTimer->setParent(this);
    connect(m_refreshTimer, &PosPollTimer::timeout, this, [this] { onRefreshTick(); });
    m_refreshTimer->start(m_options.refreshPeriod);

    m_perms = m_inputs.permissions;
    posRunDetached(bootstrap(), kTableOrderLog);
    (m_options.activity ? *m_options.activity : PosActivityTracker::instance()).openTableOrderScreen();
    m_localeSubscription = connect(&PosLocaleController::instance(), &PosLocaleController::localeChanged, this,
                                   [this] { onUiLocaleChanged(); });
    qApp->installEventFilter(this);
}

void TableOrderScreen::wireCartErrors()
{
    QPointer<TableOrderScreen> self(this);
    m_flow->cart()->setAddSyncErrorCallback([self](std::exception_ptr error) {
        if (self && self->m_mounted)
            self->snack(posErrorText(error));
    });
}

void TableOrderScreen::onRefreshTick()
{
    if (!m_mounted)
        return;
    if (!m_controller->loading())
        posRunDetached(refreshFromServer(), kTableOrderLog);
    // Periodic: the one-shot timer starts again after each tick.
    if (m_refreshTimer)
        m_refreshTimer->start(m_options.refreshPeriod);
}

QDateTime TableOrderScreen::now() const
{
    return m_options.clock ? m_options.clock() : QDateTime::currentDateTime();
}

PosOrderStateModel &TableOrderScreen::orderState() const
{
    return m_flow->session()->orderState;
}

std::optional<PosTableOrderEntity> TableOrderScreen::orderEntity() const
{
    return m_flow->session()->currentEntity;
}

std::optional<qint64> TableOrderScreen::orderId() const
{
    return m_flow->session()->orderId();
}

bool TableOrderScreen::orderHasLines() const
{
    return m_flow->session()->orderHasLines;
}

int TableOrderScreen::guestCount() const
{
    const auto &state = orderState().state();
    return state ? int(state->guestCount()) : 1;
}

bool TableOrderScreen::isHospitality() const
{
    const auto &state = orderState().state();
    return state ? state->isHospitality() : false;
}

double TableOrderScreen::total() const
{
    return orderState().total();
}

double TableOrderScreen::subtotal() const
{
    return orderState().subtotal();
}

double TableOrderScreen::discount() const
{
    return TableOrderFigures::discountToShow(orderState(), taxesApply());
}

bool TableOrderScreen::taxesApply() const
{
    return TableOrderFigures::taxesApply(orderEntity(), m_inputs.taxesByDefault);
}

bool TableOrderScreen::partialPrintMode() const
{
    return m_flow->session()->partialPrintMode;
}

bool TableOrderScreen::kitchenBlocksActions() const
{
    return m_requiresKitchen && orderState().kitchenPendingLineCount() > 0;
}

bool TableOrderScreen::useMarketLabels() const
{
    return !m_requiresKitchen || m_inputs.marketCounter || m_barcodeScanningEnabled;
}

QString TableOrderScreen::tableDisplayText() const
{
    const PosL10n &l10n = posL10n();
    if (useMarketLabels()) {
        const QString label = m_inputs.tableLabel.trimmed();
        return label.isEmpty() ? l10n.t(QStringLiteral("order.marketCounter"))
                               : l10n.t(QStringLiteral("order.marketCounterFallback"), {{QStringLiteral("label"), label}});
    }
    return posTableDisplay(l10n, m_inputs.tableLabel);
}

TableOrderToolbarFacts TableOrderScreen::toolbarFacts() const
{
    TableOrderToolbarFacts f;
    f.perms = m_perms;
    f.busy = m_controller->busy();
    f.hasLines = orderHasLines();
    f.hasOrder = orderState().state().has_value();
    f.kitchenBlocked = kitchenBlocksActions();
    f.requiresKitchen = m_requiresKitchen;
    f.useMarketLabels = useMarketLabels();
    f.isHospitality = isHospitality();
    f.partialPrintMode = partialPrintMode();
    f.guestCount = guestCount();
    return f;
}

QString TableOrderScreen::fmt(double amount)
{
    return PosMoneyText::grouped(amount);
}

void TableOrderScreen::snack(const QString &text)
{
    PosSnackBar::Look look;
    look.durationMs = 2000;
    look.padding = QMargins(14, 10, 14, 10);
    look.width = 340;
    look.phoneSideMargin = 16;
    look.phoneBottomMargin = 20;
    look.maxLines = 2;
    look.textRole = PosRoles::orderSnackText;
    PosSnackBar::showMessage(this, text, look);
}

QCoro::Task<void> TableOrderScreen::bootstrap(bool background)
{
    QPointer<TableOrderScreen> self(this);
    const quint64 load = ++m_loadGeneration;
    const bool menuShown = !m_categories.isEmpty();
    if (!background) {
        m_foregroundLoad = load;
        m_controller->setLoading(true);
        m_controller->setLoadError(nullptr);
    }
    const std::shared_ptr<TableOrderFlowBundle> flow = m_flow;
    std::exception_ptr failure;
    try {
        const TableOrderBootstrapData data = co_await flow->table()->bootstrap();
        if (!self || !m_mounted)
            co_return;
        // A later load owns the result; this one's menu may be in the old language.
        if (load == m_loadGeneration) {
            flow->table()->startSessionHeartbeat();
            QList<PosMenuCategoryView> categories;
            for (const JsonSnapshot &c : data.menu.categories())
                if (auto view = PosMenuCategoryView::fromSnapshot(c))
                    categories << *view;
            QList<PosMenuItemView> items;
            for (const JsonSnapshot &i : data.menu.items())
                if (auto view = PosMenuItemView::fromSnapshot(i))
                    items << *view;
            m_categories = std::move(categories);
            m_items = std::move(items);
            m_itemNotePresets = data.itemNotePresets;
            m_menuCurrencySymbol = data.currencySymbol;
            m_menuCurrencyCode = data.menu.currencyCode();

            const bool scanning = data.menu.barcodeScanningEnabled();
            const bool weights = data.menu.weightSellingEnabled();
            const bool kitchen = m_inputs.marketCounter ? false : data.menu.requiresKitchenBeforeSettle();
            const bool flagsChanged = scanning != m_barcodeScanningEnabled || weights != m_weightSellingEnabled
                                      || kitchen != m_requiresKitchen;
            m_barcodeScanningEnabled = scanning;
            m_weightSellingEnabled = weights;
            m_requiresKitchen = kitchen;

            localizeCurrencyUnit();
            syncNotesFromOrder();
            m_controller->setLoadError(nullptr);
            m_controller->setMenu(std::make_shared<const MenuBrowserIndex>(m_categories, m_items));
            m_searchField->clear();
            m_controller->notifyOrderPresence();
            if (flagsChanged)
                rebuildPage();
            if (m_barcodeScanningEnabled)
                focusSearchAfterFrame();
            bindCustomerDisplay();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !m_mounted)
        co_return;
    if (failure && load == m_loadGeneration) {
        // A transient failure keeps a page that already shows the table as it is.
        if (!((background || menuShown) && PosNetworkErrors::isTransient(failure)))
            m_controller->setLoadError(failure);
    }
    if (!background && load == m_foregroundLoad)
        m_controller->setLoading(false);
    emit loadEnded();
}

QCoro::Task<void> TableOrderScreen::refreshFromServer()
{
    QPointer<TableOrderScreen> self(this);
    if (m_controller->settling()) {
        emit refreshEnded();
        co_return;
    }
    const quint64 fetch = ++m_refreshGeneration;
    const qint64 versionAtStart = orderState().version();
    const std::shared_ptr<TableOrderFlowBundle> flow = m_flow;
    try {
        const PosTableOrderEntity fetched = co_await flow->table()->fetchCurrentOrder();
        if (!self || !m_mounted)
            co_return;
        // Dropped: a settlement began, a later fetch started, or a newer order reached the model
        // meanwhile. The next tick fetches again.
        const bool stale = m_controller->settling() || fetch != m_refreshGeneration
                           || orderState().version() != versionAtStart;
        const auto &current = flow->session()->currentEntity;
        // A kitchen dispatch applied here that the server has not recorded yet.
        const bool dispatchAhead = current && current->items().size() == fetched.items().size()
                                   && current->kitchenPendingLineCount() < fetched.kitchenPendingLineCount();
        if (!stale && !dispatchAhead) {
            flow->applier()->apply(fetched, true, true);
            syncNotesFromOrder();
            m_controller->notifyCartUi();
            m_controller->notifyOrderPresence();
            emit refreshApplied();
        }
    } catch (...) {
        // The next tick tries again.
    }
    if (self)
        emit refreshEnded();
}

// Written as every screen of the interface language writes it ("د.ع" or "IQD"); the line cards
// made before the menu came, or before a language change, are written again.
void TableOrderScreen::localizeCurrencyUnit()
{
    const QString unit = PosCurrencyDisplay::localizeSymbol(m_menuCurrencySymbol, m_menuCurrencyCode);
    if (m_flow)
        m_flow->updateCurrencySymbol(unit);
    if (unit == m_currencyUnit)
        return;
    m_currencyUnit = unit;
    m_controller->notifyCartUi();
}

void TableOrderScreen::onUiLocaleChanged()
{
    if (!m_mounted)
        return;
    localizeCurrencyUnit();
    rebuildPage();
    QPointer<TableOrderScreen> self(this);
    const std::shared_ptr<const PosRepositories> repositories = m_inputs.repositories;
    posRunDetached(
        [](QPointer<TableOrderScreen> screen, std::shared_ptr<const PosRepositories> repos) -> QCoro::Task<void> {
            co_await repos->cacheInvalidation.onLocaleChanged();
            if (screen && screen->m_mounted)
                co_await screen->bootstrap(true);
        }(self, repositories),
        kTableOrderLog);
}

void TableOrderScreen::rebuildPage()
{
    m_regions->showToolbar(true);
    m_body->rebuild();
    m_banner->setEditor(tableKey(), TableRemoteEditorHint::instance().editorFor(tableKey()));
    if (m_controller->loadError())
        m_errorFace->showError(m_controller->loadError());
}

std::optional<qint64> TableOrderScreen::selectedCategoryId() const
{
    return m_controller->openCategoryId();
}

const QString &TableOrderScreen::searchQuery() const
{
    return m_controller->menuQuery();
}

const std::shared_ptr<const MenuBrowserIndex> &TableOrderScreen::menuIndex() const
{
    return m_controller->menuIndex();
}

void TableOrderScreen::openCategory(qint64 categoryId)
{
    m_controller->setOpenCategory(categoryId);
    m_searchField->clear();
    if (m_barcodeScanningEnabled)
        focusSearchAfterFrame();
}

void TableOrderScreen::backToCategories()
{
    m_controller->setOpenCategory(std::nullopt);
    m_searchField->clear();
    if (m_barcodeScanningEnabled)
        focusSearchAfterFrame();
}

void TableOrderScreen::focusSearchAfterFrame()
{
    QTimer::singleShot(0, m_searchField, [field = QPointer<QLineEdit>(m_searchField)] {
        if (field)
            field->setFocus();
    });
}

void TableOrderScreen::syncNotesFromOrder()
{
    m_flow->order()->syncNotesFromOrder([this](const QString &notes) { m_tableNote = notes; });
}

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
    if (target == m_errorFace && !m_errorFace->showsError())
        m_errorFace->showError(m_controller->loadError());
    m_faces->setCurrentWidget(target);
    if (target != m_readyFace)
        m_body->closeDrawer();
}

void TableOrderScreen::runAction(TableOrderToolbarAction action)
{
    // The conditions again at the call: a control may be stale, and a caller may skip the toolbar.
    if (!m_mounted || !TableOrderToolbarActions::allowed(action, toolbarFacts()))
        return;
    m_actionsRun << action;
    switch (action) {
    case TableOrderToolbarAction::sendKitchen: posRunDetached(dispatchTable(), kTableOrderLog); break;
    case TableOrderToolbarAction::cancel: posRunDetached(cancelTable(), kTableOrderLog); break;
    case TableOrderToolbarAction::hospitality: posRunDetached(toggleHospitality(!isHospitality()), kTableOrderLog); break;
    case TableOrderToolbarAction::guestsMinus: posRunDetached(setGuestCount(guestCount() - 1), kTableOrderLog); break;
    case TableOrderToolbarAction::guestsPlus: posRunDetached(setGuestCount(guestCount() + 1), kTableOrderLog); break;
    case TableOrderToolbarAction::drawer: posRunDetached(openCashDrawer(), kTableOrderLog); break;
    case TableOrderToolbarAction::partialPrint: togglePartialPrintMode(); break;
    case TableOrderToolbarAction::discount: posRunDetached(applyDiscount(), kTableOrderLog); break;
    case TableOrderToolbarAction::transfer: posRunDetached(transferLines(), kTableOrderLog); break;
    case TableOrderToolbarAction::customerDisplay: posRunDetached(reopenCustomerDisplay(), kTableOrderLog); break;
    case TableOrderToolbarAction::print: posRunDetached(printReceipt(), kTableOrderLog); break;
    case TableOrderToolbarAction::settle: posRunDetached(settleTable(), kTableOrderLog); break;
    }
}

QCoro::Task<void> TableOrderScreen::leave()
{
    if (m_leaving || !m_mounted)
        co_return;
    m_leaving = true;
    co_await cleanupOnLeave();
    popSelf();
}

QCoro::Task<void> TableOrderScreen::cleanupOnLeave()
{
    // The page leaves at once; the release goes on without it.
    posRunDetached(tableOrderEndSession(m_flow->table()), kTableOrderLog);
    co_return;
}

void TableOrderScreen::popSelf()
{
    emit left();
    PosPageStack::popPage(this);
}

QCoro::Task<void> TableOrderScreen::onPlatformBack()
{
    if (m_leaving || !m_mounted)
        co_return;
    if (orderState().isEmpty()) {
        QPointer<TableOrderScreen> self(this);
        const bool mayLeave = co_await confirmLeaveEmptyTable();
        if (!self || !m_mounted || !mayLeave)
            co_return;
    }
    co_await leave();
}

QCoro::Task<bool> TableOrderScreen::confirmLeaveEmptyTable()
{
    // One dialog at a time: a second back while it is open does nothing.
    if (!m_options.releaseDialog || m_confirmingLeave)
        co_return false;
    QPointer<TableOrderScreen> self(this);
    m_confirmingLeave = true;
    const std::optional<QString> reason = co_await m_options.releaseDialog(this, tableDisplayText(), useMarketLabels());
    if (!self || !m_mounted)
        co_return false;
    if (!reason) {
        m_confirmingLeave = false;
        co_return false;
    }
    const std::shared_ptr<TableOrderFlowBundle> flow = m_flow;
    const bool released = co_await flow->table()->releaseEmptyTable(orderId(), *reason);
    if (!self || !m_mounted)
        co_return false;
    m_confirmingLeave = false;
    if (!released) {
        snack(posL10n().t(QStringLiteral("common.retry")));
        co_return false;
    }
    co_return true;
}

void TableOrderScreen::finalizeFloorPlanPatch()
{
    PosFloorPlanLiveSync::instance().clearPatch(m_inputs.tableId);
    (m_options.syncEvents ? *m_options.syncEvents : PosSyncEvents::instance()).notifyReconciled(tableKey());
}

void TableOrderScreen::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_mounted = false;
    qApp->removeEventFilter(this);
    disconnect(m_reconciledSubscription);
    disconnect(m_reconcileAllSubscription);
    if (m_refreshTimer) {
        m_refreshTimer->stop();
        m_refreshTimer->deleteLater();
    }
    unbindCustomerDisplay();
    finalizeFloorPlanPatch();
    disconnect(m_localeSubscription);
    (m_options.activity ? *m_options.activity : PosActivityTracker::instance()).closeTableOrderScreen();
    m_pos->disposeTableFlow(tableKey());
}

void TableOrderScreen::watchStack()
{
    PosPageStack *stack = PosPageStack::of(this);
    if (!stack || stack == m_stack)
        return;
    m_stack = stack;
    connect(stack, &QObject::destroyed, this, [this] { dispose(); });
    connect(stack, &PosPageStack::currentChanged, this, [this] {
        if (m_stack && !onStack())
            dispose();
    });
}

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
    if (type != QEvent::MouseButtonPress && type != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *target = qobject_cast<QWidget *>(watched);
    if (!m_mounted || !target || !isVisible() || target->window() != window())
        return QWidget::eventFilter(watched, event);
    bool back = false;
    if (type == QEvent::MouseButtonPress)
        back = static_cast<QMouseEvent *>(event)->button() == Qt::BackButton;
    else {
        auto *key = static_cast<QKeyEvent *>(event);
        back = (key->key() == Qt::Key_Left && key->modifiers() == Qt::AltModifier) || key->key() == Qt::Key_Back;
    }
    if (!back)
        return QWidget::eventFilter(watched, event);
    posRunDetached(onPlatformBack(), kTableOrderLog);
    return true;
}

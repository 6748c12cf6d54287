/*
 * Runs the cashier and delivery tabs around a tables overview. In the cashier tab resolveMode()
 * reads the menu, the device binding and the registers, stores the outcome in member flags and
 * calls redraw(), which picks the loading page, error view, setup panel or overview from them. The
 * overview survives a reload and is rebuilt when the market mode has changed. openRegisterSetup()
 * runs the password and setup steps, then resolves the mode again. Both coroutines can outlast the
 * screen, so they test a QPointer after an await before touching members. The delivery tab builds
 * its overview once and forwards table requests to it.
 */
#include "screens/cashier/cashier_screen.h"

#include "core/pos_detached.h"
#include "core/pos_device_binding.h"
#include "data/pos_repositories.h"
#include "l10n/pos_locale_controller.h"
#include "screens/cashier/pos_owner_password_dialog.h"
#include "screens/cashier/pos_register_setup_screen.h"
#include "screens/pos_page_route.h"
#include "screens/pos_screen_openers.h"
#include "services/pos_api.h"
#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_app_error_state.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_progress_ring.h"

#include <QCoroTimer>
#include <QScopeGuard>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <chrono>

namespace {

const QString kCashierLog = QStringLiteral("CashierScreen: ");

// What both tabs hand their overview from the shell's inputs, for one section.
TablesOverviewInputs homeTabOverviewInputs(const PosShellTabInputs &tab, const QString &section,
                                           const QString &titleKey)
{
    // The market counter flag and the register setup callback are left to the caller, since the
    // two tabs differ there.
    TablesOverviewInputs inputs;
    inputs.repositories = tab.repositories;
    inputs.onLogout = tab.signOut;
    inputs.restaurantName = tab.restaurantName;
    inputs.permissions = tab.permissions;
    inputs.section = section;
    inputs.titleKey = titleKey;
    inputs.openTableId = tab.tableToOpen;
    inputs.onOpenTableConsumed = tab.onOpenTableConsumed;
    return inputs;
}

// The overview built by the tab's own factory, or else by the opener the program installed; none
// (logged) when neither is there.
PosHomeTabBody *buildOverview(const PosHomeTabBodyFactory &factory, TablesOverviewInputs inputs, QWidget *parent)
{
    if (factory)
        return factory(std::move(inputs), parent);
    return PosScreenOpeners::homeTabBody(std::move(inputs), parent);
}

} // namespace

CashierScreen::CashierScreen(PosShellTabInputs inputs, QWidget *parent)
    : CashierScreen(std::move(inputs), Options{}, parent)
{
}

CashierScreen::CashierScreen(PosShellTabInputs inputs, Options options, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("cashierScreen"));
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(PosPadding::none);
    m_loadingPage = new QWidget(this);
    m_loadingPage->setObjectName(QStringLiteral("loadingPage"));
    setPosRole(m_loadingPage, PosRoles::card);
    auto *loadingColumn = new QVBoxLayout(m_loadingPage);
    loadingColumn->addWidget(new PosProgressRing(32, posRoleColor(PosColorRole::accent), 3, m_loadingPage), 0, Qt::AlignCenter);
    m_stack->addWidget(m_loadingPage);
    redraw();
    // The register-setup panel follows the interface language while it is shown.
    PosKit::onLanguage(this, [this](const PosL10n &) { retranslateSetupPanel(); });
    // The resolution runs detached from the constructor; its result arrives through redraw() and
    // resolved().
    posRunDetached(resolveMode(), kCashierLog);
}

CashierScreen::~CashierScreen() = default;

void CashierScreen::setTableToOpen(std::optional<qint64> tableId)
{
    // Kept even when no overview exists yet: showOverview() copies it into the inputs of the one
    // it builds later.
    m_inputs.tableToOpen = tableId;
    if (m_overview)
        m_overview->setOpenTableId(tableId);
}

QCoro::Task<void> CashierScreen::resolveMode()
{
    // The coroutine's frame can outlive the screen, so the screen is watched through a QPointer,
    // and the repositories are held by a shared pointer of the frame's own.
    QPointer<CashierScreen> self(this);
    const std::shared_ptr<const PosRepositories> repositories = m_inputs.repositories;
    // A later resolution (retry, after the setup) has the last word.
    const int run = ++m_resolution;
    m_loading = true;
    m_error = nullptr;
    m_setupNeeded = false;
    redraw();
    std::exception_ptr failure;
    bool market = false;
    bool setupNeeded = false;
    try {
        const PosMenuCatalogEntity menu = co_await repositories->cachedQueries.getMenuCatalog();
        if (!self)
            co_return;
        market = menu.marketPos();
        const std::optional<PosDeviceBinding> binding = co_await PosDeviceBinding::load();
        if (!self)
            co_return;
        QList<Json> registers;
        try {
            registers = co_await repositories->api->fetchRegisters();
        } catch (...) {
            // An unreadable list counts as an empty one.
            registers.clear();
        }
        if (!self)
            co_return;
        // Stored ahead of the common check further down, so it needs its own test for a stale run.
        // It also stays valid when the floor plan fails afterwards, because the list itself has
        // been read by then.
        if (run == m_resolution)
            m_registersExist = !registers.isEmpty();
        // An id below 1 counts as no register: a stored 0 is unbound, a stored 3 is bound. The
        // tests run left to right, so nothing empty is dereferenced.
        const bool bound = binding && binding->registerId && *binding->registerId >= 1;
        // Outside market mode a register is demanded only when there is one to pick: an unbound
        // terminal goes on to the overview with an empty list, but to the setup panel with two
        // registers. In market mode an unbound terminal needs the setup even when the list is
        // empty.
        if (!market) {
            setupNeeded = !registers.isEmpty() && !bound;
        } else if (!bound) {
            setupNeeded = true;
        } else {
            // The register's counter tables must be current before the overview shows them.
            co_await repositories->cachedQueries.getFloorPlan(true);
            if (!self)
                co_return;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // One check serves success and failure alike, because the catch above also ends up here,
    // possibly after the screen has gone.
    if (!self || run != m_resolution)
        co_return;
    m_loading = false;
    // After a failure m_marketMode keeps its earlier value, so a failed reload does not by itself
    // cause the overview to be rebuilt.
    if (failure) {
        m_error = failure;
    } else {
        m_marketMode = market;
        m_setupNeeded = setupNeeded;
    }
    // The flags are final and the view is switched before resolved() goes out, so a receiver sees
    // the state the screen really shows.
    redraw();
    emit resolved();
}

QCoro::Task<void> CashierScreen::openRegisterSetup()
{
    QPointer<CashierScreen> self(this);
    // A second tap while the password or the setup page is open (or its result is applied) is
    // ignored.
    if (m_settingUp)
        co_return;
    m_settingUp = true;
    // Runs at every way out of the coroutine, including the early returns, so a cancelled password
    // does not block the next tap. It goes through the QPointer because the screen may be gone by
    // then.
    const auto release = qScopeGuard([self] {
        if (self)
            self->m_settingUp = false;
    });
    const std::shared_ptr<const PosRepositories> repositories = m_inputs.repositories;
    const bool confirmed = co_await PosOwnerPasswordDialog::confirm(this, repositories->api);
    if (!confirmed || !self)
        co_return;
    // The password overlay has closed; the page is pushed on the next turn of the event loop.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!self)
        co_return;
    // Cancel is offered when the restaurant is outside market mode and has no registers, the case
    // in which resolveMode() demands no setup.
    auto *page = new PosRegisterSetupScreen(repositories->api, !m_marketMode && !m_registersExist);
    const std::optional<bool> result = co_await PosPageRoute::push(this, page);
    // Only an explicit false stops here, which is what the page's back and cancel buttons answer.
    // A true after a save and an empty result both go on to reload.
    if (!self || result == std::optional<bool>(false))
        co_return;
    try {
        // Done before resolveMode(), so a failure ends the attempt while the present view is still
        // standing, instead of replacing it with the loading page and an error.
        co_await repositories->cachedQueries.getFloorPlan(true);
    } catch (...) {
        // The page stays as it was.
        co_return;
    }
    if (!self)
        co_return;
    // Awaited rather than detached, so m_settingUp stays set until the new mode is on screen.
    co_await resolveMode();
}

void CashierScreen::redraw()
{
    // Deleted later, not at once: the call may come from a click on a button inside this very
    // page, whose handler is still running.
    if (m_statePage) {
        m_stack->removeWidget(m_statePage);
        m_statePage->deleteLater();
    }
    // These point into the page just discarded. The raw button pointers would dangle, so they are
    // cleared before any branch returns, and the accessors give null in states without the button.
    m_setupPanel = nullptr;
    m_configure = nullptr;
    m_setupRetry = nullptr;
    m_errorRetry = nullptr;
    // The order of the branches is the priority: loading hides an error, an error hides the setup
    // demand. The overview stays in the stack meanwhile, merely not current.
    if (m_loading) {
        m_stack->setCurrentWidget(m_loadingPage);
        return;
    }
    if (m_error) {
        PosAppErrorState *view = PosAppErrorState::fromError(
            m_error, [this] { posRunDetached(resolveMode(), kCashierLog); }, PosErrorLayout::fullPage, this);
        view->setObjectName(QStringLiteral("errorView"));
        m_errorRetry = view->retryButton();
        m_statePage = view;
        m_stack->addWidget(view);
        m_stack->setCurrentWidget(view);
        return;
    }
    if (m_setupNeeded) {
        QWidget *panel = buildSetupPanel();
        m_statePage = panel;
        m_setupPanel = panel;
        m_stack->addWidget(panel);
        m_stack->setCurrentWidget(panel);
        return;
    }
    showOverview();
}

QWidget *CashierScreen::buildSetupPanel()
{
    const PosL10n &l10n = posL10n();
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("setupPanel"));
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(PosPadding::page);
    outer->addStretch(1);
    auto *text = PosKit::label(l10n.t(QStringLiteral("register.setupRequired")), PosRoles::setupPrompt, page);
    text->setObjectName(QStringLiteral("setupRequiredText"));
    text->setWordWrap(true);
    PosKit::setAlignment(text, Qt::AlignCenter);
    // Full width, so that a wrapped text gets the height it needs.
    outer->addWidget(text);
    outer->addSpacing(PosSpace::large);
    m_configure = new QPushButton(l10n.t(QStringLiteral("register.configure")), page);
    m_configure->setObjectName(QStringLiteral("configureButton"));
    setPosRole(m_configure, PosRoles::filledButton);
    m_configure->setMinimumHeight(PosTap::large);
    connect(m_configure, &QPushButton::clicked, this, [this] { posRunDetached(openRegisterSetup(), kCashierLog); });
    outer->addWidget(m_configure, 0, Qt::AlignHCenter);
    m_setupRetry = new QPushButton(l10n.t(QStringLiteral("common.retry")), page);
    m_setupRetry->setObjectName(QStringLiteral("retryButton"));
    setPosRole(m_setupRetry, PosRoles::textButton);
    m_setupRetry->setMinimumHeight(PosTap::large);
    connect(m_setupRetry, &QPushButton::clicked, this, [this] { posRunDetached(resolveMode(), kCashierLog); });
    outer->addWidget(m_setupRetry, 0, Qt::AlignHCenter);
    outer->addStretch(1);
    // Set before the call below, which returns at once while there is no panel.
    m_setupPanel = page;
    retranslateSetupPanel();
    return page;
}

// Relies on both buttons existing whenever m_setupPanel is set: buildSetupPanel() assigns them
// first, and redraw() clears all three together.
void CashierScreen::retranslateSetupPanel()
{
    if (!m_setupPanel)
        return;
    const PosL10n &l10n = posL10n();
    if (auto *text = m_setupPanel->findChild<QLabel *>(QStringLiteral("setupRequiredText")))
        text->setText(l10n.t(QStringLiteral("register.setupRequired")));
    m_configure->setText(l10n.t(QStringLiteral("register.configure")));
    m_setupRetry->setText(l10n.t(QStringLiteral("common.retry")));
}

void CashierScreen::showOverview()
{
    // The mode is handed over only when the overview is built, so a change of mode needs a new
    // one. With the same mode the existing widget is shown again and keeps its own state.
    if (m_overview && m_overviewMarket != m_marketMode) {
        m_stack->removeWidget(m_overview);
        m_overview->deleteLater();
        m_overview = nullptr;
    }
    if (!m_overview) {
        TablesOverviewInputs inputs
            = homeTabOverviewInputs(m_inputs, QStringLiteral("dine_in"), QStringLiteral("tables.title"));
        // Replaces the shell's callback copied by homeTabOverviewInputs() with one that also
        // clears this screen's copy, then passes the call on.
        inputs.onOpenTableConsumed = [this] {
            // A later overview of this tab must not open it again.
            m_inputs.tableToOpen.reset();
            if (m_inputs.onOpenTableConsumed)
                m_inputs.onOpenTableConsumed();
        };
        inputs.marketCounter = m_marketMode;
        inputs.onOpenRegisterSetup = [this] { posRunDetached(openRegisterSetup(), kCashierLog); };
        m_overview = buildOverview(m_options.overview, std::move(inputs), this);
        if (!m_overview)
            return;
        m_overviewMarket = m_marketMode;
        m_stack->addWidget(m_overview);
    }
    m_stack->setCurrentWidget(m_overview);
}

DeliveryScreen::DeliveryScreen(PosShellTabInputs inputs, QWidget *parent)
    : DeliveryScreen(std::move(inputs), PosHomeTabBodyFactory(), parent)
{
}

DeliveryScreen::DeliveryScreen(PosShellTabInputs inputs, PosHomeTabBodyFactory overview, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("deliveryScreen"));
    // The shell's callback is used as it is: this overview is not rebuilt, so no kept table id
    // could open a second time.
    TablesOverviewInputs bodyInputs
        = homeTabOverviewInputs(inputs, QStringLiteral("delivery"), QStringLiteral("delivery.title"));
    bodyInputs.marketCounter = false;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(PosPadding::none);
    m_overview = buildOverview(overview, std::move(bodyInputs), this);
    if (m_overview)
        column->addWidget(m_overview);
}

void DeliveryScreen::setTableToOpen(std::optional<qint64> tableId)
{
    // No id is stored for later, as the overview is built in the constructor or not at all.
    if (m_overview)
        m_overview->setOpenTableId(tableId);
}

#include "moc_cashier_screen.cpp"

#include "screens/tables/tables_overview_screen.h"

#include "background/pos_activity_tracker.h"
#include "background/pos_poll_lock.h"
#include "background/pos_poll_timer.h"
#include "core/pos_detached.h"
#include "core/pos_device_binding.h"
#include "data/cache/pos_floor_plan_live_sync.h"
#include "data/pos_repositories.h"
#include "domain/mappers/floor_plan_mapper.h"
#include "domain/services/pos_cache_domain_hash.h"
#include "l10n/pos_locale_controller.h"
#include "offline/pos_sync_events.h"
#include "screens/pos_page_route.h"
#include "screens/pos_screen_openers.h"
#include "screens/tables/floor_header_blocks.h"
#include "screens/tables/floor_overview_controller.h"
#include "screens/tables/floor_plan_canvas.h"
#include "screens/tables/shift_tables_summary_dialog.h"
#include "services/pos_api.h"
#include "theme/pos_colors.h"
#include "theme/pos_layout.h"
#include "theme/pos_theme.h"
#include "util/pos_network_errors.h"
#include "widgets/pos_app_error_state.h"
#include "widgets/pos_awaited_outcome.h"
#include "widgets/pos_icon_view.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_progress_ring.h"
#include "widgets/pos_shell_page_header.h"
#include "widgets/pos_snack_bar.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

// Callers turned away by the floor-plan lock while it is held, waiting together for one load after
// its release (forced when any of them was, in the foreground when any of them was).
struct TablesOverviewScreen::FollowUp
{
    bool background = true;
    bool force = false;
    bool finished = false;
    PosAwaitedOutcome done;
};

namespace {

QCoro::Task<void> tablesRealWait(std::chrono::milliseconds duration)
{
    co_await QCoro::sleepFor(duration);
}

QToolButton *tablesHeaderButton(const QString &glyph, QWidget *parent)
{
    QToolButton *button = PosKit::iconButton(glyph, PosColors::darkText, 24, QString(), parent);
    button->setMinimumSize(44, 44);
    return button;
}

} // namespace

TablesOverviewScreen::TablesOverviewScreen(Inputs inputs, QWidget *parent)
    : TablesOverviewScreen(std::move(inputs), parent, Options())
{
}

TablesOverviewScreen::TablesOverviewScreen(Inputs inputs, QWidget *parent, Options options)
    : QWidget(parent)
    , m_in(std::move(inputs))
    , m_openers(options.openers ? std::move(*options.openers) : TablesOverviewOpeners::placeholders())
    , m_wait(options.wait ? std::move(options.wait) : tablesRealWait)
    , m_tracker(options.tracker ? options.tracker : &PosActivityTracker::instance())
    , m_controller(new FloorOverviewController(this))
    , m_timer(options.timerFactory ? options.timerFactory() : std::make_unique<PosPollTimer>())
{
    setObjectName(QStringLiteral("tablesOverview"));
    buildPage();
    connect(m_controller, &FloorOverviewController::changed, this, &TablesOverviewScreen::redraw);
    connect(m_timer.get(), &PosPollTimer::timeout, this, &TablesOverviewScreen::onTimer);
    connect(&PosFloorPlanLiveSync::instance(), &PosFloorPlanLiveSync::tablePatched, this,
            &TablesOverviewScreen::applyLivePatch);
    connect(&PosFloorPlanLiveSync::instance(), &PosFloorPlanLiveSync::changed, this,
            &TablesOverviewScreen::applyLivePatches);
    auto onSync = [this] {
        if (PosPageRoute::isShown(this) && !m_controller->editing())
            run(load(true, true));
    };
    PosSyncEvents::instance().onReconciled(this, [onSync](const QString &) { onSync(); });
    PosSyncEvents::instance().onReconcileAll(this, onSync);
    PosKit::onLanguage(this, [this](const PosL10n &) { retranslate(); });
    redraw();
    // Started after the host has placed the page.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_started = true;
            scheduleTimer();
            run([](TablesOverviewScreen *screen) -> QCoro::Task<void> {
                QPointer<TablesOverviewScreen> self(screen);
                co_await screen->load();
                if (!self)
                    co_return;
                self->m_firstLoadDone = true;
                self->openRequestedTableLater();
            }(this));
        },
        Qt::QueuedConnection);
}

TablesOverviewScreen::~TablesOverviewScreen()
{
    if (m_followUp && !m_followUp->finished) {
        m_followUp->finished = true;
        emit m_followUp->done.settled();
    }
}

void TablesOverviewScreen::run(QCoro::Task<void> task)
{
    posRunDetached(std::move(task), QStringLiteral("TablesOverviewScreen: "));
}

PosAppErrorState *TablesOverviewScreen::errorBanner() const
{
    return m_banner;
}

bool TablesOverviewScreen::isDelivery() const
{
    return m_in.section == QLatin1String("delivery");
}

PosFloorView TablesOverviewScreen::currentFloor() const
{
    if (m_floorIndex >= 0 && m_floorIndex < m_floors.size())
        return m_floors[m_floorIndex];
    PosFloorView::Fields empty;
    empty.section = QStringLiteral("dine_in");
    return PosFloorView(empty);
}

bool TablesOverviewScreen::mayRecall() const
{
    return m_in.permissions.canReopen() && m_in.section == QLatin1String("dine_in");
}

bool TablesOverviewScreen::mayReports() const
{
    return m_in.permissions.hasExplicit(QStringLiteral("pos.reports"));
}

bool TablesOverviewScreen::maySettings() const
{
    return m_in.permissions.canOpenSettingsMenu();
}

bool TablesOverviewScreen::mayShiftSummary() const
{
    return !m_in.marketCounter && m_in.section == QLatin1String("dine_in");
}

bool TablesOverviewScreen::mayEdit() const
{
    return m_in.permissions.hasExplicit(QStringLiteral("pos.floor_plan")) || m_in.marketCounter;
}

bool TablesOverviewScreen::mayCounterTables() const
{
    return m_in.marketCounter && m_in.permissions.canTables();
}

// ---- page ----

void TablesOverviewScreen::buildPage()
{
    m_pages = new QStackedLayout(this);
    m_pages->setContentsMargins(0, 0, 0, 0);

    m_loadingView = new QWidget(this);
    m_loadingView->setObjectName(QStringLiteral("tablesLoading"));
    m_loadingView->setAutoFillBackground(true);
    QPalette white = m_loadingView->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_loadingView->setPalette(white);
    auto *loadingColumn = new QVBoxLayout(m_loadingView);
    loadingColumn->addStretch();
    loadingColumn->addWidget(new PosProgressRing(36, PosColors::brandRed, 3, m_loadingView), 0, Qt::AlignCenter);
    loadingColumn->addStretch();
    m_pages->addWidget(m_loadingView);

    m_readyView = new QWidget(this);
    m_readyColumn = new QVBoxLayout(m_readyView);
    m_readyColumn->setContentsMargins(0, 0, 0, 0);
    m_readyColumn->setSpacing(0);

    m_header = new PosShellPageHeader(m_in.titleKey, m_in.permissions, m_in.restaurantName, m_readyView);
    connect(m_header, &PosShellPageHeader::logoutRequested, this, [this] {
        if (m_in.onLogout)
            m_in.onLogout();
    });
    connect(m_header, &PosShellPageHeader::shiftSummaryRequested, this, &TablesOverviewScreen::openShiftSummary);
    m_header->setShiftSummaryEnabled(mayShiftSummary());
    // The page never widens its window: on a narrow one the header's row gives way (its title
    // elides) instead of pushing the window past the screen.
    m_header->setMinimumWidth(1);

    QList<QWidget *> actions;
    if (m_in.onOpenRegisterSetup) {
        m_setupButton = tablesHeaderButton(PosIcons::pointOfSale, m_readyView);
        m_setupButton->setObjectName(QStringLiteral("registerSetup"));
        connect(m_setupButton, &QToolButton::clicked, this, &TablesOverviewScreen::openRegisterSetup);
        actions << m_setupButton;
    }
    // The refresh icon and its ring share one place.
    m_refreshSlot = new QWidget(m_readyView);
    auto *slotLayout = new QStackedLayout(m_refreshSlot);
    slotLayout->setStackingMode(QStackedLayout::StackAll);
    m_refreshButton = tablesHeaderButton(PosIcons::sync, m_refreshSlot);
    m_refreshButton->setObjectName(QStringLiteral("refreshMenu"));
    connect(m_refreshButton, &QToolButton::clicked, this, [this] { run(refreshMenu()); });
    m_menuRing = new PosProgressRing(22, PosColors::brandRed, 2.5, m_refreshSlot);
    auto *ringHolder = new QWidget(m_refreshSlot);
    auto *ringLayout = new QVBoxLayout(ringHolder);
    ringLayout->setContentsMargins(0, 0, 0, 0);
    ringLayout->addWidget(m_menuRing, 0, Qt::AlignCenter);
    ringHolder->setAttribute(Qt::WA_TransparentForMouseEvents);
    slotLayout->addWidget(m_refreshButton);
    slotLayout->addWidget(ringHolder);
    m_refreshSlot->setFixedSize(44, 44);
    actions << m_refreshSlot;
    if (mayRecall()) {
        m_recallButton = tablesHeaderButton(PosIcons::restore, m_readyView);
        m_recallButton->setObjectName(QStringLiteral("recallInvoice"));
        connect(m_recallButton, &QToolButton::clicked, this, [this] { run(recallInvoice()); });
        actions << m_recallButton;
    }
    if (mayReports()) {
        m_reportsButton = tablesHeaderButton(PosIcons::barChart, m_readyView);
        m_reportsButton->setObjectName(QStringLiteral("settingsReports"));
        connect(m_reportsButton, &QToolButton::clicked, this, &TablesOverviewScreen::openSettingsReports);
        actions << m_reportsButton;
    }
    if (maySettings()) {
        m_settingsButton = tablesHeaderButton(PosIcons::settings, m_readyView);
        m_settingsButton->setObjectName(QStringLiteral("settings"));
        connect(m_settingsButton, &QToolButton::clicked, this, &TablesOverviewScreen::openSettingsReports);
        actions << m_settingsButton;
    }
    if (mayEdit()) {
        m_optionsButton = tablesHeaderButton(PosIcons::gridView, m_readyView);
        m_optionsButton->setObjectName(QStringLiteral("options"));
        connect(m_optionsButton, &QToolButton::clicked, this, &TablesOverviewScreen::toggleEditor);
        actions << m_optionsButton;
    }
    m_header->setActions(actions);

    m_stats = new FloorStatsBlock;
    m_header->setBottom(m_stats);

    m_footer = new QWidget;
    m_footer->setObjectName(QStringLiteral("floorBlock"));
    auto *footerColumn = new QVBoxLayout(m_footer);
    footerColumn->setContentsMargins(0, 0, 0, 4);
    footerColumn->setSpacing(2);
    m_strip = new FloorStrip(m_footer);
    // The strip reads left to right in every language.
    m_strip->setLayoutDirection(Qt::LeftToRight);
    m_strip->setOnSelect([this](int index) { selectFloor(index); });
    footerColumn->addWidget(m_strip);
    m_tapHint = PosKit::label(QString(), PosRoles::fieldHelper, m_footer);
    m_tapHint->setObjectName(QStringLiteral("tapHint"));
    m_tapHint->setAlignment(Qt::AlignCenter);
    footerColumn->addWidget(m_tapHint);
    // While editing: an edit icon and the hint, in the accent colour.
    m_editBar = new QWidget(m_footer);
    m_editBar->setObjectName(QStringLiteral("editBar"));
    auto *editRow = new QHBoxLayout(m_editBar);
    editRow->setContentsMargins(8, 2, 8, 2);
    editRow->setSpacing(6);
    editRow->addStretch(1);
    editRow->addWidget(new PosIconView(PosIcons::edit, 16, PosColors::brandRed, m_editBar));
    m_editHint = PosKit::label(QString(), PosRoles::bannerText, m_editBar);
    m_editHint->setObjectName(QStringLiteral("editHint"));
    QPalette accent = m_editHint->palette();
    accent.setColor(QPalette::WindowText, PosColors::brandRed);
    m_editHint->setPalette(accent);
    editRow->addWidget(m_editHint);
    editRow->addStretch(1);
    m_editBar->hide();
    footerColumn->addWidget(m_editBar);
    m_header->setFooter(m_footer);

    m_readyColumn->addWidget(m_header);
    m_canvas = new FloorPlanCanvas(m_readyView);
    m_canvas->setObjectName(QStringLiteral("floorCanvas"));
    m_canvas->setOnTableTap([this](const PosFloorTableView &table, int index) { run(openTable(table, index)); });
    m_canvas->setOnTableMoved([this](const PosFloorTableView &, int index, double x, double y) { moveTable(index, x, y); });
    m_readyColumn->addWidget(m_canvas, 1);
    m_pages->addWidget(m_readyView);
    buildSidebar();
}

void TablesOverviewScreen::retranslate()
{
    const PosL10n &l10n = posL10n();
    m_stats->setCaptions({l10n.t(QStringLiteral("tables.statFree")), l10n.t(QStringLiteral("tables.statBusy")),
                          l10n.t(QStringLiteral("tables.statTotal")), l10n.t(QStringLiteral("tables.legendFree")),
                          l10n.t(QStringLiteral("tables.legendBusy"))});
    m_tapHint->setText(l10n.t(QStringLiteral("tables.legendTap")));
    m_editHint->setText(l10n.t(QStringLiteral("tables.editModeHint")));
    if (m_setupButton)
        m_setupButton->setToolTip(l10n.t(QStringLiteral("register.setupShort")));
    m_refreshButton->setToolTip(l10n.t(QStringLiteral("tables.refreshMenu")));
    if (m_recallButton)
        m_recallButton->setToolTip(l10n.t(QStringLiteral("tables.recallInvoice")));
    if (m_reportsButton)
        m_reportsButton->setToolTip(l10n.t(QStringLiteral("tables.settingsReports")));
    if (m_settingsButton)
        m_settingsButton->setToolTip(l10n.t(QStringLiteral("settings.title")));
    m_drawnEditing.reset();
    redraw();
}

void TablesOverviewScreen::redraw()
{
    const bool busy = m_controller->busy() || m_controller->menuRefreshing();
    const bool editing = m_controller->editing();
    m_pages->setCurrentWidget(m_controller->loading() && m_floors.isEmpty() ? m_loadingView : m_readyView);

    if (m_setupButton)
        m_setupButton->setEnabled(!busy);
    m_refreshButton->setEnabled(!busy);
    // Icons change only with their state: a redraw for a table leaves the header unpainted.
    const bool refreshing = m_controller->menuRefreshing();
    if (m_drawnRefreshing != refreshing) {
        m_drawnRefreshing = refreshing;
        m_refreshButton->setIcon(refreshing ? QIcon() : PosIcons::icon(PosIcons::sync, PosColors::darkText));
        m_menuRing->setVisible(refreshing);
    }
    if (m_recallButton)
        m_recallButton->setEnabled(!busy);
    if (m_optionsButton && m_drawnEditing != editing) {
        m_drawnEditing = editing;
        const PosL10n &l10n = posL10n();
        m_optionsButton->setToolTip(l10n.t(editing ? QStringLiteral("tables.closeOptions") : QStringLiteral("tables.options")));
        m_optionsButton->setIcon(editing ? PosIcons::icon(PosIcons::close, PosColors::brandRed)
                                         : PosIcons::icon(PosIcons::gridView, PosColors::darkText));
    }

    // The error banner above the canvas, built anew for each failure.
    const std::optional<FloorOverviewController::Error> &error = m_controller->error();
    if (m_banner) {
        m_banner->hide();
        m_banner->deleteLater();
        m_banner = nullptr;
    }
    if (error) {
        const auto retry = [this] { run(load()); };
        if (const auto *failure = std::get_if<std::exception_ptr>(&*error))
            m_banner = PosAppErrorState::fromError(*failure, retry, PosErrorLayout::banner, m_readyView);
        else
            m_banner = new PosAppErrorState(AppErrorKind::unknown, std::get<QString>(*error), retry,
                                            PosErrorLayout::banner, m_readyView);
        m_banner->setObjectName(QStringLiteral("floorError"));
        m_readyColumn->insertWidget(1, m_banner);
    }

    const PosFloorView floor = currentFloor();
    refreshStats(floor);
    QStringList names;
    for (const PosFloorView &f : m_floors)
        names << f.name();
    m_strip->setFloors(names, m_floorIndex);
    m_editBar->setVisible(editing);

    const bool editorBoard = editing && m_in.permissions.hasExplicit(QStringLiteral("pos.floor_plan"));
    m_canvas->setHomeMode(!editorBoard);
    m_canvas->setReadOnly(!editorBoard);
    if (editorBoard) {
        m_canvas->setGrid(floor.showGrid(), int(FloorPlanBoard::clampFinite(double(floor.gridSize()), 4, 400, 48)),
                          floor.snapToGrid());
        m_canvas->setSelectedIndex(m_selectedIndex);
    } else {
        m_canvas->setGrid(false, 48, false);
        m_canvas->setSelectedIndex(std::nullopt);
    }
    m_canvas->setTables(floor.tables());
    redrawSidebar();
    emit redrawn();
}

void TablesOverviewScreen::refreshStats(const PosFloorView &floor)
{
    int open = 0;
    for (const PosFloorTableView &t : floor.tables())
        open += t.isOpen() ? 1 : 0;
    const int total = int(floor.tables().size());
    m_stats->setCounts(total - open, open, total);
}

void TablesOverviewScreen::updateHeaderScale()
{
    const double scale = PosLayout::of(this).homeHeaderScale();
    m_stats->setScale(scale);
    m_strip->setScale(scale);
}

void TablesOverviewScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateHeaderScale();
    placeSidebar();
}

void TablesOverviewScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateHeaderScale();
}

void TablesOverviewScreen::setRestaurantName(const QString &name)
{
    m_in.restaurantName = name;
    m_header->setRestaurantName(name);
}

void TablesOverviewScreen::snack(const QString &text)
{
    if (PosPageRoute::isShown(this))
        PosSnackBar::showMessage(this, text);
}

void TablesOverviewScreen::failureSnack(const std::exception_ptr &error)
{
    if (PosPageRoute::isShown(this))
        PosSnackBar::showFailure(this, PosNetworkErrors::friendlyMessage(error));
}

void TablesOverviewScreen::selectFloor(int index)
{
    if (index < 0 || index >= m_floors.size())
        return;
    if (m_controller->editing())
        commitPendingName();
    m_floorIndex = index;
    m_selectedIndex = std::nullopt;
    syncNameField();
    m_controller->bump();
}

// ---- loading ----

void TablesOverviewScreen::scheduleTimer()
{
    m_timer->start(reloadInterval);
}

void TablesOverviewScreen::onTimer()
{
    scheduleTimer();
    if (m_controller->editing())
        return;
    run(load(true, false));
}

QCoro::Task<void> TablesOverviewScreen::pause(std::chrono::milliseconds duration)
{
    auto wait = m_wait;
    co_await wait(duration);
}

QList<PosFloorView> TablesOverviewScreen::sectionFloors(const PosFloorPlanEntity &plan) const
{
    return FloorPlanMapper::filterSection(FloorPlanMapper::deepCopyFloors(FloorPlanMapper::floorsFromEntity(plan)),
                                          m_in.section);
}

void TablesOverviewScreen::applyFloors(QList<PosFloorView> floors)
{
    m_floors = std::move(floors);
    if (m_floorIndex >= m_floors.size())
        m_floorIndex = 0;
    syncNameField();
    m_controller->bump();
}

void TablesOverviewScreen::applyLivePatches()
{
    // The floors carry every patch but the one applyLivePatch has just laid over them, unless they
    // came without patches (a save's answer): then all of them, here.
    if (!m_floorsUnpatched || !PosPageRoute::isShown(this) || PosFloorPlanLiveSync::instance().patches().isEmpty())
        return;
    m_floorsUnpatched = false;
    m_floors = PosFloorPlanLiveSync::instance().mergeIntoFloors(m_floors);
    m_controller->bump();
}

void TablesOverviewScreen::applyLivePatch(qint64 tableId)
{
    if (m_floorsUnpatched || !PosPageRoute::isShown(this))
        return;
    const std::optional<FloorPlanTablePatch> patch = PosFloorPlanLiveSync::instance().patchOf(tableId);
    if (!patch)
        return;
    const PosFloorTableView::Changes c = PosFloorPlanLiveSync::tileChanges(*patch);
    // Only that table changes, in its place; the canvas repaints its card alone.
    bool changed = false;
    for (qsizetype f = 0; f < m_floors.size(); ++f) {
        for (qsizetype i = 0; i < m_floors.at(f).tables().size(); ++i) {
            const PosFloorTableView &table = m_floors.at(f).tables().at(i);
            if (table.id() != tableId)
                continue;
            PosFloorTableView patched = table.copyWith(c);
            if (patched == table)
                continue;
            changed = true;
            const bool shown = f == m_floorIndex && i < m_canvas->tables().size()
                               && m_canvas->tables().at(i).id() == tableId;
            m_floors[f] = std::move(m_floors[f]).withTable(i, patched);
            if (shown)
                m_canvas->setTable(int(i), patched);
        }
    }
    if (!changed)
        return;
    refreshStats(currentFloor());
    m_controller->bumpDrawn();
    emit redrawn();
}

QCoro::Task<void> TablesOverviewScreen::load(bool background, bool force)
{
    PosPollLock &lock = PosPollLock::floorPlan();
    if (background && !force) {
        if (m_tracker->isIdle() && m_tracker->openTableOrderScreens() == 0)
            co_return;
        // The timer's load is the only one that gives way to a load in progress.
        if (lock.isHeld())
            co_return;
    } else if (lock.isHeld()) {
        co_await joinFollowUp(background, force);
        co_return;
    }
    co_await loadNow(background, force);
}

QCoro::Task<void> TablesOverviewScreen::joinFollowUp(bool background, bool force)
{
    std::shared_ptr<FollowUp> followUp = m_followUp;
    if (!followUp) {
        followUp = std::make_shared<FollowUp>();
        m_followUp = followUp;
        run(runFollowUp(followUp));
    }
    followUp->background = followUp->background && background;
    followUp->force = followUp->force || force;
    if (!followUp->finished)
        co_await qCoro(&followUp->done, &PosAwaitedOutcome::settled);
}

QCoro::Task<void> TablesOverviewScreen::runFollowUp(std::shared_ptr<FollowUp> followUp)
{
    QPointer<TablesOverviewScreen> self(this);
    co_await PosPollLock::floorPlan().waitUntilFree();
    if (self) {
        // Callers arriving from now on start a follow-up of their own.
        if (m_followUp == followUp)
            m_followUp.reset();
        co_await loadNow(followUp->background, followUp->force);
    }
    followUp->finished = true;
    emit followUp->done.settled();
}

QCoro::Task<TablesOverviewScreen::Attempt> TablesOverviewScreen::fetchUnderLock(bool background, bool force,
                                                                               std::exception_ptr *failure)
{
    QPointer<TablesOverviewScreen> self(this);
    const std::shared_ptr<const PosRepositories> repos = m_in.repositories;
    const QString section = m_in.section;
    PosPollLock &lock = PosPollLock::floorPlan();
    for (;;) {
        try {
            // Named, not a temporary of the awaited call: GCC destroys such temporaries twice.
            auto step = [self, repos, background, force, section]() -> QCoro::Task<void> {
                const PosFloorPlanEntity plan = co_await repos->cachedQueries.getFloorPlan(force);
                if (!self || !PosPageRoute::isShown(self))
                    co_return;
                QList<PosFloorView> fresh = self->sectionFloors(plan);
                if (background && !force
                    && !repos->cachedQueries.syncPollSnapshot(PosCacheDomainHash::floorSection(section),
                                                              FloorPlanMapper::toSavePayload(fresh)))
                    co_return;
                self->m_floors = PosFloorPlanLiveSync::instance().mergeIntoFloors(fresh);
                self->m_floorsUnpatched = false;
                if (self->m_floorIndex >= self->m_floors.size())
                    self->m_floorIndex = 0;
                self->m_controller->setError(std::nullopt);
                self->syncNameField();
                self->m_controller->bump();
            };
            const bool ran = co_await lock.runExclusive(std::move(step));
            if (ran)
                co_return Attempt::done;
        } catch (...) {
            *failure = std::current_exception();
            co_return Attempt::failed;
        }
        // Another load holds the lock (between this load's two fetches): wait for it, then fetch.
        co_await lock.waitUntilFree();
        if (!self)
            co_return Attempt::done;
    }
}

QCoro::Task<void> TablesOverviewScreen::loadNow(bool background, bool force)
{
    QPointer<TablesOverviewScreen> self(this);
    const bool hadFloors = !m_floors.isEmpty();
    std::exception_ptr failure;
    Attempt attempt = co_await fetchUnderLock(background, force, &failure);
    if (!self)
        co_return;
    if (attempt == Attempt::done && force) {
        co_await pause(secondFetchDelay);
        if (!self)
            co_return;
        attempt = co_await fetchUnderLock(background, force, &failure);
    } else if (attempt == Attempt::failed && PosNetworkErrors::isTransient(failure)) {
        co_await pause(retryDelay);
        if (!self)
            co_return;
        failure = nullptr;
        attempt = co_await fetchUnderLock(background, force, &failure);
    }
    if (!self || !PosPageRoute::isShown(this))
        co_return;
    if (attempt == Attempt::failed) {
        const bool silent = PosNetworkErrors::isTransient(failure) && (background || hadFloors);
        if (!silent)
            m_controller->setError(failure);
    }
    m_controller->setLoading(false);
    emit loadFinished();
}

QCoro::Task<void> TablesOverviewScreen::syncFloorsFromCache()
{
    QPointer<TablesOverviewScreen> self(this);
    const std::shared_ptr<const PosRepositories> repos = m_in.repositories;
    const std::optional<FloorPlanTablePatch> &last = PosFloorPlanLiveSync::instance().lastPatch();
    // A table just settled or released: the cached plan may still show it open.
    const bool force = last && !last->isOpen();
    try {
        const PosFloorPlanEntity plan = co_await repos->cachedQueries.getFloorPlan(force);
        if (!self || !PosPageRoute::isShown(this))
            co_return;
        m_floorsUnpatched = false;
        applyFloors(PosFloorPlanLiveSync::instance().mergeIntoFloors(sectionFloors(plan)));
    } catch (...) {
        if (!self || !PosPageRoute::isShown(this))
            co_return;
        m_floorsUnpatched = false;
        m_floors = PosFloorPlanLiveSync::instance().mergeIntoFloors(m_floors);
        m_controller->bump();
    }
}

// ---- opening ----

QCoro::Task<void> TablesOverviewScreen::pushTableOrder(const PosFloorTableView &table)
{
    TableOrderScreenArgs args;
    args.repositories = m_in.repositories;
    args.tableId = table.id().value_or(0);
    args.tableLabel = table.label();
    args.permissions = m_in.permissions;
    args.taxesByDefault = !isDelivery();
    args.marketCounter = m_in.marketCounter;
    auto opener = m_openers.tableOrder;
    QCoro::Task<void> shown = opener(this, std::move(args));
    co_await std::move(shown);
}

QCoro::Task<void> TablesOverviewScreen::openTable(PosFloorTableView table, int index)
{
    if (m_controller->editing()) {
        commitPendingName();
        m_selectedIndex = index;
        syncNameField();
        m_controller->bump();
        co_return;
    }
    if (!table.id() || m_opening)
        co_return;
    QPointer<TablesOverviewScreen> self(this);
    const std::shared_ptr<const PosRepositories> repos = m_in.repositories;
    m_opening = true;
    const qint64 pending = table.pendingOrderId().value_or(0);
    try {
        if (table.awaitingAccept() && pending > 0) {
            co_await repos->useCases->commands.acceptOrder.execute(pending);
            if (!self || !PosPageRoute::isShown(this))
                co_return;
            co_await syncFloorsFromCache();
            if (!self || !PosPageRoute::isShown(this))
                co_return;
        }
        co_await pushTableOrder(table);
        if (!self || !PosPageRoute::isShown(this))
            co_return;
        m_opening = false;
        co_await syncFloorsFromCache();
    } catch (...) {
        if (self)
            failureSnack(std::current_exception());
    }
    if (self)
        m_opening = false;
}

QCoro::Task<void> TablesOverviewScreen::openTableById(qint64 id)
{
    QPointer<TablesOverviewScreen> self(this);
    co_await load(true, true);
    if (!self || !PosPageRoute::isShown(this))
        co_return;
    for (const PosFloorView &floor : m_floors) {
        for (qsizetype i = 0; i < floor.tables().size(); ++i) {
            if (floor.tables()[i].id() != id)
                continue;
            QCoro::Task<void> opening = openTable(floor.tables()[i], int(i));
            co_await std::move(opening);
            if (!self)
                co_return;
            if (m_in.onOpenTableConsumed)
                m_in.onOpenTableConsumed();
            co_return;
        }
    }
}

void TablesOverviewScreen::openRequestedTableLater()
{
    if (!m_in.openTableId)
        return;
    const qint64 id = *m_in.openTableId;
    // After the next frame.
    QMetaObject::invokeMethod(
        this,
        [this, id] {
            if (PosPageRoute::isShown(this))
                run(openTableById(id));
        },
        Qt::QueuedConnection);
}

void TablesOverviewScreen::setOpenTableId(std::optional<qint64> id)
{
    const bool changed = id && id != m_in.openTableId;
    m_in.openTableId = id;
    if (changed && m_firstLoadDone)
        openRequestedTableLater();
}

// ---- header actions ----

void TablesOverviewScreen::openRegisterSetup()
{
    if (m_in.onOpenRegisterSetup && !m_controller->busy() && !m_controller->menuRefreshing())
        m_in.onOpenRegisterSetup();
}

void TablesOverviewScreen::openSettingsReports()
{
    if (!mayReports() && !maySettings())
        return;
    QWidget *page = PosScreenOpeners::settingsReports(m_in.repositories, m_in.permissions);
    if (!page)
        return;
    run([](QPointer<TablesOverviewScreen> from, QWidget *pushed) -> QCoro::Task<void> {
        if (!from) {
            delete pushed;
            co_return;
        }
        co_await PosPageRoute::push(from, pushed);
    }(this, page));
}

void TablesOverviewScreen::openShiftSummary()
{
    if (!mayShiftSummary())
        return;
    run(ShiftTablesSummaryDialog::show(this, m_in.repositories));
}

QCoro::Task<std::optional<qint64>> TablesOverviewScreen::boundRegister()
{
    const std::optional<PosDeviceBinding> binding = co_await PosDeviceBinding::load();
    if (!binding || !binding->registerId || *binding->registerId < 1)
        co_return std::nullopt;
    co_return binding->registerId;
}

QCoro::Task<void> TablesOverviewScreen::addParkTable()
{
    co_await changeParkTables(std::nullopt);
}

QCoro::Task<void> TablesOverviewScreen::removeParkTable()
{
    // Marks the removal; the table is chosen once the register is known.
    co_await changeParkTables(qint64(0));
}

QCoro::Task<void> TablesOverviewScreen::changeParkTables(std::optional<qint64> removeTableId)
{
    if (!mayCounterTables() || m_controller->busy())
        co_return;
    QPointer<TablesOverviewScreen> self(this);
    const std::shared_ptr<const PosRepositories> repos = m_in.repositories;
    // Busy before the first wait: a second tap meanwhile changes nothing.
    m_controller->setBusy(true);
    const std::optional<qint64> registerId = co_await boundRegister();
    if (!self)
        co_return;
    if (!registerId) {
        m_controller->setBusy(false);
        snack(posL10n().t(QStringLiteral("register.setupRequired")));
        co_return;
    }
    if (removeTableId) {
        std::optional<qint64> last;
        for (const PosFloorTableView &t : currentFloor().tables())
            if (t.id().value_or(0) >= 1 && !t.isOpen())
                last = t.id();
        if (!last) {
            m_controller->setBusy(false);
            snack(posL10n().t(QStringLiteral("register.noEmptyTable")));
            co_return;
        }
        removeTableId = last;
    }
    try {
        if (removeTableId)
            co_await repos->api->removeRegisterParkTable(*registerId, *removeTableId);
        else
            co_await repos->api->addRegisterParkTable(*registerId);
        if (!self || !PosPageRoute::isShown(this))
            co_return;
        co_await load(false, true);
    } catch (...) {
        if (self)
            failureSnack(std::current_exception());
    }
    if (self)
        m_controller->setBusy(false);
}

QCoro::Task<void> TablesOverviewScreen::recallInvoice()
{
    if (!mayRecall() || m_controller->busy() || m_recalling)
        co_return;
    QPointer<TablesOverviewScreen> self(this);
    const std::shared_ptr<const PosRepositories> repos = m_in.repositories;
    // Repeats are ignored from here on; busy only once a number was given.
    m_recalling = true;
    auto ask = m_openers.recallInvoice;
    const std::optional<qint64> number = co_await ask(this);
    if (!self)
        co_return;
    m_recalling = false;
    if (!number || !PosPageRoute::isShown(this) || m_controller->busy())
        co_return;
    m_controller->setBusy(true);
    try {
        const PosTableOrderEntity order = co_await repos->useCases->commands.reopenPosOrder.execute(*number);
        if (!self || !PosPageRoute::isShown(this))
            co_return;
        const std::optional<qint64> tableId = order.tableId();
        if (tableId) {
            TableOrderScreenArgs args;
            args.repositories = repos;
            args.tableId = *tableId;
            args.tableLabel = order.tableLabel();
            args.permissions = m_in.permissions;
            args.taxesByDefault = true;
            args.marketCounter = m_in.marketCounter;
            auto opener = m_openers.tableOrder;
            QCoro::Task<void> shown = opener(this, std::move(args));
            co_await std::move(shown);
            if (!self || !PosPageRoute::isShown(this))
                co_return;
            co_await load();
            if (!self)
                co_return;
            snack(posL10n().t(QStringLiteral("tables.recalledInvoice"), {{QStringLiteral("id"), *number}}));
        } else {
            snack(posL10n().t(QStringLiteral("tables.recalled")));
            co_await load();
        }
    } catch (...) {
        if (self)
            failureSnack(std::current_exception());
    }
    if (self)
        m_controller->setBusy(false);
}

QCoro::Task<void> TablesOverviewScreen::refreshMenu()
{
    if (m_controller->menuRefreshing())
        co_return;
    QPointer<TablesOverviewScreen> self(this);
    const std::shared_ptr<const PosRepositories> repos = m_in.repositories;
    m_controller->setMenuRefreshing(true);
    try {
        co_await repos->cacheInvalidation.onMenuRefreshRequested();
        co_await repos->cachedQueries.getMenuCatalog(true);
        if (self)
            snack(posL10n().t(QStringLiteral("tables.refreshMenuDone")));
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (self) {
            if (PosNetworkErrors::isTransient(failure)) {
                if (PosPageRoute::isShown(this))
                    PosSnackBar::showFailure(this, posL10n().t(QStringLiteral("tables.refreshMenuFailed")));
            } else {
                failureSnack(failure);
            }
        }
    }
    if (self)
        m_controller->setMenuRefreshing(false);
}

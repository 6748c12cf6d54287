#include "screens/tables/floor_overview_controller.h"

#include "background/pos_activity_tracker.h"
#include "background/pos_poll_lock.h"
#include "background/pos_poll_timer.h"
#include "core/pos_detached.h"
#include "data/cache/pos_floor_plan_live_sync.h"
#include "data/pos_repositories.h"
#include "data/table_order/queued_settlements.h"
#include "l10n/pos_locale_controller.h"
#include "services/pos_api.h"
#include "domain/mappers/floor_plan_mapper.h"
#include "domain/services/pos_cache_domain_hash.h"
#include "offline/pos_sync_events.h"
#include "screens/pos_page_route.h"
#include "screens/pos_screen_openers.h"
#include "screens/tables/floor_plan_editor.h"
#include "screens/tables/tables_overview_actions.h"
#include "util/pos_network_errors.h"
#include "widgets/pos_awaited_outcome.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QWidget>

#include <utility>

// Callers turned away by the floor-plan lock while it is held, waiting together for one load after
// its release (forced when any of them was, in the foreground when any of them was).
struct FloorOverviewController::FollowUp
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

} // namespace

FloorOverviewController::FloorOverviewController(TablesOverviewInputs inputs, TablesOverviewOptions options,
                                                 QWidget *page)
    : QObject(page)
    , m_batch(this, [this] { emit changed(); })
    , m_in(std::move(inputs))
    , m_openers(options.openers ? std::move(*options.openers) : TablesOverviewOpeners::placeholders())
    , m_wait(options.wait ? std::move(options.wait) : tablesRealWait)
    , m_tracker(options.tracker ? options.tracker : &PosActivityTracker::instance())
    , m_timer(options.timerFactory ? options.timerFactory() : std::make_unique<PosPollTimer>())
    , m_page(page)
{
    m_editor = new FloorPlanEditor(this);
    m_actions = new TablesOverviewActions(this);
    connect(m_timer.get(), &PosPollTimer::timeout, this, &FloorOverviewController::onTimer);
    connect(&PosFloorPlanLiveSync::instance(), &PosFloorPlanLiveSync::tablePatched, this,
            &FloorOverviewController::applyLivePatch);
    connect(&PosFloorPlanLiveSync::instance(), &PosFloorPlanLiveSync::changed, this,
            &FloorOverviewController::applyLivePatches);
    auto onSync = [this] {
        if (pageShown() && !m_editing)
            run(load(true, true));
    };
    PosSyncEvents::instance().onReconciled(this, [onSync](const QString &) { onSync(); });
    PosSyncEvents::instance().onReconcileAll(this, onSync);
    watchQueuedSettlements();
}

void FloorOverviewController::watchQueuedSettlements()
{
    if (!m_in.repositories || !m_in.repositories->api || !m_in.repositories->api->engine)
        return;
    QueuedSettlements &queued = QueuedSettlements::of(m_in.repositories->api->engine->context());
    // After a restart the queue still knows which tables were settled here. A refused settlement
    // is told by the shell's sign, over every page.
    run(queued.refresh());
}

FloorOverviewController::~FloorOverviewController()
{
    if (m_followUp && !m_followUp->finished) {
        m_followUp->finished = true;
        emit m_followUp->done.settled();
    }
}

void FloorOverviewController::run(QCoro::Task<void> task)
{
    posRunDetached(std::move(task), QStringLiteral("TablesOverviewScreen: "));
}

bool FloorOverviewController::pageShown() const
{
    return m_page && PosPageRoute::isShown(m_page);
}

void FloorOverviewController::start()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            scheduleTimer();
            run([](FloorOverviewController *controller) -> QCoro::Task<void> {
                QPointer<FloorOverviewController> self(controller);
                co_await controller->load();
                if (!self)
                    co_return;
                self->m_firstLoadDone = true;
                self->openRequestedTableLater();
            }(this));
        },
        Qt::QueuedConnection);
}

// ---- state ----

void FloorOverviewController::setLoading(bool value)
{
    m_batch.assign(m_loading, value);
}

void FloorOverviewController::setBusy(bool value)
{
    m_batch.assign(m_busy, value);
}

void FloorOverviewController::setError(std::optional<Error> value)
{
    // Two failures are never equal: a new one always redraws the banner.
    if (!m_error && !value)
        return;
    m_error = std::move(value);
    m_batch.touch();
}

void FloorOverviewController::setEditing(bool value)
{
    m_batch.assign(m_editing, value);
}

void FloorOverviewController::bump()
{
    m_batch.bump();
}

void FloorOverviewController::setMenuRefreshing(bool value)
{
    m_batch.assign(m_menuRefreshing, value);
}

bool FloorOverviewController::isDelivery() const
{
    return m_in.section == QLatin1String("delivery");
}

PosFloorView FloorOverviewController::currentFloor() const
{
    if (m_floorIndex >= 0 && m_floorIndex < m_floors.size())
        return m_floors[m_floorIndex];
    PosFloorView::Fields empty;
    empty.section = QStringLiteral("dine_in");
    return PosFloorView(empty);
}

std::optional<int> FloorOverviewController::selectedInside() const
{
    if (!m_selectedIndex || m_floorIndex < 0 || m_floorIndex >= m_floors.size())
        return std::nullopt;
    if (*m_selectedIndex < 0 || *m_selectedIndex >= m_floors[m_floorIndex].tables().size())
        return std::nullopt;
    return m_selectedIndex;
}

void FloorOverviewController::setFloors(QList<PosFloorView> floors, bool unpatched)
{
    m_floors = std::move(floors);
    m_floorsUnpatched = unpatched;
    if (m_floorIndex >= m_floors.size())
        m_floorIndex = 0;
}

void FloorOverviewController::syncNameField()
{
    if (m_floors.isEmpty()) {
        m_nameField.clear();
        return;
    }
    const std::optional<int> selected = selectedInside();
    m_nameField = selected ? currentFloor().tables()[*selected].label() : currentFloor().name();
}

bool FloorOverviewController::sidebarShown() const
{
    return m_editing && (rights().layout() || m_in.marketCounter);
}

void FloorOverviewController::selectFloor(int index)
{
    if (index < 0 || index >= m_floors.size())
        return;
    if (m_editing)
        m_editor->commitPendingName();
    m_floorIndex = index;
    m_selectedIndex = std::nullopt;
    syncNameField();
    bump();
}

// ---- loading ----

void FloorOverviewController::scheduleTimer()
{
    m_timer->start(reloadInterval);
}

void FloorOverviewController::onTimer()
{
    scheduleTimer();
    if (m_editing)
        return;
    run(load(true, false));
}

QCoro::Task<void> FloorOverviewController::pause(std::chrono::milliseconds duration)
{
    auto wait = m_wait;
    co_await wait(duration);
}

QList<PosFloorView> FloorOverviewController::sectionFloors(const PosFloorPlanEntity &plan) const
{
    return FloorPlanMapper::filterSection(FloorPlanMapper::deepCopyFloors(FloorPlanMapper::floorsFromEntity(plan)),
                                          m_in.section);
}

void FloorOverviewController::applyLivePatches()
{
    // The floors carry every patch but the one applyLivePatch has just laid over them, unless they
    // came without patches (a save's answer): then all of them, here.
    if (!m_floorsUnpatched || !pageShown() || PosFloorPlanLiveSync::instance().patches().isEmpty())
        return;
    m_floorsUnpatched = false;
    m_floors = PosFloorPlanLiveSync::instance().mergeIntoFloors(m_floors);
    bump();
}

void FloorOverviewController::applyLivePatch(qint64 tableId)
{
    if (m_floorsUnpatched || !pageShown())
        return;
    const std::optional<FloorPlanTablePatch> patch = PosFloorPlanLiveSync::instance().patchOf(tableId);
    if (!patch)
        return;
    const PosFloorTableView::Changes c = PosFloorPlanLiveSync::tileChanges(*patch);
    // Only that table changes, in its place; the page repaints its card alone.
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
            m_floors[f] = std::move(m_floors[f]).withTable(i, patched);
            emit tablePatched(int(f), int(i), patched);
        }
    }
    if (!changed)
        return;
    m_batch.bumpDrawn();
    emit patchesApplied();
}

QCoro::Task<void> FloorOverviewController::load(bool background, bool force)
{
    PosPollLock &lock = PosPollLock::floorPlan();
    if (background && !force) {
        if (m_tracker->isIdle() && m_tracker->openTableOrderScreens() == 0)
            co_return;
        // The timer's load is the only one that gives way to a load in progress.
        if (lock.isHeld())
            co_return;
    } else if (lock.isHeld() && !(m_in.repositories && m_in.repositories->cachedQueries.floorPlanOnItsWay())) {
        // Unless the fetch on its way can serve it (fetchUnderLock), a load waits for the one
        // under way and runs after it.
        co_await joinFollowUp(background, force);
        co_return;
    }
    co_await loadNow(background, force);
}

QCoro::Task<void> FloorOverviewController::joinFollowUp(bool background, bool force)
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

QCoro::Task<void> FloorOverviewController::runFollowUp(std::shared_ptr<FollowUp> followUp)
{
    QPointer<FloorOverviewController> self(this);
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

QCoro::Task<FloorOverviewController::Attempt> FloorOverviewController::fetchUnderLock(bool background, bool force,
                                                                                     std::exception_ptr *failure)
{
    QPointer<FloorOverviewController> self(this);
    const std::shared_ptr<const PosRepositories> repos = m_in.repositories;
    const QString section = m_in.section;
    PosPollLock &lock = PosPollLock::floorPlan();
    for (;;) {
        try {
            // Named, not a temporary of the awaited call: GCC destroys such temporaries twice.
            auto step = [self, repos, background, force, section]() -> QCoro::Task<void> {
                const PosFloorPlanEntity plan = co_await repos->cachedQueries.getFloorPlan(force);
                if (!self || !self->pageShown())
                    co_return;
                QList<PosFloorView> fresh = self->sectionFloors(plan);
                if (background && !force
                    && !repos->cachedQueries.syncPollSnapshot(PosCacheDomainHash::floorSection(section),
                                                              FloorPlanMapper::toSavePayload(fresh)))
                    co_return;
                self->setFloors(PosFloorPlanLiveSync::instance().mergeIntoFloors(fresh));
                self->setError(std::nullopt);
                self->syncNameField();
                self->bump();
            };
            const bool ran = co_await lock.runExclusive(step);
            if (ran)
                co_return Attempt::done;
            // The other load's fetch is on its way (the other section's page read the plan for
            // the same sync event, say): its answer serves this load too.
            if (repos->cachedQueries.floorPlanOnItsWay()) {
                QCoro::Task<void> joined = step();
                co_await std::move(joined);
                co_return Attempt::done;
            }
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

QCoro::Task<void> FloorOverviewController::loadNow(bool background, bool force)
{
    QPointer<FloorOverviewController> self(this);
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
    if (!self || !pageShown())
        co_return;
    if (attempt == Attempt::failed) {
        const bool silent = PosNetworkErrors::isTransient(failure) && (background || hadFloors);
        if (!silent)
            setError(failure);
    }
    setLoading(false);
    emit loadFinished();
}

QCoro::Task<void> FloorOverviewController::syncFloorsFromCache()
{
    QPointer<FloorOverviewController> self(this);
    const std::shared_ptr<const PosRepositories> repos = m_in.repositories;
    const std::optional<FloorPlanTablePatch> &last = PosFloorPlanLiveSync::instance().lastPatch();
    // A table just settled or released: the cached plan may still show it open.
    const bool force = last && !last->isOpen();
    try {
        const PosFloorPlanEntity plan = co_await repos->cachedQueries.getFloorPlan(force);
        if (!self || !pageShown())
            co_return;
        setFloors(PosFloorPlanLiveSync::instance().mergeIntoFloors(sectionFloors(plan)));
        syncNameField();
        bump();
    } catch (...) {
        if (!self || !pageShown())
            co_return;
        m_floorsUnpatched = false;
        m_floors = PosFloorPlanLiveSync::instance().mergeIntoFloors(m_floors);
        bump();
    }
}

// ---- opening ----

QCoro::Task<void> FloorOverviewController::pushTableOrder(const PosFloorTableView &table)
{
    TableOrderScreenArgs args;
    args.repositories = m_in.repositories;
    args.tableId = table.id().value_or(0);
    args.tableLabel = table.label();
    args.permissions = m_in.permissions;
    args.taxesByDefault = !isDelivery();
    args.marketCounter = m_in.marketCounter;
    auto opener = m_openers.tableOrder;
    QCoro::Task<void> shown = opener(m_page, std::move(args));
    co_await std::move(shown);
}

QCoro::Task<void> FloorOverviewController::openTable(PosFloorTableView table, int index)
{
    if (m_editing) {
        m_editor->commitPendingName();
        m_selectedIndex = index;
        syncNameField();
        bump();
        co_return;
    }
    // A table is opened by its key, which is its id above 0: a plan's -1 or 0 names no table, as a
    // missing id does (the plan's save leaves such an id out too).
    if (!table.id() || *table.id() < 1 || m_opening)
        co_return;
    QPointer<FloorOverviewController> self(this);
    const std::shared_ptr<const PosRepositories> repos = m_in.repositories;
    m_opening = true;
    m_openingTableId = *table.id();
    const qint64 pending = table.pendingOrderId().value_or(0);
    try {
        if (table.awaitingAccept() && pending > 0) {
            co_await repos->useCases->commands.acceptOrder.execute(pending);
            if (!self || !pageShown())
                co_return;
            co_await syncFloorsFromCache();
            if (!self || !pageShown())
                co_return;
        }
        co_await pushTableOrder(table);
        if (!self || !pageShown())
            co_return;
        m_opening = false;
        co_await syncFloorsFromCache();
    } catch (...) {
        if (self)
            emit failed(std::current_exception());
    }
    if (!self)
        co_return;
    m_opening = false;
    openWaitingRequest(*table.id());
}

QCoro::Task<void> FloorOverviewController::openTableById(qint64 id)
{
    QPointer<FloorOverviewController> self(this);
    // With another table open or opening the request waits from now on, so that a close during
    // the load below hands it on (or counts it done) rather than missing it.
    const bool waitsForAnother = m_opening && !m_editing;
    if (waitsForAnother)
        m_waitingRequest = id;
    co_await load(true, true);
    if (!self || !pageShown() || waitsForAnother)
        co_return;
    for (const PosFloorView &floor : m_floors) {
        for (qsizetype i = 0; i < floor.tables().size(); ++i) {
            if (floor.tables()[i].id() != id)
                continue;
            if (m_opening && !m_editing) {
                // Another table is open or opening: the host's table follows once that one is
                // closed again, rather than being dropped.
                m_waitingRequest = id;
                co_return;
            }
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

void FloorOverviewController::openWaitingRequest(qint64 justOpened)
{
    const std::optional<qint64> waiting = std::exchange(m_waitingRequest, std::nullopt);
    // Taken back or replaced by the host meanwhile, or the page has gone.
    if (!waiting || waiting != m_in.openTableId || !pageShown())
        return;
    // The table asked for was the one the cashier had opened: it has been opened and closed.
    if (*waiting == justOpened) {
        if (m_in.onOpenTableConsumed)
            m_in.onOpenTableConsumed();
        return;
    }
    openRequestedTableLater();
}

void FloorOverviewController::openRequestedTableLater()
{
    if (!m_in.openTableId)
        return;
    const qint64 id = *m_in.openTableId;
    // After the next frame.
    QMetaObject::invokeMethod(
        this,
        [this, id] {
            if (pageShown())
                run(openTableById(id));
        },
        Qt::QueuedConnection);
}

void FloorOverviewController::setOpenTableId(std::optional<qint64> id)
{
    const bool changed = id && id != m_in.openTableId;
    m_in.openTableId = id;
    if (changed && m_firstLoadDone)
        openRequestedTableLater();
}

#include "moc_floor_overview_controller.cpp"

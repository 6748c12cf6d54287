/*
 * Asks the server whether anything differs from the signature, pending count and highest order id
 * kept here, and reloads both order lists when it does. A timer shot runs poll, pollStep and
 * pollStepBody and then arms the next shot, while refresh goes to the reload directly. Both run
 * under one lock, so a poll and a reload do not interleave. Alerts from polls and from the
 * real-time feed meet in showAlert. The object may be destroyed during a co_await, so the
 * coroutines check a QPointer before they touch a member again.
 */
#include "background/pos_app_order_poller.h"

#include "background/pos_activity_tracker.h"
#include "background/pos_order_alert.h"
#include "background/pos_poll_lock.h"
#include "background/pos_poll_timer.h"
#include "core/pos_detached.h"
#include "core/pos_json_reader.h"
#include "data/cache/pos_floor_plan_live_sync.h"
#include "data/pos_repositories.h"
#include "domain/services/pos_cache_domain_hash.h"
#include "offline/pos_sync_events.h"

#include <QDebug>
#include <QPointer>

#include <chrono>
#include <exception>

namespace {

qint64 appOrderIdOf(const PosOrderSummaryEntity &order)
{
    return order.id().value_or(0);
}

Json appOrderObjects(const QList<PosOrderSummaryEntity> &orders)
{
    Json list = Json::array();
    for (const PosOrderSummaryEntity &o : orders)
        list.push_back(o.order());
    return list;
}

} // namespace

PosAppOrderPoller::PosAppOrderPoller()
    : PosAppOrderPoller(Options{})
{
}

// m_options must stay declared ahead of m_scheduler: members are initialised in declaration order,
// and the scheduler's clock is read from the options already moved in.
PosAppOrderPoller::PosAppOrderPoller(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_scheduler(m_options.clock)
{
    m_timer = m_options.makeTimer ? m_options.makeTimer() : std::make_unique<PosPollTimer>();
    connect(m_timer.get(), &PosPollTimer::timeout, this, &PosAppOrderPoller::onTimer);
    connect(&tracker(), &PosActivityTracker::idleModeChanged, this, &PosAppOrderPoller::setIdleMode);
}

// Defined here because the header only forward-declares PosPollTimer, and the unique_ptr needs the
// complete type to delete it.
PosAppOrderPoller::~PosAppOrderPoller() = default;

PosAppOrderPoller &PosAppOrderPoller::instance()
{
    static auto *poller = new PosAppOrderPoller;
    return *poller;
}

PosActivityTracker &PosAppOrderPoller::tracker() const
{
    return m_options.tracker ? *m_options.tracker : PosActivityTracker::instance();
}

PosPollLock &PosAppOrderPoller::lock() const
{
    return m_options.lock ? *m_options.lock : PosPollLock::appOrders();
}

PosSyncEvents &PosAppOrderPoller::events() const
{
    return m_options.events ? *m_options.events : PosSyncEvents::instance();
}

void PosAppOrderPoller::log(const QString &message) const
{
    qDebug().noquote() << QStringLiteral("APP_ORDER_POLLER ") + message;
}

void PosAppOrderPoller::logFailure(std::exception_ptr failure)
{
    QString text = QStringLiteral("unknown failure");
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
    }
    qDebug().noquote() << QStringLiteral("POLL_ERROR: ") + text;
    m_scheduler.markError();
}

bool PosAppOrderPoller::quietWhileIdle() const
{
    return tracker().isIdle() && tracker().openTableOrderScreens() == 0;
}

void PosAppOrderPoller::start(std::shared_ptr<const PosRepositories> repositories)
{
    // Repeating start with the bundle in use costs no extra refresh. A null bundle never counts as
    // the same one: it falls through to stop, and then nothing is scheduled.
    if (m_repositories == repositories && m_running && repositories)
        return;
    stop();
    m_repositories = std::move(repositories);
    m_running = true;
    // The bundle must be in place by now: refresh runs up to its first suspension at once and
    // copies m_repositories there.
    posRunDetached(refresh(), QStringLiteral("POLL_ERROR: "));
    scheduleNextPoll();
}

void PosAppOrderPoller::stop()
{
    m_running = false;
    m_timer->stop();
    m_followUpPending = false;
    m_repositories.reset();
    PosCacheDomainHash::reset(domain);
}

void PosAppOrderPoller::scheduleNextPoll()
{
    m_timer->stop();
    if (!m_repositories || !m_running)
        return;
    // The scheduler's interval counts only while idle. In use the pace is fixed at 1 or 3 seconds,
    // whatever the last poll brought.
    std::chrono::milliseconds interval;
    if (tracker().isIdle())
        interval = m_scheduler.interval();
    else if (tracker().foregroundScreen() == PosActivityTracker::appOrdersScreen)
        interval = std::chrono::seconds(1);
    else
        interval = std::chrono::seconds(3);
    m_timer->start(interval);
}

void PosAppOrderPoller::onTimer()
{
    QPointer<PosAppOrderPoller> self(this);
    // The pointer is a parameter, not a capture: the lambda object dies when onTimer returns,
    // while parameters live on in the coroutine's frame.
    auto timed = [](QPointer<PosAppOrderPoller> poller) -> QCoro::Task<void> {
        co_await poller->poll();
        if (poller && poller->m_repositories)
            poller->scheduleNextPoll();
    };
    posRunDetached(timed(self), QStringLiteral("POLL_ERROR: "));
}

QCoro::Task<void> PosAppOrderPoller::pollNow()
{
    QPointer<PosAppOrderPoller> self(this);
    // Keeps a timed shot from falling into this poll; the next interval then counts from its end.
    m_timer->stop();
    co_await poll();
    if (self)
        scheduleNextPoll();
}

QCoro::Task<void> PosAppOrderPoller::poll()
{
    QPointer<PosAppOrderPoller> self(this);
    const Bundle repositories = m_repositories;
    if (repositories) {
        if (quietWhileIdle()) {
            m_scheduler.markNoChange();
        } else {
            // Named outside the await: GCC 12 mishandles a lambda made inside a co_await expression.
            auto step = [self, repositories]() -> QCoro::Task<void> {
                if (self)
                    co_await self->pollStep(repositories);
            };
            // The result is ignored: a poll that finds the lock held is dropped without a
            // follow-up, unlike a refresh, since the next timed poll comes anyway.
            co_await lock().runExclusive(std::move(step));
        }
    }
    if (self)
        emit pollFinished();
}

QCoro::Task<void> PosAppOrderPoller::pollStep(Bundle repositories)
{
    QPointer<PosAppOrderPoller> self(this);
    // Started outside the try: GCC 12 destroys temporaries of a co_await inside a try twice.
    QCoro::Task<void> body = pollStepBody(std::move(repositories));
    try {
        co_await std::move(body);
    } catch (...) {
        if (self)
            self->logFailure(std::current_exception());
    }
}

QCoro::Task<void> PosAppOrderPoller::pollStepBody(Bundle repositories)
{
    QPointer<PosAppOrderPoller> self(this);
    {
        const PosOrdersPollEntity answer = co_await repositories->useCases->queries.pollAppOrders.execute(
            m_lastSignature, m_knownPendingCount, m_lastSeenId);
        if (!self)
            co_return;
        const QString sig = answer.kitchenSig().trimmed();
        const bool sigChanged = !sig.isEmpty() && sig != m_lastSignature;
        const std::optional<PosOrderSummaryEntity> &latest = answer.latestOrder();
        bool change = false;

        const bool quiet = !answer.hasNew() && answer.pendingCount() == m_knownPendingCount && !sigChanged;
        if (quiet) {
            // A quiet answer reloads nothing either way. A repeated record returns here; a new
            // one, say with another latest_id, fits none of the branches below and ends as no
            // change.
            Json record = Json::object();
            record["has_new"] = answer.hasNew();
            record["pending_count"] = answer.pendingCount();
            record["latest_id"] = latest && latest->id() ? Json(*latest->id()) : Json(nullptr);
            record["kitchen_sig"] = sig.toStdString();
            if (!PosCacheDomainHash::markChanged(domain, record)) {
                if (sig.isEmpty())
                    m_lastSignature.clear();
                m_scheduler.markNoChange();
                // Must follow markNoChange: after two errors that call alone would leave the 10
                // second back-off, and this one clears the count and recomputes.
                m_scheduler.resetErrors();
                co_return;
            }
        }

        if (!quiet && (answer.hasNew() || sigChanged)) {
            // Alerted before the reload, because refreshBody raises the marks that
            // raiseNewOrderAlert tests. With the count going from 2 to 3 and a new order 41, 3 > 2
            // alerts now; once 41 is loaded, 3 <= 3 and 41 <= 41 would drop an unforced alert.
            if (latest)
                raiseNewOrderAlert(*latest, answer.pendingCount(), sigChanged);
            // Stored before the reload suspends, so a feed alert arriving meanwhile with this
            // signature as its key is taken as raised already.
            if (!sig.isEmpty())
                m_lastSignature = sig;
            log(QStringLiteral("poll detected new/table order — running inline refresh"));
            const bool refreshed = co_await refreshLocked(repositories);
            if (!self)
                co_return;
            std::optional<qint64> wanted;
            // The order already in the alert goes first. Its entry in the reloaded list replaces
            // the kept copy, which may hold only the few fields raiseWebTableAlert filled in.
            if (m_alertOrder && m_alertOrder->id())
                wanted = m_alertOrder->id();
            else if (latest && latest->id())
                wanted = latest->id();
            if (wanted) {
                for (const PosOrderSummaryEntity &order : std::as_const(m_pending)) {
                    if (order.id() == wanted) {
                        m_alertOrder = order;
                        emit changed();
                        break;
                    }
                }
            }
            if (!latest && refreshed) {
                if (const std::optional<PosOrderSummaryEntity> newest = newestPending())
                    raiseNewOrderAlert(*newest, answer.pendingCount(), sigChanged);
            }
            events().notifyReconcileAll();
            log(refreshed ? QStringLiteral("refresh executed (from poll)")
                          : QStringLiteral("refresh completed — snapshot unchanged (from poll)"));
            change = true;
        } else if (answer.pendingCount() > m_knownPendingCount) {
            log(QStringLiteral("poll detected pending count increase — running inline refresh"));
            const bool refreshed = co_await refreshLocked(repositories);
            if (!self)
                co_return;
            if (const std::optional<PosOrderSummaryEntity> newest = newestPending())
                raiseNewOrderAlert(*newest, answer.pendingCount());
            log(refreshed ? QStringLiteral("refresh executed (from poll)")
                          : QStringLiteral("refresh completed — snapshot unchanged (from poll)"));
            change = true;
        } else if (answer.pendingCount() < m_knownPendingCount) {
            log(QStringLiteral("poll detected pending count change — running inline refresh"));
            const bool refreshed = co_await refreshLocked(repositories);
            if (!self)
                co_return;
            log(refreshed ? QStringLiteral("refresh executed (from poll)")
                          : QStringLiteral("refresh completed — snapshot unchanged (from poll)"));
            change = true;
        }

        // An empty signature is stored too, so the next non-empty one counts as changed, even if
        // it equals the one before.
        m_lastSignature = sig;
        if (change)
            m_scheduler.markChangeDetected();
        else
            m_scheduler.markNoChange();
        m_scheduler.resetErrors();
    }
}

QCoro::Task<void> PosAppOrderPoller::refresh()
{
    QPointer<PosAppOrderPoller> self(this);
    const Bundle repositories = m_repositories;
    if (!repositories) {
        emit refreshFinished();
        co_return;
    }
    if (quietWhileIdle()) {
        m_scheduler.markNoChange();
        emit refreshFinished();
        co_return;
    }
    log(QStringLiteral("refresh requested"));
    auto reload = [self, repositories]() -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        co_return co_await self->refreshLocked(repositories);
    };
    // Empty means the lock was held and nothing ran; false means the reload ran but found no
    // change or failed.
    const std::optional<bool> ran = co_await lock().runExclusive(std::move(reload));
    if (!self)
        co_return;
    if (!ran) {
        log(QStringLiteral("refresh skipped — lock held by concurrent caller"));
        // Refreshes turned away while a follow-up waits share it: three calls during one poll lead
        // to one later reload.
        if (m_followUpPending) {
            log(QStringLiteral("refresh coalesce already pending"));
        } else {
            // Set before the follow-up starts, which reads the mark as soon as the lock is free.
            m_followUpPending = true;
            posRunDetached(coalescedFollowUp(), QStringLiteral("POLL_ERROR: "));
        }
    } else {
        log(*ran ? QStringLiteral("refresh executed") : QStringLiteral("refresh completed — snapshot unchanged"));
    }
    emit refreshFinished();
}

QCoro::Task<void> PosAppOrderPoller::coalescedFollowUp()
{
    QPointer<PosAppOrderPoller> self(this);
    co_await lock().waitUntilFree();
    if (!self)
        co_return;
    // stop() took the mark back: the follow-up is cancelled, and whoever waits for it is told.
    if (!m_followUpPending) {
        emit refreshFinished();
        co_return;
    }
    // Cleared before the refresh, so that if another caller takes the lock first, the refresh can
    // book a new follow-up instead of finding one marked as pending.
    m_followUpPending = false;
    log(QStringLiteral("refresh coalesced follow-up running"));
    co_await refresh();
}

// Call only from inside runExclusive, as refresh and pollStepBody do; taking the lock here would
// collide with the caller's own hold. False stands for unchanged and for failed alike, and
// m_lastRefreshFailure tells the two apart.
QCoro::Task<bool> PosAppOrderPoller::refreshLocked(Bundle repositories)
{
    QPointer<PosAppOrderPoller> self(this);
    QCoro::Task<bool> body = refreshBody(std::move(repositories));
    try {
        const bool changed = co_await std::move(body);
        if (self)
            self->m_lastRefreshFailure = nullptr;
        co_return changed;
    } catch (...) {
        if (self) {
            self->m_lastRefreshFailure = std::current_exception();
            self->logFailure(self->m_lastRefreshFailure);
        }
    }
    co_return false;
}

QCoro::Task<bool> PosAppOrderPoller::refreshBody(Bundle repositories)
{
    QPointer<PosAppOrderPoller> self(this);
    // Both requests leave at once.
    QCoro::Task<QList<PosOrderSummaryEntity>> pendingCall = repositories->useCases->queries.getPendingOrders.execute();
    QCoro::Task<QList<PosOrderSummaryEntity>> activeCall = repositories->useCases->queries.getActiveOrders.execute();
    // The second task is already running, so the wait is the longer of the two requests, not their
    // sum. If either fails, the exception leaves before the lists are touched and the old ones
    // stay.
    QList<PosOrderSummaryEntity> pending = co_await std::move(pendingCall);
    QList<PosOrderSummaryEntity> active = co_await std::move(activeCall);
    if (!self)
        co_return false;
    Json record = Json::object();
    record["pending"] = appOrderObjects(pending);
    record["active"] = appOrderObjects(active);
    if (!PosCacheDomainHash::markChanged(domain, record)) {
        m_scheduler.markNoChange();
        co_return false;
    }
    m_pending = std::move(pending);
    m_active = std::move(active);
    // Only a reload that found a change and promoteAccepted move this count. After a failed reload
    // the next poll therefore sees the same difference and tries again, if the server still
    // reports that count.
    m_knownPendingCount = m_pending.size();
    for (const PosOrderSummaryEntity &order : std::as_const(m_pending))
        m_lastSeenId = std::max(m_lastSeenId, appOrderIdOf(order));
    m_lastAlertedPendingCount = m_knownPendingCount;
    m_scheduler.markChangeDetected();
    m_scheduler.resetErrors();
    emit changed();
    co_return true;
}

std::optional<PosOrderSummaryEntity> PosAppOrderPoller::newestPending() const
{
    std::optional<PosOrderSummaryEntity> newest;
    // Picks by highest id, not by place in the list; an order without an id counts as 0.
    for (const PosOrderSummaryEntity &order : m_pending)
        if (!newest || appOrderIdOf(order) > appOrderIdOf(*newest))
            newest = order;
    return newest;
}

void PosAppOrderPoller::raiseNewOrderAlert(const PosOrderSummaryEntity &order, qint64 pendingCount, bool force)
{
    const PosJsonReader reader = PosJsonReader::tolerant(order.order()).withNumericText();
    const qint64 id = appOrderIdOf(order);
    if (reader.text("order_channel", QString()).trimmed().toLower() == QLatin1String("pos")) {
        // Taken at a terminal: remembered, never announced.
        m_lastSeenId = std::max(m_lastSeenId, id);
        m_lastAlertedPendingCount = pendingCount;
        return;
    }
    // Dropped only when neither the count nor the id goes beyond what was handled. With count 4
    // and id 57 on record, an answer of 4 and 58 still alerts, while 4 and 57 does not. A changed
    // signature passes force and skips the test.
    if (!force && pendingCount <= m_lastAlertedPendingCount && id <= m_lastSeenId)
        return;
    m_lastSeenId = std::max(m_lastSeenId, id);
    m_lastAlertedPendingCount = pendingCount;

    const qint64 tableId = reader.id("pos_floor_table_id").value_or(0);
    const QString service = reader.text("service_type", QString()).toLower();
    if (tableId > 0 && (service == QLatin1String("dine_in") || service == QLatin1String("dine-in"))) {
        // A figure the reader refuses costs only the mark on the table; the alert below still goes
        // out.
        try {
            // By the rules of money and counts: 1e300 or -5 on the tile is no figure of the order,
            // so the tile is left to the floor plan's next read rather than showing one.
            const double total = reader.amount("total").value_or(0.0);
            const qint64 items = reader.count(reader.contains("items_count") ? "items_count" : "itemsCount").value_or(0);
            markAwaiting(items, tableId, total);
        } catch (const std::exception &e) {
            log(QStringLiteral("the awaiting table %1 is not marked: %2").arg(tableId).arg(QString::fromUtf8(e.what())));
        }
    }
    showAlert(order);
}

void PosAppOrderPoller::markAwaiting(qint64 itemsCount, qint64 tableId, double total)
{
    // The feed can raise an alert after stop, when there is no bundle to take the cache from.
    PosFloorPlanLiveSync::instance().applyAwaitingWebTableOrder(m_repositories ? m_repositories->globalCache : nullptr,
                                                                itemsCount, tableId, total);
}

void PosAppOrderPoller::showAlert(const PosOrderSummaryEntity &order)
{
    // One alert is held at a time: a later order replaces it and makes a dismissed overlay visible
    // again.
    m_alertOrder = order;
    m_alertVisible = true;
    m_scheduler.markChangeDetected();
    emit changed();
    if (m_options.alert)
        m_options.alert();
    else
        posRunDetached(PosOrderAlert::instance().notifyNewOrder(), QStringLiteral("PosOrderAlert: "));
}

void PosAppOrderPoller::raiseWebTableAlert(std::optional<qint64> itemsCount, const QString &key, qint64 orderId,
                                           qint64 tableId, const std::optional<QString> &tableLabel,
                                           std::optional<double> total)
{
    if (orderId <= 0 || tableId <= 0)
        return;
    const QString trimmed = key.trimmed();
    // An alert with an empty key cannot be recognised again, so each such call raises one.
    if (!trimmed.isEmpty() && trimmed == m_lastSignature)
        return; // raised already
    // Kept as the poll signature, so a poll that brings the same one sees no change in it and does
    // not force a second alert.
    if (!trimmed.isEmpty())
        m_lastSignature = trimmed;
    markAwaiting(itemsCount.value_or(0), tableId, total.value_or(0.0));
    // Built from the feed's few fields in the shape of a server order, with 0 for an unknown total
    // or item count. It is not added to m_pending; that list waits for a reload.
    Json order = Json::object();
    order["id"] = orderId;
    order["status"] = "pending";
    order["service_type"] = "dine_in";
    order["order_channel"] = "web";
    order["pos_floor_table_id"] = tableId;
    order["table_label"] = tableLabel.value_or(QString()).toStdString();
    order["total"] = total.value_or(0.0);
    order["items_count"] = itemsCount.value_or(0);
    order["awaiting_accept"] = true;
    showAlert(PosOrderSummaryEntity(orderId, QStringLiteral("pending"), JsonSnapshot(std::move(order))));
    events().notifyReconciled(QString::number(tableId));
    events().notifyReconcileAll();
}

void PosAppOrderPoller::dismissAlert()
{
    if (!m_alertVisible)
        return;
    // Only the visibility goes; the order stays, and a later poll may still update it.
    m_alertVisible = false;
    emit changed();
}

void PosAppOrderPoller::promoteAccepted(qint64 orderId, const PosOrderSummaryEntity &accepted)
{
    m_pending.removeIf([orderId](const PosOrderSummaryEntity &o) { return o.id() == orderId; });
    // Lowered here so the next poll does not take the accepted order for a change: with 3 pending
    // and one accepted, an answer of 2 already matches.
    m_knownPendingCount = m_pending.size();
    m_lastAlertedPendingCount = m_knownPendingCount;
    // An accepted order without an id of its own is matched by the requested one. Removing that id
    // first keeps the order from standing in the active list twice.
    const qint64 activeId = accepted.id().value_or(orderId);
    m_active.removeIf([activeId](const PosOrderSummaryEntity &o) { return o.id() == activeId; });
    m_active.prepend(accepted);
    m_scheduler.markChangeDetected();
    emit changed();
}

void PosAppOrderPoller::setIdleMode(bool idle)
{
    // The scheduler must switch first, because scheduleNextPoll reads its interval when idle.
    // Arming again at once means that the end of idleness replaces a wait of up to 30 seconds with
    // one of 1 or 3.
    m_scheduler.setIdleMode(idle);
    if (m_repositories && m_running)
        scheduleNextPoll();
}

#include "moc_pos_app_order_poller.cpp"

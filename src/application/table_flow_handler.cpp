/*
 * Opens a table's session, decides which copy of its order is shown, and gives the table back on
 * leaving. bootstrap weighs the server's order against the local snapshot kept by the reconciler
 * and passes the chosen one through the applier into the shared session, then saves the result as
 * the new snapshot. The heartbeat is a timer object of its own, started by startSessionHeartbeat
 * and stopped by cleanupOnLeave or dispose, so it can be handed on to a later handler.
 */
#include "application/table_flow_handler.h"

#include "application/order_entity_applier.h"
#include "application/table_flow_options.h"
#include "application/table_order_coordinator.h"
#include "application/table_order_session.h"
#include "application/table_remote_editor_hint.h"
#include "core/pos_api_exception.h"
#include "core/pos_detached.h"
#include "core/pos_json_reader.h"
#include "data/pos_repositories.h"
#include "data/repositories/pos_tables_repository_impl.h"
#include "observability/pos_observability.h"
#include "offline/pos_state_reconciler.h"
#include "offline/pos_transaction_engine.h"
#include "services/pos_api.h"

#include <QPointer>

namespace {

const QString kTableFlowLogPrefix = QStringLiteral("TableFlowHandler: ");

// Counts only entries that are JSON objects: two objects and a null give 2. An entity without an
// embedded order or an items array gives 0, so it loses to any order with lines in the comparison
// in bootstrap.
int tableFlowLineCount(const PosTableOrderEntity &entity)
{
    const std::optional<Json> order = entity.embeddedOrder();
    const Json *items = order ? PosJsonReader::tolerant(*order).array("items") : nullptr;
    if (!items)
        return 0;
    int count = 0;
    for (const Json &line : *items)
        if (line.is_object())
            ++count;
    return count;
}

} // namespace

TableSessionHeartbeat::TableSessionHeartbeat(std::shared_ptr<const PosRepositories> repositories, QString tableKey,
                                             std::chrono::milliseconds period)
    : m_repositories(std::move(repositories))
    , m_tableKey(std::move(tableKey))
{
    m_timer.setInterval(period);
    // A slot cannot await, so the beat runs detached. With this as the context object, the
    // connection ends when the heartbeat is destroyed.
    connect(&m_timer, &QTimer::timeout, this, [this] { posRunDetached(beat(), kTableFlowLogPrefix); });
}

void TableSessionHeartbeat::start()
{
    m_timer.start();
}

void TableSessionHeartbeat::stop()
{
    m_timer.stop();
}

QCoro::Task<void> TableSessionHeartbeat::beat()
{
    // The heartbeat may be destroyed while the request is on its way. Everything used after the
    // await is therefore a local copy or the shared hint instance, and the object is touched again
    // only through this guarded pointer.
    QPointer<TableSessionHeartbeat> alive(this);
    const auto repositories = m_repositories;
    const QString tableKey = m_tableKey;
    TableRemoteEditorHint &hint = TableRemoteEditorHint::instance();
    try {
        QCoro::Task<void> call = repositories->useCases->commands.heartbeatTableSession.execute(tableKey);
        co_await std::move(call);
        hint.setRemoteEditor(tableKey, std::nullopt);
    } catch (const PosApiException &e) {
        // Another terminal's user holds the table: shown, nothing blocked.
        if (e.statusCode() == 409)
            hint.setRemoteEditor(tableKey, PosJsonReader::tolerant(e.body()).text("occupied_by"));
    } catch (...) {
    }
    // Emitted after failed beats too, since the handlers above swallow their exceptions.
    if (alive)
        emit alive->beatDone();
}

TableFlowHandler::TableFlowHandler(std::shared_ptr<const PosRepositories> repositories,
                                   std::shared_ptr<const TableOrderCoordinator> coordinator,
                                   std::shared_ptr<TableOrderSession> session,
                                   std::shared_ptr<OrderEntityApplier> applier, QString tableKey,
                                   std::shared_ptr<const TableFlowOptions> options,
                                   std::shared_ptr<TableSessionHeartbeat> heartbeat)
    : m_repositories(std::move(repositories))
    , m_coordinator(std::move(coordinator))
    , m_session(std::move(session))
    , m_applier(std::move(applier))
    , m_tableKey(std::move(tableKey))
    , m_options(std::move(options))
    , m_heartbeat(std::move(heartbeat))
{
    // Built from the members, because the parameters have been moved from by now.
    if (!m_heartbeat)
        m_heartbeat = std::make_shared<TableSessionHeartbeat>(m_repositories, m_tableKey, m_options->heartbeatPeriod);
}

// Returns the coordinator's data unchanged in each case; the order actually shown may differ from
// data.initialOrder and is found in the session.
QCoro::Task<TableOrderBootstrapData> TableFlowHandler::bootstrap()
{
    const auto self = shared_from_this();
    PosStateReconciler &reconciler = m_repositories->api->engine->reconciler();
    // The applier draws optimistic ids without waiting from here on.
    co_await reconciler.primeOptimisticLineIds();
    QCoro::Task<TableOrderBootstrapData> start = m_coordinator->bootstrap();
    TableOrderBootstrapData data = co_await std::move(start);

    if (!data.initialOrder) {
        // The queue is asked before anything is cleared: an order begun here whose additions are
        // still unsent is unknown to the server, and dropping its snapshot would take it off the
        // screen.
        QCoro::Task<bool> waiting = showOrderBegunHere();
        if (co_await std::move(waiting))
            co_return data;
        QCoro::Task<void> clear = reconciler.clearSnapshot(m_tableKey);
        co_await std::move(clear);
        m_applier->releaseTableLocally();
        co_return data;
    }
    // Refers into data, which lives in the coroutine frame and so stays valid across the awaits
    // below.
    const PosTableOrderEntity &server = *data.initialOrder;
    QCoro::Task<std::optional<Json>> load = reconciler.loadSnapshot(m_tableKey);
    const std::optional<Json> snapshot = co_await std::move(load);
    if (!snapshot || PosStateReconciler::isFinishedOrder(*snapshot)) {
        // A finished order is removed so that it is not weighed again at the next start.
        if (snapshot) {
            QCoro::Task<void> clear = reconciler.clearSnapshot(m_tableKey);
            co_await std::move(clear);
        }
        m_applier->apply(server, /*force=*/true);
    } else {
        const PosTableOrderEntity local = PosTableOrderEntity::fromOrderMap(*snapshot);
        // The snapshot wins only when it has sent more to the kitchen and lost no line.
        if (local.kitchenPendingLineCount() >= server.kitchenPendingLineCount()
            || tableFlowLineCount(local) < tableFlowLineCount(server))
            m_applier->apply(server, /*force=*/true, /*mergeOptimistic=*/true);
        else
            m_applier->apply(local, /*force=*/true);
    }
    // Saves what the session holds after the choice and any merge, not the server's raw answer, so
    // the next start compares against what was shown.
    if (m_session->currentEntity && m_session->currentEntity->hasEmbeddedOrder()) {
        QCoro::Task<void> save = reconciler.saveSnapshot(m_tableKey, *m_session->currentEntity);
        co_await std::move(save);
        posRunDetached(PosObservability::orderCreated(m_tableKey), kTableFlowLogPrefix);
    }
    co_return data;
}

// A false answer makes bootstrap clear the snapshot and release the table, so true is returned
// only when an order with content has reached the session.
QCoro::Task<bool> TableFlowHandler::showOrderBegunHere()
{
    const auto self = shared_from_this();
    PosStateReconciler &reconciler = m_repositories->api->engine->reconciler();
    // Read from the queue: an addition still on its way counts.
    QCoro::Task<void> pending = reconciler.refreshPendingTables();
    co_await std::move(pending);
    if (!reconciler.hasPendingMutationsForTable(m_tableKey))
        co_return false;
    QCoro::Task<std::optional<Json>> load = reconciler.loadSnapshot(m_tableKey);
    const std::optional<Json> snapshot = co_await std::move(load);
    // An order the server numbered and no longer holds has ended elsewhere.
    if (!snapshot || PosStateReconciler::isFinishedOrder(*snapshot) || PosJsonReader::tolerant(*snapshot).withNumericText().id("id"))
        co_return false;
    // As a refresh shows it: the lines this terminal showed at their price, merged over the
    // queue's own copy of the order, whose lines without a price they stand for.
    Json shown = *snapshot;
    Json queued = *snapshot;
    shown["items"] = Json::array();
    queued["items"] = Json::array();
    if (const Json *items = PosJsonReader::tolerant(*snapshot).array("items"))
        for (const Json &line : *items)
            (PosStateReconciler::isQueuedAdditionLine(line) ? queued : shown)["items"].push_back(line);
    // Set directly and before apply, so that the merge finds the lines already shown here and not
    // those of an earlier entity.
    m_session->currentEntity = PosTableOrderEntity::fromOrderMap(shown);
    m_applier->apply(PosTableOrderEntity::fromOrderMap(queued), /*force=*/true, /*mergeOptimistic=*/true);
    co_return m_session->currentEntity && m_session->currentEntity->hasEmbeddedOrder() && !m_session->orderState.isEmpty();
}

void TableFlowHandler::startSessionHeartbeat()
{
    m_heartbeat->start();
}

QCoro::Task<void> TableFlowHandler::cleanupOnLeave()
{
    const auto self = shared_from_this();
    // Stopped before anything is awaited: no beat follows the release.
    m_heartbeat->stop();
    try {
        QCoro::Task<void> release = m_repositories->useCases->commands.releaseTableSession.execute(m_tableKey);
        co_await std::move(release);
    } catch (...) {
    }
}

QCoro::Task<bool> TableFlowHandler::releaseEmptyTable(std::optional<qint64> orderId, QString reason)
{
    const auto self = shared_from_this();
    // Not undone when the server call fails: false speaks of the server only, and the table stays
    // released here.
    m_applier->releaseTableLocally();
    try {
        QCoro::Task<void> release = m_repositories->useCases->commands.releaseTable.execute(m_tableKey, orderId, reason);
        co_await std::move(release);
    } catch (...) {
        co_return false;
    }
    co_return true;
}

// Leaves the session and the applier untouched; putting the order on display is up to the caller.
// Unlike the two releases above, it lets failures through.
QCoro::Task<PosTableOrderEntity> TableFlowHandler::fetchCurrentOrder()
{
    const auto self = shared_from_this();
    const auto repositories = m_repositories;
    QCoro::Task<PosTableOrderEntity> fetch = repositories->tablesRepository->fetchTableOrder(m_tableKey);
    co_return co_await std::move(fetch);
}

// Stops the timer only. A beat already sent still finishes, and the server session is not
// released, which is cleanupOnLeave's part. As the heartbeat is shared, this also stops it for a
// handler that has taken it over.
void TableFlowHandler::dispose()
{
    m_heartbeat->stop();
}

#include "moc_table_flow_handler.cpp"

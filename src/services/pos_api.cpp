/*
 * Bundles the service groups over one client and one transaction engine, and runs the single
 * offline sync worker of the process. The worker is not tied to one facade: its callbacks look up
 * the process-wide current facade on each call, so a sign-in can swap the services under a running
 * worker. startOfflineSync creates the worker and wires its events, login and saveToken can make a
 * facade current, and finishSendsBeforeExit waits for the worker at the end. Calls from the
 * screens are passed on to the group that owns them. A facade has to be held by a shared_ptr,
 * because its methods use shared_from_this.
 */
#include "services/pos_api.h"

#include "core/pos_api_settings.h"
#include "core/pos_detached.h"
#include "offline/pos_offline_context.h"
#include "offline/pos_refused_changes.h"
#include "offline/pos_state_reconciler.h"
#include "offline/pos_sync_events.h"
#include "offline/pos_table_read_backs.h"
#include "services/api/pos_mutation_replayer.h"
#include "services/updates/app_update_check.h"

#include <QObject>

#include <stdexcept>

namespace {

// The offline sync of the process.
struct ProcessSync
{
    // The facade the worker's callbacks send through. This reference keeps it alive even when no
    // screen holds it any more.
    std::shared_ptr<PosApi> current;
    // Bound to one offline context. Null before the first start and again after the database of
    // that context is destroyed.
    std::unique_ptr<PosSyncWorker> worker;
    // Kept outside the facades, so it stays in force when one facade replaces another.
    PosApi::RealtimeConfigurator realtime;
};

// The local static is built on the first call, so the state exists whichever caller comes first.
ProcessSync &processSync()
{
    static ProcessSync sync;
    return sync;
}

} // namespace

// Members are initialized in the order the class declares them, not in the order written here.
// client and engine must therefore be declared before the groups that receive them, and tables and
// kitchen before the replayer. m_offline has to come after engine, because it moves
// options.offline away. The replayer shares the tables and kitchen objects with the screens, so
// replays and screen calls use the same client.
PosApi::PosApi(std::shared_ptr<PosApiClient> client_, Options options)
    : client(std::move(client_))
    , engine(std::make_shared<PosTransactionEngine>(options.offline))
    , tables(std::make_shared<TablesApi>(client, engine))
    , kitchen(std::make_shared<KitchenApi>(client, engine))
    , auth(std::make_shared<AuthApi>(client, options.secureStore))
    , orders(std::make_shared<OrdersApi>(client))
    , reports(std::make_shared<ReportsApi>(client))
    , settings(std::make_shared<SettingsApi>(client))
    , m_replayer(std::make_shared<PosMutationReplayer>(tables, kitchen))
    , m_offline(options.offline ? std::move(options.offline) : PosOfflineContext::processWide())
{
    PosApiClient::setLastBuilt(client);
}

std::shared_ptr<PosApi> PosApi::create(std::shared_ptr<PosApiClient> client)
{
    return create(std::move(client), Options{});
}

// Puts the new facade under a shared_ptr at once, which shared_from_this needs. That is also why
// the sync is not started in the constructor: shared_from_this does not work there yet, so load
// starts it on the finished object.
std::shared_ptr<PosApi> PosApi::create(std::shared_ptr<PosApiClient> client, Options options)
{
    return std::shared_ptr<PosApi>(new PosApi(std::move(client), std::move(options)));
}

// Builds the facade for the stored server address and starts the sync before returning it, so the
// worker is wired up by the time a caller has the facade.
QCoro::Task<std::shared_ptr<PosApi>> PosApi::load()
{
    const QString origin = co_await PosApiSettings::loadBaseUrl();
    std::shared_ptr<PosApi> api = create(PosApiClient::create(origin));
    api->startOfflineSync();
    // Runs detached, so start-up does not wait for the pending tables and a failure there does not
    // fail load.
    posRunDetached(api->engine->reconciler().refreshPendingTables(), QStringLiteral("PosApi: "));
    co_return api;
}

// Null until a facade has started the sync, and again after the worker's database is destroyed.
std::shared_ptr<PosApi> PosApi::current()
{
    return processSync().current;
}

// A borrowed pointer, null without a worker. The process-wide state owns the worker and may
// replace it in startOfflineSync, so callers should ask again instead of storing it.
PosSyncWorker *PosApi::syncWorker()
{
    return processSync().worker.get();
}

// Without a worker there is nothing to wait for, so the answer is true. Otherwise the worker gets
// a time limit long enough for one request with its retry, and its result is passed on.
QCoro::Task<bool> PosApi::finishSendsBeforeExit()
{
    ProcessSync &sync = processSync();
    if (!sync.worker)
        co_return true;
    // A request makes two attempts; the busy time-out of the mark follows it.
    std::chrono::milliseconds bound = 2 * PosApiClient::defaultAttemptTimeout;
    // The current client may have an attempt time-out of its own, which then replaces the default.
    // With 10 seconds per attempt the limit is 2 x 10 + 5 = 25 seconds.
    if (sync.current)
        bound = 2 * sync.current->client->attemptTimeout();
    bound += std::chrono::milliseconds(5000);
    co_return co_await sync.worker->finishBeforeExit(bound);
}

// bootstrap reads this when its server answer has arrived, so a configurator set later takes
// effect only at the next bootstrap.
void PosApi::setRealtimeConfigurator(RealtimeConfigurator configurator)
{
    processSync().realtime = std::move(configurator);
}

namespace {

// A worker whose services are being replaced: it starts nothing more and goes once its pass (the
// send on the wire answered and marked) has ended.
void retireSyncWorker(std::unique_ptr<PosSyncWorker> worker)
{
    // Ownership leaves the unique_ptr here, since its destructor would delete the worker at once,
    // even in the middle of a send. From now on deleteLater ends the worker's life.
    PosSyncWorker *retired = worker.release();
    retired->stop();
    if (!retired->isFlushing()) {
        retired->deleteLater();
        return;
    }
    // The pass still running needs the worker object, so the deletion is tied to the signal that
    // the passes have ended.
    QObject::connect(retired, &PosSyncWorker::passesEnded, retired, &QObject::deleteLater);
}

} // namespace

void PosApi::startOfflineSync()
{
    ProcessSync &sync = processSync();
    if (sync.worker && sync.worker->context() == m_offline)
        return; // one worker per process; this facade becomes current when it signs in
    // Services over another database (rebuilt at a sign-in, a re-activation): the worker of the
    // old ones ends, and one over these takes over through this facade.
    if (sync.worker)
        retireSyncWorker(std::move(sync.worker));
    // Set before the worker is built and started, because the worker's callbacks find their facade
    // through it.
    sync.current = shared_from_this();
    // The callbacks capture no facade. They read the current one each time they run, so
    // makeCurrent can exchange it without building a new worker.
    sync.worker = std::make_unique<PosSyncWorker>(&PosApi::replayThroughCurrent,
                                                  [] {
                                                      // The worker's test for being signed in: there must
                                                      // be a current facade and its client must hold a
                                                      // token.
                                                      const std::shared_ptr<PosApi> api = processSync().current;
                                                      return api && api->client->hasToken();
                                                  },
                                                  m_offline);
    sync.worker->setReplayRoute(&PosApi::routeThroughCurrent);
    PosSyncEvents &events = m_offline->events;
    // The worker is the context object of the connection, so Qt drops the connection when the
    // worker is destroyed, and a replaced worker leaves no lasting subscription behind.
    QObject::connect(&events, &PosSyncEvents::reconcileAll, sync.worker.get(), [] {
        if (const std::shared_ptr<PosApi> api = processSync().current)
            posRunDetached(api->reconcilePendingTables(), QStringLiteral("PosApi: "));
    });
    // A change refused for good leaves its optimistic trace in the table's snapshot, and a
    // refused settlement left its table settled here: the server's order replaces them, read
    // through the signed-in facade until a read succeeds.
    PosTableReadBacks &readBacks = PosTableReadBacks::of(m_offline);
    // The source is asked for a fetch function when one is needed and returns nullopt while nobody
    // is signed in. The function it hands out holds the tables group itself, so it stays usable
    // after the local facade reference ends.
    readBacks.setFetchSource([]() -> std::optional<PosStateReconciler::FetchTableOrder> {
        const std::shared_ptr<PosApi> api = processSync().current;
        if (!api || !api->client->hasToken())
            return std::nullopt;
        return api->reconcileFetch();
    });
    // A weak pointer, so that the connection does not keep the offline context alive. If the
    // context is gone when a refusal arrives, the handler does nothing.
    const std::weak_ptr<PosOfflineContext> offline = m_offline;
    QObject::connect(&PosRefusedChanges::of(m_offline), &PosRefusedChanges::arrived, sync.worker.get(),
                     [offline](const QString &tableKey, const QString &mutationType, bool triedAgain) {
                         const std::shared_ptr<PosOfflineContext> ctx = offline.lock();
                         // A first refusal of any kind requests a read-back. With triedAgain set,
                         // only a settlement does: a settlement refused again asks for the
                         // server's order once more, while an item addition refused again does
                         // not.
                         if (ctx && (!triedAgain || mutationType == PosMutationType(PosMutationType::settleOrder).wireName()))
                             PosTableReadBacks::of(ctx).request(tableKey);
                     });
    // Started after the connection above is made, so that arrivals signalled by this refresh reach
    // the handler.
    posRunDetached(PosRefusedChanges::of(m_offline).refresh(), QStringLiteral("PosApi: "));
    // The worker reads its services' database (and through it their preferences): when the
    // database goes, the worker goes with it at once, so that no queue change reaches it after.
    PosSyncWorker *worker = sync.worker.get();
    QObject::connect(&m_offline->db, &QObject::destroyed, worker, [worker] {
        // The captured pointer tells which worker this connection was made for. A retired worker
        // may still be alive when its old database goes, and the comparison keeps that from
        // tearing down the worker that has taken over.
        ProcessSync &s = processSync();
        if (s.worker.get() != worker)
            return;
        s.worker.reset();
        s.current.reset();
    });
    // Comes last, when the route, the read-back source and the connections are in place, so the
    // first pass already finds them.
    sync.worker->start();
}

// Makes this facade the one the worker sends through. login calls it after a successful sign-in,
// and saveToken when the facade already in use gets a token.
void PosApi::makeCurrent()
{
    ProcessSync &sync = processSync();
    // A run begun under another facade is ended before the switch, so that it does not carry on
    // with the new user's services. When the same facade signs in again, the run is left alone.
    if (sync.worker && sync.current.get() != this)
        sync.worker->endCurrentRun();
    sync.current = shared_from_this();
    // Must follow the switch, because the flush checks the token and replays through the current
    // facade. It is detached, so a sign-in does not wait for the queue to be sent.
    if (sync.worker)
        posRunDetached(sync.worker->flush(), QStringLiteral("PosSyncWorker: "));
}

// The worker's way to send one queued record. The facade is picked once per record, so a switch
// during a send takes effect from the next record on.
QCoro::Task<Json> PosApi::replayThroughCurrent(PosMutationRecord record)
{
    // Held for the whole replay: a sign-out that drops the facade cannot pull it away mid-send.
    const std::shared_ptr<PosApi> api = processSync().current;
    // Thrown inside the coroutine, so the error reaches whoever awaits the task and the record is
    // not reported as replayed.
    if (!api)
        throw std::logic_error("no server facade to replay through");
    co_return co_await api->m_replayer->replay(std::move(record));
}

// Unlike a replay, asking for the route without a current facade is no error: nullopt says there
// is none.
QCoro::Task<std::optional<PosReplayRoute>> PosApi::routeThroughCurrent()
{
    const std::shared_ptr<PosApi> api = processSync().current;
    if (!api)
        co_return std::nullopt;
    co_return co_await api->m_replayer->route();
}

// Turns a table read into the entity the reconciler works with. It is static and takes the group
// by value, so the coroutine frame keeps the group alive during the read without needing the
// facade.
QCoro::Task<PosTableOrderEntity> PosApi::fetchForReconcile(std::shared_ptr<TablesApi> tables, QString tableKey)
{
    const PosTableOrderResponse answer = co_await tables->fetchTableOrder(tableKey);
    if (const std::optional<Json> order = answer.order())
        co_return PosTableOrderEntity::fromOrderMap(*order);
    // An answer without an order still yields an entity, one that names the table and has nothing
    // else. For the key "12" the map is {"table_id": "12"}, with the key as text and not as a
    // number.
    Json bare = Json::object();
    bare["table_id"] = tableKey.toStdString();
    co_return PosTableOrderEntity(JsonSnapshot(std::move(bare)), {});
}

// The returned lambda holds the tables group and not this, so it may outlive the facade. It is no
// coroutine itself: it passes a copy of the group to fetchForReconcile, so even the lambda may be
// destroyed while a read is running.
PosStateReconciler::FetchTableOrder PosApi::reconcileFetch() const
{
    std::shared_ptr<TablesApi> group = tables;
    return [group](QString tableKey) { return fetchForReconcile(group, std::move(tableKey)); };
}

// Reconciles the pending tables first and then starts the read-backs that are due. If the
// reconciling throws, readDue is not reached in this run.
QCoro::Task<void> PosApi::reconcilePendingTables()
{
    const std::shared_ptr<PosApi> self = shared_from_this();
    co_await engine->reconciler().reconcileOnResume(reconcileFetch());
    PosTableReadBacks::of(m_offline).readDue();
}

// Fetches the bootstrap answer, sets up realtime with it and only then returns. An exception from
// the configurator therefore also fails the bootstrap, and the reconciling below is not started.
QCoro::Task<PosBootstrapResponse> PosApi::bootstrap()
{
    const std::shared_ptr<PosApi> self = shared_from_this();
    PosBootstrapResponse response = co_await auth->bootstrap();
    // Works on a copy, so that setting another configurator during the awaits does not destroy the
    // one being run.
    if (RealtimeConfigurator realtime = processSync().realtime) {
        std::optional<QString> token = co_await client->getToken();
        co_await realtime(response.json(), std::move(token), client->origin());
    }
    // Detached, so the caller gets its answer without waiting for the table reads.
    // reconcilePendingTables keeps the facade alive by itself.
    posRunDetached(reconcilePendingTables(), QStringLiteral("PosApi: "));
    co_return response;
}

QCoro::Task<PosLoginResponse> PosApi::login(std::optional<QString> deviceName, QString login, QString password,
                                            std::optional<qint64> restaurantId, std::optional<QString> restaurantSlug)
{
    const std::shared_ptr<PosApi> self = shared_from_this();
    PosLoginResponse response =
        co_await auth->login(std::move(deviceName), std::move(login), std::move(password), restaurantId, std::move(restaurantSlug));
    // Reached only when the sign-in succeeded. A failed one throws at the await above, and the
    // facade that was current stays current.
    makeCurrent();
    co_return response;
}

void PosApi::setOnUnauthorized(PosApiClient::UnauthorizedCallback callback)
{
    client->setUnauthorizedCallback(std::move(callback));
}

QCoro::Task<std::optional<QString>> PosApi::getToken()
{
    const std::shared_ptr<PosApi> self = shared_from_this();
    co_return co_await client->getToken();
}

// Stores the token and, when this is the facade already in use, wakes the worker. A token saved on
// any other facade does not make that facade current; only login does.
QCoro::Task<void> PosApi::saveToken(std::optional<QString> token)
{
    const std::shared_ptr<PosApi> self = shared_from_this();
    co_await client->saveToken(std::move(token));
    // Asks the client, because the token argument has been moved away. As this facade is already
    // current, makeCurrent ends no run here and just starts a flush.
    if (client->hasToken() && processSync().current == self)
        makeCurrent();
}

QCoro::Task<AppUpdateStatus> PosApi::checkAppUpdate()
{
    const std::shared_ptr<PosApi> self = shared_from_this();
    // A local of the coroutine frame, so the check object lives until its awaited task has
    // finished.
    AppUpdateCheck check(client);
    co_return co_await check.check();
}

QCoro::Task<PosDebtAccountsResponse> PosApi::fetchDebtAccountsMeta()
{
    const std::shared_ptr<PosApi> self = shared_from_this();
    co_return co_await settings->fetchDebtAccountsMeta(false);
}

// The pattern of the forwarding methods below: self keeps the facade, and with it the group, alive
// while the call is suspended, even if the caller drops its last reference. Arguments are taken by
// value because references to a caller's temporaries could dangle after the first suspension.
QCoro::Task<PosMenuResponse> PosApi::fetchMenu(QString menuLang)
{
    const std::shared_ptr<PosApi> self = shared_from_this();
    co_return co_await tables->fetchMenu(std::move(menuLang));
}

QCoro::Task<PosFloorPlanResponse> PosApi::fetchFloorPlan(std::optional<qint64> registerId)
{
    const std::shared_ptr<PosApi> self = shared_from_this();
    co_return co_await tables->fetchFloorPlan(std::move(registerId));
}

QCoro::Task<PosFloorPlanResponse> PosApi::saveFloorPlan(Json floors)
{
    const std::shared_ptr<PosApi> self = shared_from_this();
    co_return co_await tables->saveFloorPlan(std::move(floors));
}

QCoro::Task<PosFloorPlanResponse> PosApi::addRegisterParkTable(qint64 registerId)
{
    const std::shared_ptr<PosApi> self = shared_from_this();
    co_return co_await tables->addRegisterParkTable(registerId);
}

// Both ids are plain qint64, so the compiler does not notice when they are swapped: the register
// comes first, then the table.
QCoro::Task<PosFloorPlanResponse> PosApi::removeRegisterParkTable(qint64 registerId, qint64 tableId)
{
    const std::shared_ptr<PosApi> self = shared_from_this();
    co_return co_await tables->removeRegisterParkTable(registerId, tableId);
}

// Goes through the same TablesApi object as fetchForReconcile. Its shared reads are a member of
// that object, so a screen and the reconciler can join one request for a table.
QCoro::Task<PosTableOrderResponse> PosApi::fetchTableOrder(QString tableKey)
{
    const std::shared_ptr<PosApi> self = shared_from_this();
    co_return co_await tables->fetchTableOrder(std::move(tableKey));
}

QCoro::Task<PosTableClaimResponse> PosApi::claimTable(QString tableKey, std::optional<qint64> registerId)
{
    const std::shared_ptr<PosApi> self = shared_from_this();
    co_return co_await tables->claimTable(std::move(tableKey), std::move(registerId));
}

QCoro::Task<void> PosApi::heartbeatTableSession(QString tableKey)
{
    const std::shared_ptr<PosApi> self = shared_from_this();
    co_await tables->heartbeatTableSession(std::move(tableKey));
}

QCoro::Task<void> PosApi::releaseTableSession(QString tableKey)
{
    const std::shared_ptr<PosApi> self = shared_from_this();
    co_await tables->releaseTableSession(std::move(tableKey));
}

QCoro::Task<void> PosApi::releaseTable(QString tableKey, std::optional<qint64> orderId, QString reason)
{
    const std::shared_ptr<PosApi> self = shared_from_this();
    co_await tables->releaseTable(std::move(tableKey), std::move(orderId), std::move(reason));
}

// TablesApi declares no direct twin for this change or for the table hospitality below, unlike for
// the edits that follow them. The order id and the discount value convert into each other
// silently, so mind their order.
QCoro::Task<PosTableOrderResponse> PosApi::applyTableDiscount(QString tableKey, std::optional<QString> discountType, qint64 orderId, double discountValue)
{
    const std::shared_ptr<PosApi> self = shared_from_this();
    co_return co_await tables->applyTableDiscount(std::move(tableKey), std::move(discountType), orderId, discountValue);
}

QCoro::Task<PosTableOrderResponse> PosApi::setTableHospitality(QString tableKey, bool isHospitality, qint64 orderId)
{
    const std::shared_ptr<PosApi> self = shared_from_this();
    co_return co_await tables->setTableHospitality(std::move(tableKey), isHospitality, orderId);
}

// Both optionals have the same type, so swapping them compiles: the expected state version comes
// first, then the order id.
QCoro::Task<PosTableOrderResponse> PosApi::addTableItems(QString tableKey, Json items, std::optional<qint64> expectedStateVersion, std::optional<qint64> orderId)
{
    const std::shared_ptr<PosApi> self = shared_from_this();
    co_return co_await tables->addTableItems(std::move(tableKey), std::move(items), std::move(expectedStateVersion), std::move(orderId));
}

QCoro::Task<PosTableOrderResponse> PosApi::updateTableOrder(QString tableKey, std::optional<qint64> guestCount, std::optional<qint64> orderId, std::optional<QString> notes)
{
    const std::shared_ptr<PosApi> self = shared_from_this();
    co_return co_await tables->updateTableOrder(std::move(tableKey), std::move(guestCount), std::move(orderId), std::move(notes));
}

// An absent optional and a set one stay distinct on the way down: empty notes are passed as a
// value, while nullopt passes none.
QCoro::Task<PosTableOrderResponse> PosApi::updateTableLine(QString tableKey, qint64 lineId, std::optional<qint64> expectedStateVersion, std::optional<QString> notes, std::optional<double> qty)
{
    const std::shared_ptr<PosApi> self = shared_from_this();
    co_return co_await tables->updateTableLine(std::move(tableKey), lineId, std::move(expectedStateVersion), std::move(notes), std::move(qty));
}

// The first key is the table the lines leave and the second the one they go to. Both are QString,
// so a mix-up would reverse the transfer without a compile error.
QCoro::Task<PosTableOrderResponse> PosApi::transferTableLines(QString fromTableKey, QString toTableKey, QList<qint64> lineIds, std::optional<qint64> orderId)
{
    const std::shared_ptr<PosApi> self = shared_from_this();
    co_return co_await tables->transferTableLines(std::move(fromTableKey), std::move(toTableKey), std::move(lineIds), std::move(orderId));
}

// The argument struct is shared with the replay twin. Its receivedUsd and receivedEur belong to
// stored payloads that are replayed, not to a settlement made from a screen.
QCoro::Task<PosTableOrderResponse> PosApi::settleTable(TableSettleArgs args)
{
    const std::shared_ptr<PosApi> self = shared_from_this();
    co_return co_await tables->settleTable(std::move(args));
}

// The kitchen group changes table orders too and answers with the same response type as the tables
// group, so screens can treat both answers alike. It is built over the same engine, and the
// replayer holds it as well.
QCoro::Task<PosTableOrderResponse> PosApi::dispatchTable(QString tableKey, qint64 orderId)
{
    const std::shared_ptr<PosApi> self = shared_from_this();
    co_return co_await kitchen->dispatchTable(std::move(tableKey), orderId);
}

QCoro::Task<PosTableOrderResponse> PosApi::voidTableLine(QString tableKey, qint64 lineId, std::optional<QString> reason, double qty)
{
    const std::shared_ptr<PosApi> self = shared_from_this();
    co_return co_await kitchen->voidTableLine(std::move(tableKey), lineId, std::move(reason), qty);
}

QCoro::Task<PosTableOrderResponse> PosApi::setTableLineHospitality(QString tableKey, qint64 lineId, bool isHospitality)
{
    const std::shared_ptr<PosApi> self = shared_from_this();
    co_return co_await kitchen->setTableLineHospitality(std::move(tableKey), lineId, isHospitality);
}

// The facade remembers no position between polls: the caller keeps the last id and passes it each
// time.
QCoro::Task<PosPrintQueuePollResponse> PosApi::pollPrintQueue(qint64 sinceId)
{
    const std::shared_ptr<PosApi> self = shared_from_this();
    co_return co_await kitchen->pollPrintQueue(sinceId);
}

QCoro::Task<void> PosApi::ackPrintJob(qint64 jobId)
{
    const std::shared_ptr<PosApi> self = shared_from_this();
    co_await kitchen->ackPrintJob(jobId);
}

QCoro::Task<PosKitchenVoidsReportResponse> PosApi::fetchKitchenVoidsReport(std::optional<QString> from, std::optional<qint64> registerId, std::optional<QString> to)
{
    const std::shared_ptr<PosApi> self = shared_from_this();
    co_return co_await kitchen->fetchKitchenVoidsReport(std::move(from), std::move(registerId), std::move(to));
}

QCoro::Task<PosStationSalesReportResponse> PosApi::fetchStationSalesReport(std::optional<QString> from, std::optional<qint64> registerId, std::optional<QString> to)
{
    const std::shared_ptr<PosApi> self = shared_from_this();
    co_return co_await kitchen->fetchStationSalesReport(std::move(from), std::move(registerId), std::move(to));
}

// The orders, reports and settings groups are built with the client alone. Unlike the tables and
// kitchen groups, they are not handed the transaction engine.
QCoro::Task<QList<PosOrderSummary>> PosApi::activeOrders()
{
    const std::shared_ptr<PosApi> self = shared_from_this();
    co_return co_await orders->activeOrders();
}

QCoro::Task<QList<PosOrderSummary>> PosApi::pendingOrders()
{
    const std::shared_ptr<PosApi> self = shared_from_this();
    co_return co_await orders->pendingOrders();
}

// knownCount and sinceId are both qint64, so swapped arguments would compile and go out as a wrong
// position.
QCoro::Task<PosOrdersPollResponse> PosApi::poll(QString kitchenSig, qint64 knownCount, qint64 sinceId)
{
    const std::shared_ptr<PosApi> self = shared_from_this();
    co_return co_await orders->poll(std::move(kitchenSig), knownCount, sinceId);
}

QCoro::Task<PosOrderActionResponse> PosApi::acceptOrder(qint64 orderId)
{
    const std::shared_ptr<PosApi> self = shared_from_this();
    co_return co_await orders->acceptOrder(orderId);
}

QCoro::Task<PosOrderActionResponse> PosApi::rejectOrder(qint64 orderId, QString reason)
{
    const std::shared_ptr<PosApi> self = shared_from_this();
    co_return co_await orders->rejectOrder(orderId, std::move(reason));
}

QCoro::Task<PosOrdersHistoryResponse> PosApi::fetchAppOrdersHistory(std::optional<QString> from, int limit, QString status, std::optional<QString> to)
{
    const std::shared_ptr<PosApi> self = shared_from_this();
    co_return co_await orders->fetchAppOrdersHistory(std::move(from), limit, std::move(status), std::move(to));
}

// No list of line ids and an empty list are different arguments, and both reach the orders group
// as they were given.
QCoro::Task<PosReceiptResponse> PosApi::fetchReceipt(qint64 orderId, std::optional<QList<qint64>> lineIds, std::optional<QString> receiptLang, std::optional<QString> settleCurrency)
{
    const std::shared_ptr<PosApi> self = shared_from_this();
    co_return co_await orders->fetchReceipt(orderId, std::move(lineIds), std::move(receiptLang), std::move(settleCurrency));
}

// Answers with a table order but belongs to the orders group, so it does not pass through the
// engine given to tables and kitchen.
QCoro::Task<PosTableOrderResponse> PosApi::reopenPosOrder(qint64 orderId)
{
    const std::shared_ptr<PosApi> self = shared_from_this();
    co_return co_await orders->reopenPosOrder(orderId);
}

QCoro::Task<Json> PosApi::activateDevice(QString activationPassword, QString restaurantSlug)
{
    const std::shared_ptr<PosApi> self = shared_from_this();
    co_return co_await auth->activateDevice(std::move(activationPassword), std::move(restaurantSlug));
}

// Leaves the process-wide current facade in place. Whether the worker may go on sending is then
// decided by its token check on that facade's client.
QCoro::Task<void> PosApi::logout()
{
    const std::shared_ptr<PosApi> self = shared_from_this();
    co_await auth->logout();
}

// The task carries no value, so a refusal can reach the caller only as an exception; returning
// normally is the positive answer.
QCoro::Task<void> PosApi::verifyOwnerPassword(QString password)
{
    const std::shared_ptr<PosApi> self = shared_from_this();
    co_await auth->verifyOwnerPassword(std::move(password));
}

QCoro::Task<PosDailyReportResponse> PosApi::fetchDailyReport(std::optional<qint64> registerId)
{
    const std::shared_ptr<PosApi> self = shared_from_this();
    co_return co_await reports->fetchDailyReport(std::move(registerId));
}

QCoro::Task<PosRangeReportResponse> PosApi::fetchRangeReport(QString from, std::optional<qint64> registerId, QString to)
{
    const std::shared_ptr<PosApi> self = shared_from_this();
    co_return co_await reports->fetchRangeReport(std::move(from), std::move(registerId), std::move(to));
}

QCoro::Task<PosInvoicesReportResponse> PosApi::fetchInvoicesReport(std::optional<QString> from, std::optional<qint64> registerId, std::optional<QString> to)
{
    const std::shared_ptr<PosApi> self = shared_from_this();
    co_return co_await reports->fetchInvoicesReport(std::move(from), std::move(registerId), std::move(to));
}

QCoro::Task<PosDebtsReportResponse> PosApi::fetchDebtsReport(std::optional<QString> from, std::optional<qint64> registerId, std::optional<QString> to)
{
    const std::shared_ptr<PosApi> self = shared_from_this();
    co_return co_await reports->fetchDebtsReport(std::move(from), std::move(registerId), std::move(to));
}

QCoro::Task<PosReportPrintPayloadResponse> PosApi::fetchReportPrintPayload(std::optional<QString> from, std::optional<qint64> registerId, std::optional<QString> to)
{
    const std::shared_ptr<PosApi> self = shared_from_this();
    co_return co_await reports->fetchReportPrintPayload(std::move(from), std::move(registerId), std::move(to));
}

QCoro::Task<PosShiftTablesResponse> PosApi::fetchShiftTablesSnapshot()
{
    const std::shared_ptr<PosApi> self = shared_from_this();
    co_return co_await reports->fetchShiftTablesSnapshot();
}

QCoro::Task<PosSettingsResponse> PosApi::fetchPosSettings()
{
    const std::shared_ptr<PosApi> self = shared_from_this();
    co_return co_await settings->fetchPosSettings();
}

QCoro::Task<PosSettingsResponse> PosApi::updatePosSettings(PosSettingsUpdate update)
{
    const std::shared_ptr<PosApi> self = shared_from_this();
    co_return co_await settings->updatePosSettings(std::move(update));
}

QCoro::Task<PosPrintConfigResponse> PosApi::fetchPrintConfig()
{
    const std::shared_ptr<PosApi> self = shared_from_this();
    co_return co_await settings->fetchPrintConfig();
}

// Categories, items and stations share one type, with the report layout between the first two.
// Keep this order when changing the signature, since a swap of the lists would compile.
QCoro::Task<PosPrintConfigResponse> PosApi::updatePrintConfig(QList<Json> categories, std::optional<Json> generalReportLayout, QList<Json> items, QList<Json> stations)
{
    const std::shared_ptr<PosApi> self = shared_from_this();
    co_return co_await settings->updatePrintConfig(std::move(categories), std::move(generalReportLayout), std::move(items), std::move(stations));
}

QCoro::Task<PosReceiptSampleResponse> PosApi::fetchReceiptSample(QString language)
{
    const std::shared_ptr<PosApi> self = shared_from_this();
    co_return co_await settings->fetchReceiptSample(std::move(language));
}

QCoro::Task<QList<Json>> PosApi::fetchRegisters()
{
    const std::shared_ptr<PosApi> self = shared_from_this();
    co_return co_await settings->fetchRegisters();
}

QCoro::Task<QList<PosDebtAccount>> PosApi::fetchDebtAccounts()
{
    const std::shared_ptr<PosApi> self = shared_from_this();
    co_return co_await settings->fetchDebtAccounts();
}

QCoro::Task<PosDebtAccount> PosApi::createDebtAccount(QString name, std::optional<QString> notes, QString type)
{
    const std::shared_ptr<PosApi> self = shared_from_this();
    co_return co_await settings->createDebtAccount(std::move(name), std::move(notes), std::move(type));
}

// An absent optional is not the same as a value: isActive set to false is passed on as false,
// while nullopt passes no value for it.
QCoro::Task<PosDebtAccount> PosApi::updateDebtAccount(qint64 id, std::optional<bool> isActive, std::optional<QString> name, std::optional<QString> notes, std::optional<QString> type)
{
    const std::shared_ptr<PosApi> self = shared_from_this();
    co_return co_await settings->updateDebtAccount(id, std::move(isActive), std::move(name), std::move(notes), std::move(type));
}

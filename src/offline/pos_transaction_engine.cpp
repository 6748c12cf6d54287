#include "offline/pos_transaction_engine.h"

#include "core/pos_api_exception.h"
#include "core/pos_network_exception.h"
#include "core/pos_uuid.h"
#include "offline/connectivity_probe.h"
#include "offline/entity_sync_scope.h"
#include "offline/mutation_inflight_registry.h"
#include "offline/mutation_queue_store.h"
#include "offline/optimistic_sync_state.h"
#include "offline/pos_local_database.h"
#include "offline/pos_mutation_record.h"
#include "offline/pos_state_reconciler.h"
#include "offline/pos_sync_events.h"

#include <QDebug>

#include <algorithm>

struct PosTransactionEngine::Shared
{
    PosLocalDatabase *db;
    MutationQueueStore *store;
    PosStateReconciler *reconciler;
    OptimisticSyncState *syncState;
    PosSyncEvents *events;
    MutationInflightRegistry *inflight;
    std::shared_ptr<ConnectivityProbe> probe;
    std::function<QDateTime()> clock;
    // Tables with a change queued behind one this engine is sending: when that send ends, the
    // sync worker is woken so the queued change follows.
    QSet<QString> waitingTables;
};

namespace {

bool isTrue(const Json &answer, const char *key)
{
    return answer.is_object() && answer.contains(key) && answer[key].is_boolean() && answer[key].get<bool>();
}

void markOfflineUi(OptimisticSyncState &state, PosMutationType kind, const Json &payload)
{
    state.mark(EntitySyncScope::mutationTable(kind, payload), PosSyncStatus::localPending);
    QString table;
    if (payload.contains("table") && !payload["table"].is_null())
        table = PosMutationRecord::jsonText(payload["table"]);
    else if (payload.contains("from_table") && !payload["from_table"].is_null())
        table = PosMutationRecord::jsonText(payload["from_table"]);
    if (table.isEmpty())
        return;
    state.markOrder(table, PosSyncStatus::localPending);
    if (kind == PosMutationType::settleOrder && payload.contains("settlement_id") && payload["settlement_id"].is_string()
        && !payload["settlement_id"].get<std::string>().empty())
        state.markPayment(QString::fromStdString(payload["settlement_id"].get<std::string>()));
    const Json *line = payload.contains("order_item_id") ? &payload["order_item_id"]
                       : payload.contains("line_id")     ? &payload["line_id"]
                                                         : nullptr;
    if (line && line->is_number())
        state.markOrderItem(table, qint64(line->get<double>()));
}

QString failureText(const std::exception &error)
{
    if (const auto *api = dynamic_cast<const PosApiException *>(&error))
        return api->message();
    return QString::fromUtf8(error.what());
}

} // namespace

PosTransactionEngine::PosTransactionEngine()
    : PosTransactionEngine(Options{})
{
}

PosTransactionEngine::PosTransactionEngine(Options o)
    : d(std::make_shared<Shared>())
{
    d->db = o.db ? o.db : &PosLocalDatabase::instance();
    d->store = o.store ? o.store : &MutationQueueStore::instance();
    d->reconciler = o.reconciler ? o.reconciler : &PosStateReconciler::instance();
    d->syncState = o.syncState ? o.syncState : &OptimisticSyncState::instance();
    d->events = o.events ? o.events : &PosSyncEvents::instance();
    d->inflight = o.inflight ? o.inflight : &MutationInflightRegistry::instance();
    d->probe = o.probe ? o.probe : std::make_shared<ConnectivityProbe>();
    d->clock = o.clock ? o.clock : [] { return QDateTime::currentDateTime(); };
}

PosTransactionEngine::~PosTransactionEngine() = default;

PosStateReconciler &PosTransactionEngine::reconciler() const
{
    return *d->reconciler;
}

std::chrono::seconds PosTransactionEngine::backoffFor(int retryCount)
{
    if (retryCount <= 0)
        return std::chrono::seconds(1);
    if (retryCount >= 9)
        return std::chrono::seconds(300);
    return std::chrono::seconds(std::min(300, 1 << retryCount));
}

Json PosTransactionEngine::queuedResponse(PosMutationType kind, const QString &mutationId)
{
    return Json{{"offline_queued", true},
                {"mutation_type", kind.wireName().toStdString()},
                {"mutation_id", mutationId.toStdString()},
                {"sync_status", "local_pending"},
                {"message", queuedMessage.toStdString()}};
}

bool PosTransactionEngine::isQueuedResponse(const Json &answer)
{
    return isTrue(answer, "offline_queued") && !answer.contains("order");
}

bool PosTransactionEngine::isTransientFailure(const std::exception &error)
{
    if (const auto *net = dynamic_cast<const PosNetworkException *>(&error)) {
        if (net->kind() == PosNetworkException::Kind::Timeout || net->kind() == PosNetworkException::Kind::ConnectionFailure)
            return true;
    }
    const QString text = QString::fromUtf8(error.what()).toLower();
    return text.contains(QLatin1String("socketexception")) || text.contains(QLatin1String("clientexception"))
        || text.contains(QLatin1String("failed host lookup")) || text.contains(QLatin1String("connection refused"));
}

QCoro::Task<Json> PosTransactionEngine::execute(Call call, Json payload, PosMutationType kind, std::optional<QString> mutationId)
{
    // The shared state keeps the engine's collaborators alive through every await.
    return run(d, std::move(call), std::move(payload), kind, std::move(mutationId));
}

QCoro::Task<Json> PosTransactionEngine::run(std::shared_ptr<Shared> d, Call call, Json payload, PosMutationType kind,
                                            std::optional<QString> mutationId)
{
    const QString id = mutationId && !mutationId->isEmpty() ? *mutationId : generatePosUuid();
    const PosMutationRecord record = PosMutationRecord::create(id, kind, payload, d->clock());

    // Someone in this process already sends a change with this id (the sync worker): it gives way.
    const bool ours = d->inflight->tryClaim(id);
    struct Release
    {
        MutationInflightRegistry *registry;
        QString id;
        bool held;
        ~Release()
        {
            if (held)
                registry->release(id);
        }
    } release{d->inflight, id, ours};

    // Changes of one table reach the server in the order they were made: while an earlier change
    // of a table this one touches waits or is being sent, this one waits behind it. When the
    // probe's last answer still holds and says reachable, the row is claimed for sending in the
    // same commit that writes it.
    const QSet<QString> tables = PosMutationRecord::touchedTables(payload);
    const std::optional<bool> knownOnline = d->probe->reusableAnswer();
    // Written before anything else: from here on the change survives a crash.
    const PosLocalDatabase::QueuedMutation queued = co_await d->db->enqueueMutation(record, &PosMutationRecord::touchedTables, ours && knownOnline.value_or(false));

    const bool online = queued.behind ? false : knownOnline ? *knownOnline : co_await d->probe->isOnline();
    if (queued.behind || !online) {
        if (queued.behind)
            d->waitingTables.unite(tables);
        markOfflineUi(*d->syncState, kind, payload);
        d->events->notifyQueueChanged();
        co_return queuedResponse(kind, id);
    }
    if (!ours)
        co_return queuedResponse(kind, id);
    // Another process (the print agent's sync worker) may hold the row.
    if (!queued.claimed && !co_await d->db->claimMutation(id))
        co_return queuedResponse(kind, id);

    auto wakeWaiting = [&] {
        if (d->waitingTables.intersects(tables)) {
            d->waitingTables.subtract(tables);
            d->events->notifyQueueChanged();
        }
    };

    std::optional<Json> delivered;
    bool stillPending = false;
    std::exception_ptr refusal;
    QString refusalText;
    try {
        PosApiAnswer answer = co_await call();
        if (answer.notJson)
            stillPending = true; // a captive portal's page, not the server's answer
        else
            delivered = std::move(answer.body);
    } catch (const PosApiException &e) {
        if (kind == PosMutationType::settleOrder && e.statusCode() == 409 && isTrue(e.body(), "duplicate")) {
            delivered = e.body(); // the server already holds this settlement
        } else {
            refusal = std::current_exception();
            refusalText = failureText(e);
        }
    } catch (const std::exception &e) {
        if (isTransientFailure(e)) {
            stillPending = true;
        } else {
            refusal = std::current_exception();
            refusalText = failureText(e);
        }
    }

    if (stillPending) {
        co_await d->store->requeue(id);
        markOfflineUi(*d->syncState, kind, payload);
        wakeWaiting();
        co_return queuedResponse(kind, id);
    }

    if (refusal) {
        co_await d->store->markFailed(id, refusalText);
        markOfflineUi(*d->syncState, kind, payload);
        wakeWaiting();
        std::rethrow_exception(refusal);
    }

    Json body = std::move(*delivered);
    const bool acceptedForLater = isTrue(body, "async") && isTrue(body, "accepted")
        && (!body.contains("order") || body["order"].is_null());
    if (acceptedForLater) {
        co_await d->store->requeue(id); // the sync worker replays it
        Json wrapped = co_await d->reconciler->wrapOfflineResponse(payload, body, kind);
        wakeWaiting();
        co_return wrapped;
    }

    // The server has the change: the row says so in the same commit as the merged snapshot, and a
    // snapshot that cannot be written does not undo the mark.
    co_await d->reconciler->completeDelivered(record, body);
    wakeWaiting();
    co_return body;
}

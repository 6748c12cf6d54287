#include "offline/pos_transaction_engine.h"

#include "core/pos_api_exception.h"
#include "core/pos_json_reader.h"
#include "core/pos_network_exception.h"
#include "core/pos_uuid.h"
#include "offline/connectivity_probe.h"
#include "offline/entity_sync_scope.h"
#include "offline/mutation_inflight_registry.h"
#include "offline/mutation_queue_store.h"
#include "offline/optimistic_sync_state.h"
#include "offline/pos_conflict_resolver.h"
#include "offline/pos_mutation_record.h"
#include "offline/pos_offline_context.h"
#include "offline/pos_state_reconciler.h"
#include "offline/pos_sync_events.h"
#include "offline/pos_unanswered_change.h"
#include "offline/pos_unanswered_outcome.h"
#include "offline/pos_unsaved_deliveries.h"

#include <QDebug>
#include <QSet>

#include <algorithm>

struct PosTransactionEngine::Shared
{
    std::shared_ptr<PosOfflineContext> context;
    std::shared_ptr<ConnectivityProbe> probe;
    // Tables with a change queued behind one this engine is sending: when that send ends, the
    // sync worker is woken so the queued change follows.
    QSet<QString> waitingTables;
};

namespace {

bool engineAnswerIsTrue(const Json &answer, const char *key)
{
    return answer.is_object() && answer.contains(key) && answer[key].is_boolean() && answer[key].get<bool>();
}

void markOfflineUi(OptimisticSyncState &state, PosMutationType kind, const Json &payload, const QString &mutationId)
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
        state.markPayment(QString::fromStdString(payload["settlement_id"].get<std::string>()), mutationId);
    const Json *line = payload.contains("order_item_id") ? &payload["order_item_id"]
                       : payload.contains("line_id")     ? &payload["line_id"]
                                                         : nullptr;
    // By the one rule of ids: 5.5 is not line 5, and 1e300 no line at all.
    if (const std::optional<qint64> id = line ? PosJson::wholeNumberOrIntegerText(*line) : std::nullopt)
        state.markOrderItem(table, *id, mutationId);
}

// A claimed change that did not reach the server goes back to pending, without the mark of a send
// in flight its claim wrote. A return the database does not take now is kept, the change held
// here, until it does: left claimed, it would be judged as a change that may have gone out.
QCoro::Task<void> putBackUnsent(PosOfflineContext &ctx, const PosMutationRecord &record, MutationQueueStore::Sent sent,
                                std::unique_ptr<MutationInflightRegistry::Hold> &hold)
{
    try {
        QCoro::Task<void> requeue = ctx.store.requeue(sent);
        co_await std::move(requeue);
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("PosTransactionEngine: the return of %1 to the queue waits: %2").arg(sent.id, QString::fromUtf8(e.what()));
        ctx.unsaved.keepUnsent(record, sent, std::move(hold));
    }
}

} // namespace

PosTransactionEngine::PosTransactionEngine()
    : PosTransactionEngine(PosOfflineContext::processWide())
{
}

PosTransactionEngine::PosTransactionEngine(std::shared_ptr<PosOfflineContext> context)
    : d(std::make_shared<Shared>())
{
    d->context = context ? std::move(context) : PosOfflineContext::processWide();
    d->probe = d->context->makeProbe();
}

PosTransactionEngine::~PosTransactionEngine() = default;

PosStateReconciler &PosTransactionEngine::reconciler() const
{
    return d->context->reconciler;
}

std::shared_ptr<PosOfflineContext> PosTransactionEngine::context() const
{
    return d->context;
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
    return engineAnswerIsTrue(answer, "offline_queued") && !answer.contains("order");
}

QCoro::Task<Json> PosTransactionEngine::settleUnanswered(std::shared_ptr<Shared> d, PosMutationRecord record,
                                                         MutationQueueStore::Sent sent, std::exception_ptr failure, Json optimistic,
                                                         std::unique_ptr<MutationInflightRegistry::Hold> &hold)
{
    PosOfflineContext &ctx = *d->context;
    const Json &payload = record.payload();
    const PosMutationType kind = record.type();
    std::optional<PosNetworkException> unknown;
    try {
        std::rethrow_exception(failure);
    } catch (const PosNetworkException &e) {
        unknown = e;
    }
    const QString table = PosMutationRecord::tableOf(payload);
    QCoro::Task<PosUnansweredOutcome::Settled> settling =
        PosUnansweredOutcome::settle(d->context, record, sent, *unknown, std::move(hold), /*notify=*/true);
    const PosUnansweredOutcome::Settled settled = co_await std::move(settling);
    if (settled.setAside) {
        // The server's state cannot tell: the cashier checks the table, shown as the server has
        // it, and makes the change again only if it is missing.
        ctx.syncState.finishMutation(record.id());
        ctx.events.notifyChangeRefused(table, kind.wireName(), PosUnansweredChange::setAsideNote, true);
        ctx.reconciler.delivered(record, std::nullopt);
        co_return PosUnansweredChange::unconfirmed(*settled.state);
    }
    markOfflineUi(ctx.syncState, kind, payload, record.id());
    if (settled.firstTime)
        ctx.events.notifyChangeUnanswered(table);
    co_return PosUnansweredChange::unconfirmed(ctx.reconciler.wrapQueued(payload, queuedResponse(kind, record.id()), kind, std::move(optimistic)));
}

QCoro::Task<Json> PosTransactionEngine::execute(Call call, Json payload, PosMutationType kind, std::optional<QString> mutationId)
{
    // The shared state keeps the engine's collaborators alive through every await.
    return run(d, std::move(call), std::move(payload), kind, std::move(mutationId));
}

QCoro::Task<Json> PosTransactionEngine::run(std::shared_ptr<Shared> d, Call call, Json payload, PosMutationType kind,
                                            std::optional<QString> mutationId)
{
    PosOfflineContext &ctx = *d->context;
    const QString id = mutationId && !mutationId->isEmpty() ? *mutationId : generatePosUuid();
    const PosMutationRecord record = PosMutationRecord::create(id, kind, payload, ctx.clock());

    // Someone in this process already sends a change with this id (the sync worker): it gives way.
    auto hold = std::make_unique<MutationInflightRegistry::Hold>(ctx.inflight, id);

    // Changes of one table reach the server in the order they were made: while an earlier change
    // of a table this one touches waits or is being sent, this one waits behind it. When the
    // probe's last answer still holds and says reachable, the row is claimed for sending in the
    // same commit that writes it.
    const QSet<QString> tables = PosMutationRecord::touchedTables(payload);
    const std::optional<bool> knownOnline = d->probe->reusableAnswer();
    // Written before anything else: from here on the change survives a crash or a power cut. A
    // process that is ending only queues it. The table's snapshot takes the change in the same
    // commit: the change and its optimistic order are kept together or not at all, so a write
    // that fails (the other process holding the file too long) has kept nothing and may be made
    // again, and no later failure to write reaches the caller as if nothing was kept.
    const bool sendNow = hold->held() && !ctx.closing;
    QCoro::Task<PosLocalDatabase::SnapshotPatch> patching = ctx.reconciler.snapshotPatch(payload, kind);
    const PosLocalDatabase::SnapshotPatch patch = co_await std::move(patching);
    QCoro::Task<MutationQueueStore::Written> writing = ctx.store.write(record, sendNow && knownOnline.value_or(false), patch);
    const MutationQueueStore::Written written = co_await std::move(writing);
    const PosLocalDatabase::SnapshotPatched patched = *written.snapshot;

    const bool online = written.behind || !sendNow ? false : knownOnline ? *knownOnline : co_await d->probe->isOnline();
    // Not sent here: the sync worker is told, so the row written is not left for nobody. A new
    // version of a row this process is sending already (a settlement written again under its
    // id) waits for that send to end, and goes in the pass that follows it.
    auto leaveQueued = [&] {
        markOfflineUi(ctx.syncState, kind, payload, id);
        ctx.store.announceWaiting();
        return ctx.reconciler.wrapQueued(payload, queuedResponse(kind, id), kind, patched.order);
    };
    if (written.behind || !online) {
        if (written.behind)
            d->waitingTables.unite(tables);
        co_return leaveQueued();
    }
    // Another process (the print agent's sync worker) may hold the row; a claim that cannot be
    // written leaves it queued.
    bool claimed = written.claimed;
    if (!claimed) {
        try {
            QCoro::Task<bool> claiming = ctx.store.claim(id);
            claimed = co_await std::move(claiming);
        } catch (const std::exception &e) {
            qWarning().noquote() << QStringLiteral("PosTransactionEngine: %1 stays queued, its claim was not written: %2")
                                        .arg(id, QString::fromUtf8(e.what()));
        }
    }
    if (!claimed)
        co_return leaveQueued();
    // The version written above is the one sent: its status changes leave a newer one alone.
    const MutationQueueStore::Sent sent{id, written.seq};

    auto wakeWaiting = [d, &tables] {
        if (d->waitingTables.intersects(tables)) {
            d->waitingTables.subtract(tables);
            d->context->store.announceWaiting();
        }
    };

    std::optional<Json> delivered;
    std::exception_ptr failure;
    bool notJson = false;
    try {
        // The table this terminal sent the change to: the server's order it last had, or none
        // (the claim found none, so the order this terminal shows is its own).
        const std::optional<Json> before = PosUnansweredChange::isServerOrder(patched.before) ? patched.before : std::nullopt;
        PosApiAnswer answer = co_await call(PosUnansweredChange::basis(kind, payload, before, patched.written));
        notJson = answer.notJson;
        delivered = std::move(answer.body);
    } catch (const PosApiException &e) {
        if (PosConflictResolver::isDuplicateSettlement(kind, e.statusCode(), e.body()))
            delivered = e.body(); // the server already holds this settlement
        else
            failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }

    // The server took the change, but neither its answer nor a read of the table came: it is
    // delivered, never sent again; the screen shows the order as this terminal sees it until it
    // reads the table again (the table is announced as reconciled below). That order is the one
    // written with the row: patched again, it would hold the change twice.
    if (failure && PosConflictResolver::sendFailureOf(failure) == PosConflictResolver::SendFailure::applied) {
        failure = nullptr;
        delivered = Json{{"order", patched.order}};
    }

    // It went out and got no answer, and what the server holds does not tell whether it took it:
    // never sent again blind.
    if (failure && PosConflictResolver::sendFailureOf(failure) == PosConflictResolver::SendFailure::unanswered) {
        QCoro::Task<Json> settling = settleUnanswered(d, record, sent, failure, patched.order, hold);
        Json answer = co_await std::move(settling);
        wakeWaiting();
        co_return answer;
    }

    // A captive portal's page, no answer at all, or a session that ended as the change was sent:
    // the change stays queued, uncounted, and the screen shows it queued.
    const bool kept = notJson
        || (failure && PosConflictResolver::sendFailureOf(failure) != PosConflictResolver::SendFailure::refused);
    if (kept) {
        QCoro::Task<void> putBack = putBackUnsent(ctx, record, sent, hold);
        co_await std::move(putBack);
        // Its table did not read: the queue's lane of that table waits, and is told, from now.
        if (failure && PosConflictResolver::sendFailureOf(failure) == PosConflictResolver::SendFailure::tableUnread)
            ctx.events.notifyTableUnread(PosMutationRecord::tableOf(payload));
        markOfflineUi(ctx.syncState, kind, payload, id);
        wakeWaiting();
        co_return ctx.reconciler.wrapQueued(payload, queuedResponse(kind, id), kind, patched.order);
    }

    if (failure) {
        // The refusal is what the cashier reads, whether or not its mark can be written now; a
        // mark that waits keeps this process from sending the change again meanwhile.
        const QString refusal = PosConflictResolver::failureText(failure);
        bool marked = false;
        try {
            QCoro::Task<void> marking = ctx.store.markRefused(sent, refusal, patch, patched);
            co_await std::move(marking);
            marked = true;
        } catch (const std::exception &e) {
            qWarning().noquote() << QStringLiteral("PosTransactionEngine: the refusal of %1 was not written: %2")
                                        .arg(id, QString::fromUtf8(e.what()));
        }
        if (!marked)
            ctx.unsaved.keepRefusal(record, sent, refusal, patch, patched, std::move(hold));
        markOfflineUi(ctx.syncState, kind, payload, id);
        wakeWaiting();
        std::rethrow_exception(failure);
    }

    Json body = std::move(*delivered);
    const bool acceptedForLater = engineAnswerIsTrue(body, "async") && engineAnswerIsTrue(body, "accepted")
        && (!body.contains("order") || body["order"].is_null());
    if (acceptedForLater) {
        QCoro::Task<void> putBack = putBackUnsent(ctx, record, sent, hold); // the sync worker replays it
        co_await std::move(putBack);
        wakeWaiting();
        co_return ctx.reconciler.wrapQueued(payload, std::move(body), kind, patched.order);
    }

    // The server has the change: the row says so in the same commit as the merged snapshot, and a
    // snapshot that cannot be written does not undo the mark.
    const std::optional<PosLocalDatabase::SnapshotChange> snapshot = PosStateReconciler::snapshotOf(record, body);
    std::optional<QSet<QString>> pending;
    bool saved = false;
    try {
        pending = co_await ctx.store.markDelivered(sent, snapshot);
        saved = true;
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("PosTransactionEngine: the mark of %1 was not written: %2").arg(id, QString::fromUtf8(e.what()));
    }
    if (!saved) {
        // Not a failure: the server holds the change, and the answer is the screen's. The mark is
        // kept and written as soon as the database takes it; until then nothing of this process
        // sends the change again. The cashier is told that it was not saved here.
        ctx.unsaved.keep(record, sent, snapshot, std::move(hold));
        ctx.events.notifyDeliveredNotSaved(PosMutationRecord::tableOf(payload));
        wakeWaiting();
        co_return body;
    }
    ctx.reconciler.delivered(record, pending);
    ctx.syncState.finishMutation(id);
    wakeWaiting();
    co_return body;
}

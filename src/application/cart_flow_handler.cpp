/*
 * Additions to a table's cart appear on screen first and travel to the server afterwards, while
 * callers await line edits, voids and transfers. addItemsFast queues batches, and a single drain
 * loop sends them one after the other through sendNextBatch, which numbers each batch and records
 * how it ended. Voids of local lines depend on that record: they first take from the queue, then
 * wait for the batch in flight and void the server's line in its place. Changes sent to the server
 * run under the concurrency guard, and their answers reach the shared session through the applier.
 */
#include "application/cart_flow_handler.h"

#include "application/table_flow_options.h"
#include "application/table_order_coordinator.h"
#include "application/table_order_session.h"
#include "application/unanswered_change_sender.h"
#include "core/concurrency/pos_concurrency_guard.h"
#include "core/pos_api_exception.h"
#include "core/pos_detached.h"
#include "core/pos_json_reader.h"
#include "data/cache/pos_floor_plan_live_sync.h"
#include "data/pos_repositories.h"
#include "data/repositories/pos_tables_repository_impl.h"
#include "domain/engines/table_order_engine.h"
#include "domain/errors/pos_domain_exception.h"
#include "observability/pos_observability.h"
#include "offline/pos_state_reconciler.h"
#include "offline/pos_sync_events.h"
#include "offline/pos_transaction_engine.h"
#include "offline/pos_unanswered_change.h"
#include "services/pos_api.h"
#include "util/pos_signal_waiter.h"

#include <QCoroSignal>

#include <algorithm>

namespace {

const QString kCartLogPrefix = QStringLiteral("CartFlowHandler: ");
// Counts the first try too, so a batch is sent at most four times with three pauses in between.
constexpr int kCartAttempts = 4;
// How many ended batches keep their outcome for voids that wake up late. A void that finds no
// entry treats its batch as dropped.
constexpr int kCartKeptOutcomes = 32;

// Both the queue maps and the order lines are read through this one reader, so an id or quantity
// held as numeric text compares equal to the same number.
PosJsonReader cartRead(const Json &object)
{
    return PosJsonReader::tolerant(object).withNumericText();
}

// The item of an add map or a line: its "item_id" and, when present, its "variant_id".
struct CartItemKey
{
    // None when the map has no readable item id. mergePayload and removeFromQueue both test for
    // that before they compare keys, as two missing ids would otherwise count as equal.
    std::optional<qint64> itemId;
    std::optional<qint64> variantId;
};

CartItemKey cartItemKey(const Json &map)
{
    const auto read = cartRead(map);
    return {read.id("item_id"), read.id("variant_id")};
}

// The queue holds the line's item: same item, and the line's variant when it has one.
bool cartQueuedItemMatches(const Json &item, const CartItemKey &line)
{
    const CartItemKey key = cartItemKey(item);
    // The test is one-sided: a line of item 7 without a variant matches a queued item 7 of variant
    // 2, but a line of variant 2 does not match a queued item 7 without one.
    return key.itemId == line.itemId && (!line.variantId || key.variantId == line.variantId);
}

// Queued here, or sent without an answer the server's order could confirm: the server may still
// add it, or hold it already without saying so.
bool cartAnswerUnconfirmed(const PosTableOrderEntity &answer)
{
    return answer.response().reader().isTrue("offline_queued") || PosUnansweredChange::isUnconfirmed(answer.response().snapshot());
}

} // namespace

CartFlowHandler::CartFlowHandler(std::shared_ptr<OrderEntityApplier> applier,
                                 std::shared_ptr<const TableOrderCoordinator> coordinator, qint64 tableId,
                                 std::shared_ptr<const PosRepositories> repositories,
                                 std::shared_ptr<TableOrderSession> session, QString tableKey,
                                 std::shared_ptr<const TableFlowOptions> options)
    : m_repositories(std::move(repositories))
    , m_coordinator(std::move(coordinator))
    , m_session(std::move(session))
    , m_applier(std::move(applier))
    , m_tableId(tableId)
    , m_tableKey(std::move(tableKey))
    , m_options(std::move(options))
    , m_notifier(std::make_unique<CartDrainNotifier>())
{
}

// Adds are folded into a growing copy of the first list, so two equal maps inside the second list
// also meet each other. For example, item 7 with qty 2, merged with item 7 without a qty and item
// 8, gives item 7 with qty 3 followed by item 8.
QList<Json> CartFlowHandler::mergePayload(const QList<Json> &a, const QList<Json> &b)
{
    QList<Json> out = a;
    for (const Json &add : b) {
        const CartItemKey key = cartItemKey(add);
        // A map without an item id cannot be compared, so it is passed on as it stands.
        if (!key.itemId) {
            out.append(add);
            continue;
        }
        bool merged = false;
        for (Json &existing : out) {
            const CartItemKey other = cartItemKey(existing);
            if (other.itemId != key.itemId || other.variantId != key.variantId)
                continue;
            // A missing qty counts as 1 on either side. Only the quantity changes; the other
            // fields of the earlier map stand.
            existing["qty"] = cartRead(existing).quantity("qty", 1.0) + cartRead(add).quantity("qty", 1.0);
            merged = true;
            break;
        }
        if (!merged)
            out.append(add);
    }
    return out;
}

// Works on copies and leaves the given queue alone. Taking 3 from two batches that hold 2 each
// removes the first and cuts the second to 1, with 3 reported as removed. Taking 3 from a single
// batch of 2 empties the queue and reports 2, so the caller knows that 1 is still to be found
// elsewhere.
QList<CartFlowHandler::QueuedAddItems> CartFlowHandler::removeFromQueue(const QList<QueuedAddItems> &queue,
                                                                        const Json &line, double qty, double *removed)
{
    if (removed)
        *removed = 0;
    const CartItemKey key = cartItemKey(line);
    // Without an item id nothing can be matched: the queue comes back whole and the removed amount
    // stays 0.
    if (!key.itemId)
        return queue;
    double remainder = qty;
    QList<QueuedAddItems> out;
    for (const QueuedAddItems &batch : queue) {
        QueuedAddItems kept{{}, batch.orderId};
        for (const Json &item : batch.items) {
            // Once the wanted quantity is used up, within 0.001, all later items pass through
            // unchanged and keep their order.
            if (remainder <= 0.001 || !cartQueuedItemMatches(item, key)) {
                kept.items.append(item);
                continue;
            }
            const double itemQty = cartRead(item).quantity("qty", 1.0);
            // The small tolerance lets an item equal to the remainder go as a whole despite
            // floating-point error, instead of leaving a tiny quantity to be sent.
            if (itemQty <= remainder + 0.0001) {
                remainder -= itemQty;
                continue;
            }
            Json reduced = item;
            reduced["qty"] = itemQty - remainder;
            remainder = 0;
            kept.items.append(std::move(reduced));
        }
        // A batch that lost all its items is left out, so the drainer has no empty batch to send.
        if (!kept.items.isEmpty())
            out.append(std::move(kept));
    }
    // The remainder can end slightly below 0 because of the tolerance above. Clamping it keeps the
    // reported amount from exceeding what was asked for.
    if (removed)
        *removed = std::max(0.0, qty - std::max(remainder, 0.0));
    return out;
}

// The version comes from the embedded order when the current entity has one, otherwise from the
// answer itself. A version of 0 or less counts as unknown and gives none.
std::optional<qint64> CartFlowHandler::expectedStateVersion() const
{
    const std::optional<PosTableOrderEntity> &entity = m_session->currentEntity;
    if (!entity)
        return std::nullopt;
    const Json &answer = entity->response().snapshot();
    const Json *order = entity->response().reader().object("order");
    const qint64 version = TableOrderEngine::stateVersionFromOrderMap(order ? *order : answer);
    return version > 0 ? std::optional<qint64>(version) : std::nullopt;
}

// Operations exclude each other only when they use the same scope, so an order with a known id is
// locked by that id, and a table without one by its table key.
QString CartFlowHandler::scopeFor(std::optional<qint64> orderId) const
{
    return orderId ? PosConcurrencyGuard::orderScope(*orderId) : PosConcurrencyGuard::tableScope(m_tableKey);
}

PosTableOrderEntity CartFlowHandler::currentOrEmpty() const
{
    return m_session->currentEntity.value_or(PosTableOrderEntity());
}

// The lines are shown before they are queued, so the screen does not wait for the network. The
// batch in flight has already left the queue, so additions made during a send go into a later
// batch and cannot change the request under way.
void CartFlowHandler::addItemsFast(const QList<Json> &items, const QList<OptimisticAddLineDisplay> &displays,
                                   std::optional<qint64> orderId)
{
    m_applier->applyOptimisticAddItems(items, displays);
    // Only the last batch is considered, and only for the same order id, which keeps the batches
    // in the order they were entered. After a batch without an order id, an addition for order 12
    // opens a batch of its own.
    if (!m_queue.isEmpty() && m_queue.last().orderId == orderId) {
        QueuedAddItems last = m_queue.takeLast();
        last.items = mergePayload(last.items, items);
        m_queue.append(std::move(last));
    } else {
        m_queue.append(QueuedAddItems{items, orderId});
    }
    startDrainer();
}

// Does nothing while a drainer is running, because its loop tests the queue again after each batch
// and will find the new items.
void CartFlowHandler::startDrainer()
{
    if (!m_draining)
        posRunDetached(drain(shared_from_this()), kCartLogPrefix);
}

// Static and given the handler as a shared pointer, so the coroutine itself keeps the handler
// alive across its suspensions.
QCoro::Task<void> CartFlowHandler::drain(std::shared_ptr<CartFlowHandler> self)
{
    if (self->m_draining)
        co_return;
    // Set before the first suspension, so a second drainer started meanwhile returns at once and
    // batches do not overlap.
    self->m_draining = true;
    std::exception_ptr escaped;
    try {
        while (!self->m_queue.isEmpty()) {
            QCoro::Task<void> batch = self->sendNextBatch();
            co_await std::move(batch);
        }
    } catch (...) {
        escaped = std::current_exception();
    }
    // The flag must be cleared before the restart below, otherwise startDrainer would do nothing
    // and the remaining batches would stay queued.
    self->m_draining = false;
    if (escaped) {
        // The failed batch was taken from the queue before it was sent, so the restart goes on
        // with the batches after it and does not send it again.
        self->m_sending.reset();
        if (!self->m_queue.isEmpty())
            self->startDrainer();
        std::rethrow_exception(escaped);
    }
}

// Sends one batch with retries, then records exactly one outcome for it. Errors from the sending
// itself are caught and end in the dropped outcome, so the drain loop can move on to the next
// batch.
QCoro::Task<void> CartFlowHandler::sendNextBatch()
{
    QueuedAddItems batch = m_queue.takeFirst();
    // Neighbouring batches of one order go out as a single request. A void can make such
    // neighbours: in a queue for orders 5, 8, 5, emptying the middle batch leaves 5, 5.
    while (!m_queue.isEmpty() && m_queue.first().orderId == batch.orderId)
        batch.items = mergePayload(batch.items, m_queue.takeFirst().items);
    // Published together with its number before the first suspension, so a void that arrives
    // during the send can see what is in flight and which number to wait for.
    m_sending = batch;
    const qint64 seq = ++m_sendingSeq;
    // This copy of the pointer keeps the options, and with them the guard reference, valid through
    // all attempts and pauses.
    const std::shared_ptr<const TableFlowOptions> options = m_options;
    PosConcurrencyGuard &guard = options->lockGuard();

    std::optional<BatchOutcome> outcome;
    // Holds the latest failure until the attempts are over. Waiting has to happen outside the
    // handlers as well, since C++ does not allow co_await inside a catch block.
    std::exception_ptr lastError;
    for (int attempt = 0; attempt < kCartAttempts && !outcome; ++attempt) {
        // Errors that are not a PosApiException keep this value and are tried again.
        bool retry = true;
        // Tasks are made before their await throughout: GCC 12 destroys temporaries of a co_await
        // expression (inside a try above all) twice.
        auto sendAttempt = [this, &batch, attempt, &outcome]() -> QCoro::Task<void> {
            // A retry may meet an order changed by the first attempt: no version.
            const std::optional<qint64> expected = attempt == 0 ? expectedStateVersion() : std::nullopt;
            QCoro::Task<PosTableOrderEntity> call = m_coordinator->addItems(batch.items, expected, batch.orderId);
            const PosTableOrderEntity answer = co_await std::move(call);
            // Merging keeps the additions on screen that were entered after this batch left, as
            // the answer cannot contain them yet.
            m_applier->apply(answer, /*force=*/true, /*mergeOptimistic=*/true);
            Json payload = Json::object();
            payload["count"] = qint64(batch.items.size());
            payload["order_id"] = batch.orderId ? Json(*batch.orderId) : Json(nullptr);
            posRunDetached(PosObservability::itemAdded(m_tableKey, std::move(payload)), kCartLogPrefix);
            outcome = cartAnswerUnconfirmed(answer) ? BatchOutcome::unconfirmed : BatchOutcome::delivered;
        };
        const QString scope = scopeFor(batch.orderId);
        try {
            QCoro::Task<void> attemptTask = guard.runExclusive(scope, lockOwner, std::move(sendAttempt));
            co_await std::move(attemptTask);
        } catch (const PosApiException &e) {
            lastError = std::current_exception();
            // Of the API errors, only a conflict (409) and an unavailable service (503) are tried
            // again. Any other status ends the batch at once.
            retry = e.statusCode() == 409 || e.statusCode() == 503;
        } catch (...) {
            lastError = std::current_exception();
        }
        // Leaves before the pause, so no time is spent waiting after the last attempt.
        if (outcome || !retry || attempt + 1 == kCartAttempts)
            break;
        // The pause grows with each attempt: one, two, then three steps, six in all before a batch
        // is given up.
        QCoro::Task<void> pause = options->wait(options->addRetryStep * (attempt + 1));
        co_await std::move(pause);
    }

    // No attempt got an answer. The callback receives the last error, and the table is read back
    // without merging, because a merge would rebuild the dropped lines as additions still on their
    // way.
    if (!outcome) {
        outcome = BatchOutcome::dropped;
        if (m_onAddSyncError)
            m_onAddSyncError(lastError);
        // The dropped lines leave the screen; those of later batches come back with their answers.
        QCoro::Task<void> refetch = refetchAndApply(/*merge=*/false);
        co_await std::move(refetch);
    }
    // The number and outcome are stored before the signal is emitted, because a woken void reads
    // both straight away.
    m_sending.reset();
    m_endedSeq = seq;
    m_outcomes.insert(seq, *outcome);
    // Drops the entry that has left the window: after batch 40 the outcome of batch 8 goes, and 9
    // to 40 remain.
    m_outcomes.remove(seq - kCartKeptOutcomes);
    emit m_notifier->batchEnded();
}

// Failures are only logged, so callers can repair the screen and carry on with their own error
// handling. With merge set, unacknowledged additions stay on screen; without it the server's order
// replaces them.
QCoro::Task<void> CartFlowHandler::refetchAndApply(bool merge)
{
    const auto repositories = m_repositories;
    try {
        QCoro::Task<PosTableOrderEntity> fetch = repositories->tablesRepository->fetchTableOrder(m_tableKey);
        const PosTableOrderEntity order = co_await std::move(fetch);
        m_applier->apply(order, /*force=*/true, merge);
    } catch (const std::exception &e) {
        qDebug().noquote() << kCartLogPrefix + QStringLiteral("refetch of table %1 failed: %2").arg(m_tableKey, QString::fromUtf8(e.what()));
    } catch (...) {
        qDebug().noquote() << kCartLogPrefix + QStringLiteral("refetch of table %1 failed").arg(m_tableKey);
    }
}

// The shared pointer keeps the handler alive for the lambda, which captures this and may still be
// waiting for the lock after the caller has let go of the handler.
QCoro::Task<PosTableOrderEntity> CartFlowHandler::updateLine(qint64 lineId, std::optional<double> qty,
                                                             std::optional<QString> notes)
{
    const auto self = shared_from_this();
    PosConcurrencyGuard &guard = m_options->lockGuard();
    auto edit = [this, lineId, qty, notes]() -> QCoro::Task<PosTableOrderEntity> {
        // Read once the lock is held, so it includes the version brought by the answers of
        // operations that ran before this one.
        const std::optional<qint64> expected = expectedStateVersion();
        QCoro::Task<PosTableOrderEntity> call = m_coordinator->updateLine(lineId, expected, notes, qty);
        const PosTableOrderEntity answer = co_await std::move(call);
        m_applier->apply(answer);
        Json payload = Json::object();
        payload["line_id"] = lineId;
        if (qty)
            payload["qty"] = *qty;
        posRunDetached(PosObservability::orderUpdated(m_tableKey, std::move(payload)), kCartLogPrefix);
        co_return answer;
    };
    // Taken from the session as the edit is requested; until the order has an id, the edit shares
    // the table's scope.
    const QString scope = scopeFor(m_session->orderId());
    QCoro::Task<PosTableOrderEntity> task = guard.runExclusive(scope, lockOwner, std::move(edit));
    co_return co_await std::move(task);
}

// Ids of 0 or below belong to lines known only to this terminal. They go to voidLocalLine without
// the lock, because it may wait for a batch that needs that same lock to finish.
QCoro::Task<PosTableOrderEntity> CartFlowHandler::voidLine(qint64 lineId, std::optional<QString> reason, double qty)
{
    const auto self = shared_from_this();
    if (lineId <= 0) {
        QCoro::Task<PosTableOrderEntity> local = voidLocalLine(lineId, std::move(reason), qty);
        co_return co_await std::move(local);
    }
    PosConcurrencyGuard &guard = m_options->lockGuard();
    auto voidIt = [this, lineId, reason, qty]() -> QCoro::Task<PosTableOrderEntity> {
        QCoro::Task<PosTableOrderEntity> call = voidServerLine(lineId, reason, qty);
        co_return co_await std::move(call);
    };
    const QString scope = scopeFor(m_session->orderId());
    QCoro::Task<PosTableOrderEntity> task = guard.runExclusive(scope, lockOwner, std::move(voidIt));
    co_return co_await std::move(task);
}

// Runs inside a lock already taken by its caller, both from voidLine and from voidLocalLine. It
// shows the void early where it may, sends it, and then either applies the answer or restores the
// server's state and rethrows.
QCoro::Task<PosTableOrderEntity> CartFlowHandler::voidServerLine(qint64 lineId, std::optional<QString> reason, double qty)
{
    // Copied before the optimistic change, so the request and the check of an unanswered void both
    // work from the order as it was with the line's full quantity.
    const PosTableOrderEntity entity = m_applier->requireEntity();
    const std::optional<Json> line = entity.lineMapById(lineId);
    // A line sent to the kitchen changes only when the server says so.
    const bool optimistic = !line || !PosJsonReader::tolerant(*line).isTrue("kitchen_dispatched");
    // A line that is not in the entity also gets here; the applier then finds nothing to remove
    // and changes nothing.
    if (optimistic)
        m_applier->applyOptimisticVoidLine(lineId, qty);

    // A void whose request goes out without an answer is judged on the table read back, never
    // sent again blind.
    const auto coordinator = m_coordinator;
    // The closures below own copies of what they use instead of capturing this, so they do not
    // depend on the handler.
    const auto repositories = m_repositories;
    const auto applier = m_applier;
    const QString tableKey = m_tableKey;
    UnansweredChangeSender::Send sendVoid = [coordinator, entity, lineId, reason, qty] {
        return coordinator->voidLine(entity, lineId, reason, qty);
    };
    UnansweredChangeSender::Send readBack = [repositories, tableKey] { return repositories->tablesRepository->fetchTableOrder(tableKey); };
    UnansweredChangeSender::Show show = [applier](const PosTableOrderEntity &state) { applier->apply(state, /*force=*/true); };
    std::exception_ptr error;
    std::optional<PosTableOrderEntity> answer;
    try {
        QCoro::Task<PosTableOrderEntity> call = UnansweredChangeSender::send(
            std::move(sendVoid), std::move(readBack), PosUnansweredChange::voidCheck(entity.embeddedOrder().value_or(Json::object()), lineId, qty),
            std::move(show));
        answer = co_await std::move(call);
    } catch (...) {
        error = std::current_exception();
    }
    // The error was carried out of the handler because the refetch needs co_await. The repair is
    // only needed when the screen was changed early; it merges, so additions not yet acknowledged
    // survive it.
    if (error) {
        if (optimistic) {
            QCoro::Task<void> repair = refetchAndApply(/*merge=*/true);
            co_await std::move(repair);
        }
        std::rethrow_exception(error);
    }
    // Additions still on their way stay on screen.
    m_applier->apply(*answer, /*force=*/true, /*mergeOptimistic=*/true);
    Json payload = Json::object();
    payload["line_id"] = lineId;
    payload["qty"] = qty;
    posRunDetached(PosObservability::itemRemoved(m_tableKey, std::move(payload)), kCartLogPrefix);
    const auto seams = m_options->seams();
    posRunDetached(TableFlowOptions::holding(seams, seams->printVoidJobs(*answer)), kCartLogPrefix);
    co_return *answer;
}

std::optional<qint64> CartFlowHandler::serverLineHolding(const Json &line, double qty) const
{
    const std::optional<PosTableOrderEntity> &entity = m_session->currentEntity;
    const std::optional<Json> order = entity ? entity->embeddedOrder() : std::nullopt;
    const Json *items = order ? PosJsonReader::tolerant(*order).array("items") : nullptr;
    if (!items)
        return std::nullopt;
    const CartItemKey key = cartItemKey(line);
    // The newest line of the item that can take the void, unsent lines first.
    for (const bool sentToo : {false, true}) {
        for (auto it = items->rbegin(); it != items->rend(); ++it) {
            if (!it->is_object())
                continue;
            const auto read = cartRead(*it);
            const std::optional<qint64> id = read.id("id");
            const CartItemKey other = cartItemKey(*it);
            // Local lines are passed over because the server does not know their ids. The variant
            // must match exactly here, unlike in the queue test.
            if (!id || *id < 1 || other.itemId != key.itemId || other.variantId != key.variantId)
                continue;
            if (!sentToo && PosJsonReader::tolerant(*it).isTrue("kitchen_dispatched"))
                continue;
            if (read.quantity("qty", 1.0) + 0.0001 >= qty)
                return id;
        }
    }
    return std::nullopt;
}

// Works outward from the cheapest source: the queue first, then the batch in flight. Whatever
// cannot be traced to a delivered batch is refused with voidPendingKey, so the caller is not told
// that an item is gone while the server may still add it.
QCoro::Task<PosTableOrderEntity> CartFlowHandler::voidLocalLine(qint64 lineId, std::optional<QString> reason, double qty)
{
    const PosTableOrderEntity entity = m_applier->requireEntity();
    const std::optional<Json> line = entity.lineMapById(lineId);
    if (!line)
        co_return currentOrEmpty();

    // What is still queued here is simply not sent.
    double removed = 0;
    // No suspension lies between reading the queue and replacing it, so the drainer cannot take a
    // batch in the middle of this step.
    m_queue = removeFromQueue(m_queue, *line, qty, &removed);
    const bool unsent = !PosJsonReader::tolerant(*line).isTrue("kitchen_dispatched");
    // The whole quantity was still waiting here, so no request is needed. If 3 are voided and 3
    // were queued, the void ends at this point.
    if (qty - removed <= 0.001) {
        if (unsent)
            m_applier->applyOptimisticVoidLine(lineId, qty);
        Json payload = Json::object();
        payload["line_id"] = lineId;
        payload["qty"] = qty;
        payload["local_only"] = true;
        posRunDetached(PosObservability::itemRemoved(m_tableKey, std::move(payload)), kCartLogPrefix);
        co_return currentOrEmpty();
    }
    // Shows only the part already taken from the queue. With a void of 3 and 1 still queued, that
    // one leaves the screen now and the other 2 depend on the server.
    if (removed > 0.0005 && unsent)
        m_applier->applyOptimisticVoidLine(lineId, removed);
    const double rest = qty - removed;

    // The rest was handed to the server: once the batch that carries it has been answered, the
    // server's line that now holds it is voided like any other.
    const CartItemKey key = cartItemKey(*line);
    bool carried = false;
    if (m_sending)
        for (const Json &item : m_sending->items)
            carried = carried || cartQueuedItemMatches(item, key);
    if (carried) {
        // Remembered now, because by the time this coroutine resumes a later batch may be in
        // flight.
        const qint64 seq = m_sendingSeq;
        // The signal does not say which batch ended, so the number is tested again after each
        // wake-up. The waiter is created right after the test, with no suspension between them.
        while (m_endedSeq < seq) {
            PosSignalWaiter waiter(m_notifier.get(), &CartDrainNotifier::batchEnded);
            co_await qCoro(&waiter, &PosSignalWaiter::fired);
        }
        if (m_outcomes.value(seq, BatchOutcome::dropped) == BatchOutcome::delivered) {
            PosConcurrencyGuard &guard = m_options->lockGuard();
            auto voidDelivered = [this, line, rest, reason]() -> QCoro::Task<PosTableOrderEntity> {
                // Searched under the lock and in the session's current order, which by now
                // includes the answer of the delivered batch.
                const std::optional<qint64> serverLine = serverLineHolding(*line, rest);
                if (!serverLine)
                    throw PosDomainException(voidPendingKey, QStringLiteral("The added item is not on the order yet"));
                QCoro::Task<PosTableOrderEntity> call = voidServerLine(*serverLine, reason, rest);
                co_return co_await std::move(call);
            };
            // Worked out after the wait, because that answer may have given the order its first
            // id.
            const QString scope = scopeFor(m_session->orderId());
            QCoro::Task<PosTableOrderEntity> task = guard.runExclusive(scope, lockOwner, std::move(voidDelivered));
            co_return co_await std::move(task);
        }
    }
    // Queued offline, or not acknowledged: the server may still add it, so the line stays.
    throw PosDomainException(voidPendingKey, QStringLiteral("The added item is not on the order yet"));
}

// Locks the source table by its key, whether or not its order has an id. The lambda owns copies of
// all arguments, as it may start only after a wait for the lock.
QCoro::Task<CartFlowHandler::TransferResult> CartFlowHandler::transferLines(QString defaultDineInLabel,
                                                                            PosFloorPlanEntity floorPlan,
                                                                            FloorPlanMapper::LabelFormatter formatLabel,
                                                                            std::optional<QList<qint64>> onlyLineIds,
                                                                            QString toTableKey)
{
    const auto self = shared_from_this();
    PosConcurrencyGuard &guard = m_options->lockGuard();
    auto transfer = [this, defaultDineInLabel, floorPlan, formatLabel, onlyLineIds,
                     toTableKey]() -> QCoro::Task<TransferResult> {
        const TransferTablePickerView picker =
            FloorPlanMapper::buildTransferPicker(defaultDineInLabel, m_tableId, formatLabel, floorPlan);
        QList<qint64> lineIds;
        // A list that was passed in is used as it is, even when empty. Only when no list was given
        // are all lines of the order state moved.
        if (onlyLineIds) {
            lineIds = *onlyLineIds;
        } else if (const auto &state = m_session->orderState.state()) {
            for (const PosOrderLineView &line : state->lines())
                lineIds.append(line.id());
        }
        const PosTableOrderEntity current = currentOrEmpty();
        QCoro::Task<PosTableOrderEntity> call = m_coordinator->transferLines(toTableKey, lineIds, current);
        const PosTableOrderEntity answer = co_await std::move(call);

        // The server's label wins, then the one from the floor plan picker, and finally the bare
        // table key.
        const QString label = answer.toTableLabelAfterTransfer().value_or(
            picker.labelsById().value(toTableKey, toTableKey));
        const std::optional<PosTableOrderEntity> source = answer.sourceOrderAfterTransferEntity();
        // No source order in the answer means the table was emptied, so it is released here
        // without waiting for another fetch.
        if (source)
            m_applier->apply(*source, /*force=*/true);
        else
            m_applier->releaseTableLocally();

        PosStateReconciler &reconciler = m_repositories->api->engine->reconciler();
        const std::optional<qint64> toTableId = answer.toTableIdAfterTransfer();
        const std::optional<PosTableOrderEntity> destination = answer.destinationOrderAfterTransferEntity();
        // Both are needed, since the copy is stored under the destination's table id.
        if (toTableId && destination) {
            PosFloorPlanLiveSync::instance().applyFromOrder(m_repositories->globalCache, *toTableId, *destination);
            // The transfer is done whatever becomes of this copy.
            posRunDetached(reconciler.saveSnapshot(QString::number(*toTableId), *destination), kCartLogPrefix);
        }
        // The source table is announced even when the answer does not name the destination. This
        // comes after the session and cache updates, so listeners find the new state.
        reconciler.events().notifyReconciled(m_tableKey);
        if (toTableId)
            reconciler.events().notifyReconciled(QString::number(*toTableId));

        Json payload = Json::object();
        payload["to_table"] = posJsonText(toTableKey);
        payload["to_table_id"] = toTableId ? Json(*toTableId) : Json(nullptr);
        payload["lines"] = qint64(lineIds.size());
        posRunDetached(PosObservability::tableTransferred(m_tableKey, std::move(payload)), kCartLogPrefix);
        co_return TransferResult{source, label, PosUnansweredChange::isUnconfirmed(answer.response().snapshot())};
    };
    const QString scope = PosConcurrencyGuard::tableScope(m_tableKey);
    QCoro::Task<TransferResult> task = guard.runExclusive(scope, lockOwner, std::move(transfer));
    co_return co_await std::move(task);
}

// Leaving the mode clears the chosen lines, so the next partial print starts with nothing
// selected.
void CartFlowHandler::togglePartialPrintMode()
{
    m_session->partialPrintMode = !m_session->partialPrintMode;
    if (!m_session->partialPrintMode)
        m_session->printLineIds.clear();
}

// Does not look at the print mode; ids chosen here are discarded when the mode is switched off or
// the order is cleared.
void CartFlowHandler::togglePrintLine(qint64 lineId, bool selected)
{
    if (selected)
        m_session->printLineIds.insert(lineId);
    else
        m_session->printLineIds.remove(lineId);
}

// Looks in the order state, not in the raw entity from which the voids take their lines.
std::optional<PosOrderLineView> CartFlowHandler::lineById(qint64 lineId) const
{
    return m_session->orderState.lineById(lineId);
}

// The local copy keeps the repositories alive while the query is suspended, even if the handler is
// gone by then.
QCoro::Task<PosFloorPlanEntity> CartFlowHandler::loadFloorPlan() const
{
    const auto repositories = m_repositories;
    co_return co_await repositories->cachedQueries.getFloorPlan();
}

#include "moc_cart_flow_handler.cpp"

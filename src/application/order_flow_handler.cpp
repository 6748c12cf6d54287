/*
 * Runs the server commands for one open table and passes each returned order through the applier,
 * which updates the session. Plain changes wait for the answer and then apply it, while table
 * notes, cancelling and the kitchen dispatch change the local state first and settle it with the
 * server afterwards. The dispatch spans two calls that share a snapshot and a line count held in
 * members: the begin fills them, and the completion uses and clears them. The handler must be
 * owned by a shared_ptr, because its public coroutines take a reference to themselves before they
 * suspend.
 */
#include "application/order_flow_handler.h"

#include "application/order_entity_applier.h"
#include "application/table_flow_options.h"
#include "application/table_order_session.h"
#include "core/pos_detached.h"
#include "data/cache/pos_floor_plan_live_sync.h"
#include "data/pos_repositories.h"
#include "data/repositories/pos_tables_repository_impl.h"
#include "offline/pos_state_reconciler.h"
#include "offline/pos_sync_events.h"
#include "offline/pos_transaction_engine.h"
#include "services/pos_api.h"

#include <QDebug>

namespace {

const QString kOrderFlowLogPrefix = QStringLiteral("OrderFlowHandler: ");

} // namespace

OrderFlowHandler::OrderFlowHandler(std::shared_ptr<const PosRepositories> repositories,
                                   std::shared_ptr<TableOrderSession> session,
                                   std::shared_ptr<OrderEntityApplier> applier, QString tableKey,
                                   std::shared_ptr<const TableFlowOptions> options)
    : m_repositories(std::move(repositories))
    , m_session(std::move(session))
    , m_applier(std::move(applier))
    , m_tableKey(std::move(tableKey))
    , m_options(std::move(options))
{
}

QCoro::Task<PosTableOrderEntity> OrderFlowHandler::setGuestCount(qint64 guestCount)
{
    // Keeps the handler and its members alive while the call is suspended, even if the owner drops
    // the table meanwhile.
    const auto self = shared_from_this();
    QCoro::Task<PosTableOrderEntity> call =
        m_repositories->useCases->commands.updateTableOrder.execute(m_tableKey, guestCount, m_session->orderId());
    const PosTableOrderEntity answer = co_await std::move(call);
    // Applied without force, so the order state's version rule can refuse an outdated answer; the
    // caller still receives it.
    m_applier->apply(answer);
    co_return answer;
}

QCoro::Task<PosTableOrderEntity> OrderFlowHandler::applyDiscount(std::optional<QString> discountType,
                                                                 PosTableOrderEntity order, double value)
{
    const auto self = shared_from_this();
    // Written as a negation so that NaN also drops the type. With a value of 0 the command gets no
    // discount type, and the value itself is passed on unchanged.
    if (!(value > 0))
        discountType.reset();
    QCoro::Task<PosTableOrderEntity> call =
        m_repositories->useCases->commands.applyTableDiscount.execute(m_tableKey, discountType, std::move(order), value);
    const PosTableOrderEntity answer = co_await std::move(call);
    m_applier->apply(answer);
    co_return answer;
}

QCoro::Task<PosTableOrderEntity> OrderFlowHandler::toggleHospitality(bool isHospitality)
{
    const auto self = shared_from_this();
    QCoro::Task<PosTableOrderEntity> call = m_repositories->useCases->commands.setTableHospitality.execute(
        m_tableKey, isHospitality, m_session->orderId());
    const PosTableOrderEntity answer = co_await std::move(call);
    m_applier->apply(answer);
    co_return answer;
}

QCoro::Task<PosTableOrderEntity> OrderFlowHandler::toggleLineHospitality(qint64 lineId, bool isHospitality)
{
    const auto self = shared_from_this();
    QCoro::Task<PosTableOrderEntity> call =
        m_repositories->useCases->commands.setTableLineHospitality.execute(m_tableKey, lineId, isHospitality);
    const PosTableOrderEntity answer = co_await std::move(call);
    m_applier->apply(answer);
    co_return answer;
}

QCoro::Task<PosTableOrderEntity> OrderFlowHandler::saveTableNotes(QString notes)
{
    const auto self = shared_from_this();
    TableOrderSession &session = *m_session;
    // Without an embedded order nothing is shown early, and the notes appear only with the
    // server's answer.
    if (std::optional<Json> order = session.currentEntity ? session.currentEntity->embeddedOrder() : std::nullopt) {
        // Blank notes are stored as JSON null: "  no onions " shows as "no onions", and "   "
        // shows as no notes.
        const QString trimmed = notes.trimmed();
        (*order)["notes"] = trimmed.isEmpty() ? Json(nullptr) : posJsonText(trimmed);
        session.currentEntity = PosTableOrderEntity::fromOrderMap(*order);
        // During a settlement the order state stays as the cashier confirmed it.
        if (!m_applier->settlementInProgress())
            session.orderState.applyFromEntity(*session.currentEntity, /*force=*/true);
    }
    QCoro::Task<PosTableOrderEntity> call =
        m_repositories->useCases->commands.saveTableNotes.execute(m_tableKey, notes, m_session->orderId());
    const PosTableOrderEntity answer = co_await std::move(call);
    // Forced, so the version rule cannot keep the local copy built above in place of the server's
    // answer.
    m_applier->apply(answer, /*force=*/true);
    co_return answer;
}

// Failures are only logged, so cancelTable can await this and still rethrow its own error. It
// takes no reference to the handler because cancelTable already holds one.
QCoro::Task<void> OrderFlowHandler::refetchAndApply()
{
    const auto repositories = m_repositories;
    try {
        QCoro::Task<PosTableOrderEntity> fetch = repositories->tablesRepository->fetchTableOrder(m_tableKey);
        const PosTableOrderEntity order = co_await std::move(fetch);
        m_applier->apply(order, /*force=*/true);
    } catch (const std::exception &e) {
        qDebug().noquote() << kOrderFlowLogPrefix + QStringLiteral("refetch of table %1 failed: %2").arg(m_tableKey, QString::fromUtf8(e.what()));
    } catch (...) {
        qDebug().noquote() << kOrderFlowLogPrefix + QStringLiteral("refetch of table %1 failed").arg(m_tableKey);
    }
}

QCoro::Task<void> OrderFlowHandler::cancelTable(std::optional<qint64> orderId, QString reason)
{
    const auto self = shared_from_this();
    // Runs before the first suspension, so the table is free on screen at once. The order id
    // arrives as a parameter and does not depend on the session after this.
    m_applier->releaseTableLocally();
    // C++ forbids co_await inside a catch block, so the error is stored and the repair runs after
    // the handler ends.
    std::exception_ptr error;
    try {
        QCoro::Task<void> release = m_repositories->useCases->commands.releaseTable.execute(m_tableKey, orderId, reason);
        co_await std::move(release);
    } catch (...) {
        error = std::current_exception();
    }
    if (!error)
        co_return;
    // The order is still open on the server: show it again before the failure reaches the screen.
    QCoro::Task<void> repair = refetchAndApply();
    co_await std::move(repair);
    std::rethrow_exception(error);
}

int OrderFlowHandler::beginKitchenDispatch()
{
    // Throws when there is no active order, before anything has been changed.
    const PosTableOrderEntity entity = m_applier->requireEntity();
    m_dispatchSnapshot = entity;
    // A line already sent whose ticket has not printed yet is not new: sending again with nothing
    // new counts nothing.
    int count = entity.kitchenPendingLineCount();
    // The count must be taken before the lines are marked as sent below. If the entity reports 0
    // and the order state reports 2, the result is 2.
    if (count == 0)
        count = m_session->orderState.kitchenPendingLineCount();
    m_applier->apply(entity.withOptimisticKitchenDispatch(), /*force=*/true);
    m_session->orderState.applyKitchenLinesDispatched();
    PosFloorPlanLiveSync::instance().applyFromOrderState(m_repositories->globalCache, m_applier->tableId(),
                                                         m_session->orderState);
    m_dispatchLineCount = count;
    return count;
}

QCoro::Task<OrderFlowHandler::KitchenDispatchResult> OrderFlowHandler::completeKitchenDispatch()
{
    const auto self = shared_from_this();
    // The snapshot predates the optimistic marks, so the server receives the lines as they stood
    // before the begin. Without a begin, the current entity is sent and the count starts at 0.
    const PosTableOrderEntity entity = m_dispatchSnapshot ? *m_dispatchSnapshot : m_applier->requireEntity();
    int printed = m_dispatchLineCount;
    const std::shared_ptr<PosGlobalCache> cache = m_repositories->globalCache;
    const qint64 tableId = m_applier->tableId();

    std::exception_ptr error;
    std::optional<PosTableOrderEntity> answer;
    try {
        QCoro::Task<PosTableOrderEntity> call = m_repositories->useCases->commands.dispatchTable.execute(m_tableKey, entity);
        answer = co_await std::move(call);
        // A positive server count replaces the begin's: 3 counted and 2 reported gives 2, while 0
        // reported leaves 3.
        if (answer->printedCount() > 0)
            printed = int(answer->printedCount());
        PosStateReconciler &reconciler = m_repositories->api->engine->reconciler();
        if (answer->hasEmbeddedOrder()) {
            m_applier->apply(*answer, /*force=*/true);
        } else if (printed > 0 && m_session->currentEntity) {
            // The dispatch is kept whatever becomes of this copy: a copy that cannot be written
            // now must not turn it into a failure the cashier would repeat.
            posRunDetached(reconciler.saveSnapshot(m_tableKey, *m_session->currentEntity), kOrderFlowLogPrefix);
        }
        PosFloorPlanLiveSync::instance().applyFromOrderState(cache, tableId, m_session->orderState);
        reconciler.events().notifyReconciled(m_tableKey);
        const auto seams = m_options->seams();
        // Printing is detached, so the result does not wait for the jobs.
        posRunDetached(TableFlowOptions::holding(seams, seams->printDispatchJobs(*answer)), kOrderFlowLogPrefix);
    } catch (...) {
        error = std::current_exception();
    }
    // Cleared on success and failure alike, so a later completion cannot send or restore an old
    // snapshot.
    const std::optional<PosTableOrderEntity> before = std::exchange(m_dispatchSnapshot, std::nullopt);
    m_dispatchLineCount = 0;
    if (error) {
        // The lines go back to what they were before the begin.
        if (before) {
            // The applier may refuse or ignore an entity, so the order state and the floor-plan
            // tile are also restored directly.
            m_applier->apply(*before, /*force=*/true);
            m_session->orderState.applyFromEntity(*before, /*force=*/true);
            PosFloorPlanLiveSync::instance().applyFromOrder(cache, tableId, *before);
        }
        std::rethrow_exception(error);
    }
    co_return KitchenDispatchResult{*answer, printed};
}

// Reads the order state, not the session's entity, and calls the setter once before returning. The
// setter must not be empty, since calling an empty std::function throws.
void OrderFlowHandler::syncNotesFromOrder(const std::function<void(const QString &notes)> &setNotes) const
{
    const auto &state = m_session->orderState.state();
    setNotes(state ? state->notes() : QString());
}

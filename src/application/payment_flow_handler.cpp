/*
 * Carries a table's payment from the start of the settlement to its answer. The state of a running
 * settlement lives in the shared TableOrderSession rather than in the handler: beginSettlement
 * writes an id, the order version and a text picture of the bill there, executeSettle checks the
 * current order against them, and endSettlement clears them. executeSettle makes no call to
 * endSettlement, so clearing is left to the caller. The other methods pass debt account, exchange
 * rate and cash amount requests on to the repositories and the query and mapper helpers.
 */
#include "application/payment_flow_handler.h"

#include "application/cart_flow_handler.h"
#include "application/order_entity_applier.h"
#include "application/table_flow_options.h"
#include "application/table_order_coordinator.h"
#include "application/table_order_payment_query.h"
#include "application/table_order_session.h"
#include "application/table_order_state_error.h"
#include "core/concurrency/pos_concurrency_guard.h"
#include "core/pos_detached.h"
#include "core/pos_uuid.h"
#include "data/pos_repositories.h"
#include "domain/engines/table_order_engine.h"
#include "domain/errors/pos_domain_exception.h"
#include "domain/mappers/order_state_mapper.h"
#include "observability/pos_observability.h"

#include <QCoroTimer>
#include <QElapsedTimer>
#include <QStringList>

namespace {

const QString kPaymentLogPrefix = QStringLiteral("PaymentFlowHandler: ");

} // namespace

PaymentFlowHandler::PaymentFlowHandler(std::shared_ptr<const PosRepositories> repositories,
                                       std::shared_ptr<const TableOrderCoordinator> coordinator,
                                       std::shared_ptr<TableOrderSession> session,
                                       std::shared_ptr<OrderEntityApplier> applier, QString currencyUnit,
                                       PosAmountFormatter moneyFormatter, TableOrderSettlementBuilders builders,
                                       std::shared_ptr<const TableFlowOptions> options,
                                       AdditionsPending additionsPending)
    : m_repositories(std::move(repositories))
    , m_coordinator(std::move(coordinator))
    , m_session(std::move(session))
    , m_applier(std::move(applier))
    , m_currencyUnit(std::move(currencyUnit))
    , m_moneyFormatter(std::move(moneyFormatter))
    , m_builders(builders)
    , m_options(std::move(options))
    , m_additionsPending(std::move(additionsPending))
{
}

// Built from the entity alone, so that pictures taken at different moments can be compared as
// plain strings. Without an entity or an embedded order the picture is empty, which isStale reads
// as nothing to compare when the settlement began that way.
QString PaymentFlowHandler::settlementPicture(const std::optional<PosTableOrderEntity> &entity)
{
    if (!entity || !entity->hasEmbeddedOrder())
        return QString();
    const PosOrderStateEntity state = OrderStateMapper::fromEntity(*entity);
    QStringList lines;
    // Two units of Tea with a line total of 3 and no color or size become "Tea|2.000|3.00|||". The
    // fixed decimals hide differences too small to show in them, and the one arg call with all six
    // values keeps a "%2" inside a name from being replaced.
    for (const PosOrderLineView &line : state.lines())
        lines << QStringLiteral("%1|%2|%3|%4|%5|%6")
                     .arg(line.name(), QString::number(line.qty(), 'f', 3), QString::number(line.lineTotal(), 'f', 2),
                          line.isHospitality() ? QStringLiteral("free") : QString(), line.color().value_or(QString()),
                          line.size().value_or(QString()));
    // The order of the lines does not count, as an answer may list them differently. Equal lines
    // stay separate entries, so a second identical line still changes the picture.
    lines.sort();
    return lines.join(QLatin1Char('\n')) + QStringLiteral("\ntotal=") + QString::number(state.totals().total(), 'f', 2);
}

// Runs without suspending, so the version and the picture describe the same moment of the order.
// Calling it again replaces all three values and gives the settlement a new id.
void PaymentFlowHandler::beginSettlement()
{
    TableOrderSession &session = *m_session;
    const QString id = generatePosUuid();
    session.settlementId = id;
    session.settlementLockVersion = session.orderState.version();
    session.settlementLockedPicture = settlementPicture(session.currentEntity);
    const std::optional<qint64> orderId = session.orderId();
    Json payload = Json::object();
    payload["settlement_id"] = posJsonText(id);
    posRunDetached(PosObservability::paymentStarted(orderId ? QString::number(*orderId) : QStringLiteral("table"),
                                                    std::move(payload)),
                   kPaymentLogPrefix);
}

// Looks at the version alone. A change that leaves the version as it was is found by the picture
// in isStale.
bool PaymentFlowHandler::assertSettlementVersionLocked() const
{
    return !TableOrderPaymentQuery::settlementVersion(m_session->orderState.version(), m_session->settlementLockVersion)
                .stale;
}

bool PaymentFlowHandler::isStale() const
{
    if (!assertSettlementVersionLocked())
        return true;
    const std::optional<QString> &locked = m_session->settlementLockedPicture;
    // An empty locked picture is skipped, since the settlement began without an embedded order.
    // The reverse counts as stale: if the order has vanished since, a filled picture is compared
    // with an empty one.
    return locked && !locked->isEmpty() && *locked != settlementPicture(m_session->currentEntity);
}

// From here on executeSettle throws settlementNotStarted until beginSettlement runs again.
// Harmless when no settlement is open.
void PaymentFlowHandler::endSettlement()
{
    m_session->settlementId.reset();
    m_session->settlementLockVersion.reset();
    m_session->settlementLockedPicture.reset();
}

QCoro::Task<void> PaymentFlowHandler::waitForAdditions(QString scope)
{
    const PosConcurrencyGuard::Timing timing = m_options->lockGuard().timing();
    QElapsedTimer waited;
    waited.start();
    // The callback is asked afresh on each round, so additions queued during the wait prolong it.
    // A handler built without a callback does not wait.
    while (m_additionsPending && m_additionsPending()) {
        // Checked before each pause, so the wait can overrun the limit by about one interval: with
        // a poll of 40 ms and a limit of 100 ms, the checks fall near 0, 40, 80 and 120 ms, and
        // the last one throws. The exception names the cart's lock owner, as it is the cart that
        // is being waited for.
        if (waited.elapsed() >= timing.giveUpAfter.count())
            throw PosConcurrencyException(scope, CartFlowHandler::lockOwner);
        QCoro::Task<void> pause = QCoro::sleepFor(timing.pollInterval);
        co_await std::move(pause);
    }
}

QCoro::Task<void> PaymentFlowHandler::waitForOrderWrites(QString tableKey)
{
    // Keeps the handler alive while suspended, because waitForAdditions goes on reading its
    // members. This needs a handler owned by a shared_ptr.
    const auto self = shared_from_this();
    const std::optional<qint64> orderId = m_session->orderId();
    const QString cartScope = orderId ? PosConcurrencyGuard::orderScope(*orderId) : PosConcurrencyGuard::tableScope(tableKey);
    QCoro::Task<void> additions = waitForAdditions(cartScope);
    co_await std::move(additions);
}

QCoro::Task<PosTableOrderEntity> PaymentFlowHandler::executeSettle(QString notes, QString receiptLang,
                                                                   std::optional<TableSettlementInputView> input,
                                                                   QString tableKey)
{
    const auto self = shared_from_this();
    if (!m_session->settlementId)
        throw TableOrderStateError(TableOrderStateError::Kind::settlementNotStarted);
    // Copied before the first await, so the id sent and logged stays the one this call started
    // with, whatever happens to the session's field meanwhile.
    const QString settlementId = *m_session->settlementId;

    // An addition on its way would reach the order after the bill was taken.
    QCoro::Task<void> additions = waitForOrderWrites(tableKey);
    co_await std::move(additions);

    PosConcurrencyGuard &guard = m_options->lockGuard();
    // The captures are copies held by the closure, not by the coroutine frame, so the closure has
    // to live until its task ends. The raw this is covered by self in the enclosing coroutine.
    auto settle = [this, notes, receiptLang, input, tableKey, settlementId]() -> QCoro::Task<PosTableOrderEntity> {
        // Checked inside the lock and after the wait, because both can let the order change. If
        // the locked picture ends in total=12.00 and an addition answered during the wait makes it
        // 15.00, the settlement stops here.
        if (isStale())
            throw PosDomainException(staleKey, QStringLiteral("The order changed since the settlement began"));
        const PosTableOrderEntity entity = m_applier->requireEntity();
        QCoro::Task<PosTableOrderEntity> call = m_coordinator->settleTable(entity, notes, receiptLang, input, settlementId);
        const PosTableOrderEntity answer = co_await std::move(call);
        // Reached only when settleTable has returned an answer. If it throws, the table is not
        // released here and no completion is reported.
        m_applier->releaseTableLocally();
        Json payload = Json::object();
        payload["settlement_id"] = posJsonText(settlementId);
        posRunDetached(PosObservability::paymentCompleted(tableKey, std::move(payload)), kPaymentLogPrefix);
        co_return answer;
    };
    const QString scope = PosConcurrencyGuard::settleScope(tableKey);
    QCoro::Task<PosTableOrderEntity> task = guard.runExclusive(scope, lockOwner, std::move(settle));
    co_return co_await std::move(task);
}

QCoro::Task<void> PaymentFlowHandler::prefetchSettlementContext()
{
    // The local copy keeps the repositories alive across the await, so the handler itself need not
    // be held. The two loaders below do the same.
    const auto repositories = m_repositories;
    QCoro::Task<void> prefetch = repositories->tableOrderApp->prefetchSettlementContext();
    co_await std::move(prefetch);
}

QCoro::Task<QList<PosDebtAccountEntity>> PaymentFlowHandler::loadDebtAccounts()
{
    const auto repositories = m_repositories;
    co_return co_await repositories->cachedQueries.getDebtAccounts();
}

QCoro::Task<std::optional<double>> PaymentFlowHandler::loadForeignExchangeRate(QString currencyCode)
{
    const auto repositories = m_repositories;
    // An empty rate is returned as it is; cashAmountDue accepts a missing rate.
    QCoro::Task<std::optional<double>> call = repositories->tableOrderApp->getForeignExchangeRate(currencyCode);
    co_return co_await std::move(call);
}

CashAmountDueView PaymentFlowHandler::cashAmountDue(const QString &currencyCode, std::optional<double> rate,
                                                    double amountIqd) const
{
    return TableOrderPaymentQuery::cashAmountDue(currencyCode, rate, m_currencyUnit, amountIqd);
}

QString PaymentFlowHandler::formatCashAmount(const CashAmountDueView &due, double amount) const
{
    return TableOrderPaymentQuery::formatCashAmount(due, amount, m_moneyFormatter);
}

QList<SettlementSummaryLineView> PaymentFlowHandler::paidSummaryLines(const TableSettlementInputView &input) const
{
    return TableSettlementMapper::summaryLines(input, m_currencyUnit, m_moneyFormatter, &TableOrderEngine::paidSummaryLines);
}

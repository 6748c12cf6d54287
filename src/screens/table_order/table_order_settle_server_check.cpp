/*
 * Compares the server's current order with the picture locked for the settlement, under a time
 * limit. stillMatches starts the fetch as a detached task and waits for its signal; the two share
 * the result through a shared_ptr, so a late answer still has somewhere to land after the caller
 * has gone on.
 */
#include "screens/table_order/table_order_settle_server_check.h"

#include "application/payment_flow_handler.h"
#include "application/table_flow_handler.h"
#include "application/table_order_flow_bundle.h"
#include "application/table_order_session.h"
#include "core/pos_detached.h"
#include "core/pos_network_exception.h"
#include "util/app_error.h"
#include "widgets/pos_awaited_outcome.h"

#include <QCoroSignal>
#include <QDebug>
#include <QPointer>

using TableOrderSettleServerCheck::Outcome;

namespace {

const QString kSettleCheckLog = QStringLiteral("TableOrderSettlement: ");

// The fetch behind the check; what it found lands in `found` and `ended` is then signalled.
QCoro::Task<void> settleFetchForCheck(std::shared_ptr<TableOrderFlowBundle> flow, QString locked,
                                      std::shared_ptr<std::optional<Outcome>> found, QPointer<PosAwaitedOutcome> ended)
{
    // A network exception leaves this starting value in place, which is why its catch block is
    // empty.
    Outcome check = Outcome::unreachable;
    try {
        QCoro::Task<PosTableOrderEntity> fetch = flow->table()->fetchCurrentOrder();
        const PosTableOrderEntity fetched = co_await std::move(fetch);
        check = PaymentFlowHandler::settlementPicture(fetched) == locked ? Outcome::same : Outcome::changed;
    } catch (const PosNetworkException &) {
    } catch (...) {
        // Anything else ends the check too: the cashier is not kept waiting for a limit.
        qWarning().noquote() << kSettleCheckLog + posErrorText(std::current_exception());
        check = Outcome::unknown;
    }
    *found = check;
    // After a time-out the waiting coroutine and its signal object are gone, so the guarded
    // pointer is null.
    if (ended)
        emit ended->settled();
}

} // namespace

QCoro::Task<Outcome> TableOrderSettleServerCheck::stillMatches(std::shared_ptr<TableOrderFlowBundle> flow,
                                                                std::chrono::milliseconds answerWithin)
{
    const std::optional<QString> locked = flow->session()->settlementLockedPicture;
    // With no picture locked there is nothing to compare, and no request is made.
    if (!locked || locked->isEmpty())
        co_return Outcome::same;
    auto found = std::make_shared<std::optional<Outcome>>();
    PosAwaitedOutcome ended;
    posRunDetached(settleFetchForCheck(flow, *locked, found, QPointer<PosAwaitedOutcome>(&ended)), kSettleCheckLog);
    // A fetch that finished at once has already signalled, and waiting then would last the whole
    // limit.
    if (!*found)
        co_await qCoro(&ended, &PosAwaitedOutcome::settled, answerWithin);
    co_return found->value_or(Outcome::unreachable);
}

// The settlement of the open table: how the bill is paid, the confirmation, the settlement sent
// once (queued when the server cannot be reached) and the table closed.
#include "screens/table_order/table_order_settlement.h"

#include "application/payment_flow_handler.h"
#include "application/table_order_flow_bundle.h"
#include "core/pos_detached.h"
#include "data/pos_repositories.h"
#include "data/table_order/queued_settlements.h"
#include "domain/errors/pos_domain_exception.h"
#include "l10n/pos_locale_controller.h"
#include "screens/table_order/table_order_screen_controller.h"
#include "screens/table_order/table_order_settle_bill.h"
#include "screens/table_order/table_order_settle_dialogs.h"
#include "screens/table_order/table_order_settle_payment.h"
#include "screens/table_order/table_order_settle_server_check.h"
#include "screens/table_order/table_order_snack.h"
#include "services/pos_api.h"
#include "util/app_error.h"

#include <QDebug>
#include <QPointer>
#include <QTimer>

namespace {

const QString kSettleLog = QStringLiteral("TableOrderSettlement: ");

// The closing steps of a settlement: they run whenever the flow ends, also when the screen went
// meanwhile, and then touch only the bundle.
class TableOrderSettleClosing
{
public:
    // Shares ownership of the bundle but only watches the controller, because the page may be
    // deleted before the coroutine's locals are destroyed.
    TableOrderSettleClosing(std::shared_ptr<TableOrderFlowBundle> flow, QPointer<TableOrderScreenController> controller)
        : m_flow(std::move(flow))
        , m_controller(std::move(controller))
    {
    }
    // Undoes the start of settleTable in a fixed order: the controller's settling flag, the flow's
    // in-progress flag, the cart error watch, then endSettlement. As at the start, watchCartErrors
    // is called with the flow's flag already changed. The controller is tested again before its
    // second use.
    ~TableOrderSettleClosing()
    {
        if (m_controller)
            m_controller->setSettling(false);
        m_flow->updateSettlementInProgress(false);
        if (m_controller)
            m_controller->watchCartErrors();
        m_flow->payment()->endSettlement();
    }
    // A copy would run the closing steps twice, the first time while the settlement is still
    // going.
    TableOrderSettleClosing(const TableOrderSettleClosing &) = delete;
    TableOrderSettleClosing &operator=(const TableOrderSettleClosing &) = delete;

private:
    std::shared_ptr<TableOrderFlowBundle> m_flow;
    QPointer<TableOrderScreenController> m_controller;
};

QString settleText(const QString &key, const PosL10nParams &params = {})
{
    return posL10n().t(key, params);
}

// Why the settlement could not start: in words for a server out of reach with nothing saved to
// settle on, else the failure's own text.
QString settleStartFailureText(const std::exception_ptr &failure)
{
    // Offline and timeout share one message; any other kind keeps the text that posErrorText gives
    // it.
    const AppErrorKind kind = classifyAppError(failure).kind;
    if (kind == AppErrorKind::offline || kind == AppErrorKind::timeout)
        return settleText(QStringLiteral("order.settleContextUnavailable"));
    return posErrorText(failure);
}

} // namespace

TableOrderSettlement::TableOrderSettlement(QWidget *host, TableOrderScreenController *controller, Hooks hooks)
    : QObject(host)
    , m_host(host)
    , m_controller(controller)
    , m_hooks(std::move(hooks))
    , m_serverWait(new QTimer(this))
{
    // One firing per wait is enough, since tellWorkingOffline speaks once per settlement;
    // serverWaitBegins arms the timer again for the next wait.
    m_serverWait->setSingleShot(true);
    connect(m_serverWait, &QTimer::timeout, this, &TableOrderSettlement::tellWorkingOffline);
}

bool TableOrderSettlement::settlementTriedAgain() const
{
    // Without repositories, an API or its engine there is no queue to ask, and the answer is that
    // nothing is being retried.
    const auto &repositories = m_controller->inputs().repositories;
    if (!repositories || !repositories->api || !repositories->api->engine)
        return false;
    return QueuedSettlements::of(repositories->api->engine->context()).isRetrying(m_controller->tableKey());
}

void TableOrderSettlement::serverWaitBegins()
{
    const auto &repositories = m_controller->inputs().repositories;
    // The wait is as long as one request attempt of the client, so the notice comes when a first
    // attempt would have run out. Starting a running timer begins its count afresh.
    const std::chrono::milliseconds attempt = repositories && repositories->api && repositories->api->client
                                                  ? repositories->api->client->attemptTimeout()
                                                  : PosApiClient::defaultAttemptTimeout;
    m_serverWait->start(attempt);
}

void TableOrderSettlement::serverWaitEnds()
{
    m_serverWait->stop();
}

void TableOrderSettlement::tellWorkingOffline()
{
    // Reached from the timer and from the server check after confirmation, so whichever comes
    // second finds the flag set and stays silent.
    if (m_toldOffline || !m_controller->active())
        return;
    m_toldOffline = true;
    tableOrderNotice(m_host, settleText(QStringLiteral("order.serverNotAnswering")));
}

QCoro::Task<void> TableOrderSettlement::settleTable()
{
    // No co_await stands between this test and setSettling(true), so a second tap cannot slip in
    // between them. Keep any new suspension below that call.
    if (!m_controller->active() || m_controller->settling())
        co_return;
    if (!m_controller->perms().canSettle())
        co_return;
    if (m_controller->kitchenBlocksActions()) {
        tableOrderSnack(m_host, settleText(QStringLiteral("order.dispatchBeforeSettle")));
        co_return;
    }
    // A settlement the server refused for now is sent again: a second one would charge twice.
    if (settlementTriedAgain()) {
        tableOrderSnack(m_host, settleText(QStringLiteral("order.settlementRetrying")));
        co_return;
    }
    // The page can close during any co_await, and this object goes with it. After each one, `self`
    // is tested before a member is touched; `flow` and `controller` are held as locals so that
    // cleanup can still reach them.
    QPointer<TableOrderSettlement> self(this);
    const std::shared_ptr<TableOrderFlowBundle> flow = m_controller->flow();
    const QPointer<TableOrderScreenController> controller(m_controller);
    m_controller->setSettling(true);
    m_toldOffline = false;
    // The ring shows while the settlement waits for anything before its first dialog.
    m_controller->setWaiting(true);
    // This wait covers both the order writes and the prefetch below, and ends before the first
    // dialog, so the time a cashier spends choosing a payment does not count as server silence.
    serverWaitBegins();
    // An item still on its way changes the bill: its answer is in before the amount is shown.
    try {
        QCoro::Task<void> writes = flow->payment()->waitForOrderWrites(m_controller->tableKey());
        co_await std::move(writes);
    } catch (...) {
        // The controller is tested apart from `self`, so its flags are reset even if this object
        // has gone. The closing object does not exist yet, so each exit up to that point has to
        // clear the settling flag itself.
        if (controller) {
            controller->setWaiting(false);
            controller->setSettling(false);
        }
        if (self) {
            serverWaitEnds();
            if (m_controller->active())
                tableOrderSnack(m_host, posErrorText(std::current_exception()));
        }
        co_return;
    }
    if (!self || !m_controller->active()) {
        if (controller) {
            controller->setWaiting(false);
            controller->setSettling(false);
        }
        co_return;
    }
    // An order begun while the server was out of reach has no number until the server has it,
    // and a settlement names its order: the cashier hears so before any payment is taken.
    if (m_controller->orderHasLines() && !m_controller->orderId()) {
        // Example: two lines and no order id stop here, while a table with neither lines nor an id
        // goes on.
        m_controller->setWaiting(false);
        m_controller->setSettling(false);
        serverWaitEnds();
        tableOrderSnack(m_host, settleText(QStringLiteral("order.settleWaitsForServer")));
        co_return;
    }
    flow->updateSettlementInProgress(true);
    m_controller->watchCartErrors();
    flow->payment()->beginSettlement();
    // From here on each exit, whether co_return or exception, runs the closing steps through this
    // local. It is built after beginSettlement so that endSettlement answers a settlement that was
    // begun.
    TableOrderSettleClosing closing(flow, controller);

    try {
        const std::shared_ptr<PaymentFlowHandler> payment = flow->payment();
        QCoro::Task<void> prefetch = payment->prefetchSettlementContext();
        co_await std::move(prefetch);
    } catch (...) {
        // The exception is kept in a local so that the log and the notice below describe the same
        // failure.
        const std::exception_ptr failure = std::current_exception();
        qWarning().noquote() << kSettleLog + posErrorText(failure);
        if (controller)
            controller->setWaiting(false);
        if (self)
            serverWaitEnds();
        if (self && self->m_controller->active())
            tableOrderNotice(m_host, settleStartFailureText(failure));
        co_return;
    }
    if (controller)
        controller->setWaiting(false);
    if (self)
        serverWaitEnds();
    if (!self || !m_controller->active())
        co_return;

    TableOrderSettleDetails details;
    // A hospitality table skips the payment dialogs and goes on with empty `details`, so no tender
    // input is passed to executeSettle.
    if (!m_controller->isHospitality()) {
        std::optional<TableOrderSettleDetails> collected;
        try {
            QCoro::Task<std::optional<TableOrderSettleDetails>> collect = TableOrderSettlePayment::collect(this);
            collected = co_await std::move(collect);
        } catch (...) {
            const std::exception_ptr failure = std::current_exception();
            qWarning().noquote() << kSettleLog + posErrorText(failure);
            if (self && self->m_controller->active())
                tableOrderSnack(m_host, settleStartFailureText(failure));
            co_return;
        }
        // An empty result ends the flow without a message here, because collect has already spoken
        // where there was something to say.
        if (!self || !m_controller->active() || !collected)
            co_return;
        details = *collected;
    }
    // Tests that the order version locked for this settlement still holds, and tells the cashier
    // when it does not. It captures the guarded pointer rather than `this`, so it can be called
    // after a wait.
    auto locked = [self, flow]() {
        if (flow->payment()->assertSettlementVersionLocked())
            return true;
        if (self && self->m_controller->active())
            tableOrderSnack(self->host(), settleText(PaymentFlowHandler::staleKey));
        return false;
    };
    if (!locked())
        co_return;

    const QString title = m_controller->useMarketLabels()
                              ? settleText(QStringLiteral("order.settleMarketTitle"))
                              : settleText(QStringLiteral("order.settleTableTitle"),
                                           {{QStringLiteral("table"), m_controller->tableDisplayText()}});
    QCoro::Task<bool> confirmation = TableOrderSettleDialogs::confirm(
        m_host, title, settleText(QStringLiteral("order.settleReview")), TableOrderSettleBill::text(*m_controller, details));
    const bool confirmed = co_await std::move(confirmation);
    if (!self || !m_controller->active() || !confirmed)
        co_return;
    // Asked a second time because the order may have changed while the confirmation dialog was
    // open.
    if (!locked())
        co_return;

    // Busy is not among the closing steps: an exit below that leaves the page open has to clear it
    // itself.
    m_controller->setBusy(true);
    serverWaitBegins();
    // Read before the sending starts, since the receipt decision further down needs the id the
    // order had at confirmation.
    const std::optional<qint64> noted = m_controller->orderId();
    // The language code is taken once, before the waits, so a later change of locale does not
    // alter what is sent.
    const QString lang = PosLocales::code(PosLocaleController::instance().locale());
    // The note as the cashier left it; the order shown does not move while settling.
    const QString notesToSend = m_controller->tableNote()->text().trimmed();
    try {
        // Comes before the server check. Saving can replace the note's text with the order's copy,
        // which is why the text to send was taken above.
        QCoro::Task<void> notes = m_controller->tableNote()->ensureSaved();
        co_await std::move(notes);
        if (!self || !m_controller->active())
            co_return;
        // The timer keeps its interval after it stops or fires, so the check gets the same limit
        // as the wait. An interval of 8000 ms gives the check 8 seconds; an interval of 0 falls
        // back to the client's default.
        const std::chrono::milliseconds answerWithin = m_serverWait->interval() > 0 ? std::chrono::milliseconds(m_serverWait->interval())
                                                                                    : PosApiClient::defaultAttemptTimeout;
        QCoro::Task<TableOrderSettleServerCheck::Outcome> matches = TableOrderSettleServerCheck::stillMatches(flow, answerWithin);
        const TableOrderSettleServerCheck::Outcome check = co_await std::move(matches);
        if (!self || !m_controller->active())
            co_return;
        // Only a changed order stops the settlement; same, unreachable and unknown go on to
        // executeSettle. Busy is cleared here because co_return skips the end of the method.
        if (check == TableOrderSettleServerCheck::Outcome::changed) {
            serverWaitEnds();
            tableOrderSnack(m_host, settleText(PaymentFlowHandler::staleKey));
            m_controller->setBusy(false);
            co_return;
        }
        // The first time-out: the cashier learns the terminal goes on without the server.
        if (check == TableOrderSettleServerCheck::Outcome::unreachable)
            tellWorkingOffline();
        const std::shared_ptr<PaymentFlowHandler> payment = flow->payment();
        const QString tableKey = m_controller->tableKey();
        QCoro::Task<PosTableOrderEntity> settle = payment->executeSettle(notesToSend, lang, details.input, tableKey);
        co_await std::move(settle);
        // Whether the settlement waits in the queue: read from the queue itself.
        QueuedSettlements &queued = QueuedSettlements::of(m_controller->inputs().repositories->api->engine->context());
        // The queue is read again after executeSettle, so isWaiting below reflects what the
        // sending left there.
        QCoro::Task<void> reread = queued.refresh();
        co_await std::move(reread);
        if (!self || !m_controller->active())
            co_return;
        serverWaitEnds();
        const bool waiting = queued.isWaiting(tableKey);
        // With no input, as on the hospitality path, this is false, so the drawer and receipt
        // steps still apply.
        const bool debt = details.input && details.input->settlementType() == QLatin1String("debt");
        if (!debt && m_controller->perms().canOpenDrawer()) {
            QCoro::Task<void> drawer = m_hooks.openDrawerQuietly();
            co_await std::move(drawer);
            if (!self || !m_controller->active())
                co_return;
        }
        // Three conditions must hold: not a debt, an order id at confirmation, and the print
        // permission granted explicitly.
        const bool wakeReceipt = !debt && noted && m_controller->perms().hasExplicit(QStringLiteral("pos.print.all"));
        // The receipt is the server's print job for the settlement: it can only print once the
        // settlement has reached the server.
        if (wakeReceipt && waiting) {
            // The callback holds its own copy of the hook and not `this`, because the settlement
            // may reach the server long after this page has closed.
            const std::function<QCoro::Task<void>()> poll = m_hooks.pollPrintQueueNow;
            queued.whenReached(tableKey, [poll] { posRunDetached(poll(), kSettleLog); });
        } else if (wakeReceipt) {
            posRunDetached(m_hooks.pollPrintQueueNow(), kSettleLog);
        }
        const QString done = debt ? QStringLiteral("order.settledDebt") : QStringLiteral("order.settledDone");
        if (waiting)
            tableOrderNotice(m_host, settleText(done) + QLatin1Char('\n') + settleText(QStringLiteral("order.settlementQueued")));
        else
            tableOrderSnack(m_host, settleText(done));
        // Leaving can destroy the page and this object, so the lines after the try block test
        // `self` again.
        QCoro::Task<void> leaving = m_hooks.leave();
        co_await std::move(leaving);
    } catch (const PosDomainException &e) {
        // A stale order gets its translated text, the same as from the checks above; other domain
        // errors go through posErrorText.
        if (self && self->m_controller->active())
            tableOrderSnack(m_host, e.key() == PaymentFlowHandler::staleKey ? settleText(e.key())
                                                                            : posErrorText(std::current_exception()));
    } catch (...) {
        if (self && self->m_controller->active())
            tableOrderSnack(m_host, posErrorText(std::current_exception()));
    }
    // Reached after success and after a caught failure alike; stopping a timer that has already
    // stopped does no harm.
    if (self)
        serverWaitEnds();
    if (self && self->m_controller->active())
        m_controller->setBusy(false);
}

#include "moc_table_order_settlement.cpp"

// The settlement of the open table: how the bill is paid, the confirmation, the settlement sent
// once (queued when the server cannot be reached) and the table closed.
#include "screens/table_order/table_order_settlement.h"

#include "application/order_flow_handler.h"
#include "application/payment_flow_handler.h"
#include "data/table_order/queued_settlements.h"
#include "services/pos_api.h"
#include "application/table_flow_handler.h"
#include "application/table_order_flow_bundle.h"
#include "application/table_order_payment_query.h"
#include "application/table_order_session.h"
#include "core/pos_detached.h"
#include "core/pos_network_exception.h"
#include "data/cache/cached_query_use_cases.h"
#include "data/pos_repositories.h"
#include "domain/errors/pos_domain_exception.h"
#include "domain/mappers/pos_settings_mapper.h"
#include "domain/models/pos_order_state_model.h"
#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_locale_controller.h"
#include "screens/table_order/table_order_cash_tender_dialog.h"
#include "screens/table_order/table_order_dual_currency_payment_dialog.h"
#include "screens/table_order/table_order_screen.h"
#include "screens/table_order/table_order_screen_controller.h"
#include "screens/table_order/table_order_settle_dialogs.h"
#include "screens/table_order/table_order_settle_options.h"
#include "screens/table_order/table_order_snack.h"
#include "screens/table_order/table_order_typed_amount.h"
#include "theme/pos_color_role.h"
#include "theme/pos_layout.h"
#include "util/app_error.h"
#include "widgets/pos_awaited_outcome.h"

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
    TableOrderSettleClosing(std::shared_ptr<TableOrderFlowBundle> flow, QPointer<TableOrderScreenController> controller)
        : m_flow(std::move(flow))
        , m_controller(std::move(controller))
    {
    }
    ~TableOrderSettleClosing()
    {
        if (m_controller)
            m_controller->setSettling(false);
        m_flow->updateSettlementInProgress(false);
        if (m_controller)
            m_controller->watchCartErrors();
        m_flow->payment()->endSettlement();
    }
    TableOrderSettleClosing(const TableOrderSettleClosing &) = delete;
    TableOrderSettleClosing &operator=(const TableOrderSettleClosing &) = delete;

private:
    std::shared_ptr<TableOrderFlowBundle> m_flow;
    QPointer<TableOrderScreenController> m_controller;
};

// What the payment dialogs answered, and how the confirmation writes a single foreign tender.
struct TableOrderSettleDetails
{
    std::optional<TableSettlementInputView> input;
    // A single tender in another currency: its sign, amounts to the cent.
    std::optional<QString> foreignSign;
};

QString settleText(const QString &key, const PosL10nParams &params = {})
{
    return posL10n().t(key, params);
}

QString settleForeignLabel(const QString &code)
{
    return settleText(code == QLatin1String("EUR") ? QStringLiteral("order.eur") : QStringLiteral("order.usd"));
}

void settleNoRate(QWidget *host, const QString &code)
{
    tableOrderSnack(host, settleText(code == QLatin1String("EUR") ? QStringLiteral("order.setFxEurFirst")
                                                          : QStringLiteral("order.setFxUsdFirst")));
}

QCoro::Task<std::optional<QString>> settlePickMode(TableOrderSettlement *settle)
{
    QCoro::Task<std::optional<int>> picked = TableOrderSettleDialogs::pickTile(
        settle->host(), settleText(QStringLiteral("order.settleMethodTitle")),
        settleText(QStringLiteral("order.settleMethodHint")),
        QStringLiteral("payments"),
        {{settleText(QStringLiteral("order.cash")), QString(), QStringLiteral("payments"),
          posRoleColor(PosColorRole::success)},
         {settleText(QStringLiteral("order.debt")), QString(), QStringLiteral("account_balance_wallet"),
          posRoleColor(PosColorRole::accent)}});
    const std::optional<int> index = co_await std::move(picked);
    if (!index)
        co_return std::nullopt;
    co_return *index == 0 ? QStringLiteral("cash") : QStringLiteral("debt");
}

QCoro::Task<std::optional<std::pair<qint64, QString>>> settlePickDebtAccount(TableOrderSettlement *settle)
{
    QPointer<TableOrderSettlement> self(settle);
    const std::shared_ptr<PaymentFlowHandler> payment = settle->controller()->flow()->payment();
    QList<PosDebtAccountEntity> accounts;
    try {
        QCoro::Task<QList<PosDebtAccountEntity>> load = payment->loadDebtAccounts();
        accounts = co_await std::move(load);
    } catch (...) {
        if (self && self->controller()->active())
            tableOrderSnack(self->host(), posErrorText(std::current_exception()));
        co_return std::nullopt;
    }
    if (!self || !self->controller()->active())
        co_return std::nullopt;
    if (accounts.isEmpty()) {
        tableOrderSnack(self->host(), settleText(QStringLiteral("order.addDebtAccountsFirst")));
        co_return std::nullopt;
    }
    QList<TableOrderSettleDialogs::Choice> choices;
    for (const PosDebtAccountEntity &a : accounts) {
        const QString label = a.typeLabel();
        choices.append({a.name(), label.isEmpty() ? a.type() : label, QStringLiteral("person"), {}});
    }
    QCoro::Task<std::optional<int>> picked = TableOrderSettleDialogs::pickOption(
        settle->host(), settleText(QStringLiteral("order.debtWho")), settleText(QStringLiteral("order.pickDebtAccount")),
        QStringLiteral("account_balance_wallet"), choices, PosLayout::of(settle->host()).dialogMaxWidth(), 320);
    const std::optional<int> index = co_await std::move(picked);
    if (!index)
        co_return std::nullopt;
    const PosDebtAccountEntity &chosen = accounts.at(*index);
    co_return std::make_pair(chosen.id().value_or(0), chosen.name());
}

QCoro::Task<std::optional<QString>> settlePickCurrency(TableOrderSettlement *settle)
{
    QPointer<TableOrderSettlement> self(settle);
    const auto repositories = settle->controller()->inputs().repositories;
    std::optional<PosSettingsFormView> settings;
    try {
        QCoro::Task<PosSettingsEntity> read = repositories->cachedQueries.getPosSettings();
        const PosSettingsEntity entity = co_await std::move(read);
        settings = PosSettingsMapper::fromEntity(entity);
    } catch (...) {
        // The fixed options stand in.
    }
    if (!self || !self->controller()->active())
        co_return std::nullopt;
    const QList<TableOrderSettleOptions::Option> options = TableOrderSettleOptions::currencyOptions(settings);
    const QString baseCode = settings ? settings->baseCurrency : QStringLiteral("IQD");
    QList<TableOrderSettleDialogs::Choice> choices;
    for (const auto &o : options)
        choices.append({o.label, QString(), TableOrderSettleOptions::currencyGlyph(o.code, baseCode), {}});
    QCoro::Task<std::optional<int>> picked = TableOrderSettleDialogs::pickOption(
        settle->host(), settleText(QStringLiteral("order.settleCurrency")), settleText(QStringLiteral("order.settleCurrencyHint")),
        QStringLiteral("currency_exchange"), choices, 360, 0);
    const std::optional<int> index = co_await std::move(picked);
    if (!index)
        co_return std::nullopt;
    co_return options.at(*index).code;
}

QCoro::Task<std::optional<TableOrderSettleDetails>> settlePickCashTender(TableOrderSettlement *settle, QString code)
{
    QPointer<TableOrderSettlement> self(settle);
    const std::shared_ptr<PaymentFlowHandler> payment = settle->controller()->flow()->payment();
    std::optional<double> rate;
    if (code.toUpper() != QLatin1String("IQD")) {
        QCoro::Task<std::optional<double>> load = payment->loadForeignExchangeRate(code);
        rate = co_await std::move(load);
        if (!self || !self->controller()->active())
            co_return std::nullopt;
        if (!rate) {
            settleNoRate(self->host(), code.toUpper());
            co_return std::nullopt;
        }
    }
    const CashAmountDueView due = payment->cashAmountDue(code, rate, self->controller()->total());
    TableOrderCashTenderDialog::Inputs inputs;
    inputs.amountDue = due.amount;
    inputs.unit = due.symbol;
    const QString upper = code.toUpper();
    inputs.label = settleText(upper == QLatin1String("IQD")   ? QStringLiteral("order.iqd")
                              : upper == QLatin1String("EUR") ? QStringLiteral("order.eur")
                                                              : QStringLiteral("order.usd"));
    inputs.formatAmount = [payment, due](double amount) { return payment->formatCashAmount(due, amount); };
    inputs.foreign = due.isForeign;
    QCoro::Task<std::optional<TableOrderCashTenderDialog::Answer>> shown = TableOrderCashTenderDialog::show(
        settle->host(), inputs);
    const std::optional<TableOrderCashTenderDialog::Answer> answer = co_await std::move(shown);
    if (!answer)
        co_return std::nullopt;
    TableOrderSettleDetails details;
    details.input = payment->builders().iqdCash(code, answer->change, answer->received);
    if (due.isForeign)
        details.foreignSign = due.symbol;
    co_return details;
}

QCoro::Task<std::optional<TableOrderDualCurrencyPaymentDialog::Answer>> settlePickDual(TableOrderSettlement *settle,
                                                                                        QString foreignCode)
{
    QPointer<TableOrderSettlement> self(settle);
    const std::shared_ptr<PaymentFlowHandler> payment = settle->controller()->flow()->payment();
    QCoro::Task<std::optional<double>> load = payment->loadForeignExchangeRate(foreignCode);
    const std::optional<double> rate = co_await std::move(load);
    if (!self || !self->controller()->active())
        co_return std::nullopt;
    if (!rate) {
        settleNoRate(self->host(), foreignCode);
        co_return std::nullopt;
    }
    const TableOrderScreenController *order = self->controller();
    TableOrderDualCurrencyPaymentDialog::Inputs inputs{order->total(), order->menu().currencyUnit(), settleForeignLabel(foreignCode),
                                                      TableOrderPaymentQuery::foreignSymbol(foreignCode), *rate,
                                                      &TableOrderScreen::fmt};
    QCoro::Task<std::optional<TableOrderDualCurrencyPaymentDialog::Answer>> shown =
        TableOrderDualCurrencyPaymentDialog::show(
        settle->host(), inputs);
    co_return co_await std::move(shown);
}

QCoro::Task<std::optional<TableOrderSettleDetails>> settleCollectDetails(TableOrderSettlement *settle)
{
    QPointer<TableOrderSettlement> self(settle);
    QCoro::Task<std::optional<QString>> mode = settlePickMode(settle);
    const std::optional<QString> chosenMode = co_await std::move(mode);
    if (!chosenMode || !self)
        co_return std::nullopt;
    const std::shared_ptr<PaymentFlowHandler> payment = self->controller()->flow()->payment();
    if (*chosenMode == QLatin1String("debt")) {
        QCoro::Task<std::optional<std::pair<qint64, QString>>> pick = settlePickDebtAccount(self);
        const auto account = co_await std::move(pick);
        if (!account || !self)
            co_return std::nullopt;
        co_return TableOrderSettleDetails{payment->builders().debt(account->first, account->second), std::nullopt};
    }
    QCoro::Task<std::optional<QString>> currency = settlePickCurrency(self);
    const std::optional<QString> code = co_await std::move(currency);
    if (!code || !self)
        co_return std::nullopt;
    std::optional<QString> foreign;
    if (*code == QLatin1String("both"))
        foreign = QStringLiteral("USD");
    else if (*code == QLatin1String("both_eur"))
        foreign = QStringLiteral("EUR");
    else if (code->toLower().startsWith(QLatin1String("both:")))
        foreign = code->mid(5).toUpper();
    if (!foreign) {
        QCoro::Task<std::optional<TableOrderSettleDetails>> tender = settlePickCashTender(self, *code);
        co_return co_await std::move(tender);
    }
    QCoro::Task<std::optional<TableOrderDualCurrencyPaymentDialog::Answer>> dual = settlePickDual(self, *foreign);
    const auto paid = co_await std::move(dual);
    if (!paid || !self)
        co_return std::nullopt;
    const TableOrderSettlementBuilders &b = payment->builders();
    if (*foreign == QLatin1String("EUR"))
        co_return TableOrderSettleDetails{b.dualCurrencyEur(*code, paid->changeIqd, paid->foreign, paid->iqd, paid->receivedIqd),
                                          std::nullopt};
    co_return TableOrderSettleDetails{b.dualCurrencyUsd(*code, paid->changeIqd, paid->iqd, paid->foreign, paid->receivedIqd),
                                      std::nullopt};
}

// The bill and the paid summary, one line each.
QString settleBillText(const TableOrderScreenController &order, const TableOrderSettleDetails &details)
{
    const QString unit = order.menu().currencyUnit();
    auto amount = [](double v) { return PosBidi::isolateLtr(TableOrderScreen::fmt(v)); };
    QString text;
    if (order.isHospitality()) {
        text = settleText(QStringLiteral("order.hospitalityValueLine"),
                          {{QStringLiteral("gross"), amount(order.orderState().grossTotal())}, {QStringLiteral("unit"), unit}});
    } else {
        text = settleText(QStringLiteral("order.totalLine"),
                          {{QStringLiteral("amount"), amount(order.total())}, {QStringLiteral("unit"), unit}});
        if (order.discount() > 0)
            text += QLatin1Char('\n')
                    + settleText(QStringLiteral("order.discountLine"), {{QStringLiteral("amount"), amount(order.discount())}});
    }
    if (!details.input)
        return text;
    const TableSettlementInputView &input = *details.input;
    if (details.foreignSign) {
        // Received and change of a foreign tender in that currency, to the cent.
        auto cents = [](double v) { return PosBidi::isolateLtr(TableOrderTypedAmount::twoDecimals(v)); };
        if (input.receivedIqd())
            text += QLatin1Char('\n') + settleText(QStringLiteral("order.receivedIqdLine"),
                                                   {{QStringLiteral("amount"), cents(*input.receivedIqd())},
                                                    {QStringLiteral("unit"), *details.foreignSign}});
        if (input.changeIqd().value_or(0) > 0)
            text += QLatin1Char('\n') + settleText(QStringLiteral("order.changeIqdLine"),
                                                   {{QStringLiteral("amount"), cents(*input.changeIqd())},
                                                    {QStringLiteral("unit"), *details.foreignSign}});
        return text;
    }
    for (const SettlementSummaryLineView &line : order.flow()->payment()->paidSummaryLines(input)) {
        PosL10nParams params;
        for (auto it = line.args().cbegin(); it != line.args().cend(); ++it) {
            const bool figure = it.key() == QLatin1String("amount");
            params.append({it.key(), figure ? PosBidi::isolateLtr(it.value()) : PosBidi::isolate(it.value())});
        }
        text += QLatin1Char('\n') + settleText(line.key(), params);
    }
    return text;
}

// Why the settlement could not start: in words for a server out of reach with nothing saved to
// settle on, else the failure's own text.
QString settleStartFailureText(const std::exception_ptr &failure)
{
    const AppErrorKind kind = classifyAppError(failure).kind;
    if (kind == AppErrorKind::offline || kind == AppErrorKind::timeout)
        return settleText(QStringLiteral("order.settleContextUnavailable"));
    return posErrorText(failure);
}

// "unknown": the server answered, but not with the table (an error, a page that is not its JSON).
enum class SettleServerCheck { same, changed, unreachable, unknown };

// Just before sending: the server's order against what the cashier confirmed ("changed": it
// differs); a fetch that cannot reach the server, or that the server answers with an error, lets
// the settlement go on (to be queued, or to meet the server's own answer to it).
// The fetch behind the check; what it found lands in `found` and `ended` is then signalled.
QCoro::Task<void> settleFetchForCheck(std::shared_ptr<TableOrderFlowBundle> flow, QString locked,
                                      std::shared_ptr<std::optional<SettleServerCheck>> found, QPointer<PosAwaitedOutcome> ended)
{
    SettleServerCheck check = SettleServerCheck::unreachable;
    try {
        QCoro::Task<PosTableOrderEntity> fetch = flow->table()->fetchCurrentOrder();
        const PosTableOrderEntity fetched = co_await std::move(fetch);
        check = PaymentFlowHandler::settlementPicture(fetched) == locked ? SettleServerCheck::same : SettleServerCheck::changed;
    } catch (const PosNetworkException &) {
    } catch (...) {
        // Anything else ends the check too: the cashier is not kept waiting for a limit.
        qWarning().noquote() << kSettleLog + posErrorText(std::current_exception());
        check = SettleServerCheck::unknown;
    }
    *found = check;
    if (ended)
        emit ended->settled();
}

// Just before sending: the server's order against what the cashier confirmed ("changed": it
// differs). A server that gives no answer within one request's time counts as out of reach, and
// the settlement goes on to be queued without waiting for the request's retry.
QCoro::Task<SettleServerCheck> settleServerStillMatches(std::shared_ptr<TableOrderFlowBundle> flow,
                                                        std::chrono::milliseconds answerWithin)
{
    const std::optional<QString> locked = flow->session()->settlementLockedPicture;
    if (!locked || locked->isEmpty())
        co_return SettleServerCheck::same;
    auto found = std::make_shared<std::optional<SettleServerCheck>>();
    PosAwaitedOutcome ended;
    posRunDetached(settleFetchForCheck(flow, *locked, found, QPointer<PosAwaitedOutcome>(&ended)), kSettleLog);
    if (!*found)
        co_await qCoro(&ended, &PosAwaitedOutcome::settled, answerWithin);
    co_return found->value_or(SettleServerCheck::unreachable);
}

} // namespace

TableOrderSettlement::TableOrderSettlement(QWidget *host, TableOrderScreenController *controller, Hooks hooks)
    : QObject(host)
    , m_host(host)
    , m_controller(controller)
    , m_hooks(std::move(hooks))
    , m_serverWait(new QTimer(this))
{
    m_serverWait->setSingleShot(true);
    connect(m_serverWait, &QTimer::timeout, this, &TableOrderSettlement::tellWorkingOffline);
}

bool TableOrderSettlement::settlementTriedAgain() const
{
    const auto &repositories = m_controller->inputs().repositories;
    if (!repositories || !repositories->api || !repositories->api->engine)
        return false;
    return QueuedSettlements::of(repositories->api->engine->context()).isRetrying(m_controller->tableKey());
}

void TableOrderSettlement::serverWaitBegins()
{
    const auto &repositories = m_controller->inputs().repositories;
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
    if (m_toldOffline || !m_controller->active())
        return;
    m_toldOffline = true;
    tableOrderNotice(m_host, settleText(QStringLiteral("order.serverNotAnswering")));
}

QCoro::Task<void> TableOrderSettlement::settleTable()
{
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
    QPointer<TableOrderSettlement> self(this);
    const std::shared_ptr<TableOrderFlowBundle> flow = m_controller->flow();
    const QPointer<TableOrderScreenController> controller(m_controller);
    m_controller->setSettling(true);
    m_toldOffline = false;
    // The ring shows while the settlement waits for anything before its first dialog.
    m_controller->setWaiting(true);
    serverWaitBegins();
    // An item still on its way changes the bill: its answer is in before the amount is shown.
    try {
        QCoro::Task<void> writes = flow->payment()->waitForOrderWrites(m_controller->tableKey());
        co_await std::move(writes);
    } catch (...) {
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
        m_controller->setWaiting(false);
        m_controller->setSettling(false);
        serverWaitEnds();
        tableOrderSnack(m_host, settleText(QStringLiteral("order.settleWaitsForServer")));
        co_return;
    }
    flow->updateSettlementInProgress(true);
    m_controller->watchCartErrors();
    flow->payment()->beginSettlement();
    TableOrderSettleClosing closing(flow, controller);

    try {
        const std::shared_ptr<PaymentFlowHandler> payment = flow->payment();
        QCoro::Task<void> prefetch = payment->prefetchSettlementContext();
        co_await std::move(prefetch);
    } catch (...) {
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
    if (!m_controller->isHospitality()) {
        std::optional<TableOrderSettleDetails> collected;
        try {
            QCoro::Task<std::optional<TableOrderSettleDetails>> collect = settleCollectDetails(this);
            collected = co_await std::move(collect);
        } catch (...) {
            const std::exception_ptr failure = std::current_exception();
            qWarning().noquote() << kSettleLog + posErrorText(failure);
            if (self && self->m_controller->active())
                tableOrderSnack(m_host, settleStartFailureText(failure));
            co_return;
        }
        if (!self || !m_controller->active() || !collected)
            co_return;
        details = *collected;
    }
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
        m_host, title, settleText(QStringLiteral("order.settleReview")), settleBillText(*m_controller, details));
    const bool confirmed = co_await std::move(confirmation);
    if (!self || !m_controller->active() || !confirmed)
        co_return;
    if (!locked())
        co_return;

    m_controller->setBusy(true);
    serverWaitBegins();
    const std::optional<qint64> noted = m_controller->orderId();
    const QString lang = PosLocales::code(PosLocaleController::instance().locale());
    // The note as the cashier left it; the order shown does not move while settling.
    const QString notesToSend = m_controller->tableNote()->text().trimmed();
    try {
        QCoro::Task<void> notes = m_controller->tableNote()->ensureSaved();
        co_await std::move(notes);
        if (!self || !m_controller->active())
            co_return;
        QCoro::Task<SettleServerCheck> matches = settleServerStillMatches(flow, m_serverWait->interval() > 0
                                                                                     ? std::chrono::milliseconds(m_serverWait->interval())
                                                                                     : PosApiClient::defaultAttemptTimeout);
        const SettleServerCheck check = co_await std::move(matches);
        if (!self || !m_controller->active())
            co_return;
        if (check == SettleServerCheck::changed) {
            serverWaitEnds();
            tableOrderSnack(m_host, settleText(PaymentFlowHandler::staleKey));
            m_controller->setBusy(false);
            co_return;
        }
        // The first time-out: the cashier learns the terminal goes on without the server.
        if (check == SettleServerCheck::unreachable)
            tellWorkingOffline();
        const std::shared_ptr<PaymentFlowHandler> payment = flow->payment();
        const QString tableKey = m_controller->tableKey();
        QCoro::Task<PosTableOrderEntity> settle = payment->executeSettle(notesToSend, lang, details.input, tableKey);
        co_await std::move(settle);
        // Whether the settlement waits in the queue: read from the queue itself.
        QueuedSettlements &queued = QueuedSettlements::of(m_controller->inputs().repositories->api->engine->context());
        QCoro::Task<void> reread = queued.refresh();
        co_await std::move(reread);
        if (!self || !m_controller->active())
            co_return;
        serverWaitEnds();
        const bool waiting = queued.isWaiting(tableKey);
        const bool debt = details.input && details.input->settlementType() == QLatin1String("debt");
        if (!debt && m_controller->perms().canOpenDrawer()) {
            QCoro::Task<void> drawer = m_hooks.openDrawerQuietly();
            co_await std::move(drawer);
            if (!self || !m_controller->active())
                co_return;
        }
        const bool wakeReceipt = !debt && noted && m_controller->perms().hasExplicit(QStringLiteral("pos.print.all"));
        // The receipt is the server's print job for the settlement: it can only print once the
        // settlement has reached the server.
        if (wakeReceipt && waiting) {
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
        QCoro::Task<void> leaving = m_hooks.leave();
        co_await std::move(leaving);
    } catch (const PosDomainException &e) {
        if (self && self->m_controller->active())
            tableOrderSnack(m_host, e.key() == PaymentFlowHandler::staleKey ? settleText(e.key())
                                                                            : posErrorText(std::current_exception()));
    } catch (...) {
        if (self && self->m_controller->active())
            tableOrderSnack(m_host, posErrorText(std::current_exception()));
    }
    if (self)
        serverWaitEnds();
    if (self && self->m_controller->active())
        m_controller->setBusy(false);
}

#include "moc_table_order_settlement.cpp"

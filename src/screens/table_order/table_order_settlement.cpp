// The settlement of the open table: how the bill is paid, the confirmation, the settlement sent
// once (queued when the server cannot be reached) and the table closed.
#include "screens/table_order/table_order_screen.h"

#include "application/order_flow_handler.h"
#include "application/payment_flow_handler.h"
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
#include "screens/table_order/table_order_screen_controller.h"
#include "screens/table_order/table_order_settle_dialogs.h"
#include "screens/table_order/table_order_settle_options.h"
#include "screens/table_order/table_order_typed_amount.h"
#include "theme/pos_colors.h"
#include "theme/pos_layout.h"
#include "util/app_error.h"

#include <QDebug>
#include <QPointer>

namespace {

const QString kSettleLog = QStringLiteral("TableOrderSettlement: ");

// The closing steps of a settlement: they run whenever the flow ends, also when the screen went
// meanwhile, and then touch only the bundle.
class TableOrderSettleClosing
{
public:
    TableOrderSettleClosing(std::shared_ptr<TableOrderFlowBundle> flow, QPointer<TableOrderScreen> screen,
                            std::function<void()> rewire)
        : m_flow(std::move(flow))
        , m_screen(std::move(screen))
        , m_rewire(std::move(rewire))
    {
    }
    ~TableOrderSettleClosing()
    {
        if (m_screen)
            m_screen->controller()->setSettling(false);
        m_flow->updateSettlementInProgress(false);
        if (m_screen)
            m_rewire();
        m_flow->payment()->endSettlement();
    }
    TableOrderSettleClosing(const TableOrderSettleClosing &) = delete;
    TableOrderSettleClosing &operator=(const TableOrderSettleClosing &) = delete;

private:
    std::shared_ptr<TableOrderFlowBundle> m_flow;
    QPointer<TableOrderScreen> m_screen;
    std::function<void()> m_rewire;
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

void settleNoRate(TableOrderScreen *screen, const QString &code)
{
    screen->snack(settleText(code == QLatin1String("EUR") ? QStringLiteral("order.setFxEurFirst")
                                                          : QStringLiteral("order.setFxUsdFirst")));
}

QCoro::Task<std::optional<QString>> settlePickMode(TableOrderScreen *screen)
{
    QCoro::Task<std::optional<int>> picked = TableOrderSettleDialogs::pickTile(
        screen, settleText(QStringLiteral("order.settleMethodTitle")), settleText(QStringLiteral("order.settleMethodHint")),
        QStringLiteral("payments"),
        {{settleText(QStringLiteral("order.cash")), QString(), QStringLiteral("payments"), PosColors::kitchenGreen},
         {settleText(QStringLiteral("order.debt")), QString(), QStringLiteral("account_balance_wallet"), PosColors::brandRed}});
    const std::optional<int> index = co_await std::move(picked);
    if (!index)
        co_return std::nullopt;
    co_return *index == 0 ? QStringLiteral("cash") : QStringLiteral("debt");
}

QCoro::Task<std::optional<std::pair<qint64, QString>>> settlePickDebtAccount(TableOrderScreen *screen)
{
    QPointer<TableOrderScreen> self(screen);
    const std::shared_ptr<PaymentFlowHandler> payment = screen->flow()->payment();
    QList<PosDebtAccountEntity> accounts;
    try {
        QCoro::Task<QList<PosDebtAccountEntity>> load = payment->loadDebtAccounts();
        accounts = co_await std::move(load);
    } catch (...) {
        if (self && self->isMounted())
            self->snack(posErrorText(std::current_exception()));
        co_return std::nullopt;
    }
    if (!self || !self->isMounted())
        co_return std::nullopt;
    if (accounts.isEmpty()) {
        self->snack(settleText(QStringLiteral("order.addDebtAccountsFirst")));
        co_return std::nullopt;
    }
    QList<TableOrderSettleDialogs::Choice> choices;
    for (const PosDebtAccountEntity &a : accounts) {
        const QString label = a.typeLabel();
        choices.append({a.name(), label.isEmpty() ? a.type() : label, QStringLiteral("person"), QColor()});
    }
    QCoro::Task<std::optional<int>> picked = TableOrderSettleDialogs::pickOption(
        screen, settleText(QStringLiteral("order.debtWho")), settleText(QStringLiteral("order.pickDebtAccount")),
        QStringLiteral("account_balance_wallet"), choices, PosLayout::of(screen).dialogMaxWidth(), 320);
    const std::optional<int> index = co_await std::move(picked);
    if (!index)
        co_return std::nullopt;
    const PosDebtAccountEntity &chosen = accounts.at(*index);
    co_return std::make_pair(chosen.id().value_or(0), chosen.name());
}

QCoro::Task<std::optional<QString>> settlePickCurrency(TableOrderScreen *screen)
{
    QPointer<TableOrderScreen> self(screen);
    const auto repositories = screen->inputs().repositories;
    std::optional<PosSettingsFormView> settings;
    try {
        QCoro::Task<PosSettingsEntity> read = repositories->cachedQueries.getPosSettings();
        const PosSettingsEntity entity = co_await std::move(read);
        settings = PosSettingsMapper::fromEntity(entity);
    } catch (...) {
        // The fixed options stand in.
    }
    if (!self || !self->isMounted())
        co_return std::nullopt;
    const QList<TableOrderSettleOptions::Option> options = TableOrderSettleOptions::currencyOptions(settings);
    const QString baseCode = settings ? settings->baseCurrency : QStringLiteral("IQD");
    QList<TableOrderSettleDialogs::Choice> choices;
    for (const auto &o : options)
        choices.append({o.label, QString(), TableOrderSettleOptions::currencyGlyph(o.code, baseCode), QColor()});
    QCoro::Task<std::optional<int>> picked = TableOrderSettleDialogs::pickOption(
        screen, settleText(QStringLiteral("order.settleCurrency")), settleText(QStringLiteral("order.settleCurrencyHint")),
        QStringLiteral("currency_exchange"), choices, 360, 0);
    const std::optional<int> index = co_await std::move(picked);
    if (!index)
        co_return std::nullopt;
    co_return options.at(*index).code;
}

QCoro::Task<std::optional<TableOrderSettleDetails>> settlePickCashTender(TableOrderScreen *screen, QString code)
{
    QPointer<TableOrderScreen> self(screen);
    const std::shared_ptr<PaymentFlowHandler> payment = screen->flow()->payment();
    std::optional<double> rate;
    if (code.toUpper() != QLatin1String("IQD")) {
        QCoro::Task<std::optional<double>> load = payment->loadForeignExchangeRate(code);
        rate = co_await std::move(load);
        if (!self || !self->isMounted())
            co_return std::nullopt;
        if (!rate) {
            settleNoRate(self, code.toUpper());
            co_return std::nullopt;
        }
    }
    const CashAmountDueView due = payment->cashAmountDue(code, rate, self->total());
    TableOrderCashTenderDialog::Inputs inputs;
    inputs.amountDue = due.amount;
    inputs.unit = due.symbol;
    const QString upper = code.toUpper();
    inputs.label = settleText(upper == QLatin1String("IQD")   ? QStringLiteral("order.iqd")
                              : upper == QLatin1String("EUR") ? QStringLiteral("order.eur")
                                                              : QStringLiteral("order.usd"));
    inputs.formatAmount = [payment, due](double amount) { return payment->formatCashAmount(due, amount); };
    inputs.foreign = due.isForeign;
    QCoro::Task<std::optional<TableOrderCashTenderDialog::Answer>> shown = TableOrderCashTenderDialog::show(screen, inputs);
    const std::optional<TableOrderCashTenderDialog::Answer> answer = co_await std::move(shown);
    if (!answer)
        co_return std::nullopt;
    TableOrderSettleDetails details;
    details.input = payment->builders().iqdCash(code, answer->change, answer->received);
    if (due.isForeign)
        details.foreignSign = due.symbol;
    co_return details;
}

QCoro::Task<std::optional<TableOrderDualCurrencyPaymentDialog::Answer>> settlePickDual(TableOrderScreen *screen,
                                                                                        QString foreignCode)
{
    QPointer<TableOrderScreen> self(screen);
    const std::shared_ptr<PaymentFlowHandler> payment = screen->flow()->payment();
    QCoro::Task<std::optional<double>> load = payment->loadForeignExchangeRate(foreignCode);
    const std::optional<double> rate = co_await std::move(load);
    if (!self || !self->isMounted())
        co_return std::nullopt;
    if (!rate) {
        settleNoRate(self, foreignCode);
        co_return std::nullopt;
    }
    TableOrderDualCurrencyPaymentDialog::Inputs inputs{self->total(), self->currencyUnit(), settleForeignLabel(foreignCode),
                                                      TableOrderPaymentQuery::foreignSymbol(foreignCode), *rate,
                                                      &TableOrderScreen::fmt};
    QCoro::Task<std::optional<TableOrderDualCurrencyPaymentDialog::Answer>> shown =
        TableOrderDualCurrencyPaymentDialog::show(screen, inputs);
    co_return co_await std::move(shown);
}

QCoro::Task<std::optional<TableOrderSettleDetails>> settleCollectDetails(TableOrderScreen *screen)
{
    QPointer<TableOrderScreen> self(screen);
    QCoro::Task<std::optional<QString>> mode = settlePickMode(screen);
    const std::optional<QString> chosenMode = co_await std::move(mode);
    if (!chosenMode || !self)
        co_return std::nullopt;
    const std::shared_ptr<PaymentFlowHandler> payment = self->flow()->payment();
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
QString settleBillText(const TableOrderScreen &screen, const TableOrderSettleDetails &details)
{
    const QString unit = screen.currencyUnit();
    auto amount = [](double v) { return PosBidi::isolateLtr(TableOrderScreen::fmt(v)); };
    QString text;
    if (screen.isHospitality()) {
        text = settleText(QStringLiteral("order.hospitalityValueLine"),
                          {{QStringLiteral("gross"), amount(screen.orderState().grossTotal())}, {QStringLiteral("unit"), unit}});
    } else {
        text = settleText(QStringLiteral("order.totalLine"),
                          {{QStringLiteral("amount"), amount(screen.total())}, {QStringLiteral("unit"), unit}});
        if (screen.discount() > 0)
            text += QLatin1Char('\n')
                    + settleText(QStringLiteral("order.discountLine"), {{QStringLiteral("amount"), amount(screen.discount())}});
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
    for (const SettlementSummaryLineView &line : screen.flow()->payment()->paidSummaryLines(input)) {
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

// Just before sending: the server's order against what the cashier confirmed. False (and
// "order.settleStateChanged") when they differ; a fetch that cannot reach the server lets the
// settlement go on, to be queued.
QCoro::Task<bool> settleServerStillMatches(std::shared_ptr<TableOrderFlowBundle> flow)
{
    const std::optional<QString> locked = flow->session()->settlementLockedPicture;
    if (!locked || locked->isEmpty())
        co_return true;
    try {
        QCoro::Task<PosTableOrderEntity> fetch = flow->table()->fetchCurrentOrder();
        const PosTableOrderEntity fetched = co_await std::move(fetch);
        co_return PaymentFlowHandler::settlementPicture(fetched) == *locked;
    } catch (const PosNetworkException &) {
        co_return true;
    }
}

} // namespace

QCoro::Task<void> TableOrderScreen::ensureTableNotesSaved()
{
    const QString typed = m_tableNote.trimmed();
    QString saved;
    m_flow->order()->syncNotesFromOrder([&saved](const QString &notes) { saved = notes; });
    if (typed == saved.trimmed())
        co_return;
    QPointer<TableOrderScreen> self(this);
    const std::shared_ptr<OrderFlowHandler> order = m_flow->order();
    QCoro::Task<PosTableOrderEntity> save = order->saveTableNotes(typed);
    co_await std::move(save);
    if (self && self->m_mounted)
        self->syncNotesFromOrder();
}

QCoro::Task<void> TableOrderScreen::settleTable()
{
    if (!m_mounted || m_controller->settling())
        co_return;
    if (!m_perms.canSettle())
        co_return;
    if (kitchenBlocksActions()) {
        snack(settleText(QStringLiteral("order.dispatchBeforeSettle")));
        co_return;
    }
    QPointer<TableOrderScreen> self(this);
    const std::shared_ptr<TableOrderFlowBundle> flow = m_flow;
    m_controller->setSettling(true);
    flow->updateSettlementInProgress(true);
    wireCartErrors();
    flow->payment()->beginSettlement();
    TableOrderSettleClosing closing(flow, self, [self] {
        if (self)
            self->wireCartErrors();
    });

    try {
        const std::shared_ptr<PaymentFlowHandler> payment = flow->payment();
        QCoro::Task<void> prefetch = payment->prefetchSettlementContext();
        co_await std::move(prefetch);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        qWarning().noquote() << kSettleLog + posErrorText(failure);
        if (self && self->m_mounted)
            snack(settleStartFailureText(failure));
        co_return;
    }
    if (!self || !m_mounted)
        co_return;

    TableOrderSettleDetails details;
    if (!isHospitality()) {
        std::optional<TableOrderSettleDetails> collected;
        try {
            QCoro::Task<std::optional<TableOrderSettleDetails>> collect = settleCollectDetails(this);
            collected = co_await std::move(collect);
        } catch (...) {
            const std::exception_ptr failure = std::current_exception();
            qWarning().noquote() << kSettleLog + posErrorText(failure);
            if (self && self->m_mounted)
                snack(settleStartFailureText(failure));
            co_return;
        }
        if (!self || !m_mounted || !collected)
            co_return;
        details = *collected;
    }
    auto locked = [self, flow]() {
        if (flow->payment()->assertSettlementVersionLocked())
            return true;
        if (self && self->m_mounted)
            self->snack(settleText(PaymentFlowHandler::staleKey));
        return false;
    };
    if (!locked())
        co_return;

    const QString title = useMarketLabels()
                              ? settleText(QStringLiteral("order.settleMarketTitle"))
                              : settleText(QStringLiteral("order.settleTableTitle"), {{QStringLiteral("table"), tableDisplayText()}});
    QCoro::Task<bool> confirmation =
        TableOrderSettleDialogs::confirm(this, title, settleText(QStringLiteral("order.settleReview")), settleBillText(*this, details));
    const bool confirmed = co_await std::move(confirmation);
    if (!self || !m_mounted || !confirmed)
        co_return;
    if (!locked())
        co_return;

    m_controller->setBusy(true);
    const std::optional<qint64> noted = orderId();
    const QString lang = PosLocales::code(PosLocaleController::instance().locale());
    // The note as the cashier left it; the order shown does not move while settling.
    const QString notesToSend = m_tableNote.trimmed();
    try {
        QCoro::Task<void> notes = ensureTableNotesSaved();
        co_await std::move(notes);
        if (!self || !m_mounted)
            co_return;
        QCoro::Task<bool> matches = settleServerStillMatches(flow);
        const bool same = co_await std::move(matches);
        if (!self || !m_mounted)
            co_return;
        if (!same) {
            snack(settleText(PaymentFlowHandler::staleKey));
            m_controller->setBusy(false);
            co_return;
        }
        const std::shared_ptr<PaymentFlowHandler> payment = flow->payment();
        QCoro::Task<PosTableOrderEntity> settle =
            payment->executeSettle(notesToSend, lang, details.input, tableKey());
        co_await std::move(settle);
        if (!self || !m_mounted)
            co_return;
        const bool debt = details.input && details.input->settlementType() == QLatin1String("debt");
        if (!debt && m_perms.canOpenDrawer()) {
            QCoro::Task<void> drawer = openCashDrawer(true);
            co_await std::move(drawer);
            if (!self || !m_mounted)
                co_return;
        }
        if (!debt && noted && m_perms.hasExplicit(QStringLiteral("pos.print.all"))) {
            const std::shared_ptr<TableFlowServices> seams = m_options.flow.seams();
            posRunDetached(TableFlowOptions::holding(seams, seams->pollPrintQueueNow()), kSettleLog);
        }
        snack(settleText(debt ? QStringLiteral("order.settledDebt") : QStringLiteral("order.settledDone")));
        QCoro::Task<void> leaving = leaveOrResetAfterOrderClosed();
        co_await std::move(leaving);
    } catch (const PosDomainException &e) {
        if (self && self->m_mounted)
            snack(e.key() == PaymentFlowHandler::staleKey ? settleText(e.key()) : posErrorText(std::current_exception()));
    } catch (...) {
        if (self && self->m_mounted)
            snack(posErrorText(std::current_exception()));
    }
    if (self && self->m_mounted)
        m_controller->setBusy(false);
}

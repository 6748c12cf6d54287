// How the bill is paid: the mode, the debt account or the currency, and the tender dialogs.
#include "screens/table_order/table_order_settle_payment.h"

#include "application/payment_flow_handler.h"
#include "application/table_order_flow_bundle.h"
#include "application/table_order_payment_query.h"
#include "data/cache/cached_query_use_cases.h"
#include "data/pos_repositories.h"
#include "domain/mappers/pos_settings_mapper.h"
#include "l10n/pos_locale_controller.h"
#include "screens/table_order/table_order_cash_tender_dialog.h"
#include "screens/table_order/table_order_dual_currency_payment_dialog.h"
#include "screens/table_order/table_order_screen.h"
#include "screens/table_order/table_order_screen_controller.h"
#include "screens/table_order/table_order_settle_dialogs.h"
#include "screens/table_order/table_order_settle_options.h"
#include "screens/table_order/table_order_settlement.h"
#include "screens/table_order/table_order_snack.h"
#include "theme/pos_color_role.h"
#include "theme/pos_layout.h"
#include "util/app_error.h"

#include <QPointer>

namespace {

QString payText(const QString &key, const PosL10nParams &params = {})
{
    return posL10n().t(key, params);
}

// Compares the code as it stands, so the caller passes it in upper case; collect() produces it
// that way.
QString settleForeignLabel(const QString &code)
{
    return payText(code == QLatin1String("EUR") ? QStringLiteral("order.eur") : QStringLiteral("order.usd"));
}

// Tells the cashier that the rate has to be set first. The code is matched exactly, so it must be
// upper-cased before the call: "eur" would not be taken for the euro.
void settleNoRate(QWidget *host, const QString &code)
{
    tableOrderSnack(host, payText(code == QLatin1String("EUR") ? QStringLiteral("order.setFxEurFirst")
                                                          : QStringLiteral("order.setFxUsdFirst")));
}

// Asks for cash or debt and returns it as a word, or nothing when the picker is closed. The
// settlement is used only before the wait; the caller checks that it still exists afterwards.
QCoro::Task<std::optional<QString>> settlePickMode(TableOrderSettlement *settle)
{
    QCoro::Task<std::optional<int>> picked = TableOrderSettleDialogs::pickTile(
        settle->host(), payText(QStringLiteral("order.settleMethodTitle")),
        payText(QStringLiteral("order.settleMethodHint")),
        QStringLiteral("payments"),
        {{payText(QStringLiteral("order.cash")), QString(), QStringLiteral("payments"),
          posRoleColor(PosColorRole::success)},
         {payText(QStringLiteral("order.debt")), QString(), QStringLiteral("account_balance_wallet"),
          posRoleColor(PosColorRole::accent)}});
    const std::optional<int> index = co_await std::move(picked);
    if (!index)
        co_return std::nullopt;
    // The index follows the order of the tiles above, cash first. Reordering them means changing
    // this line too.
    co_return *index == 0 ? QStringLiteral("cash") : QStringLiteral("debt");
}

// Loads the debt accounts, lets the cashier pick one and returns its id and name. A failed load
// and an empty list each show a message and end with no answer, which the caller treats like a
// cancelled picker.
QCoro::Task<std::optional<std::pair<qint64, QString>>> settlePickDebtAccount(TableOrderSettlement *settle)
{
    // The settlement may be destroyed while this task is suspended. The guarded pointer tells, and
    // the raw one must not be touched after a wait until the guard has been checked.
    QPointer<TableOrderSettlement> self(settle);
    // The shared pointer held here keeps the handler alive across the waits, even if the flow lets
    // go of it.
    const std::shared_ptr<PaymentFlowHandler> payment = settle->controller()->flow()->payment();
    QList<PosDebtAccountEntity> accounts;
    try {
        QCoro::Task<QList<PosDebtAccountEntity>> load = payment->loadDebtAccounts();
        accounts = co_await std::move(load);
    } catch (...) {
        // The error is shown only while the screen is still there and active; otherwise the task
        // ends quietly.
        if (self && self->controller()->active())
            tableOrderSnack(self->host(), posErrorText(std::current_exception()));
        co_return std::nullopt;
    }
    if (!self || !self->controller()->active())
        co_return std::nullopt;
    if (accounts.isEmpty()) {
        tableOrderSnack(self->host(), payText(QStringLiteral("order.addDebtAccountsFirst")));
        co_return std::nullopt;
    }
    QList<TableOrderSettleDialogs::Choice> choices;
    for (const PosDebtAccountEntity &a : accounts) {
        const QString label = a.typeLabel();
        // The second line of an option is the account type's label, or the raw type when the label
        // is empty.
        choices.append({a.name(), label.isEmpty() ? a.type() : label, QStringLiteral("person"), {}});
    }
    // The list scrolls once it is taller than 320; shorter lists are shown in full.
    QCoro::Task<std::optional<int>> picked = TableOrderSettleDialogs::pickOption(
        settle->host(), payText(QStringLiteral("order.debtWho")), payText(QStringLiteral("order.pickDebtAccount")),
        QStringLiteral("account_balance_wallet"), choices, PosLayout::of(settle->host()).dialogMaxWidth(), 320);
    const std::optional<int> index = co_await std::move(picked);
    if (!index)
        co_return std::nullopt;
    // `accounts` and `choices` have the same order and the local list does not change during the
    // wait, so the index fits. Only local data is used from here on, which is why the settlement
    // is not checked again.
    const PosDebtAccountEntity &chosen = accounts.at(*index);
    co_return std::make_pair(chosen.id().value_or(0), chosen.name());
}

// Returns the code of the chosen option, not its label; collect() derives the kind of payment from
// that code.
QCoro::Task<std::optional<QString>> settlePickCurrency(TableOrderSettlement *settle)
{
    QPointer<TableOrderSettlement> self(settle);
    const auto repositories = settle->controller()->inputs().repositories;
    // Stays empty when the read or the mapping throws. currencyOptions() then returns its three
    // fixed options, so a failed settings read does not stop the settlement.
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
    // Used only to pick icons. "IQD" matches the code of the first fixed option, which therefore
    // gets the cash icon when there are no settings.
    const QString baseCode = settings ? settings->baseCurrency : QStringLiteral("IQD");
    QList<TableOrderSettleDialogs::Choice> choices;
    for (const auto &o : options)
        choices.append({o.label, QString(), TableOrderSettleOptions::currencyGlyph(o.code, baseCode), {}});
    // A scroll limit of 0 puts the options directly into the dialog without a scroll area.
    QCoro::Task<std::optional<int>> picked = TableOrderSettleDialogs::pickOption(
        settle->host(), payText(QStringLiteral("order.settleCurrency")), payText(QStringLiteral("order.settleCurrencyHint")),
        QStringLiteral("currency_exchange"), choices, 360, 0);
    const std::optional<int> index = co_await std::move(picked);
    if (!index)
        co_return std::nullopt;
    co_return options.at(*index).code;
}

// Handles a payment in a single currency: fetches a rate if one is needed, shows the tender dialog
// and turns its answer into settlement details. Nothing is returned when the rate is missing, the
// screen is no longer active or the dialog is closed.
QCoro::Task<std::optional<TableOrderSettleDetails>> settlePickCashTender(TableOrderSettlement *settle, QString code)
{
    QPointer<TableOrderSettlement> self(settle);
    const std::shared_ptr<PaymentFlowHandler> payment = settle->controller()->flow()->payment();
    std::optional<double> rate;
    // IQD needs no rate, so nothing is awaited and the settlement is still the one passed in. For
    // other codes the load suspends, and both the settlement and the screen are checked again
    // before use.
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
    // The total is read after the rate has arrived, so a bill that changed during the wait is
    // charged at its current amount.
    const CashAmountDueView due = payment->cashAmountDue(code, rate, self->controller()->total());
    TableOrderCashTenderDialog::Inputs inputs;
    inputs.amountDue = due.amount;
    inputs.unit = due.symbol;
    const QString upper = code.toUpper();
    inputs.label = payText(upper == QLatin1String("IQD")   ? QStringLiteral("order.iqd")
                              : upper == QLatin1String("EUR") ? QStringLiteral("order.eur")
                                                              : QStringLiteral("order.usd"));
    // Captures the handler and the due amount by value, so the formatter does not depend on this
    // function's locals.
    inputs.formatAmount = [payment, due](double amount) { return payment->formatCashAmount(due, amount); };
    inputs.foreign = due.isForeign;
    QCoro::Task<std::optional<TableOrderCashTenderDialog::Answer>> shown = TableOrderCashTenderDialog::show(
        settle->host(), inputs);
    const std::optional<TableOrderCashTenderDialog::Answer> answer = co_await std::move(shown);
    if (!answer)
        co_return std::nullopt;
    TableOrderSettleDetails details;
    // Change comes before received in this call. Both are passed as the dialog answered them, in
    // the currency of the amount due.
    details.input = payment->builders().iqdCash(code, answer->change, answer->received);
    // The sign is what switches TableOrderSettleBill::text to received and change lines with two
    // decimals; left empty, the text uses the handler's paid summary.
    if (due.isForeign)
        details.foreignSign = due.symbol;
    co_return details;
}

// Asks how a bill is divided between the base and one foreign currency. Unlike the single-currency
// path it needs a rate in every case, so a missing one ends it with a message before any dialog
// opens.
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
    // Taken from the guard after the wait and read at once, with no suspension in between, so the
    // pointer is still good and the total is current. The inputs are filled by position and must
    // follow the order of the struct's fields.
    const TableOrderScreenController *order = self->controller();
    TableOrderDualCurrencyPaymentDialog::Inputs inputs{order->total(), order->menu().currencyUnit(), settleForeignLabel(foreignCode),
                                                      TableOrderPaymentQuery::foreignSymbol(foreignCode), *rate,
                                                      &TableOrderScreen::fmt};
    QCoro::Task<std::optional<TableOrderDualCurrencyPaymentDialog::Answer>> shown =
        TableOrderDualCurrencyPaymentDialog::show(
        settle->host(), inputs);
    co_return co_await std::move(shown);
}

} // namespace

// Leads through the questions in order: mode, then either the debt account or the currency, then
// the tender dialog that fits the currency. An empty result means that some step was cancelled or
// could not go on, and no details are built in that case. Each step is awaited before the next
// opens, so there is one dialog at a time.
QCoro::Task<std::optional<TableOrderSettleDetails>> TableOrderSettlePayment::collect(TableOrderSettlement *settle)
{
    QPointer<TableOrderSettlement> self(settle);
    QCoro::Task<std::optional<QString>> mode = settlePickMode(settle);
    const std::optional<QString> chosenMode = co_await std::move(mode);
    // The settlement can vanish during any of these waits, so the guard is tested after each one
    // before `self` is used again.
    if (!chosenMode || !self)
        co_return std::nullopt;
    const std::shared_ptr<PaymentFlowHandler> payment = self->controller()->flow()->payment();
    if (*chosenMode == QLatin1String("debt")) {
        QCoro::Task<std::optional<std::pair<qint64, QString>>> pick = settlePickDebtAccount(self);
        const auto account = co_await std::move(pick);
        if (!account || !self)
            co_return std::nullopt;
        // No foreign sign is set, so the confirmation lists this payment through the handler's
        // summary lines.
        co_return TableOrderSettleDetails{payment->builders().debt(account->first, account->second), std::nullopt};
    }
    QCoro::Task<std::optional<QString>> currency = settlePickCurrency(self);
    const std::optional<QString> code = co_await std::move(currency);
    if (!code || !self)
        co_return std::nullopt;
    // Set only for a split payment. "both" gives USD, "both_eur" gives EUR and "both:gbp" gives
    // GBP, as mid(5) removes the prefix. A plain code such as "IQD" leaves it empty and goes to
    // the single-currency dialog.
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
    // The reference is used while `payment` is still held by this task. The two calls below pass
    // the amounts in different orders: foreign before iqd for the euro, iqd before foreign for the
    // dollar. Both receive the option's original code, not the foreign code derived from it.
    const TableOrderSettlementBuilders &b = payment->builders();
    if (*foreign == QLatin1String("EUR"))
        co_return TableOrderSettleDetails{b.dualCurrencyEur(*code, paid->changeIqd, paid->foreign, paid->iqd, paid->receivedIqd),
                                          std::nullopt};
    co_return TableOrderSettleDetails{b.dualCurrencyUsd(*code, paid->changeIqd, paid->iqd, paid->foreign, paid->receivedIqd),
                                      std::nullopt};
}


// The bill printed on this terminal from the table, in the chosen language and currency.
#include "screens/table_order/table_order_receipt_print.h"

#include "application/print_flow_handler.h"
#include "application/table_order_flow_bundle.h"
#include "application/table_order_session.h"
#include "data/cache/cached_query_use_cases.h"
#include "data/pos_repositories.h"
#include "domain/mappers/pos_settings_mapper.h"
#include "l10n/pos_locale_controller.h"
#include "screens/table_order/receipt_print_dialog.h"
#include "screens/table_order/table_order_screen_controller.h"
#include "screens/table_order/table_order_snack.h"
#include "util/app_error.h"

#include <QPointer>

TableOrderReceiptPrint::TableOrderReceiptPrint(QWidget *host, TableOrderScreenController *controller)
    : QObject(host)
    , m_host(host)
    , m_controller(controller)
{
}

// Works in three stages: checks that need no waiting, then the settings and the dialog, then the
// print itself under the busy flag. The order id and the chosen lines are taken before the first
// wait and kept, so a selection changed later does not alter this print.
QCoro::Task<void> TableOrderReceiptPrint::printReceipt()
{
    if (!m_controller->active())
        co_return;
    const PosL10n &l10n = posL10n();
    const std::optional<qint64> order = m_controller->orderId();
    if (!order || !m_controller->orderHasLines()) {
        tableOrderSnack(m_host, l10n.t(QStringLiteral("order.noItemsToPrint")));
        co_return;
    }
    if (m_controller->kitchenBlocksActions()) {
        tableOrderSnack(m_host, l10n.t(QStringLiteral("order.dispatchBeforeSettle")));
        co_return;
    }
    // Without this right the call ends silently, unlike the two checks above, which show a
    // message.
    if (!m_controller->perms().hasExplicit(QStringLiteral("pos.print.all")))
        co_return;
    // Unset stands for the whole bill. In partial-print mode an empty choice stops with a message
    // below, so the print is never handed an empty list.
    std::optional<QList<qint64>> lineIds;
    if (m_controller->partialPrintMode()) {
        // In the order the cashier chose them.
        const QList<qint64> chosen = m_controller->flow()->session()->printLineIds.values();
        if (chosen.isEmpty()) {
            tableOrderSnack(m_host, l10n.t(QStringLiteral("order.selectPartialPrint")));
            co_return;
        }
        lineIds = chosen;
    }
    // The host owns this object, so a page closed during a wait deletes it. `self` is then null
    // and must be tested before any member is touched again.
    QPointer<TableOrderReceiptPrint> self(this);
    QString baseCode = QStringLiteral("IQD");
    QString baseName;
    QString baseSymbol;
    try {
        const auto repositories = m_controller->inputs().repositories;
        QCoro::Task<PosSettingsEntity> read = repositories->cachedQueries.getPosSettings();
        const PosSettingsEntity entity = co_await std::move(read);
        const PosSettingsFormView settings = PosSettingsMapper::fromEntity(entity);
        baseCode = settings.baseCurrency;
        baseSymbol = settings.currencySymbol;
        // The first text that is not empty wins: name, then symbol, then code. With no name and
        // the symbol "$" the dialog gets "$"; with neither it gets the code itself.
        baseName = !settings.baseCurrencyName.isEmpty() ? settings.baseCurrencyName
                   : !baseSymbol.isEmpty()              ? baseSymbol
                                                        : baseCode;
    } catch (...) {
        // The dialog offers the base currency with the fixed name.
    }
    if (!self || !m_controller->active())
        co_return;
    // Three chosen lines pass 3; a whole bill passes no count.
    QCoro::Task<std::optional<ReceiptPrintDialog::Answer>> pick = ReceiptPrintDialog::show(
        m_host, baseCode, baseName, baseSymbol, lineIds ? std::optional<int>(int(lineIds->size())) : std::nullopt);
    const std::optional<ReceiptPrintDialog::Answer> answer = co_await std::move(pick);
    if (!self || !m_controller->active() || !answer)
        co_return;
    // Set after the answer, so a dismissed dialog has no flag to clear.
    m_controller->setBusy(true);
    try {
        // The table note is saved before the print starts; if saving throws, the catch below tells
        // the cashier and nothing is printed.
        QCoro::Task<void> notes = m_controller->tableNote()->ensureSaved();
        co_await std::move(notes);
        if (!self || !m_controller->active())
            co_return;
        // The local shared pointer keeps the handler alive while the print is awaited.
        const std::shared_ptr<PrintFlowHandler> print = m_controller->flow()->print();
        QCoro::Task<bool> printing = print->printReceipt(lineIds, *order, answer->lang, answer->currency);
        const bool printed = co_await std::move(printing);
        // A print dialog cancelled by the cashier printed nothing and says nothing.
        if (printed && self && m_controller->active())
            tableOrderSnack(m_host, l10n.t(lineIds ? QStringLiteral("order.partialPrinted")
                                                   : QStringLiteral("order.receiptSent")));
    } catch (...) {
        if (self && self->m_controller->active())
            tableOrderSnack(m_host, posErrorText(std::current_exception()));
    }
    // Reached after a print, a cancelled print and a failure alike, so the page becomes usable
    // again in each case.
    if (self && self->m_controller->active())
        m_controller->setBusy(false);
}

#include "moc_table_order_receipt_print.cpp"

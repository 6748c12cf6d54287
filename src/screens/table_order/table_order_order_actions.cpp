// The table-order screen's order actions. The flow handlers do the work; the actions sequence
// them, keep the busy flags and tell the cashier.
#include "screens/table_order/table_order_order_actions.h"

#include "application/cart_flow_handler.h"
#include "application/order_flow_handler.h"
#include "application/print_flow_handler.h"
#include "application/table_order_flow_bundle.h"
#include "application/table_order_session.h"
#include "domain/errors/pos_domain_exception.h"
#include "domain/mappers/floor_plan_mapper.h"
#include "domain/models/pos_order_state_model.h"
#include "l10n/pos_locale_controller.h"
#include "offline/pos_unanswered_change.h"
#include "screens/table_order/discount_dialog.h"
#include "screens/table_order/table_note_dialog.h"
#include "screens/table_order/table_order_screen_controller.h"
#include "screens/table_order/table_order_snack.h"
#include "screens/table_order/table_release_dialog.h"
#include "screens/table_order/transfer_table_picker_dialog.h"
#include "util/app_error.h"

#include <QPointer>
#include <QWidget>

// The leave callback is only stored here; leaveAfterOrderClosed() runs it once an order has been
// closed or moved away entirely.
TableOrderOrderActions::TableOrderOrderActions(QWidget *host, TableOrderScreenController *controller,
                                               std::function<QCoro::Task<void>()> leave)
    : QObject(host)
    , m_host(host)
    , m_controller(controller)
    , m_leave(std::move(leave))
{
}

// Reads the controller through this object, so after each co_await the QPointer has to be tested
// before this is called.
bool TableOrderOrderActions::mounted() const
{
    return m_controller->active();
}

void TableOrderOrderActions::snack(const QString &text) const
{
    tableOrderSnack(m_host, text);
}

// Sends in two steps: beginKitchenDispatch() runs at once and returns a pending count, then
// completeKitchenDispatch() is awaited for the result. The message is chosen from both.
QCoro::Task<void> TableOrderOrderActions::dispatchTable()
{
    // A second tap while one runs would overwrite the flow's remembered order.
    if (!mounted() || m_controller->dispatching() || m_controller->busy() || m_controller->lineBusy())
        co_return;
    QPointer<TableOrderOrderActions> self(this);
    int pending = 0;
    try {
        pending = m_controller->beginKitchenDispatch();
    } catch (...) {
        // No suspension has happened yet, so the page checked above is still there and the message
        // needs no second check.
        snack(posErrorText(std::current_exception()));
        co_return;
    }
    // The error is kept instead of shown in the handler, so that one presence check below covers
    // both success and failure.
    std::optional<OrderFlowHandler::KitchenDispatchResult> result;
    std::exception_ptr failure;
    try {
        result = co_await m_controller->completeKitchenDispatch();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !mounted())
        co_return;
    const PosL10n &l10n = posL10n();
    if (failure) {
        snack(dispatchFailureText(failure));
        co_return;
    }
    // The printed count wins when it is at least 1; otherwise the count from the first step is
    // used. With 3 pending and 0 printed the message says 3; with 0 and 0 it says there was
    // nothing new.
    const int n = result->printedCount >= 1 ? result->printedCount : pending;
    // The order of these tests matters: an unconfirmed send must be reported as such even when the
    // count is 0, and a queued one must not be announced as sent.
    if (PosUnansweredChange::isUnconfirmed(result->entity.response().snapshot()))
        // It went out without an answer: it may be in the kitchen already.
        snack(l10n.t(QStringLiteral("error.mayNotHaveReached")));
    else if (n < 1)
        snack(l10n.t(QStringLiteral("order.noNewKitchenItems")));
    else if (result->entity.response().reader().isTrue("offline_queued"))
        // Kept in the queue: nothing reaches the kitchen before the server has it.
        snack(l10n.t(QStringLiteral("order.kitchenQueuedForServer")));
    else
        snack(l10n.t(m_controller->perms().canPrintStationKitchen() ? QStringLiteral("order.kitchenSentCount")
                                                      : QStringLiteral("order.kitchenQueuedCount"),
                     {{QStringLiteral("n"), n}}));
}

// Rethrows the stored exception to learn its type, since an exception_ptr cannot be inspected
// directly. Only one key gets its own text; other domain errors and other exception types fall
// through to the general wording.
QString TableOrderOrderActions::dispatchFailureText(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const PosDomainException &e) {
        // An order begun while the server was out of reach has no number yet: the kitchen needs
        // the server's order, so the send waits for the server.
        if (e.key() == QLatin1String("order.id_required"))
            return posL10n().t(QStringLiteral("order.kitchenWaitsForServer"));
    } catch (...) {
    }
    return posErrorText(failure);
}

// Asks for a reason first and marks the screen busy only once there is one, so closing the dialog
// leaves nothing to undo.
QCoro::Task<void> TableOrderOrderActions::cancelTable()
{
    if (!mounted() || !m_controller->actionPermitted(TableOrderToolbarAction::cancel))
        co_return;
    QPointer<TableOrderOrderActions> self(this);
    const auto &state = m_controller->orderState().state();
    // The count is only for the dialog; with no order state loaded it is 0.
    const int items = state ? int(state->lines().size()) : 0;
    const std::optional<QString> reason = co_await TableReleaseDialog::show(
        m_host, m_controller->useMarketLabels(), TableReleaseMode::cancelOrder, m_controller->tableDisplayText(), items);
    if (!self || !mounted() || !reason)
        co_return;
    // The local shared pointer keeps the flow's handlers alive through the await, even if the
    // controller lets go of its own copy meanwhile.
    const std::shared_ptr<TableOrderFlowBundle> flow = m_controller->flow();
    // Read again after the dialog, because the order may have changed while it was open. Without a
    // state or a number, the cancel is called with no order id.
    const auto &now = m_controller->orderState().state();
    const std::optional<qint64> orderId = now ? now->orderId() : std::nullopt;
    m_controller->setBusy(true);
    try {
        co_await flow->order()->cancelTable(orderId, reason->trimmed());
        // Leaving is awaited inside the try block, so an error thrown on the way out is shown like
        // a failed cancel, and the busy flag is still cleared afterwards.
        if (self && mounted())
            co_await leaveAfterOrderClosed();
    } catch (...) {
        if (self && mounted())
            snack(posErrorText(std::current_exception()));
    }
    // The flag is reached through this object, so it is cleared only while the object and the page
    // are still there.
    if (self && mounted())
        m_controller->setBusy(false);
}

QCoro::Task<void> TableOrderOrderActions::leaveAfterOrderClosed()
{
    // Always back to the page that opened the screen; never a reset in place.
    if (mounted())
        co_await m_leave();
}

// Sets no busy flag here. The closing message follows the value that was asked for, not one read
// back from the order.
QCoro::Task<void> TableOrderOrderActions::toggleHospitality(bool isHospitality)
{
    if (!mounted() || !m_controller->actionPermitted(TableOrderToolbarAction::hospitality))
        co_return;
    QPointer<TableOrderOrderActions> self(this);
    try {
        co_await m_controller->toggleHospitality(isHospitality);
        if (!self || !mounted())
            co_return;
        snack(posL10n().t(isHospitality ? QStringLiteral("order.hospitalityRestaurant")
                                        : QStringLiteral("order.hospitalityCancelled")));
    } catch (...) {
        if (self && mounted())
            snack(posErrorText(std::current_exception()));
    }
}

// Success shows no message; only a failure is reported.
QCoro::Task<void> TableOrderOrderActions::setGuestCount(int count)
{
    if (!mounted())
        co_return;
    QPointer<TableOrderOrderActions> self(this);
    try {
        co_await m_controller->setGuestCount(count);
    } catch (...) {
        if (self && mounted())
            snack(posErrorText(std::current_exception()));
    }
}

// In quiet mode the drawer opens without the busy flag and without any message, failures included.
// The permission check applies in both modes.
QCoro::Task<void> TableOrderOrderActions::openCashDrawer(bool quiet)
{
    if (!mounted() || !m_controller->actionPermitted(TableOrderToolbarAction::drawer))
        co_return;
    QPointer<TableOrderOrderActions> self(this);
    const std::shared_ptr<TableOrderFlowBundle> flow = m_controller->flow();
    if (!quiet)
        m_controller->setBusy(true);
    try {
        co_await flow->print()->openCashDrawer();
        if (!quiet && self && mounted())
            snack(posL10n().t(QStringLiteral("order.drawerOpened")));
    } catch (...) {
        if (!quiet && self && mounted())
            snack(posErrorText(std::current_exception()));
    }
    // Has to mirror the condition that set the flag: a quiet call that cleared it could end the
    // busy state of another action.
    if (!quiet && self && mounted())
        m_controller->setBusy(false);
}

void TableOrderOrderActions::togglePartialPrintMode()
{
    if (!mounted() || !m_controller->actionPermitted(TableOrderToolbarAction::partialPrint))
        return;
    m_controller->togglePartialPrintMode();
}

// Opens the dialog with the current discount, then applies or removes it depending on the value
// chosen.
QCoro::Task<void> TableOrderOrderActions::applyDiscount()
{
    if (!mounted() || !m_controller->actionPermitted(TableOrderToolbarAction::discount))
        co_return;
    // A copy, because it is used again after the dialog; this is the entity handed to the
    // controller together with the new discount.
    const std::optional<PosTableOrderEntity> entity = m_controller->orderEntity();
    if (!entity || !entity->hasEmbeddedOrder())
        co_return;
    const auto &state = m_controller->orderState().state();
    // With no state the dialog starts at 0 percent. A type other than "fixed" is also shown as
    // percent.
    const QString currentType = state ? state->discountType() : QString();
    const double currentValue = state ? state->discountValue() : 0.0;
    QPointer<TableOrderOrderActions> self(this);
    const std::optional<DiscountDialogResult> chosen = co_await DiscountDialog::show(
        m_host, currentType == QLatin1String("fixed") ? QStringLiteral("fixed") : QStringLiteral("percent"),
        currentValue);
    if (!self || !mounted() || !chosen)
        co_return;
    // Another action or the settlement started meanwhile.
    if (m_controller->busy() || m_controller->settling())
        co_return;
    // A value of 0 means removal and sends no type, while 10 with "percent" sends both. The same
    // flag picks the closing message.
    const bool removal = !(chosen->value > 0);
    m_controller->setBusy(true);
    try {
        co_await m_controller->applyDiscount(removal ? std::nullopt : std::optional<QString>(chosen->type), *entity,
                                             chosen->value);
        if (self && mounted())
            snack(posL10n().t(removal ? QStringLiteral("order.discountRemoved") : QStringLiteral("order.discountApplied")));
    } catch (...) {
        if (self && mounted())
            snack(posErrorText(std::current_exception()));
    }
    if (self && mounted())
        m_controller->setBusy(false);
}

// Edits the note in a dialog and saves it only if it differs from the order's note once
// surrounding spaces are ignored.
QCoro::Task<void> TableOrderOrderActions::openTableNoteEditor()
{
    if (!mounted() || m_controller->busy() || m_controller->lineBusy())
        co_return;
    QPointer<TableOrderOrderActions> self(this);
    // The dialog starts from the note field's text, whereas the comparison below uses the order's
    // own note. Text in the field that is not yet in the order is therefore offered for editing
    // and still counts as a change.
    QCoro::Task<std::optional<QString>> dialog = TableNoteDialog::show(m_host, m_controller->tableNote()->text().trimmed());
    const std::optional<QString> edited = co_await std::move(dialog);
    if (!self || !mounted() || !edited)
        co_return;
    const auto &state = m_controller->orderState().state();
    const QString current = state ? state->notes().trimmed() : QString();
    // If the order has "window" and the dialog returns " window ", nothing is saved and no message
    // appears; the field just takes the text as typed.
    if (edited->trimmed() == current) {
        m_controller->tableNote()->setText(*edited);
        co_return;
    }
    // Another action or the settlement started while the dialog was open.
    if (m_controller->busy() || m_controller->settling())
        co_return;
    m_controller->setBusy(true);
    try {
        QCoro::Task<void> save = m_controller->tableNote()->save(*edited);
        co_await std::move(save);
        if (self && mounted())
            snack(posL10n().t(QStringLiteral("order.tableNoteSaved")));
    } catch (...) {
        if (self && mounted())
            snack(posErrorText(std::current_exception()));
    }
    if (self && mounted())
        m_controller->setBusy(false);
}

// Loads the floor plan, lets the cashier pick a table and then moves the lines. The optional list
// of line ids is passed on to the controller unchanged.
QCoro::Task<void> TableOrderOrderActions::transferLines(std::optional<QList<qint64>> onlyLineIds)
{
    if (!mounted() || !m_controller->actionPermitted(TableOrderToolbarAction::transfer))
        co_return;
    QPointer<TableOrderOrderActions> self(this);
    const std::shared_ptr<TableOrderFlowBundle> flow = m_controller->flow();
    const PosL10n &l10n = posL10n();
    const QString defaultName = l10n.t(QStringLiteral("order.transferDineDefault"));
    // Captures nothing and looks up the language on each call, so it stays valid across the
    // suspensions below.
    const FloorPlanMapper::LabelFormatter formatter = [](const QString &label) {
        return posTableDisplay(posL10n(), label);
    };
    std::optional<PosFloorPlanEntity> plan;
    try {
        // The busy flag is not set yet: it covers only the move itself, so giving up here or in
        // the picker has no flag to clear.
        plan = co_await flow->cart()->loadFloorPlan();
    } catch (...) {
        if (self && mounted())
            snack(posErrorText(std::current_exception()));
        co_return;
    }
    if (!self || !mounted())
        co_return;
    // Built from the plan just loaded; the current table's id goes in along with the labels.
    const TransferTablePickerView view =
        FloorPlanMapper::buildTransferPicker(defaultName, m_controller->inputs().tableId, formatter, *plan);
    const std::optional<QString> target = co_await TransferTablePickerDialog::show(
        m_host, view.deliveryTables(), view.dineInSections(), m_controller->tableDisplayText());
    if (!self || !mounted() || !target)
        co_return;
    m_controller->setBusy(true);
    try {
        // Gets the same plan, default name and formatter the picker was built from, so the chosen
        // target is read against what the cashier was offered.
        const CartFlowHandler::TransferResult moved =
            co_await m_controller->transferLines(defaultName, *plan, formatter, onlyLineIds, *target);
        if (self && mounted()) {
            // The text says "table" itself: the label, as the server or the floor plan gives it,
            // may say it too.
            const QString label = posTableLabelWithoutWord(moved.toTableLabel);
            // An unconfirmed move must not be announced as done, so it gets the warning without a
            // table label.
            snack(moved.unconfirmed ? posL10n().t(QStringLiteral("error.mayNotHaveReached"))
                                    : posL10n().t(QStringLiteral("order.transferred"), {{QStringLiteral("label"), label}}));
            // No entity in the result means the screen has no order left to show, so it is left.
            // The flag is cleared first because this path returns before the common reset at the
            // end. When an entity remains, the screen stays open.
            if (!moved.entity) {
                m_controller->setBusy(false);
                co_await leaveAfterOrderClosed();
                co_return;
            }
        }
    } catch (...) {
        if (self && mounted())
            snack(posErrorText(std::current_exception()));
    }
    if (self && mounted())
        m_controller->setBusy(false);
}

#include "moc_table_order_order_actions.cpp"

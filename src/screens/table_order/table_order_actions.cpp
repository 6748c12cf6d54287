// The table-order screen's order actions: kitchen dispatch, cancel, free order, guests, drawer,
// partial print, discount, transfer and the customer display. The flow handlers do the work; the
// actions sequence them, keep the busy flags and tell the cashier.
#include "screens/table_order/table_order_screen.h"

#include "application/cart_flow_handler.h"
#include "application/order_flow_handler.h"
#include "application/print_flow_handler.h"
#include "application/table_order_flow_bundle.h"
#include "application/table_order_session.h"
#include "core/pos_detached.h"
#include "devices/pos_customer_display_service.h"
#include "domain/mappers/floor_plan_mapper.h"
#include "domain/models/pos_order_state_model.h"
#include "domain/view_models/customer_display_snapshot.h"
#include "l10n/pos_locale_controller.h"
#include "screens/table_order/discount_dialog.h"
#include "screens/table_order/table_note_dialog.h"
#include "screens/table_order/table_order_screen_controller.h"
#include "screens/table_order/table_release_dialog.h"
#include "screens/table_order/transfer_table_picker_dialog.h"
#include "util/app_error.h"
#include "util/order_line_variant_subtitle.h"

#include <QPointer>

namespace {

// Passed to posRunDetached along with the coroutine that opens the customer display.
const QString kTableOrderActionsLog = QStringLiteral("TableOrderScreen: ");

} // namespace

// Works in two halves: beginKitchenDispatch returns the count of pending items before anything is
// awaited, and completeKitchenDispatch then delivers the result. The count from the first half is
// kept because the message at the end may need it.
QCoro::Task<void> TableOrderScreen::dispatchTable()
{
    // A second tap while one runs would overwrite the flow's remembered order.
    if (!m_mounted || m_controller->dispatching() || m_controller->busy() || m_controller->lineBusy())
        co_return;
    // The screen can be destroyed while a coroutine is suspended. The QPointer then reads null,
    // and it has to be tested before m_mounted, since m_mounted is itself a member of the screen.
    // The other actions here follow the same pattern after their awaits.
    QPointer<TableOrderScreen> self(this);
    int pending = 0;
    try {
        pending = m_controller->beginKitchenDispatch();
    } catch (...) {
        snack(posErrorText(std::current_exception()));
        co_return;
    }
    // The failure is kept and not reported in the handler, so that one check of the screen's life
    // stands before both the error message and the success message. Past the failure branch the
    // result is known to hold a value.
    std::optional<OrderFlowHandler::KitchenDispatchResult> result;
    std::exception_ptr failure;
    try {
        result = co_await m_controller->completeKitchenDispatch();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !m_mounted)
        co_return;
    if (failure) {
        snack(posErrorText(failure));
        co_return;
    }
    // The printed count wins when there is one; otherwise the count from before the dispatch is
    // told. With 3 pending and 0 printed the message says 3; with 0 and 0 it says that there was
    // nothing new for the kitchen.
    const int n = result->printedCount >= 1 ? result->printedCount : pending;
    const PosL10n &l10n = posL10n();
    if (n < 1)
        snack(l10n.t(QStringLiteral("order.noNewKitchenItems")));
    else
        snack(l10n.t(perms().canPrintStationKitchen() ? QStringLiteral("order.kitchenSentCount")
                                                      : QStringLiteral("order.kitchenQueuedCount"),
                     {{QStringLiteral("n"), n}}));
}

// Asks for confirmation and a reason first, and sets the busy flag only after the answer, so a
// dismissed dialog leaves no flag behind. On success the screen is left; on failure it stays open
// with the error shown.
QCoro::Task<void> TableOrderScreen::cancelTable()
{
    if (!m_mounted || !actionPermitted(TableOrderToolbarAction::cancel))
        co_return;
    QPointer<TableOrderScreen> self(this);
    // Read for the dialog's item count only. A table without an order state counts as 0 items.
    const auto &state = orderState().state();
    const int items = state ? int(state->lines().size()) : 0;
    const std::optional<QString> reason = co_await TableReleaseDialog::show(
        this, useMarketLabels(), TableReleaseMode::cancelOrder, tableDisplayText(), items);
    if (!self || !m_mounted || !reason)
        co_return;
    // This shared pointer keeps the flow bundle alive during the await, even if the screen and its
    // own m_flow go away meanwhile.
    const std::shared_ptr<TableOrderFlowBundle> flow = m_flow;
    // The state is read again because the order may have changed while the dialog was open. The id
    // is copied out as a value, so the await below holds no reference into the state; without a
    // state it is empty.
    const auto &now = orderState().state();
    const std::optional<qint64> orderId = now ? now->orderId() : std::nullopt;
    m_controller->setBusy(true);
    try {
        co_await flow->order()->cancelTable(orderId, reason->trimmed());
        if (self && m_mounted)
            co_await leaveOrResetAfterOrderClosed();
    } catch (...) {
        if (self && m_mounted)
            snack(posErrorText(std::current_exception()));
    }
    // After a successful cancel the screen may already be gone, so the flag is cleared only if it
    // still stands.
    if (self && m_mounted)
        m_controller->setBusy(false);
}

// Shared end of cancelTable and of a transfer that leaves no entity here. Callers must check the
// screen again after awaiting it, because leaving can end the screen's life.
QCoro::Task<void> TableOrderScreen::leaveOrResetAfterOrderClosed()
{
    // Always back to the page that opened the screen; never a reset in place.
    if (m_mounted)
        co_await leave();
}

// The message follows the requested value, not a state read back afterwards, and appears only once
// the controller's call has finished without throwing.
QCoro::Task<void> TableOrderScreen::toggleHospitality(bool isHospitality)
{
    if (!m_mounted || !actionPermitted(TableOrderToolbarAction::hospitality))
        co_return;
    QPointer<TableOrderScreen> self(this);
    try {
        co_await m_controller->toggleHospitality(isHospitality);
        if (!self || !m_mounted)
            co_return;
        snack(posL10n().t(isHospitality ? QStringLiteral("order.hospitalityRestaurant")
                                        : QStringLiteral("order.hospitalityCancelled")));
    } catch (...) {
        if (self && m_mounted)
            snack(posErrorText(std::current_exception()));
    }
}

// Success is silent; only an error is told. No permission is asked for and the busy flag is left
// alone.
QCoro::Task<void> TableOrderScreen::setGuestCount(int count)
{
    if (!m_mounted)
        co_return;
    QPointer<TableOrderScreen> self(this);
    try {
        co_await m_controller->setGuestCount(count);
    } catch (...) {
        if (self && m_mounted)
            snack(posErrorText(std::current_exception()));
    }
}

// A quiet call leaves no trace on the screen: no busy flag, no message, and a failure is
// swallowed. Otherwise the busy flag spans the await, and either the success or the error is told.
QCoro::Task<void> TableOrderScreen::openCashDrawer(bool quiet)
{
    if (!m_mounted || !actionPermitted(TableOrderToolbarAction::drawer))
        co_return;
    QPointer<TableOrderScreen> self(this);
    const std::shared_ptr<TableOrderFlowBundle> flow = m_flow;
    if (!quiet)
        m_controller->setBusy(true);
    try {
        co_await flow->print()->openCashDrawer();
        if (!quiet && self && m_mounted)
            snack(posL10n().t(QStringLiteral("order.drawerOpened")));
    } catch (...) {
        if (!quiet && self && m_mounted)
            snack(posErrorText(std::current_exception()));
    }
    if (!quiet && self && m_mounted)
        m_controller->setBusy(false);
}

void TableOrderScreen::togglePartialPrintMode()
{
    if (!m_mounted || !actionPermitted(TableOrderToolbarAction::partialPrint))
        return;
    m_controller->togglePartialPrintMode();
}

// Handles both setting and removing a discount. Without an entity that has an embedded order it
// ends silently, before the dialog is shown.
QCoro::Task<void> TableOrderScreen::applyDiscount()
{
    if (!m_mounted || !actionPermitted(TableOrderToolbarAction::discount))
        co_return;
    const std::optional<PosTableOrderEntity> entity = orderEntity();
    if (!entity || !entity->hasEmbeddedOrder())
        co_return;
    const auto &state = orderState().state();
    const QString currentType = state ? state->discountType() : QString();
    const double currentValue = state ? state->discountValue() : 0.0;
    QPointer<TableOrderScreen> self(this);
    // Only the exact type "fixed" opens the dialog as fixed; a missing state or another type opens
    // it as percent. The starting value is 0 when there is no state.
    const std::optional<DiscountDialogResult> chosen = co_await DiscountDialog::show(
        this, currentType == QLatin1String("fixed") ? QStringLiteral("fixed") : QStringLiteral("percent"),
        currentValue);
    if (!self || !m_mounted || !chosen)
        co_return;
    // Another action or the settlement started meanwhile.
    if (m_controller->busy() || m_controller->settling())
        co_return;
    // Written as a negation so that 0, negative values and NaN all count as removal. A chosen
    // value of 0 passes an empty type to the controller and tells "discount removed"; 10 passes
    // the chosen type and tells "applied".
    const bool removal = !(chosen->value > 0);
    m_controller->setBusy(true);
    try {
        co_await m_controller->applyDiscount(removal ? std::nullopt : std::optional<QString>(chosen->type), *entity,
                                             chosen->value);
        if (self && m_mounted)
            snack(posL10n().t(removal ? QStringLiteral("order.discountRemoved") : QStringLiteral("order.discountApplied")));
    } catch (...) {
        if (self && m_mounted)
            snack(posErrorText(std::current_exception()));
    }
    if (self && m_mounted)
        m_controller->setBusy(false);
}

// The dialog starts from the note the screen shows, while the decision to save compares with the
// notes of the order state. The two can differ, so both are kept in step below.
QCoro::Task<void> TableOrderScreen::openTableNoteEditor()
{
    if (!m_mounted || m_controller->busy() || m_controller->lineBusy())
        co_return;
    QPointer<TableOrderScreen> self(this);
    QCoro::Task<std::optional<QString>> dialog = TableNoteDialog::show(this, tableNote().trimmed());
    const std::optional<QString> edited = co_await std::move(dialog);
    if (!self || !m_mounted || !edited)
        co_return;
    const auto &state = orderState().state();
    const QString current = state ? state->notes().trimmed() : QString();
    // Nothing changed against the order, so only the screen's own note is set and the controller
    // is not called. For example, an order note "window" with the answer " window " ends here,
    // since both sides are trimmed.
    if (edited->trimmed() == current) {
        setTableNote(*edited);
        co_return;
    }
    // Another action or the settlement started while the dialog was open.
    if (m_controller->busy() || m_controller->settling())
        co_return;
    m_controller->setBusy(true);
    try {
        QCoro::Task<void> save = m_controller->saveTableNotes(*edited);
        co_await std::move(save);
        if (self && m_mounted)
            snack(posL10n().t(QStringLiteral("order.tableNoteSaved")));
    } catch (...) {
        if (self && m_mounted)
            snack(posErrorText(std::current_exception()));
    }
    if (self && m_mounted)
        m_controller->setBusy(false);
}

// Loads the floor plan, lets the cashier pick a target, then moves the lines. The same plan,
// formatter and default name go to the picker and to the transfer, so the chosen target is looked
// up in the data it was picked from. The line ids are handed on unchanged.
QCoro::Task<void> TableOrderScreen::transferLines(std::optional<QList<qint64>> onlyLineIds)
{
    if (!m_mounted || !actionPermitted(TableOrderToolbarAction::transfer))
        co_return;
    QPointer<TableOrderScreen> self(this);
    const std::shared_ptr<TableOrderFlowBundle> flow = m_flow;
    const PosL10n &l10n = posL10n();
    const QString defaultName = l10n.t(QStringLiteral("order.transferDineDefault"));
    // Calls posL10n() each time it runs and captures nothing, so it can be kept and called across
    // the awaits below.
    const FloorPlanMapper::LabelFormatter formatter = [](const QString &label) {
        return posTableDisplay(posL10n(), label);
    };
    std::optional<PosFloorPlanEntity> plan;
    try {
        plan = co_await flow->cart()->loadFloorPlan();
    } catch (...) {
        if (self && m_mounted)
            snack(posErrorText(std::current_exception()));
        // A failed load ends the action here, so the plan holds a value wherever it is
        // dereferenced further down.
        co_return;
    }
    if (!self || !m_mounted)
        co_return;
    const TransferTablePickerView view =
        FloorPlanMapper::buildTransferPicker(defaultName, m_inputs.tableId, formatter, *plan);
    const std::optional<QString> target = co_await TransferTablePickerDialog::show(
        this, view.deliveryTables(), view.dineInSections(), tableDisplayText());
    if (!self || !m_mounted || !target)
        co_return;
    m_controller->setBusy(true);
    try {
        const CartFlowHandler::TransferResult moved =
            co_await m_controller->transferLines(defaultName, *plan, formatter, onlyLineIds, *target);
        if (self && m_mounted) {
            snack(posL10n().t(QStringLiteral("order.transferred"), {{QStringLiteral("label"), moved.toTableLabel}}));
            // A result without an entity means that this screen has no order left to show. The
            // busy flag is cleared before leaving, because this branch returns without reaching
            // the common end of the method.
            if (!moved.entity) {
                m_controller->setBusy(false);
                co_await leaveOrResetAfterOrderClosed();
                co_return;
            }
        }
    } catch (...) {
        if (self && m_mounted)
            snack(posErrorText(std::current_exception()));
    }
    if (self && m_mounted)
        m_controller->setBusy(false);
}

// Customer display: only while counter wording is in use.

CustomerDisplaySnapshot TableOrderScreen::buildCustomerSnapshot() const
{
    // Without an order state the lines stay empty, but the figures are still filled from the
    // model. Under hospitality only the total becomes 0; the subtotal and the discount keep their
    // values.
    CustomerDisplaySnapshot::Fields f;
    const PosOrderStateModel &model = orderState();
    if (const auto &state = model.state()) {
        for (const PosOrderLineView &line : state->lines())
            f.lines << CustomerDisplayLine(CustomerDisplayLine::Fields{
                line.name(), line.qty(), line.lineTotal(), formatOrderLineVariantSubtitle(line.color(), line.size())});
    }
    f.subtotal = model.subtotal();
    f.total = isHospitality() ? 0.0 : model.total();
    f.discount = discount();
    f.currencySymbol = currencyUnit();
    return CustomerDisplaySnapshot(std::move(f));
}

// Can be called repeatedly: the flag ensures a single connection, so one change of the order
// publishes once. Opening the display is asked for on each call, and the first snapshot is
// published after that.
void TableOrderScreen::bindCustomerDisplay()
{
    if (!useMarketLabels())
        return;
    if (!m_customerDisplayBound) {
        m_customerDisplayBound = true;
        m_customerDisplayListener = connect(&orderState(), &PosOrderStateModel::versionChanged, this,
                                            [this] { syncCustomerDisplay(); });
    }
    QPointer<TableOrderScreen> self(this);
    // The guarded pointer is a parameter and not a capture. Parameters are copied into the
    // coroutine's frame, whereas captures live in the lambda object, which is destroyed at the end
    // of this statement while the coroutine may still be suspended.
    posRunDetached(
        [](QPointer<TableOrderScreen> screen) -> QCoro::Task<void> {
            co_await PosCustomerDisplayService::instance().ensureOpen();
            if (screen && screen->m_mounted)
                screen->syncCustomerDisplay();
        }(self),
        kTableOrderActionsLog);
}

// Reached on each version change of the order and after the display has been asked to open. The
// wording is tested again on each call, so a connected listener publishes nothing once counter
// wording is off.
void TableOrderScreen::syncCustomerDisplay()
{
    // Each publish carries the snapshot of its own change.
    if (m_mounted && useMarketLabels())
        PosCustomerDisplayService::instance().publish(buildCustomerSnapshot());
}

// The snapshot is sent whether or not the display opened; the result only chooses the message.
QCoro::Task<void> TableOrderScreen::reopenCustomerDisplay()
{
    if (!m_mounted || !actionPermitted(TableOrderToolbarAction::customerDisplay))
        co_return;
    QPointer<TableOrderScreen> self(this);
    const bool open = co_await PosCustomerDisplayService::instance().ensureOpen();
    if (!self || !m_mounted)
        co_return;
    syncCustomerDisplay();
    snack(posL10n().t(open ? QStringLiteral("order.customerDisplayOpened")
                           : QStringLiteral("order.customerDisplayUnavailable")));
}

// Undoes bindCustomerDisplay. With the flag cleared and the listener disconnected, a later bind
// connects afresh.
void TableOrderScreen::unbindCustomerDisplay()
{
    // A screen that never fed the display leaves its window alone.
    if (!m_customerDisplayBound)
        return;
    m_customerDisplayBound = false;
    disconnect(m_customerDisplayListener);
    PosCustomerDisplayService::instance().close();
}

// The cart's line actions of the table-order screen: quantity, void, note, free item and the
// partial-print selection. Each one re-checks its right and the line's state when it starts, runs
// its dialog, hands the change to the table's flow and reports through the message bar.
#include "screens/table_order/table_order_line_actions.h"

#include "application/cart_flow_handler.h"
#include "application/order_flow_handler.h"
#include "application/table_order_flow_bundle.h"
#include "application/table_order_session.h"
#include "core/pos_detached.h"
#include "domain/entities/pos_table_order_entity.h"
#include "l10n/pos_locale_controller.h"
#include "screens/table_order/item_note_picker_sheet.h"
#include "screens/table_order/line_note_prompt.h"
#include "screens/table_order/line_qty_picker_dialog.h"
#include "screens/table_order/table_order_screen_controller.h"
#include "screens/table_order/table_order_snack.h"
#include "screens/table_order/void_line_dialog.h"
#include "util/app_error.h"

#include <QTimer>

#include <algorithm>

namespace {

// Passed to posRunDetached with the coroutines started from the cart's line controls, which nobody
// awaits.
const QString kLineActionsLog = QStringLiteral("TableOrderScreen line action: ");

} // namespace

// The host is also the QObject parent, so this object dies with it, possibly while a coroutine
// below is suspended. That is why they hold a QPointer to it.
TableOrderLineActions::TableOrderLineActions(QWidget *host, TableOrderScreenController *controller)
    : QObject(host)
    , m_host(host)
    , m_controller(controller)
{
}

// Builds the callbacks for a line's card. They capture a guarded pointer and plain values, so the
// returned struct may outlive this object; a late tap then does nothing.
CartLineCardActions TableOrderLineActions::cartLineActions()
{
    QPointer<TableOrderLineActions> self(this);
    // At the next turn: the tapped control may be replaced while the action changes the state.
    auto later = [self](auto work) {
        // The object is the timer's context, so its destruction cancels the pending call. Whether
        // the screen is active is tested when the work runs, not at the tap, since it can change
        // in between.
        QTimer::singleShot(0, self, [self, work = std::move(work)] {
            if (self && self->m_controller->active())
                work(*self);
        });
    };
    CartLineCardActions a;
    a.transfer = [later](qint64 id) {
        later([id](TableOrderLineActions &s) { emit s.lineTransferRequested({id}); });
    };
    a.toggleHospitality = [later](qint64 id, bool free) {
        later([id, free](TableOrderLineActions &s) { posRunDetached(s.toggleLineHospitality(id, free), kLineActionsLog); });
    };
    a.editNote = [later](qint64 id, QString note) {
        later([id, note](TableOrderLineActions &s) { posRunDetached(s.editLineNote(id, note), kLineActionsLog); });
    };
    a.editQty = [later](qint64 id, double qty) {
        later([id, qty](TableOrderLineActions &s) { posRunDetached(s.editLineQty(id, qty), kLineActionsLog); });
    };
    a.voidLine = [later](qint64 id) {
        later([id](TableOrderLineActions &s) { posRunDetached(s.voidLine(id), kLineActionsLog); });
    };
    a.togglePrintLine = [later](qint64 id, bool selected) {
        later([id, selected](TableOrderLineActions &s) { s.togglePrintLine(id, selected); });
    };
    return a;
}

// Works out the lowest quantity allowed, asks for a new one and passes it to setQty. While the
// object lives and the screen is active, every way out emits lineActionEnded, a cancelled dialog
// included; keep that when adding an exit.
QCoro::Task<void> TableOrderLineActions::editLineQty(qint64 lineId, double currentQty)
{
    QPointer<TableOrderLineActions> self(this);
    const std::optional<PosOrderLineView> line = m_controller->lineById(lineId);
    // A line that can't be found gets the 0.25 floor of goods not sold by weight.
    double minimum = line && line->soldByWeight() ? 0.001 : 0.25;
    double sent = 0;
    const bool dispatched = line && line->kitchenDispatched();
    if (dispatched) {
        // What the kitchen already has: quantity 5 with 2 pending gives 3, which becomes the
        // minimum. A missing pending figure counts as 0, so the whole quantity is taken as sent.
        // The inner max keeps the upper bound from falling below 0, since std::clamp is undefined
        // when its bounds cross.
        sent = std::clamp(line->qty() - line->kitchenPendingQty().value_or(0), 0.0, std::max(line->qty(), 0.0));
        minimum = std::max(minimum, sent);
    }
    const std::optional<double> picked = co_await pickLineQty(currentQty, minimum);
    // self must be tested first: if the object is gone, reading m_controller would touch freed
    // memory. The same order holds after every await below.
    if (!self || !m_controller->active())
        co_return;
    if (!picked) {
        emit lineActionEnded();
        co_return;
    }
    // Checks the picked number again, with a little slack for floating point: against 3 sent,
    // 2.99995 passes and 2.5 is refused.
    if (dispatched && *picked + 0.0001 < sent) {
        tableOrderSnack(m_host, posL10n().t(QStringLiteral("order.qtyBelowKitchenSent"),
                          {{QStringLiteral("min"), LineQtyPickerDialog::formatQty(sent)}}));
        emit lineActionEnded();
        co_return;
    }
    co_await setQty(lineId, *picked);
}

QCoro::Task<std::optional<double>> TableOrderLineActions::pickLineQty(double currentQty, double minQty)
{
    return LineQtyPickerDialog::show(m_host, currentQty, minQty);
}

QCoro::Task<void> TableOrderLineActions::setQty(qint64 lineId, double qty)
{
    QPointer<TableOrderLineActions> self(this);
    // Tested here rather than before the dialog, because another action may have started while it
    // was open. Nothing suspends between this test and setting the flag, so no other action on
    // this thread can slip in.
    if (m_controller->lineBusy() || m_controller->settling()) {
        emit lineActionEnded();
        co_return;
    }
    m_controller->setLineBusy(true);
    // The exception is kept instead of being reported in the handler, because the message needs
    // m_host, and that may be used only after the check that this object still exists.
    std::exception_ptr failure;
    try {
        co_await m_controller->updateLine(lineId, qty);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !m_controller->active())
        co_return;
    if (failure)
        tableOrderSnack(m_host, posErrorText(failure));
    // Cleared before the signal, so a listener that starts the next action from it doesn't find
    // the line busy.
    m_controller->setLineBusy(false);
    emit lineActionEnded();
}

// Voids a line the kitchen hasn't received at once and in full; one it has received first goes
// through a dialog for quantity and reason. The right is checked against that same dispatched
// state.
QCoro::Task<void> TableOrderLineActions::voidLine(qint64 lineId)
{
    QPointer<TableOrderLineActions> self(this);
    const std::optional<PosOrderLineView> line = m_controller->lineById(lineId);
    // Called without the right (a stale control, a direct call): nothing is sent.
    if (!line || !m_controller->perms().canVoidLine(line->kitchenDispatched())) {
        emit lineActionEnded();
        co_return;
    }
    // These defaults, the whole quantity and no reason, stand when no dialog is shown.
    double qty = line->qty();
    std::optional<QString> reason;
    if (line->kitchenDispatched()) {
        const std::optional<VoidLineDialogResult> asked = co_await VoidLineDialog::show(m_host, m_controller->lineName(*line), line->qty());
        if (!self || !m_controller->active())
            co_return;
        if (!asked) {
            emit lineActionEnded();
            co_return;
        }
        qty = asked->qty;
        // A reason of spaces alone trims to nothing and is left unset, so the call receives no
        // reason instead of a blank one.
        const QString trimmed = asked->reason.trimmed();
        if (!trimmed.isEmpty())
            reason = trimmed;
    }
    // The dialog may have been open for a while, so the busy state is read after it, just before
    // the flag is set.
    if (m_controller->lineBusy() || m_controller->settling()) {
        emit lineActionEnded();
        co_return;
    }
    m_controller->setLineBusy(true);
    std::exception_ptr failure;
    // Stays empty when the call throws; the success branch also tests it before asking about
    // queued jobs.
    std::optional<PosTableOrderEntity> answer;
    try {
        answer = co_await m_controller->voidLine(lineId, reason, qty);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !m_controller->active())
        co_return;
    if (failure) {
        tableOrderSnack(m_host, posErrorText(failure));
    } else {
        // A printing station prints the void ticket for a user who may not print it here.
        if (answer && answer->hasQueuedVoidJobs() && !m_controller->perms().canPrintStationKitchen())
            tableOrderSnack(m_host, posL10n().t(QStringLiteral("order.printQueuedToStation")));
    }
    m_controller->setLineBusy(false);
    emit lineActionEnded();
}

// Picks one of two editors by whether note presets exist, then sends the trimmed text. The line is
// looked up before the editor opens, and its state then decides whether editing is allowed.
QCoro::Task<void> TableOrderLineActions::editLineNote(qint64 lineId, QString currentNote)
{
    QPointer<TableOrderLineActions> self(this);
    // The note control exists only with the kitchen flow.
    if (!m_controller->menu().requiresKitchen()) {
        emit lineActionEnded();
        co_return;
    }
    const std::optional<PosOrderLineView> line = m_controller->lineById(lineId);
    // A dispatched line with nothing pending is locked. One that still has a pending part can be
    // edited, as can one not yet dispatched.
    if (line && line->kitchenDispatched() && !line->kitchenPending()) {
        tableOrderSnack(m_host, posL10n().t(QStringLiteral("order.noteLockedKitchenSent")));
        emit lineActionEnded();
        co_return;
    }
    std::optional<QString> note;
    if (!m_controller->menu().itemNotePresets().isEmpty()) {
        // A named value, not a temporary of a conditional inside the await: GCC destroys such a
        // temporary twice.
        std::optional<QString> itemName;
        if (line)
            itemName = m_controller->lineName(*line);
        note = co_await ItemNotePickerSheet::show(m_host, currentNote, itemName, m_controller->menu().itemNotePresets());
    } else {
        note = co_await promptLineNoteManual(currentNote);
    }
    if (!self || !m_controller->active())
        co_return;
    // No value means the editor was cancelled. An empty string is a value: it goes on and is sent
    // as an empty note.
    if (!note) {
        emit lineActionEnded();
        co_return;
    }
    std::exception_ptr failure;
    try {
        // std::nullopt stands where setQty passes a number, so this update carries a note and no
        // quantity.
        co_await m_controller->updateLine(lineId, std::nullopt, note->trimmed());
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !m_controller->active())
        co_return;
    if (failure)
        tableOrderSnack(m_host, posErrorText(failure));
    emit lineActionEnded();
}

QCoro::Task<std::optional<QString>> TableOrderLineActions::promptLineNoteManual(QString currentNote)
{
    // The parameter is this function's own copy, so it can be moved on into the prompt.
    return LineNotePrompt::show(m_host, std::move(currentNote));
}

QCoro::Task<void> TableOrderLineActions::toggleLineHospitality(qint64 lineId, bool free)
{
    QPointer<TableOrderLineActions> self(this);
    // Without the right the action ends silently: no message, just the signal that it is over.
    if (!m_controller->perms().hasExplicit(QStringLiteral("pos.tables.hospitality"))) {
        emit lineActionEnded();
        co_return;
    }
    std::exception_ptr failure;
    try {
        co_await m_controller->toggleLineHospitality(lineId, free);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !m_controller->active())
        co_return;
    if (failure) {
        tableOrderSnack(m_host, posErrorText(failure));
    } else {
        // The wording follows the state that was asked for, not anything read back from the line.
        tableOrderSnack(m_host, posL10n().t(free ? QStringLiteral("order.itemHospitalityOn")
                                                 : QStringLiteral("order.itemHospitalityOff")));
    }
    emit lineActionEnded();
}

void TableOrderLineActions::togglePrintLine(qint64 lineId, bool selected)
{
    // Only in partial-print mode, and only for who may print every receipt.
    const TableOrderScreenController &c = *m_controller;
    // This runs without awaiting anything, so a refusal simply returns and no lineActionEnded
    // follows. The busy test keeps the selection still while a quantity change or void is under
    // way.
    if (!c.active() || c.lineBusy() || !c.partialPrintMode() || !c.perms().canPrintStationAll())
        return;
    m_controller->togglePrintLine(lineId, selected);
}

#include "moc_table_order_line_actions.cpp"

// The cart's line actions of the table-order screen: quantity, void, note, free item and the
// partial-print selection. Each one re-checks its right and the line's state when it starts, runs
// its dialog, hands the change to the table's flow and reports through the message bar.
#include "screens/table_order/table_order_screen.h"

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
#include "screens/table_order/void_line_dialog.h"
#include "util/app_error.h"

#include <QTimer>

#include <algorithm>

namespace {

const QString kLineActionsLog = QStringLiteral("TableOrderScreen line action: ");

} // namespace

CartLineCardActions TableOrderScreen::cartLineActions()
{
    QPointer<TableOrderScreen> self(this);
    // At the next turn: the tapped control may be replaced while the action changes the state.
    auto later = [self](auto work) {
        QTimer::singleShot(0, self, [self, work = std::move(work)] {
            if (self && self->m_mounted)
                work(*self);
        });
    };
    CartLineCardActions a;
    a.transfer = [later](qint64 id) {
        later([id](TableOrderScreen &s) { emit s.lineTransferRequested({id}); });
    };
    a.toggleHospitality = [later](qint64 id, bool free) {
        later([id, free](TableOrderScreen &s) { posRunDetached(s.toggleLineHospitality(id, free), kLineActionsLog); });
    };
    a.editNote = [later](qint64 id, QString note) {
        later([id, note](TableOrderScreen &s) { posRunDetached(s.editLineNote(id, note), kLineActionsLog); });
    };
    a.editQty = [later](qint64 id, double qty) {
        later([id, qty](TableOrderScreen &s) { posRunDetached(s.editLineQty(id, qty), kLineActionsLog); });
    };
    a.voidLine = [later](qint64 id) {
        later([id](TableOrderScreen &s) { posRunDetached(s.voidLine(id), kLineActionsLog); });
    };
    a.togglePrintLine = [later](qint64 id, bool selected) {
        later([id, selected](TableOrderScreen &s) { s.togglePrintLine(id, selected); });
    };
    return a;
}

std::optional<PosOrderLineView> TableOrderScreen::lineById(qint64 lineId) const
{
    return m_flow->cart()->lineById(lineId);
}

QCoro::Task<void> TableOrderScreen::editLineQty(qint64 lineId, double currentQty)
{
    QPointer<TableOrderScreen> self(this);
    const std::optional<PosOrderLineView> line = lineById(lineId);
    double minimum = line && line->soldByWeight() ? 0.001 : 0.25;
    double sent = 0;
    const bool dispatched = line && line->kitchenDispatched();
    if (dispatched) {
        sent = std::clamp(line->qty() - line->kitchenPendingQty().value_or(0), 0.0, std::max(line->qty(), 0.0));
        minimum = std::max(minimum, sent);
    }
    const std::optional<double> picked = co_await pickLineQty(currentQty, minimum);
    if (!self || !m_mounted)
        co_return;
    if (!picked) {
        emit lineActionEnded();
        co_return;
    }
    if (dispatched && *picked + 0.0001 < sent) {
        snack(posL10n().t(QStringLiteral("order.qtyBelowKitchenSent"),
                          {{QStringLiteral("min"), LineQtyPickerDialog::formatQty(sent)}}));
        emit lineActionEnded();
        co_return;
    }
    co_await setQty(lineId, *picked);
}

QCoro::Task<std::optional<double>> TableOrderScreen::pickLineQty(double currentQty, double minQty)
{
    return LineQtyPickerDialog::show(this, currentQty, minQty);
}

QCoro::Task<void> TableOrderScreen::setQty(qint64 lineId, double qty)
{
    QPointer<TableOrderScreen> self(this);
    if (m_controller->lineBusy() || m_controller->settling()) {
        emit lineActionEnded();
        co_return;
    }
    m_controller->setLineBusy(true);
    const std::shared_ptr<TableOrderFlowBundle> flow = m_flow;
    std::exception_ptr failure;
    try {
        co_await flow->cart()->updateLine(lineId, qty);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !m_mounted)
        co_return;
    if (failure)
        snack(posErrorText(failure));
    else
        m_controller->notifyCartUi();
    m_controller->setLineBusy(false);
    emit lineActionEnded();
}

QCoro::Task<void> TableOrderScreen::voidLine(qint64 lineId)
{
    QPointer<TableOrderScreen> self(this);
    const std::optional<PosOrderLineView> line = lineById(lineId);
    // Called without the right (a stale control, a direct call): nothing is sent.
    if (!line || !m_perms.canVoidLine(line->kitchenDispatched())) {
        emit lineActionEnded();
        co_return;
    }
    double qty = line->qty();
    std::optional<QString> reason;
    if (line->kitchenDispatched()) {
        const std::optional<VoidLineDialogResult> asked = co_await VoidLineDialog::show(this, line->name(), line->qty());
        if (!self || !m_mounted)
            co_return;
        if (!asked) {
            emit lineActionEnded();
            co_return;
        }
        qty = asked->qty;
        const QString trimmed = asked->reason.trimmed();
        if (!trimmed.isEmpty())
            reason = trimmed;
    }
    if (m_controller->lineBusy() || m_controller->settling()) {
        emit lineActionEnded();
        co_return;
    }
    m_controller->setLineBusy(true);
    const std::shared_ptr<TableOrderFlowBundle> flow = m_flow;
    std::exception_ptr failure;
    std::optional<PosTableOrderEntity> answer;
    try {
        answer = co_await flow->cart()->voidLine(lineId, reason, qty);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !m_mounted)
        co_return;
    if (failure) {
        snack(posErrorText(failure));
    } else {
        m_controller->notifyCartUi();
        m_controller->notifyOrderPresence();
        // A printing station prints the void ticket for a user who may not print it here.
        if (answer && answer->hasQueuedVoidJobs() && !m_perms.canPrintStationKitchen())
            snack(posL10n().t(QStringLiteral("order.printQueuedToStation")));
    }
    m_controller->setLineBusy(false);
    emit lineActionEnded();
}

QCoro::Task<void> TableOrderScreen::editLineNote(qint64 lineId, QString currentNote)
{
    QPointer<TableOrderScreen> self(this);
    // The note control exists only with the kitchen flow.
    if (!m_requiresKitchen) {
        emit lineActionEnded();
        co_return;
    }
    const std::optional<PosOrderLineView> line = lineById(lineId);
    if (line && line->kitchenDispatched() && !line->kitchenPending()) {
        snack(posL10n().t(QStringLiteral("order.noteLockedKitchenSent")));
        emit lineActionEnded();
        co_return;
    }
    std::optional<QString> note;
    if (!m_itemNotePresets.isEmpty()) {
        // A named value, not a temporary of a conditional inside the await: GCC destroys such a
        // temporary twice.
        std::optional<QString> itemName;
        if (line)
            itemName = line->name();
        note = co_await ItemNotePickerSheet::show(this, currentNote, itemName, m_itemNotePresets);
    } else {
        note = co_await promptLineNoteManual(currentNote);
    }
    if (!self || !m_mounted)
        co_return;
    if (!note) {
        emit lineActionEnded();
        co_return;
    }
    const std::shared_ptr<TableOrderFlowBundle> flow = m_flow;
    std::exception_ptr failure;
    try {
        co_await flow->cart()->updateLine(lineId, std::nullopt, note->trimmed());
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !m_mounted)
        co_return;
    if (failure)
        snack(posErrorText(failure));
    else
        m_controller->notifyCartUi();
    emit lineActionEnded();
}

QCoro::Task<std::optional<QString>> TableOrderScreen::promptLineNoteManual(QString currentNote)
{
    return LineNotePrompt::show(this, std::move(currentNote));
}

QCoro::Task<void> TableOrderScreen::toggleLineHospitality(qint64 lineId, bool free)
{
    QPointer<TableOrderScreen> self(this);
    if (!m_perms.hasExplicit(QStringLiteral("pos.tables.hospitality"))) {
        emit lineActionEnded();
        co_return;
    }
    const std::shared_ptr<TableOrderFlowBundle> flow = m_flow;
    std::exception_ptr failure;
    try {
        co_await flow->order()->toggleLineHospitality(lineId, free);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !m_mounted)
        co_return;
    if (failure) {
        snack(posErrorText(failure));
    } else {
        m_controller->notifyCartUi();
        snack(posL10n().t(free ? QStringLiteral("order.itemHospitalityOn") : QStringLiteral("order.itemHospitalityOff")));
    }
    emit lineActionEnded();
}

void TableOrderScreen::togglePrintLine(qint64 lineId, bool selected)
{
    // Only in partial-print mode, and only for who may print every receipt.
    if (!m_mounted || m_controller->lineBusy() || !partialPrintMode() || !m_perms.canPrintStationAll())
        return;
    m_flow->cart()->togglePrintLine(lineId, selected);
    m_controller->notifyCartUi();
}

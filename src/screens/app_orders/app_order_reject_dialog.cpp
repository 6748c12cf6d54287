/*
 * Shows a small form with one reason field and two actions, and hands the typed text back to an
 * awaiting caller. The constructor builds the field and wires the buttons; ask() creates the
 * dialog, opens it in an overlay and suspends until that overlay gives its result.
 */
#include "screens/app_orders/app_order_reject_dialog.h"

#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_locale_controller.h"
#include "theme/pos_color_role.h"
#include "theme/pos_layouting.h"
#include "theme/pos_metrics.h"
#include "widgets/pos_decorated_field.h"
#include "widgets/pos_dialog_frame.h"
#include "widgets/pos_overlay.h"
#include "widgets/pos_plain_text_edit.h"

#include <QPointer>
#include <QPushButton>

namespace {

constexpr int kRejectDialogWidth = 420;

} // namespace

AppOrderRejectDialog::AppOrderRejectDialog(QWidget *parent)
    : PosFormDialog(parent)
{
    setObjectName(QStringLiteral("rejectDialog"));
    const PosL10n &l10n = posL10n();
    m_reason = new PosPlainTextEdit(this);
    m_reason->setObjectName(QStringLiteral("reasonEdit"));
    m_reason->setMaxLength(maxReasonLength);
    m_reason->setTabChangesFocus(true);
    // Two lines of text.
    const int line = m_reason->fontMetrics().lineSpacing();
    // Fixed to two line heights plus the editor's own chrome, so a line spacing of 18 gives 36
    // plus the chrome, and longer text does not make the dialog grow.
    m_reason->setFixedHeight(2 * line + PosSize::editorChrome);
    using namespace PosLayouting;
    Column{new PosDecoratedField(m_reason, {.hint = l10n.t(QStringLiteral("orders.rejectReason")), .look = PosFieldLook::dialog},
                                 this)}
        .attachTo(this);

    m_cancel = addAction(l10n.t(QStringLiteral("common.cancel")),
                         outlinedAction(posRoleColor(PosColorRole::text), posRoleColor(PosColorRole::line)),
                         QStringLiteral("cancelButton"));
    m_reject = addAction(l10n.t(QStringLiteral("orders.reject")),
                         filledAction(posRoleColor(PosColorRole::danger)),
                         QStringLiteral("rejectButton"));
    connect(m_cancel, &QPushButton::clicked, this, [this] { cancelDialog(); });
    connect(m_reject, &QPushButton::clicked, this, [this] { acceptDialog(); });
}

// The field is read as it stands, so a rejection without a reason is an empty string inside the
// optional, not an empty optional. Callers must test whether there is a value, not whether the
// text is empty. The opener is not touched again after the dialog is open.
QCoro::Task<std::optional<QString>> AppOrderRejectDialog::ask(QWidget *opener, qint64 orderId)
{
    if (!opener)
        co_return std::nullopt;
    auto *dialog = new AppOrderRejectDialog;
    // The id is isolated left to right so that its digits hold together inside a right-to-left
    // title.
    const QString title = posL10n().t(QStringLiteral("orders.rejectTitle"),
                                      {{QStringLiteral("id"), PosBidi::isolateLtr(QString::number(orderId))}});
    PosOverlay *overlay = dialog->openFramed(opener, title, QString(), QString(), 0, kRejectDialogWidth);
    if (!overlay) {
        // Without an overlay there is no result to wait for, so the frame is deleted here.
        delete dialog->frame();
        co_return std::nullopt;
    }
    dialog->m_reason->setFocus();
    // The dialog may be destroyed while this coroutine is suspended; the guard then makes the
    // reader return none instead of touching a dead field.
    QPointer<AppOrderRejectDialog> guard(dialog);
    // Named first: GCC 12 destroys a temporary of an awaited call's arguments twice.
    std::function<std::optional<QString>()> read = [guard]() -> std::optional<QString> {
        if (!guard)
            return std::nullopt;
        return guard->m_reason->toPlainText();
    };
    std::optional<QString> typed = co_await PosOverlay::result<QString>(overlay, std::move(read));
    co_return typed;
}

#include "moc_app_order_reject_dialog.cpp"

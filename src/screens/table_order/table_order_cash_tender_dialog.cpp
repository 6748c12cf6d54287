/*
 * Takes one cash payment: the amount field starts at the sum due, and the change shown follows
 * what the cashier types. Each edit, by keyboard or on-screen pad, fires textChanged and leads to
 * refresh(), which shows a preview from the payment query. Confirm and Enter lead to submit(),
 * which asks that query for a verdict and closes the dialog unless an error key comes back. show()
 * opens the dialog in a coroutine, waits for the overlay and then reads m_result, so m_result must
 * be set before the dialog closes.
 */
#include "screens/table_order/table_order_cash_tender_dialog.h"

#include "screens/table_order/table_order_dialog_looks.h"
#include "application/table_order_payment_query.h"
#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_locale_controller.h"
#include "screens/table_order/table_order_tender_parts.h"
#include "screens/table_order/table_order_typed_amount.h"
#include "theme/pos_layout.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_decorated_box.h"
#include "widgets/pos_decorated_field.h"
#include "widgets/pos_keyboard_edit.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_numeric_on_screen_keyboard.h"
#include "widgets/pos_overlay.h"
#include "widgets/pos_snack_bar.h"
#include "widgets/pos_styled_button.h"
#include "widgets/pos_dialog_frame.h"
#include "screens/table_order/looks/table_order_ui.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Applies while the pad is hidden or sits below the field; with the pad beside it, show() takes
// the wider padBesideMaxWidth.
constexpr double cashTenderMaxWidth = 420;

} // namespace

// Inputs are moved into m_inputs first, because the body below formats amounts through m_inputs.
// formatAmount must hold a callable: an empty std::function throws when it is called here.
TableOrderCashTenderDialog::TableOrderCashTenderDialog(Inputs inputs, TableOrderTenderParts::Sizing sizing,
                                                       QWidget *parent)
    : PosFormDialog(parent)
    , m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("cashTender"));
    const PosL10n &l10n = posL10n();
    const PosL10nParams labelArg{{QStringLiteral("label"), m_inputs.label}};
    QVBoxLayout *column = TableOrderTenderParts::bodyColumn(this, sizing);

    auto *due = TableOrderTenderParts::summaryBox(l10n.t(QStringLiteral("order.amountDueLabel"), labelArg),
                                                       PosRoles::tenderDue, false, this);
    due->setObjectName(QStringLiteral("tenderDueBox"));
    m_dueValue = due->value();
    m_dueValue->setObjectName(QStringLiteral("tenderDueValue"));
    m_dueValue->setText(amountText(m_inputs.amountDue));
    column->addWidget(due);
    column->addSpacing(PosSpace::wide);

    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("tenderReceived"));
    TableOrderTenderParts::prepareAmountField(m_field, sizing.padShown);
    // The prefill lets exact cash be confirmed with one key. received() reads the amount back from
    // this text, so formatAmount has to write figures that TableOrderTypedAmount::read can parse.
    m_field->setText(m_inputs.formatAmount(m_inputs.amountDue));
    TableOrderTypedAmount::keepGrouped(m_field);
    // Selected, so that the first key replaces the amount due instead of being added to it.
    m_field->selectAll();
    auto decoration = TableOrderUi::dialogFieldDecoration(l10n.t(QStringLiteral("order.receivedFromCustomer"), labelArg));
    column->addWidget(new PosDecoratedField(m_field, decoration, this));

    // Without a pad m_pad stays null; the note placeholder below depends on that too.
    if (sizing.padShown) {
        m_pad = new PosNumericOnScreenKeyboard(l10n.t(QStringLiteral("order.amountReceived")), sizing.tight, this);
        // A tap on a key leaves the focus, and so the selection, in the field.
        m_pad->setFocusProxy(m_field);
        TableOrderTenderParts::placePad(this, column, m_pad, sizing);
        // Pad keys edit the text of m_field, so they reach refresh() through the same textChanged
        // signal as typed keys.
        connect(m_pad, &PosNumericOnScreenKeyboard::keyPressed, this,
                [this](const QString &key) { posKeyboardInsertText(m_field, key); });
        connect(m_pad, &PosNumericOnScreenKeyboard::backspacePressed, this, [this] { posKeyboardBackspace(m_field); });
    }
    if (sizing.padBeside)
        column->addStretch(1);

    // The change stays in view above the buttons.
    auto *footer = new QWidget;
    auto *actions = new QVBoxLayout(footer);
    actions->setContentsMargins(PosPadding::none);
    actions->setSpacing(PosSpace::none);
    auto *change = TableOrderTenderParts::summaryBox(l10n.t(QStringLiteral("order.changeForCustomerLabel")),
                                                          PosRoles::tenderValueMuted, false, footer);
    change->setObjectName(QStringLiteral("tenderChangeBox"));
    m_changeValue = change->value();
    m_changeValue->setObjectName(QStringLiteral("tenderChangeValue"));
    actions->addWidget(change);
    m_waivedNote = PosKit::label(l10n.t(QStringLiteral("order.changeInDrawer")), PosRoles::tenderNote, footer);
    m_waivedNote->setObjectName(QStringLiteral("tenderWaivedNote"));
    m_waivedNote->setWordWrap(true);
    m_shortNote = PosKit::label(l10n.t(QStringLiteral("order.amountReceivedLow")), PosRoles::tenderNoteDanger, footer);
    m_shortNote->setObjectName(QStringLiteral("tenderShortNote"));
    m_shortNote->setWordWrap(true);
    // Both notes start hidden, and refresh() decides from the preview which one shows.
    for (QLabel *note : {m_waivedNote, m_shortNote}) {
        note->setContentsMargins(0, PosSpace::snug, 0, 0);
        note->hide();
        actions->addWidget(note);
    }
    // With a pad, a placeholder takes the notes' place: refresh() shows it just while both notes
    // are hidden. Without a pad m_noteRoom stays null.
    if (m_pad) {
        m_noteRoom = TableOrderTenderParts::noteRoom(footer);
        actions->addWidget(m_noteRoom);
    }
    setActionFooter(footer, sizing.tight ? PosSpace::regular : PosSpace::medium);
    const int height = TableOrderTenderParts::actionHeight(sizing.compact);
    m_cancel = addAction(l10n.t(QStringLiteral("common.cancel")),
                         TableOrderDialogLooks::quietAction(), QStringLiteral("cancel"), 1, height);
    m_confirm = addAction(l10n.t(QStringLiteral("order.continue")), TableOrderDialogLooks::paymentAction(),
                          QStringLiteral("confirm"), 1, height);

    // Connected after the prefill, so setting that text did not call refresh(); the call at the
    // end of the constructor fills in the first change figure instead.
    connect(m_field, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(m_field, &QLineEdit::returnPressed, this, [this] { submit(); });
    connect(m_confirm, &QPushButton::clicked, this, [this] { submit(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { cancelDialog(); });
    refresh();
}

// Gives no answer at once when there is no context. The context is used only before the wait, so
// it need not outlive the opened dialog on this coroutine's account.
QCoro::Task<std::optional<TableOrderCashTenderDialog::Answer>> TableOrderCashTenderDialog::show(QWidget *context, Inputs inputs)
{
    if (!context)
        co_return std::nullopt;
    const PosLayout layout = PosLayout::of(context);
    const PosL10n &l10n = posL10n();
    // Built before the inputs are moved into the dialog below; after that move, amountDue, unit
    // and formatAmount must not be read from here.
    const QString subtitle = l10n.t(QStringLiteral("order.amountDueLine"),
                                    {{QStringLiteral("amount"), inputs.formatAmount(inputs.amountDue)},
                                     {QStringLiteral("unit"), inputs.unit}});
    const TableOrderTenderParts::Sizing sizing = TableOrderTenderParts::sizingFor(layout);
    auto *dialog = new TableOrderCashTenderDialog(std::move(inputs), sizing);
    PosDialogSizing frameSizing;
    frameSizing.wide = sizing.padBeside;
    PosOverlay *overlay = dialog->openFramed(context, l10n.t(QStringLiteral("order.amountReceived")), subtitle,
                                             QStringLiteral("payments"),
                                             sizing.padBeside ? TableOrderTenderParts::padBesideMaxWidth : cashTenderMaxWidth,
                                             frameSizing);
    dialog->frame()->setObjectName(QStringLiteral("cashTenderFrame"));
    dialog->m_field->setFocus();
    // The dialog may be gone by the time the overlay asks for the result. The guarded pointer then
    // yields no answer, the same as a cancel, which leaves m_result empty.
    QPointer<TableOrderCashTenderDialog> alive = dialog;
    QCoro::Task<std::optional<Answer>> answer = PosOverlay::result<Answer>(
        overlay, [alive]() -> std::optional<Answer> { return alive ? alive->m_result : std::nullopt; });
    co_return co_await std::move(answer);
}

// Parsed afresh from the field on each call, so there is no stored number that could drift from
// the text. No value means that the reader found no amount.
std::optional<double> TableOrderCashTenderDialog::received() const
{
    return TableOrderTypedAmount::read(m_field->text());
}

// Passes the same three values as submit(), so the preview and the verdict rest on the same input.
CashTenderPreviewView TableOrderCashTenderDialog::preview() const
{
    return TableOrderPaymentQuery::cashTenderPreview(received(), m_inputs.amountDue, m_inputs.foreign);
}

QString TableOrderCashTenderDialog::amountText(double amount) const
{
    // Figure and sign in the page's order, as the cart writes them.
    return PosBidi::isolateAmount(m_inputs.formatAmount(amount), m_inputs.unit, layoutDirection());
}

// Three cases: no readable amount gives a muted dash, too little gives the short colour with its
// note, and enough gives the ok colour.
void TableOrderCashTenderDialog::refresh()
{
    const CashTenderPreviewView p = preview();
    if (!p.received) {
        m_changeValue->setText(QStringLiteral("—"));
        PosKit::setRole(m_changeValue, PosRoles::tenderValueMuted);
    } else {
        // A negative change is shown as zero: -2000 becomes 0, while 500 stays 500. The short note
        // tells the cashier about the gap instead. The figure is written with m_inputs.unit,
        // whatever currency the field's name suggests.
        m_changeValue->setText(amountText(std::max(p.changeIqd, 0.0)));
        PosKit::setRole(m_changeValue, p.insufficient ? PosRoles::tenderValueShort : PosRoles::tenderValueOk);
    }
    PosKit::setShown(m_waivedNote, p.smallChangeWaived);
    PosKit::setShown(m_shortNote, p.insufficient);
    if (m_noteRoom)
        PosKit::setShown(m_noteRoom, !p.smallChangeWaived && !p.insufficient);
}

void TableOrderCashTenderDialog::submit()
{
    // One answer: a second tap while the overlay closes changes nothing.
    if (m_answered)
        return;
    const CashTenderSubmitView v = TableOrderPaymentQuery::submitCashTender(received(), m_inputs.amountDue,
                                                                           m_inputs.foreign);
    // A refusal leaves m_answered false and the dialog open, so the cashier can correct the amount
    // and submit again.
    if (v.errorKey) {
        PosSnackBar::showMessage(this, posL10n().t(*v.errorKey));
        return;
    }
    m_answered = true;
    // Filled by position, change first and received second. Both are doubles, so swapping them
    // would still compile. The query has to supply a result whenever it gives no error key, since
    // it is dereferenced unchecked.
    m_result = Answer{v.result->changeIqd, v.result->receivedIqd};
    acceptDialog();
}

#include "moc_table_order_cash_tender_dialog.cpp"

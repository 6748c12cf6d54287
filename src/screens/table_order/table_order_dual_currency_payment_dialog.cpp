/*
 * Settles one bill with foreign cash first and dinars for the rest. A change of the foreign amount
 * runs recalc(), which lets the payment query fill the due and received fields, and then
 * refresh(), which redraws labels, notes and change from a new preview. Typing dinars marks that
 * field as edited and only redraws. The event filter tracks which field is active, so that the
 * pad's keys go there. submit() recalculates, asks the query for a verdict and stores m_result
 * before closing, and show() hands that result to its caller.
 */
#include "screens/table_order/table_order_dual_currency_payment_dialog.h"

#include "screens/table_order/table_order_dialog_looks.h"
#include "application/table_order_payment_query.h"
#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_locale_controller.h"
#include "screens/table_order/table_order_tender_parts.h"
#include "screens/table_order/table_order_typed_amount.h"
#include "theme/pos_color_role.h"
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

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <utility>

namespace {

// Wider than one field needs, because two fields stand side by side; with the pad beside them
// show() uses padBesideMaxWidth instead.
constexpr double dualCurrencyMaxWidth = 520;

} // namespace

// The order of steps matters in places: m_inputs is filled first because the labels read it,
// m_compact is set before the first changeRole() call, and the signals are connected once the
// widgets they update exist. formatAmount must be callable from the start, since the rate line
// uses it.
TableOrderDualCurrencyPaymentDialog::TableOrderDualCurrencyPaymentDialog(Inputs inputs,
                                                                         TableOrderTenderParts::Sizing sizing,
                                                                         QWidget *parent)
    : PosFormDialog(parent)
    , m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("dualCurrency"));
    const PosL10n &l10n = posL10n();
    QVBoxLayout *column = TableOrderTenderParts::bodyColumn(this, sizing);

    auto *top = new QHBoxLayout;
    top->setSpacing(PosSpace::regular);
    auto *rateBox = new PosDecoratedBox(TableOrderDialogLooks::softBox(), this);
    rateBox->setObjectName(QStringLiteral("dualRateBox"));
    rateBox->setMinimumHeight(PosDialogSize::rateBoxHeight);
    auto *rateRow = new QVBoxLayout(rateBox);
    rateRow->setContentsMargins(PosPadding::box);
    // The rate is isolated as left-to-right text so that its digits and separators keep their
    // order inside a right-to-left sentence.
    m_rate = PosKit::label(l10n.t(QStringLiteral("order.fxRateLine"),
                                  {{QStringLiteral("symbol"), m_inputs.foreignSymbol},
                                   {QStringLiteral("rate"), PosBidi::isolateLtr(m_inputs.formatAmount(m_inputs.rate))},
                                   {QStringLiteral("unit"), m_inputs.unit}}),
                           PosRoles::tenderCaption, rateBox);
    m_rate->setObjectName(QStringLiteral("dualRate"));
    m_rate->setWordWrap(true);
    rateRow->addWidget(m_rate);
    // Against the right edge in every language.
    PosKit::setAlignment(m_rate, Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    top->addWidget(rateBox, 1, Qt::AlignTop);
    m_foreign = new QLineEdit(this);
    m_foreign->setObjectName(QStringLiteral("dualForeign"));
    TableOrderTenderParts::prepareAmountField(m_foreign, sizing.padShown);
    m_foreignField = new PosDecoratedField(m_foreign, TableOrderUi::dialogFieldDecoration(foreignFieldLabel()), this);
    top->addWidget(m_foreignField, 1, Qt::AlignTop);
    column->addLayout(top);
    // Short windows: 4 less between the rows, so that the whole pad shows.
    column->addSpacing(sizing.shortWindow ? PosSpace::small : PosSpace::medium);

    auto *second = new QHBoxLayout;
    second->setSpacing(PosSpace::regular);
    m_due = new QLineEdit(this);
    m_due->setObjectName(QStringLiteral("dualDue"));
    // The cashier cannot type here or move the focus here; recalc() writes the text. It is still
    // more than a display, because dueIqd() reads the amount back from it on submit.
    m_due->setReadOnly(true);
    m_due->setFocusPolicy(Qt::NoFocus);
    TableOrderTenderParts::prepareAmountField(m_due, true);
    m_dueField = new PosDecoratedField(
        m_due, TableOrderUi::dialogFieldDecoration(l10n.t(QStringLiteral("order.dueIqdRounded")), posRoleColor(PosColorRole::softGround)),
        this);
    second->addWidget(m_dueField, 1, Qt::AlignTop);
    m_received = new QLineEdit(this);
    m_received->setObjectName(QStringLiteral("dualReceived"));
    TableOrderTenderParts::prepareAmountField(m_received, sizing.padShown);
    m_receivedField = new PosDecoratedField(
        m_received, TableOrderUi::dialogFieldDecoration(l10n.t(QStringLiteral("order.extraIqdOptional"))), this);
    second->addWidget(m_receivedField, 1, Qt::AlignTop);
    column->addLayout(second);

    // Without a pad m_pad stays null, and setActive() and refresh() test for that.
    if (sizing.padShown) {
        m_pad = new PosNumericOnScreenKeyboard(foreignFieldLabel(), sizing.tight, this);
        // Short windows: the compact pad's frame hugs its title and last row a little closer.
        if (sizing.shortWindow) {
            QMargins margins = m_pad->layout()->contentsMargins();
            margins.setTop(4);
            margins.setBottom(4);
            m_pad->layout()->setContentsMargins(margins);
        }
        TableOrderTenderParts::placePad(this, column, m_pad, sizing);
        // A tap on a key leaves the focus, and so the selection, in the active field.
        m_pad->setFocusProxy(m_foreign);
        // The target is looked up at each key press rather than bound once, so the keys follow
        // m_activeField as the cashier moves between the fields.
        connect(m_pad, &PosNumericOnScreenKeyboard::keyPressed, this, [this](const QString &key) {
            posKeyboardInsertText(m_activeField == Field::foreign ? m_foreign : m_received, key);
        });
        connect(m_pad, &PosNumericOnScreenKeyboard::backspacePressed, this,
                [this] { posKeyboardBackspace(m_activeField == Field::foreign ? m_foreign : m_received); });
    }
    // Starts empty and hidden; refresh() writes the text and shows it when the foreign money is
    // worth more than the bill needs.
    m_surplus = PosKit::label(QString(), PosRoles::tenderSurplus, this);
    m_surplus->setObjectName(QStringLiteral("dualSurplus"));
    m_surplus->setWordWrap(true);
    m_surplus->setContentsMargins(0, PosSpace::small, 0, 0);
    m_surplus->hide();
    column->addWidget(m_surplus);
    if (sizing.padBeside)
        column->addStretch(1);

    // The change stays in view above the buttons.
    auto *footer = new QWidget;
    auto *actions = new QVBoxLayout(footer);
    actions->setContentsMargins(PosPadding::none);
    actions->setSpacing(PosSpace::none);
    // Must be set before changeRole() is called just below, which picks between the compact and
    // the large text roles by this flag.
    m_compact = sizing.compact;
    auto *change = TableOrderTenderParts::summaryBox(l10n.t(QStringLiteral("order.changeIqdLabel")),
                                                          changeRole(ChangeState::none), true, footer);
    change->setObjectName(QStringLiteral("dualChangeBox"));
    // On a short window the info box's padding, closer above and below.
    change->setMargins(sizing.tight ? PosPadding::chip : PosPadding::box);
    setPosRole(change->caption(), m_compact ? PosRoles::tenderChangeCaptionCompact : PosRoles::tenderChangeCaption);
    m_changeValue = change->value();
    m_changeValue->setObjectName(QStringLiteral("dualChangeValue"));
    actions->addWidget(change);
    m_waivedNote = PosKit::label(l10n.t(QStringLiteral("order.changeInDrawer")), PosRoles::tenderNote, footer);
    m_waivedNote->setObjectName(QStringLiteral("dualWaivedNote"));
    m_shortNote = PosKit::label(l10n.t(QStringLiteral("order.totalPaidLow"),
                                       {{QStringLiteral("amount"), PosBidi::isolateLtr(m_inputs.formatAmount(m_inputs.totalIqd))},
                                        {QStringLiteral("unit"), m_inputs.unit}}),
                                PosRoles::tenderNoteDanger, footer);
    m_shortNote->setObjectName(QStringLiteral("dualShortNote"));
    // Set up alike and hidden; refresh() shows them from the preview's flags.
    for (QLabel *note : {m_waivedNote, m_shortNote}) {
        note->setWordWrap(true);
        note->setContentsMargins(0, PosSpace::snug, 0, 0);
        note->hide();
        actions->addWidget(note);
    }
    // The placeholder exists only with a pad, and refresh() shows it while neither note is
    // visible, so it and a note do not take up space together.
    if (m_pad) {
        m_noteRoom = TableOrderTenderParts::noteRoom(footer);
        actions->addWidget(m_noteRoom);
    }
    setActionFooter(footer, sizing.tight ? PosSpace::regular : PosSpace::medium);
    PosButtonLook cancelLook = TableOrderDialogLooks::quietAction();
    PosButtonLook confirmLook = TableOrderDialogLooks::primaryAction();
    if (sizing.shortWindow) {
        // As high as the compact buttons, less padding around the same caption.
        cancelLook.verticalPadding = PosSpace::small;
        confirmLook.verticalPadding = PosSpace::small;
    }
    // A short window gets the compact button height even when the sizing is not compact otherwise.
    const int height = TableOrderTenderParts::actionHeight(sizing.compact || sizing.shortWindow);
    m_cancel = addAction(l10n.t(QStringLiteral("common.cancel")), cancelLook, QStringLiteral("cancel"), 1, height);
    m_confirm = addAction(l10n.t(QStringLiteral("order.continue")), confirmLook, QStringLiteral("confirm"), 1, height);

    connect(m_foreign, &QLineEdit::textChanged, this, [this] { onForeignChanged(); });
    // Grouped before the change figures read it; the regrouping is the cashier's typing too.
    TableOrderTypedAmount::keepGrouped(m_received);
    // Qt calls slots in the order they were connected, so this connection has to stay below
    // keepGrouped(): the handler then reads text that is already grouped.
    connect(m_received, &QLineEdit::textChanged, this, [this] { onReceivedChanged(); });
    // Both editable fields report their presses and focus changes to eventFilter(), and Enter in
    // either one submits.
    for (QLineEdit *field : {m_foreign, m_received}) {
        field->installEventFilter(this);
        connect(field, &QLineEdit::returnPressed, this, [this] { submit(); });
    }
    connect(m_confirm, &QPushButton::clicked, this, [this] { submit(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { cancelDialog(); });
    // No text has been typed yet, so this first pass sets the labels and helper lines and shows
    // the change for empty fields.
    refresh();
}

// Returns no answer at once without a context, and otherwise finishes when the overlay delivers
// its result. The context is not touched after the wait begins.
QCoro::Task<std::optional<TableOrderDualCurrencyPaymentDialog::Answer>>
TableOrderDualCurrencyPaymentDialog::show(QWidget *context, Inputs inputs)
{
    if (!context)
        co_return std::nullopt;
    const PosLayout layout = PosLayout::of(context);
    const PosL10n &l10n = posL10n();
    // Written before the inputs are moved into the dialog. The reading direction is taken from the
    // context because the dialog does not exist yet.
    const QString subtitle = l10n.t(QStringLiteral("order.total")) + QStringLiteral(": ")
                             + PosBidi::isolateAmount(inputs.formatAmount(inputs.totalIqd), inputs.unit,
                                                      context->layoutDirection());
    const TableOrderTenderParts::Sizing sizing = TableOrderTenderParts::sizingFor(layout);
    auto *dialog = new TableOrderDualCurrencyPaymentDialog(std::move(inputs), sizing);
    // Its two rows of fields and the pad fill a short window: the frame's padding gives way too.
    PosDialogSizing frameSizing;
    frameSizing.dense = sizing.shortWindow;
    frameSizing.wide = sizing.padBeside;
    PosOverlay *overlay = dialog->openFramed(
        context, l10n.t(QStringLiteral("order.dualSettle")), subtitle, QStringLiteral("currency_exchange"),
        sizing.padBeside ? TableOrderTenderParts::padBesideMaxWidth : dualCurrencyMaxWidth, frameSizing);
    dialog->frame()->setObjectName(QStringLiteral("dualCurrencyFrame"));
    dialog->m_foreign->setFocus();
    // The overlay may ask for the result after the dialog is gone; the guarded pointer then gives
    // no answer. A cancelled dialog ends the same way, since m_result was not set.
    QPointer<TableOrderDualCurrencyPaymentDialog> alive = dialog;
    QCoro::Task<std::optional<Answer>> answer = PosOverlay::result<Answer>(
        overlay, [alive]() -> std::optional<Answer> { return alive ? alive->m_result : std::nullopt; });
    co_return co_await std::move(answer);
}

// No value means that the text held no readable amount; it is passed on to the query as such and
// not turned into zero.
std::optional<double> TableOrderDualCurrencyPaymentDialog::foreignPaid() const
{
    return TableOrderTypedAmount::read(m_foreign->text());
}

std::optional<double> TableOrderDualCurrencyPaymentDialog::receivedIqd() const
{
    return TableOrderTypedAmount::read(m_received->text());
}

// Reads back the text that recalc() wrote, so what is submitted is the figure the cashier sees. It
// is current only after recalc(), which is why submit() calls that first.
std::optional<double> TableOrderDualCurrencyPaymentDialog::dueIqd() const
{
    return TableOrderTypedAmount::read(m_due->text());
}

// The due field is not passed: the preview is worked out from the two typed amounts, the rate and
// the total, so it can be called at any time without recalc().
DualCurrencyPreviewView TableOrderDualCurrencyPaymentDialog::preview() const
{
    return TableOrderPaymentQuery::dualCurrencyPreview(foreignPaid(), receivedIqd(), m_inputs.rate, m_inputs.totalIqd);
}

QString TableOrderDualCurrencyPaymentDialog::iqdText(double amount) const
{
    // Figure and sign in the page's order, as the cart writes them; a minus stays before the figure.
    return PosBidi::isolateAmount(m_inputs.formatAmount(amount), m_inputs.unit, layoutDirection());
}

// Three states in two sizes. shortOfTotal leaves the switch and shares the last return, so the
// function returns a role on each path.
const char *TableOrderDualCurrencyPaymentDialog::changeRole(ChangeState state) const
{
    switch (state) {
    case ChangeState::none: return m_compact ? PosRoles::tenderValueMuted : PosRoles::tenderChangeMuted;
    case ChangeState::covered: return m_compact ? PosRoles::tenderValueOk : PosRoles::tenderChangeOk;
    case ChangeState::shortOfTotal: break;
    }
    return m_compact ? PosRoles::tenderValueShort : PosRoles::tenderChangeShort;
}

QString TableOrderDualCurrencyPaymentDialog::foreignFieldLabel() const
{
    return posL10n().t(QStringLiteral("order.paidForeignFirst"), {{QStringLiteral("label"), m_inputs.foreignLabel}});
}

// A missing due counts as zero. With 5000 still due the label asks for the dinars received; with 0
// or no value it calls them an optional extra.
QString TableOrderDualCurrencyPaymentDialog::receivedFieldLabel(const DualCurrencyPreviewView &p) const
{
    return posL10n().t(p.iqdDue.value_or(0) > 0 ? QStringLiteral("order.receivedIqdFromCustomer")
                                                : QStringLiteral("order.extraIqdOptional"));
}

// Writes the query's answer into the two dinar fields. The query is told whether the cashier has
// edited the received amount; when it returns no iqdFieldText, that field keeps what it holds.
void TableOrderDualCurrencyPaymentDialog::recalc()
{
    const DualCurrencyDueFieldsView fields = TableOrderPaymentQuery::dualCurrencyDueFields(
        foreignPaid(), m_inputs.formatAmount, m_receivedEdited, m_inputs.rate, m_inputs.totalIqd);
    // Filling the fields is not the cashier typing in them.
    m_filling = true;
    if (fields.cleared) {
        m_due->clear();
        m_received->clear();
    } else {
        m_due->setText(fields.dueText);
        if (fields.iqdFieldText)
            m_received->setText(*fields.iqdFieldText);
    }
    m_filling = false;
    // Called once after both fields are settled, because the handler skipped its own refresh while
    // m_filling was set.
    refresh();
}

// A new foreign amount changes what is left to pay, so dinars typed earlier no longer count as the
// cashier's choice and the query may fill the field again.
void TableOrderDualCurrencyPaymentDialog::onForeignChanged()
{
    m_receivedEdited = false;
    recalc();
}

void TableOrderDualCurrencyPaymentDialog::onReceivedChanged()
{
    if (m_filling)
        return;
    // From here on the field is no longer selected as a whole on entry, and the helper line
    // changes, until the foreign amount is edited again.
    m_receivedEdited = true;
    refresh();
}

void TableOrderDualCurrencyPaymentDialog::setActive(Field field)
{
    // One tap can report both a press and a focus change; the second call ends here and saves a
    // redraw.
    if (m_activeField == field)
        return;
    m_activeField = field;
    // The proxy moves along with the active field, so that tapping the pad does not send the focus
    // back to the other one.
    if (m_pad)
        m_pad->setFocusProxy(field == Field::foreign ? m_foreign : m_received);
    refresh();
}

bool TableOrderDualCurrencyPaymentDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The dinars filled in for the cashier are selected when the field is entered, so that the
    // first key replaces them instead of being added to them. A tap selects on its release: the
    // press itself places the caret.
    if (watched == m_received) {
        // A mouse focus only sets the flag, since the press that follows would undo a selection
        // made now. Keyboard focus selects at once. Coming back to the window or from a popup
        // selects nothing, so the caret stays where the cashier left it.
        if (event->type() == QEvent::FocusIn) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason == Qt::MouseFocusReason)
                m_selectReceivedOnRelease = true;
            else if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !m_receivedEdited)
                m_received->selectAll();
        } else if (event->type() == QEvent::MouseButtonPress && m_activeField != Field::receivedIqd) {
            m_selectReceivedOnRelease = true;
        } else if (event->type() == QEvent::MouseButtonRelease && std::exchange(m_selectReceivedOnRelease, false)
                   && !m_receivedEdited) {
            m_received->selectAll();
        }
    }
    // Must come after the block above, which compares m_activeField with its value from before
    // this press.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::FocusIn) {
        if (watched == m_foreign)
            setActive(Field::foreign);
        else if (watched == m_received)
            setActive(Field::receivedIqd);
    }
    // The event is not consumed here, so the line edit still handles its own focus and caret
    // unless the base class decides otherwise.
    return PosFormDialog::eventFilter(watched, event);
}

// Redraws everything that depends on the amounts or the active field from one preview. It writes
// labels and decorations but not the text of the amount fields, so it does not set off another
// change.
void TableOrderDualCurrencyPaymentDialog::refresh()
{
    const PosL10n &l10n = posL10n();
    const DualCurrencyPreviewView p = preview();
    m_foreignField->setDecoration(TableOrderUi::dialogFieldDecoration(
        foreignFieldLabel(), std::nullopt,
        l10n.t(QStringLiteral("order.maxForeignApprox"),
               {{QStringLiteral("amount"),
                 PosBidi::isolateLtr(m_inputs.foreignSymbol + TableOrderTypedAmount::twoDecimals(p.foreignDue))}})));
    m_dueField->setDecoration(TableOrderUi::dialogFieldDecoration(
        l10n.t(p.remainderUnder250 ? QStringLiteral("order.dueInDrawer") : QStringLiteral("order.dueIqdRounded")),
        posRoleColor(PosColorRole::softGround)));
    const bool due = p.iqdDue.value_or(0) > 0;
    // No helper without a due amount. With one, the line says that the figure was filled in, or,
    // once the cashier has edited it, that it can be raised for change.
    const QString helper = !due ? QString()
                                : l10n.t(m_receivedEdited ? QStringLiteral("order.canIncreaseForChange")
                                                          : QStringLiteral("order.autoFillDue"));
    m_receivedField->setDecoration(TableOrderUi::dialogFieldDecoration(receivedFieldLabel(p), std::nullopt, helper));
    if (m_pad)
        m_pad->setTitle(m_activeField == Field::foreign ? foreignFieldLabel() : receivedFieldLabel(p));
    // The highlight shows where the pad's keys will land, so without a pad neither frame gets it.
    m_receivedField->frame()->setHighlighted(m_pad && m_activeField == Field::receivedIqd);
    m_foreignField->frame()->setHighlighted(m_pad && m_activeField == Field::foreign);

    const double surplus = p.foreignSurplusIqd.value_or(0);
    m_surplus->setText(l10n.t(QStringLiteral("order.foreignSurplus"),
                              {{QStringLiteral("label"), m_inputs.foreignLabel},
                               {QStringLiteral("amount"), PosBidi::isolateLtr(m_inputs.formatAmount(surplus))},
                               {QStringLiteral("unit"), m_inputs.unit}}));
    // The text above is written even for a surplus of 0; hiding the label keeps that from showing.
    PosKit::setShown(m_surplus, surplus > 0);
    // No change value means there is nothing to compare yet and gives a dash. Unlike the cash
    // dialog, a negative figure is not raised to zero: -2000 is shown with its minus, in the short
    // colour when the preview says insufficient.
    if (!p.changeIqd) {
        m_changeValue->setText(QStringLiteral("—"));
        PosKit::setRole(m_changeValue, changeRole(ChangeState::none));
    } else {
        m_changeValue->setText(iqdText(*p.changeIqd));
        PosKit::setRole(m_changeValue, changeRole(p.insufficient ? ChangeState::shortOfTotal : ChangeState::covered));
    }
    PosKit::setShown(m_waivedNote, p.smallChangeWaived);
    PosKit::setShown(m_shortNote, p.insufficient);
    if (m_noteRoom)
        PosKit::setShown(m_noteRoom, !p.smallChangeWaived && !p.insufficient);
}

// A repeated tap or Enter after an accepted answer ends at the first test, so the result is set
// once.
void TableOrderDualCurrencyPaymentDialog::submit()
{
    if (m_answered)
        return;
    // Brings the due field in line with the current foreign amount before dueIqd() reads it. It
    // may also clear both dinar fields, so the three amounts must be read after this call.
    recalc();
    const DualCurrencySubmitView v = TableOrderPaymentQuery::submitDualCurrency(dueIqd(), foreignPaid(), receivedIqd(),
                                                                               m_inputs.rate, m_inputs.totalIqd);
    if (v.errorKey) {
        // Two of the messages have placeholders to fill; any other key is shown with no
        // parameters. A new key with a placeholder needs its own branch here.
        PosL10nParams params;
        if (*v.errorKey == QLatin1String("order.enterForeignAmount"))
            params = {{QStringLiteral("label"), m_inputs.foreignLabel}};
        else if (*v.errorKey == QLatin1String("order.totalPaidLow"))
            params = {{QStringLiteral("amount"), PosBidi::isolateLtr(m_inputs.formatAmount(m_inputs.totalIqd))},
                      {QStringLiteral("unit"), m_inputs.unit}};
        PosSnackBar::showMessage(this, posL10n().t(*v.errorKey, params));
        // m_answered is still false, so the dialog stays open for a corrected attempt.
        return;
    }
    m_answered = true;
    // The values go in by position: change, foreign amount, dinars due, dinars received. This
    // order has to match Answer. It must also be stored before acceptDialog(), because show()
    // reads it once the overlay finishes.
    m_result = Answer{v.result->changeIqd, v.result->foreignAmount, v.result->iqdDue, v.result->iqdReceived};
    acceptDialog();
}

#include "moc_table_order_dual_currency_payment_dialog.cpp"

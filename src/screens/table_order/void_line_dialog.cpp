/*
 * Builds a form that takes a quantity to void and a reason, and hands both to a caller awaiting
 * the static show(). Chips and step buttons go through setVoidQty, which clamps the value and
 * writes it into the text field; typing goes through onQtyTyped, which takes the number as it is.
 * Both paths end in refreshSelection, so the chips and the confirm caption follow m_chosen.
 * submit() reads the field's text again, checks it and the reason, stores m_result and accepts the
 * overlay. Cancelling leaves m_result empty, and show() then yields nothing.
 */
#include "screens/table_order/void_line_dialog.h"

#include "screens/table_order/table_order_dialog_looks.h"
#include "l10n/pos_locale_controller.h"
#include "screens/table_order/line_qty_picker_dialog.h"
#include "screens/table_order/table_order_qty_field.h"
#include "theme/pos_color_role.h"
#include "theme/pos_layout.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_decorated_box.h"
#include "widgets/pos_decorated_field.h"
#include "widgets/pos_flow_layout.h"
#include "widgets/pos_icon_view.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_overlay.h"
#include "widgets/pos_dialog_frame.h"
#include "screens/table_order/looks/table_order_ui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QString kVoidGlyph = QStringLiteral("delete");
constexpr int kVoidContentWidth = 400;

PosButtonLook voidChipLook(bool selected)
{
    if (selected)
        return PosButtonLook{posRoleColor(PosColorRole::dangerSoft), posRoleColor(PosColorRole::danger),
                             posRoleColor(PosColorRole::danger), 8, 8, 12};
    return PosButtonLook{posRoleColor(PosColorRole::chipGround), posRoleColor(PosColorRole::text),
                         posRoleColor(PosColorRole::line), 8, 8, 12};
}

} // namespace

// The field gets its starting text before its signals are connected, so filling it does not run
// onQtyTyped while the error label and the buttons do not exist yet. The starting choice is the
// whole line, so the dialog opens as a full void.
VoidLineDialog::VoidLineDialog(const QString &itemName, double lineQty, QWidget *parent)
    : PosFormDialog(parent)
    , m_lineQty(lineQty)
    // A weight line below 0.25 must still be voidable: the bound never exceeds the line.
    , m_lower(std::min(0.25, lineQty))
    , m_chosen(lineQty)
{
    const PosL10n &l10n = posL10n();
    setObjectName(QStringLiteral("voidLineDialog"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(PosPadding::none);
    column->setSpacing(PosSpace::regular);

    auto *name = PosKit::label(itemName, PosRoles::panelTitle, this);
    name->setObjectName(QStringLiteral("voidItemName"));
    // An item name that looks like markup is shown literally; by default a QLabel guesses the
    // format and could render it as rich text.
    name->setTextFormat(Qt::PlainText);
    name->setWordWrap(true);
    column->addWidget(name);
    auto *available = PosKit::label(
        l10n.t(QStringLiteral("order.voidQtyAvailable"), {{QStringLiteral("qty"), LineQtyPickerDialog::formatQty(lineQty)}}),
        PosRoles::optionSubtitle, this);
    available->setObjectName(QStringLiteral("voidQtyAvailable"));
    available->setWordWrap(true);
    column->addWidget(available);
    column->addWidget(PosKit::label(l10n.t(QStringLiteral("order.voidQtyLabel")), PosRoles::fieldLabel, this));

    auto *row = new QHBoxLayout;
    row->setSpacing(PosSpace::snug);
    m_minus = TableOrderQtyField::stepButton(QStringLiteral("remove"), this);
    m_minus->setObjectName(QStringLiteral("voidMinus"));
    m_plus = TableOrderQtyField::stepButton(QStringLiteral("add"), this);
    m_plus->setObjectName(QStringLiteral("voidPlus"));
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("voidQtyField"));
    TableOrderQtyField::setUp(m_field);
    m_field->setText(LineQtyPickerDialog::formatQty(lineQty));
    row->addWidget(m_minus);
    row->addWidget(new PosDecoratedField(m_field, TableOrderUi::dialogFieldDecoration(QString()), this), 1);
    row->addWidget(m_plus);
    column->addLayout(row);
    m_qtyError = PosKit::label(QString(), PosRoles::fieldError, this);
    m_qtyError->setObjectName(QStringLiteral("voidQtyError"));
    m_qtyError->hide();
    column->addWidget(m_qtyError);

    auto *chips = new QWidget(this);
    chips->setObjectName(QStringLiteral("voidPresets"));
    auto *flow = new PosFlowLayout(chips, PosSpace::small, PosSpace::small);
    flow->setCentred(true);
    // Offers just the whole numbers the line covers: 3.5 gives 1, 2 and 3, while 0.4 gives none
    // and leaves the all chip alone.
    for (int n = 1; n <= 5; ++n) {
        if (lineQty >= n)
            m_chipValues.append(n);
    }
    QStringList labels;
    for (const double v : std::as_const(m_chipValues))
        labels.append(LineQtyPickerDialog::formatQty(v));
    // The all chip comes last and has no entry in m_chipValues; an index equal to that list's size
    // is how it is recognised here and in refreshSelection.
    labels.append(l10n.t(QStringLiteral("order.voidQtyAll")));
    for (int i = 0; i < labels.size(); ++i) {
        auto *chip = new PosStyledButton(labels.at(i), voidChipLook(false), chips);
        chip->setObjectName(QStringLiteral("voidPreset"));
        chip->setCheckable(true);
        chip->setAutoDefault(false);
        chip->setMinimumSize(PosTap::large, PosTap::minimum);
        flow->addWidget(chip);
        m_chips.append(chip);
        const double value = i < m_chipValues.size() ? m_chipValues.at(i) : lineQty;
        connect(chip, &QPushButton::clicked, this, [this, value] { setVoidQty(value); });
    }
    column->addWidget(chips);

    auto *notice = new PosDecoratedBox(
        PosBoxLook{posRoleColor(PosColorRole::attentionGround), 8, 1, posRoleColor(PosColorRole::warning)}, this);
    notice->setObjectName(QStringLiteral("voidKitchenNotice"));
    auto *noticeRow = new QHBoxLayout(notice);
    noticeRow->setContentsMargins(PosPadding::chip);
    noticeRow->setSpacing(PosSpace::small);
    auto *noticeIcon = new PosIconView(PosIcons::infoOutline, 20, posRoleColor(PosColorRole::warning), notice);
    noticeIcon->setObjectName(QStringLiteral("voidKitchenNoticeIcon"));
    noticeRow->addWidget(noticeIcon, 0, Qt::AlignTop);
    auto *warning = PosKit::label(l10n.t(QStringLiteral("order.voidKitchenWarning")), PosRoles::optionSubtitle, notice);
    warning->setObjectName(QStringLiteral("voidKitchenWarning"));
    warning->setWordWrap(true);
    noticeRow->addWidget(warning, 1);
    column->addWidget(notice);

    m_reason = new QPlainTextEdit;
    m_reason->setObjectName(QStringLiteral("voidReason"));
    column->addWidget(TableOrderDialogLooks::noteField(m_reason, l10n.t(QStringLiteral("order.voidReasonTitle")),
                                                       l10n.t(QStringLiteral("order.voidReasonKitchen")), 2, this));
    m_reasonError = PosKit::label(QString(), PosRoles::fieldError, this);
    m_reasonError->setObjectName(QStringLiteral("voidReasonError"));
    m_reasonError->hide();
    column->addWidget(m_reasonError);

    m_cancel = addAction(l10n.t(QStringLiteral("common.cancel")),
                         TableOrderDialogLooks::secondaryAction(), QStringLiteral("cancel"));
    // The caption stays empty until refreshSelection picks it by whether the whole line is chosen.
    m_confirm = addAction(QString(), TableOrderDialogLooks::destructiveAction(), QStringLiteral("confirm"), 2);
    m_confirm->setGlyph(kVoidGlyph, 18);

    connect(m_field, &QLineEdit::textChanged, this, [this] { onQtyTyped(); });
    connect(m_field, &QLineEdit::returnPressed, this, [this] { submit(); });
    connect(m_reason, &QPlainTextEdit::textChanged, this, [this] { showError(m_reasonError, QString()); });
    // Steps start from m_chosen and rely on the clamp: on a line of 3, minus from 1 asks for 0 and
    // lands on 0.25, and plus from 0.25 gives 1.25.
    connect(m_minus, &QPushButton::clicked, this, [this] { setVoidQty(m_chosen - 1); });
    connect(m_plus, &QPushButton::clicked, this, [this] { setVoidQty(m_chosen + 1); });
    connect(m_confirm, &QPushButton::clicked, this, [this] { submit(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { cancelDialog(); });
    refreshSelection();
}

QCoro::Task<std::optional<VoidLineDialogResult>> VoidLineDialog::show(QWidget *context, QString itemName, double lineQty)
{
    if (!context)
        co_return std::nullopt;
    auto *dialog = new VoidLineDialog(itemName, lineQty);
    PosOverlay *overlay = dialog->openFramed(context, posL10n().t(QStringLiteral("order.voidConfirmTitle")), QString(),
                                             kVoidGlyph, kVoidContentWidth);
    dialog->frame()->setObjectName(QStringLiteral("voidLineFrame"));
    // The callback below may run when the dialog is already destroyed; the guarded pointer then
    // gives an empty answer instead of a read through a dangling pointer.
    QPointer<VoidLineDialog> alive = dialog;
    QCoro::Task<std::optional<VoidLineDialogResult>> answer = PosOverlay::result<VoidLineDialogResult>(
        overlay, [alive]() -> std::optional<VoidLineDialogResult> { return alive ? alive->m_result : std::nullopt; });
    co_return co_await std::move(answer);
}

// Asks isHidden rather than isVisible, so the answer rests on the label's own state and holds even
// while the dialog is not on screen.
QString VoidLineDialog::qtyErrorText() const
{
    return m_qtyError->isHidden() ? QString() : m_qtyError->text();
}

QString VoidLineDialog::reasonErrorText() const
{
    return m_reasonError->isHidden() ? QString() : m_reasonError->text();
}

void VoidLineDialog::setVoidQty(double value)
{
    // The clamp needs m_lower to be no greater than m_lineQty, which the constructor ensures.
    m_chosen = std::clamp(value, m_lower, m_lineQty);
    // If the text differs, onQtyTyped runs inside this call and sets m_chosen to what the text
    // reads back as. If it is the same, no signal comes, so the error and the chips are still
    // refreshed below.
    m_field->setText(LineQtyPickerDialog::formatQty(m_chosen));
    showError(m_qtyError, QString());
    refreshSelection();
}

void VoidLineDialog::onQtyTyped()
{
    // Text that does not read as a number, such as an emptied field, leaves m_chosen at the last
    // readable value; the chips and the step buttons go on from there.
    if (const std::optional<double> typed = TableOrderQtyField::read(m_field->text())) {
        // Taken as typed; only submitting checks the range.
        m_chosen = *typed;
        showError(m_qtyError, QString());
        refreshSelection();
    }
}

void VoidLineDialog::submit()
{
    const PosL10n &l10n = posL10n();
    // Read from the text and not from m_chosen, which can still hold an earlier number when the
    // text is unreadable.
    const std::optional<double> qty = TableOrderQtyField::read(m_field->text());
    // The upper bound allows 0.0001 for rounding: on a line of 2, 2.00005 passes and 2.01 is
    // refused. The quantity is checked before the reason, so one attempt reports one error.
    if (!qty || *qty < m_lower || *qty > m_lineQty + 0.0001) {
        showError(m_qtyError, l10n.t(QStringLiteral("order.voidQtyError")));
        return;
    }
    // Trimmed before counting, so spaces cannot make up the length: a single letter between blanks
    // counts as 1 and is refused.
    const QString reason = m_reason->toPlainText().trimmed();
    if (reason.size() < 2) {
        showError(m_reasonError, l10n.t(QStringLiteral("order.voidReasonRequired")));
        return;
    }
    // Must be stored before the overlay is accepted, because the callback in show() takes the
    // answer from m_result.
    m_result = VoidLineDialogResult{*qty, reason};
    if (PosOverlay *overlay = PosOverlay::of(this))
        overlay->accept();
}

void VoidLineDialog::refreshSelection()
{
    for (int i = 0; i < m_chips.size(); ++i) {
        // Doubles are compared with a tolerance of 0.001. On a line of 3, choosing 3 selects both
        // the 3 chip and the all chip, and 2.5 selects neither.
        const bool selected = i < m_chipValues.size() ? std::fabs(m_chosen - m_chipValues.at(i)) < 0.001 : isFullVoid();
        // A click has already flipped the checkable chip, so pressing the selected one would leave
        // it unchecked; this puts it back. setChecked does not emit clicked, so setVoidQty is not
        // entered again.
        m_chips.at(i)->setChecked(selected);
        m_chips.at(i)->setLook(voidChipLook(selected));
    }
    m_confirm->setText(posL10n().t(isFullVoid() ? QStringLiteral("common.delete") : QStringLiteral("order.voidQtyConfirm")));
}

// One call both reports and clears: an empty text hides the label.
void VoidLineDialog::showError(QLabel *label, const QString &text)
{
    label->setText(text);
    PosKit::setShown(label, !text.isEmpty());
}

#include "moc_void_line_dialog.cpp"

/*
 * Asks for a discount kind and a number and hands both back through a coroutine. show() opens the
 * dialog and waits; applying or removing goes through finish(), which stores m_result and closes,
 * while cancelling leaves it unset, so the caller receives nullopt. setType() keeps m_type, the
 * two chips and the field's decoration in agreement.
 */
#include "screens/table_order/discount_dialog.h"

#include "screens/table_order/table_order_dialog_looks.h"
#include "core/pos_json_reader.h"
#include "l10n/pos_locale_controller.h"
#include "theme/pos_color_role.h"
#include "theme/pos_layout.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_decorated_field.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_overlay.h"
#include "widgets/pos_dialog_frame.h"
#include "screens/table_order/looks/table_order_ui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QString kDiscountPercent = QStringLiteral("percent");
const QString kDiscountFixed = QStringLiteral("fixed");
constexpr int kDiscountContentWidth = 400;

PosButtonLook discountChipLook(bool selected)
{
    if (selected)
        return PosButtonLook{posRoleColor(PosColorRole::accent), posRoleColor(PosColorRole::onAccent),
                             std::nullopt, 10, 10, 12};
    return PosButtonLook{posRoleColor(PosColorRole::chipGround), posRoleColor(PosColorRole::text),
                         posRoleColor(PosColorRole::line), 10, 10, 12};
}

} // namespace

DiscountDialog::DiscountDialog(const QString &initialType, double initialValue, QWidget *parent)
    : PosFormDialog(parent)
    , m_type(initialType == kDiscountFixed ? kDiscountFixed : kDiscountPercent)
{
    const PosL10n &l10n = posL10n();
    setObjectName(QStringLiteral("discountDialog"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(PosPadding::none);
    column->setSpacing(PosSpace::regular);

    auto *chips = new QHBoxLayout;
    chips->setSpacing(PosSpace::small);
    m_percent = new PosStyledButton(l10n.t(QStringLiteral("order.discountPercent")), discountChipLook(false), this);
    m_percent->setObjectName(QStringLiteral("discountPercentChip"));
    m_fixed = new PosStyledButton(l10n.t(QStringLiteral("order.discountFixed")), discountChipLook(false), this);
    m_fixed->setObjectName(QStringLiteral("discountFixedChip"));
    for (PosStyledButton *chip : {m_percent, m_fixed}) {
        chip->setCheckable(true);
        // Qt lets Return press an auto-default button in a dialog; with this off, the chips do not
        // compete with the value field, where Return means apply().
        chip->setAutoDefault(false);
        chip->setMinimumHeight(PosTap::minimum);
        chips->addWidget(chip, 1);
    }
    column->addLayout(chips);

    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("discountValue"));
    m_field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // 10 shows as 10.0, 12.5 as 12.5.
    if (initialValue > 0)
        m_field->setText(PosJson::numberText(initialValue));
    m_decorated = new PosDecoratedField(m_field, TableOrderUi::dialogFieldDecoration(QString()), this);
    column->addWidget(m_decorated);
    errorLabel()->setObjectName(QStringLiteral("discountError"));
    column->addWidget(errorLabel());

    actionRow()->setSpacing(PosSpace::small);
    m_cancel = addAction(l10n.t(QStringLiteral("common.cancel")),
                         TableOrderDialogLooks::secondaryAction(), QStringLiteral("cancel"));
    m_remove = addAction(l10n.t(QStringLiteral("order.discountRemove")), TableOrderDialogLooks::destructiveSideAction(),
                         QStringLiteral("remove"));
    m_apply = addAction(l10n.t(QStringLiteral("order.apply")), TableOrderDialogLooks::primaryAction(),
                        QStringLiteral("apply"), 2);

    connect(m_percent, &QPushButton::clicked, this, [this] { setType(kDiscountPercent); });
    connect(m_fixed, &QPushButton::clicked, this, [this] { setType(kDiscountFixed); });
    // Any edit clears the message left by a failed apply().
    connect(m_field, &QLineEdit::textChanged, this, [this] { setError(QString()); });
    connect(m_field, &QLineEdit::returnPressed, this, [this] { apply(); });
    connect(m_apply, &QPushButton::clicked, this, [this] { apply(); });
    // Removing is an answer with value 0, not a cancel: the caller gets a result that still
    // carries the selected kind.
    connect(m_remove, &QPushButton::clicked, this, [this] { finish(0); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { cancelDialog(); });
    // Comes last because it touches both chips and the decorated field, which must exist by now.
    // Until this call both chips have the unselected look and the field's decoration has no text.
    setType(m_type);
}

QCoro::Task<std::optional<DiscountDialogResult>> DiscountDialog::show(QWidget *context, QString initialType,
                                                                      double initialValue)
{
    // Without a context nothing opens, and the caller sees the same nullopt as after a cancel.
    if (!context)
        co_return std::nullopt;
    auto *dialog = new DiscountDialog(initialType, initialValue);
    const PosL10n &l10n = posL10n();
    PosOverlay *overlay = dialog->openFramed(context, l10n.t(QStringLiteral("order.discountInvoice")),
                                             l10n.t(QStringLiteral("order.settleMethodHint")), QStringLiteral("percent"),
                                             kDiscountContentWidth);
    dialog->frame()->setObjectName(QStringLiteral("discountFrame"));
    dialog->m_field->setFocus();
    // The answer is read through a guarded pointer: if the dialog is gone by then, the result is
    // nullopt instead of a read from freed memory.
    QPointer<DiscountDialog> alive = dialog;
    QCoro::Task<std::optional<DiscountDialogResult>> answer = PosOverlay::result<DiscountDialogResult>(
        overlay, [alive]() -> std::optional<DiscountDialogResult> { return alive ? alive->m_result : std::nullopt; });
    co_return co_await std::move(answer);
}

void DiscountDialog::setType(const QString &type)
{
    // Anything other than "fixed" becomes "percent", as in the constructor, so m_type never holds
    // a third value.
    m_type = type == kDiscountFixed ? kDiscountFixed : kDiscountPercent;
    const bool percent = m_type == kDiscountPercent;
    // A click on a checkable button toggles it before this runs. Setting both states explicitly
    // keeps exactly one chip checked, even when the selected chip is clicked again.
    m_percent->setChecked(percent);
    m_percent->setLook(discountChipLook(percent));
    m_fixed->setChecked(!percent);
    m_fixed->setLook(discountChipLook(!percent));
    // The field's decoration names the chosen kind, so it has to change with it; the typed number
    // is left as it is when the kind switches.
    m_decorated->setDecoration(TableOrderUi::dialogFieldDecoration(
        posL10n().t(percent ? QStringLiteral("order.discountPercent") : QStringLiteral("order.discountFixed"))));
}

void DiscountDialog::apply()
{
    // Trimmed first, so a field holding only spaces counts as empty and gives the same result as
    // the remove button.
    const QString text = m_field->text().trimmed();
    if (text.isEmpty()) {
        finish(0);
        return;
    }
    // A typo must not remove the order's discount: only an empty field does.
    const std::optional<double> value = PosJson::parseDecimal(text);
    if (!value) {
        // Returns without finish(): the dialog stays open with the typed text, and m_result
        // remains unset.
        setError(posL10n().t(QStringLiteral("order.invalidAmount")));
        return;
    }
    // A typed 0 gives the same result as the remove button. No range is checked here, so the
    // caller must be ready for any number the parser accepts.
    finish(*value);
}

void DiscountDialog::finish(double value)
{
    // Stored before closing, because show() reads m_result once the dialog has ended; in the
    // opposite order an accepted discount could look like a cancel.
    m_result = DiscountDialogResult{m_type, value};
    acceptDialog();
}

#include "moc_discount_dialog.cpp"

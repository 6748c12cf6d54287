/*
 * Asks for an invoice number in a framed dialog and hands it back through a coroutine. The field's
 * validator strips whatever isn't an ASCII digit, and both Enter and the recall button go to
 * recall(), which either shows an error and stays open or stores the number and accepts. show()
 * waits on the overlay and then reads the stored number, so m_result has to be set before
 * acceptDialog(); closed in another way, the dialog answers nothing.
 */
#include "screens/table_order/pos_recall_invoice_dialog.h"

#include "screens/table_order/table_order_dialog_looks.h"
#include "core/pos_json_reader.h"
#include "l10n/pos_locale_controller.h"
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
#include <QTimer>
#include <QValidator>
#include <QVBoxLayout>

namespace {

constexpr int kRecallContentWidth = 360;

// Drops every character but the ASCII digits, so that a paste keeps its digits instead of being
// refused whole.
class RecallInvoiceDigitsValidator : public QValidator
{
public:
    using QValidator::QValidator;

    // Only ASCII digits pass, so digits of other scripts are dropped too. The answer is Acceptable
    // even for empty text, and QLineEdit therefore still emits returnPressed on an empty field,
    // which leaves the judgement to recall().
    State validate(QString &input, int &pos) const override
    {
        QString kept;
        kept.reserve(input.size());
        int keptBeforeCaret = 0;
        for (int i = 0; i < input.size(); ++i) {
            const QChar c = input.at(i);
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
                kept.append(c);
                // The caret moves left by the number of characters dropped before it: "a1b2" with
                // the caret at 3 becomes "12" with the caret at 1.
                if (i < pos)
                    ++keptBeforeCaret;
            }
        }
        input = kept;
        pos = keptBeforeCaret;
        return Acceptable;
    }
};

} // namespace

PosRecallInvoiceDialog::PosRecallInvoiceDialog(QWidget *parent)
    : PosFormDialog(parent)
{
    const PosL10n &l10n = posL10n();
    setObjectName(QStringLiteral("recallInvoiceDialog"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(PosPadding::none);
    column->setSpacing(PosSpace::small);

    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("recallInvoiceNumber"));
    // The field owns the validator as its parent.
    m_field->setValidator(new RecallInvoiceDigitsValidator(m_field));
    m_field->setAlignment(Qt::AlignCenter);
    m_field->setInputMethodHints(Qt::ImhDigitsOnly);
    m_field->setPlaceholderText(QStringLiteral("—"));
    // Digits read left to right in either language.
    m_field->setLayoutDirection(Qt::LeftToRight);
    QFont big = m_field->font();
    big.setPointSizeF(20);
    big.setWeight(QFont::Black);
    big.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    m_field->setFont(big);
    PosFieldDecoration decoration = TableOrderUi::dialogFieldDecoration(l10n.t(QStringLiteral("tables.invoiceNumber")));
    auto *decorated = new PosDecoratedField(m_field, decoration, this);
    decorated->setFixedWidth(PosDialogSize::recallFieldWidth);
    column->addWidget(decorated, 0, Qt::AlignHCenter);
    errorLabel()->setObjectName(QStringLiteral("recallInvoiceError"));
    errorLabel()->setHorizontalAlignment(Qt::AlignHCenter);
    column->addWidget(errorLabel(), 0, Qt::AlignHCenter);

    m_cancel = addAction(l10n.t(QStringLiteral("common.cancel")),
                         TableOrderDialogLooks::secondaryAction(), QStringLiteral("cancel"));
    m_recall = addAction(l10n.t(QStringLiteral("tables.recall")), TableOrderDialogLooks::primaryAction(),
                         QStringLiteral("recall"), 2);
    m_recall->setGlyph(QStringLiteral("search"), 18);

    // An error stays only until the text is next edited.
    connect(m_field, &QLineEdit::textChanged, this, [this] { setError(QString()); });
    connect(m_field, &QLineEdit::returnPressed, this, [this] { recall(); });
    connect(m_recall, &QPushButton::clicked, this, [this] { recall(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { cancelDialog(); });
}

QCoro::Task<std::optional<qint64>> PosRecallInvoiceDialog::show(QWidget *context)
{
    if (!context)
        co_return std::nullopt;
    auto *dialog = new PosRecallInvoiceDialog;
    const PosL10n &l10n = posL10n();
    const QMargins padding = PosDialogFrame::contentPadding(PosLayout::of(context));
    // The last width is the content plus its side paddings, but no more than 420: paddings of 24
    // each give 408, while 40 each would give 440 and are held to 420.
    PosOverlay *overlay = dialog->openFramed(context, l10n.t(QStringLiteral("tables.recallInvoice")),
                                             l10n.t(QStringLiteral("tables.recallInvoiceHint")),
                                             QStringLiteral("restore_page"), kRecallContentWidth,
                                             std::min(420, kRecallContentWidth + padding.left() + padding.right()));
    dialog->frame()->setObjectName(QStringLiteral("recallInvoiceFrame"));
    // After the first frame, so that the number can be typed at once.
    QTimer::singleShot(0, dialog->m_field, [field = QPointer<QLineEdit>(dialog->m_field)] {
        if (field)
            field->setFocus();
    });
    // The dialog may be gone by the time the result is read; the guarded pointer then yields no
    // answer. m_result is empty too unless recall() accepted a number.
    QPointer<PosRecallInvoiceDialog> alive = dialog;
    QCoro::Task<std::optional<qint64>> answer = PosOverlay::result<qint64>(
        overlay, [alive]() -> std::optional<qint64> { return alive ? alive->m_result : std::nullopt; });
    co_return co_await std::move(answer);
}

void PosRecallInvoiceDialog::recall()
{
    // Too many digits for 64 bits reads as no number.
    const std::optional<qint64> number = PosJson::parseInteger(m_field->text().trimmed());
    // Zero is refused like text that gives no number; the dialog stays open for another try.
    if (!number || *number < 1) {
        setError(posL10n().t(QStringLiteral("tables.enterValidInvoice")));
        return;
    }
    m_result = *number;
    acceptDialog();
}

#include "moc_pos_recall_invoice_dialog.cpp"

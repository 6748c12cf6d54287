/*
 * Edits a note in a multi-line field inside a framed dialog and hands the text back through a
 * coroutine. The window's layout is measured first, since it fixes the field's line counts and
 * keyboard size when the dialog is built. Saving stores the trimmed text in m_result and accepts;
 * show() reads it after the overlay ends, so the store has to come before acceptDialog().
 */
#include "screens/table_order/table_note_dialog.h"

#include "screens/table_order/table_order_dialog_looks.h"
#include "l10n/pos_locale_controller.h"
#include "screens/table_order/looks/table_order_looks.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_overlay.h"
#include "widgets/pos_text_field_with_keyboard.h"
#include "widgets/pos_dialog_frame.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr int kTableNoteContentWidth = 440;

} // namespace

TableNoteDialog::TableNoteDialog(const QString &initialText, const PosLayout &layout, QWidget *parent)
    : PosFormDialog(parent)
{
    const PosL10n &l10n = posL10n();
    const bool phone = layout.isPhone();
    setObjectName(QStringLiteral("tableNoteDialog"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(PosPadding::none);

    PosTextFieldOptions options;
    // The field is a line shorter on a phone: 2 to 3 lines instead of 3 to 4.
    options.maxLines = phone ? 3 : 4;
    options.minLines = phone ? 2 : 3;
    options.maxLength = maxLength;
    options.decoration = TableOrderLooks::cartNoteDecoration(l10n.t(QStringLiteral("order.tableNote")));
    options.keyboardTitle = l10n.t(QStringLiteral("order.tableNote"));
    options.compactKeyboard = phone || layout.isCompact();
    m_field = new PosTextFieldWithKeyboard(options, this);
    m_field->setObjectName(QStringLiteral("tableNoteField"));
    m_field->setText(initialText);
    column->addWidget(m_field);

    actionRow()->setSpacing(phone ? PosSpace::small : PosSpace::regular);
    m_cancel = addAction(l10n.t(QStringLiteral("common.cancel")),
                         TableOrderDialogLooks::secondaryAction(), QStringLiteral("cancel"));
    m_save = addAction(l10n.t(QStringLiteral("common.save")), TableOrderDialogLooks::primaryAction(),
                       QStringLiteral("save"));
    connect(m_cancel, &QPushButton::clicked, this, [this] { cancelDialog(); });
    connect(m_save, &QPushButton::clicked, this, [this] {
        // A note of spaces only becomes an empty string, which is still an answer: the caller can
        // tell an emptied note from a cancel, which gives nullopt.
        m_result = m_field->text().trimmed();
        acceptDialog();
    });
}

QCoro::Task<std::optional<QString>> TableNoteDialog::show(QWidget *context, QString initialText)
{
    if (!context)
        co_return std::nullopt;
    const PosLayout layout = PosLayout::of(context);
    auto *dialog = new TableNoteDialog(initialText, layout);
    const PosL10n &l10n = posL10n();
    PosOverlay *overlay = dialog->openFramed(context, l10n.t(QStringLiteral("order.tableNote")),
                                             l10n.t(QStringLiteral("order.tableNoteHint")), QStringLiteral("sticky_note_2"),
                                             kTableNoteContentWidth);
    dialog->frame()->setObjectName(QStringLiteral("tableNoteFrame"));
    // Comes after openFramed(), so that the editor already sits in the opened dialog when it takes
    // the focus.
    dialog->m_field->editor()->setFocus();
    // The dialog may be destroyed before the read, which then gives no answer.
    QPointer<TableNoteDialog> alive = dialog;
    QCoro::Task<std::optional<QString>> answer = PosOverlay::result<QString>(
        overlay, [alive]() -> std::optional<QString> { return alive ? alive->m_result : std::nullopt; });
    co_return co_await std::move(answer);
}

#include "moc_table_note_dialog.cpp"

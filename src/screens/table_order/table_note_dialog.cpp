#include "screens/table_order/table_note_dialog.h"

#include "l10n/pos_locale_controller.h"
#include "theme/pos_colors.h"
#include "theme/pos_theme.h"
#include "widgets/pos_overlay.h"
#include "widgets/pos_text_field_with_keyboard.h"
#include "widgets/table_order_dialog.h"
#include "widgets/table_order_ui.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr int kTableNoteContentWidth = 440;

} // namespace

TableNoteDialog::TableNoteDialog(const QString &initialText, const PosLayout &layout, QWidget *parent)
    : QWidget(parent)
{
    const PosL10n &l10n = posL10n();
    const bool phone = layout.isPhone();
    setObjectName(QStringLiteral("tableNoteDialog"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    PosTextFieldOptions options;
    options.maxLines = phone ? 3 : 4;
    options.minLines = phone ? 2 : 3;
    options.maxLength = maxLength;
    options.decoration = TableOrderUi::cartNoteDecoration(l10n.t(QStringLiteral("order.tableNote")));
    options.keyboardTitle = l10n.t(QStringLiteral("order.tableNote"));
    options.compactKeyboard = phone || layout.isCompact();
    m_field = new PosTextFieldWithKeyboard(options, this);
    m_field->setObjectName(QStringLiteral("tableNoteField"));
    m_field->setText(initialText);
    column->addWidget(m_field);

    m_actions = new QWidget;
    auto *actions = new QHBoxLayout(m_actions);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(phone ? 8 : 10);
    m_cancel = new PosStyledButton(l10n.t(QStringLiteral("common.cancel")),
                                   TableOrderUi::cartOutlinedBtn(PosColors::darkText, PosColors::cardBorder), m_actions);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_save = new PosStyledButton(l10n.t(QStringLiteral("common.save")), TableOrderUi::cartFilledBtn(PosColors::brandRed),
                                 m_actions);
    m_save->setObjectName(QStringLiteral("save"));
    for (PosStyledButton *b : {m_cancel, m_save}) {
        b->setAutoDefault(false);
        b->setMinimumHeight(phone ? 42 : 44);
        actions->addWidget(b, 1);
    }
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (PosOverlay *overlay = PosOverlay::of(this))
            overlay->cancel();
    });
    connect(m_save, &QPushButton::clicked, this, [this] {
        m_result = m_field->text().trimmed();
        if (PosOverlay *overlay = PosOverlay::of(this))
            overlay->accept();
    });
}

TableNoteDialog::~TableNoteDialog()
{
    // The actions belong to the frame once shown; alone they would be left behind.
    if (!m_frame)
        delete m_actions;
}

QCoro::Task<std::optional<QString>> TableNoteDialog::show(QWidget *context, QString initialText)
{
    if (!context)
        co_return std::nullopt;
    const PosLayout layout = PosLayout::of(context);
    auto *dialog = new TableNoteDialog(initialText, layout);
    const PosL10n &l10n = posL10n();
    const QMargins padding = TableOrderUi::dialogContentPadding(layout);
    dialog->m_frame = new TableOrderDialog(l10n.t(QStringLiteral("order.tableNote")),
                                           l10n.t(QStringLiteral("order.tableNoteHint")), QStringLiteral("sticky_note_2"),
                                           dialog, dialog->m_actions,
                                           kTableNoteContentWidth + padding.left() + padding.right());
    dialog->m_frame->setObjectName(QStringLiteral("tableNoteFrame"));
    PosOverlay *overlay = dialog->m_frame->open(context);
    dialog->m_field->editor()->setFocus();
    QPointer<TableNoteDialog> alive = dialog;
    QCoro::Task<std::optional<QString>> answer = PosOverlay::result<QString>(
        overlay, [alive]() -> std::optional<QString> { return alive ? alive->m_result : std::nullopt; });
    co_return co_await std::move(answer);
}

#include "screens/table_order/line_note_prompt.h"

#include "l10n/pos_locale_controller.h"
#include "theme/pos_colors.h"
#include "theme/pos_layout.h"
#include "widgets/pos_overlay.h"
#include "widgets/table_order_dialog.h"
#include "widgets/table_order_ui.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

const QString kLineNoteGlyph = QStringLiteral("edit");
constexpr int kLineNoteContentWidth = 400;

} // namespace

LineNotePrompt::LineNotePrompt(const QString &currentNote, QWidget *parent)
    : QWidget(parent)
{
    const PosL10n &l10n = posL10n();
    setObjectName(QStringLiteral("lineNotePrompt"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_field = new QPlainTextEdit(this);
    m_field->setObjectName(QStringLiteral("lineNoteField"));
    m_field->setPlainText(currentNote);
    m_field->setPlaceholderText(l10n.t(QStringLiteral("order.noteExample")));
    m_field->setTabChangesFocus(true);
    m_field->setFixedHeight(m_field->fontMetrics().lineSpacing() * 3 + 24);
    column->addWidget(m_field);

    m_actions = new QWidget;
    auto *actions = new QHBoxLayout(m_actions);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(10);
    m_cancel = new PosStyledButton(l10n.t(QStringLiteral("common.cancel")),
                                   TableOrderUi::cartOutlinedBtn(PosColors::darkText, PosColors::cardBorder), m_actions);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_save = new PosStyledButton(l10n.t(QStringLiteral("common.save")), TableOrderUi::cartFilledBtn(PosColors::brandRed),
                                 m_actions);
    m_save->setObjectName(QStringLiteral("save"));
    for (PosStyledButton *b : {m_cancel, m_save}) {
        b->setAutoDefault(false);
        b->setMinimumHeight(46);
        actions->addWidget(b, 1);
    }
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (PosOverlay *overlay = PosOverlay::of(this))
            overlay->cancel();
    });
    connect(m_save, &QPushButton::clicked, this, [this] {
        m_result = m_field->toPlainText().trimmed();
        if (PosOverlay *overlay = PosOverlay::of(this))
            overlay->accept();
    });
}

LineNotePrompt::~LineNotePrompt()
{
    // The actions belong to the frame once shown; alone they would be left behind.
    if (!m_frame)
        delete m_actions;
}

QCoro::Task<std::optional<QString>> LineNotePrompt::show(QWidget *context, QString currentNote)
{
    if (!context)
        co_return std::nullopt;
    auto *prompt = new LineNotePrompt(currentNote);
    const QMargins padding = TableOrderUi::dialogContentPadding(PosLayout::of(context));
    prompt->m_frame = new TableOrderDialog(posL10n().t(QStringLiteral("order.lineNoteTitle")), QString(), kLineNoteGlyph,
                                           prompt, prompt->m_actions,
                                           kLineNoteContentWidth + padding.left() + padding.right());
    prompt->m_frame->setObjectName(QStringLiteral("lineNotePromptFrame"));
    PosOverlay *overlay = prompt->m_frame->open(context);
    prompt->m_field->setFocus();
    QPointer<LineNotePrompt> alive = prompt;
    QCoro::Task<std::optional<QString>> answer = PosOverlay::result<QString>(
        overlay, [alive]() -> std::optional<QString> { return alive ? alive->m_result : std::nullopt; });
    co_return co_await std::move(answer);
}

/*
 * Asks for a note in a single multi-line field and hands back the trimmed text. show() opens the
 * dialog in an overlay and suspends until the overlay has a result; the save handler fills
 * m_result before it accepts, and the overlay's callback reads it. Cancelling leaves m_result
 * unset, so an empty string stands for a note that was emptied on purpose and nullopt for no
 * answer.
 */
#include "screens/table_order/line_note_prompt.h"

#include "screens/table_order/table_order_dialog_looks.h"
#include "l10n/pos_locale_controller.h"
#include "theme/pos_layout.h"
#include "theme/pos_metrics.h"
#include "widgets/pos_overlay.h"
#include "widgets/pos_dialog_frame.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

const QString kLineNoteGlyph = QStringLiteral("edit");
constexpr int kLineNoteContentWidth = 400;

} // namespace

LineNotePrompt::LineNotePrompt(const QString &currentNote, QWidget *parent)
    : PosFormDialog(parent)
{
    const PosL10n &l10n = posL10n();
    setObjectName(QStringLiteral("lineNotePrompt"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(PosPadding::none);
    m_field = new QPlainTextEdit;
    m_field->setObjectName(QStringLiteral("lineNoteField"));
    m_field->setPlainText(currentNote);
    column->addWidget(
        TableOrderDialogLooks::noteField(m_field, QString(), l10n.t(QStringLiteral("order.noteExample")), 3, this));

    m_cancel = addAction(l10n.t(QStringLiteral("common.cancel")),
                         TableOrderDialogLooks::secondaryAction(), QStringLiteral("cancel"));
    m_save = addAction(l10n.t(QStringLiteral("common.save")), TableOrderDialogLooks::primaryAction(),
                       QStringLiteral("save"));
    connect(m_cancel, &QPushButton::clicked, this, [this] { cancelDialog(); });
    connect(m_save, &QPushButton::clicked, this, [this] {
        // Stored before acceptDialog(), since the waiting coroutine reads it once the overlay
        // ends. Blank text is trimmed to an empty string, which still counts as an answer.
        m_result = m_field->toPlainText().trimmed();
        acceptDialog();
    });
}

QCoro::Task<std::optional<QString>> LineNotePrompt::show(QWidget *context, QString currentNote)
{
    if (!context)
        co_return std::nullopt;
    auto *prompt = new LineNotePrompt(currentNote);
    PosOverlay *overlay = prompt->openFramed(context, posL10n().t(QStringLiteral("order.lineNoteTitle")), QString(),
                                             kLineNoteGlyph, kLineNoteContentWidth);
    prompt->frame()->setObjectName(QStringLiteral("lineNotePromptFrame"));
    // Focused once the prompt has been opened in its frame, so that typing can begin without a
    // click.
    prompt->m_field->setFocus();
    // The prompt may be gone when the callback runs; the guarded pointer is then null and the
    // answer is nullopt.
    QPointer<LineNotePrompt> alive = prompt;
    QCoro::Task<std::optional<QString>> answer = PosOverlay::result<QString>(
        overlay, [alive]() -> std::optional<QString> { return alive ? alive->m_result : std::nullopt; });
    co_return co_await std::move(answer);
}

#include "moc_line_note_prompt.cpp"

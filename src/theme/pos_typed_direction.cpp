/*
 * Gives line edits and plain text areas a direction taken from the first strong letter of their
 * text. An application-wide event filter takes a field up at its Polish event, notes in a dynamic
 * property whether the field is to be followed, and connects its textChanged signal so that later
 * edits run the same helper again. A line edit gets a widget direction, while a text area gets a
 * new default option on its document.
 */
#include "theme/pos_typed_direction.h"

#include "theme/pos_painted_alignment.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextOption>

namespace {

void followLineEdit(QLineEdit *edit)
{
    if (edit->echoMode() != QLineEdit::Normal)
        return;
    if (const std::optional<Qt::LayoutDirection> typed = PosTypedDirection::of(edit->text())) {
        // The attribute is tested as well as the value: a field that merely inherits the right
        // direction would turn with its page later unless it is set explicitly.
        if (!edit->testAttribute(Qt::WA_SetLayoutDirection) || edit->layoutDirection() != *typed)
            edit->setLayoutDirection(*typed);
    } else if (edit->testAttribute(Qt::WA_SetLayoutDirection)) {
        edit->unsetLayoutDirection();
    }
}

// A plain text area lays its lines out by its document's options, which know nothing of the text.
void followPlainTextEdit(QPlainTextEdit *edit)
{
    QTextDocument *document = edit->document();
    const Qt::LayoutDirection direction = PosTypedDirection::of(document->toPlainText()).value_or(edit->layoutDirection());
    QTextOption option = document->defaultTextOption();
    // The leading edge is resolved for the typed direction, not for the widget's own, which stays
    // as it was.
    const Qt::Alignment alignment = posPaintedAlignment(Qt::AlignLeading, direction);
    if (option.textDirection() == direction && option.alignment() == alignment)
        return;
    option.setTextDirection(direction);
    option.setAlignment(alignment);
    document->setDefaultTextOption(option);
}

} // namespace

void PosTypedDirection::install(QApplication &app)
{
    static PosTypedDirection *installed = nullptr;
    if (installed)
        return;
    installed = new PosTypedDirection(&app);
    app.installEventFilter(installed);
}

std::optional<Qt::LayoutDirection> PosTypedDirection::of(const QString &text)
{
    // Figures, spaces and punctuation are passed over: "12 abc" is decided by the "a" and gives
    // LeftToRight.
    for (const QChar c : text) {
        switch (c.direction()) {
        case QChar::DirL: return Qt::LeftToRight;
        case QChar::DirR:
        case QChar::DirAL: return Qt::RightToLeft;
        default: break;
        }
    }
    return std::nullopt;
}

bool PosTypedDirection::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::LayoutDirectionChange) {
        // An empty area follows its page when the language changes.
        if (auto *plain = qobject_cast<QPlainTextEdit *>(watched); plain && plain->property("posTypedDirection").toBool())
            followPlainTextEdit(plain);
        return false;
    }
    if (event->type() != QEvent::Polish)
        return false;
    auto *line = qobject_cast<QLineEdit *>(watched);
    auto *plain = qobject_cast<QPlainTextEdit *>(watched);
    QWidget *field = line ? static_cast<QWidget *>(line) : plain;
    if (!field)
        return false;
    // Polish can reach a field more than once; a valid property means the signal is already
    // connected, so no second connection is made.
    const QVariant followed = field->property("posTypedDirection");
    if (!followed.isValid()) {
        // A field whose direction the program fixed (a quantity, an amount) keeps it.
        const bool fixed = field->testAttribute(Qt::WA_SetLayoutDirection);
        // Noted before the first follow, because followLineEdit sets the very attribute that marks
        // a fixed direction.
        field->setProperty("posTypedDirection", !fixed);
        if (fixed)
            return false;
        // Every change of its text, by typing, by a pad or by the program.
        if (line)
            connect(line, &QLineEdit::textChanged, line, [line] { followLineEdit(line); });
        else
            connect(plain, &QPlainTextEdit::textChanged, plain, [plain] { followPlainTextEdit(plain); });
    } else if (!followed.toBool()) {
        return false;
    }
    if (line)
        followLineEdit(line);
    else
        followPlainTextEdit(plain);
    return false;
}

/*
 * Limits the length of a plain-text editor on the routes by which a user's text arrives: key
 * presses, input-method commits, and paste or drop. Each route asks how much room is left once the
 * selection is replaced, then drops or shortens the input before it is inserted. A negative limit
 * hands the event to the base class unchanged.
 */
#include "widgets/pos_plain_text_edit.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>

namespace {

QString plainEditCut(const QString &text, int room)
{
    if (room >= text.size())
        return text;
    // Room can be negative: lowering the limit does not trim text that is already there.
    if (room <= 0)
        return QString();
    // With room 3, "ab" plus an emoji (4 units) would end on half a pair, so n falls to 2 and "ab"
    // remains.
    int n = room;
    if (text.at(n - 1).isHighSurrogate())
        --n;
    return text.left(n);
}

} // namespace

PosPlainTextEdit::PosPlainTextEdit(QWidget *parent)
    : QPlainTextEdit(parent)
{
}

int PosPlainTextEdit::room() const
{
    const QTextCursor cursor = textCursor();
    // The count includes the final paragraph separator, so an empty document gives 1 - 1 = 0.
    const int length = document()->characterCount() - 1;
    // The selection counts as free: limit 10, length 8 and 3 selected leave 10 - (8 - 3) = 5.
    return m_maxLength - (length - (cursor.selectionEnd() - cursor.selectionStart()));
}

QString PosPlainTextEdit::fitting(const QString &text) const
{
    return m_maxLength < 0 ? text : plainEditCut(text, room());
}

void PosPlainTextEdit::keyPressEvent(QKeyEvent *event)
{
    if (m_maxLength >= 0 && !isReadOnly()) {
        const bool newLine = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        const QString text = event->text();
        // Return is recognised by its key because its text is a control character, not a printable
        // one.
        const bool inserts = newLine || (!text.isEmpty() && (text.at(0).isPrint() || text.at(0) == QLatin1Char('\t')));
        const int added = newLine ? 1 : int(text.size());
        if (inserts && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && added > room()) {
            event->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void PosPlainTextEdit::inputMethodEvent(QInputMethodEvent *event)
{
    if (m_maxLength < 0 || event->commitString().isEmpty()) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent cut(event->preeditString(), event->attributes());
    cut.setCommitString(fitting(event->commitString()), event->replacementStart(), event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&cut);
}

void PosPlainTextEdit::insertFromMimeData(const QMimeData *source)
{
    if (m_maxLength < 0 || !source) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    const QString text = fitting(source->text());
    // Inserting an empty text would still delete the selection.
    if (!text.isEmpty())
        textCursor().insertText(text);
    ensureCursorVisible();
}

#include "moc_pos_plain_text_edit.cpp"

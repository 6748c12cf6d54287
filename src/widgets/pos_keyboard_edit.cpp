/*
 * Turns on-screen key presses into text edits. Each press is first worked out as a
 * PosTextEditChange from a snapshot of text and selection, without touching an editor; no change
 * means the press has no effect. The change is then applied either to a plain PosTextEditState or
 * to a Qt editor through its own editing calls. Both routes share the same rules for selection,
 * length limit and surrogate pairs, so those rules belong in the two functions that compute
 * changes.
 */
#include "widgets/pos_keyboard_edit.h"

#include "widgets/pos_plain_text_edit.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <algorithm>

namespace {

// The selection in text order, clamped to the text; none when it is not valid.
std::optional<std::pair<int, int>> keyboardEditRange(const PosTextEditState &state)
{
    // One negative end is enough to make the selection invalid.
    if (state.selectionStart < 0 || state.selectionEnd < 0)
        return std::nullopt;
    const int size = int(state.text.size());
    const int a = std::min(state.selectionStart, size);
    const int b = std::min(state.selectionEnd, size);
    // Ends may come in either order and past the text: 9 and 3 in a text of 5 units become 3 and
    // 5.
    return std::make_pair(std::min(a, b), std::max(a, b));
}

PosTextEditState keyboardApply(const PosTextEditState &state, const std::optional<PosTextEditChange> &change)
{
    // The state comes back untouched, including an invalid selection.
    if (!change)
        return state;
    PosTextEditState next;
    next.text = state.text;
    next.text.replace(change->from, change->to - change->from, change->text);
    next.selectionStart = change->caret;
    next.selectionEnd = change->caret;
    return next;
}

} // namespace

std::optional<PosTextEditChange> posKeyboardInsertChange(const PosTextEditState &state, const QString &text,
                                                         int maxLength)
{
    const int size = int(state.text.size());
    // An invalid selection becomes an empty range at the end of the text, which makes the insert
    // an append.
    const auto range = keyboardEditRange(state).value_or(std::make_pair(size, size));
    const int removed = range.second - range.first;
    // Replaced units count as freed. With a limit of 5 and a full text, one more unit is refused,
    // but with two units selected 5 - 2 + 1 = 4 passes. A surrogate pair counts as two.
    if (maxLength >= 0 && size - removed + text.size() > maxLength)
        return std::nullopt;
    // Empty text over a selection is still a change, as it deletes the selection.
    if (text.isEmpty() && removed == 0)
        return std::nullopt;
    return PosTextEditChange{range.first, range.second, text, range.first + int(text.size())};
}

std::optional<PosTextEditChange> posKeyboardBackspaceChange(const PosTextEditState &state)
{
    // Unlike inserting, backspace has no fallback position: without a valid selection it does
    // nothing.
    const auto range = keyboardEditRange(state);
    if (!range)
        return std::nullopt;
    if (range->first != range->second)
        return PosTextEditChange{range->first, range->second, QString(), range->first};
    const int caret = range->first;
    if (caret <= 0)
        return std::nullopt;
    // Starts as the one unit before the caret and widens to a whole pair. For one letter followed
    // by a pair, caret 3 gives [1, 3), so no lone half is left behind.
    int from = caret - 1;
    int to = caret;
    if (from > 0 && state.text.at(from).isLowSurrogate() && state.text.at(from - 1).isHighSurrogate())
        --from;
    // A caret between the two halves of a pair (a state made by code) takes the whole pair too.
    else if (state.text.at(from).isHighSurrogate() && to < state.text.size() && state.text.at(to).isLowSurrogate())
        ++to;
    return PosTextEditChange{from, to, QString(), from};
}

PosTextEditState posKeyboardInsertText(const PosTextEditState &state, const QString &text, int maxLength)
{
    return keyboardApply(state, posKeyboardInsertChange(state, text, maxLength));
}

PosTextEditState posKeyboardBackspace(const PosTextEditState &state)
{
    return keyboardApply(state, posKeyboardBackspaceChange(state));
}

PosTextEditState posTextEditState(const QLineEdit *edit)
{
    if (edit->hasSelectedText())
        return {edit->text(), edit->selectionStart(), edit->selectionEnd()};
    // selectionStart() is -1 when nothing is selected. The caret serves as both ends instead, or a
    // key would append to the text rather than insert at the caret.
    return {edit->text(), edit->cursorPosition(), edit->cursorPosition()};
}

PosTextEditState posTextEditState(const QPlainTextEdit *edit)
{
    const QTextCursor cursor = edit->textCursor();
    return {edit->toPlainText(), cursor.selectionStart(), cursor.selectionEnd()};
}

namespace {

void keyboardApplyTo(QLineEdit *edit, const PosTextEditChange &change)
{
    // Selects the units to be replaced; with from equal to to, it only moves the caret there.
    edit->setSelection(change.from, change.to - change.from);
    // The editor leaves the caret after the new text itself. Not set again here: a listener may
    // have rewritten the text (grouping, a validator) and put the caret after the same digit.
    if (change.text.isEmpty())
        edit->del();
    else
        edit->insert(change.text);
}

void keyboardApplyTo(QPlainTextEdit *edit, const PosTextEditChange &change)
{
    // This is a copy of the editor's cursor. Its edits reach the document directly, but the
    // visible caret moves only with setTextCursor().
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(change.from);
    cursor.setPosition(change.to, QTextCursor::KeepAnchor);
    if (change.text.isEmpty())
        cursor.removeSelectedText();
    else
        cursor.insertText(change.text);
    cursor.setPosition(change.caret);
    edit->setTextCursor(cursor);
}

int keyboardMaxLength(const QPlainTextEdit *edit)
{
    if (const auto *limited = qobject_cast<const PosPlainTextEdit *>(edit))
        return limited->maxLength();
    // Negative means no limit to posKeyboardInsertChange().
    return -1;
}

} // namespace

void posKeyboardInsertText(QLineEdit *edit, const QString &text)
{
    // The limit is checked before the editor sees the text, so a long insert is dropped whole; the
    // line edit by itself would keep the part that fits.
    if (const auto change = posKeyboardInsertChange(posTextEditState(edit), text, edit->maxLength()))
        keyboardApplyTo(edit, *change);
}

void posKeyboardInsertText(QPlainTextEdit *edit, const QString &text)
{
    if (const auto change = posKeyboardInsertChange(posTextEditState(edit), text, keyboardMaxLength(edit)))
        keyboardApplyTo(edit, *change);
}

void posKeyboardBackspace(QLineEdit *edit)
{
    if (const auto change = posKeyboardBackspaceChange(posTextEditState(edit)))
        keyboardApplyTo(edit, *change);
}

void posKeyboardBackspace(QPlainTextEdit *edit)
{
    if (const auto change = posKeyboardBackspaceChange(posTextEditState(edit)))
        keyboardApplyTo(edit, *change);
}

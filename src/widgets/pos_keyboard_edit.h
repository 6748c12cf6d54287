#pragma once

#include <QString>

#include <optional>

class QLineEdit;
class QPlainTextEdit;

// A text with its selection, counted in UTF-16 units as Qt's editors count. A negative end means
// that there is no valid selection.
struct PosTextEditState
{
    QString text;
    int selectionStart = -1;
    int selectionEnd = -1;

    bool operator==(const PosTextEditState &) const = default;
};

// One change of a text: the units [from, to) are replaced by `text`, then the caret stands at
// `caret` with nothing selected.
struct PosTextEditChange
{
    int from = 0;
    int to = 0;
    QString text;
    int caret = 0;
};

// How every host of an on-screen keyboard applies a key. Inserting replaces the selection and puts
// the caret after the new text; with no valid selection the text is appended. An insert that would
// make the text longer than `maxLength` (when it is not negative) is dropped whole. Backspace
// deletes the selection, or the one character before the caret: a character beyond the Basic
// Multilingual Plane is a surrogate pair and goes as a whole.
std::optional<PosTextEditChange> posKeyboardInsertChange(const PosTextEditState &state, const QString &text,
                                                         int maxLength = -1);
std::optional<PosTextEditChange> posKeyboardBackspaceChange(const PosTextEditState &state);

PosTextEditState posKeyboardInsertText(const PosTextEditState &state, const QString &text, int maxLength = -1);
PosTextEditState posKeyboardBackspace(const PosTextEditState &state);

// The same on Qt's editors, through their own editing calls (so undo keeps working and no key
// event is made up). The line edit's maxLength holds; a PosPlainTextEdit's too.
void posKeyboardInsertText(QLineEdit *edit, const QString &text);
void posKeyboardInsertText(QPlainTextEdit *edit, const QString &text);
void posKeyboardBackspace(QLineEdit *edit);
void posKeyboardBackspace(QPlainTextEdit *edit);

// The editor's text and selection as a state.
PosTextEditState posTextEditState(const QLineEdit *edit);
PosTextEditState posTextEditState(const QPlainTextEdit *edit);

#pragma once

#include <QPlainTextEdit>

// A multi-line plain-text editor with a maximum length (in UTF-16 units, as QLineEdit counts),
// which Qt's own lacks. It holds for typed keys (a key that would pass it is dropped), for paste,
// drop and input-method text (cut to what still fits, never inside a surrogate pair) and for the
// on-screen keyboard (posKeyboardInsertText).
class PosPlainTextEdit : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit PosPlainTextEdit(QWidget *parent = nullptr);

    // Negative: no limit.
    int maxLength() const { return m_maxLength; }
    void setMaxLength(int maxLength) { m_maxLength = maxLength; }

    // The part of `text` that fits in place of the current selection.
    QString fitting(const QString &text) const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    int room() const;

    int m_maxLength = -1;
};

#pragma once

#include "widgets/pos_on_screen_keyboard.h"

#include <QObject>
#include <QPointer>

class QLineEdit;
class QPlainTextEdit;

// The host side of a text keyboard panel, shared by every field that brings one (the text field
// with keyboard, the login form): it keeps the layout (Latin first) and the shift state and
// applies each key to the current target. Shift is released after each character key and by a
// layout switch; only the Latin layout has shift.
class PosKeyboardHost : public QObject
{
    Q_OBJECT

public:
    explicit PosKeyboardHost(PosOnScreenKeyboard *panel, QObject *parent = nullptr);

    // The editor the keys go to; none drops them.
    void setTarget(QLineEdit *edit);
    void setTarget(QPlainTextEdit *edit);

    PosOnScreenKeyboardLayout layout() const { return m_layout; }
    bool shiftActive() const { return m_shiftActive; }

    void key(const QString &text);
    void backspace();
    void toggleShift();
    void toggleLayout();

signals:
    // The target's text was changed by a key.
    void edited();

private:
    void show();

    QPointer<PosOnScreenKeyboard> m_panel;
    QPointer<QLineEdit> m_line;
    QPointer<QPlainTextEdit> m_plain;
    PosOnScreenKeyboardLayout m_layout = PosOnScreenKeyboardLayout::latin;
    bool m_shiftActive = false;
};

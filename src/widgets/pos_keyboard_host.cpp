/*
 * Connects an on-screen keyboard panel to one text editor at a time and owns the shift and layout
 * state the panel displays. Panel signals edit the target through the posKeyboard functions or
 * change that state, and show() pushes the state back to the panel.
 */
#include "widgets/pos_keyboard_host.h"

#include "widgets/pos_keyboard_edit.h"

#include <QLineEdit>
#include <QPlainTextEdit>

PosKeyboardHost::PosKeyboardHost(PosOnScreenKeyboard *panel, QObject *parent)
    : QObject(parent)
    , m_panel(panel)
{
    connect(panel, &PosOnScreenKeyboard::keyPressed, this, &PosKeyboardHost::key);
    connect(panel, &PosOnScreenKeyboard::backspacePressed, this, &PosKeyboardHost::backspace);
    connect(panel, &PosOnScreenKeyboard::shiftPressed, this, &PosKeyboardHost::toggleShift);
    connect(panel, &PosOnScreenKeyboard::toggleLayoutRequested, this, &PosKeyboardHost::toggleLayout);
    panel->setShiftAvailable(true);
    // Brings the panel in line with the initial state before any key is pressed.
    show();
}

void PosKeyboardHost::setTarget(QLineEdit *edit)
{
    // At most one target is set, so each setter clears the other.
    m_line = edit;
    m_plain = nullptr;
}

void PosKeyboardHost::setTarget(QPlainTextEdit *edit)
{
    m_plain = edit;
    m_line = nullptr;
}

void PosKeyboardHost::key(const QString &text)
{
    if (m_line)
        posKeyboardInsertText(m_line, text);
    else if (m_plain)
        posKeyboardInsertText(m_plain, text);
    // Shift lasts for a single key.
    if (m_shiftActive) {
        m_shiftActive = false;
        show();
    }
    // Emitted even when there is no target or the insert was refused.
    emit edited();
}

void PosKeyboardHost::backspace()
{
    if (m_line)
        posKeyboardBackspace(m_line);
    else if (m_plain)
        posKeyboardBackspace(m_plain);
    emit edited();
}

void PosKeyboardHost::toggleShift()
{
    // Shift applies to the latin layout only, so switching layouts also clears it.
    if (m_layout != PosOnScreenKeyboardLayout::latin)
        return;
    m_shiftActive = !m_shiftActive;
    show();
}

void PosKeyboardHost::toggleLayout()
{
    m_layout = m_layout == PosOnScreenKeyboardLayout::latin ? PosOnScreenKeyboardLayout::arabic
                                                           : PosOnScreenKeyboardLayout::latin;
    m_shiftActive = false;
    show();
}

void PosKeyboardHost::show()
{
    if (!m_panel)
        return;
    m_panel->setKeyboardLayout(m_layout);
    m_panel->setShiftActive(m_shiftActive);
}

#include "moc_pos_keyboard_host.cpp"

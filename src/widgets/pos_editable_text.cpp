/*
 * Keeps one string and announces a change only when the new text differs, which stops echoes
 * between owner and field.
 */
#include "widgets/pos_editable_text.h"

PosEditableText::PosEditableText(const QString &text, QObject *parent)
    : QObject(parent)
    , m_text(text)
{
}

void PosEditableText::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged(m_text);
}

#include "moc_pos_editable_text.cpp"

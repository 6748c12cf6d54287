/*
 * Latches two events: each flag is set before its signal goes out, and repeats emit nothing.
 */
#include "platform/pos_print_window_watch.h"

void PosPrintWindowWatch::withdraw()
{
    if (m_withdrawn)
        return;
    m_withdrawn = true;
    emit withdrawn();
}

void PosPrintWindowWatch::noteOpened()
{
    if (m_opened)
        return;
    m_opened = true;
    emit opened();
}

#include "moc_pos_print_window_watch.cpp"

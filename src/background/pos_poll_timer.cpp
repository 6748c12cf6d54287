/*
 * Wraps a single-shot QTimer and passes its timeout on as the class's own signal; each further
 * round needs another start.
 */
#include "background/pos_poll_timer.h"

PosPollTimer::PosPollTimer(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &PosPollTimer::timeout);
}

void PosPollTimer::start(std::chrono::milliseconds interval)
{
    m_timer.start(interval);
}

void PosPollTimer::stop()
{
    m_timer.stop();
}

bool PosPollTimer::isActive() const
{
    return m_timer.isActive();
}

#include "moc_pos_poll_timer.cpp"

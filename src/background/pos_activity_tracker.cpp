/*
 * Derives idleness from the time of the last interaction and the number of open table-order
 * screens. Only tick switches it on; recordInteraction, which opening, closing and coming to the
 * front also call, switches it off at once. Both go through setIdle, so a repeated state emits
 * nothing.
 */
#include "background/pos_activity_tracker.h"

#include "platform/pos_steady_clock.h"

PosActivityTracker::PosActivityTracker(Clock clock, QObject *parent)
    : QObject(parent)
    , m_clock(std::move(clock))
{
    if (!m_clock)
        m_clock = &posSteadyMilliseconds;
    m_lastInteractionMs = m_clock();
}

PosActivityTracker &PosActivityTracker::instance()
{
    static auto *tracker = new PosActivityTracker;
    return *tracker;
}

void PosActivityTracker::recordInteraction()
{
    m_lastInteractionMs = m_clock();
    if (m_idle)
        setIdle(false);
}

void PosActivityTracker::tick()
{
    const bool idle = m_openTableScreens == 0 && m_clock() - m_lastInteractionMs >= idleAfterMs;
    if (idle != m_idle)
        setIdle(idle);
}

void PosActivityTracker::openTableOrderScreen()
{
    ++m_openTableScreens;
    recordInteraction();
}

void PosActivityTracker::closeTableOrderScreen()
{
    // A surplus close must not take the count below zero, where tick's test for zero would fail.
    if (m_openTableScreens > 0)
        --m_openTableScreens;
    recordInteraction();
    emit changed();
}

void PosActivityTracker::setForegroundScreen()
{
    if (m_foreground == appOrdersScreen)
        return;
    m_foreground = appOrdersScreen;
    recordInteraction();
    emit changed();
}

void PosActivityTracker::clearForegroundScreen()
{
    if (m_foreground != appOrdersScreen)
        return;
    m_foreground.clear();
    emit changed();
}

void PosActivityTracker::setIdle(bool idle)
{
    if (idle == m_idle)
        return;
    m_idle = idle;
    emit idleModeChanged(idle);
    emit changed();
}

#include "moc_pos_activity_tracker.cpp"

/*
 * Keeps one interval that each outcome rewrites. In recompute errors outrank idleness, and
 * idleness outranks the time since the last change.
 */
#include "background/pos_adaptive_poll_scheduler.h"

#include "platform/pos_steady_clock.h"

#include <algorithm>

PosAdaptivePollScheduler::PosAdaptivePollScheduler(Clock clock)
    : m_clock(std::move(clock))
{
    if (!m_clock)
        m_clock = &posSteadyMilliseconds;
}

void PosAdaptivePollScheduler::markChangeDetected()
{
    m_lastChangeMs = m_clock();
    m_unchangedPolls = 0;
    m_errors = 0;
    // Holds only until the next outcome: after that, recompute gives 1200 ms while the change is
    // under 30 seconds old and the terminal is in use.
    m_interval = std::chrono::milliseconds(m_idle ? 15000 : 400);
}

void PosAdaptivePollScheduler::markNoChange()
{
    ++m_unchangedPolls;
    recompute();
}

void PosAdaptivePollScheduler::markError()
{
    // The count before this error is the number of doublings: the first error gives 5 << 0 = 5
    // seconds, the third 5 << 2 = 20.
    const int before = m_errors;
    ++m_errors;
    m_interval = errorBackOff(before);
}

void PosAdaptivePollScheduler::resetErrors()
{
    m_errors = 0;
    recompute();
}

void PosAdaptivePollScheduler::setIdleMode(bool idle)
{
    m_idle = idle;
    recompute();
}

void PosAdaptivePollScheduler::recompute()
{
    if (m_errors >= 1)
        m_interval = errorBackOff(m_errors - 1);
    else if (m_idle)
        m_interval = std::chrono::seconds(30);
    else if (m_lastChangeMs && m_clock() - *m_lastChangeMs < 30'000)
        m_interval = std::chrono::milliseconds(1200);
    else
        m_interval = std::chrono::seconds(m_unchangedPolls < 3 ? 10 : 15);
}

std::chrono::milliseconds PosAdaptivePollScheduler::errorBackOff(int doublings)
{
    // 5, 10, 20, then 30 seconds for ever (the shift stops before it could overflow).
    const qint64 seconds = std::min<qint64>(qint64(5) << std::min(doublings, 4), 30);
    return std::chrono::seconds(seconds);
}

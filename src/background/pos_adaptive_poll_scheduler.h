#pragma once

#include <QtGlobal>

#include <chrono>
#include <functional>
#include <optional>

// Turns the outcome of each poll into a suggested interval: short after a change, longer while
// nothing changes, long while idle, and a doubling back-off after errors.
class PosAdaptivePollScheduler
{
public:
    // Milliseconds of a steady clock.
    using Clock = std::function<qint64()>;

    explicit PosAdaptivePollScheduler(Clock clock = {});

    void markChangeDetected();
    void markNoChange();
    void markError();
    void resetErrors();
    void setIdleMode(bool idle);

    std::chrono::milliseconds interval() const { return m_interval; }
    bool isIdleMode() const { return m_idle; }
    int consecutiveErrors() const { return m_errors; }

private:
    void recompute();
    static std::chrono::milliseconds errorBackOff(int doublings);

    Clock m_clock;
    std::chrono::milliseconds m_interval{1200};
    std::optional<qint64> m_lastChangeMs;
    int m_unchangedPolls = 0;
    int m_errors = 0;
    bool m_idle = false;
};

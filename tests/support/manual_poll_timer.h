#pragma once

#include "background/pos_poll_timer.h"

#include <QList>

#include <chrono>

// A poll timer that the test fires by hand; it remembers every interval it was started with.
// Header only (it adds no signal of its own), for the suites that link the background layer.
class ManualPollTimer : public PosPollTimer
{
public:
    void start(std::chrono::milliseconds interval) override
    {
        intervals.append(qint64(interval.count()));
        m_active = true;
    }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }
    // Fires as the real timer would: a one-shot, inactive once it has fired; false (and nothing
    // fired) when it was not running.
    bool fire()
    {
        if (!m_active)
            return false;
        m_active = false;
        emit timeout();
        return true;
    }

    // In milliseconds, oldest first.
    QList<qint64> intervals;

private:
    bool m_active = false;
};

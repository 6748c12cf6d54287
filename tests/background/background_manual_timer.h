#pragma once

#include "background/pos_poll_timer.h"

#include <QList>

#include <chrono>

// A poll timer that the test fires by hand; it remembers every interval it was started with.
class BackgroundManualTimer : public PosPollTimer
{
    Q_OBJECT

public:
    void start(std::chrono::milliseconds interval) override
    {
        intervals.append(qint64(interval.count()));
        m_active = true;
    }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }
    // Fires as the real timer would; false when it was not running.
    bool fire()
    {
        if (!m_active)
            return false;
        m_active = false;
        emit timeout();
        return true;
    }

    QList<qint64> intervals;

private:
    bool m_active = false;
};

#pragma once

#include "offline/pos_offline_context.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>

// The offline context's one-shot wakes, fired by hand instead of by a timer. Header only, for the
// suites that link the offline layer.
class ManualWakes
{
public:
    PosOfflineContext::WakeFunction function()
    {
        return [this](std::chrono::milliseconds wait, std::function<void()> run) {
            auto handle = std::make_unique<QObject>();
            m_wakes.append({wait, std::move(run), handle.get()});
            return handle;
        };
    }

    // The waits of the wakes still armed (not fired, their handle alive), oldest first.
    QList<std::chrono::milliseconds> armed() const
    {
        QList<std::chrono::milliseconds> waits;
        for (const Wake &w : m_wakes)
            if (w.handle)
                waits.append(w.wait);
        return waits;
    }

    // Fires every wake still armed, as their timers would; the number fired.
    int fire()
    {
        return fireIf([](std::chrono::milliseconds) { return true; });
    }
    // The same for the wakes whose wait `chosen` picks.
    int fireIf(const std::function<bool(std::chrono::milliseconds wait)> &chosen)
    {
        QList<Wake> due;
        for (qsizetype i = 0; i < m_wakes.size();) {
            if (chosen(m_wakes.at(i).wait))
                due.append(m_wakes.takeAt(i));
            else
                ++i;
        }
        int fired = 0;
        for (const Wake &w : due) {
            if (!w.handle)
                continue;
            ++fired;
            w.run();
        }
        return fired;
    }

private:
    struct Wake
    {
        std::chrono::milliseconds wait;
        std::function<void()> run;
        QPointer<QObject> handle;
    };
    QList<Wake> m_wakes;
};

#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class PosOfflineContext;

// When the refused changes that are to be tried again are due: each one's back-off counts from
// its refusal, and a single one-shot timer wakes the owner when the earliest ends, whether or not
// anything else happens meanwhile. Each back-off wakes it once. UI thread only.
class PosRetrySchedule
{
public:
    PosRetrySchedule(std::shared_ptr<PosOfflineContext> context, std::function<void()> onDue);
    ~PosRetrySchedule();

    // The change `id` was refused and is tried again `backoff` from now.
    void refused(const QString &id, std::chrono::milliseconds backoff);
    // What is left of its back-off now; none when its refusal was not met here (by the other
    // process, or before a restart).
    std::optional<std::chrono::milliseconds> remaining(const QString &id) const;
    // The ids whose back-off has not ended yet.
    QSet<QString> waiting() const;
    // Sent again, or settled for good: no longer waited for.
    void forget(const QString &id);
    // No wake from now on.
    void stop();
    // A back-off end is still to wake the owner.
    bool isArmed() const { return bool(m_wake); }

private:
    void arm();
    void woken();

    std::shared_ptr<PosOfflineContext> m_context;
    std::function<void()> m_onDue;
    QHash<QString, qint64> m_due;  // by id: the clock's milliseconds at the end of its back-off
    QSet<QString> m_toWake;        // the ones whose end has not woken the owner yet
    std::unique_ptr<QObject> m_wake;
    bool m_stopped = false;
};

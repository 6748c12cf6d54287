/*
 * Holds two facts for a refused id: when its back-off ends, and whether that end has still to wake
 * the owner. A refusal records both and re-arms the one timer for the earliest end. The wake drops
 * the ended ids, arms for the rest, then calls the owner. End times stay readable after the wake,
 * until forget().
 */
#include "offline/pos_retry_schedule.h"

#include "offline/pos_offline_context.h"

#include <algorithm>
#include <limits>

PosRetrySchedule::PosRetrySchedule(std::shared_ptr<PosOfflineContext> context, std::function<void()> onDue)
    : m_context(std::move(context))
    , m_onDue(std::move(onDue))
{
}

PosRetrySchedule::~PosRetrySchedule() = default;

void PosRetrySchedule::refused(const QString &id, std::chrono::milliseconds backoff)
{
    m_due.insert(id, m_context->clockMs() + backoff.count());
    m_toWake.insert(id);
    arm();
}

std::optional<std::chrono::milliseconds> PosRetrySchedule::remaining(const QString &id) const
{
    const auto due = m_due.constFind(id);
    if (due == m_due.constEnd())
        return std::nullopt;
    // Zero means the back-off has ended, unlike none.
    return std::chrono::milliseconds(std::max<qint64>(0, *due - m_context->clockMs()));
}

QSet<QString> PosRetrySchedule::waiting() const
{
    QSet<QString> ids;
    const qint64 now = m_context->clockMs();
    for (auto it = m_due.cbegin(); it != m_due.cend(); ++it)
        if (*it > now)
            ids.insert(it.key());
    return ids;
}

void PosRetrySchedule::forget(const QString &id)
{
    m_due.remove(id);
    if (m_toWake.remove(id))
        arm();
}

void PosRetrySchedule::stop()
{
    // Stays set: a later refusal is recorded but arms nothing.
    m_stopped = true;
    m_wake.reset();
}

void PosRetrySchedule::arm()
{
    m_wake.reset();
    if (m_stopped || m_toWake.isEmpty())
        return;
    qint64 earliest = std::numeric_limits<qint64>::max();
    // Each id here needs its entry in m_due: a missing one would read as 0 and wake at once.
    for (const QString &id : std::as_const(m_toWake))
        earliest = std::min(earliest, m_due.value(id));
    // Ends at 1500 and 4000 with the clock at 1200 wait 300.
    const std::chrono::milliseconds wait(std::max<qint64>(0, earliest - m_context->clockMs()));
    m_wake = m_context->wakeAfter(wait, [this] { woken(); });
}

void PosRetrySchedule::woken()
{
    // The handle is not destroyed inside its own wake: it goes with the next arm or stop.
    const qint64 now = m_context->clockMs();
    for (auto it = m_toWake.begin(); it != m_toWake.end();) {
        if (m_due.value(*it) <= now)
            it = m_toWake.erase(it);
        else
            ++it;
    }
    std::unique_ptr<QObject> fired = std::move(m_wake);
    arm();
    if (fired)
        fired.release()->deleteLater();
    // Called last, so the owner may call refused() or forget() from here.
    if (m_onDue)
        m_onDue();
}

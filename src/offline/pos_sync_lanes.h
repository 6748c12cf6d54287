#pragma once

#include "offline/pos_retry_schedule.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class PosOfflineContext;

// Where each table's lane of the queue stands for one sync worker: the lanes whose head cannot go
// now, why, and until when. A lane whose table does not read from the server waits for that
// table alone, is read again within 15 seconds while the server answers, and is told to the
// cashier (PosHeldTables) from its first failed read until it reads; a lane whose head the server
// refused waits out that change's back-off. When a read is due the owner is woken. Also the one
// back-off rule of the worker. UI thread only.
class PosSyncLanes
{
public:
    enum class Hold {
        unread,  // its table's read (before a change, or after one got no answer) failed
        backoff, // its head was refused before and waits to be tried again
    };
    static constexpr int jitterBoundMs = 500;
    // A table that does not read is read again at least this often.
    static constexpr std::chrono::milliseconds readAgainWithin{15000};

    PosSyncLanes(std::shared_ptr<PosOfflineContext> context, std::function<void()> onDue);

    // The wait before the try that follows `failures` failed ones: 2^failures seconds, at most
    // 300, plus a jitter of up to half a second.
    std::chrono::milliseconds backoff(int failures) const;

    // The table did not read: its lane waits for its next read, and is told.
    void readFailed(const QString &table);
    // The table read, or its failure was the server's: whatever of it waits goes now, and its next
    // failure starts afresh.
    void release(const QString &table);
    // The lanes of `tables` wait `wait` from now for their head's back-off (whose end wakes the
    // owner by itself).
    void waitBackoff(const QSet<QString> &tables, std::chrono::milliseconds wait);
    // Lanes of tables with nothing queued any more hold nothing, and are not told.
    void keepOnly(const QSet<QString> &queuedTables);

    // The lanes whose hold has not ended: a pass leaves them, and the rows behind them, alone.
    QSet<QString> held() const;
    // The tables told as not reading.
    QSet<QString> unread() const;
    void stop();

private:
    void publish();

    std::shared_ptr<PosOfflineContext> m_context;
    PosRetrySchedule m_readAgain;       // by table: when a table that did not read is read again
    QHash<QString, int> m_reads;        // failed reads in a row, by table
    QHash<QString, qint64> m_backoffEnd; // by table: when its head's back-off ends (clock ms)
    QSet<QString> m_told;
};

#pragma once

#include <QObject>

// The receiver of one wait for a signal of a longer-lived object, kept in the waiting frame:
//     PosSignalWaiter waiter(lock, &PosPollLock::released);
//     co_await qCoro(&waiter, &PosSignalWaiter::fired);
// qCoro(sender, signal) alone queues its resumption on the sender, so a second emission queued
// before the first is delivered, or the waiting frame destroyed in between, resumes a frame that
// is gone. Queued on the waiter instead, the resumption goes with the frame that owns it.
class PosSignalWaiter : public QObject
{
    Q_OBJECT

public:
    template<typename Sender, typename Signal>
    PosSignalWaiter(const Sender *sender, Signal signal)
    {
        connect(sender, signal, this, &PosSignalWaiter::fired, Qt::DirectConnection);
    }

signals:
    void fired();
};

#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>

#include <coroutine>
#include <memory>

// One queued change of this process's sync pass on the wire at a time. The pass sends its lanes'
// heads in turn, and a head whose table must be read first is sent apart, so that a slow read holds
// its own table alone: both take their turn here right before the change itself goes out. UI thread
// only.
class PosSendGate : public QObject
{
    Q_OBJECT

public:
    using Turn = std::shared_ptr<void>;

    // Resolves when it is the caller's turn; the turn is given back when the last copy of it goes.
    // Fails with PosNetworkException::notTaken() while the gate is shut: nothing more goes out.
    QCoro::Task<Turn> enter();
    // Shut: the sender stopped, or left the foreground; waiting senders give up.
    void setOpen(bool open);
    bool isOpen() const { return m_open; }
    bool isBusy() const { return m_busy; }

private:
    // Resumes the waiting senders from the event loop, never inside the one that ended; each looks
    // again whether it is its turn.
    void wakeWaiting();

    bool m_busy = false;
    bool m_open = true;
    QList<std::coroutine_handle<>> m_waiting;
};

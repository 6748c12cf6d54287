#include "offline/pos_send_gate.h"

#include "core/pos_network_exception.h"

#include <QPointer>

namespace {

// Suspends its coroutine in the gate's list until wakeWaiting() resumes it: once for each wait,
// however often the gate is freed meanwhile.
struct GateWait
{
    QList<std::coroutine_handle<>> &waiting;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) { waiting.append(handle); }
    void await_resume() const noexcept {}
};

} // namespace

QCoro::Task<PosSendGate::Turn> PosSendGate::enter()
{
    QPointer<PosSendGate> self(this);
    while (m_open && m_busy) {
        co_await GateWait{m_waiting};
        if (!self)
            throw PosNetworkException::notTaken();
    }
    if (!m_open)
        throw PosNetworkException::notTaken();
    m_busy = true;
    // Never null: a turn tells by itself that it was given.
    co_return Turn(static_cast<void *>(this), [self](void *) {
        if (!self)
            return;
        self->m_busy = false;
        self->wakeWaiting();
    });
}

void PosSendGate::setOpen(bool open)
{
    m_open = open;
    if (!open)
        wakeWaiting();
}

void PosSendGate::wakeWaiting()
{
    QPointer<PosSendGate> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self)
                return;
            const QList<std::coroutine_handle<>> waiting = std::exchange(self->m_waiting, {});
            for (const std::coroutine_handle<> &handle : waiting)
                handle.resume();
        },
        Qt::QueuedConnection);
}

#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>
#include <type_traits>
#include <utility>

// A named lock for periodic work: while one poll or refresh of a kind runs, another of the same
// kind does not start at all (it is turned away, not queued). Process-wide, on the UI thread.
class PosPollLock : public QObject
{
    Q_OBJECT

public:
    explicit PosPollLock(QString name, QObject *parent = nullptr);

    static PosPollLock &appOrders();
    static PosPollLock &printQueue();
    static PosPollLock &floorPlan();

    const QString &name() const { return m_name; }
    bool isHeld() const { return m_held; }

    // Runs `action` (a callable giving a QCoro::Task) under the lock. Gives the action's result, or
    // none without running it when the lock is held; an action without a result gives whether it
    // ran. The lock is freed on every way out: the action ending, failing (the failure passes to
    // the caller afterwards), or this coroutine being destroyed while it waits for the action.
    template<typename Action>
    auto runExclusive(Action action) -> QCoro::Task<
        std::conditional_t<std::is_void_v<typename std::invoke_result_t<Action &>::value_type>, bool,
                           std::optional<typename std::invoke_result_t<Action &>::value_type>>>
    {
        using T = typename std::invoke_result_t<Action &>::value_type;
        if (!tryAcquire()) {
            if constexpr (std::is_void_v<T>)
                co_return false;
            else
                co_return std::nullopt;
        }
        const Hold hold(this);
        if constexpr (std::is_void_v<T>) {
            co_await action();
            co_return true;
        } else {
            T value = co_await action();
            co_return std::optional<T>(std::move(value));
        }
    }

    // Completes when the lock is free: at once when nothing holds it, else when the running action
    // has ended. For a caller that was turned away and wants to try again.
    QCoro::Task<void> waitUntilFree();

signals:
    // The running action ended and the lock is free again.
    void released();

private:
    // Frees the lock when the frame that took it ends, however it ends.
    class Hold
    {
    public:
        explicit Hold(PosPollLock *lock)
            : m_lock(lock)
        {
        }
        ~Hold()
        {
            if (m_lock)
                m_lock->releaseLock();
        }
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;

    private:
        QPointer<PosPollLock> m_lock;
    };

    bool tryAcquire();
    void releaseLock();
    void log(const QString &message) const;

    QString m_name;
    bool m_held = false;
};

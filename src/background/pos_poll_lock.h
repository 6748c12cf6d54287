#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <exception>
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
    // ran. The action's failure passes to the caller after the lock is freed.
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
        std::exception_ptr error;
        if constexpr (std::is_void_v<T>) {
            try {
                co_await action();
            } catch (...) {
                error = std::current_exception();
            }
            releaseLock();
            if (error)
                std::rethrow_exception(error);
            co_return true;
        } else {
            std::optional<T> result;
            try {
                result.emplace(co_await action());
            } catch (...) {
                error = std::current_exception();
            }
            releaseLock();
            if (error)
                std::rethrow_exception(error);
            co_return result;
        }
    }

    // Completes when the lock is free: at once when nothing holds it, else when the running action
    // has ended. For a caller that was turned away and wants to try again.
    QCoro::Task<void> waitUntilFree();

signals:
    // The running action ended and the lock is free again.
    void released();

private:
    bool tryAcquire();
    void releaseLock();
    void log(const QString &message) const;

    QString m_name;
    bool m_held = false;
};

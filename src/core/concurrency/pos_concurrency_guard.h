#pragma once

#include "core/concurrency/pos_concurrency_exception.h"
#include "core/json.h"

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

// In-process locks by scope ("table:12", "order:301", "settle:12"). An action runs while it holds
// its scope; other callers of the same scope poll until it is free and give up after a limit.
// Every take, release and give-up is recorded through the recorder (the event log in the program).
// Not re-entrant: an action that asks for its own scope waits for itself and gives up.
class PosConcurrencyGuard
{
public:
    // Records one event (type, scope, payload) and completes once it is recorded. The guard waits
    // for it, so an action starts only after its take is on record.
    using Recorder = std::function<QCoro::Task<void>(QString type, QString scope, Json payload)>;

    struct Timing
    {
        std::chrono::milliseconds pollInterval{50};
        std::chrono::milliseconds giveUpAfter{30000};
    };

    PosConcurrencyGuard();
    explicit PosConcurrencyGuard(Timing timing, Recorder recorder = {});

    // The process-wide guard. Its recorder is installed at start-up by the layer that owns the log.
    static PosConcurrencyGuard &instance();

    void setRecorder(Recorder recorder) { m_recorder = std::move(recorder); }
    const Timing &timing() const { return m_timing; }

    static QString tableScope(const QString &tableKey);
    static QString orderScope(qint64 orderId);
    static QString settleScope(const QString &key);

    // The owner holding the scope, or none.
    std::optional<QString> lockHolder(const QString &scope) const;

    // Runs `action` (a callable returning QCoro::Task<T>) under `scope` and returns its result.
    // Fails with the action's error, or with PosConcurrencyException when the wait ran out.
    template<typename Action>
    auto runExclusive(QString scope, QString owner, Action action)
        -> QCoro::Task<typename std::invoke_result_t<Action &>::value_type>
    {
        using T = typename std::invoke_result_t<Action &>::value_type;
        co_await acquire(scope, owner);
        std::exception_ptr error;
        if constexpr (std::is_void_v<T>) {
            try {
                co_await action();
            } catch (...) {
                error = std::current_exception();
            }
            co_await release(scope, owner);
            if (error)
                std::rethrow_exception(error);
        } else {
            std::optional<T> result;
            try {
                result.emplace(co_await action());
            } catch (...) {
                error = std::current_exception();
            }
            co_await release(scope, owner);
            if (error)
                std::rethrow_exception(error);
            co_return std::move(*result);
        }
    }

private:
    QCoro::Task<void> acquire(QString scope, QString owner);
    QCoro::Task<void> release(QString scope, QString owner);
    QCoro::Task<void> record(QString type, QString scope, Json payload);

    Timing m_timing;
    Recorder m_recorder;
    QHash<QString, QString> m_holders; // scope -> owner, present exactly while an action runs
};

#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

// Calls that may block for long (a spooler that does not answer, a driver that stalls) run on a
// few threads of their own, never on the UI thread. The awaiting coroutine resumes on its own
// thread with the result, or with the exception the call raised, unchanged.
namespace PosBlockingCall {

// Process-wide and never destroyed: a call stuck in a driver must not hold up the end of the
// process.
QThreadPool *pool();

// Callers return the task rather than await it inside a coroutine of their own where they can.
// Without a pool, the calls' own threads.
template<typename R>
QCoro::Task<R> run(QThreadPool *threads, std::function<R()> work)
{
    struct Outcome
    {
        std::optional<std::conditional_t<std::is_void_v<R>, bool, R>> value;
        std::exception_ptr error;
    };
    // The future is made before the await: GCC 12 mishandles temporaries inside a co_await.
    QFuture<Outcome> future = QtConcurrent::run(threads, [work = std::move(work)]() -> Outcome {
        Outcome o;
        try {
            if constexpr (std::is_void_v<R>) {
                work();
                o.value.emplace(true);
            } else {
                o.value.emplace(work());
            }
        } catch (...) {
            o.error = std::current_exception();
        }
        return o;
    });
    Outcome outcome = co_await future;
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    if constexpr (!std::is_void_v<R>)
        co_return std::move(*outcome.value);
}

template<typename R>
QCoro::Task<R> run(std::function<R()> work)
{
    return run<R>(pool(), std::move(work));
}

} // namespace PosBlockingCall

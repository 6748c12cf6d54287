#pragma once

#include "offline/pos_database_connection.h"

#include <QCoroTask>
#include <QObject>
#include <QThread>

#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>

class QNetworkAccessManager;

// The thread that owns a database connection. Jobs run there one at a time, in the order they
// were queued; the awaiting coroutine is resumed on the thread that created the worker. The
// thread runs an event loop, so that a job may start asynchronous work of that thread (a request
// of its own network manager, then a commit on its answer) whose later steps run between jobs;
// jobs queued together are run by one wake-up.
class PosDatabaseWorker : public std::enable_shared_from_this<PosDatabaseWorker>
{
public:
    explicit PosDatabaseWorker(std::unique_ptr<PosDatabaseConnection> connection);
    // Runs the jobs already queued, closes the connection and ends the thread.
    ~PosDatabaseWorker();

    PosDatabaseWorker(const PosDatabaseWorker &) = delete;
    PosDatabaseWorker &operator=(const PosDatabaseWorker &) = delete;

    void post(std::function<void(PosDatabaseConnection &)> job);
    // Runs the jobs already queued, closes the connection and ends the thread; blocks until done.
    // Jobs queued later never run. Safe to call more than once.
    void shutdown();
    QObject *resumeContext() { return &m_resumeContext; }
    // The network manager of the worker's thread, made on first use; only on that thread. Its
    // running requests are aborted when the worker shuts down.
    QNetworkAccessManager &threadNetwork();

    // The asynchronous work an AsyncCall runs on the worker thread.
    template<typename R>
    using AsyncWork = std::function<QCoro::Task<R>(PosDatabaseConnection &, QNetworkAccessManager &)>;

    // What a call hands back from the worker thread: the result or the exception of its work,
    // and the coroutine to resume with it on the thread that created the worker.
    template<typename R>
    struct CallState
    {
        struct Empty
        {
        };
        std::coroutine_handle<> handle;
        std::optional<std::conditional_t<std::is_void_v<R>, Empty, R>> value;
        std::exception_ptr error;

        static void resumeOn(std::shared_ptr<CallState> state, QObject *context)
        {
            QMetaObject::invokeMethod(context, [state] { state->handle.resume(); }, Qt::QueuedConnection);
        }
        R take()
        {
            if (error)
                std::rethrow_exception(error);
            if constexpr (!std::is_void_v<R>)
                return std::move(*value);
        }
    };

    // co_await worker->call<R>(work): runs `work` on the worker thread and gives its result or
    // rethrows its exception in the awaiting coroutine.
    template<typename R>
    class Call
    {
    public:
        Call(std::shared_ptr<PosDatabaseWorker> worker, std::function<R(PosDatabaseConnection &)> work)
            : m_worker(std::move(worker))
            , m_work(std::move(work))
            , m_state(std::make_shared<State>())
        {
        }

        bool await_ready() const noexcept { return false; }

        void await_suspend(std::coroutine_handle<> handle)
        {
            m_state->handle = handle;
            // The worker, and so this context, lives while the call does.
            QObject *context = m_worker->resumeContext();
            m_worker->post([state = m_state, work = std::move(m_work), context](PosDatabaseConnection &connection) {
                try {
                    if constexpr (std::is_void_v<R>) {
                        work(connection);
                    } else {
                        state->value.emplace(work(connection));
                    }
                } catch (...) {
                    state->error = std::current_exception();
                }
                State::resumeOn(state, context);
            });
        }

        R await_resume() { return m_state->take(); }

    private:
        using State = CallState<R>;

        std::shared_ptr<PosDatabaseWorker> m_worker;
        std::function<R(PosDatabaseConnection &)> m_work;
        std::shared_ptr<State> m_state;
    };

    template<typename R>
    Call<R> call(std::function<R(PosDatabaseConnection &)> work)
    {
        return Call<R>(shared_from_this(), std::move(work));
    }

    // co_await worker->callAsync<R>(work): starts the coroutine `work` on the worker thread, in
    // turn with the jobs; its pauses let other jobs run. Its result or exception reaches the
    // awaiting coroutine when it ends.
    template<typename R>
    class AsyncCall
    {
    public:
        AsyncCall(std::shared_ptr<PosDatabaseWorker> worker, AsyncWork<R> work)
            : m_worker(std::move(worker))
            , m_work(std::move(work))
            , m_state(std::make_shared<State>())
        {
        }

        bool await_ready() const noexcept { return false; }

        void await_suspend(std::coroutine_handle<> handle)
        {
            m_state->handle = handle;
            QObject *context = m_worker->resumeContext();
            PosDatabaseWorker *worker = m_worker.get();
            m_worker->post([state = m_state, work = std::move(m_work), context, worker](PosDatabaseConnection &connection) {
                runThere(state, work, connection, worker->threadNetwork(), context);
            });
        }

        R await_resume() { return m_state->take(); }

    private:
        using State = CallState<R>;

        // Started on the worker thread and left to run there; a dropped QCoro task finishes on its own.
        static QCoro::Task<void> runThere(std::shared_ptr<State> state, AsyncWork<R> work, PosDatabaseConnection &connection,
                                          QNetworkAccessManager &network, QObject *context)
        {
            try {
                if constexpr (std::is_void_v<R>) {
                    co_await work(connection, network);
                } else {
                    state->value.emplace(co_await work(connection, network));
                }
            } catch (...) {
                state->error = std::current_exception();
            }
            State::resumeOn(state, context);
        }

        std::shared_ptr<PosDatabaseWorker> m_worker;
        AsyncWork<R> m_work;
        std::shared_ptr<State> m_state;
    };

    template<typename R>
    AsyncCall<R> callAsync(AsyncWork<R> work)
    {
        return AsyncCall<R>(shared_from_this(), std::move(work));
    }

private:
    void runJobs();
    void stopOnThread();

    std::unique_ptr<QThread> m_thread;
    QObject m_resumeContext;
    QObject m_threadContext; // lives on m_thread: posted jobs and the stop are delivered to it
    std::unique_ptr<PosDatabaseConnection> m_connection; // touched only on m_thread
    std::unique_ptr<QNetworkAccessManager> m_network;   // touched only on m_thread
    std::mutex m_mutex;
    std::deque<std::function<void(PosDatabaseConnection &)>> m_jobs;
    bool m_wakePosted = false; // a runJobs() is posted to the thread and has not found the queue empty yet
    bool m_stopping = false;
};

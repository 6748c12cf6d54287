#pragma once

#include <QCoroTask>

#include <exception>
#include <functional>
#include <optional>

namespace PosAsyncTest {
// QCoro::waitFor never returns when the task fails: the failure is caught here, inside a
// coroutine, so the loop always ends and the failure can be rethrown or returned.
template<typename T>
QCoro::Task<void> capture(QCoro::Task<T> task, std::optional<T> &result, std::exception_ptr &error)
{
    try {
        result.emplace(co_await task);
    } catch (...) {
        error = std::current_exception();
    }
}

inline QCoro::Task<void> capture(QCoro::Task<void> task, std::exception_ptr &error)
{
    try {
        co_await task;
    } catch (...) {
        error = std::current_exception();
    }
}
} // namespace PosAsyncTest

// Runs a task to its end from a test (tests may spin an event loop; product code never does).
// A failure of the task is rethrown.
template<typename T>
T runTask(QCoro::Task<T> &&task)
{
    std::optional<T> result;
    std::exception_ptr error;
    QCoro::waitFor(PosAsyncTest::capture(std::move(task), result, error));
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}

inline void runTask(QCoro::Task<void> &&task)
{
    std::exception_ptr error;
    QCoro::waitFor(PosAsyncTest::capture(std::move(task), error));
    if (error)
        std::rethrow_exception(error);
}

// Runs a task and gives the exception it ended with, or none.
template<typename T>
std::exception_ptr taskError(QCoro::Task<T> &&task)
{
    try {
        runTask(std::move(task));
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

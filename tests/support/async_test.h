#pragma once

#include <QCoroTask>

#include <exception>
#include <functional>

// Runs a task to its end from a test (tests may spin an event loop; product code never does).
template<typename T>
T runTask(QCoro::Task<T> &&task)
{
    return QCoro::waitFor(std::move(task));
}

inline void runTask(QCoro::Task<void> &&task)
{
    QCoro::waitFor(std::move(task));
}

// Runs a task and gives the exception it ended with, or none.
template<typename T>
std::exception_ptr taskError(QCoro::Task<T> &&task)
{
    try {
        QCoro::waitFor(std::move(task));
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

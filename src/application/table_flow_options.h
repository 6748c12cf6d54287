#pragma once

#include "application/table_flow_services.h"

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

class PosConcurrencyGuard;

// The clocks, waits and neighbours of one table's flow, so that tests of its 40-second and
// 80-millisecond rules run in milliseconds and record what reached the devices.
struct TableFlowOptions
{
    using Delay = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;

    // The table-session heartbeat; the first beat comes one period after the start.
    std::chrono::milliseconds heartbeatPeriod{40000};
    // A refused addition is tried again after 1, 2 and 3 steps.
    std::chrono::milliseconds addRetryStep{80};
    // The waits between attempts; null: a real timer.
    Delay delay;
    // Null: the process-wide lock guard.
    PosConcurrencyGuard *guard = nullptr;
    // Null: devices and printing that do nothing.
    std::shared_ptr<TableFlowServices> services;

    QCoro::Task<void> wait(std::chrono::milliseconds duration) const;
    PosConcurrencyGuard &lockGuard() const;
    std::shared_ptr<TableFlowServices> seams() const;
    // Runs a call of the services to its end while keeping them alive.
    static QCoro::Task<void> holding(std::shared_ptr<TableFlowServices> seams, QCoro::Task<void> call);
};

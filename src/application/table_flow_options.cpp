#include "application/table_flow_options.h"

#include "core/concurrency/pos_concurrency_guard.h"

#include <QCoroTimer>

QCoro::Task<void> TableFlowOptions::wait(std::chrono::milliseconds duration) const
{
    if (delay) {
        // A copy: the options may go while the wait runs.
        const Delay waitFor = delay;
        QCoro::Task<void> pause = waitFor(duration);
        co_await std::move(pause);
        co_return;
    }
    QCoro::Task<void> pause = QCoro::sleepFor(duration);
    co_await std::move(pause);
}

PosConcurrencyGuard &TableFlowOptions::lockGuard() const
{
    return guard ? *guard : PosConcurrencyGuard::instance();
}

std::shared_ptr<TableFlowServices> TableFlowOptions::seams() const
{
    static const auto doNothing = std::make_shared<TableFlowServices>();
    return services ? services : doNothing;
}

QCoro::Task<void> TableFlowOptions::holding(std::shared_ptr<TableFlowServices> seams, QCoro::Task<void> call)
{
    // The frame keeps `seams` until the call has ended.
    (void)seams;
    co_await std::move(call);
}

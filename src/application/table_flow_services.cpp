/*
 * Default device and printing services whose coroutines finish without suspending, so a flow given
 * no real ones runs straight on.
 */
#include "application/table_flow_services.h"

QCoro::Task<void> TableFlowServices::openCashDrawer(std::shared_ptr<PosApi>)
{
    co_return;
}

QCoro::Task<void> TableFlowServices::printDispatchJobs(PosTableOrderEntity)
{
    co_return;
}

QCoro::Task<void> TableFlowServices::printVoidJobs(PosTableOrderEntity)
{
    co_return;
}

QCoro::Task<bool> TableFlowServices::printReceiptSnapshot(JsonSnapshot)
{
    // True stands for handed over, so callers don't take it for a cancelled dialog.
    co_return true;
}

QCoro::Task<void> TableFlowServices::pollPrintQueueNow()
{
    co_return;
}

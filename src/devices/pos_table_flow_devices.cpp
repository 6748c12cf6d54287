/*
 * Connects the table flow's service interface to the concrete drawer, print and queue classes, one
 * forwarding call per operation. The methods are plain functions that return the callee's own
 * task, so completion and result reach the caller unchanged. Arguments are moved on, since the
 * parameters end with the call.
 */
#include "devices/pos_table_flow_devices.h"

#include "devices/pos_cash_drawer.h"
#include "domain/entities/pos_table_order_entity.h"
#include "printing/queue/pos_local_print_coordinator.h"
#include "printing/queue/pos_print_queue_poller.h"
#include "printing/receipt/pos_receipt_printer.h"

QCoro::Task<void> PosTableFlowDevices::openCashDrawer(std::shared_ptr<PosApi> api)
{
    return PosCashDrawer::open(std::move(api));
}

QCoro::Task<void> PosTableFlowDevices::printDispatchJobs(PosTableOrderEntity answer)
{
    return PosLocalPrintCoordinator::printDispatchJobs(std::move(answer));
}

QCoro::Task<void> PosTableFlowDevices::printVoidJobs(PosTableOrderEntity answer)
{
    return PosLocalPrintCoordinator::printVoidJobs(std::move(answer));
}

QCoro::Task<bool> PosTableFlowDevices::printReceiptSnapshot(JsonSnapshot receipt)
{
    return PosReceiptPrinter::printReceiptSnapshot(std::move(receipt));
}

QCoro::Task<void> PosTableFlowDevices::pollPrintQueueNow()
{
    return PosPrintQueuePoller::instance().pollNow();
}

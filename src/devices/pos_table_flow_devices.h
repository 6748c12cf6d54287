#pragma once

#include "application/table_flow_services.h"

// The per-table flow's devices and printing as the program runs them: the drawer pulse, the
// print-queue wake after a dispatch or a void, the receipt printed at the table and the poll after
// a settlement.
class PosTableFlowDevices : public TableFlowServices
{
public:
    QCoro::Task<void> openCashDrawer(std::shared_ptr<PosApi> api) override;
    QCoro::Task<void> printDispatchJobs(PosTableOrderEntity answer) override;
    QCoro::Task<void> printVoidJobs(PosTableOrderEntity answer) override;
    QCoro::Task<bool> printReceiptSnapshot(JsonSnapshot receipt) override;
    QCoro::Task<void> pollPrintQueueNow() override;
};

#pragma once

#include "core/json_snapshot.h"
#include "domain/entities/pos_table_order_entity.h"

#include <QCoroTask>

#include <memory>

class PosApi;

// What the per-table flow asks of the devices and printing: the cash-drawer pulse, the print
// wake-ups after a kitchen dispatch and a void, printing a receipt snapshot and an immediate poll
// of the server print queue. Each does nothing here; the program hands PosCoordinator the real
// ones, tests a recorder.
class TableFlowServices
{
public:
    virtual ~TableFlowServices() = default;

    // Sends the drawer pulse; its failure reaches the caller.
    virtual QCoro::Task<void> openCashDrawer(std::shared_ptr<PosApi> api);
    // Wakes the print-queue poller when the answer carries kitchen / void tickets and this
    // terminal prints them. Never fails on its own; nobody waits for it.
    virtual QCoro::Task<void> printDispatchJobs(PosTableOrderEntity answer);
    virtual QCoro::Task<void> printVoidJobs(PosTableOrderEntity answer);
    // Prints the server's receipt payload; completes once printing was handed over: true, or
    // false when the cashier cancelled the print dialog.
    virtual QCoro::Task<bool> printReceiptSnapshot(JsonSnapshot receipt);
    // Polls the server print queue at once while the poller runs.
    virtual QCoro::Task<void> pollPrintQueueNow();
};

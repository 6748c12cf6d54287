#pragma once

#include "application/table_flow_services.h"

// The per-table flow's devices: the drawer pulse through PosCashDrawer. The printing seams stay
// those of the base until the program hands over its own.
class PosTableFlowDevices : public TableFlowServices
{
public:
    QCoro::Task<void> openCashDrawer(std::shared_ptr<PosApi> api) override;
};

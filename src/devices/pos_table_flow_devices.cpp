#include "devices/pos_table_flow_devices.h"

#include "devices/pos_cash_drawer.h"

QCoro::Task<void> PosTableFlowDevices::openCashDrawer(std::shared_ptr<PosApi> api)
{
    return PosCashDrawer::open(std::move(api));
}

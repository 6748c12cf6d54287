// Minimal bodies until the order actions land: the drawer through the flow, failures silent when
// quiet; after a closed order the screen leaves.
#include "screens/table_order/table_order_screen.h"

#include "application/print_flow_handler.h"
#include "application/table_order_flow_bundle.h"

#include <QPointer>

QCoro::Task<void> TableOrderScreen::openCashDrawer(bool quiet)
{
    const std::shared_ptr<PrintFlowHandler> print = m_flow->print();
    try {
        QCoro::Task<void> open = print->openCashDrawer();
        co_await std::move(open);
    } catch (...) {
        if (!quiet)
            throw;
    }
}

QCoro::Task<void> TableOrderScreen::leaveOrResetAfterOrderClosed()
{
    QCoro::Task<void> leaving = leave();
    co_await std::move(leaving);
}

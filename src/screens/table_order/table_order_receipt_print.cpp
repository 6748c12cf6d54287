// The bill printed on this terminal from the table.
#include "screens/table_order/table_order_screen.h"

QCoro::Task<void> TableOrderScreen::printReceipt()
{
    co_return;
}

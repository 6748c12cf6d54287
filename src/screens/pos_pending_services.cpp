/*
 * Recognises customer display windows by their argument prefix, and refuses to run one.
 */
#include "screens/pos_pending_services.h"

#include <stdexcept>

bool PosPendingServices::isCustomerDisplayArguments(const QString &arguments)
{
    return arguments.startsWith(QLatin1String("customer_display"));
}

QCoro::Task<void> PosPendingServices::runCustomerDisplayWindow(PosWindowController *)
{
    throw std::runtime_error("the customer display is not part of this build");
    // Makes this function a coroutine: the exception is kept in the task and thrown where it is
    // awaited.
    co_return;
}

#include "screens/pos_pending_services.h"

#include "widgets/pos_window_controller.h"

#include <QDebug>
#include <QWidget>

#include <stdexcept>

QCoro::Task<std::optional<QString>> PosPendingServices::consumeHandoffToken()
{
    co_return std::nullopt;
}

void PosPendingServices::startPrintQueuePoller(std::shared_ptr<const PosRepositories>, bool)
{
}

void PosPendingServices::stopPrintQueuePoller()
{
}

bool PosPendingServices::printQueuePollerRunning()
{
    return false;
}

void PosPendingServices::installRealtimeConfigurator()
{
}

void PosPendingServices::stopRealtimeClient()
{
}

QCoro::Task<void> PosPendingServices::warmUpOrderAlert()
{
    co_return;
}

bool PosPendingServices::isCustomerDisplayArguments(const QString &arguments)
{
    return arguments.startsWith(QLatin1String("customer_display"));
}

QCoro::Task<void> PosPendingServices::runCustomerDisplayWindow(PosWindowController *)
{
    throw std::runtime_error("the customer display is not part of this build");
    co_return;
}

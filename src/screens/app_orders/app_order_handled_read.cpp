/*
 * Settles what became of an order action whose repeat the server refused. refusedRepeat()
 * recognises that refusal, then accepted() or rejected() reads the server's lists and looks the
 * order up by id. Nothing is cached, and a failed read reaches the awaiting caller as an
 * exception.
 */
#include "screens/app_orders/app_order_handled_read.h"

#include "core/pos_api_exception.h"
#include "data/pos_repositories.h"

namespace {

bool listsOrder(const QList<PosOrderSummaryEntity> &orders, qint64 orderId)
{
    for (const PosOrderSummaryEntity &order : orders)
        if (order.id() == orderId)
            return true;
    return false;
}

} // namespace

namespace AppOrderHandledRead {

bool refusedRepeat(const std::exception_ptr &failure)
{
    return PosApiException::refusedRepeat(failure, {409});
}

QCoro::Task<std::optional<PosOrderSummaryEntity>> accepted(std::shared_ptr<const PosRepositories> repositories,
                                                           qint64 orderId)
{
    const QList<PosOrderSummaryEntity> active = co_await repositories->useCases->queries.getActiveOrders.execute();
    for (const PosOrderSummaryEntity &order : active)
        if (order.id() == orderId)
            co_return order;
    co_return std::nullopt;
}

// The order of the reads matters: an order accepted between them has left the first list but is
// found in the second. Read the other way round, it could be missed in both and pass for rejected.
QCoro::Task<bool> rejected(std::shared_ptr<const PosRepositories> repositories, qint64 orderId)
{
    const QList<PosOrderSummaryEntity> pending = co_await repositories->useCases->queries.getPendingOrders.execute();
    if (listsOrder(pending, orderId))
        co_return false;
    const QList<PosOrderSummaryEntity> active = co_await repositories->useCases->queries.getActiveOrders.execute();
    co_return !listsOrder(active, orderId);
}

} // namespace AppOrderHandledRead

#pragma once

#include "domain/entities/pos_order_summary_entity.h"

#include <QCoroTask>

#include <exception>
#include <memory>
#include <optional>

class PosRepositories;

// An accept or a reject whose send got no answer goes once more; when the server had taken the
// first, the second is refused as already handled. That refusal is no answer to what the cashier
// asked: the order is read, and what the server holds is what is shown.
namespace AppOrderHandledRead {

// A second send of an order action refused as already handled (409).
bool refusedRepeat(const std::exception_ptr &failure);

// The order among those the server lists as accepted; none when it is not there.
QCoro::Task<std::optional<PosOrderSummaryEntity>> accepted(std::shared_ptr<const PosRepositories> repositories,
                                                           qint64 orderId);

// True when the server lists the order neither as waiting nor as accepted: it no longer waits, and
// nobody took it.
QCoro::Task<bool> rejected(std::shared_ptr<const PosRepositories> repositories, qint64 orderId);

} // namespace AppOrderHandledRead

#pragma once

#include "domain/view_models/pos_floor_view.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <exception>
#include <memory>
#include <optional>

class PosRepositories;

// A reopen whose send got no answer goes once more; when the server had taken the first, the
// second is refused because the order is no longer settled. That refusal is no answer to what the
// cashier asked: the order is looked up among the shift's open ones, and what the server holds is
// what is shown.
namespace ReopenedOrderRead {

// A second send of a reopen refused for the order's state (409 or 422).
bool refusedRepeat(const std::exception_ptr &failure);

struct Reopened
{
    // The table of the floors that holds the order, confirmed by a read of that table; none when
    // no table there does (a delivery order, or a table of another plan).
    std::optional<qint64> tableId;
    QString tableLabel;
};

// The order when the server lists it as open in this shift; none when it does not.
QCoro::Task<std::optional<Reopened>> find(std::shared_ptr<const PosRepositories> repositories,
                                          QList<PosFloorView> floors, qint64 orderId);

} // namespace ReopenedOrderRead

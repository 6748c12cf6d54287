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
// second is refused because the order is no longer settled, or its answer is lost too. Neither is an
// answer to what the cashier asked: the order is looked up among the shift's open ones, and what the
// server holds is what is shown.
namespace ReopenedOrderRead {

// The reopen ended without an answer of its own: none came, or its second send was refused for the
// order's state (409 or 422).
bool unanswered(const std::exception_ptr &failure);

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

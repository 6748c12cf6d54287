#pragma once

#include "core/json.h"
#include "offline/pos_local_database.h"

#include <QString>

#include <optional>
#include <stdexcept>

class PosDatabaseConnection;

// A queued settlement pays the order it was made for, never another one at its table. One made
// while its order had no server id yet (the order was begun while the server was out of reach)
// is bound to that order once the change queued before it that opened the order has reached the
// server and its answer named the order: its row then names the order, and so does every send of
// it. A change set aside (its answer lost, the table read back on an order nobody can attribute)
// binds nothing. One that still names no order is never sent.
namespace PosSettlementOrder {

// The order a stored settlement names; none when it names none, or none that reads (5.5).
std::optional<qint64> of(const Json &payload);
// Whether it names no order at all ("order_id" missing, null or 0): only such a settlement is
// bound. One whose id does not read keeps it, and is never sent.
bool namesNoOrder(const Json &payload);

// In the commit that marks the change `deliveredId` delivered (its version `deliveredSeq`, 0 when
// not known), when `left` holds the orders the server answered it with (or it was judged applied
// on): the settlements queued after it at the tables whose open order the change left, still open
// and naming no order, are written with that order's id. Their place in the queue stays.
void bindAfter(PosDatabaseConnection &c, const QString &deliveredId, qint64 deliveredSeq,
               const PosLocalDatabase::SnapshotChange &left);

} // namespace PosSettlementOrder

// A queued settlement that names no order: not sent, since the table's order may be another by
// now. It is set aside and the cashier told.
class PosSettlementWithoutOrder : public std::runtime_error
{
public:
    PosSettlementWithoutOrder()
        : std::runtime_error("a queued settlement names no order")
    {
    }
};

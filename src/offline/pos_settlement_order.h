#pragma once

#include "core/json.h"
#include "offline/pos_local_database.h"

#include <QString>

#include <optional>
#include <stdexcept>

class PosDatabaseConnection;

// A queued settlement pays the order it was made for, never another one at its table. One made
// while its order had no server id yet (the order was begun while the server was out of reach)
// is bound to the order of its own party: once the change right before it at its table has
// reached the server and its answer named the order (or it was judged applied on it), its row
// names that order, and so does every send of it. A later party's settlement at the same table
// waits for its own change before it. A change set aside (its answer lost, the table read back on
// an order nobody can attribute) binds nothing. One that still names no order is never sent.
namespace PosSettlementOrder {

// The order a stored settlement names; none when it names none, or none that reads (5.5).
std::optional<qint64> of(const Json &payload);
// Whether it names no order at all ("order_id" missing, null or 0): only such a settlement is
// bound. One whose id does not read keeps it, and is never sent.
bool namesNoOrder(const Json &payload);

// In the commit that marks the change `deliveredId` delivered (its version `deliveredSeq`, 0 when
// not known), when `left` holds the orders the server answered it with (or it was judged applied
// on): at each table whose open order the change left, the change next in the queue, when it is
// a settlement of that table still open and naming no order, is written with that order's id.
// Its place in the queue stays.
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

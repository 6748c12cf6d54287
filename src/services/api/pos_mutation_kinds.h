#pragma once

#include "core/json.h"
#include "core/pos_api_client.h"
#include "offline/pos_mutation_record.h"
#include "services/api/tables_api.h"

#include <QList>
#include <QString>

#include <optional>

// Each kind of queued table change, described once: the payload its write-ahead call stores and
// the request that sends it, live or replayed from the stored payload. The payload keys are the
// queue's format (rows already queued and the legacy import depend on them) and stay as they are;
// the tables a payload touches are PosMutationRecord's, the optimistic order the reconciler's.
namespace PosMutationKinds {

struct Change
{
    PosMutationType kind;
    Json payload;
    PosApiRequest request;
};

Change addItems(const QString &table, const Json &items, std::optional<qint64> version, std::optional<qint64> orderId);
Change updateOrder(const QString &table, std::optional<qint64> guestCount, std::optional<qint64> orderId, const std::optional<QString> &notes);
Change updateLine(const QString &table, qint64 lineId, std::optional<qint64> version, const std::optional<QString> &notes,
                  std::optional<double> qty);
Change transfer(const QString &from, const QString &to, const QList<qint64> &lineIds, std::optional<qint64> orderId);
// The payload never holds received dollars and euros; the request sends them only when asked
// (the direct twin, and the replay of a stored payload that has them).
Change settle(const TableSettleArgs &args, bool sendReceivedForeign = false);
Change dispatch(const QString &table, qint64 orderId);

// The read of the change's table (its "table", else "from_table") that stands in for an answer
// whose body was lost; one attempt.
PosApiRequest readBack(const Json &payload);
// The read that confirms a change found applied on its table: the target table of a transfer
// (none for other changes).
std::optional<PosApiRequest> confirmRead(const Json &payload);
// The request that sends a stored change again, rebuilt by the id, quantity and money rules that
// make a new change (TableOrderEngine). Fails with PosStoredChangeUnreadable when the row cannot
// make it as it was made (a kind this version does not know, a line edit without its line, added
// items or transferred lines that are there but not a list of objects or ids, an id, version or
// count that is not whole, a quantity or amount beyond what a till holds, or a value those rules
// refuse for a new change: item 202.5, order or line −5, quantity −5, a negative amount or
// version), and with PosSettlementWithoutOrder for a settlement that names no order.
PosApiRequest replayRequest(const PosMutationRecord &record);
// A stored settlement read back. Fails with PosJsonTypeError on an id that is not whole or an
// amount beyond what a till holds.
TableSettleArgs settleArgsOf(const Json &payload);

} // namespace PosMutationKinds

/*
 * Reads the order and its lines from the kept answer anew on each call.
 */
#include "models/pos_table_order_response.h"

std::optional<Json> PosTableOrderResponse::order() const
{
    if (const Json *order = m_answer.reader().object("order"))
        return *order;
    return std::nullopt;
}

QList<Json> PosTableOrderResponse::lines() const
{
    const Json *order = m_answer.reader().object("order");
    // The key alone decides: an order whose "lines" is null still takes precedence over the
    // answer's own list.
    if (order && order->contains("lines"))
        return PosJsonReader::strict(*order).objectList("lines");
    return m_answer.strictReader().objectList("lines");
}

/*
 * Reads the poll's fields from the kept answer anew on each call; the order list uses the strict
 * reader, which throws on a non-object element, while the other getters fall back to a default or
 * none.
 */
#include "models/pos_orders_poll_response.h"

QString PosOrdersPollResponse::kitchenSig() const
{
    return m_answer.reader().text("kitchen_sig", QString()).trimmed();
}

QList<Json> PosOrdersPollResponse::orders() const
{
    return m_answer.strictReader().objectList("orders");
}

std::optional<PosOrderSummary> PosOrdersPollResponse::latestOrder() const
{
    if (const Json *latest = m_answer.reader().object("latest"))
        return PosOrderSummary::fromJson(*latest);
    return std::nullopt;
}

qint64 PosOrdersPollResponse::pendingCount() const
{
    return m_answer.reader().withNumericText().wholeNumber("pending_count", 0);
}

bool PosOrdersPollResponse::hasNew() const
{
    return m_answer.reader().isTrue("has_new");
}

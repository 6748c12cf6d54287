#pragma once

#include "core/json.h"
#include "models/pos_order_summary.h"

#include <QList>

// The online-order list: only its orders are kept.
class PosOrdersListResponse
{
public:
    // "orders" as a list of objects (a non-object element is a PosJsonTypeError).
    static PosOrdersListResponse fromJson(const Json &answer);

    const QList<PosOrderSummary> &orders() const { return m_orders; }

private:
    QList<PosOrderSummary> m_orders;
};

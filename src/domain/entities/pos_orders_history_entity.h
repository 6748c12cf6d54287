/*
 * Pairs the order summaries with a JSON snapshot. Both are moved in at construction and then read
 * by const reference; the caller supplies a matching pair.
 */
#pragma once

#include "domain/entities/pos_order_summary_entity.h"

// The online-order history.
class PosOrdersHistoryEntity
{
public:
    PosOrdersHistoryEntity() = default;
    PosOrdersHistoryEntity(QList<PosOrderSummaryEntity> orders, JsonSnapshot snapshot)
        : m_orders(std::move(orders))
        , m_snapshot(std::move(snapshot))
    {
    }

    const QList<PosOrderSummaryEntity> &orders() const { return m_orders; }
    const JsonSnapshot &snapshot() const { return m_snapshot; }

private:
    QList<PosOrderSummaryEntity> m_orders;
    JsonSnapshot m_snapshot;
};

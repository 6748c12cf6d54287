/*
 * Holds the result of one poll as a plain value: the constructor moves its arguments in and the
 * getters only read. A default-built object says nothing is new, with a pending count of 0 and no
 * latest order.
 */
#pragma once

#include "domain/entities/pos_order_summary_entity.h"

#include <QString>

#include <optional>

// The online-order poll.
class PosOrdersPollEntity
{
public:
    PosOrdersPollEntity() = default;
    PosOrdersPollEntity(bool hasNew, qint64 pendingCount, std::optional<PosOrderSummaryEntity> latestOrder,
                        QString kitchenSig)
        : m_hasNew(hasNew)
        , m_pendingCount(pendingCount)
        , m_latestOrder(std::move(latestOrder))
        , m_kitchenSig(std::move(kitchenSig))
    {
    }

    bool hasNew() const { return m_hasNew; }
    qint64 pendingCount() const { return m_pendingCount; }
    // The reference points into this entity, so copy the order if it has to outlive the poll
    // result.
    const std::optional<PosOrderSummaryEntity> &latestOrder() const { return m_latestOrder; }
    const QString &kitchenSig() const { return m_kitchenSig; }

private:
    bool m_hasNew = false;
    qint64 m_pendingCount = 0;
    std::optional<PosOrderSummaryEntity> m_latestOrder;
    QString m_kitchenSig;
};

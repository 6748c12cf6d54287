#pragma once

#include "domain/entities/pos_order_summary_entity.h"
#include "domain/entities/pos_snapshot_entity.h"

#include <QString>

#include <optional>

// The answer to accepting or rejecting an online order.
class PosOrderActionEntity final : public PosSnapshotEntity
{
public:
    using PosSnapshotEntity::PosSnapshotEntity;

    // "accept_mode" trimmed and lower-cased when it is "dine_in" or "delivery", else "delivery".
    QString acceptMode() const;
    // The accepted order, when "order" is an object.
    std::optional<PosOrderSummaryEntity> acceptedOrder() const;
    // "delivery_table_id", or "table_id" when that is missing or null, as a whole number.
    std::optional<qint64> deliveryTableId() const;
};

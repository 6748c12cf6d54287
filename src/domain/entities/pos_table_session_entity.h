#pragma once

#include "domain/entities/pos_snapshot_entity.h"
#include "domain/entities/pos_table_order_entity.h"

#include <optional>

// The table claim or heartbeat answer; its "order" holds the table's order.
class PosTableSessionEntity final : public PosSnapshotEntity
{
public:
    using PosSnapshotEntity::PosSnapshotEntity;

    // A copy of "order" when it is an object.
    std::optional<Json> embeddedOrder() const;
    // The claimed table's order as a table-order entity, or none without an order object.
    std::optional<PosTableOrderEntity> initialOrderEntity() const;
};

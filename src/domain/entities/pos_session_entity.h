#pragma once

#include "domain/entities/pos_snapshot_entity.h"

#include <QString>

// The whole login answer.
class PosSessionEntity final : public PosSnapshotEntity
{
public:
    using PosSnapshotEntity::PosSnapshotEntity;

    // The text of "restaurant"."name", trimmed; "Velmora" when there is no restaurant object or
    // its name is missing or null.
    QString restaurantName() const;
};

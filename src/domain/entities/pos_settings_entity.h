#pragma once

#include "domain/entities/pos_snapshot_entity.h"

#include <QStringList>

// The restaurant's POS settings.
class PosSettingsEntity final : public PosSnapshotEntity
{
public:
    using PosSnapshotEntity::PosSnapshotEntity;

    // The raw values of "summary" and "item_note_presets" (null when missing).
    Json summaryRaw() const;
    Json itemNotePresetsRaw() const;
    QStringList itemNotePresets() const;
};

/*
 * Gives access to two settings of the wrapped answer, as raw JSON copies and, for the note
 * presets, also as trimmed texts.
 */
#include "domain/entities/pos_settings_entity.h"

#include "domain/extensions/table_order_notes_helper.h"

namespace {

Json rawValue(const JsonSnapshot &snapshot, std::string_view key)
{
    const Json *value = snapshot.reader().value(key);
    // A missing key and an explicit null look the same to the caller.
    return value ? *value : Json();
}

} // namespace

Json PosSettingsEntity::summaryRaw() const
{
    return rawValue(m_snapshot, "summary");
}

Json PosSettingsEntity::itemNotePresetsRaw() const
{
    return rawValue(m_snapshot, "item_note_presets");
}

QStringList PosSettingsEntity::itemNotePresets() const
{
    return TableOrderNotesHelper::parseNotePresets(m_snapshot.reader().value("item_note_presets"));
}

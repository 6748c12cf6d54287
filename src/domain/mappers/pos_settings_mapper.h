#pragma once

#include "domain/entities/pos_settings_entity.h"
#include "domain/value_objects/pos_settings_update_input.h"
#include "domain/view_models/pos_settings_form_view.h"

// The settings answer to the shift-and-tax form, and what the user typed to the update input.
class PosSettingsMapper
{
public:
    // A tax "rate" that is present and not a number raises PosJsonTypeError; every other malformed
    // value takes its default or is skipped.
    static PosSettingsFormView fromEntity(const PosSettingsEntity &entity);

    // Exactly these eleven fields set, passed through unchanged.
    static PosSettingsUpdateInput shiftTaxInput(const QString &shiftStart, const QString &shiftEnd,
                                                const QString &usdRate, const QString &eurRate,
                                                const QList<std::pair<QString, QString>> &exchangeRates,
                                                bool taxStateEnabled, const QString &taxStateRate,
                                                const QString &taxStateLabel, bool taxServiceEnabled,
                                                const QString &taxServiceRate, const QString &taxServiceLabel);
    static PosSettingsUpdateInput itemNotePresetsInput(const QStringList &presets);
    static PosSettingsUpdateInput receiptLayoutInput(const Json &layout);
};

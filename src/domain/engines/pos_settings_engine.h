#pragma once

#include "domain/commands/settings_commands.h"
#include "domain/value_objects/pos_settings_update_input.h"
#include "domain/value_objects/pos_settings_values.h"
#include "domain/view_models/print_config_document_view.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// Validation of the restaurant settings the terminal edits. Stateless; a failure is a
// PosDomainException with a dotted code, raised by the first check that fails.
class PosSettingsEngine
{
public:
    // Every field of the input is optional and stays absent when not given.
    static UpdatePosSettingsCommand prepareSettingsUpdate(const PosSettingsUpdateInput &input);
    // `which` is "start" or "end". The time as "HH:MM".
    static ShiftTimeValue validateShiftTime(const QString &text, const QString &which);
    // `which` is "state" or "service". Text that is not a finite number counts as 0.
    static TaxRateValue validateTaxRate(const QString &text, bool enabled, const QString &which);
    // A finite number above 0.
    static double validateExchangeRate(const QString &text);
    // None for none; no value for blank text; otherwise a checked rate.
    static std::optional<ExchangeRateValue> optionalExchangeRateText(const std::optional<QString> &text);

    // At least one station, every key non-blank and unique after trimming, then each station in
    // range.
    static void validatePrintConfigDocument(const PrintConfigDocumentView &document);
    // Font size 8..28, margins 0..48 (top, bottom, left, right), line spacing -12..24, inclusive.
    static void validateStationView(const PrinterStationView &station);
    // The checks shared by both print-configuration checks: at least one station, and the key of
    // the station at `index` non-blank after trimming and not in `seen` (case-sensitive), where
    // the trimmed key is then added.
    static void requireStations(qsizetype count);
    static void requireUniqueStationKey(const QString &key, qsizetype index, QSet<QString> &seen);
};

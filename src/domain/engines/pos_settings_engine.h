#pragma once

#include "domain/view_models/print_config_document_view.h"

// Validation of the restaurant settings the terminal edits. Stateless; a failure is a
// PosDomainException with a dotted code.
class PosSettingsEngine
{
public:
    // At least one station, every key non-blank and unique after trimming, then each station in
    // range.
    static void validatePrintConfigDocument(const PrintConfigDocumentView &document);
    // Font size 8..28, margins 0..48 (top, bottom, left, right), line spacing -12..24, inclusive.
    static void validateStationView(const PrinterStationView &station);
};

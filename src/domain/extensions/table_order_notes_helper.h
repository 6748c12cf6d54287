#pragma once

#include "core/json.h"

#include <QString>
#include <QStringList>

// The order's "notes" hold the cashier's table notes and, on lines of their own, audit lines the
// server appends ("[2024-05-01 12:30] Moved from T4"); this separates them, and reads note presets.
class TableOrderNotesHelper
{
public:
    // The cashier's part of the notes: lines trimmed, empty lines and audit lines dropped, joined
    // with line feeds. Missing (nullptr) or null gives the empty text.
    static QString cashierTableNotes(const Json *value);
    // For an array, each element's text, trimmed, empty (and null) ones dropped, in order;
    // anything else gives an empty list.
    static QStringList parseNotePresets(const Json *value);
    // True when the line begins with an audit time stamp "[yyyy-MM-dd HH:mm]".
    static bool isAuditLine(QStringView line);
};

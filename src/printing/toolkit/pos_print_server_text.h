#pragma once

#include "core/json.h"

#include <QString>

#include <optional>

// Server text as the paper takes it: in its logical order. The direction embeddings, overrides and
// isolates it holds (U+202A–U+202E, U+2066–U+2069) are dropped before anything is composed or laid
// out: every text stands in a cell of its own, and the paper isolates the values it puts beside its
// own words itself (PosBidi). Left in, an override turns a cell's figures round ("21" for a table
// "12", "052 aeT" for "Tea 250"), and a stray isolate closes the paper's own early.
class PosPrintServerText
{
public:
    static bool isDirectionControl(char32_t c);
    // The text without those characters; the text itself when it holds none.
    static QString plain(const QString &text);
    // Every text value of the JSON (keys are never printed) without them: `value` itself when none
    // holds one (nothing is copied), else a copy kept in `held`.
    static const Json &plain(const Json &value, std::optional<Json> &held);
};

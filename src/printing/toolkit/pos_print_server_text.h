#pragma once

#include "core/json.h"

#include <QString>

#include <optional>

// Server text as the paper takes it: in its logical order. The direction embeddings and overrides
// it holds (U+202A–U+202E), and isolates without their partner (U+2066–U+2069), are dropped before
// anything is composed or laid out: left in, an override turns a cell's figures round ("21" for a
// table "12", "052 aeT" for "Tea 250"), and a stray isolate closes the paper's own early or leaves
// it open. A closed isolate pair the owner typed (a bilingual header, each half in its own) is kept:
// it only keeps its halves in the order typed, and the paper isolates its own values itself.
class PosPrintServerText
{
public:
    static bool isDirectionControl(char32_t c);
    // The text without the controls it drops; the text itself when it drops none.
    static QString plain(const QString &text);
    // Every text value of the JSON (keys are never printed) without them: `value` itself when none
    // holds one to drop (nothing is copied), else a copy kept in `held`.
    static const Json &plain(const Json &value, std::optional<Json> &held);
};

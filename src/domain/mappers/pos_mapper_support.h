#pragma once

#include "core/json.h"
#include "core/pos_json_reader.h"

#include <QString>

#include <optional>
#include <string_view>

// Small readings shared by the view mappers.
namespace PosMapperSupport {

// The list under the key: nullptr when missing or null; any other kind than a list raises
// PosJsonTypeError. Elements are left to requireObject.
const Json *listOrMissing(const PosJsonReader &strict, std::string_view key);
// Raises PosJsonTypeError ("<key>[]") unless the element is an object.
void requireObject(const Json &element, std::string_view key);
// The text form of a value, or the fallback when it is missing or null (never "null").
QString textOr(const PosJsonReader &reader, std::string_view key, const QString &fallback);
// The trimmed text form, none when missing, null or blank.
std::optional<QString> trimmedText(const PosJsonReader &reader, std::string_view key);
// An order line whose quantity, pending quantity, id, item id or variant id does not read
// (PosJsonReader::quantity and ::id) raises PosJsonTypeError; an element that is not an object is
// left alone.
void checkHoldableLine(const Json &line);
// The same for an order: its id, and every line under "items".
void checkHoldableOrder(const Json &order);
// The same for a floor plan: the ids of its floors, of their tables and of the orders waiting there.
void checkHoldableFloorPlan(const Json &plan);
// A count a report gives (orders, invoices, lines, guests), by the one rule of counts
// (PosJson::countValue: 5 and 5.0 alike, and "5" and "5.0" alike where the reader takes numeric
// text; text is refused where it does not). Missing or null is none. Any other value (2.5
// invoices, 1e19 orders, -3, a word) raises PosJsonTypeError in either mode: a count is never cut
// to a whole one, nor shown as a figure wider than its place.
std::optional<qint64> reportCount(const PosJsonReader &reader, std::string_view key);
qint64 reportCount(const PosJsonReader &reader, std::string_view key, qint64 fallback);
// Half away from zero, as a JSON integer; a zero result is 0, never -0.
qint64 roundHalfAway(double value);

} // namespace PosMapperSupport

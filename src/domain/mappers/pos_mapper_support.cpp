/*
 * Reads single values out of JSON for the view mappers and refuses answers whose ids or quantities
 * cannot be read. The checkHoldable functions return nothing: they walk down an order or a floor
 * plan and let a failing read throw PosJsonTypeError, so they belong before the entity is built.
 * For the text and list readings, the reader passed in decides how a mistyped value is treated.
 */
#include "domain/mappers/pos_mapper_support.h"

#include "core/pos_json_type_error.h"
#include "core/pos_whole_number.h"

#include <cmath>
#include <limits>

namespace PosMapperSupport {

const Json *listOrMissing(const PosJsonReader &strict, std::string_view key)
{
    return strict.array(key);
}

void requireObject(const Json &element, std::string_view key)
{
    if (!element.is_object())
        throw PosJsonTypeError(std::string(key) + "[]", "an object", PosJson::kindName(element));
}

QString textOr(const PosJsonReader &reader, std::string_view key, const QString &fallback)
{
    return reader.text(key).value_or(fallback);
}

std::optional<QString> trimmedText(const PosJsonReader &reader, std::string_view key)
{
    auto text = reader.text(key);
    if (!text)
        return std::nullopt;
    QString t = text->trimmed();
    if (t.isEmpty())
        return std::nullopt;
    return t;
}

// The results are dropped because each read is made only for the exception it raises. Removing one
// as unused would let that field through unchecked.
void checkHoldableLine(const Json &line)
{
    if (!line.is_object())
        return;
    const PosJsonReader read = PosJsonReader::tolerant(line).withNumericText();
    read.quantity("qty");
    read.quantity("kitchen_pending_qty");
    read.id("id");
    read.id("item_id");
    read.id("variant_id");
}

void checkHoldableOrder(const Json &order)
{
    const PosJsonReader read = PosJsonReader::tolerant(order).withNumericText();
    read.id("id");
    if (const Json *items = read.array("items"))
        for (const Json &item : *items)
            checkHoldableLine(item);
}

void checkHoldableFloorPlan(const Json &plan)
{
    // Takes the place of a missing list, so both loops run zero times instead of following a null
    // pointer. Both branches of the conditional are const lvalues, so no list is copied.
    static const Json kNoList = Json::array();
    const Json *floors = PosJsonReader::tolerant(plan).array("floors");
    for (const Json &floor : floors ? *floors : kNoList) {
        const PosJsonReader read = PosJsonReader::tolerant(floor);
        read.id("id");
        const Json *tables = read.array("tables");
        for (const Json &table : tables ? *tables : kNoList) {
            const PosJsonReader tableRead = PosJsonReader::tolerant(table);
            tableRead.id("id");
            tableRead.id("pending_order_id");
        }
    }
}

std::optional<qint64> reportCount(const PosJsonReader &reader, std::string_view key)
{
    // A report's figures are numbers: text counts only for a reader that takes numeric text, and
    // then by the same rule as everywhere else.
    const Json *value = reader.value(key);
    if (value && value->is_string() && !reader.acceptsNumericText())
        throw PosJsonTypeError(std::string(key), "a count a till can hold", PosJson::kindName(*value));
    return reader.count(key);
}

qint64 reportCount(const PosJsonReader &reader, std::string_view key, qint64 fallback)
{
    return reportCount(reader, key).value_or(fallback);
}

qint64 roundHalfAway(double value)
{
    // NaN and the infinities have no nearest whole number and give 0. Otherwise 2.5 gives 3 and
    // -2.5 gives -3.
    if (!std::isfinite(value))
        return 0;
    return PosWholeNumber::roundedClamped<qint64>(value);
}

} // namespace PosMapperSupport

/*
 * Wraps a table-order answer and reads its JSON anew on each question, with the line snapshots
 * kept beside it. Bare orders come in through fromOrderMap, which checks them and puts them under
 * "order", where orderObject() looks for them. The pending count and the optimistic copy share one
 * test, lineNeedsKitchenDispatch, so they agree on which lines are waiting. No method here changes
 * the entity it is called on: the optimistic dispatch returns a new one.
 */
#include "domain/entities/pos_table_order_entity.h"

#include "core/pos_json_reader.h"
#include "domain/mappers/pos_mapper_support.h"
#include "domain/view_models/pos_order_line_view.h"

namespace {

// Ids (PosJsonReader::id) and counts take integer text too.
PosJsonReader idReader(const Json &object)
{
    return PosJsonReader::tolerant(object).withNumericText();
}

QList<JsonSnapshot> lineSnapshots(const Json *items)
{
    QList<JsonSnapshot> out;
    if (!items || !items->is_array())
        return out;
    out.reserve(qsizetype(items->size()));
    // Elements that are not objects are skipped, so a position in the result can differ from the
    // index in the JSON array.
    for (const Json &line : *items)
        if (line.is_object())
            out.append(JsonSnapshot::fromJson(line));
    return out;
}

std::optional<Json> objectCopy(const JsonSnapshot &answer, std::string_view key)
{
    if (const Json *object = answer.reader().object(key))
        return *object;
    return std::nullopt;
}

} // namespace

PosTableOrderEntity PosTableOrderEntity::fromOrderMap(const Json &order)
{
    // Orders come here from answers, claims and local copies alike: an id or a quantity that does
    // not read makes the order unreadable here, never a line of id 0 or of 1 of something.
    PosMapperSupport::checkHoldableOrder(order);
    const Json *items = PosJsonReader::tolerant(order).array("items");
    // Only "order" is set in this answer, so printedCount() is 0, and tableId() is empty even if
    // the order itself holds a "table_id".
    return PosTableOrderEntity(JsonSnapshot(Json{{"order", order}}), lineSnapshots(items));
}

bool PosTableOrderEntity::lineNeedsKitchenDispatch(const Json &line)
{
    const auto read = PosJsonReader::tolerant(line).withNumericText();
    return posLineWaitsForKitchen(read.isTrue("kitchen_pending"), read.quantity("kitchen_pending_qty"),
                                  read.isTrue("kitchen_printed"), read.isTrue("kitchen_dispatched"));
}

// The pointer leads into m_response, so it must not outlive this entity. It is null without an
// order object.
const Json *PosTableOrderEntity::orderObject() const
{
    return m_response.reader().object("order");
}

bool PosTableOrderEntity::hasEmbeddedOrder() const
{
    return orderObject() != nullptr;
}

std::optional<Json> PosTableOrderEntity::embeddedOrder() const
{
    return objectCopy(m_response, "order");
}

std::optional<Json> PosTableOrderEntity::fromOrderAfterTransfer() const
{
    return objectCopy(m_response, "from_order");
}

std::optional<Json> PosTableOrderEntity::toOrderAfterTransfer() const
{
    return objectCopy(m_response, "to_order");
}

// Goes through the checks of fromOrderMap, which fromOrderAfterTransfer() does not: that one
// copies the object as it stands.
std::optional<PosTableOrderEntity> PosTableOrderEntity::sourceOrderAfterTransferEntity() const
{
    if (const Json *order = m_response.reader().object("from_order"))
        return fromOrderMap(*order);
    return std::nullopt;
}

std::optional<PosTableOrderEntity> PosTableOrderEntity::destinationOrderAfterTransferEntity() const
{
    if (const Json *order = m_response.reader().object("to_order"))
        return fromOrderMap(*order);
    return std::nullopt;
}

std::optional<qint64> PosTableOrderEntity::toTableIdAfterTransfer() const
{
    return idReader(m_response.snapshot()).id("to_table_id");
}

std::optional<QString> PosTableOrderEntity::toTableLabelAfterTransfer() const
{
    return m_response.reader().text("to_table_label");
}

QList<Json> PosTableOrderEntity::kitchenPrintJobs() const
{
    return m_response.reader().objectList("jobs");
}

QList<Json> PosTableOrderEntity::voidPrintJobs() const
{
    return m_response.reader().objectList("void_jobs");
}

qint64 PosTableOrderEntity::printedCount() const
{
    return idReader(m_response.snapshot()).wholeNumber("printed_count", 0);
}

std::optional<Json> PosTableOrderEntity::lineMapById(qint64 id) const
{
    const Json *order = orderObject();
    const Json *items = order ? PosJsonReader::tolerant(*order).array("items") : nullptr;
    if (!items)
        return std::nullopt;
    // An id that does not read is an empty optional, which equals no number, so such a line is not
    // matched even when 0 is asked for.
    for (const Json &line : *items)
        if (line.is_object() && idReader(line).id("id") == id)
            return line;
    return std::nullopt;
}

int PosTableOrderEntity::kitchenPendingLineCount() const
{
    const Json *order = orderObject();
    const Json *items = order ? PosJsonReader::tolerant(*order).array("items") : nullptr;
    if (!items)
        return 0;
    int count = 0;
    // Counts lines, not quantities: one line waiting with 3 pieces adds 1.
    for (const Json &line : *items)
        if (line.is_object() && lineNeedsKitchenDispatch(line))
            ++count;
    return count;
}

PosTableOrderEntity PosTableOrderEntity::withOptimisticKitchenDispatch() const
{
    const Json *order = orderObject();
    if (!order)
        return *this;
    // Starts as an empty array, so the new order has an "items" array even when the old one had
    // none.
    Json lines = Json::array();
    int marked = 0;
    if (const Json *items = PosJsonReader::tolerant(*order).array("items")) {
        for (const Json &line : *items) {
            if (!line.is_object())
                continue;
            Json copy = line;
            if (lineNeedsKitchenDispatch(copy)) {
                // These are the four fields lineNeedsKitchenDispatch reads. They change together
                // so that no sign of waiting stays on the line. A new field in that test has to be
                // set here as well.
                copy["kitchen_pending"] = false;
                copy["kitchen_pending_qty"] = 0;
                copy["kitchen_printed"] = true;
                copy["kitchen_dispatched"] = true;
                ++marked;
            }
            lines.push_back(std::move(copy));
        }
    }
    // Built from the marked lines, so items() and the embedded order show the same state.
    QList<JsonSnapshot> snapshots;
    snapshots.reserve(qsizetype(lines.size()));
    for (const Json &line : lines)
        snapshots.append(JsonSnapshot::fromJson(line));

    Json newOrder = *order;
    newOrder["items"] = std::move(lines);
    Json answer = m_response.toJson();
    answer["order"] = std::move(newOrder);
    // With 2 of 3 lines waiting this writes 2. With none waiting, a "printed_count" already in the
    // answer stays as it was.
    if (marked > 0)
        answer["printed_count"] = marked;
    return PosTableOrderEntity(JsonSnapshot(std::move(answer)), std::move(snapshots));
}

std::optional<qint64> PosTableOrderEntity::tableId() const
{
    // The table id of the answer itself, not one inside the embedded order.
    return idReader(m_response.snapshot()).id("table_id");
}

QString PosTableOrderEntity::tableLabel() const
{
    return m_response.reader().text("table_label", QString());
}

int PosTableOrderEntity::voidJobsCount() const
{
    const Json *jobs = m_response.reader().array("void_jobs");
    // Counts all elements of the array, while voidPrintJobs() returns the objects only: two
    // objects and a null give 3 here and 2 there.
    return jobs ? int(jobs->size()) : 0;
}

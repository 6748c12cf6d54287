/*
 * Server answers and local changes both become the one order that a table session shows, mostly
 * through the same apply step. An optimistic add or void edits a copy of the current order,
 * recomputes its totals and hands it to apply while lines remain; a server answer may first be
 * merged with additions it does not hold yet. Ids at or below 0, and a pending quantity on server
 * lines, mark what is not acknowledged, and the merge relies on both. Apply then updates the
 * session, the floor plan and the saved snapshot, or releases the table.
 */
#include "application/order_entity_applier.h"

#include "data/table_order/queued_settlements.h"

#include "application/table_order_session.h"
#include "application/table_order_state_error.h"
#include "core/pos_detached.h"
#include "core/pos_json_reader.h"
#include "data/cache/pos_floor_plan_live_sync.h"
#include "data/cache/pos_global_cache.h"
#include "domain/services/pos_order_totals_rules.h"
#include "domain/services/pos_tax_policy.h"
#include "offline/pos_offline_context.h"
#include "offline/pos_state_reconciler.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

const QString kApplierLogPrefix = QStringLiteral("OrderEntityApplier: ");

// Numbers, ids and quantities of a line as the order state mapping reads them (numeric text
// accepted; ids and quantities by their one rule each).
PosJsonReader applierRead(const Json &object)
{
    return PosJsonReader::tolerant(object).withNumericText();
}

// A line without a quantity counts as one piece.
double applierQty(const Json &line)
{
    return applierRead(line).quantity("qty", 1.0);
}

// A blank colour and the word "default" in any letter case both become empty, so they compare as
// the same colour.
QString applierNormalColor(const QString &color)
{
    const QString trimmed = color.trimmed();
    return trimmed.compare(QLatin1String("default"), Qt::CaseInsensitive) == 0 ? QString() : trimmed;
}

QString applierLineColor(const Json &line)
{
    return applierNormalColor(PosJsonReader::tolerant(line).text("color", QString()));
}

QString applierLineSize(const Json &line)
{
    return PosJsonReader::tolerant(line).text("size", QString()).trimmed();
}

// A line that exists only on this terminal.
bool applierIsLocalOnly(const Json &line)
{
    // A line without any id is not taken for a local one.
    const std::optional<qint64> id = applierRead(line).id("id");
    return id && *id <= 0;
}

// Plain: no notes, not free, not printed or sent to the kitchen.
bool applierIsPlainLine(const Json &line)
{
    const auto read = PosJsonReader::tolerant(line);
    return read.text("notes", QString()).trimmed().isEmpty() && !read.isTrue("is_hospitality")
        && !read.isTrue("kitchen_printed") && !read.isTrue("kitchen_dispatched");
}

// Searches from the end, so an addition joins the most recent suitable line. Gives -1 when none
// fits.
int applierFindMergeable(const Json &lines, qint64 itemId, const QString &color, const QString &size)
{
    for (int i = int(lines.size()) - 1; i >= 0; --i)
        if (OrderEntityApplier::isMergeableLine(lines[size_t(i)], itemId, color, size))
            return i;
    return -1;
}

// Nothing pending is stored as a missing key, not as 0, and amounts up to 0.0005 count as nothing.
void applierSetPending(Json &line, double pending)
{
    if (pending > 0.0005)
        line[OrderEntityApplier::pendingQtyKey] = pending;
    else if (line.is_object())
        line.erase(OrderEntityApplier::pendingQtyKey);
}

// Gives a fresh array the callers may change freely. It is empty when the order has no items
// array, and entries that are not objects are left out.
Json applierObjectLines(const Json &order)
{
    Json lines = Json::array();
    if (const Json *items = PosJsonReader::tolerant(order).array("items"))
        for (const Json &line : *items)
            if (line.is_object())
                lines.push_back(line);
    return lines;
}

// The shared pointer is a parameter so that it lives in the coroutine and keeps the reconciler
// alive until the detached save has ended.
QCoro::Task<void> applierSaveSnapshot(std::shared_ptr<PosOfflineContext> offline, QString tableKey,
                                      PosTableOrderEntity entity)
{
    QCoro::Task<void> save = offline->reconciler.saveSnapshot(std::move(tableKey), std::move(entity));
    co_await std::move(save);
}

// Holds the offline context for the same reason as the save above.
QCoro::Task<void> applierClearSnapshot(std::shared_ptr<PosOfflineContext> offline, QString tableKey)
{
    QCoro::Task<void> clear = offline->reconciler.clearSnapshot(std::move(tableKey));
    co_await std::move(clear);
}

} // namespace

OrderEntityApplier::OrderEntityApplier(std::shared_ptr<TableOrderSession> session, qint64 tableId,
                                       std::shared_ptr<PosGlobalCache> cache,
                                       std::shared_ptr<PosOfflineContext> offline, bool settlementInProgress)
    : m_session(std::move(session))
    , m_tableId(tableId)
    , m_cache(std::move(cache))
    , m_offline(std::move(offline))
    , m_settlementInProgress(settlementInProgress)
{
}

// These ids have to be 0 or below, because that is how the other functions tell a local line from
// one the server has numbered.
qint64 OrderEntityApplier::nextLineId() const
{
    return m_offline->reconciler.takeOptimisticLineId();
}

// Groups lines for the merge by item, colour and size. Item 7 in colour "Default" and size " L "
// gives "7||L", the same key as item 7 with no colour and size "L". The variant is not part of the
// key.
QString OrderEntityApplier::lineKey(const Json &line)
{
    const Json *itemId = PosJsonReader::tolerant(line).value("item_id");
    const QString item = itemId ? PosJson::textOf(*itemId).value_or(QString()) : QString();
    return item + QLatin1Char('|') + applierLineColor(line) + QLatin1Char('|') + applierLineSize(line);
}

// Only a plain line may absorb another, since notes, a free item or a kitchen state belong to that
// one line and would otherwise spread to the added pieces.
bool OrderEntityApplier::isMergeableLine(const Json &line, qint64 itemId, const QString &color, const QString &size)
{
    if (!line.is_object() || applierRead(line).id("item_id") != itemId)
        return false;
    if (applierLineColor(line) != applierNormalColor(color) || applierLineSize(line) != size.trimmed())
        return false;
    if (!applierIsPlainLine(line))
        return false;
    const double qty = applierQty(line);
    // The quantity must be whole within 0.001, so a weighed line of 0.35 stays on its own.
    return std::abs(qty - std::round(qty)) <= 0.001;
}

// A local line is pending in full. A server line is pending only for the amount stored under its
// key, and a negative value there counts as 0.
double OrderEntityApplier::pendingQty(const Json &line)
{
    if (applierIsLocalOnly(line))
        return applierQty(line);
    return std::max(0.0, applierRead(line).quantity(pendingQtyKey, 0.0));
}

Json OrderEntityApplier::coalesceMergeableLines(const Json &lines)
{
    Json out = Json::array();
    if (!lines.is_array())
        return out;
    for (const Json &line : lines) {
        const std::optional<qint64> itemId = line.is_object() ? applierRead(line).id("item_id") : std::nullopt;
        if (!itemId || !applierIsPlainLine(line)) {
            out.push_back(line);
            continue;
        }
        const int into = applierFindMergeable(out, *itemId, applierLineColor(line), applierLineSize(line));
        if (into < 0) {
            out.push_back(line);
            continue;
        }
        Json &kept = out[size_t(into)];
        const double qty = applierQty(kept) + applierQty(line);
        const double ownPrice = applierRead(kept).number("unit_price", 0.0);
        // The kept line's own price is used when it is above 0; otherwise the absorbed line
        // provides it.
        const double price = ownPrice > 0 ? ownPrice : applierRead(line).number("unit_price", 0.0);
        const bool keptLocal = applierIsLocalOnly(kept);
        const double pending = keptLocal ? 0.0 : pendingQty(kept) + pendingQty(line);
        kept["qty"] = qty;
        kept["line_total"] = price * qty;
        // Set but not cleared here, so one waiting part is enough to mark the combined line as
        // waiting.
        if (PosJsonReader::tolerant(line).isTrue("kitchen_pending"))
            kept["kitchen_pending"] = true;
        // A local line needs no pending key, because its whole quantity already counts as pending.
        if (!keptLocal)
            applierSetPending(kept, pending);
    }
    return out;
}

void OrderEntityApplier::writeRoughTotals(Json &order, bool taxesByDefault)
{
    PosOrderTotalsRules::compute(order, taxesByDefault).writeTo(order);
}

// Compares quantities per line key instead of matching ids, because an addition gets a different
// id once the server has stored it. What the server lacks, and what is still pending here, is
// rebuilt as local lines on top of the server's own.
PosTableOrderEntity OrderEntityApplier::mergePendingOptimistic(const PosTableOrderEntity &local,
                                                               const PosTableOrderEntity &incoming,
                                                               const LineIdSource &nextLineId)
{
    const std::optional<Json> localOrder = local.embeddedOrder();
    std::optional<Json> incomingOrder = incoming.embeddedOrder();
    // Without a local order there is nothing to carry over.
    if (!localOrder)
        return incoming;
    if (!incomingOrder) {
        // No order on the server yet: an order begun here keeps the lines still on their way to
        // make it. One the server numbered and no longer holds has ended elsewhere.
        if (applierRead(*localOrder).id("id"))
            return incoming;
        // The local order provides the header fields, but its items are emptied, as its lines come
        // back below through the surplus calculation.
        incomingOrder = *localOrder;
        (*incomingOrder)["items"] = Json::array();
    }
    const Json localLines = applierObjectLines(*localOrder);
    if (localLines.empty())
        return incoming;

    // The list keeps the keys in the order they first appear, which the hashes do not, so rebuilt
    // lines keep their sequence on screen.
    QStringList keys;
    QHash<QString, double> localTotal;
    QHash<QString, double> localPending;
    QHash<QString, Json> lastLocal;
    for (const Json &line : localLines) {
        const QString key = lineKey(line);
        if (!localTotal.contains(key))
            keys.append(key);
        localTotal[key] += applierQty(line);
        localPending[key] += pendingQty(line);
        // The last line of a key replaces earlier ones and later serves as the template for the
        // rebuilt line.
        lastLocal.insert(key, line);
    }

    // Lines built from the offline queue by the reconciler carry ids below 0: the lines kept here
    // stand for them.
    Json serverLines = Json::array();
    // Remembered because leaving out such lines changes the order even when no line is rebuilt, so
    // its totals must be computed again.
    bool droppedLocalLines = false;
    QHash<QString, double> serverTotal;
    for (const Json &line : applierObjectLines(*incomingOrder)) {
        const std::optional<qint64> id = applierRead(line).id("id");
        if (id && *id < 0) {
            droppedLocalLines = true;
            continue;
        }
        serverTotal[lineKey(line)] += applierQty(line);
        serverLines.push_back(line);
    }

    Json built = Json::array();
    // With 5 on screen, 2 of them pending, a server total of 3 gives a surplus of 2, and both
    // additions come back. A server total of 5 gives 0, as all have arrived. If another terminal
    // cut the server's total to 1, the difference is 4, but the pending amount limits the surplus
    // to 2.
    for (const QString &key : keys) {
        // Only what the server has not acknowledged may come back: a line voided or moved on
        // another terminal stays gone.
        const double surplus = std::min(localTotal.value(key) - serverTotal.value(key), localPending.value(key));
        if (surplus <= 0.001)
            continue;
        Json line = lastLocal.value(key);
        const double price = applierRead(line).number("unit_price", 0.0);
        // The rebuilt line gets a local id, which makes all of it pending, so a leftover key from
        // a server line has no use.
        line.erase(pendingQtyKey);
        line["id"] = nextLineId();
        line["qty"] = surplus;
        line["unit_price"] = price;
        line["line_total"] = price * surplus;
        line["kitchen_pending"] = true;
        line["kitchen_printed"] = false;
        line["kitchen_dispatched"] = false;
        line["_optimistic"] = true;
        built.push_back(std::move(line));
    }
    // Nothing differs from the server's order, so it is returned untouched with the totals the
    // server computed.
    if (built.empty() && !droppedLocalLines)
        return incoming;

    // Server lines stand first in the array, so the coalescing below folds the additions into them
    // and the server's ids survive.
    for (Json &line : built)
        serverLines.push_back(std::move(line));
    (*incomingOrder)["items"] = coalesceMergeableLines(serverLines);
    writeRoughTotals(*incomingOrder, PosTaxPolicy::appliesToTableOrder(*incomingOrder));
    return PosTableOrderEntity::fromOrderMap(*incomingOrder);
}

// Fills in what an order begun on this terminal lacks for its totals. An order with an id is left
// alone, and the result tells whether anything was written.
bool OrderEntityApplier::completeLocalOrder(Json &order) const
{
    if (!order.is_object() || applierRead(order).id("id"))
        return false;
    bool changed = false;
    if (PosJsonReader::tolerant(order).text("service_type", QString()).trimmed().isEmpty()) {
        order["service_type"] = m_session->taxesByDefault ? "dine_in" : "delivery";
        changed = true;
    }
    const auto taxes = order.find("taxes");
    // Taxes already present as an object are kept. Otherwise those from the cached settings are
    // used, and if no settings are held the order stays without them.
    if ((taxes == order.end() || !taxes->is_object()) && m_cache && m_cache->heldPosSettings()) {
        const Json &settings = m_cache->heldPosSettings()->snapshot().snapshot();
        const auto inForce = settings.find("taxes");
        if (inForce != settings.end() && inForce->is_object()) {
            order["taxes"] = *inForce;
            changed = true;
        }
    }
    return changed;
}

// Gives back the same entity when nothing had to be added, which avoids rebuilding it from its
// map.
PosTableOrderEntity OrderEntityApplier::withLocalOrderCompleted(const PosTableOrderEntity &entity) const
{
    std::optional<Json> order = entity.embeddedOrder();
    if (!order || !completeLocalOrder(*order))
        return entity;
    return PosTableOrderEntity::fromOrderMap(*order);
}

// The single way for an order to reach the session, the floor plan and the snapshot. The current
// entity is replaced first, even where the result is false; false means that the displayed order
// state was not updated. The checks run in a fixed order: no order, an order settled here, a
// settlement in progress, and last the order state's own acceptance.
bool OrderEntityApplier::apply(const PosTableOrderEntity &entity, bool force, bool mergeOptimistic)
{
    TableOrderSession &session = *m_session;
    PosTableOrderEntity applied = entity;
    // An order built from the offline queue has no taxes of its own; the merge's rough totals
    // then carry those in force.
    if (mergeOptimistic && session.currentEntity)
        applied = mergePendingOptimistic(*session.currentEntity, withLocalOrderCompleted(entity),
                                         [this] { return nextLineId(); });
    session.currentEntity = applied;

    const QString key = tableKey();
    // An answer without an order frees the table only if no changes for it are still queued
    // offline, since those may yet create the order.
    if (!applied.hasEmbeddedOrder()) {
        if (m_offline->reconciler.hasPendingMutationsForTable(key))
            return false;
        releaseTableLocally();
        return true;
    }
    if (QueuedSettlements::of(m_offline).holdsOrder(key, PosJsonReader::tolerant(*applied.embeddedOrder()).id("id"))) {
        // Settled here and its settlement still on its way: the server's copy of that order is
        // not shown unpaid again.
        clearSessionOrder();
        PosFloorPlanLiveSync::instance().applyTableReleased(m_cache, m_tableId);
        return true;
    }
    // While a settlement runs, the order state, floor plan and snapshot stay as they are.
    if (m_settlementInProgress)
        return false;
    // The order state can refuse the entity, and then neither the floor plan nor the snapshot is
    // written, so the three do not drift apart.
    if (!session.orderState.applyFromEntity(applied, force, session.settlementLockVersion))
        return false;
    session.orderHasLines = !session.orderState.isEmpty();
    PosFloorPlanLiveSync::instance().applyFromOrder(m_cache, m_tableId, applied);
    posRunDetached(applierSaveSnapshot(m_offline, key, applied), kApplierLogPrefix);
    return true;
}

// Resets the partial print choice as well, because its line ids belong to the order that is being
// removed.
void OrderEntityApplier::clearSessionOrder()
{
    TableOrderSession &session = *m_session;
    session.currentEntity.reset();
    session.orderState.clear();
    session.orderHasLines = false;
    session.partialPrintMode = false;
    session.printLineIds.clear();
}

// Also deletes the saved snapshot, so the order cannot be restored from it later. Callers that
// still expect the server to hold the order use clearSessionOrder instead.
void OrderEntityApplier::releaseTableLocally()
{
    clearSessionOrder();
    PosFloorPlanLiveSync::instance().applyTableReleased(m_cache, m_tableId);
    posRunDetached(applierClearSnapshot(m_offline, tableKey()), kApplierLogPrefix);
}

// Throws both when no entity is held and when the entity has no order in it, so callers can rely
// on an embedded order.
PosTableOrderEntity OrderEntityApplier::requireEntity() const
{
    const std::optional<PosTableOrderEntity> &entity = m_session->currentEntity;
    if (!entity || !entity->hasEmbeddedOrder())
        throw TableOrderStateError(TableOrderStateError::Kind::noActiveOrder);
    return *entity;
}

// Builds the new order on a copy of the current one and publishes it through apply, as a server
// answer would be, so the floor plan and snapshot show the additions too.
void OrderEntityApplier::applyOptimisticAddItems(const QList<Json> &items,
                                                 const QList<OptimisticAddLineDisplay> &displays)
{
    // Items and displays are paired by position, so lists of different length show nothing at all.
    if (items.isEmpty() || items.size() != displays.size())
        return;
    const TableOrderSession &session = *m_session;
    std::optional<Json> order =
        session.currentEntity ? session.currentEntity->embeddedOrder() : std::optional<Json>();
    // First addition on an empty table: a minimal open order is made up. It gets an id only if the
    // session already knows one, and without an id it counts as a local order from then on.
    if (!order) {
        Json fresh = Json::object();
        if (const std::optional<qint64> id = session.orderId())
            fresh["id"] = *id;
        fresh["status"] = "open";
        fresh["guest_count"] = 1;
        fresh["order_channel"] = "pos";
        fresh["service_type"] = session.taxesByDefault ? "dine_in" : "delivery";
        fresh["items"] = Json::array();
        order = std::move(fresh);
    }
    completeLocalOrder(*order);
    Json lines = applierObjectLines(*order);

    for (qsizetype i = 0; i < items.size(); ++i) {
        const Json &item = items.at(i);
        const OptimisticAddLineDisplay &display = displays.at(i);
        const auto read = applierRead(item);
        const std::optional<qint64> itemId = read.id("item_id");
        // Without an item id no line can be formed or merged, so this entry is not shown.
        if (!itemId)
            continue;
        const double qty = read.quantity("qty", 1.0);
        const QString color = applierNormalColor(display.color.value_or(QString()));
        const QString size = display.size.value_or(QString()).trimmed();
        const int into = applierFindMergeable(lines, *itemId, color, size);
        if (into >= 0) {
            Json &line = lines[size_t(into)];
            const double newQty = applierQty(line) + qty;
            const double pending = pendingQty(line) + qty;
            line["qty"] = newQty;
            // The whole line is priced at the unit price of the new addition, not only the added
            // pieces.
            line["line_total"] = display.unitPrice * newQty;
            line["kitchen_pending"] = true;
            if (!applierIsLocalOnly(line))
                applierSetPending(line, pending);
            continue;
        }
        Json line = Json::object();
        line["id"] = nextLineId();
        line["item_id"] = *itemId;
        line["qty"] = qty;
        line["name"] = posJsonText(display.name);
        line["unit_price"] = display.unitPrice;
        line["line_total"] = display.unitPrice * qty;
        // An empty colour or size is written as null; the readers here turn that back into empty
        // text when lines are compared.
        line["color"] = color.isEmpty() ? Json(nullptr) : posJsonText(color);
        line["size"] = size.isEmpty() ? Json(nullptr) : posJsonText(size);
        if (const std::optional<qint64> variantId = read.id("variant_id"))
            line["variant_id"] = *variantId;
        line["sold_by_weight"] = display.soldByWeight;
        line["kitchen_pending"] = true;
        line["kitchen_printed"] = false;
        line["_optimistic"] = true;
        lines.push_back(std::move(line));
    }

    (*order)["items"] = coalesceMergeableLines(lines);
    // The totals must follow the coalescing, because they are computed from the lines as they
    // finally stand.
    writeRoughTotals(*order, session.taxesByDefault);
    apply(PosTableOrderEntity::fromOrderMap(*order), /*force=*/true);
}

// Takes the quantity from the first line with this id. The result is false when there is no order
// or no such line, and otherwise tells whether the change reached the session.
bool OrderEntityApplier::applyOptimisticVoidLine(qint64 lineId, double qty)
{
    const TableOrderSession &session = *m_session;
    std::optional<Json> order =
        session.currentEntity ? session.currentEntity->embeddedOrder() : std::optional<Json>();
    if (!order)
        return false;
    completeLocalOrder(*order);
    Json lines = applierObjectLines(*order);
    Json kept = Json::array();
    bool found = false;
    for (Json &line : lines) {
        // After the first hit all other lines are kept unchanged, even one with the same id.
        if (found || applierRead(line).id("id") != lineId) {
            kept.push_back(std::move(line));
            continue;
        }
        found = true;
        const double lineQty = applierQty(line);
        // A void of the full quantity, or to within 0.001 of it, removes the line instead of
        // leaving a trace amount.
        if (qty >= lineQty - 0.001)
            continue;
        const double left = lineQty - qty;
        line["qty"] = left;
        line["line_total"] = applierRead(line).number("unit_price", 0.0) * left;
        // The pending part cannot exceed what is left. Voiding 3 of a line of 5 with 3 pending
        // leaves 2, all of them pending; voiding 1 leaves 4 with 3 still pending.
        if (!applierIsLocalOnly(line))
            applierSetPending(line, std::min(pendingQty(line), left));
        kept.push_back(std::move(line));
    }
    if (!found)
        return false;
    if (!kept.empty()) {
        (*order)["items"] = std::move(kept);
        writeRoughTotals(*order, session.taxesByDefault);
        return apply(PosTableOrderEntity::fromOrderMap(*order), /*force=*/true);
    }
    // The local snapshot stays: the server still has the order until it answers.
    clearSessionOrder();
    PosFloorPlanLiveSync::instance().applyTableReleased(m_cache, m_tableId);
    return true;
}

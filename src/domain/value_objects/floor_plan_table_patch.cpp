/*
 * Condenses an order into the few figures of a table tile. An entity without an embedded order
 * becomes the closed patch; otherwise it is mapped to an order state, whose lines and totals fill
 * the fields. The result can then be written out as JSON.
 */
#include "domain/value_objects/floor_plan_table_patch.h"

#include "core/pos_whole_number.h"
#include "domain/mappers/order_state_mapper.h"

#include <cmath>

FloorPlanTablePatch FloorPlanTablePatch::fromOrderEntity(const PosTableOrderEntity &entity)
{
    if (!entity.hasEmbeddedOrder())
        return closed();
    return fromOrderState(OrderStateMapper::fromEntity(entity));
}

FloorPlanTablePatch FloorPlanTablePatch::fromOrderState(const PosOrderStateEntity &state)
{
    // Summed unrounded and rounded once below, so two lines of 0.5 count as 1 item, not 2.
    double qty = 0;
    for (const PosOrderLineView &line : state.lines())
        qty += line.qty();
    Fields f;
    // Openness follows the lines alone, so a state without lines is not open whatever its total.
    f.isOpen = !state.lines().isEmpty();
    f.total = state.totals().total();
    // Halves away from zero; a sum beyond the range is held to it.
    f.itemsCount = PosWholeNumber::roundedClamped<qint64>(qty);
    f.unprintedCount = countUnprintedLines(state.lines());
    f.awaitingAccept = false;
    return FloorPlanTablePatch(f);
}

qint64 FloorPlanTablePatch::countUnprintedLines(const QList<PosOrderLineView> &lines)
{
    qint64 count = 0;
    for (const PosOrderLineView &line : lines) {
        if (line.needsKitchenDispatch())
            ++count;
    }
    return count;
}

Json FloorPlanTablePatch::toMap() const
{
    Json out = Json::object();
    out["is_open"] = m_f.isOpen;
    out["total"] = m_f.total;
    out["items_count"] = m_f.itemsCount;
    out["unprinted_count"] = m_f.unprintedCount;
    out["awaiting_accept"] = m_f.awaitingAccept;
    return out;
}

#pragma once

#include "core/json.h"
#include "domain/entities/pos_order_state_entity.h"
#include "domain/entities/pos_table_order_entity.h"
#include "domain/view_models/pos_order_line_view.h"

#include <QList>

// The live state of one table tile, derived from this terminal's own order answers and laid over
// the cached floor plan until the next refresh.
class FloorPlanTablePatch
{
public:
    struct Fields
    {
        bool isOpen = false;
        double total = 0;
        qint64 itemsCount = 0;
        qint64 unprintedCount = 0;
        bool awaitingAccept = false;

        bool operator==(const Fields &) const = default;
    };

    // The closed patch: not open, nothing on the table.
    FloorPlanTablePatch() = default;
    explicit FloorPlanTablePatch(Fields fields)
        : m_f(fields)
    {
    }
    static FloorPlanTablePatch closed() { return FloorPlanTablePatch(); }

    // The closed patch when the answer carries no order.
    static FloorPlanTablePatch fromOrderEntity(const PosTableOrderEntity &entity);
    static FloorPlanTablePatch fromOrderState(const PosOrderStateEntity &state);
    // The lines that still wait for the kitchen.
    static qint64 countUnprintedLines(const QList<PosOrderLineView> &lines);

    // "is_open", "total", "items_count", "unprinted_count", "awaiting_accept", in this order.
    Json toMap() const;

    const Fields &fields() const { return m_f; }
    bool isOpen() const { return m_f.isOpen; }
    double total() const { return m_f.total; }
    qint64 itemsCount() const { return m_f.itemsCount; }
    qint64 unprintedCount() const { return m_f.unprintedCount; }
    bool awaitingAccept() const { return m_f.awaitingAccept; }

    bool operator==(const FloorPlanTablePatch &) const = default;

private:
    Fields m_f;
};

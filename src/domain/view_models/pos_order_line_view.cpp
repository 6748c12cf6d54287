/*
 * Reads a server order line into a typed view and decides whether it still waits for the kitchen.
 * The view's own test passes its stored flags and pending quantity to the shared free function, so
 * typed and raw lines follow one rule.
 */
#include "domain/view_models/pos_order_line_view.h"

#include "core/pos_json_reader.h"

namespace {

constexpr double kPendingQtyThreshold = 0.001;

} // namespace

bool posLineWaitsForKitchen(bool kitchenPending, std::optional<double> kitchenPendingQty, bool kitchenPrinted,
                            bool kitchenDispatched)
{
    if (kitchenPending)
        return true;
    // The threshold keeps rounding residue from counting as pending: 0.0004 does not, 0.001 does.
    if (kitchenPendingQty && *kitchenPendingQty >= kPendingQtyThreshold)
        return true;
    // With nothing pending, either flag alone is enough to settle the line.
    return !kitchenPrinted && !kitchenDispatched;
}

PosOrderLineView PosOrderLineView::fromMap(const Json &line)
{
    // Ids and quantities read by the one rule of each; an answer holding one that does not read
    // was refused where it came in (PosMapperSupport::checkHoldableLine).
    const auto read = PosJsonReader::tolerant(line).withNumericText();
    Fields f;
    f.id = read.id("id").value_or(0);
    // Zero and negative item ids are left as none, so a set itemId is always positive here.
    if (const std::optional<qint64> item = read.id("item_id"); item && *item > 0)
        f.itemId = item;
    f.name = read.text("name", QString());
    f.qty = read.quantity("qty", 1);
    f.kitchenDispatched = read.isTrue("kitchen_dispatched");
    f.isHospitality = read.isTrue("is_hospitality");
    f.kitchenPending = read.isTrue("kitchen_pending");
    f.kitchenPrinted = read.isTrue("kitchen_printed");
    // No default, so a missing pending quantity stays distinct from a pending quantity of 0.
    f.kitchenPendingQty = read.quantity("kitchen_pending_qty");
    f.soldByWeight = read.isTrue("sold_by_weight");
    f.lineTotal = read.number("line_total", 0);
    f.notes = read.text("notes", QString());
    f.color = read.text("color");
    f.size = read.text("size");
    return PosOrderLineView(std::move(f));
}

bool PosOrderLineView::needsKitchenDispatch() const
{
    return posLineWaitsForKitchen(m_f.kitchenPending, m_f.kitchenPendingQty, m_f.kitchenPrinted,
                                  m_f.kitchenDispatched);
}

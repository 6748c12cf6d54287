// Table orders: the order JSON the terminal reads, additions, edits, discounts, hospitality,
// release, line transfers and settlements.
#include "standin/restaurant.h"

#include "standin/json_util.h"

#include <cmath>

namespace standin {

using ju::s;

namespace {

// Every audit line starts with this prefix. It is cut to the minute, so entries written within one
// minute of each other look the same and only their order in the list tells them apart.
QString auditStamp(const QDateTime &at)
{
    return QStringLiteral("[%1]").arg(at.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
}

} // namespace

// Rounded per line, so the order's subtotal is a sum of the same figures the terminal shows as
// line totals. A hospitality line still returns its full value here; leaving it out of the bill is
// the job of totalsOf().
double Restaurant::Line::total() const
{
    return order_math::roundTo2(qty * unitPrice);
}

double Restaurant::Line::pendingQty() const
{
    const double rest = qty - sentQty;
    return rest >= 0.0005 ? rest : 0.0;
}

// Scans the orders and returns the first one whose status is exactly "open", so pending,
// completed, cancelled and transferred orders are invisible here. The pointer leads to the stored
// order itself: writing through it changes the restaurant's state.
Restaurant::Order *Restaurant::openOrder(qint64 tableId)
{
    for (auto &[id, o] : m_orders)
        if (o.tableId == tableId && o.status == QLatin1String("open"))
            return &o;
    return nullptr;
}

// The non-const search changes nothing and its result goes back out as const, so the cast only
// saves a second copy of the loop.
const Restaurant::Order *Restaurant::openOrder(qint64 tableId) const
{
    return const_cast<Restaurant *>(this)->openOrder(tableId);
}

// Throws only for an id that is known here but belongs to another table or is not open. A missing,
// zero or negative id says nothing about the order and passes, so callers must still look up the
// table's order themselves.
void Restaurant::checkOrderId(qint64 tableId, std::optional<qint64> orderId) const
{
    if (!orderId || *orderId <= 0)
        return;
    // An id the server never issued is the terminal's own placeholder for an order it built while
    // offline (it numbers such orders after the table): the table's open order is meant.
    const auto it = m_orders.find(*orderId);
    if (it == m_orders.end())
        return;
    if (it->second.tableId != tableId || it->second.status != QLatin1String("open"))
        throw Refusal::invalid(QStringLiteral("order_id"),
                               QStringLiteral("The order is no longer open on this table."));
}

// The id only takes part in the check; the order returned is found by table. A terminal's
// placeholder id therefore still reaches the right order, and a table with nothing open is refused
// rather than given a new order.
Restaurant::Order &Restaurant::requireOpenOrder(qint64 tableId, std::optional<qint64> orderId)
{
    checkOrderId(tableId, orderId);
    Order *o = openOrder(tableId);
    if (!o)
        throw Refusal::invalid(QStringLiteral("table"), QStringLiteral("The table has no open order."));
    return *o;
}

// The id is checked before anything is created, so a request that names a closed order is refused
// instead of quietly starting a second order on the table.
Restaurant::Order &Restaurant::openOrCreateOrder(qint64 tableId, std::optional<qint64> orderId, const Caller &caller)
{
    checkOrderId(tableId, orderId);
    if (Order *o = openOrder(tableId))
        return *o;
    Order o;
    o.id = m_nextOrderId++;
    o.tableId = tableId;
    // The section decides the service type once, at creation. It matters for money: totalsOf()
    // applies taxes to dine_in only, so an order opened on a delivery table carries none.
    o.serviceType = sectionOf(tableId) == QLatin1String("delivery") ? QStringLiteral("delivery")
                                                                     : QStringLiteral("dine_in");
    o.createdAt = now();
    o.updatedAt = o.createdAt;
    // The user who opens the order; settle() replaces this with the user who takes the payment.
    o.cashierName = userName(caller.userId);
    // The local order is copied into the map and the stored copy is returned. A reference to the
    // local one would dangle, and edits made through it would be lost.
    return m_orders.emplace(o.id, o).first->second;
}

// The pointer leads into the order's own list, so it must not be kept across a call that adds or
// removes lines.
Restaurant::Line *Restaurant::line(Order &order, qint64 lineId)
{
    for (auto &l : order.lines)
        if (l.id == lineId)
            return &l;
    return nullptr;
}

// Marks an order as changed. Methods call it after their edits and before building the answer, so
// that the JSON already carries the new version and time. Outside the raised mode the version
// stays where it is and only the time moves.
void Restaurant::touch(Order &order)
{
    if (m_orderVersions == OrderVersions::raised)
        ++order.version;
    order.updatedAt = now();
}

order_math::Totals Restaurant::totalsOf(const Order &order) const
{
    return totalsOf(order, order.lines);
}

// Prices any list of lines under the order's own discount, service type and hospitality flag, so a
// part of an order can be totalled by the same rules as the whole.
order_math::Totals Restaurant::totalsOf(const Order &order, const QList<Line> &lines) const
{
    order_math::Inputs in;
    for (const auto &l : lines) {
        // A free line counts in the subtotal but not in the chargeable one: lines of 5000 and a
        // free 3000 give 8000 and 5000.
        in.subtotal += l.total();
        if (!l.free)
            in.chargeableSubtotal += l.total();
    }
    // Case and outer spaces are ignored, but every service type other than dine_in is untaxed, an
    // empty one included.
    in.taxesApply = order.serviceType.trimmed().toLower() == QLatin1String("dine_in");
    in.stateTax = {m_stateTax.enabled, m_stateTax.rate};
    in.serviceTax = {m_serviceTax.enabled, m_serviceTax.rate};
    // A free order keeps its real subtotals and passes only this flag, so the value given away can
    // still be worked out.
    in.wholeOrderFree = order.free;
    in.discountType = order.discountType;
    in.discountValue = order.discountValue;
    return order_math::compute(in);
}

// The configured rates and labels, not amounts. They go out with each order, while the amounts
// computed from them are separate fields of the order JSON.
Json Restaurant::taxesJson() const
{
    return Json{{"state", Json{{"enabled", m_stateTax.enabled}, {"rate", m_stateTax.rate}, {"label", s(m_stateTax.label)}}},
                {"service",
                 Json{{"enabled", m_serviceTax.enabled}, {"rate", m_serviceTax.rate}, {"label", s(m_serviceTax.label)}}}};
}

// The variant key is left out for an item without one, unlike colour and size, whose keys are
// present on every line.
Json Restaurant::lineJson(const Line &l) const
{
    Json j{{"id", l.id}, {"item_id", l.itemId}};
    if (l.variantId)
        j["variant_id"] = *l.variantId;
    j["name"] = s(l.name);
    j["qty"] = l.qty;
    j["unit_price"] = l.unitPrice;
    j["line_total"] = l.total();
    j["notes"] = s(l.notes);
    j["color"] = ju::textOrNull(l.color);
    j["size"] = ju::textOrNull(l.size);
    j["sold_by_weight"] = l.soldByWeight;
    j["is_hospitality"] = l.free;
    // The reporting limit of 0.001 is coarser than the one in pendingQty(): a remainder of 0.0007
    // is returned by that method but is not shown as pending. The quantity key appears only
    // together with a true flag.
    const double pending = l.pendingQty();
    j["kitchen_pending"] = pending >= 0.001;
    if (pending >= 0.001)
        j["kitchen_pending_qty"] = pending;
    // The printed flag alone is not enough, because a line that has never been sent must not read
    // as printed.
    j["kitchen_printed"] = l.sentQty > 0.0 && l.printed;
    j["kitchen_dispatched"] = l.sentQty > 0.0;
    j["kitchen_sent_qty"] = l.sentQty;
    return j;
}

// Guest notes come first, then the cashier's, then the audit lines in the order they were added,
// one per row. Blank notes are skipped so that they leave no empty row.
QString Restaurant::notesText(const Order &order) const
{
    QStringList parts;
    if (!order.guestNotes.trimmed().isEmpty())
        parts << order.guestNotes.trimmed();
    if (!order.cashierNotes.trimmed().isEmpty())
        parts << order.cashierNotes.trimmed();
    parts << order.auditLines;
    return parts.join(QLatin1Char('\n'));
}

Json Restaurant::orderJson(const Order &order) const
{
    return orderJson(order, order.lines);
}

// Takes the lines separately so that a subset can be shown under the order's header. Items, count
// and totals all come from the list passed in, never from the order's own, which keeps them
// consistent with each other.
Json Restaurant::orderJson(const Order &order, const QList<Line> &lines) const
{
    const order_math::Totals t = totalsOf(order, lines);
    Json items = Json::array();
    // Adds up quantities, not lines, and is rounded to a whole number for items_count: 2 teas and
    // 1.4 kg of meat make 3.4, reported as 3.
    double qty = 0.0;
    for (const auto &l : lines) {
        items.push_back(lineJson(l));
        qty += l.qty;
    }
    Json j{{"id", order.id},
           {"table_id", order.tableId > 0 ? Json(order.tableId) : Json(nullptr)},
           {"table_label", ju::textOrNull(tableLabel(order.tableId))},
           {"status", s(order.status)},
           {"order_channel", s(order.channel)},
           {"service_type", s(order.serviceType)},
           {"guest_count", order.guestCount},
           {"is_hospitality", order.free},
           {"discount_type", ju::textOrNull(order.discountType)},
           {"discount_value", order.discountValue},
           {"notes", ju::textOrNull(notesText(order))},
           {"items", items},
           {"items_count", qint64(std::llround(qty))},
           {"taxes", taxesJson()},
           {"subtotal", t.subtotal},
           {"chargeable_subtotal", t.chargeableSubtotal},
           {"discount_amount", t.discountAmount},
           {"tax_state_amount", t.taxStateAmount},
           {"tax_service_amount", t.taxServiceAmount},
           {"delivery_price", order.deliveryPrice},
           {"gross_total", t.grossTotal},
           {"total", t.total},
           {"currency", "IQD"},
           {"state_version", order.version},
           {"created_at", ju::iso(order.createdAt)},
           {"updated_at", ju::iso(order.updatedAt)},
           {"confirmed_at", order.confirmedAt ? ju::iso(*order.confirmedAt) : Json(nullptr)},
           {"cashier_name", ju::textOrNull(order.cashierName)},
           {"pos_register_id", ju::optional(order.registerId)}};
    // The key is removed, not set to null, so in this mode the update time is the only sign of a
    // change that the reader gets.
    if (m_orderVersions == OrderVersions::updatedAtOnly)
        j.erase("state_version");
    // These keys exist only once a payment is recorded; their absence means the order has not been
    // settled.
    if (order.payment) {
        j["pos_settlement_id"] = s(order.payment->settlementId);
        j["settlement_type"] = s(order.payment->type);
        j["settle_currency"] = ju::textOrNull(order.payment->currency);
        j["debt_account_id"] = ju::optional(order.payment->debtAccountId);
    }
    // Contact and acceptance fields are added for the other channels only. An order taken at the
    // terminal does not have these keys at all.
    if (order.channel != QLatin1String("pos")) {
        j["phone"] = ju::textOrNull(order.phone);
        j["address"] = ju::textOrNull(order.address);
        // The guest's table; once a delivery order is accepted, the delivery table it was given.
        j["pos_floor_table_id"] = order.guestTableId ? Json(*order.guestTableId)
            : order.status != QLatin1String("pending") && order.tableId > 0 ? Json(order.tableId)
                                                                            : Json(nullptr);
        j["awaiting_accept"] = order.status == QLatin1String("pending");
    }
    return j;
}

// Works only while the order is open. A method that has just closed an order has to hand it to the
// overload below, or the answer would show an empty table.
Json Restaurant::tableAnswer(qint64 tableId) const
{
    return tableAnswer(tableId, openOrder(tableId));
}

Json Restaurant::tableAnswer(qint64 tableId, const Order *order) const
{
    Json answer{{"table_id", tableId}, {"table_label", s(tableLabel(tableId))}};
    if (order) {
        answer["order"] = orderJson(*order);
        // Repeats the items of the order JSON at the top level, copied from the finished JSON so
        // the two lists cannot differ. Without an order it is an empty array, so a reader can loop
        // over it without a null check.
        answer["lines"] = answer["order"]["items"];
    } else {
        answer["order"] = nullptr;
        answer["lines"] = Json::array();
    }
    return answer;
}

// Reading a table does not open an order on it; a free table answers with a null order.
Json Restaurant::tableOrder(qint64 tableId) const
{
    return tableAnswer(tableId);
}

// Adds to the table's open order if there is one, so calling it twice gives a longer order, not a
// fresh one. The version moves once per call, however many lines are added.
qint64 Restaurant::seedTableOrder(qint64 tableId, int lines, bool sentToKitchen, int guestCount)
{
    Caller owner;
    owner.userId = 1;
    Order &o = openOrCreateOrder(tableId, std::nullopt, owner);
    o.guestCount = guestCount;
    // Walks the menu from the start again when more lines are asked for than there are items. With
    // an empty menu the order is still opened but stays without lines.
    for (int i = 0; i < lines && !m_items.isEmpty(); ++i) {
        const MenuItem &item = m_items[i % m_items.size()];
        Line l;
        l.id = m_nextLineId++;
        l.itemId = item.id;
        l.name = item.nameAr;
        l.qty = 1.0;
        l.unitPrice = item.price;
        l.soldByWeight = item.soldByWeight;
        // From the second round on, the note tells repeated items apart: with 3 items, line index
        // 3 gets "#2" and index 6 gets "#3". It also keeps addItems() from merging into these
        // lines, since that merges only into lines without notes.
        if (i >= m_items.size())
            l.notes = QStringLiteral("#%1").arg(i / m_items.size() + 1);
        // The whole quantity counts as sent, so nothing is left pending on the line.
        if (sentToKitchen) {
            l.sentQty = l.qty;
            l.printed = true;
        }
        o.lines.append(l);
    }
    touch(o);
    return o.id;
}

Json Restaurant::addItems(qint64 tableId, const QList<NewItem> &items, std::optional<qint64> orderId,
                          const Caller &caller)
{
    // The whole list is checked before the order is opened or touched. A bad item in third place
    // thus leaves no half-added order behind, and the error names its position, such as
    // items.2.item_id.
    for (int i = 0; i < items.size(); ++i) {
        const MenuItem *item = menuItem(items[i].itemId);
        if (!item)
            throw Refusal::invalid(QStringLiteral("items.%1.item_id").arg(i),
                                   QStringLiteral("The selected item does not exist."));
        // A variant id has to be one of this item's own; an id that exists on another item is
        // refused too.
        if (items[i].variantId) {
            bool found = false;
            for (const auto &v : item->variants)
                found = found || v.id == *items[i].variantId;
            if (!found)
                throw Refusal::invalid(QStringLiteral("items.%1.variant_id").arg(i),
                                       QStringLiteral("The selected variant does not belong to the item."));
        }
    }
    Order &o = openOrCreateOrder(tableId, orderId, caller);
    // Turkish callers get the English item name and all other languages the Arabic one. The name
    // is stored on the line, so it keeps the language of whoever added it.
    const bool english = caller.lang == QLatin1String("en") || caller.lang == QLatin1String("tr");
    for (const auto &in : items) {
        // Not null here, because the first pass has already refused unknown items.
        const MenuItem *item = menuItem(in.itemId);
        const Variant *variant = nullptr;
        for (const auto &v : item->variants)
            if (in.variantId && v.id == *in.variantId)
                variant = &v;
        // The same item and variant goes onto an existing line, but only one without notes and not
        // free, since its terms would otherwise spread to the new quantity. Weighed items always
        // get their own line, one per weighing. If several lines match, the last one is used.
        Line *same = nullptr;
        if (!item->soldByWeight)
            for (auto &l : o.lines)
                if (l.itemId == in.itemId && l.variantId == in.variantId && l.notes.isEmpty() && !l.free)
                    same = &l;
        if (same) {
            // The merged quantity takes the price already on the line, even if the menu price has
            // changed since. The line is marked unprinted because part of it is new to the
            // kitchen: 2 sent plus 1 added leaves 1 pending.
            same->qty += in.qty;
            same->printed = false;
            continue;
        }
        Line l;
        l.id = m_nextLineId++;
        l.itemId = item->id;
        l.variantId = in.variantId;
        l.name = english ? item->nameEn : item->nameAr;
        l.qty = in.qty;
        // A variant's price replaces the item's price; it is not added to it.
        l.unitPrice = variant ? variant->price : item->price;
        l.color = variant ? variant->color : QString();
        l.size = variant ? variant->size : QString();
        l.soldByWeight = item->soldByWeight;
        o.lines.append(l);
    }
    touch(o);
    return tableAnswer(tableId);
}

// A field that is absent stays as it was, while an empty note clears the old one. Only the
// cashier's note is replaced; the guest's own notes and the audit lines are kept apart and
// survive.
Json Restaurant::updateOrder(qint64 tableId, std::optional<int> guestCount, std::optional<QString> notes,
                             std::optional<qint64> orderId)
{
    Order &o = requireOpenOrder(tableId, orderId);
    if (guestCount)
        o.guestCount = *guestCount;
    if (notes)
        o.cashierNotes = notes->trimmed();
    touch(o);
    return tableAnswer(tableId);
}

// Both refusals come before the first assignment, so a rejected quantity leaves the note unchanged
// as well.
Json Restaurant::updateLine(qint64 tableId, qint64 lineId, std::optional<double> qty, std::optional<QString> notes)
{
    Order &o = requireOpenOrder(tableId, std::nullopt);
    Line *l = line(o, lineId);
    if (!l)
        throw Refusal::notFound(QStringLiteral("Order line not found."));
    if (qty) {
        // The sent quantity is the lower limit: with 2 sent, 2 is accepted and 1 is refused. The
        // small tolerance lets a weighed quantity through when it differs from the sent one only
        // by rounding.
        if (*qty < l->sentQty - 0.0001)
            throw Refusal::invalid(QStringLiteral("qty"),
                                   QStringLiteral("A line sent to the kitchen can only be reduced by a void."));
        // Only an increase brings something new to print; a reduction or an equal value keeps the
        // flag.
        if (*qty > l->qty)
            l->printed = false;
        l->qty = *qty;
    }
    if (notes)
        l->notes = notes->trimmed();
    touch(o);
    return tableAnswer(tableId);
}

Json Restaurant::applyDiscount(qint64 tableId, const QString &type, double value, std::optional<qint64> orderId)
{
    Order &o = requireOpenOrder(tableId, orderId);
    // Clearing a discount is allowed on an order without lines, setting one is not.
    if (value > 0.0 && o.lines.isEmpty())
        throw Refusal::invalid(QStringLiteral("discount_value"), QStringLiteral("The order has no lines to discount."));
    // Zero or less removes the discount. The type is cleared along with the value, so no stale
    // type is left in the order JSON.
    if (value <= 0.0) {
        o.discountType.clear();
        o.discountValue = 0.0;
    } else {
        // Anything other than "fixed", in any case and with outer spaces ignored, is taken as a
        // percentage.
        o.discountType = type.trimmed().toLower() == QLatin1String("fixed") ? QStringLiteral("fixed")
                                                                           : QStringLiteral("percent");
        o.discountValue = value;
    }
    touch(o);
    return tableAnswer(tableId);
}

// Only the order's flag changes. The lines keep their own free marks, so switching the order back
// restores the bill exactly as it was before.
Json Restaurant::setOrderHospitality(qint64 tableId, bool free, std::optional<qint64> orderId)
{
    Order &o = requireOpenOrder(tableId, orderId);
    o.free = free;
    touch(o);
    return tableAnswer(tableId);
}

// Also works on a table without an open order: then only the session ends and the answer has a
// null order. With an order, the sent lines are called off first and the order is cancelled after
// that.
Json Restaurant::releaseTable(qint64 tableId, const QString &reason, std::optional<qint64> orderId,
                              const Caller &caller)
{
    checkOrderId(tableId, orderId);
    Order *o = openOrder(tableId);
    Json voidJobs = Json::array();
    Json cancelled = nullptr;
    if (o) {
        // An order without lines can be dropped by anyone; cancelling ordered goods needs the
        // permission. The check comes before the first ticket or status change, so a refusal
        // leaves everything in place.
        if (!o->lines.isEmpty())
            requirePermission(caller, QStringLiteral("pos.tables.cancel"));
        // Lines the kitchen already has are called off with a cancel ticket per station.
        QMap<QString, QList<Line>> sent;
        for (const auto &l : o->lines) {
            // The kitchen knows nothing of an unsent line, so it needs no ticket and no void
            // record and simply goes with the order.
            if (l.sentQty <= 0.0)
                continue;
            // The item may have left the menu since it was ordered; its ticket then goes to the
            // kitchen station.
            const MenuItem *item = menuItem(l.itemId);
            sent[item ? stationOf(*item) : QStringLiteral("kitchen")].append(l);
        }
        for (auto it = sent.cbegin(); it != sent.cend(); ++it) {
            Json payload = ticketPayload(it.key(), *o, userName(caller.userId), true);
            QList<qint64> ids;
            // Ticket and void record use the sent quantity, not the ordered one: of 3 ordered and
            // 2 sent, 2 are called off, and the recorded loss is 2 times the unit price. The
            // record copies names and amounts, so it can be read without the order.
            for (const auto &l : it.value()) {
                payload["lines"].push_back(Json{{"id", l.id}, {"qty", l.sentQty}, {"name", s(l.name)}, {"notes", s(l.notes)}});
                ids.append(l.id);
                m_voids.append(KitchenVoid{o->id, tableLabel(tableId), o->serviceType, l.name, l.sentQty,
                                           order_math::roundTo2(l.sentQty * l.unitPrice), reason.trimmed(), now(),
                                           userName(caller.userId), o->registerId});
            }
            const qint64 job = queuePrintJob(QStringLiteral("void"), it.key(), payload, o->id, ids);
            // The queue hands back only an id, so the job is looked up again to put its full JSON
            // into the answer.
            for (const auto &j : m_printJobs)
                if (j.id == job)
                    voidJobs.push_back(printJobJson(j));
        }
        o->status = QStringLiteral("cancelled");
        o->auditLines << QStringLiteral("%1 %2").arg(auditStamp(now()), reason.trimmed());
        touch(*o);
        // Built after the status, audit line and touch, so the answer shows the cancelled order in
        // its final state.
        cancelled = orderJson(*o);
    }
    m_sessions.erase(tableId);
    return Json{{"released", true},
                {"table_id", tableId},
                {"table_label", s(tableLabel(tableId))},
                {"order", cancelled},
                {"void_jobs", voidJobs}};
}

Json Restaurant::transferLines(qint64 fromTable, qint64 toTable, const QList<qint64> &lineIds,
                               std::optional<qint64> orderId)
{
    Order *src = openOrder(fromTable);
    Order *dest = openOrder(toTable);
    int onSource = 0;
    int onDest = 0;
    // Counts the ids on both tables before anything changes. The two counts separate a new
    // transfer (all on the source), a repeated one (none there, all on the target) and a mixed
    // list, which is refused.
    for (qint64 id : lineIds) {
        if (src && line(*src, id))
            ++onSource;
        if (dest && line(*dest, id))
            ++onDest;
    }
    if (onSource == 0 && dest && onDest == lineIds.size()) {
        // The same transfer again (a repeated request): it is already done, also when it took the
        // table's last lines and so closed the order it names.
        Json answer = tableAnswer(fromTable);
        answer["from_order"] = src ? orderJson(*src) : Json(nullptr);
        answer["to_order"] = orderJson(*dest);
        answer["to_table_id"] = toTable;
        answer["to_table_label"] = s(tableLabel(toTable));
        return answer;
    }
    // Checked only after the repeat test: a transfer that emptied the source has closed that
    // order, and this check would refuse the repeated request.
    checkOrderId(fromTable, orderId);
    if (!src)
        throw Refusal::invalid(QStringLiteral("table"), QStringLiteral("The table has no open order."));
    if (onSource != lineIds.size())
        throw Refusal::invalid(QStringLiteral("line_ids"), QStringLiteral("Some of the lines are not on this table."));

    // The id is remembered because a new order may be inserted below; the source is then fetched
    // again by id, so the code does not rely on the old pointer surviving the insertion.
    const qint64 srcId = src->id;
    // A new target order takes its service type from its own section, so moved lines can gain or
    // lose taxes. It keeps the source's cashier, but the discount, notes and guest count stay
    // behind.
    if (!dest) {
        Order o;
        o.id = m_nextOrderId++;
        o.tableId = toTable;
        o.serviceType = sectionOf(toTable) == QLatin1String("delivery") ? QStringLiteral("delivery")
                                                                         : QStringLiteral("dine_in");
        o.createdAt = now();
        o.updatedAt = o.createdAt;
        o.cashierName = src->cashierName;
        dest = &m_orders.emplace(o.id, o).first->second;
    }
    src = &m_orders.at(srcId);
    // Lines move whole, with their ids, prices and sent quantities, so nothing already sent
    // becomes pending again. The stable ids are also what lets a repeated request be recognised.
    QList<Line> kept;
    for (const auto &l : src->lines) {
        if (lineIds.contains(l.id))
            dest->lines.append(l);
        else
            kept.append(l);
    }
    src->lines = kept;
    const QString stamp = auditStamp(now());
    src->auditLines << QStringLiteral("%1 Moved %2 line(s) to table %3").arg(stamp).arg(lineIds.size()).arg(tableLabel(toTable));
    dest->auditLines << QStringLiteral("%1 Moved %2 line(s) from table %3")
                            .arg(stamp)
                            .arg(lineIds.size())
                            .arg(tableLabel(fromTable));
    touch(*src);
    touch(*dest);
    // A table left without lines is closed: the answer then has no source order.
    const bool emptied = src->lines.isEmpty();
    // Has to happen before tableAnswer() below, which searches for an open order and would
    // otherwise still show the emptied one.
    if (emptied)
        src->status = QStringLiteral("transferred");

    Json answer = tableAnswer(fromTable);
    answer["from_order"] = emptied ? Json(nullptr) : orderJson(*src);
    answer["to_order"] = orderJson(*dest);
    answer["to_table_id"] = toTable;
    answer["to_table_label"] = s(tableLabel(toTable));
    return answer;
}

// An empty id is never known, so payments sent without one are not mistaken for repeats of each
// other.
bool Restaurant::isSettlementKnown(const QString &settlementId) const
{
    return !settlementId.isEmpty() && m_settlements.contains(settlementId);
}

// Dinars for one unit of the currency; 0 means no rate is set, and paymentFor() refuses on that.
// The codes in the list of other currencies are compared as they stand, so they must be stored in
// upper case.
double Restaurant::rateFor(const QString &code) const
{
    const QString c = code.trimmed().toUpper();
    if (c == QLatin1String("USD"))
        return m_usdRate;
    if (c == QLatin1String("EUR"))
        return m_eurRate;
    for (const auto &fx : m_otherFx)
        if (fx.code == c)
            return fx.rate;
    return 0.0;
}

// The code of the one foreign currency that paid the whole bill, or an empty string for debts,
// dinars and every mixed payment: "usd" gives "USD", while "both:TRY" gives nothing.
QString Restaurant::Payment::singleForeign() const
{
    const QString c = currency.trimmed().toUpper();
    if (type == QLatin1String("debt") || c.isEmpty() || c == QLatin1String("IQD") || c.startsWith(QLatin1String("BOTH")))
        return QString();
    return c;
}

// Works out what stays in the drawer and what goes back to the guest. The paid and received
// amounts are kept as sent; only cash and change are computed. It changes no state and throws when
// a needed rate is missing.
Restaurant::Payment Restaurant::paymentFor(const Order &order, const Settlement &st, double total) const
{
    Payment p;
    p.settlementId = st.id;
    p.type = st.type;
    p.currency = st.currency.trimmed();
    p.debtAccountId = st.debtAccountId;
    p.paidIqd = st.paidIqd;
    p.paidUsd = st.paidUsd;
    p.paidEur = st.paidEur;
    p.receivedIqd = st.receivedIqd;
    p.receivedUsd = st.receivedUsd;
    p.receivedEur = st.receivedEur;
    p.receiptLang = st.receiptLang;
    // No money changes hands in these cases, so cash and change keep their initial values and no
    // exchange rate is needed.
    if (p.type == QLatin1String("debt") || order.free || total <= 0.0)
        return p;

    auto needRate = [this](const QString &code) {
        const double rate = rateFor(code);
        if (rate <= 0.0)
            throw Refusal::invalid(QStringLiteral("settle_currency"),
                                   QStringLiteral("No exchange rate is set for %1.").arg(code));
        return rate;
    };
    // A missing currency means dinars for the calculation, but the stored payment keeps it empty.
    const QString c = p.currency.isEmpty() ? QStringLiteral("IQD") : p.currency;
    const QString lower = c.toLower();
    QString foreign;
    if (lower == QLatin1String("both"))
        foreign = QStringLiteral("USD");
    else if (lower == QLatin1String("both_eur"))
        foreign = QStringLiteral("EUR");
    else if (lower.startsWith(QLatin1String("both:")))
        foreign = c.mid(5).trimmed().toUpper();

    if (!foreign.isEmpty()) {
        // Dinars with a second currency: the foreign part is paid_eur for euros, paid_usd otherwise.
        const double rate = needRate(foreign);
        const double foreignPaid = foreign == QLatin1String("EUR") ? st.paidEur.value_or(0.0) : st.paidUsd.value_or(0.0);
        // Without a stated dinar part, it is what the foreign money leaves open: for a total of
        // 20000 and 10 dollars at a rate of 1500, that is 5000. The limit of 0 covers foreign
        // money worth more than the bill.
        const double iqdPart = st.paidIqd.value_or(std::max(0.0, total - foreignPaid * rate));
        p.cashIqd = iqdPart;
        if (foreign == QLatin1String("USD"))
            p.cashUsd = foreignPaid;
        else if (foreign == QLatin1String("EUR"))
            p.cashEur = foreignPaid;
        const double received = st.receivedIqd.value_or(iqdPart);
        // The change of the whole overpayment: dinars received and the foreign part, less the total.
        p.changeIqd = order_math::customerChangeIqd(std::max(0.0, received + foreignPaid * rate - total));
        // The drawer keeps what came in less what went back.
        p.cashIqd = received - p.changeIqd;
    } else if (c.toUpper() != QLatin1String("IQD")) {
        // The whole bill in one foreign currency: received_iqd and the change are in its units.
        const double rate = needRate(c.toUpper());
        // For a total of 20000 at 1500 the bill is 13.33; 15 received gives 1.67 change and 13.33
        // kept. With no received amount, exact payment is assumed.
        const double amount = order_math::roundTo2(total / rate);
        const double received = st.receivedIqd.value_or(amount);
        p.changeIqd = order_math::roundTo2(std::max(0.0, received - amount));
        const double kept = order_math::roundTo2(received - p.changeIqd);
        if (c.toUpper() == QLatin1String("USD"))
            p.cashUsd = kept;
        else if (c.toUpper() == QLatin1String("EUR"))
            p.cashEur = kept;
    } else {
        // Exact payment unless a received amount is given: 25000 handed over for 20000 makes 5000
        // to give back, before customerChangeIqd() adjusts it, and the drawer keeps the rest.
        p.cashIqd = total;
        if (st.receivedIqd) {
            p.changeIqd = order_math::customerChangeIqd(*st.receivedIqd - total);
            p.cashIqd = *st.receivedIqd - p.changeIqd;
        }
    }
    return p;
}

Json Restaurant::settle(qint64 tableId, const Settlement &st, const Caller &caller)
{
    // Tested first, because a repeated request finds its order completed and would otherwise get a
    // misleading refusal. The 409 carries the recorded order, so the terminal can tell that its
    // payment did arrive.
    if (isSettlementKnown(st.id)) {
        const Order &done = m_orders.at(m_settlements.value(st.id));
        throw Refusal{409, Json{{"duplicate", true},
                                {"message", "This settlement was already recorded."},
                                {"settlement_id", s(st.id)},
                                {"order_id", done.id},
                                {"table_id", done.tableId},
                                {"order", orderJson(done)}}};
    }
    // Comes before requireOpenOrder(), which would report the same order merely as no longer open.
    if (st.orderId && *st.orderId > 0) {
        const auto it = m_orders.find(*st.orderId);
        if (it != m_orders.end() && it->second.status == QLatin1String("completed")) {
            // The error names the field, as a refusal of the order it names: paying it again
            // can never go through.
            Refusal r = Refusal::conflict(QStringLiteral("The order is already settled."));
            r.body["errors"] = Json{{"order_id", Json::array({"The order is already settled."})}};
            throw r;
        }
    }
    Order &o = requireOpenOrder(tableId, st.orderId);
    if (o.lines.isEmpty())
        throw Refusal::invalid(QStringLiteral("order_id"), QStringLiteral("The order has no lines to settle."));
    if (st.type == QLatin1String("debt")) {
        // An unknown account and an inactive one get the same refusal, before anything on the
        // order has changed.
        const DebtAccount *account = st.debtAccountId ? debtAccount(*st.debtAccountId) : nullptr;
        if (!account || !account->active)
            throw Refusal::invalid(QStringLiteral("debt_account_id"),
                                   QStringLiteral("The selected debt account is invalid."));
    }
    const double total = totalsOf(o).total;
    Settlement effective = st;
    // A payment without an id gets a generated one of at most 32 characters, so it can be recorded
    // like the others. The terminal learns it only from the answer, so its own retry without an id
    // is not recognised as a repeat.
    if (effective.id.isEmpty())
        effective.id = newToken().left(32);
    // Can still refuse for want of an exchange rate, so it runs before the first change to the
    // order. From here on the settlement is carried through.
    Payment payment = paymentFor(o, effective, total);

    if (st.notes)
        o.cashierNotes = st.notes->trimmed();
    o.status = QStringLiteral("completed");
    o.confirmedAt = now();
    o.payment = payment;
    if (st.registerId)
        o.registerId = st.registerId;
    o.cashierName = userName(caller.userId);
    touch(o);
    // This entry is what makes a later request with the same id a duplicate; without it the repeat
    // check would find nothing.
    m_settlements.insert(effective.id, o.id);
    m_sessions.erase(tableId);

    Json receiptPayload{{"order_id", o.id}, {"table_id", tableId}, {"table_label", s(tableLabel(tableId))}};
    if (!st.receiptLang.isEmpty())
        receiptPayload["receipt_lang"] = s(st.receiptLang);
    if (!payment.currency.isEmpty())
        receiptPayload["settle_currency"] = s(payment.currency);
    // Queued once the order is completed and its payment stored. The payload names the order
    // rather than listing its lines.
    const qint64 job = queuePrintJob(QStringLiteral("receipt"), QStringLiteral("cashier"), receiptPayload, o.id, {});

    // The order is passed in because it is no longer open, and a lookup by table would answer with
    // none.
    Json answer = tableAnswer(tableId, &o);
    answer["settlement"] = Json{{"settlement_id", s(effective.id)},
                                {"order_id", o.id},
                                {"settlement_type", s(payment.type)},
                                {"settle_currency", ju::textOrNull(payment.currency)},
                                {"total", total},
                                {"change_iqd", payment.changeIqd},
                                {"receipt_job_id", job}};
    return answer;
}

} // namespace standin

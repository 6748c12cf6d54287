// Online (app) orders with their poll, accept and reject; order history, receipts and reopening a
// settled order.
#include "standin/restaurant.h"

#include "standin/json_util.h"

#include <cmath>

namespace standin {

using ju::s;

namespace {

// Takes guest orders from placement to a table, and serves the history, receipts and reopening of
// orders. A new order is stored in m_orders as "pending" without a floor table; terminals find it
// by polling, then accept or reject it. Accepting assigns a table and sets "open", which puts the
// order among the active ones, while rejecting ends it with an optional audit line. History and
// receipts only read the stored orders and compute totals from their lines. Reopening turns a
// "completed" order back to "open" and clears its payment, provided its table has no other open
// order.
bool isActive(const QString &status)
{
    return status == QLatin1String("open") || status == QLatin1String("preparing")
        || status == QLatin1String("out_for_delivery");
}

// Guests order through the web page ("web") or another ordering channel; the terminal's own
// orders are "pos".
bool isOnlineChannel(const QString &channel)
{
    // Everything except the exact text "pos" counts as online, which is why placeOnlineOrder never
    // stores a blank or "pos" channel.
    return channel != QLatin1String("pos");
}

} // namespace

qint64 Restaurant::placeOnlineOrder(const QString &serviceType, std::optional<qint64> tableId,
                                    const QList<NewItem> &items, const QString &phone, const QString &address,
                                    const QString &channel)
{
    Order o;
    o.id = m_nextOrderId++;
    // An order stored as "pos" would be invisible to the poll and could not be accepted or
    // rejected, so such a channel becomes "web".
    o.channel = channel.trimmed().isEmpty() || channel == QLatin1String("pos") ? QStringLiteral("web") : channel;
    o.status = QStringLiteral("pending");
    o.serviceType = serviceType;
    // The table the guest named is kept apart from tableId, which is filled only on acceptance, so
    // a waiting order does not occupy the table.
    o.guestTableId = tableId;
    o.phone = phone;
    o.address = address;
    o.createdAt = now();
    o.updatedAt = o.createdAt;
    for (const auto &in : items) {
        const MenuItem *item = menuItem(in.itemId);
        // The order is stored only after every item was found, so a refusal here leaves no
        // half-built order behind. The ids already drawn are simply skipped.
        if (!item)
            throw Refusal::invalid(QStringLiteral("items"), QStringLiteral("Unknown menu item."));
        Line l;
        l.id = m_nextLineId++;
        l.itemId = item->id;
        l.variantId = in.variantId;
        l.name = item->nameAr;
        l.qty = in.qty;
        l.unitPrice = item->price;
        // A matching variant replaces the item's price and supplies colour and size. Without a
        // match the line keeps the item's own price.
        for (const auto &v : item->variants) {
            if (in.variantId && v.id == *in.variantId) {
                l.unitPrice = v.price;
                l.color = v.color;
                l.size = v.size;
            }
        }
        l.soldByWeight = item->soldByWeight;
        o.lines.append(l);
    }
    // The map receives a copy. Changes made to o after this point would not reach the stored
    // order.
    m_orders.emplace(o.id, o);
    double qty = 0.0;
    for (const auto &l : o.lines)
        qty += l.qty;
    // Only a dine-in order that names a table raises the table alert; a delivery order with a
    // table id does not.
    const bool tableOrder = tableId && serviceType == QLatin1String("dine_in");
    announce(QStringLiteral("order.created"),
             Json{{"order_id", o.id},
                  {"table_id", tableId.value_or(0)},
                  {"web_table_alert", tableOrder},
                  {"items_count", qint64(std::llround(qty))},
                  {"total", totalsOf(o).total},
                  {"table_label", tableId ? Json(s(tableLabel(*tableId))) : Json(nullptr)}});
    return o.id;
}

void Restaurant::setGuestNotes(qint64 orderId, const QString &notes)
{
    const auto it = m_orders.find(orderId);
    if (it == m_orders.end())
        throw Refusal::notFound(QStringLiteral("Order not found."));
    it->second.guestNotes = notes;
    touch(it->second);
}

void Restaurant::setOnlineOrderStatus(qint64 orderId, const QString &status)
{
    const auto it = m_orders.find(orderId);
    if (it == m_orders.end() || !isOnlineChannel(it->second.channel))
        throw Refusal::notFound(QStringLiteral("Order not found."));
    // The text is stored as given. Other methods compare it with exact lower-case names such as
    // "pending" or "completed", so another spelling drops the order out of their lists.
    it->second.status = status;
    touch(it->second);
}

// Produces the order in the configured style of figures: plain numbers, or the same amounts as
// text for clients that must cope with strings.
Json Restaurant::onlineOrderJson(const Order &order) const
{
    Json j = orderJson(order);
    if (m_onlineFigures == OnlineFigures::numbers)
        return j;
    const auto asText = [](Json &value) {
        // Integers are tested first because is_number is true for them too. So 1500 becomes "1500"
        // and 12.5 becomes "12.50"; null or existing text is left alone.
        if (value.is_number_integer())
            value = std::to_string(value.get<qint64>());
        else if (value.is_number())
            value = s(QString::number(value.get<double>(), 'f', 2));
    };
    asText(j["total"]);
    for (Json &item : j["items"])
        asText(item["line_total"]);
    // Indexing a missing key would add it as null, so the key is checked first.
    if (j.contains("pos_floor_table_id"))
        asText(j["pos_floor_table_id"]);
    // Runs last so that the conversion above cannot matter; the line totals stay readable and only
    // the order total is not.
    if (m_onlineFigures == OnlineFigures::unreadableTotal)
        j["total"] = "n/a";
    return j;
}

Json Restaurant::activeOrders() const
{
    Json orders = Json::array();
    // Ids rise with each new order and the map is sorted by id, so walking it backwards lists the
    // newest first.
    for (auto it = m_orders.rbegin(); it != m_orders.rend(); ++it)
        if (isOnlineChannel(it->second.channel) && isActive(it->second.status))
            orders.push_back(onlineOrderJson(it->second));
    return Json{{"orders", orders}};
}

Json Restaurant::pendingOrders() const
{
    Json orders = Json::array();
    for (auto it = m_orders.rbegin(); it != m_orders.rend(); ++it)
        if (isOnlineChannel(it->second.channel) && it->second.status == QLatin1String("pending"))
            orders.push_back(onlineOrderJson(it->second));
    return Json{{"orders", orders}};
}

// Reports on waiting orders without changing them. With orders 7 (at a table) and 9 (no table)
// pending, sinceId 8 gives has_new, a count of 2, order 9 as latest and the signature "tables:7".
Json Restaurant::pollOnlineOrders(qint64 sinceId) const
{
    int pending = 0;
    const Order *latest = nullptr;
    QStringList tableOrders;
    // The binding must be a reference: latest keeps the address of an order and is used after the
    // loop.
    for (const auto &[id, o] : m_orders) {
        if (!isOnlineChannel(o.channel) || o.status != QLatin1String("pending"))
            continue;
        ++pending;
        if (!latest || id > latest->id)
            latest = &o;
        if (o.guestTableId)
            tableOrders << QString::number(id);
    }
    // Only the newest pending id is compared. With sinceId 9 in the example nothing is new and
    // latest is null, yet the count still says 2.
    const bool hasNew = latest && latest->id > sinceId;
    // The signature names the guests' table orders waiting for acceptance, so a terminal notices
    // when that set changes.
    return Json{{"has_new", hasNew},
                {"pending_count", pending},
                {"latest", hasNew ? onlineOrderJson(*latest) : Json(nullptr)},
                {"kitchen_sig", tableOrders.isEmpty() ? std::string() : s(QStringLiteral("tables:") + tableOrders.join(QLatin1Char(',')))},
                {"orders", Json::array()}};
}

// Gives a pending order its table and opens it. The guest's table decides between dine-in and
// delivery, not the service type. No ticket is queued here; the lines reach the kitchen through
// dispatch.
Json Restaurant::acceptOnlineOrder(qint64 orderId)
{
    const auto it = m_orders.find(orderId);
    if (it == m_orders.end() || !isOnlineChannel(it->second.channel))
        throw Refusal::notFound(QStringLiteral("Order not found."));
    Order &o = it->second;
    // A second terminal that accepts or rejects the same order gets a conflict, so an order is
    // handled once.
    if (o.status != QLatin1String("pending"))
        throw Refusal::conflict(QStringLiteral("The order was already handled."));
    Json answer;
    if (o.guestTableId) {
        // Both table checks come before any change to the order, so after a refusal it is still
        // pending and can be tried again.
        if (openOrder(*o.guestTableId))
            throw Refusal::conflict(QStringLiteral("The table already has an open order."));
        o.tableId = *o.guestTableId;
        answer["accept_mode"] = "dine_in";
        answer["table_id"] = o.tableId;
    } else {
        qint64 free = 0;
        for (const auto &t : m_tables) {
            const Floor *f = floor(t.floorId);
            // Takes the first table in list order that lies on a delivery floor and has no open
            // order; 0 means none was found yet.
            if (!free && f && f->section == QLatin1String("delivery") && !openOrder(t.id))
                free = t.id;
        }
        if (!free)
            throw Refusal::conflict(QStringLiteral("No free delivery table."));
        o.tableId = free;
        answer["accept_mode"] = "delivery";
        answer["delivery_table_id"] = free;
        answer["table_id"] = free;
    }
    // From here on the order no longer counts as pending and isActive covers it. The answer is
    // built afterwards, so it shows the new status and table.
    o.status = QStringLiteral("open");
    touch(o);
    announce(QStringLiteral("order.updated"), Json{{"order_id", o.id}, {"table_id", o.tableId}});
    answer["table_label"] = s(tableLabel(o.tableId));
    answer["message"] = "Order accepted.";
    answer["order"] = onlineOrderJson(o);
    return answer;
}

Json Restaurant::rejectOnlineOrder(qint64 orderId, const QString &reason)
{
    const auto it = m_orders.find(orderId);
    if (it == m_orders.end() || !isOnlineChannel(it->second.channel))
        throw Refusal::notFound(QStringLiteral("Order not found."));
    Order &o = it->second;
    if (o.status != QLatin1String("pending"))
        throw Refusal::conflict(QStringLiteral("The order was already handled."));
    o.status = QStringLiteral("rejected");
    // A blank reason is accepted and leaves no audit line.
    if (!reason.trimmed().isEmpty())
        o.auditLines << QStringLiteral("[%1] %2").arg(now().toString(QStringLiteral("yyyy-MM-dd HH:mm")), reason.trimmed());
    touch(o);
    // A rejected order never got a floor table, so the event names the guest's table, or 0 if
    // there was none.
    announce(QStringLiteral("order.cancelled"), Json{{"order_id", o.id}, {"table_id", o.guestTableId.value_or(0)}});
    return Json{{"message", "Order rejected."}, {"order", onlineOrderJson(o)}};
}

// Lists online orders of a period, newest first, with a summary. The limit shortens only the list:
// three matches with limit 1 give one order but orders_count 3.
Json Restaurant::ordersHistory(int limit, const QString &status, std::optional<QDate> from,
                               std::optional<QDate> to) const
{
    const Window w = dateWindow(from, to);
    Json orders = Json::array();
    int count = 0;
    double sales = 0.0, cashIqd = 0.0, cashUsd = 0.0;
    for (auto it = m_orders.rbegin(); it != m_orders.rend(); ++it) {
        const Order &o = it->second;
        // The window includes its start and excludes its end, so an order made exactly on the
        // boundary of two adjoining periods is counted once.
        if (!isOnlineChannel(o.channel) || o.createdAt < w.start || o.createdAt >= w.end)
            continue;
        const QString wanted = status.trimmed().toLower();
        // "accepted" stands for every state an accepted order passes through before it is settled.
        const bool matches = wanted.isEmpty() || wanted == QLatin1String("all") || o.status == wanted
            || (wanted == QLatin1String("accepted") && isActive(o.status));
        if (!matches)
            continue;
        ++count;
        // Open or rejected orders add to the count but not to the money. Cash is added only where
        // a payment is recorded.
        if (o.status == QLatin1String("completed")) {
            sales += totalsOf(o).total;
            if (o.payment) {
                cashIqd += o.payment->cashIqd;
                cashUsd += o.payment->cashUsd;
            }
        }
        // There is no early exit from the loop, because the summary needs the remaining matches as
        // well.
        if (int(orders.size()) < limit)
            orders.push_back(onlineOrderJson(o));
    }
    return Json{{"orders", orders},
                {"summary", Json{{"orders_count", count}, {"total_sales", sales}, {"cash_iqd", cashIqd}, {"cash_usd", cashUsd}}},
                {"period", Json{{"label", s(w.label)}, {"start", ju::iso(w.start)}, {"end", ju::iso(w.end)}}},
                {"restaurant_name", s(m_name)},
                {"currency", "IQD"}};
}

// Builds the receipt for the whole order or for chosen lines, which appear in the order requested.
// One id that is not on the order refuses the whole request.
Json Restaurant::receipt(qint64 orderId, const QString &lang, const std::optional<QList<qint64>> &lineIds,
                         const QString &settleCurrency) const
{
    const auto it = m_orders.find(orderId);
    if (it == m_orders.end())
        throw Refusal::notFound(QStringLiteral("Order not found."));
    const Order &o = it->second;
    QList<Line> lines = o.lines;
    if (lineIds) {
        lines.clear();
        for (qint64 id : *lineIds) {
            bool found = false;
            for (const auto &l : o.lines) {
                if (l.id == id) {
                    lines.append(l);
                    found = true;
                }
            }
            if (!found)
                throw Refusal::invalid(QStringLiteral("line_ids"), QStringLiteral("Line %1 is not on this order.").arg(id));
        }
    }
    // What makes a receipt partial is that a list was given, not its length; an empty list yields
    // a partial receipt without lines.
    return receiptJson(o, lines, bool(lineIds), lang, settleCurrency);
}

Json Restaurant::receiptJson(const Order &o, const QList<Line> &lines, bool partial, const QString &lang,
                             const QString &settleCurrency) const
{
    // Totals come from the lines passed in, so a partial receipt shows the sum of its own lines,
    // not that of the order.
    const order_math::Totals t = totalsOf(o, lines);
    const Json labels = receiptLabels(lang);
    // Picks one of five texts by language code; any other code, including an empty one, gets the
    // Arabic text.
    const auto byLang = [&lang](const char *ar, const char *ku, const char *en, const char *fa, const char *tr) {
        const char *text = lang == QLatin1String("ku") ? ku
            : lang == QLatin1String("en")              ? en
            : lang == QLatin1String("fa")              ? fa
            : lang == QLatin1String("tr")              ? tr
                                                       : ar;
        return Json(text);
    };
    // An explicit currency wins. Otherwise a paid order uses the currency it was settled in, and
    // an unpaid one stays without a foreign amount.
    const QString currency = settleCurrency.isEmpty() && o.payment ? o.payment->currency : settleCurrency;

    Json amounts = Json::array();
    QString foreign;
    // "both" and "usd" give USD, "both:try" gives TRY from the text after the colon, and a bare
    // "gbp" gives GBP. "iqd" or an empty text leaves foreign empty, so only the dinar total is
    // printed.
    const QString lower = currency.trimmed().toLower();
    if (lower == QLatin1String("both") || lower == QLatin1String("usd"))
        foreign = QStringLiteral("USD");
    else if (lower == QLatin1String("both_eur") || lower == QLatin1String("eur"))
        foreign = QStringLiteral("EUR");
    else if (lower.startsWith(QLatin1String("both:")))
        foreign = currency.trimmed().mid(5).toUpper();
    else if (lower.size() == 3 && lower != QLatin1String("iqd"))
        foreign = currency.trimmed().toUpper();
    // The rate is dinars per foreign unit: 15000 at a rate of 1500 prints 10. A currency without a
    // positive rate is left out, which also avoids dividing by zero.
    if (!foreign.isEmpty() && rateFor(foreign) > 0.0) {
        const QString symbol = foreign == QLatin1String("USD") ? QStringLiteral("$")
            : foreign == QLatin1String("EUR")                  ? QStringLiteral("€")
                                                               : foreign;
        amounts.push_back(Json{{"label", s(foreign)}, {"amount", order_math::roundTo2(t.total / rateFor(foreign))}, {"symbol", s(symbol)}});
    }

    Json receipt{{"lang", s(lang)},
                 {"labels", labels},
                 {"currency_symbol", "د.ع"},
                 {"subtotal", t.subtotal},
                 {"discount_amount", t.discountAmount},
                 {"tax_state_amount", t.taxStateAmount},
                 {"tax_service_amount", t.taxServiceAmount},
                 {"total", t.total},
                 {"tax_state_label", s(m_stateTax.label)},
                 {"tax_service_label", s(m_serviceTax.label)},
                 {"amounts", amounts},
                 {"printed_at", ju::iso(now())},
                 {"is_draft", o.status != QLatin1String("completed")},
                 {"is_partial", partial},
                 {"partial_label", partial ? labels.value("partial_invoice", Json("")) : Json(nullptr)},
                 {"is_hospitality", o.free},
                 {"hospitality_label", o.free ? labels.value("hospitality", Json("")) : Json(nullptr)},
                 {"is_debt", o.payment && o.payment->type == QLatin1String("debt")},
                 {"debt_label", o.payment && o.payment->type == QLatin1String("debt") ? Json(byLang("آجل", "قەرز", "On account", "بدهی", "Borç")) : Json(nullptr)},
                 {"service_type_label", o.serviceType == QLatin1String("delivery") ? byLang("دلفري", "دەلیڤەری", "Delivery", "تحویل", "Teslimat")
                                                                                   : byLang("صالة", "هۆڵ", "Dine-in", "سالن", "Salon")},
                 {"table_label", s(tableLabel(o.tableId))},
                 {"order_number", o.id},
                 {"cashier_name", ju::textOrNull(o.cashierName)},
                 {"captain_name", nullptr}};
    // These keys exist only on a paid order, so readers must expect them to be missing. They
    // describe the whole payment, even on a partial receipt.
    if (o.payment) {
        receipt["received_iqd"] = ju::optional(o.payment->receivedIqd);
        receipt["paid_iqd"] = ju::optional(o.payment->paidIqd);
        receipt["paid_usd"] = ju::optional(o.payment->paidUsd);
        receipt["paid_eur"] = ju::optional(o.payment->paidEur);
        receipt["change_iqd"] = o.payment->changeIqd;
    }
    return Json{{"restaurant", Json{{"name", s(m_name)}, {"phone", s(m_phone)}, {"logo", nullptr}}},
                {"order", orderJson(o, lines)},
                {"receipt", receipt},
                {"layout", m_receiptLayout}};
}

// Undoes a settlement so the table can be worked on again. The permission is checked before the
// lookup, so a caller without it does not learn whether the order exists.
Json Restaurant::reopenOrder(qint64 orderId, const Caller &caller)
{
    requirePermission(caller, QStringLiteral("pos.tables.reopen"));
    const auto it = m_orders.find(orderId);
    if (it == m_orders.end())
        throw Refusal::notFound(QStringLiteral("Order not found."));
    Order &o = it->second;
    // An order without a floor table has nowhere to return to, so it is refused like one that is
    // not settled.
    if (o.status != QLatin1String("completed") || o.tableId <= 0)
        throw Refusal::invalid(QStringLiteral("order_id"), QStringLiteral("Only settled orders can be reopened."));
    // A table holds one open order at a time, so a newer one must be closed first. Checking before
    // any change keeps the settlement intact on refusal.
    if (openOrder(o.tableId))
        throw Refusal::conflict(QStringLiteral("The table already has an open order."));
    // The settlement id stays remembered, so a late replay of it is still answered as a duplicate.
    o.status = QStringLiteral("open");
    o.confirmedAt.reset();
    // Without the payment, the receipt becomes a draft again and loses its paid and change
    // figures.
    o.payment.reset();
    o.auditLines << QStringLiteral("[%1] Reopened by %2")
                        .arg(now().toString(QStringLiteral("yyyy-MM-dd HH:mm")), userName(caller.userId));
    touch(o);
    return tableAnswer(o.tableId);
}

} // namespace standin

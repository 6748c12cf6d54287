// Reports computed from the orders, payments and voids held in memory: the shift (daily) and
// range reports with the cash drawer, invoices, debts, the print payload, shift tables, kitchen
// voids and sales per print station.
#include "standin/restaurant.h"

#include "standin/json_util.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace standin {

using ju::s;

namespace {

// Text that does not parse as HH:mm, an empty string included, becomes midnight, so shiftWindow
// has a usable time even when a shift setting is missing or malformed.
QTime parseTime(const QString &hhmm)
{
    const QTime t = QTime::fromString(hhmm, QStringLiteral("HH:mm"));
    return t.isValid() ? t : QTime(0, 0);
}

// The text carries no offset, so it reads as wall-clock time in whatever zone the value itself
// has; shiftWindow uses it for the human-readable label, while the machine-readable bounds go out
// through ju::iso.
QString localText(const QDateTime &t)
{
    return t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

} // namespace

// Finds the shift that began most recently. With a shift of 08:00 to 02:00, at 01:30 on the 10th
// the window runs from the 9th 08:00 to the 10th 02:00. At 05:00 on the 10th it is that same
// window, already over, until the next shift starts at 08:00.
Restaurant::Window Restaurant::shiftWindow() const
{
    const QDateTime n = now();
    const QTime startTime = parseTime(m_shiftStart);
    const QTime endTime = parseTime(m_shiftEnd);
    QDateTime start(n.date(), startTime);
    // Before today's start time the latest shift to begin was yesterday's.
    if (n < start)
        start = start.addDays(-1);
    qint64 length = startTime.secsTo(endTime);
    // A shift that ends at or before its start time crosses midnight: 08:00 to 02:00 gives -21,600
    // seconds, and adding a day makes 64,800, or 18 hours. Equal start and end times give a full
    // 24 hours rather than an empty window.
    if (length <= 0)
        length += 24 * 3600;
    Window w;
    w.start = start;
    w.end = start.addSecs(length);
    w.label = localText(w.start) + QStringLiteral(" — ") + localText(w.end);
    w.shift = true;
    return w;
}

// No dates at all means the current shift; a single date stands for both ends, which gives that
// one day. The dates are not swapped when from is later than to, and such a window matches nothing
// because its end is not after its start.
Restaurant::Window Restaurant::dateWindow(std::optional<QDate> from, std::optional<QDate> to) const
{
    if (!from && !to)
        return shiftWindow();
    const QDate first = from ? *from : *to;
    const QDate last = to ? *to : *from;
    Window w;
    w.start = QDateTime(first, QTime(0, 0));
    // The end is the midnight after the last day and is itself excluded, so the whole last day
    // counts: 3 to 5 May runs up to, but not including, 6 May 00:00.
    w.end = QDateTime(last.addDays(1), QTime(0, 0));
    w.label = first.toString(Qt::ISODate) + QStringLiteral(" — ") + last.toString(Qt::ISODate);
    return w;
}

// The common filter behind the sales reports. The result points into m_orders, so it must be used
// before that container changes, and it comes in the container's own order, not by time. Each
// returned order has confirmedAt set, which callers rely on when they dereference it.
QList<const Restaurant::Order *> Restaurant::settledIn(const Window &w, std::optional<qint64> registerId) const
{
    QList<const Order *> out;
    for (const auto &[id, o] : m_orders) {
        if (o.status != QLatin1String("completed") || !o.confirmedAt)
            continue;
        // Half-open test: a bill confirmed exactly at the end belongs to the next window, so two
        // adjoining windows never count it twice.
        if (*o.confirmedAt < w.start || *o.confirmedAt >= w.end)
            continue;
        // Without a register in the request, the orders of all registers pass.
        if (registerId && o.registerId != registerId)
            continue;
        out.append(&o);
    }
    return out;
}

QList<const Restaurant::Order *> Restaurant::settledNewestFirst(const Window &w, std::optional<qint64> registerId) const
{
    QList<const Order *> out = settledIn(w, registerId);
    // An older order may be settled after a newer one: its bill is the newest.
    std::stable_sort(out.begin(), out.end(), [](const Order *a, const Order *b) {
        // Dereferencing is valid here because settledIn drops orders without a confirmation time.
        // Bills confirmed at the same moment fall back to the higher id first, which keeps the
        // order the same from one call to the next.
        if (*a->confirmedAt != *b->confirmedAt)
            return *a->confirmedAt > *b->confirmedAt;
        return a->id > b->id;
    });
    return out;
}

// Flat keys that the reports merge into their own object. The shift_start and shift_end pair is
// added just for a window made by shiftWindow, so a reader can tell a shift from a date range by
// their presence.
Json Restaurant::periodFields(const Window &w) const
{
    Json j{{"period_label", s(w.label)}, {"period_start", ju::iso(w.start)}, {"period_end", ju::iso(w.end)}};
    if (w.shift) {
        j["shift_start"] = ju::iso(w.start);
        j["shift_end"] = ju::iso(w.end);
    }
    return j;
}

// Adds up the settled orders of the window in one pass and the open orders in a second. The two
// differ in scope: settled figures follow the window, open figures show the present state whatever
// the period, and both respect the register filter.
Json Restaurant::summaryFields(const Window &w, std::optional<qint64> registerId) const
{
    int completed = 0, freeOrders = 0, debtOrders = 0, openOrders = 0;
    double completedTotal = 0, freeValue = 0, debtTotal = 0, openTotal = 0;
    double cashIqd = 0, cashUsd = 0, cashEur = 0, cashSales = 0;
    for (const Order *o : settledIn(w, registerId)) {
        const order_math::Totals t = totalsOf(*o);
        ++completed;
        completedTotal += t.total;
        if (o->free) {
            ++freeOrders;
            // Hospitality value has two sources: the chargeable subtotal of a wholly free order,
            // and the totals of single lines marked free, which are added for every settled order.
            // Only the first also raises the count of hospitality orders.
            freeValue += t.chargeableSubtotal;
        }
        for (const auto &l : o->lines)
            if (l.free)
                freeValue += l.total();
        // Each settled order falls on exactly one side, debt or cash sales, and an order with no
        // payment record counts as cash. That is why cash_sales_iqd plus debt_total gives the same
        // sum as completed_total.
        if (o->payment && o->payment->type == QLatin1String("debt")) {
            ++debtOrders;
            debtTotal += t.total;
        } else {
            cashSales += t.total;
        }
        // The drawer balances come from the amounts stored in the payment and not from the bill
        // totals, so foreign cash stays in its own currency until the conversion below.
        if (o->payment) {
            cashIqd += o->payment->cashIqd;
            cashUsd += o->payment->cashUsd;
            cashEur += o->payment->cashEur;
        }
    }
    for (const auto &[id, o] : m_orders) {
        // An open order without lines is a table nobody has ordered at yet, so it is not counted.
        if (o.status != QLatin1String("open") || o.lines.isEmpty())
            continue;
        if (registerId && o.registerId != registerId)
            continue;
        ++openOrders;
        openTotal += totalsOf(o).total;
    }
    // Foreign cash is converted at the rates in force when the report runs: 7,000 dinars and 30
    // dollars at 1310 give 7,000 + 39,300 = 46,300. A later rate change therefore alters the
    // drawer total of a past period too. The conversion uses the unrounded sums; rounding applies
    // to the two foreign balances shown. Debt stays outside total_iqd.
    return Json{{"completed_orders", completed},
                {"completed_total", completedTotal},
                {"open_orders", openOrders},
                {"open_total", openTotal},
                {"hospitality_orders", freeOrders},
                {"hospitality_value", freeValue},
                {"debt_orders", debtOrders},
                {"debt_total", debtTotal},
                {"cash_drawer", Json{{"total_iqd", cashIqd + cashUsd * m_usdRate + cashEur * m_eurRate},
                                     {"balance_iqd", cashIqd},
                                     {"balance_usd", order_math::roundTo2(cashUsd)},
                                     {"balance_eur", order_math::roundTo2(cashEur)},
                                     {"balance_debt", debtTotal},
                                     {"cash_sales_iqd", cashSales},
                                     {"sales_grand_total_iqd", cashSales + debtTotal},
                                     {"usd_rate", m_usdRate},
                                     {"eur_rate", m_eurRate}}}};
}

// Covers the current shift, with the period and summary keys merged flat into the top level.
// reportPrintPayload builds on this object, so a key added here also reaches the printed daily
// report.
Json Restaurant::dailyReport(std::optional<qint64> registerId) const
{
    const Window w = shiftWindow();
    Json j{{"restaurant_name", s(m_name)},
           {"currency", "IQD"},
           {"base_currency", "IQD"},
           {"currency_symbol", "د.ع"},
           {"pos_register_id", ju::optional(registerId)},
           {"pos_shift_start", s(m_shiftStart)},
           {"pos_shift_end", s(m_shiftEnd)}};
    j.update(periodFields(w));
    j.update(summaryFields(w, registerId));
    j["generated_at"] = ju::iso(now());
    return j;
}

// Holds the same figures as dailyReport but nested under period and summary, for whole calendar
// days. The period bounds are repeated inside the summary so that it can be read without its
// parent.
Json Restaurant::rangeReport(QDate from, QDate to, std::optional<qint64> registerId) const
{
    const Window w = dateWindow(from, to);
    Json summary = summaryFields(w, registerId);
    summary["period_start"] = ju::iso(w.start);
    summary["period_end"] = ju::iso(w.end);
    return Json{{"restaurant_name", s(m_name)},
                {"currency", "IQD"},
                {"base_currency", "IQD"},
                {"currency_symbol", "د.ع"},
                {"pos_register_id", ju::optional(registerId)},
                {"period", Json{{"label", s(w.label)}, {"start", ju::iso(w.start)}, {"end", ju::iso(w.end)}}},
                {"summary", summary},
                {"generated_at", ju::iso(now())}};
}

// The order of the tests decides the label: a free order reads as hospitality even if it has a
// payment, and debt is settled before any currency is looked at.
QString Restaurant::settlementLabel(const Order &o) const
{
    if (o.free)
        return QStringLiteral("ضيافة");
    if (!o.payment)
        return QStringLiteral("—");
    if (o.payment->type == QLatin1String("debt")) {
        // The account may be absent from the payment or no longer be found; a dash then takes the
        // place of the name.
        const DebtAccount *a = o.payment->debtAccountId ? debtAccount(*o.payment->debtAccountId) : nullptr;
        return QStringLiteral("آجل — %1").arg(a ? a->name : QStringLiteral("—"));
    }
    // A payment without a currency counts as dinars.
    const QString c = o.payment->currency.isEmpty() ? QStringLiteral("IQD") : o.payment->currency;
    if (c.compare(QLatin1String("IQD"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("نقدي");
    if (c == QLatin1String("both"))
        return QStringLiteral("نقدي + USD");
    if (c == QLatin1String("both_eur"))
        return QStringLiteral("نقدي + EUR");
    // The rest of the text after the five characters of the prefix is the currency code:
    // "both:try" gives TRY, labelled as dinar cash plus that currency.
    if (c.toLower().startsWith(QLatin1String("both:")))
        return QStringLiteral("نقدي + %1").arg(c.mid(5).toUpper());
    return QStringLiteral("نقدي %1").arg(c.toUpper());
}

// Lists the money that changed hands, receipts first and then the change given back as a line with
// direction payment. The array is empty for a debt or an order without payment, and zero amounts
// produce no line.
Json Restaurant::paymentLines(const Order &o) const
{
    Json lines = Json::array();
    if (!o.payment || o.payment->type == QLatin1String("debt"))
        return lines;
    const Payment &p = *o.payment;
    // For a bill paid wholly in one foreign currency, receivedIqd and changeIqd hold amounts in
    // that currency despite their names, so they are written out under its code and the dinar
    // lines below are skipped.
    if (const QString code = p.singleForeign(); !code.isEmpty()) {
        // Paid all in one other currency: in and out in that currency, no dinars.
        const double rate = rateFor(code);
        // Without a recorded amount the bill is converted: 26,200 dinars at 1310 gives 20.00. A
        // rate of zero or less yields 0, which drops the receipt line instead of dividing by it.
        const double in = p.receivedIqd.value_or(rate > 0 ? order_math::roundTo2(totalsOf(o).total / rate) : 0.0);
        if (in > 0)
            lines.push_back(Json{{"amount", in}, {"currency_code", s(code)}, {"direction", "receipt"}});
        if (p.changeIqd > 0)
            lines.push_back(Json{{"amount", p.changeIqd}, {"currency_code", s(code)}, {"direction", "payment"}});
        return lines;
    }
    // The amount handed over comes before the amount kept, because the change has a line of its
    // own below: 25,000 received with 3,000 change shows as 25,000 in and 3,000 out. cashIqd
    // serves when nothing was recorded as received.
    const double iqdIn = p.receivedIqd.value_or(p.cashIqd);
    if (iqdIn > 0)
        lines.push_back(Json{{"amount", iqdIn}, {"currency_code", "IQD"}, {"direction", "receipt"}});
    if (p.cashUsd > 0)
        lines.push_back(Json{{"amount", p.cashUsd}, {"currency_code", "USD"}, {"direction", "receipt"}});
    if (p.cashEur > 0)
        lines.push_back(Json{{"amount", p.cashEur}, {"currency_code", "EUR"}, {"direction", "receipt"}});
    if (p.changeIqd > 0)
        lines.push_back(Json{{"amount", p.changeIqd}, {"currency_code", "IQD"}, {"direction", "payment"}});
    return lines;
}

// Gives one row per settled bill, newest first, so a limit cuts off the oldest ones.
Json Restaurant::invoicesReport(std::optional<QDate> from, std::optional<QDate> to, std::optional<qint64> registerId,
                                int limit) const
{
    const Window w = dateWindow(from, to);
    const QList<const Order *> settled = settledNewestFirst(w, registerId);
    Json invoices = Json::array();
    for (const Order *o : settled) {
        // Tested before adding, so a limit of zero or less returns an empty list.
        if (int(invoices.size()) >= limit)
            break;
        invoices.push_back(Json{{"order_id", o->id},
                                {"table_label", ju::textOrNull(tableLabel(o->tableId))},
                                {"confirmed_at", ju::iso(*o->confirmedAt)},
                                {"total", totalsOf(*o).total},
                                {"settlement_label", s(settlementLabel(*o))},
                                {"is_hospitality", o->free},
                                {"is_debt", o->payment && o->payment->type == QLatin1String("debt")},
                                {"payment_lines", paymentLines(*o)},
                                {"cashier_name", ju::textOrNull(o->cashierName)},
                                {"pos_register_id", ju::optional(o->registerId)}});
    }
    Json j{{"restaurant_name", s(m_name)}, {"currency", "IQD"}, {"currency_symbol", "د.ع"}};
    j.update(periodFields(w));
    // Counts the rows returned after the limit, which can be fewer than the bills settled in the
    // period.
    j["invoices_count"] = invoices.size();
    j["invoices"] = invoices;
    return j;
}

// Groups the window's debt bills by account, in the order of m_debtAccounts. The sums show what
// was put on account during the period; they are not a running balance.
Json Restaurant::debtsReport(std::optional<QDate> from, std::optional<QDate> to, std::optional<qint64> registerId,
                             const QString &lang) const
{
    const Window w = dateWindow(from, to);
    Json accounts = Json::array();
    double grand = 0;
    int count = 0;
    for (const auto &a : m_debtAccounts) {
        Json invoices = Json::array();
        double total = 0;
        for (const Order *o : settledIn(w, registerId)) {
            // A debt bill is listed under the account whose id it carries. One with no matching
            // account appears in no group and does not enter the grand total.
            if (!o->payment || o->payment->type != QLatin1String("debt") || o->payment->debtAccountId != a.id)
                continue;
            const double t = totalsOf(*o).total;
            total += t;
            invoices.push_back(Json{{"order_id", o->id},
                                    {"table_label", ju::textOrNull(tableLabel(o->tableId))},
                                    {"confirmed_at", ju::iso(*o->confirmedAt)},
                                    {"total", t}});
        }
        // Accounts with no debt in the window are left out, so an empty accounts list means no
        // listed debts.
        if (invoices.empty())
            continue;
        grand += total;
        count += int(invoices.size());
        accounts.push_back(Json{{"account_id", a.id},
                                {"account_name", s(a.name)},
                                {"account_type", s(a.type)},
                                {"account_type_label", s(debtTypeLabel(a.type, lang))},
                                {"orders_count", invoices.size()},
                                {"debt_total", total},
                                {"invoices", invoices}});
    }
    Json j{{"restaurant_name", s(m_name)}, {"currency", "IQD"}, {"currency_symbol", "د.ع"}};
    j.update(periodFields(w));
    j["grand_total"] = grand;
    j["orders_count"] = count;
    j["accounts"] = accounts;
    return j;
}

// The presence of from chooses between a range report and the daily one; to on its own is ignored.
// The same figures go out in two shapes, flat at the top level and nested under report.
Json Restaurant::reportPrintPayload(std::optional<QDate> from, std::optional<QDate> to,
                                    std::optional<qint64> registerId) const
{
    const Window w = from ? dateWindow(from, to) : shiftWindow();
    Json j;
    if (from) {
        j = Json{{"report_type", "range"},
                 {"restaurant_name", s(m_name)},
                 {"currency", "IQD"},
                 {"currency_symbol", "د.ع"},
                 {"pos_register_id", ju::optional(registerId)}};
        j.update(periodFields(w));
        j.update(summaryFields(w, registerId));
    } else {
        j = dailyReport(registerId);
        j["report_type"] = "daily";
    }
    j["layout"] = m_reportLayout;
    // Replaces the time already set by dailyReport on the daily path, and is the first to set it
    // on the range path.
    j["generated_at"] = ju::iso(now());

    // The nested shape the printed reports read; the flat keys above stay for older terminals.
    Json summary = summaryFields(w, registerId);
    summary.update(periodFields(w));
    // The label sits beside the summary in the report object, so it is not repeated inside.
    summary.erase("period_label");
    QSet<qint64> tables;
    int guests = 0;
    QList<QPair<QString, QPair<double, double>>> sold; // name -> (qty, revenue), first sale first
    for (const Order *o : settledIn(w, registerId)) {
        // The set counts a table once however many bills it had, while guests add up per bill: two
        // bills of 4 guests at one table give 1 table and 8 guests. Orders without a table have no
        // effect on the table count.
        if (o->tableId > 0)
            tables.insert(o->tableId);
        guests += o->guestCount;
        for (const auto &l : o->lines) {
            // Items are grouped by the name stored on the order line, so an item renamed between
            // two sales gets two rows.
            auto it = std::find_if(sold.begin(), sold.end(), [&l](const auto &e) { return e.first == l.name; });
            // The iterator must be taken again from insert, since growing the list can move its
            // elements.
            if (it == sold.end())
                it = sold.insert(sold.end(), {l.name, {0.0, 0.0}});
            it->second.first += l.qty;
            // A free line raises the quantity sold but brings in no revenue.
            it->second.second += l.free ? 0.0 : l.total();
        }
    }
    summary["tables_count"] = tables.size();
    summary["guests_count"] = guests;
    // Largest quantity first; the stable sort keeps items with equal quantities in the order they
    // were first met.
    std::stable_sort(sold.begin(), sold.end(),
                     [](const auto &a, const auto &b) { return a.second.first > b.second.first; });
    Json topItems = Json::array();
    for (const auto &[name, figures] : sold)
        topItems.push_back(Json{{"name", s(name)}, {"qty_sold", figures.first}, {"revenue", figures.second}});
    j["restaurant"] = Json{{"name", s(m_name)}};
    j["report"] = Json{{"title", from ? "تقرير مبيعات الفترة" : "تقرير مبيعات"},
                       {"currency_symbol", "د.ع"},
                       {"base_currency_code", "IQD"},
                       {"base_currency_name", "دينار عراقي"},
                       {"period_label", s(w.label)},
                       {"printed_at", ju::iso(now())},
                       {"summary", summary},
                       {"top_items", topItems}};
    return j;
}

// Sorts the orders into four sections, dine-in or delivery by open or settled, across all
// registers, and adds the shift's cash figures.
Json Restaurant::shiftTables() const
{
    const Window w = shiftWindow();
    // Every section starts with both arrays so the shape is the same everywhere; add fills tables
    // for dine-in and orders for delivery, and the other stays empty.
    auto emptySection = [] {
        return Json{{"count", 0}, {"guests_count", 0}, {"total", 0.0}, {"tables", Json::array()}, {"orders", Json::array()}};
    };
    Json dineIn{{"open", emptySection()}, {"settled", emptySection()}};
    Json delivery{{"open", emptySection()}, {"settled", emptySection()}};
    double cashIqd = 0, cashUsd = 0, cashEur = 0, debt = 0;

    // Appends one row and updates the section's running count, guests and total in place, so the
    // section must already hold the starting values from emptySection.
    auto add = [this](Json &section, const Order &o, bool asTable) {
        const order_math::Totals t = totalsOf(o);
        double qty = 0;
        for (const auto &l : o.lines)
            qty += l.qty;
        // Weighed goods make quantities fractional, so the item count is rounded: 1.5 kg alone
        // shows as 2. An order without a table is labelled by its id, such as #17.
        Json row{{asTable ? "table_label" : "label",
                  s(o.tableId > 0 ? tableLabel(o.tableId) : QStringLiteral("#%1").arg(o.id))},
                 {"order_id", o.id},
                 {"guest_count", o.guestCount},
                 {"items_count", qint64(std::llround(qty))},
                 {"total", t.total},
                 {"is_hospitality", o.free},
                 {"is_debt", o.payment && o.payment->type == QLatin1String("debt")},
                 {"confirmed_at", o.confirmedAt ? ju::iso(*o.confirmedAt) : Json(nullptr)}};
        section["count"] = section["count"].get<int>() + 1;
        section["guests_count"] = section["guests_count"].get<int>() + o.guestCount;
        section["total"] = section["total"].get<double>() + t.total;
        section[asTable ? "tables" : "orders"].push_back(row);
    };

    // Open orders are taken whenever they were started, even before this shift, because their
    // tables are still occupied.
    for (const auto &[id, o] : m_orders) {
        if (o.status == QLatin1String("open") && !o.lines.isEmpty()) {
            // Every service type other than delivery is shown under dine-in.
            const bool isDelivery = o.serviceType == QLatin1String("delivery");
            add(isDelivery ? delivery["open"] : dineIn["open"], o, !isDelivery);
        }
    }
    const QList<const Order *> settled = settledNewestFirst(w, std::nullopt);
    for (const Order *o : settled) {
        const bool isDelivery = o->serviceType == QLatin1String("delivery");
        add(isDelivery ? delivery["settled"] : dineIn["settled"], *o, !isDelivery);
        // Cash and debt come from settled orders alone; open tables have no part in the financial
        // block.
        if (o->payment) {
            cashIqd += o->payment->cashIqd;
            cashUsd += o->payment->cashUsd;
            cashEur += o->payment->cashEur;
            if (o->payment->type == QLatin1String("debt"))
                debt += totalsOf(*o).total;
        }
    }
    Json j{{"currency", "IQD"}, {"base_currency", "IQD"}, {"currency_symbol", "د.ع"}, {"usd_symbol", "$"}, {"eur_symbol", "€"}};
    j.update(periodFields(w));
    j["financial"] = Json{{"cash_iqd", cashIqd},
                          {"cash_usd", order_math::roundTo2(cashUsd)},
                          {"cash_eur", order_math::roundTo2(cashEur)},
                          {"debt_total", debt},
                          {"has_cash_usd", cashUsd > 0},
                          {"has_cash_eur", cashEur > 0},
                          {"has_debt", debt > 0},
                          {"cash_drawer_total_iqd", cashIqd + cashUsd * m_usdRate + cashEur * m_eurRate}};
    j["dine_in"] = dineIn;
    j["delivery"] = delivery;
    return j;
}

// Lists voids in the order they are stored in m_voids, under the same half-open window rule as the
// sales reports.
Json Restaurant::kitchenVoidsReport(std::optional<QDate> from, std::optional<QDate> to,
                                    std::optional<qint64> registerId) const
{
    const Window w = dateWindow(from, to);
    Json items = Json::array();
    double total = 0;
    for (const auto &v : m_voids) {
        if (v.at < w.start || v.at >= w.end || (registerId && v.registerId != registerId))
            continue;
        total += v.lineTotal;
        // Where the time is not known, voided_at is null, although the stored time still decided
        // whether the void falls in this window. line_total is taken as recorded and is not
        // multiplied by the quantity.
        items.push_back(Json{{"item_name", s(v.itemName)},
                             {"qty", v.qty},
                             {"table_label", s(v.tableLabel)},
                             {"service_type", s(v.serviceType)},
                             {"line_total", v.lineTotal},
                             {"reason", s(v.reason)},
                             {"voided_at", v.timeKnown ? Json(ju::iso(v.at)) : Json(nullptr)},
                             {"voided_by_name", s(v.by)},
                             {"order_id", v.orderId}});
    }
    Json j{{"restaurant_name", s(m_name)}, {"currency", "IQD"}, {"currency_symbol", "د.ع"}};
    j.update(periodFields(w));
    j["items_count"] = items.size();
    j["lines_total"] = total;
    j["items"] = items;
    return j;
}

// Splits paid sales by print station in two steps: first it collects quantities and revenue per
// station and item name, then it writes the stations out in their configured order. Free orders
// and free lines are left out of both quantity and revenue.
Json Restaurant::stationSalesReport(std::optional<QDate> from, std::optional<QDate> to,
                                    std::optional<qint64> registerId) const
{
    const Window w = dateWindow(from, to);
    struct Sold
    {
        double qty = 0, revenue = 0;
    };
    // Keeps the output order separately, because byStation is a QMap and would list its keys
    // alphabetically.
    QStringList stationOrder;
    for (const auto &st : m_stations)
        stationOrder << ju::text(st.value("key", Json()));
    QMap<QString, QList<QPair<QString, Sold>>> byStation;
    for (const Order *o : settledIn(w, registerId)) {
        if (o->free)
            continue;
        for (const auto &l : o->lines) {
            if (l.free)
                continue;
            // The station comes from the menu as it is now, not from the order line, so moving an
            // item to another station also moves its past sales. An item no longer on the menu
            // counts as kitchen.
            const MenuItem *item = menuItem(l.itemId);
            const QString st = item ? stationOf(*item) : QStringLiteral("kitchen");
            // A station that is missing from the settings is added after the configured ones, so
            // its sales are still in the grand totals.
            if (!stationOrder.contains(st))
                stationOrder << st;
            auto &items = byStation[st];
            auto it = std::find_if(items.begin(), items.end(), [&l](const auto &p) { return p.first == l.name; });
            if (it == items.end())
                it = items.insert(items.end(), {l.name, Sold{}});
            it->second.qty += l.qty;
            it->second.revenue += l.total();
        }
    }
    Json stations = Json::array();
    double grandRevenue = 0, grandQty = 0;
    for (const auto &key : stationOrder) {
        // Stations that sold nothing in the window are omitted.
        if (!byStation.contains(key))
            continue;
        Json items = Json::array();
        double revenue = 0, qty = 0;
        for (const auto &[name, sold] : byStation.value(key)) {
            items.push_back(Json{{"name", s(name)}, {"qty_sold", sold.qty}, {"revenue", sold.revenue}});
            revenue += sold.revenue;
            qty += sold.qty;
        }
        grandRevenue += revenue;
        grandQty += qty;
        // The label falls back to the key when the station has none.
        stations.push_back(Json{{"station", s(key)},
                                {"station_label", stationJson(key).value("label", Json(s(key)))},
                                {"revenue_total", revenue},
                                {"qty_total", qty},
                                {"items", items}});
    }
    Json j{{"restaurant_name", s(m_name)}, {"currency", "IQD"}, {"base_currency", "IQD"}, {"currency_symbol", "د.ع"}};
    j.update(periodFields(w));
    j["grand_revenue"] = grandRevenue;
    j["grand_qty"] = grandQty;
    j["stations"] = stations;
    return j;
}

} // namespace standin

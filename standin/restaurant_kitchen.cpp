// Kitchen dispatch, voids, line hospitality and the print queue the stations poll.
#include "standin/restaurant.h"

#include "standin/json_util.h"

namespace standin {

using ju::s;

// Groups an order's unsent quantities into one kitchen ticket per station and keeps those tickets
// as jobs in a shared list, m_printJobs. Stations read the list through polling and answer each
// job with an acknowledgement or a failure, which changes the job's status and, for kitchen
// tickets, the printed flag of the order lines. Voiding a line adds a cancel ticket to the same
// list for whatever part the kitchen already had. A line's sentQty links the two sides: dispatch
// raises it to the full quantity, and voiding lowers it again.
Json Restaurant::stationJson(const QString &key) const
{
    for (const auto &st : m_stations)
        if (ju::text(st.value("key", Json())) == key)
            return st;
    return Json{{"key", s(key)}, {"label", s(key)}, {"printer", nullptr}, {"font_size", 13}};
}

Json Restaurant::ticketPayload(const QString &station, const Order &order, const QString &staff, bool cancel) const
{
    const Json st = stationJson(station);
    auto number = [&st](const char *key, int fallback) { return st.contains(key) ? st[key] : Json(fallback); };
    return Json{{"station", s(station)},
                {"station_label", st.value("label", Json(s(station)))},
                {"printer_name", st.value("printer", Json(nullptr))},
                {"table_label", s(tableLabel(order.tableId))},
                {"service_type", s(order.serviceType)},
                {"staff_name", s(staff)},
                {"staff_label", "الكاشير"},
                {"ordered_at", ju::iso(now())},
                {"order_time_label", "وقت الطلب"},
                {"order_id", order.id},
                {"table_id", order.tableId},
                {"lines", Json::array()},
                {"font_size", number("font_size", 13)},
                {"margin_left", number("margin_left", 8)},
                {"margin_top", number("margin_top", 8)},
                {"margin_right", number("margin_right", 8)},
                {"margin_bottom", number("margin_bottom", 8)},
                {"line_spacing", number("line_spacing", 4)},
                {"is_cancel", cancel}};
}

// Ids rise by one per job, which the sinceId cursor in pollPrintQueue relies on. The payload is
// taken by value and moved, so the caller's own copy stays intact.
qint64 Restaurant::queuePrintJob(const QString &kind, const QString &station, Json payload, qint64 orderId,
                                 const QList<qint64> &lineIds)
{
    PrintJob job;
    job.id = m_nextJobId++;
    job.kind = kind;
    job.station = station;
    job.payload = std::move(payload);
    job.createdAt = now();
    job.orderId = orderId;
    job.lineIds = lineIds;
    m_printJobs.append(job);
    return job.id;
}

Json Restaurant::printJobJson(const PrintJob &job) const
{
    // A raw job answers with its stored element alone, so its kind, status and even its id do not
    // appear unless the element contains them.
    if (job.raw)
        return *job.raw;
    return Json{{"id", job.id},
                {"kind", s(job.kind)},
                {"station", s(job.station)},
                {"status", s(job.status)},
                {"created_at", ju::iso(job.createdAt)},
                {"payload", job.payload}};
}

Json Restaurant::dispatch(qint64 tableId, std::optional<qint64> orderId, const Caller &caller)
{
    Order &o = requireOpenOrder(tableId, orderId);
    // One ticket per station, lines in order; only what the kitchen does not have yet.
    QStringList stations;
    QMap<QString, QList<qint64>> byStation;
    for (const auto &l : o.lines) {
        // The tolerance keeps floating-point leftovers of weighed quantities from producing a
        // ticket line for practically nothing.
        if (l.pendingQty() < 0.001)
            continue;
        // An item that is no longer on the menu still has to be cooked, so its line falls back to
        // the "kitchen" station.
        const MenuItem *item = menuItem(l.itemId);
        const QString st = item ? stationOf(*item) : QStringLiteral("kitchen");
        if (!stations.contains(st))
            stations.append(st);
        byStation[st].append(l.id);
    }
    Json jobs = Json::array();
    int printed = 0;
    for (const auto &st : stations) {
        Json payload = ticketPayload(st, o, userName(caller.userId), false);
        for (qint64 id : byStation.value(st)) {
            Line *l = line(o, id);
            // The pending quantity must be read before sentQty is raised on the next line. With 5
            // ordered and 3 sent, the ticket asks for the 2 extra, not for 5.
            payload["lines"].push_back(Json{{"id", l->id}, {"qty", l->pendingQty()}, {"name", s(l->name)}, {"notes", s(l->notes)}});
            l->sentQty = l->qty;
            // An earlier acknowledgement does not cover the new quantity, so the line waits for
            // the ack of this ticket.
            l->printed = false;
            ++printed;
        }
        queuePrintJob(QStringLiteral("kitchen"), st, payload, o.id, byStation.value(st));
        jobs.push_back(printJobJson(m_printJobs.last()));
    }
    if (printed > 0)
        touch(o);
    Json answer = tableAnswer(tableId);
    answer["jobs"] = jobs;
    // Counts lines, not units: one line of 4 adds 1. A configured m_dispatchPrintedCount replaces
    // the figure in the answer, while the jobs stay the real ones.
    answer["printed_count"] = m_dispatchPrintedCount.value_or(printed);
    return answer;
}

Json Restaurant::voidLine(qint64 tableId, qint64 lineId, double qty, const QString &reason, const Caller &caller)
{
    Order &o = requireOpenOrder(tableId, std::nullopt);
    Line *l = line(o, lineId);
    if (!l)
        throw Refusal::notFound(QStringLiteral("Order line not found."));
    if (qty > l->qty + 0.0001)
        throw Refusal::invalid(QStringLiteral("qty"),
                               QStringLiteral("Void quantity cannot exceed line quantity (%1).").arg(l->qty));
    // Once any part of a line was sent, the permission and a reason of at least two characters are
    // required, even if this void would only take unsent units.
    const bool dispatched = l->sentQty > 0.0;
    if (dispatched) {
        requirePermission(caller, QStringLiteral("pos.tables.void"));
        if (reason.trimmed().size() < 2)
            throw Refusal::invalid(QStringLiteral("reason"),
                                   QStringLiteral("A reason is required to void a line sent to the kitchen."));
    }
    // What the kitchen has not received yet goes first; only the rest needs a cancel ticket.
    const double voidQty = std::min(qty, l->qty);
    const double fromUnsent = std::min(voidQty, l->pendingQty());
    // Example: 5 on the line, 3 sent, 2 pending, and 4 to void. The 2 pending go first, the other
    // 2 need a cancel ticket, and the line ends with qty 1 and sentQty 1.
    const double fromSent = voidQty - fromUnsent;
    Json voidJobs = Json::array();
    if (fromSent > 0.0005) {
        const MenuItem *item = menuItem(l->itemId);
        const QString st = item ? stationOf(*item) : QStringLiteral("kitchen");
        Json payload = ticketPayload(st, o, userName(caller.userId), true);
        payload["lines"].push_back(Json{{"id", l->id}, {"qty", fromSent}, {"name", s(l->name)}, {"notes", s(l->notes)}});
        queuePrintJob(QStringLiteral("void"), st, payload, o.id, {l->id});
        voidJobs.push_back(printJobJson(m_printJobs.last()));
        // Only the part taken back from the kitchen is recorded, valued at the unit price: 2 units
        // at 1250 give 2500. Voiding unsent units leaves no entry.
        m_voids.append(KitchenVoid{o.id, tableLabel(tableId), o.serviceType, l->name, fromSent,
                                   order_math::roundTo2(fromSent * l->unitPrice), reason.trimmed(), now(),
                                   userName(caller.userId), o.registerId});
    }
    l->qty -= voidQty;
    l->sentQty = std::max(0.0, l->sentQty - fromSent);
    // Removing the line invalidates l, so nothing after this may use it.
    if (l->qty < 0.0005)
        o.lines.removeIf([lineId](const Line &x) { return x.id == lineId; });
    touch(o);
    Json answer = tableAnswer(tableId);
    answer["jobs"] = Json::array();
    answer["void_jobs"] = voidJobs;
    return answer;
}

Json Restaurant::setLineHospitality(qint64 tableId, qint64 lineId, bool free, const Caller &caller)
{
    Q_UNUSED(caller);
    Order &o = requireOpenOrder(tableId, std::nullopt);
    Line *l = line(o, lineId);
    if (!l)
        throw Refusal::notFound(QStringLiteral("Order line not found."));
    // Only the flag changes; quantity, unit price and sent state stay, so it can be switched back
    // without looking the price up again.
    l->free = free;
    touch(o);
    return tableAnswer(tableId);
}

Json Restaurant::pollPrintQueue(qint64 sinceId) const
{
    Json jobs = Json::array();
    qint64 last = 0;
    for (const auto &job : m_printJobs) {
        // The cursor covers acknowledged jobs and those at or below sinceId too, so it does not
        // fall back when nothing is due. It is 0 for an empty list.
        last = std::max(last, job.id);
        // With job 1 acked, 2 failed and 3 new, sinceId 0 returns 2 and 3; in cursor mode it
        // returns all three, because only the id counts there.
        if (job.id > sinceId && (m_printCursorMode || job.status != QLatin1String("acked")))
            jobs.push_back(printJobJson(job));
    }
    return Json{{"last_id", last}, {"jobs", jobs}};
}

void Restaurant::ackPrintJob(qint64 jobId)
{
    for (auto &job : m_printJobs) {
        if (job.id != jobId)
            continue;
        job.status = QStringLiteral("acked");
        // A repeated ack succeeds again and is counted, so duplicates can be seen through
        // printJobAckCount.
        ++job.acks;
        if (job.kind == QLatin1String("kitchen")) {
            const auto it = m_orders.find(job.orderId);
            // The order may be gone by now, and that is no error. A line whose quantity grew after
            // the ticket still has something pending and stays unprinted.
            if (it != m_orders.end())
                for (auto &l : it->second.lines)
                    if (job.lineIds.contains(l.id) && l.pendingQty() < 0.001)
                        l.printed = true;
        }
        announce(QStringLiteral("print.acknowledged"), Json{{"job_id", jobId}});
        return;
    }
    throw Refusal::notFound(QStringLiteral("Print job not found."));
}

void Restaurant::failPrintJob(qint64 jobId)
{
    for (auto &job : m_printJobs) {
        if (job.id != jobId)
            continue;
        ++job.failures;
        // A late failure is counted but does not undo an acknowledgement, which would put the job
        // back into the poll.
        if (job.status != QLatin1String("acked"))
            job.status = QStringLiteral("failed");
        return;
    }
    throw Refusal::notFound(QStringLiteral("Print job not found."));
}

void Restaurant::restartPrintNumbering()
{
    // Jobs are dropped together with the counter, otherwise new ids would collide with old ones in
    // the list. A poller that keeps a higher sinceId sees nothing until the ids pass it.
    m_printJobs.clear();
    m_nextJobId = 1;
}

qint64 Restaurant::queuePrintJob(const QString &kind, const Json &payload)
{
    // Without line ids, acknowledging such a job marks no order line as printed.
    return queuePrintJob(kind, QString(), payload, 0, {});
}

qint64 Restaurant::queueRawPrintJob(const Json &element)
{
    const qint64 id = queuePrintJob(QString(), QString(), Json::object(), 0, {});
    // The job just appended is the last one, so the element lands on it. Polling and acks still go
    // by the returned id, whatever id the element carries.
    m_printJobs.last().raw = element;
    return id;
}

// The pointer refers into m_printJobs, so use it before jobs are added or cleared. An unknown id
// gives null, which the three getters below turn into an empty status or 0.
const Restaurant::PrintJob *Restaurant::printJob(qint64 id) const
{
    for (const auto &job : m_printJobs)
        if (job.id == id)
            return &job;
    return nullptr;
}

QString Restaurant::printJobStatus(qint64 jobId) const
{
    const PrintJob *job = printJob(jobId);
    return job ? job->status : QString();
}

int Restaurant::printJobAckCount(qint64 jobId) const
{
    const PrintJob *job = printJob(jobId);
    return job ? job->acks : 0;
}

int Restaurant::printJobFailureCount(qint64 jobId) const
{
    const PrintJob *job = printJob(jobId);
    return job ? job->failures : 0;
}

int Restaurant::queuedPrintJobCount() const
{
    int n = 0;
    // Failed jobs count as queued, since they can still be polled until they are acknowledged.
    for (const auto &job : m_printJobs)
        n += job.status != QLatin1String("acked") ? 1 : 0;
    return n;
}

} // namespace standin

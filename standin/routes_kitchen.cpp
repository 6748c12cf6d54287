// The kitchen endpoint group: dispatch, voids, free lines and the print queue.
#include "standin/restaurant_routes.h"

#include "standin/route_support.h"

namespace standin::routes {

// The handlers that change a table share one order: resolve the path, read the body, finish, act,
// then record. A bad table id thus answers 404 before the body is looked at, and a bad body
// answers 422 before anything changes.
void installKitchenRoutes(Server &server, Restaurant &restaurant)
{
    Restaurant &r = restaurant;

    authedRoute(server, r, QStringLiteral("POST"), posPath("/tables/{table}/dispatch"), Need::has("pos.tables"),
                [&r](const Request &req, const Caller &c) {
                    const qint64 table = tableKey(req, r);
                    Fields f(req);
                    // Optional, so an absent order_id reaches dispatch as an empty value; 0 and
                    // below are refused.
                    const std::optional<qint64> orderId = f.integer("order_id", false, 1);
                    f.finish();
                    Json answer = r.dispatch(table, orderId, c);
                    // Recorded only after dispatch has returned: if it throws, the change is not
                    // logged. f.json() passes on the whole request body, including fields that no
                    // reader asked for.
                    r.recordChange(req.params.value(QStringLiteral("table")), QStringLiteral("dispatch"), c, f.json());
                    return answer;
                });

    authedRoute(server, r, QStringLiteral("POST"), posPath("/tables/{table}/items/{line}/void"), Need::has("pos.tables"),
                [&r](const Request &req, const Caller &c) {
                    const qint64 table = tableKey(req, r);
                    // Checks only that the id is a positive number; whether the line exists on
                    // this table is not tested before voidLine gets it.
                    const qint64 line = pathId(req, "line", QStringLiteral("Order line"));
                    Fields f(req);
                    const std::optional<QString> reason = f.text("reason", false, 255);
                    // The bound is exclusive: 0 is refused, while a part such as 0.5 is accepted.
                    const std::optional<double> qty = f.number("qty", true, 0.0);
                    f.finish();
                    Json answer = r.voidLine(table, line, *qty, reason.value_or(QString()), c);
                    r.recordChange(req.params.value(QStringLiteral("table")), QStringLiteral("void"), c, f.json());
                    return answer;
                });

    // Unlike the routes above, this one needs the right to be held explicitly; broad implications
    // don't count.
    authedRoute(server, r, QStringLiteral("POST"), posPath("/tables/{table}/items/{line}/hospitality"),
                Need::exactly("pos.tables.hospitality"), [&r](const Request &req, const Caller &c) {
                    const qint64 table = tableKey(req, r);
                    const qint64 line = pathId(req, "line", QStringLiteral("Order line"));
                    Fields f(req);
                    // Required because both values are meaningful: a missing field is refused
                    // rather than read as false.
                    const std::optional<bool> free = f.boolean("is_hospitality", true);
                    f.finish();
                    Json answer = r.setLineHospitality(table, line, *free, c);
                    r.recordChange(req.params.value(QStringLiteral("table")), QStringLiteral("line_hospitality"), c,
                                   f.json());
                    return answer;
                });

    authedRoute(server, r, QStringLiteral("GET"), posPath("/print-queue/poll"), Need::signedIn(),
                [&r](const Request &req, const Caller &) {
                    // Without since_id the poll starts from 0. A negative or blank value is
                    // refused with 422 instead of falling back to 0.
                    return r.pollPrintQueue(queryInteger(req, "since_id", 0).value_or(0));
                });

    authedRoute(server, r, QStringLiteral("POST"), posPath("/print-queue/{job}/ack"), Need::signedIn(),
                [&r](const Request &req, const Caller &) {
                    const qint64 job = pathId(req, "job", QStringLiteral("Print job"));
                    // The answer is built only once this call returns, and it repeats the parsed
                    // id, so "007" comes back as 7.
                    r.ackPrintJob(job);
                    return Json{{"ok", true}, {"id", job}, {"status", "acked"}};
                });

    authedRoute(server, r, QStringLiteral("POST"), posPath("/print-queue/{job}/fail"), Need::signedIn(),
                [&r](const Request &req, const Caller &) {
                    const qint64 job = pathId(req, "job", QStringLiteral("Print job"));
                    // Follows the same path as the ack route, differing only in the call made and
                    // the status reported.
                    r.failPrintJob(job);
                    return Json{{"ok", true}, {"id", job}, {"status", "failed"}};
                });
}

} // namespace standin::routes

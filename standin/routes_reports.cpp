// Every report endpoint under /reports: the reports group's daily, range, invoices, debts, print
// payload and shift tables, and the kitchen group's kitchen voids and station sales.
#include "standin/restaurant_routes.h"

#include "standin/route_support.h"

namespace standin::routes {

namespace {

// Publishes the report endpoints, each a thin step from query parameters to one Restaurant report
// call. The helpers here build the paths, settle which register a report covers and refuse a
// reversed date range. A handler reads its dates first, checks their order, and only then asks for
// the report. Failures are thrown as refusals, so the first bad parameter ends the request.
QString reportsPath(const char *rest)
{
    // No separator is added, so the argument must bring its own leading slash: "/daily" gives
    // "/api/v1/pos/reports/daily".
    return QStringLiteral("/api/v1/pos/reports") + QString::fromLatin1(rest);
}

// A register of 0 is sent by terminals bound to no register: the whole restaurant.
std::optional<qint64> registerOf(const Request &req)
{
    // The bound of 0 lets the unbound terminal's value through to the next line, which maps it to
    // no register; 3 stays 3.
    const std::optional<qint64> reg = queryInteger(req, "pos_register_id", 0);
    return reg && *reg > 0 ? reg : std::nullopt;
}

// Compares only when both dates are given, so an open-ended range passes. Equal dates pass too, as
// a one-day range; from the 5th to the 4th is refused, with the fault put on "to".
void checkOrder(const std::optional<QDate> &from, const std::optional<QDate> &to)
{
    if (from && to && *to < *from)
        throw Refusal::invalid(QStringLiteral("to"), QStringLiteral("The to date must not be before the from date."));
}

} // namespace

void installReportRoutes(Server &server, Restaurant &restaurant)
{
    Restaurant &r = restaurant;
    // Shared by the report routes below except shift-tables, which has its own requirement.
    const Need reports = Need::exactly("pos.reports");

    authedRoute(server, r, QStringLiteral("GET"), reportsPath("/daily"), reports,
                [&r](const Request &req, const Caller &) { return r.dailyReport(registerOf(req)); });

    authedRoute(server, r, QStringLiteral("GET"), reportsPath("/range"), reports, [&r](const Request &req, const Caller &) {
        const std::optional<QDate> from = queryDate(req, "from");
        const std::optional<QDate> to = queryDate(req, "to");
        // Both dates must be proved present before the dereferences in the report call. With
        // neither sent, the refusal names only "from", since the first throw ends the handler.
        if (!from)
            throw Refusal::invalid(QStringLiteral("from"), QStringLiteral("The from parameter is required."));
        if (!to)
            throw Refusal::invalid(QStringLiteral("to"), QStringLiteral("The to parameter is required."));
        checkOrder(from, to);
        return r.rangeReport(*from, *to, registerOf(req));
    });

    authedRoute(server, r, QStringLiteral("GET"), reportsPath("/invoices"), reports, [&r](const Request &req, const Caller &) {
        const std::optional<QDate> from = queryDate(req, "from");
        const std::optional<QDate> to = queryDate(req, "to");
        checkOrder(from, to);
        // The default and the cap are both 500: no limit gives 500, 800 gives 500, 20 stays 20.
        // The result therefore fits the cast to int.
        const qint64 limit = std::min<qint64>(queryInteger(req, "limit", 1).value_or(500), 500);
        return r.invoicesReport(from, to, registerOf(req), int(limit));
    });

    authedRoute(server, r, QStringLiteral("GET"), reportsPath("/debts"), reports, [&r](const Request &req, const Caller &) {
        const std::optional<QDate> from = queryDate(req, "from");
        const std::optional<QDate> to = queryDate(req, "to");
        // Either date may still be unset here; it is passed on unset and not replaced by a
        // default.
        checkOrder(from, to);
        return r.debtsReport(from, to, registerOf(req), requestLang(req));
    });

    authedRoute(server, r, QStringLiteral("GET"), reportsPath("/print"), reports, [&r](const Request &req, const Caller &) {
        const std::optional<QDate> from = queryDate(req, "from");
        const std::optional<QDate> to = queryDate(req, "to");
        checkOrder(from, to);
        return r.reportPrintPayload(from, to, registerOf(req));
    });

    // The shift summary of the tables overview is open to whoever works the tables.
    authedRoute(server, r, QStringLiteral("GET"), reportsPath("/shift-tables"), Need::has("pos.tables"),
                [&r](const Request &, const Caller &) { return r.shiftTables(); });

    authedRoute(server, r, QStringLiteral("GET"), reportsPath("/kitchen-voids"), reports,
                [&r](const Request &req, const Caller &) {
                    const std::optional<QDate> from = queryDate(req, "from");
                    const std::optional<QDate> to = queryDate(req, "to");
                    checkOrder(from, to);
                    return r.kitchenVoidsReport(from, to, registerOf(req));
                });

    authedRoute(server, r, QStringLiteral("GET"), reportsPath("/station-sales"), reports,
                [&r](const Request &req, const Caller &) {
                    const std::optional<QDate> from = queryDate(req, "from");
                    const std::optional<QDate> to = queryDate(req, "to");
                    checkOrder(from, to);
                    return r.stationSalesReport(from, to, registerOf(req));
                });
}

} // namespace standin::routes

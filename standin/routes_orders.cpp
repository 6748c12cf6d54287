// The orders endpoint group: online (app) orders, their history, receipts and reopening.
#include "standin/restaurant_routes.h"

#include "standin/route_support.h"

namespace standin::routes {

// Registers the endpoints through which terminals follow, accept, reject and reopen online orders
// and fetch their history and receipts. Each handler turns path, query or body values into typed
// arguments, then answers with the result of a single Restaurant call. Input checks come before
// that call, so a refused request changes nothing. The handlers hold no state of their own; they
// share one Restaurant by reference, which must outlive them.
void installOrderRoutes(Server &server, Restaurant &restaurant)
{
    Restaurant &r = restaurant;

    authedRoute(server, r, QStringLiteral("GET"), posPath("/orders/active"), Need::has("pos.orders"),
                [&r](const Request &, const Caller &) { return r.activeOrders(); });

    authedRoute(server, r, QStringLiteral("GET"), posPath("/orders/pending"), Need::has("pos.orders"),
                [&r](const Request &, const Caller &) { return r.pendingOrders(); });

    authedRoute(server, r, QStringLiteral("GET"), posPath("/orders/poll"), Need::has("pos.orders"),
                [&r](const Request &req, const Caller &) {
                    // The count is read for its check alone and its value is dropped. Only
                    // since_id reaches the poll, and a request without it starts from 0.
                    queryInteger(req, "known_count", -1);
                    return r.pollOnlineOrders(queryInteger(req, "since_id", 0).value_or(0));
                });

    authedRoute(server, r, QStringLiteral("POST"), posPath("/orders/{order}/accept"), Need::has("pos.orders"),
                [&r](const Request &req, const Caller &) {
                    return r.acceptOnlineOrder(pathId(req, "order", QStringLiteral("Order")));
                });

    authedRoute(server, r, QStringLiteral("POST"), posPath("/orders/{order}/reject"), Need::has("pos.orders"),
                [&r](const Request &req, const Caller &) {
                    const qint64 order = pathId(req, "order", QStringLiteral("Order"));
                    Fields f(req);
                    const std::optional<QString> reason = f.text("reason", false, 255);
                    // finish() belongs after the last field is read and before the order is
                    // touched. The reason is optional, and a missing one goes on as an empty text.
                    f.finish();
                    return r.rejectOnlineOrder(order, reason.value_or(QString()));
                });

    authedRoute(server, r, QStringLiteral("GET"), posPath("/orders/history"), Need::has("pos.orders"),
                [&r](const Request &req, const Caller &) {
                    // Without a limit, 50 orders are asked for. The cap is applied while the value
                    // is still 64-bit, so 800 becomes 500 and the cast to int cannot overflow.
                    const qint64 limit = queryInteger(req, "limit", 1).value_or(50);
                    return r.ordersHistory(int(std::min<qint64>(limit, 500)), req.queryValue(QStringLiteral("status")),
                                           queryDate(req, "from"), queryDate(req, "to"));
                });

    authedRoute(server, r, QStringLiteral("GET"), posPath("/orders/{order}/receipt"), Need::signedIn(),
                [&r](const Request &req, const Caller &) {
                    const qint64 order = pathId(req, "order", QStringLiteral("Order"));
                    // Stays unset when line_ids is missing or blank, which differs from a list:
                    // "3, 7" gives 3 and 7, while "3,,7" is refused because its empty middle part
                    // is not a number.
                    std::optional<QList<qint64>> lineIds;
                    const QString ids = req.queryValue(QStringLiteral("line_ids")).trimmed();
                    if (!ids.isEmpty()) {
                        lineIds.emplace();
                        for (const QString &part : ids.split(QLatin1Char(','))) {
                            bool ok = false;
                            const qint64 id = part.trimmed().toLongLong(&ok);
                            if (!ok || id < 1)
                                throw Refusal::invalid(QStringLiteral("line_ids"),
                                                       QStringLiteral("The line_ids parameter must list line ids."));
                            lineIds->append(id);
                        }
                    }
                    return r.receipt(order, requestLang(req), lineIds,
                                     req.queryValue(QStringLiteral("settle_currency")).trimmed());
                });

    authedRoute(server, r, QStringLiteral("POST"), posPath("/orders/reopen"), Need::has("pos.tables"),
                [&r](const Request &req, const Caller &c) {
                    Fields f(req);
                    const std::optional<qint64> order = f.integer("order_id", true, 1);
                    // The dereference below relies on finish() ending a request that lacks
                    // order_id.
                    f.finish();
                    return r.reopenOrder(*order, c);
                });
}

} // namespace standin::routes

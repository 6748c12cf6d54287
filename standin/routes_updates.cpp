// The update check: whether a newer terminal version exists and how urgent it is. No bearer token.
#include "standin/restaurant_routes.h"

#include "standin/route_support.h"

namespace standin::routes {

// The route keeps a reference to the restaurant, not a copy, so the restaurant has to outlive the
// server that holds the route.
void installUpdateRoutes(Server &server, Restaurant &restaurant)
{
    Restaurant &r = restaurant;
    openRoute(server, QStringLiteral("GET"), QStringLiteral("/api/v1/app-updates/check"), [&r](const Request &req) {
        // An absent parameter reads as an empty string and a blank one trims to it, so both get
        // the same refusal.
        const QString product = req.queryValue(QStringLiteral("product")).trimmed();
        const QString platform = req.queryValue(QStringLiteral("platform")).trimmed();
        const QString version = req.queryValue(QStringLiteral("current_version")).trimmed();
        // The checks run in the order product, platform, current_version; when several are
        // missing, the refusal names the first of them.
        if (product.isEmpty())
            throw Refusal::invalid(QStringLiteral("product"), QStringLiteral("The product parameter is required."));
        if (platform.isEmpty())
            throw Refusal::invalid(QStringLiteral("platform"), QStringLiteral("The platform parameter is required."));
        if (version.isEmpty())
            throw Refusal::invalid(QStringLiteral("current_version"),
                                   QStringLiteral("The current_version parameter is required."));
        return r.appUpdateCheck(product, platform, version);
    });
}

} // namespace standin::routes

// The auth endpoint group: device activation, sign-in and out, the owner-password check and the
// bootstrap block.
#include "standin/restaurant_routes.h"

#include "standin/route_support.h"

namespace standin::routes {

// The handlers keep a reference to the restaurant, so it must outlive the server's routes.
// Activation and login are open because the caller has no token yet.
void installAuthRoutes(Server &server, Restaurant &restaurant)
{
    Restaurant &r = restaurant;

    openRoute(server, QStringLiteral("POST"), QStringLiteral("/api/v1/device/activate"), [&r](const Request &req) {
        Fields f(req);
        const std::optional<QString> slug = f.text("restaurant_slug", true, 120);
        const std::optional<QString> password = f.text("activation_password", true, 200);
        // The value is dropped, but the call still refuses an "app" that isn't a string or is
        // longer than 20 characters.
        f.text("app", false, 20);
        const std::optional<QString> device = f.text("device_name", false, 120);
        f.finish();
        // The default name replaces only an absent or null device_name; a blank one is passed on
        // as sent.
        return r.activateDevice(*slug, *password, device.value_or(QStringLiteral("POS Device")));
    });

    openRoute(server, QStringLiteral("POST"), QStringLiteral("/api/v1/pos/auth/login"), [&r](const Request &req) {
        Fields f(req);
        // Neither name is marked as required, since either will do. A non-blank login wins,
        // otherwise email takes its place, and the error is added only if both fail.
        std::optional<QString> login = f.text("login", false, 190);
        const std::optional<QString> email = f.text("email", false, 190);
        if (!login || login->trimmed().isEmpty())
            login = email;
        if (!login || login->trimmed().isEmpty())
            f.fail(QStringLiteral("login"), QStringLiteral("The login field is required."));
        const std::optional<QString> password = f.text("password", true, 200);
        const std::optional<QString> device = f.text("device_name", false, 120);
        const std::optional<QString> slug = f.text("restaurant_slug", false, 120);
        const std::optional<qint64> restaurantId = f.integer("restaurant_id", false, 1);
        // Must come before the dereferences below: it throws if login or password is unusable.
        f.finish();
        return r.login(login->trimmed(), *password, device.value_or(QString()), restaurantId, slug.value_or(QString()));
    });

    authedRoute(server, r, QStringLiteral("POST"), QStringLiteral("/api/v1/pos/auth/logout"), Need::signedIn(),
                [&r](const Request &, const Caller &c) {
                    // The token is the one that authedRoute has just accepted, so a client can't
                    // name another session to end.
                    r.logout(c.token);
                    return Json{{"message", "Logged out."}};
                });

    authedRoute(server, r, QStringLiteral("POST"), QStringLiteral("/api/v1/pos/auth/verify-owner-password"),
                Need::signedIn(), [&r](const Request &req, const Caller &) {
                    Fields f(req);
                    const std::optional<QString> password = f.text("password", true, 200);
                    f.finish();
                    // The result isn't looked at: the confirmation follows whenever this call
                    // returns, and only an exception can prevent it.
                    r.verifyOwnerPassword(*password);
                    return Json{{"ok", true}, {"message", "Owner password confirmed."}};
                });

    authedRoute(server, r, QStringLiteral("GET"), QStringLiteral("/api/v1/pos/bootstrap"), Need::signedIn(),
                [&r](const Request &, const Caller &c) { return r.bootstrap(c); });
}

} // namespace standin::routes

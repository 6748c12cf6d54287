/*
 * Single entry point that hands one server and one shared restaurant to each route group, so their
 * endpoints answer from the same state; assets need only the server.
 */
#include "standin/restaurant_routes.h"

namespace standin {

void installRestaurantRoutes(Server &server, Restaurant &restaurant)
{
    routes::installAuthRoutes(server, restaurant);
    routes::installTableRoutes(server, restaurant);
    routes::installKitchenRoutes(server, restaurant);
    routes::installOrderRoutes(server, restaurant);
    routes::installReportRoutes(server, restaurant);
    routes::installSettingsRoutes(server, restaurant);
    routes::installUpdateRoutes(server, restaurant);
    routes::installAssetRoutes(server);
}

} // namespace standin

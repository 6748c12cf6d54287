#pragma once

#include "standin/restaurant.h"
#include "standin/standin_server.h"

namespace standin {

// Registers every endpoint of the central server that the terminal calls, answered from
// `restaurant`. Both must outlive the server's use of the routes.
void installRestaurantRoutes(Server &server, Restaurant &restaurant);

namespace routes {
void installTableRoutes(Server &server, Restaurant &restaurant);
void installKitchenRoutes(Server &server, Restaurant &restaurant);
void installOrderRoutes(Server &server, Restaurant &restaurant);
void installAuthRoutes(Server &server, Restaurant &restaurant);
void installReportRoutes(Server &server, Restaurant &restaurant);
void installSettingsRoutes(Server &server, Restaurant &restaurant);
void installUpdateRoutes(Server &server, Restaurant &restaurant);
// Outside files (logo, fonts); no state.
void installAssetRoutes(Server &server);
} // namespace routes

} // namespace standin

#include "standin/event_feed.h"
#include "standin/misbehave_route.h"
#include "standin/restaurant.h"
#include "standin/restaurant_routes.h"
#include "standin/standin_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmora-standin"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in central server for the Velmora terminal (loopback only)."));
    parser.addHelpOption();
    QCommandLineOption portOption(QStringList{QStringLiteral("p"), QStringLiteral("port")},
                                  QStringLiteral("Port to listen on (0 picks a free one)."), QStringLiteral("port"),
                                  QStringLiteral("8787"));
    parser.addOption(portOption);
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    // toUInt() accepts numbers beyond the port range, and the cast to quint16 below would wrap
    // them: 70000 would become 4464.
    if (!portOk || port > 65535) {
        QTextStream(stderr) << "Not a port number: " << parser.value(portOption) << "\n";
        return 1;
    }

    // Seeded before the feed exists, so seeding adds nothing to the event log. Declaration order
    // matters too: the feed, declared last, is destroyed first, while the restaurant it unhooks
    // from still exists.
    standin::Restaurant restaurant;
    restaurant.seedDemoActivity();
    restaurant.seedDemoPrinting();
    standin::Server server;
    standin::installRestaurantRoutes(server, restaurant);
    standin::installMisbehaveRoute(server);
    if (!server.listen(quint16(port))) {
        QTextStream(stderr) << "Cannot listen on port " << parser.value(portOption) << "\n";
        return 1;
    }
    // The event feed on a port of its own, announced by the bootstrap (the print agent listens).
    standin::EventFeed feed(restaurant, server);
    if (!feed.listen()) {
        QTextStream(stderr) << "Cannot open the event feed\n";
        return 1;
    }
    // Has to follow listen(), because the announced block includes the port picked there.
    feed.advertise(QStringLiteral("reverb"));
    QTextStream out(stdout);
    // Uses origin() rather than the option's value, as port 0 leaves the choice to the system. The
    // closing Qt::endl flushes the text before exec() blocks, so a script reading the output gets
    // it at once.
    out << "Stand-in server at " << server.origin() << "\n"
        << "Event feed at " << feed.socketAddress(QStringLiteral("/app/") + feed.appKey()) << "\n"
        << "Demo sign-in (loopback only):\n"
        << "  restaurant code     " << standin::Restaurant::kSlug << "\n"
        << "  activation password " << standin::Restaurant::kActivationPassword << "\n"
        << "  owner               " << standin::Restaurant::kOwnerLogin << " / " << standin::Restaurant::kOwnerPassword
        << "\n"
        << "  cashier             " << standin::Restaurant::kCashierLogin << " / "
        << standin::Restaurant::kCashierPassword << "\n"
        << "Misbehave on demand: POST " << server.origin() << standin::misbehavePath
        << " (see standin/misbehave_route.h)" << Qt::endl;
    return app.exec();
}

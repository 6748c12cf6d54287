#include "services_fixture.h"

#include "offline/pos_sync_events.h"
#include "platform/pos_secure_store.h"
#include "support/async_test.h"

ServicesFixture::ServicesFixture()
    : secure(std::make_shared<MemorySecureStore>())
    , offline(PosOfflineContext::over(temp.db()))
    , store(&offline->store)
    , reconciler(&offline->reconciler)
    , syncState(offline->syncState)
    , inflight(offline->inflight)
{
    PosSecureStore::setInstance(secure);
    PosApiClient::setUiLang(QStringLiteral("ar"));
    standin::installRestaurantRoutes(server, restaurant);
    server.route(QStringLiteral("GET"), probePath, [](const standin::Request &) { return standin::Response::empty(204); });
    if (!server.listen())
        qFatal("the stand-in could not listen");

    client = PosApiClient::create(server.origin());
    client->setAttemptTimeout(std::chrono::milliseconds(2000));
    const Json login = runTask(client->post(QStringLiteral("/api/v1/pos/auth/login"),
                                            Json{{"login", standin::Restaurant::kOwnerLogin.toStdString()},
                                                 {"email", standin::Restaurant::kOwnerLogin.toStdString()},
                                                 {"password", standin::Restaurant::kOwnerPassword.toStdString()}},
                                            PosPostOptions{false, true}));
    runTask(client->saveToken(QString::fromStdString(login.value("token", std::string()))));

    runTask(db().database());
    // Built once and copied into the lambda, so the probe keeps no reference to the fixture.
    const QString probeUrl = server.origin() + probePath;
    offline->makeProbe = [probeUrl] { return loopbackProbe(probeUrl); };
    engine = std::make_shared<PosTransactionEngine>(offline);
    tables = std::make_unique<TablesApi>(client, engine);
    kitchen = std::make_unique<KitchenApi>(client, engine);
    orders = std::make_unique<OrdersApi>(client);
    // Drops the sign-in from the log, so a test that expects one request counts only its own.
    server.clearRequests();
}

ServicesFixture::~ServicesFixture()
{
    // The groups go before the engine and client they were built with, and the process-wide store
    // is unset last.
    tables.reset();
    kitchen.reset();
    orders.reset();
    engine.reset();
    client.reset();
    PosSecureStore::setInstance(nullptr);
}

QList<standin::Request> ServicesFixture::apiRequests() const
{
    QList<standin::Request> out;
    for (const standin::Request &r : server.requests())
        if (r.path.startsWith(QLatin1String("/api/")))
            out.append(r);
    return out;
}

void ServicesFixture::takeNetworkDown()
{
    server.setFault(QStringLiteral("GET"), probePath, standin::Response::reset());
}

void ServicesFixture::settleElsewhere(qint64 tableId, qint64 orderId)
{
    standin::Restaurant::Settlement other;
    // Derived from the order, so order 12 gives "elsewhere-12" and two orders never share a
    // settlement id.
    other.id = QStringLiteral("elsewhere-%1").arg(orderId);
    other.type = QStringLiteral("cash");
    other.currency = QStringLiteral("IQD");
    other.orderId = orderId;
    standin::Caller owner;
    owner.userId = 1;
    restaurant.settle(tableId, other, owner);
}

#pragma once

#include "../offline/offline_test_support.h"
#include "core/pos_api_client.h"
#include "offline/connectivity_probe.h"
#include "offline/mutation_inflight_registry.h"
#include "offline/mutation_queue_store.h"
#include "offline/optimistic_sync_state.h"
#include "offline/pos_offline_context.h"
#include "offline/pos_state_reconciler.h"
#include "offline/pos_transaction_engine.h"
#include "services/api/kitchen_api.h"
#include "services/api/orders_api.h"
#include "services/api/tables_api.h"
#include "standin/restaurant.h"
#include "standin/restaurant_routes.h"
#include "standin/standin_server.h"
#include "support/memory_secure_store.h"
#include "support/temp_preferences.h"

#include <memory>

// The three endpoint groups over a signed-in client, a seeded stand-in restaurant on loopback, a
// real database file and an engine whose reachability probe asks the stand-in itself.
class ServicesFixture
{
public:
    static inline const QString probePath = QStringLiteral("/generate_204");

    ServicesFixture();
    ~ServicesFixture();

    TempPreferences prefs;
    std::shared_ptr<MemorySecureStore> secure;
    TempDatabase temp;
    standin::Restaurant restaurant;
    standin::Server server;
    std::shared_ptr<PosApiClient> client;
    // The offline pieces over the fixture's file, probing the stand-in itself.
    std::shared_ptr<PosOfflineContext> offline;
    MutationQueueStore *store;
    PosStateReconciler *reconciler;
    OptimisticSyncState &syncState;
    MutationInflightRegistry &inflight;
    std::shared_ptr<PosTransactionEngine> engine;
    std::unique_ptr<TablesApi> tables;
    std::unique_ptr<KitchenApi> kitchen;
    std::unique_ptr<OrdersApi> orders;

    PosLocalDatabase &db() { return temp.db(); }
    // Requests to the server's API (the probe's own requests left out).
    QList<standin::Request> apiRequests() const;
    // Makes the probe find the network gone.
    void takeNetworkDown();
    // The table's order settled in cash on another terminal, straight on the stand-in.
    void settleElsewhere(qint64 tableId, qint64 orderId);
};

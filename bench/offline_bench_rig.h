#pragma once

#include "core/json.h"
#include "core/pos_api_client.h"
#include "offline/connectivity_probe.h"
#include "offline/mutation_inflight_registry.h"
#include "offline/mutation_queue_store.h"
#include "offline/optimistic_sync_state.h"
#include "offline/pos_local_database.h"
#include "offline/pos_state_reconciler.h"
#include "offline/pos_transaction_engine.h"
#include "platform/pos_preferences.h"
#include "standin/standin_server.h"

#include <QTemporaryDir>

#include <memory>

// What the queue benchmarks share: a stand-in that answers every addition with the same
// eight-line order, a database file in a temporary folder, and the offline pieces over them.
class OfflineBenchRig
{
public:
    OfflineBenchRig();
    ~OfflineBenchRig();

    // False when the stand-in could not listen.
    bool ready() const { return m_listening; }
    // The engine's collaborators, probe included.
    PosTransactionEngine::Options engineOptions();

    QTemporaryDir dir;
    PosPreferences prefs;
    PosLocalDatabase db;
    standin::Server server;
    MutationQueueStore store;
    PosStateReconciler reconciler;
    OptimisticSyncState syncState;
    MutationInflightRegistry inflight;
    std::shared_ptr<ConnectivityProbe> probe;
    std::shared_ptr<PosApiClient> client;

private:
    bool m_listening = false;
};

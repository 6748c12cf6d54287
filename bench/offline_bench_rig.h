#pragma once

#include "core/json.h"
#include "core/pos_api_client.h"
#include "offline/connectivity_probe.h"
#include "offline/mutation_inflight_registry.h"
#include "offline/mutation_queue_store.h"
#include "offline/optimistic_sync_state.h"
#include "offline/pos_local_database.h"
#include "offline/pos_state_reconciler.h"
#include "offline/pos_offline_context.h"
#include "offline/pos_transaction_engine.h"
#include "platform/pos_preferences.h"
#include "platform/pos_secure_store.h"
#include "standin/standin_server.h"

#include <QHash>
#include <QTemporaryDir>

#include <functional>
#include <vector>

#include <memory>

// What the queue benchmarks share: a stand-in that answers every addition with the same
// eight-line order, a database file in a temporary folder, the offline pieces over them, and the
// physical floor measured on the same folder.
// A secure store held in memory: a bench that signs in never reaches the system's keyring.
class BenchMemorySecureStore : public PosSecureStore
{
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

private:
    QHash<QString, QString> m_values;
};

class OfflineBenchRig
{
public:
    // Milliseconds per bare SQLite commit of one small row (BEGIN IMMEDIATE, INSERT, COMMIT) in a
    // database of its own in the rig's folder, WAL journal, with the given synchronous setting.
    double bareCommitMs(bool fullSync, int commits);
    // The floor as the design must pay it: for each of `count` changes, `commitsBefore` bare
    // synced commits, then `send(i)` (a direct request), then `commitsAfter` bare synced commits,
    // in one loop on the same folder; milliseconds for all of them. A disk sync costs more when
    // commits are spaced between sends than back to back, so this floor is the fairer one.
    double interleavedFloorMs(int count, int commitsBefore, int commitsAfter, const std::function<QCoro::Task<void>(int)> &send);
    // That floor (one send, then one synced commit) with each pass's own work added: for every
    // `passSize` changes one forced probe of the rig's probe address before the first send and two
    // event rows (a bare commit each, without the full sync, as the event log writes them), one
    // before the pass's first send and one after its last commit; milliseconds for all of them.
    double passFloorMs(int count, int passSize, const std::function<QCoro::Task<void>(int)> &send);
    // Prints the cost per change that `measure` gives with 10, 1,000 and 10,000 changes pending,
    // and gives the ratio of the last to the first.
    static double backlogSeries(const std::function<double(int backlog)> &measure);
    // `count` pending additions written at the end of the queue in one commit, the i-th for
    // table tableFor(i).
    void queueAdditions(int count, const std::function<QString(int)> &tableFor);
    // A backlog for tables 100 to 107, never the tables the benchmarks change.
    void fillBacklog(int count);
    // Empties the queue and the snapshots.
    void clearQueue();
    // The median of the values.
    static double median(std::vector<double> values);

    OfflineBenchRig();
    ~OfflineBenchRig();

    // False when the stand-in could not listen.
    bool ready() const { return m_listening; }
    QTemporaryDir dir;
    PosPreferences prefs;
    standin::Server server;
    // The offline pieces over the rig's file; every probe asks the stand-in.
    std::shared_ptr<PosOfflineContext> offline;
    std::shared_ptr<PosApiClient> client;

private:
    bool m_listening = false;
};

#pragma once

#include "../data/cache_fixture.h"
#include "application/order_entity_applier.h"
#include "application/pos_coordinator.h"
#include "application/table_flow_options.h"
#include "application/table_flow_services.h"
#include "application/table_order_flow_bundle.h"
#include "core/concurrency/pos_concurrency_guard.h"
#include "data/pos_repositories.h"
#include "offline/pos_sync_worker.h"
#include "services/api/pos_mutation_replayer.h"

#include <QList>
#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>

// Devices and printing as the flow reaches them: every call recorded, nothing printed.
class RecordingFlowServices : public TableFlowServices
{
public:
    int drawerOpens = 0;
    QList<PosTableOrderEntity> dispatchAnswers;
    QList<PosTableOrderEntity> voidAnswers;
    QList<JsonSnapshot> receipts;
    int polls = 0;
    // Set to make the receipt printing fail.
    bool failPrinting = false;
    // Set to make the drawer pulse fail (no printer configured, say).
    bool failDrawer = false;

    QCoro::Task<void> openCashDrawer(std::shared_ptr<PosApi> api) override;
    QCoro::Task<void> printDispatchJobs(PosTableOrderEntity answer) override;
    QCoro::Task<void> printVoidJobs(PosTableOrderEntity answer) override;
    QCoro::Task<bool> printReceiptSnapshot(JsonSnapshot receipt) override;
    QCoro::Task<void> pollPrintQueueNow() override;
};

// One terminal with no screen: the repository bundle over the fixture's signed-in facade, a
// coordinator whose waits are recorded instead of slept, a lock guard of its own and recorded
// devices, against the seeded stand-in on loopback with a real database file.
class ApplicationFixture : public CacheFixture
{
public:
    ApplicationFixture();
    ~ApplicationFixture();

    std::shared_ptr<const PosRepositories> repositories;
    std::shared_ptr<RecordingFlowServices> services;
    PosConcurrencyGuard guard;
    QList<std::chrono::milliseconds> waits;        // the flow's retry waits
    QList<std::chrono::milliseconds> bootstrapWaits; // the table start's pause before its retry
    std::function<void()> onBootstrapPause;
    QList<std::exception_ptr> addSyncErrors;
    std::unique_ptr<PosConcurrencyGuard> impatientGuard;
    std::unique_ptr<PosCoordinator> coordinator;

    // A new repository bundle with a new cache over the same facade and disk copies, as after a
    // restart; the coordinator is built again over it.
    void reloadRepositories();
    // The options the coordinator was built with; change and call rebuildCoordinator().
    TableFlowOptions options();
    void rebuildCoordinator(TableFlowOptions options);
    // A coordinator whose lock guard polls every 5 ms and gives up after `giveUpAfter`.
    PosConcurrencyGuard &useImpatientGuard(std::chrono::milliseconds giveUpAfter);

    // The table's bundle, its cart's error callback recording into addSyncErrors.
    std::shared_ptr<TableOrderFlowBundle> flow(qint64 tableId);
    // Wires the recording callback into the bundle's current cart (after a rebuild).
    void wireCart(const std::shared_ptr<TableOrderFlowBundle> &bundle);

    // The table's open order on the stand-in, or null.
    Json serverOrder(qint64 tableId);
    // "id:qty" of each line, in order: what the stand-in holds and what the session shows.
    QStringList serverLines(qint64 tableId);
    static QStringList sessionLines(const TableOrderFlowBundle &bundle);
    // The id of the session's line of the item, or 0.
    static qint64 lineOf(const TableOrderFlowBundle &bundle, qint64 itemId);
    static QStringList orderLines(const Json &order);
    // API requests to the path pattern (such as "/api/v1/pos/tables/{table}/items") so far.
    int requestsTo(const QString &method, const QString &pattern) const;
    static QString itemsPath(qint64 tableId);

    // Adds the items with the stand-in holding the table's next addition request; true once the
    // request is parked (releaseHeld() sends its answer).
    bool addWhileHeld(const std::shared_ptr<TableOrderFlowBundle> &bundle, const QList<Json> &items,
                      const QList<OptimisticAddLineDisplay> &shown, std::optional<qint64> orderId);
    // Replays the queue through the facade until nothing is pending.
    void replayQueue();

private:
    std::shared_ptr<const PosRepositories> makeRepositories();
    // The waits a flow asks for after its test ended record nothing: an answer may land then.
    std::function<QCoro::Task<void>(std::chrono::milliseconds)> recordInto(QList<std::chrono::milliseconds> *waits);

    const std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

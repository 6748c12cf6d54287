#pragma once

#include "domain/entities/pos_table_order_entity.h"
#include "domain/value_objects/table_order_bootstrap_data.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

class OrderEntityApplier;
class PosRepositories;
class TableOrderCoordinator;
class TableOrderSession;
struct TableFlowOptions;

// The periodic table-session heartbeat of one table. A successful beat clears the table's remote
// editor hint; an HTTP 409 answer records its "occupied_by"; other failures are ignored. Passed
// from a table handler to the one that replaces it.
class TableSessionHeartbeat : public QObject
{
    Q_OBJECT

public:
    TableSessionHeartbeat(std::shared_ptr<const PosRepositories> repositories, QString tableKey,
                          std::chrono::milliseconds period);

    // Restarts the period: the first beat comes one period later.
    void start();
    void stop();
    bool isRunning() const { return m_timer.isActive(); }

signals:
    // After each beat's answer has been recorded.
    void beatDone();

private:
    QCoro::Task<void> beat();

    std::shared_ptr<const PosRepositories> m_repositories;
    QString m_tableKey;
    QTimer m_timer;
};

// The table's session with the server: the start (claim, and the choice between the server's
// order and the local snapshot), the heartbeat, the release on leaving, the release of an empty
// table and the fetch of the current order.
class TableFlowHandler : public std::enable_shared_from_this<TableFlowHandler>
{
public:
    // `heartbeat` null: a new one, not running.
    TableFlowHandler(std::shared_ptr<const PosRepositories> repositories,
                     std::shared_ptr<const TableOrderCoordinator> coordinator,
                     std::shared_ptr<TableOrderSession> session, std::shared_ptr<OrderEntityApplier> applier,
                     QString tableKey, std::shared_ptr<const TableFlowOptions> options,
                     std::shared_ptr<TableSessionHeartbeat> heartbeat = nullptr);

    QCoro::Task<TableOrderBootstrapData> bootstrap();
    void startSessionHeartbeat();
    // Stops the heartbeat and releases the session on the server; never fails.
    QCoro::Task<void> cleanupOnLeave();
    // Releases the table here at once, then closes the order on the server; false on any failure.
    QCoro::Task<bool> releaseEmptyTable(std::optional<qint64> orderId, QString reason);
    // The table's order as the server holds it, for the screen to show: a fetch already on its way
    // (a refresh, a sync event's, the reconciler's) serves the callers that ask meanwhile
    // (TablesApi::fetchTableOrder).
    QCoro::Task<PosTableOrderEntity> fetchCurrentOrder();
    void dispose();

    const std::shared_ptr<TableSessionHeartbeat> &heartbeat() const { return m_heartbeat; }

private:
    // A table the server has no order for whose changes still wait in the queue: the order they
    // begin is shown, from the table's local copy. False when there is none to show.
    QCoro::Task<bool> showOrderBegunHere();

    std::shared_ptr<const PosRepositories> m_repositories;
    std::shared_ptr<const TableOrderCoordinator> m_coordinator;
    std::shared_ptr<TableOrderSession> m_session;
    std::shared_ptr<OrderEntityApplier> m_applier;
    QString m_tableKey;
    std::shared_ptr<const TableFlowOptions> m_options;
    std::shared_ptr<TableSessionHeartbeat> m_heartbeat;
};

#pragma once

#include "application/order_entity_applier.h"
#include "core/json.h"
#include "domain/entities/pos_snapshot_entity.h"
#include "domain/entities/pos_table_order_entity.h"
#include "domain/mappers/floor_plan_mapper.h"
#include "domain/view_models/pos_order_line_view.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class PosRepositories;
class TableOrderCoordinator;
class TableOrderSession;
struct TableFlowOptions;

// Tells a waiting void that the batch of additions in flight has ended.
class CartDrainNotifier : public QObject
{
    Q_OBJECT

signals:
    void batchEnded();
};

// The cart operations of one open table: additions shown at once as optimistic lines and sent in
// the background one merged batch at a time, line edits, voids, transfers and the choice of lines
// for a partial kitchen ticket. Every server-bound operation runs under the lock guard with the
// owner "local", so additions, line edits and voids of one order run one at a time. Held by
// shared_ptr: a drainer keeps its handler until its queue is sent, also after the bundle replaced
// it.
class CartFlowHandler : public std::enable_shared_from_this<CartFlowHandler>
{
public:
    static inline const QString lockOwner = QStringLiteral("local");
    // Refused for a void of an added item the server has not confirmed: it is queued offline, or
    // its request ended without an answer that holds it.
    static inline const QString voidPendingKey = QStringLiteral("order.voidAwaitingServer");

    struct QueuedAddItems
    {
        QList<Json> items;
        // None for a table without an order yet.
        std::optional<qint64> orderId;
    };
    // unconfirmed: not known to be on the server (queued here, or out without an answer that
    // holds it, perhaps set aside never to be sent again).
    enum class BatchOutcome { delivered, unconfirmed, dropped };
    struct TransferResult
    {
        // The source table's order after the transfer; none when the table was left empty.
        std::optional<PosTableOrderEntity> entity;
        QString toTableLabel;
        // It went out without an answer and may not have reached the server: not told as made.
        bool unconfirmed = false;
    };
    using AddSyncErrorCallback = std::function<void(std::exception_ptr error)>;

    CartFlowHandler(std::shared_ptr<OrderEntityApplier> applier, std::shared_ptr<const TableOrderCoordinator> coordinator,
                    qint64 tableId, std::shared_ptr<const PosRepositories> repositories,
                    std::shared_ptr<TableOrderSession> session, QString tableKey,
                    std::shared_ptr<const TableFlowOptions> options);

    // Set by the screen when it opens and again after each settlement ends; the errors of the
    // background sending go there, one per dropped batch.
    void setAddSyncErrorCallback(AddSyncErrorCallback callback) { m_onAddSyncError = std::move(callback); }

    // Shows the items at once, queues them and starts the drainer; returns at once.
    void addItemsFast(const QList<Json> &items, const QList<OptimisticAddLineDisplay> &displays,
                      std::optional<qint64> orderId);
    QCoro::Task<PosTableOrderEntity> updateLine(qint64 lineId, std::optional<double> qty = std::nullopt,
                                                std::optional<QString> notes = std::nullopt);
    QCoro::Task<PosTableOrderEntity> voidLine(qint64 lineId, std::optional<QString> reason, double qty);
    QCoro::Task<TransferResult> transferLines(QString defaultDineInLabel, PosFloorPlanEntity floorPlan,
                                              FloorPlanMapper::LabelFormatter formatLabel,
                                              std::optional<QList<qint64>> onlyLineIds, QString toTableKey);
    void togglePartialPrintMode();
    void togglePrintLine(qint64 lineId, bool selected);
    std::optional<PosOrderLineView> lineById(qint64 lineId) const;
    QCoro::Task<PosFloorPlanEntity> loadFloorPlan() const;

    // Additions queued or in flight.
    bool isBusy() const { return m_draining || !m_queue.isEmpty(); }
    const QList<QueuedAddItems> &queue() const { return m_queue; }

    // The pure steps, for the tests.
    // A's maps, then each map of B added to the first map of the same item and variant, or
    // appended.
    static QList<Json> mergePayload(const QList<Json> &a, const QList<Json> &b);
    // The queue without `qty` of the line's item and variant, taken from the oldest batches first;
    // `removed` gets what was taken.
    static QList<QueuedAddItems> removeFromQueue(const QList<QueuedAddItems> &queue, const Json &line, double qty,
                                                 double *removed = nullptr);

private:
    static QCoro::Task<void> drain(std::shared_ptr<CartFlowHandler> self);
    QCoro::Task<void> sendNextBatch();
    void startDrainer();
    QCoro::Task<PosTableOrderEntity> voidServerLine(qint64 lineId, std::optional<QString> reason, double qty);
    QCoro::Task<PosTableOrderEntity> voidLocalLine(qint64 lineId, std::optional<QString> reason, double qty);
    QCoro::Task<void> refetchAndApply(bool merge);
    std::optional<qint64> expectedStateVersion() const;
    QString scopeFor(std::optional<qint64> orderId) const;
    std::optional<qint64> serverLineHolding(const Json &line, double qty) const;
    PosTableOrderEntity currentOrEmpty() const;

    std::shared_ptr<const PosRepositories> m_repositories;
    std::shared_ptr<const TableOrderCoordinator> m_coordinator;
    std::shared_ptr<TableOrderSession> m_session;
    std::shared_ptr<OrderEntityApplier> m_applier;
    qint64 m_tableId;
    QString m_tableKey;
    std::shared_ptr<const TableFlowOptions> m_options;
    QList<QueuedAddItems> m_queue;
    bool m_draining = false;
    // The batch being sent, and the outcome of the batches that ended, by their sequence number.
    std::optional<QueuedAddItems> m_sending;
    qint64 m_sendingSeq = 0;
    qint64 m_endedSeq = 0;
    QHash<qint64, BatchOutcome> m_outcomes;
    std::unique_ptr<CartDrainNotifier> m_notifier;
    AddSyncErrorCallback m_onAddSyncError;
};

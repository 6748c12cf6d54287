#pragma once

#include "domain/entities/pos_table_order_entity.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class OrderEntityApplier;
class PosRepositories;
class TableOrderSession;
struct TableFlowOptions;

// Order-level changes of one open table: guest count, discount, free items, table notes,
// cancelling the order, and the kitchen dispatch in two steps (an optimistic begin and the
// server's completion). Each answer is applied through the table's applier.
class OrderFlowHandler : public std::enable_shared_from_this<OrderFlowHandler>
{
public:
    struct KitchenDispatchResult
    {
        PosTableOrderEntity entity;
        int printedCount = 0;
    };

    OrderFlowHandler(std::shared_ptr<const PosRepositories> repositories, std::shared_ptr<TableOrderSession> session,
                     std::shared_ptr<OrderEntityApplier> applier, QString tableKey,
                     std::shared_ptr<const TableFlowOptions> options);

    QCoro::Task<PosTableOrderEntity> setGuestCount(qint64 guestCount);
    // A value of 0 or less removes the discount.
    QCoro::Task<PosTableOrderEntity> applyDiscount(std::optional<QString> discountType, PosTableOrderEntity order,
                                                   double value);
    QCoro::Task<PosTableOrderEntity> toggleHospitality(bool isHospitality);
    QCoro::Task<PosTableOrderEntity> toggleLineHospitality(qint64 lineId, bool isHospitality);
    // Shows the trimmed notes at once, then saves them as typed.
    QCoro::Task<PosTableOrderEntity> saveTableNotes(QString notes);
    // Releases the table here first, then closes the order on the server; on failure the order is
    // fetched again so it shows, and the failure propagates.
    QCoro::Task<void> cancelTable(std::optional<qint64> orderId, QString reason);
    // The optimistic picture of a kitchen dispatch; the number of lines sent.
    int beginKitchenDispatch();
    QCoro::Task<KitchenDispatchResult> completeKitchenDispatch();
    // Calls the setter with the order's notes, or "" without an order.
    void syncNotesFromOrder(const std::function<void(const QString &notes)> &setNotes) const;

private:
    QCoro::Task<void> refetchAndApply();

    std::shared_ptr<const PosRepositories> m_repositories;
    std::shared_ptr<TableOrderSession> m_session;
    std::shared_ptr<OrderEntityApplier> m_applier;
    QString m_tableKey;
    std::shared_ptr<const TableFlowOptions> m_options;
    std::optional<PosTableOrderEntity> m_dispatchSnapshot;
    int m_dispatchLineCount = 0;
};

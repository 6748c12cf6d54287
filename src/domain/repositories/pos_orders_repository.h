/*
 * Declares the asynchronous calls for orders outside the table flow as an abstract interface.
 * Lists, polling and accept or reject have their own entity types, history and receipts come back
 * as JSON snapshots, and reopening yields a table order entity that the order state model can
 * apply.
 */
#pragma once

#include "core/json_snapshot.h"
#include "domain/entities/pos_order_action_entity.h"
#include "domain/entities/pos_order_summary_entity.h"
#include "domain/entities/pos_orders_poll_entity.h"
#include "domain/entities/pos_table_order_entity.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

// Online (app) orders and order receipts.
class PosOrdersRepository
{
public:
    virtual ~PosOrdersRepository() = default;

    virtual QCoro::Task<QList<PosOrderSummaryEntity>> activeOrders() = 0;
    virtual QCoro::Task<QList<PosOrderSummaryEntity>> pendingOrders() = 0;
    // The count and the id are adjacent integers, so swapping them compiles without complaint.
    virtual QCoro::Task<PosOrdersPollEntity> poll(QString kitchenSig, qint64 knownCount, qint64 sinceId) = 0;
    virtual QCoro::Task<PosOrderActionEntity> acceptOrder(qint64 orderId) = 0;
    virtual QCoro::Task<PosOrderActionEntity> rejectOrder(qint64 orderId, std::optional<QString> reason) = 0;
    virtual QCoro::Task<JsonSnapshot> fetchAppOrdersHistory(std::optional<QString> from, qint64 limit,
                                                            QString status, std::optional<QString> to) = 0;
    // No line list and an empty line list are different values here; an implementation must not
    // confuse them.
    virtual QCoro::Task<JsonSnapshot> fetchReceipt(qint64 orderId, std::optional<QList<qint64>> lineIds,
                                                   std::optional<QString> receiptLang,
                                                   std::optional<QString> settleCurrency) = 0;
    virtual QCoro::Task<PosTableOrderEntity> reopenPosOrder(qint64 orderId) = 0;
};

/*
 * Declares the order calls as coroutines over one shared client; arguments are taken by value, so
 * they last as long as the call does.
 */
#pragma once

#include "core/pos_api_client.h"
#include "models/pos_json_response.h"
#include "models/pos_order_summary.h"
#include "models/pos_orders_poll_response.h"
#include "models/pos_table_order_response.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// Orders placed online by guests, their history, an order's receipt payload and reopening a
// settled order.
class OrdersApi
{
public:
    explicit OrdersApi(std::shared_ptr<PosApiClient> client);

    QCoro::Task<QList<PosOrderSummary>> activeOrders();
    QCoro::Task<QList<PosOrderSummary>> pendingOrders();
    // Pass a negative knownCount when no count is known; a blank kitchenSig is left out as well.
    QCoro::Task<PosOrdersPollResponse> poll(QString kitchenSig, qint64 knownCount, qint64 sinceId);
    QCoro::Task<PosOrderActionResponse> acceptOrder(qint64 orderId);
    QCoro::Task<PosOrderActionResponse> rejectOrder(qint64 orderId, QString reason);
    // Limit and status are sent as given; an empty from or to is treated as absent.
    QCoro::Task<PosOrdersHistoryResponse> fetchAppOrdersHistory(std::optional<QString> from, int limit, QString status,
                                                                std::optional<QString> to);
    // No line ids, or an empty list, sends no line filter. Without receiptLang the interface
    // language is used.
    QCoro::Task<PosReceiptResponse> fetchReceipt(qint64 orderId, std::optional<QList<qint64>> lineIds,
                                                 std::optional<QString> receiptLang, std::optional<QString> settleCurrency);
    QCoro::Task<PosTableOrderResponse> reopenPosOrder(qint64 orderId);

private:
    // Takes the path by value because the public callers pass a temporary.
    QCoro::Task<QList<PosOrderSummary>> orderList(QString path);

    std::shared_ptr<PosApiClient> m_client;
};

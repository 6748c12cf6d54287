/*
 * Declares the kitchen calls as coroutines that take their arguments by value, so nothing a caller
 * passes has to outlive a suspension. Ownership of the client and the engine is shared with
 * whoever else holds them.
 */
#pragma once

#include "core/pos_api_client.h"
#include "models/pos_json_response.h"
#include "models/pos_table_order_response.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class PosTransactionEngine;

// Kitchen work of a table (dispatch, written ahead; voids and free lines, sent directly), the
// server print queue and the kitchen reports.
class KitchenApi
{
public:
    KitchenApi(std::shared_ptr<PosApiClient> client, std::shared_ptr<PosTransactionEngine> engine);

    // An order id of 0 or below is kept in the stored payload but left out of the request body.
    QCoro::Task<PosTableOrderResponse> dispatchTable(QString tableKey, qint64 orderId);
    // Replay only: the same request without an order id.
    QCoro::Task<PosTableOrderResponse> dispatchTableDirect(QString tableKey);
    // A blank reason is left out. After a send without an answer, read the table back before
    // voiding again, or the amount may be taken twice.
    QCoro::Task<PosTableOrderResponse> voidTableLine(QString tableKey, qint64 lineId, std::optional<QString> reason, double qty);
    QCoro::Task<PosTableOrderResponse> setTableLineHospitality(QString tableKey, qint64 lineId, bool isHospitality);

    // A sinceId below 1 polls without a starting id.
    QCoro::Task<PosPrintQueuePollResponse> pollPrintQueue(qint64 sinceId);
    QCoro::Task<void> ackPrintJob(qint64 jobId);
    QCoro::Task<void> failPrintJob(qint64 jobId);

    QCoro::Task<PosKitchenVoidsReportResponse> fetchKitchenVoidsReport(std::optional<QString> from,
                                                                       std::optional<qint64> registerId,
                                                                       std::optional<QString> to);
    QCoro::Task<PosStationSalesReportResponse> fetchStationSalesReport(std::optional<QString> from,
                                                                       std::optional<qint64> registerId,
                                                                       std::optional<QString> to);

private:
    std::shared_ptr<PosApiClient> m_client;
    // Needed by dispatchTable alone.
    std::shared_ptr<PosTransactionEngine> m_engine;
};

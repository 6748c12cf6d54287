#pragma once

#include "core/pos_api_client.h"
#include "models/pos_json_response.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

// The sales reports of a period and register. Dates are "yyyy-MM-dd"; a register that is none
// means every register, while 0 is sent as it is.
class ReportsApi
{
public:
    explicit ReportsApi(std::shared_ptr<PosApiClient> client);

    QCoro::Task<PosDailyReportResponse> fetchDailyReport(std::optional<qint64> registerId);
    QCoro::Task<PosRangeReportResponse> fetchRangeReport(QString from, std::optional<qint64> registerId, QString to);
    // Always asks for up to 500 invoices.
    QCoro::Task<PosInvoicesReportResponse> fetchInvoicesReport(std::optional<QString> from, std::optional<qint64> registerId,
                                                               std::optional<QString> to);
    QCoro::Task<PosDebtsReportResponse> fetchDebtsReport(std::optional<QString> from, std::optional<qint64> registerId,
                                                         std::optional<QString> to);
    // The period is sent only when `from` is given.
    QCoro::Task<PosReportPrintPayloadResponse> fetchReportPrintPayload(std::optional<QString> from,
                                                                       std::optional<qint64> registerId,
                                                                       std::optional<QString> to);
    QCoro::Task<PosShiftTablesResponse> fetchShiftTablesSnapshot();

private:
    std::shared_ptr<PosApiClient> m_client;
};

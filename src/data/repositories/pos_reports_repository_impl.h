#pragma once

#include "domain/repositories/pos_reports_repository.h"

#include <memory>

class PosApi;

// The report answers through the server facade. An empty date is left out of the request.
class PosReportsRepositoryImpl final : public PosReportsRepository
{
public:
    explicit PosReportsRepositoryImpl(std::shared_ptr<PosApi> api);

    QCoro::Task<PosReportEntity> fetchDailyReport(std::optional<qint64> registerId) override;
    QCoro::Task<PosReportEntity> fetchRangeReport(QString from, std::optional<qint64> registerId, QString to) override;
    QCoro::Task<PosReportEntity> fetchDebtsReport(QString from, std::optional<qint64> registerId, QString to) override;
    // The endpoint always asks for 500 invoices; the limit is not passed on.
    QCoro::Task<PosReportEntity> fetchInvoicesReport(QString from, qint64 limit, std::optional<qint64> registerId,
                                                     QString to) override;
    QCoro::Task<PosReportEntity> fetchReportPrintPayload(QString from, std::optional<qint64> registerId,
                                                         QString to) override;
    QCoro::Task<PosReportEntity> fetchShiftTablesSnapshot() override;

private:
    std::shared_ptr<PosApi> m_api;
};

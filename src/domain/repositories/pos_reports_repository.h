/*
 * Declares the asynchronous report queries as an abstract interface. They share one result type,
 * so the type does not tell which report an answer holds; the caller must pair each call with the
 * matching ReportMapper method.
 */
#pragma once

#include "domain/entities/pos_snapshot_entity.h"

#include <QCoroTask>
#include <QString>

#include <optional>

// The report answers. A register id that is none means all registers; from and to are the period's
// dates as text.
class PosReportsRepository
{
public:
    virtual ~PosReportsRepository() = default;

    virtual QCoro::Task<PosReportEntity> fetchDailyReport(std::optional<qint64> registerId) = 0;
    virtual QCoro::Task<PosReportEntity> fetchRangeReport(QString from, std::optional<qint64> registerId,
                                                          QString to) = 0;
    virtual QCoro::Task<PosReportEntity> fetchDebtsReport(QString from, std::optional<qint64> registerId,
                                                          QString to) = 0;
    // The limit comes before the register id, and a plain integer converts to the optional one, so
    // exchanged arguments can still compile.
    virtual QCoro::Task<PosReportEntity> fetchInvoicesReport(QString from, qint64 limit,
                                                             std::optional<qint64> registerId, QString to) = 0;
    virtual QCoro::Task<PosReportEntity> fetchReportPrintPayload(QString from, std::optional<qint64> registerId,
                                                                 QString to) = 0;
    virtual QCoro::Task<PosReportEntity> fetchShiftTablesSnapshot() = 0;
};

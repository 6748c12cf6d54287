/*
 * Declares the asynchronous kitchen calls as an abstract interface. Dispatch, void and hospitality
 * answer with a table order entity, the type PosOrderStateModel::applyFromEntity() takes, while
 * the reports answer with the entity ReportMapper reads. Print jobs are polled from an id and
 * acknowledged one by one.
 */
#pragma once

#include "domain/entities/pos_snapshot_entity.h"
#include "domain/entities/pos_table_order_entity.h"

#include <QCoroTask>
#include <QString>

#include <optional>

// Kitchen dispatch, voids, the server print queue and the kitchen reports.
class PosKitchenRepository
{
public:
    virtual ~PosKitchenRepository() = default;

    virtual QCoro::Task<PosTableOrderEntity> dispatchTable(QString tableKey, qint64 orderId) = 0;
    virtual QCoro::Task<PosTableOrderEntity> voidTableLine(QString tableKey, qint64 lineId,
                                                           std::optional<QString> reason, double qty) = 0;
    virtual QCoro::Task<PosTableOrderEntity> setTableLineHospitality(QString tableKey, qint64 lineId,
                                                                     bool isHospitality) = 0;
    virtual QCoro::Task<PosPrintQueuePollEntity> pollPrintQueue(qint64 sinceId) = 0;
    virtual QCoro::Task<void> ackPrintJob(qint64 printJobId) = 0;
    // The register id sits between the two dates; both dates are plain strings, so exchanging them
    // still compiles.
    virtual QCoro::Task<PosReportEntity> fetchKitchenVoidsReport(QString from, std::optional<qint64> registerId,
                                                                 QString to) = 0;
    virtual QCoro::Task<PosReportEntity> fetchStationSalesReport(QString from, std::optional<qint64> registerId,
                                                                 QString to) = 0;
};

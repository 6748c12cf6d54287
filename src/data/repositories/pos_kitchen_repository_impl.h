#pragma once

#include "domain/repositories/pos_kitchen_repository.h"

#include <memory>

class PosApi;

// Kitchen dispatch, voids, free lines, the server print queue and the kitchen reports through the
// server facade.
class PosKitchenRepositoryImpl final : public PosKitchenRepository
{
public:
    explicit PosKitchenRepositoryImpl(std::shared_ptr<PosApi> api);

    QCoro::Task<PosTableOrderEntity> dispatchTable(QString tableKey, qint64 orderId) override;
    QCoro::Task<PosTableOrderEntity> voidTableLine(QString tableKey, qint64 lineId, std::optional<QString> reason,
                                                   double qty) override;
    QCoro::Task<PosTableOrderEntity> setTableLineHospitality(QString tableKey, qint64 lineId,
                                                             bool isHospitality) override;
    QCoro::Task<PosPrintQueuePollEntity> pollPrintQueue(qint64 sinceId) override;
    QCoro::Task<void> ackPrintJob(qint64 printJobId) override;
    // An empty date is left out of the request.
    QCoro::Task<PosReportEntity> fetchKitchenVoidsReport(QString from, std::optional<qint64> registerId,
                                                         QString to) override;
    QCoro::Task<PosReportEntity> fetchStationSalesReport(QString from, std::optional<qint64> registerId,
                                                         QString to) override;

private:
    std::shared_ptr<PosApi> m_api;
};

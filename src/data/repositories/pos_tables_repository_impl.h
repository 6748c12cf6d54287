#pragma once

#include "domain/repositories/pos_tables_repository.h"

#include <memory>

class PosApi;

// Menu, floor plan and table orders through the server facade. The claim, the settlement and the
// bound floor-plan fetch carry the terminal's register, read afresh from the preferences at each
// call, so a register chosen on another screen counts from the next call on.
class PosTablesRepositoryImpl final : public PosTablesRepository
{
public:
    explicit PosTablesRepositoryImpl(std::shared_ptr<PosApi> api);

    QCoro::Task<PosMenuCatalogEntity> fetchMenu(QString languageCode) override;
    QCoro::Task<PosFloorPlanEntity> fetchFloorPlan(bool bound) override;
    QCoro::Task<PosFloorPlanEntity> saveFloorPlan(Json floors) override;
    QCoro::Task<PosTableOrderEntity> fetchTableOrder(QString tableKey) override;
    QCoro::Task<PosTableSessionEntity> claimTable(QString tableKey) override;
    QCoro::Task<void> heartbeatTableSession(QString tableKey) override;
    QCoro::Task<void> releaseTableSession(QString tableKey) override;
    QCoro::Task<PosTableOrderEntity> addTableItems(QString tableKey, QList<Json> items,
                                                   std::optional<qint64> expectedStateVersion,
                                                   std::optional<qint64> orderId) override;
    QCoro::Task<PosTableOrderEntity> updateTableLine(QString tableKey, qint64 lineId,
                                                     std::optional<qint64> expectedStateVersion,
                                                     std::optional<QString> notes, std::optional<double> qty) override;
    QCoro::Task<PosTableOrderEntity> updateTableOrder(QString tableKey, std::optional<qint64> guestCount,
                                                      std::optional<qint64> orderId,
                                                      std::optional<QString> notes) override;
    QCoro::Task<PosTableOrderEntity> applyTableDiscount(QString tableKey, std::optional<QString> discountType,
                                                        qint64 orderId, double value) override;
    QCoro::Task<PosTableOrderEntity> setTableHospitality(QString tableKey, bool isHospitality, qint64 orderId) override;
    QCoro::Task<PosTableOrderEntity> transferTableLines(QString fromTable, QString toTable, QList<qint64> lineIds,
                                                        std::optional<qint64> orderId) override;
    QCoro::Task<void> releaseTable(QString tableKey, std::optional<qint64> orderId, QString reason) override;
    // A debt account id below 1 is sent as none.
    QCoro::Task<PosTableOrderEntity> settleTable(QString tableKey, qint64 debtAccountId, QString notes, qint64 orderId,
                                                 std::optional<double> paidEur, std::optional<double> paidIqd,
                                                 std::optional<double> paidUsd, QString receiptLang,
                                                 std::optional<double> receivedIqd,
                                                 std::optional<QString> settleCurrency, QString settlementId,
                                                 QString settlementType) override;

private:
    // The bound register's id, none without a binding or a register of 1 or more.
    static QCoro::Task<std::optional<qint64>> boundRegisterId();

    std::shared_ptr<PosApi> m_api;
};

/*
 * Declares the asynchronous calls for the menu, the floor plan and the life of a table order as an
 * abstract interface. A table session is claimed, kept up by heartbeats and released, separately
 * from the order itself. Calls that change an order answer with the table order entity, which
 * PosOrderStateModel::applyFromEntity() can take directly; the release calls return no value.
 */
#pragma once

#include "core/json.h"
#include "domain/entities/pos_menu_catalog_entity.h"
#include "domain/entities/pos_snapshot_entity.h"
#include "domain/entities/pos_table_order_entity.h"
#include "domain/entities/pos_table_session_entity.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

// Menu, floor plan and table orders. A table is addressed by its table key.
class PosTablesRepository
{
public:
    virtual ~PosTablesRepository() = default;

    virtual QCoro::Task<PosMenuCatalogEntity> fetchMenu(QString languageCode) = 0;
    // With `bound`, only the tables of the terminal's register.
    virtual QCoro::Task<PosFloorPlanEntity> fetchFloorPlan(bool bound) = 0;
    // `floors` is the save payload: an array of floor objects.
    virtual QCoro::Task<PosFloorPlanEntity> saveFloorPlan(Json floors) = 0;
    virtual QCoro::Task<PosTableOrderEntity> fetchTableOrder(QString tableKey) = 0;
    virtual QCoro::Task<PosTableSessionEntity> claimTable(QString tableKey) = 0;
    virtual QCoro::Task<void> heartbeatTableSession(QString tableKey) = 0;
    // Ends the session only by table key; releaseTable() is the separate call that also takes an
    // order id and a reason.
    virtual QCoro::Task<void> releaseTableSession(QString tableKey) = 0;
    // The expected state version and the order id are adjacent optional integers, so their order
    // must be checked by hand at each call.
    virtual QCoro::Task<PosTableOrderEntity> addTableItems(QString tableKey, QList<Json> items,
                                                           std::optional<qint64> expectedStateVersion,
                                                           std::optional<qint64> orderId) = 0;
    virtual QCoro::Task<PosTableOrderEntity> updateTableLine(QString tableKey, qint64 lineId,
                                                             std::optional<qint64> expectedStateVersion,
                                                             std::optional<QString> notes,
                                                             std::optional<double> qty) = 0;
    virtual QCoro::Task<PosTableOrderEntity> updateTableOrder(QString tableKey, std::optional<qint64> guestCount,
                                                              std::optional<qint64> orderId,
                                                              std::optional<QString> notes) = 0;
    // The order id precedes the discount value; swapped numbers would convert silently, and the
    // value would lose its fraction as an integer.
    virtual QCoro::Task<PosTableOrderEntity> applyTableDiscount(QString tableKey, std::optional<QString> discountType,
                                                                qint64 orderId, double value) = 0;
    virtual QCoro::Task<PosTableOrderEntity> setTableHospitality(QString tableKey, bool isHospitality,
                                                                 qint64 orderId) = 0;
    // Source comes first, then target; both are plain strings, so a swap would reverse the
    // transfer unnoticed.
    virtual QCoro::Task<PosTableOrderEntity> transferTableLines(QString fromTable, QString toTable,
                                                                QList<qint64> lineIds,
                                                                std::optional<qint64> orderId) = 0;
    virtual QCoro::Task<void> releaseTable(QString tableKey, std::optional<qint64> orderId, QString reason) = 0;
    // The paid amounts run euro, dinar, dollar and share one type, so a wrong order compiles. The
    // debt account id is not optional: a value must be passed for every settlement type.
    virtual QCoro::Task<PosTableOrderEntity> settleTable(QString tableKey, qint64 debtAccountId, QString notes,
                                                         qint64 orderId, std::optional<double> paidEur,
                                                         std::optional<double> paidIqd, std::optional<double> paidUsd,
                                                         QString receiptLang, std::optional<double> receivedIqd,
                                                         std::optional<QString> settleCurrency, QString settlementId,
                                                         QString settlementType) = 0;
};

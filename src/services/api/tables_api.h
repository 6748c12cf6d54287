#pragma once

#include "core/json.h"
#include "core/pos_api_client.h"
#include "models/pos_json_response.h"
#include "models/pos_menu_response.h"
#include "models/pos_table_claim_response.h"
#include "models/pos_table_order_response.h"
#include "offline/pos_mutation_type.h"
#include "util/pos_shared_reads.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class PosTransactionEngine;
namespace PosMutationKinds {
struct Change;
}

// The arguments of settling a table.
struct TableSettleArgs
{
    QString tableKey;
    std::optional<qint64> debtAccountId;
    QString notes;
    qint64 orderId = 0;
    std::optional<double> paidEur;
    std::optional<double> paidIqd;
    std::optional<double> paidUsd;
    std::optional<qint64> registerId;
    QString receiptLang;
    std::optional<double> receivedIqd;
    std::optional<QString> settleCurrency;
    QString settlementId;
    QString settlementType;
    // Sent only by the replay twin, from a stored payload.
    std::optional<double> receivedUsd;
    std::optional<double> receivedEur;
};

// The table operations: menu, floor plan, counter tables, a table's order, claim and session, and
// every change of a table's order. Additions, order and line edits, transfers and settlements are
// written ahead through the transaction engine; each has a direct twin for the replay of the queue.
class TablesApi
{
public:
    TablesApi(std::shared_ptr<PosApiClient> client, std::shared_ptr<PosTransactionEngine> engine);

    QCoro::Task<PosMenuResponse> fetchMenu(QString menuLang);
    QCoro::Task<PosFloorPlanResponse> fetchFloorPlan(std::optional<qint64> registerId);
    QCoro::Task<PosFloorPlanResponse> saveFloorPlan(Json floors);
    QCoro::Task<PosFloorPlanResponse> addRegisterParkTable(qint64 registerId);
    QCoro::Task<PosFloorPlanResponse> removeRegisterParkTable(qint64 registerId, qint64 tableId);

    // Every reader of a table (its screen, the reconciler, a read-back) shares one read on the
    // wire, on the terms of PosSharedReads.
    QCoro::Task<PosTableOrderResponse> fetchTableOrder(QString tableKey);
    QCoro::Task<PosTableClaimResponse> claimTable(QString tableKey, std::optional<qint64> registerId);
    QCoro::Task<void> heartbeatTableSession(QString tableKey);
    // Never fails; the client's table session is cleared afterwards whatever happened.
    QCoro::Task<void> releaseTableSession(QString tableKey);
    QCoro::Task<void> releaseTable(QString tableKey, std::optional<qint64> orderId, QString reason);
    QCoro::Task<PosTableOrderResponse> applyTableDiscount(QString tableKey, std::optional<QString> discountType,
                                                         qint64 orderId, double discountValue);
    QCoro::Task<PosTableOrderResponse> setTableHospitality(QString tableKey, bool isHospitality, qint64 orderId);

    // Write-ahead.
    QCoro::Task<PosTableOrderResponse> addTableItems(QString tableKey, Json items, std::optional<qint64> expectedStateVersion,
                                                     std::optional<qint64> orderId);
    QCoro::Task<PosTableOrderResponse> updateTableOrder(QString tableKey, std::optional<qint64> guestCount,
                                                        std::optional<qint64> orderId, std::optional<QString> notes);
    QCoro::Task<PosTableOrderResponse> updateTableLine(QString tableKey, qint64 lineId,
                                                       std::optional<qint64> expectedStateVersion,
                                                       std::optional<QString> notes, std::optional<double> qty);
    QCoro::Task<PosTableOrderResponse> transferTableLines(QString fromTableKey, QString toTableKey, QList<qint64> lineIds,
                                                          std::optional<qint64> orderId);
    // Received dollars and euros are never sent from here, only by the replay twin.
    QCoro::Task<PosTableOrderResponse> settleTable(TableSettleArgs args);

    // Direct twins, for the replay of queued mutations only.
    QCoro::Task<PosTableOrderResponse> addTableItemsDirect(QString tableKey, Json items,
                                                           std::optional<qint64> expectedStateVersion,
                                                           std::optional<qint64> orderId);
    QCoro::Task<PosTableOrderResponse> updateTableOrderDirect(QString tableKey, std::optional<qint64> guestCount,
                                                              std::optional<qint64> orderId, std::optional<QString> notes);
    QCoro::Task<PosTableOrderResponse> updateTableLineDirect(QString tableKey, qint64 lineId,
                                                             std::optional<qint64> expectedStateVersion,
                                                             std::optional<QString> notes, std::optional<double> qty);
    QCoro::Task<PosTableOrderResponse> transferTableLinesDirect(QString fromTableKey, QString toTableKey,
                                                                QList<qint64> lineIds, std::optional<qint64> orderId);
    QCoro::Task<PosTableOrderResponse> settleTableDirect(TableSettleArgs args);

    // The body of a direct twin's answer. A 2xx answer that is not the server's JSON (a notice
    // printed before it, a captive portal's page) is no proof either way: it fails as a
    // PosApiException marked as not JSON, which the sync worker counts as an attempt, so the
    // five-attempt limit bounds the resends of a change the server may have applied.
    static Json directAnswerBody(PosApiAnswer answer);
    // The client the direct twins send through.
    std::shared_ptr<PosApiClient> client() const { return m_client; }
    // The engine the write-ahead operations go through (its offline pieces hold the snapshots).
    std::shared_ptr<PosTransactionEngine> engine() const { return m_engine; }

    // The floors as they are sent: ids read as whole numbers above 0, otherwise left out.
    static Json normalizeFloorsForSave(const Json &floors);

    // The answer of a write-ahead call as an order answer: a queued response gets its optimistic
    // order; anything else (an answer the engine already wrapped included) is used as it came.
    static QCoro::Task<PosTableOrderResponse> fromEngineAnswer(PosTransactionEngine &engine, Json payload, Json answer,
                                                               PosMutationType kind);

    // Sends a request of a write-ahead kind directly (no queue): the direct twins and the replay.
    QCoro::Task<PosTableOrderResponse> sendDirect(PosApiRequest request);
    // A change of any kind through the engine, then its answer as an order answer.
    static QCoro::Task<PosTableOrderResponse> writeAhead(std::shared_ptr<PosApiClient> client, std::shared_ptr<PosTransactionEngine> engine,
                                                         PosMutationKinds::Change change, std::optional<QString> mutationId = std::nullopt);

private:
    QCoro::Task<PosTableOrderResponse> writeAhead(PosMutationKinds::Change change, std::optional<QString> mutationId = std::nullopt);
    static QCoro::Task<PosTableOrderResponse> readTableOrder(std::shared_ptr<PosApiClient> client, QString path);

    std::shared_ptr<PosApiClient> m_client;
    std::shared_ptr<PosTransactionEngine> m_engine;
    PosSharedReads<PosTableOrderResponse> m_tableReads;
};

/*
 * Declares the coroutine-based order repository that callers use through the PosOrdersRepository
 * interface. Requests go through one shared PosApi, and results come back as domain entities or
 * JSON snapshots.
 */
#pragma once

#include "domain/repositories/pos_orders_repository.h"

#include <memory>

// A forward declaration is enough here, since a std::shared_ptr can hold an incomplete type.
class PosApi;

// Online (app) orders and order receipts through the server facade.
class PosOrdersRepositoryImpl final : public PosOrdersRepository
{
public:
    explicit PosOrdersRepositoryImpl(std::shared_ptr<PosApi> api);

    QCoro::Task<QList<PosOrderSummaryEntity>> activeOrders() override;
    QCoro::Task<QList<PosOrderSummaryEntity>> pendingOrders() override;
    // Parameters are taken by value because a coroutine outlives the call expression: its frame
    // keeps the copies, while a reference could dangle after the first suspension.
    QCoro::Task<PosOrdersPollEntity> poll(QString kitchenSig, qint64 knownCount, qint64 sinceId) override;
    QCoro::Task<PosOrderActionEntity> acceptOrder(qint64 orderId) override;
    // No reason sends an empty body.
    QCoro::Task<PosOrderActionEntity> rejectOrder(qint64 orderId, std::optional<QString> reason) override;
    QCoro::Task<JsonSnapshot> fetchAppOrdersHistory(std::optional<QString> from, qint64 limit, QString status,
                                                    std::optional<QString> to) override;
    QCoro::Task<JsonSnapshot> fetchReceipt(qint64 orderId, std::optional<QList<qint64>> lineIds,
                                           std::optional<QString> receiptLang,
                                           std::optional<QString> settleCurrency) override;
    QCoro::Task<PosTableOrderEntity> reopenPosOrder(qint64 orderId) override;

private:
    std::shared_ptr<PosApi> m_api;
};

#pragma once

#include "domain/view_models/table_settlement_mapper.h"

#include <QString>

#include <memory>
#include <vector>

class CartFlowHandler;
class OrderEntityApplier;
class OrderFlowHandler;
class PaymentFlowHandler;
class PosRepositories;
class PrintFlowHandler;
class TableFlowHandler;
class TableOrderCoordinator;
class TableOrderSession;
struct TableFlowOptions;

// The object graph of one open table: its session and coordinator, built once, and the applier
// with the five handlers, replaced together when a settlement begins or ends (the payment handler
// alone when the currency unit changes). Callers take the current handler for every operation and
// keep none. A replaced handler keeps working on the same session; the session heartbeat passes to
// the new table handler.
class TableOrderFlowBundle
{
public:
    TableOrderFlowBundle(bool taxesByDefault, PosAmountFormatter moneyFormatter,
                         std::shared_ptr<const PosRepositories> repositories, qint64 tableId, QString tableKey,
                         std::shared_ptr<const TableFlowOptions> options);
    ~TableOrderFlowBundle();

    TableOrderFlowBundle(const TableOrderFlowBundle &) = delete;
    TableOrderFlowBundle &operator=(const TableOrderFlowBundle &) = delete;

    const QString &tableKey() const { return m_tableKey; }
    qint64 tableId() const { return m_tableId; }
    const QString &currencyUnit() const { return m_currencyUnit; }
    const std::shared_ptr<TableOrderSession> &session() const { return m_session; }
    const std::shared_ptr<const TableOrderCoordinator> &coordinator() const { return m_coordinator; }
    const std::shared_ptr<OrderEntityApplier> &applier() const { return m_applier; }
    const std::shared_ptr<TableFlowHandler> &table() const { return m_table; }
    const std::shared_ptr<CartFlowHandler> &cart() const { return m_cart; }
    const std::shared_ptr<OrderFlowHandler> &order() const { return m_order; }
    const std::shared_ptr<PaymentFlowHandler> &payment() const { return m_payment; }
    const std::shared_ptr<PrintFlowHandler> &print() const { return m_print; }

    // A new applier carrying the flag, and new handlers over the same session. The new cart
    // handler has no error callback until the screen sets one.
    void updateSettlementInProgress(bool inProgress);
    // The unit shown beside dinar amounts; rebuilds the payment handler only.
    void updateCurrencySymbol(const QString &symbol);
    // Stops the session heartbeat.
    void dispose();
    // An addition of one of the table's cart handlers, current or replaced, is queued or in flight.
    bool hasPendingAdditions() const { return cartsBusy(m_carts); }

private:
    using CartList = std::vector<std::weak_ptr<CartFlowHandler>>;
    static bool cartsBusy(const std::shared_ptr<CartList> &carts);

    void buildHandlers(bool settlementInProgress);
    std::shared_ptr<PaymentFlowHandler> makePayment() const;

    std::shared_ptr<const PosRepositories> m_repositories;
    QString m_tableKey;
    qint64 m_tableId;
    std::shared_ptr<const TableFlowOptions> m_options;
    std::shared_ptr<const TableOrderCoordinator> m_coordinator;
    std::shared_ptr<TableOrderSession> m_session;
    PosAmountFormatter m_moneyFormatter;
    QString m_currencyUnit;
    // Every cart handler built, so that a settlement waits for the additions of replaced ones too.
    std::shared_ptr<CartList> m_carts;
    std::shared_ptr<OrderEntityApplier> m_applier;
    std::shared_ptr<TableFlowHandler> m_table;
    std::shared_ptr<CartFlowHandler> m_cart;
    std::shared_ptr<OrderFlowHandler> m_order;
    std::shared_ptr<PaymentFlowHandler> m_payment;
    std::shared_ptr<PrintFlowHandler> m_print;
};

#pragma once

#include "application/table_order_settlement_builders.h"
#include "domain/entities/pos_debt_account_entity.h"
#include "domain/entities/pos_table_order_entity.h"
#include "domain/view_models/pos_payment_views.h"
#include "domain/view_models/settlement_summary_line_view.h"
#include "domain/view_models/table_settlement_input_view.h"
#include "domain/view_models/table_settlement_mapper.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class OrderEntityApplier;
class PosRepositories;
class TableOrderCoordinator;
class TableOrderSession;
struct TableFlowOptions;

// Settles the table: each settlement gets its own id and is locked to the order the cashier saw
// when it began, so that a change arriving during the payment dialogs is found before anything
// is sent; it is then sent once, under its own lock scope, and the table released here.
class PaymentFlowHandler : public std::enable_shared_from_this<PaymentFlowHandler>
{
public:
    static inline const QString lockOwner = QStringLiteral("cashier");
    static inline const QString staleKey = QStringLiteral("order.settleStateChanged");
    // True while an addition of one of the table's cart handlers, current or replaced, is queued
    // or in flight.
    using AdditionsPending = std::function<bool()>;

    PaymentFlowHandler(std::shared_ptr<const PosRepositories> repositories,
                       std::shared_ptr<const TableOrderCoordinator> coordinator,
                       std::shared_ptr<TableOrderSession> session, std::shared_ptr<OrderEntityApplier> applier,
                       QString currencyUnit, PosAmountFormatter moneyFormatter, TableOrderSettlementBuilders builders,
                       std::shared_ptr<const TableFlowOptions> options, AdditionsPending additionsPending);

    const QString &currencyUnit() const { return m_currencyUnit; }
    const TableOrderSettlementBuilders &builders() const { return m_builders; }

    // Waits until no addition of the table is queued or in flight, so that the settlement begins
    // on the order as the server answered it (PosConcurrencyException after the guard's limit).
    QCoro::Task<void> waitForOrderWrites(QString tableKey);
    void beginSettlement();
    // False when the order changed since the settlement began; raises nothing.
    bool assertSettlementVersionLocked() const;
    // Waits until no addition of the table is queued or in flight (PosConcurrencyException after
    // the lock guard's limit), refuses a stale settlement ("order.settleStateChanged", nothing
    // sent), then sends it once under "settle:" + table key and releases the table here.
    QCoro::Task<PosTableOrderEntity> executeSettle(QString notes, QString receiptLang,
                                                   std::optional<TableSettlementInputView> input, QString tableKey);
    void endSettlement();

    QCoro::Task<void> prefetchSettlementContext();
    QCoro::Task<QList<PosDebtAccountEntity>> loadDebtAccounts();
    QCoro::Task<std::optional<double>> loadForeignExchangeRate(QString currencyCode);
    CashAmountDueView cashAmountDue(const QString &currencyCode, std::optional<double> rate, double amountIqd) const;
    QString formatCashAmount(const CashAmountDueView &due, double amount) const;
    QList<SettlementSummaryLineView> paidSummaryLines(const TableSettlementInputView &input) const;

    // What a settlement is locked to: the lines (ids aside, as an answer may renumber lines built
    // here) and the total; notes do not count.
    static QString settlementPicture(const std::optional<PosTableOrderEntity> &entity);

private:
    QCoro::Task<void> waitForAdditions(QString scope);
    bool isStale() const;

    std::shared_ptr<const PosRepositories> m_repositories;
    std::shared_ptr<const TableOrderCoordinator> m_coordinator;
    std::shared_ptr<TableOrderSession> m_session;
    std::shared_ptr<OrderEntityApplier> m_applier;
    QString m_currencyUnit;
    PosAmountFormatter m_moneyFormatter;
    TableOrderSettlementBuilders m_builders;
    std::shared_ptr<const TableFlowOptions> m_options;
    AdditionsPending m_additionsPending;
};

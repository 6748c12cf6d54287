/*
 * Passes the table's operations on to the use cases in the repositories and hands back their
 * answers. A QCoro task starts at once, so the use case already runs up to its own first
 * suspension before the caller gets the task. Nothing here queues or orders the calls: two started
 * one after the other can be in flight together, and a caller that needs an order must await the
 * first.
 */
#include "application/table_order_coordinator.h"

#include "data/pos_repositories.h"
#include "domain/view_models/table_settlement_mapper.h"

// Each operation copies the bundle into its coroutine, so a call in flight keeps it.

TableOrderCoordinator::TableOrderCoordinator(std::shared_ptr<const PosRepositories> repositories, QString tableKey)
    : m_repositories(std::move(repositories))
    , m_tableKey(std::move(tableKey))
{
}

// An empty version or order id is forwarded as it is; no default is filled in from any session.
QCoro::Task<PosTableOrderEntity> TableOrderCoordinator::addItems(QList<Json> items,
                                                                 std::optional<qint64> expectedStateVersion,
                                                                 std::optional<qint64> orderId) const
{
    // Taken before the call starts and kept in the coroutine frame. The members are read only
    // before the co_await below; after it the body uses its locals alone.
    const auto repositories = m_repositories;
    QCoro::Task<PosTableOrderEntity> call =
        repositories->useCases->commands.addTableItems.execute(m_tableKey, std::move(items), expectedStateVersion, orderId);
    co_return co_await std::move(call);
}

// Empty `notes` or `qty` go on as empty, which stays distinct from an empty text or a quantity of
// 0.
QCoro::Task<PosTableOrderEntity> TableOrderCoordinator::updateLine(qint64 lineId,
                                                                   std::optional<qint64> expectedStateVersion,
                                                                   std::optional<QString> notes,
                                                                   std::optional<double> qty) const
{
    const auto repositories = m_repositories;
    QCoro::Task<PosTableOrderEntity> call =
        repositories->useCases->commands.updateTableLine.execute(m_tableKey, lineId, expectedStateVersion, notes, qty);
    co_return co_await std::move(call);
}

// The whole order goes along, not just its version. It is moved into the call, so `order` must not
// be read after that line.
QCoro::Task<PosTableOrderEntity> TableOrderCoordinator::voidLine(PosTableOrderEntity order, qint64 lineId,
                                                                 std::optional<QString> reason, double qty) const
{
    const auto repositories = m_repositories;
    QCoro::Task<PosTableOrderEntity> call =
        repositories->useCases->commands.voidTableLine.execute(m_tableKey, std::move(order), lineId, reason, qty);
    co_return co_await std::move(call);
}

// The own table key is the source and comes first, `toTableKey` second; both are strings, so a
// swap would compile and reverse the transfer.
QCoro::Task<PosTableOrderEntity> TableOrderCoordinator::transferLines(QString toTableKey, QList<qint64> lineIds,
                                                                      PosTableOrderEntity order) const
{
    const auto repositories = m_repositories;
    QCoro::Task<PosTableOrderEntity> call = repositories->useCases->commands.transferTableLines.execute(
        m_tableKey, std::move(toTableKey), std::move(lineIds), std::move(order));
    co_return co_await std::move(call);
}

QCoro::Task<PosTableOrderEntity> TableOrderCoordinator::settleTable(PosTableOrderEntity order, QString notes,
                                                                    QString receiptLang,
                                                                    std::optional<TableSettlementInputView> input,
                                                                    QString settlementId) const
{
    const auto repositories = m_repositories;
    // The optional input is turned into a command first, as the call below draws on its fields.
    // `command` is a local of the frame and so outlives the awaited call.
    const SettleTableCommand command = TableSettlementMapper::toSettleCommand(input);
    // The paid amounts go in the order euro, dinar, dollar, and the received dinars follow only
    // after the receipt language. Keep to this order when adding an argument.
    QCoro::Task<PosTableOrderEntity> call = repositories->useCases->commands.settleTable.execute(
        m_tableKey, command.debtAccountId, std::move(notes), std::move(order), command.paidEur, command.paidIqd,
        command.paidUsd, std::move(receiptLang), command.receivedIqd, command.settleCurrency, std::move(settlementId),
        command.settlementType);
    co_return co_await std::move(call);
}

// Unlike the commands above, this goes through `tableOrderApp` and returns the bootstrap data
// rather than an order.
QCoro::Task<TableOrderBootstrapData> TableOrderCoordinator::bootstrap() const
{
    const auto repositories = m_repositories;
    QCoro::Task<TableOrderBootstrapData> call = repositories->tableOrderApp->bootstrap(m_tableKey);
    co_return co_await std::move(call);
}

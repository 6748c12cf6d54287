/*
 * Carries out the writes on one table's order and session. The arguments pass through
 * TableOrderEngine, and from then on the values it gives back are used, not the raw ones. Adding
 * items and changing a line call the repository themselves and also pass on an expected state
 * version; the other order writes hand their command to a persistence helper. The three session
 * calls build no command and only need a checked table key. The methods share no order state: an
 * order passed in is the caller's own copy, and the updated one comes back as the result.
 */
#include "domain/usecases/table_command_use_cases.h"

#include "domain/commands/command_persistence.h"
#include "domain/engines/table_order_engine.h"

// Each execute copies the repository first (see PosRepositoryUseCase) and validates before the
// first suspension, so a refused input sends nothing.

QCoro::Task<PosTableOrderEntity> AddTableItemsUseCase::execute(QString tableKey, QList<Json> items,
                                                               std::optional<qint64> expectedStateVersion,
                                                               std::optional<qint64> orderId) const
{
    const auto repository = m_repository;
    // The expected state version is left out of the preparation; only the items, the order id and
    // the table key go through the engine.
    const TableAddItemsCommand c = TableOrderEngine::prepareAddItems(items, orderId, tableKey);
    // The version is passed exactly as the caller gave it, none included, while the other three
    // values are read from the command.
    co_return co_await repository->addTableItems(c.tableKey, c.items, expectedStateVersion, c.orderId);
}

QCoro::Task<PosTableOrderEntity> UpdateTableLineUseCase::execute(QString tableKey, qint64 lineId,
                                                                 std::optional<qint64> expectedStateVersion,
                                                                 std::optional<QString> notes,
                                                                 std::optional<double> qty) const
{
    const auto repository = m_repository;
    // Notes and quantity are optional separately: a call that only sets the quantity to 2 hands
    // over none for the notes and 2 for qty.
    const TableUpdateLineCommand c = TableOrderEngine::prepareUpdateLine(notes, lineId, qty, tableKey);
    // As when adding items, only the version comes from the argument; taking notes or qty from
    // there would bypass what the engine prepared.
    co_return co_await repository->updateTableLine(c.tableKey, c.lineId, expectedStateVersion, c.notes, c.qty);
}

QCoro::Task<PosTableOrderEntity> VoidTableLineUseCase::execute(QString tableKey, PosTableOrderEntity order,
                                                               qint64 lineId, std::optional<QString> reason,
                                                               double qty) const
{
    const auto repository = m_repository;
    // No order is fetched here, so whatever the engine reads from the order is only as fresh as
    // the copy the caller passed in.
    const TableVoidLineCommand c = TableOrderEngine::prepareVoidLine(order, lineId, reason, tableKey, qty);
    co_return co_await TableVoidLineCommandPersistence::persist(c, *repository);
}

QCoro::Task<PosTableOrderEntity> ApplyTableDiscountUseCase::execute(QString tableKey, std::optional<QString> discountType,
                                                                    PosTableOrderEntity order, double value) const
{
    const auto repository = m_repository;
    // A missing discount type reaches the engine as none; no default type is filled in here.
    const TableApplyDiscountCommand c = TableOrderEngine::prepareApplyDiscount(discountType, order, tableKey, value);
    co_return co_await TableApplyDiscountCommandPersistence::persist(c, *repository);
}

QCoro::Task<PosTableOrderEntity> SetTableHospitalityUseCase::execute(QString tableKey, bool isHospitality,
                                                                     std::optional<qint64> orderId) const
{
    const auto repository = m_repository;
    // The flag is the wanted state and not a toggle, so a repeated call asks for the same state
    // again.
    const TableHospitalityCommand c = TableOrderEngine::prepareTableHospitality(isHospitality, orderId, tableKey);
    co_return co_await TableHospitalityCommandPersistence::persist(c, *repository);
}

QCoro::Task<PosTableOrderEntity> SetTableLineHospitalityUseCase::execute(QString tableKey, qint64 lineId,
                                                                         bool isHospitality) const
{
    const auto repository = m_repository;
    // Needs only the line id and the table key, without the order id that the whole-table call
    // above can carry.
    const TableLineHospitalityCommand c = TableOrderEngine::prepareLineHospitality(isHospitality, lineId, tableKey);
    co_return co_await TableLineHospitalityCommandPersistence::persist(c, *repository);
}

QCoro::Task<PosTableOrderEntity> TransferTableLinesUseCase::execute(QString fromTable, QString toTable,
                                                                    QList<qint64> lineIds,
                                                                    PosTableOrderEntity order) const
{
    const auto repository = m_repository;
    // Source first, destination last, with the line ids and the order between them. Both are plain
    // texts, so swapping them would compile and turn the transfer around.
    const TableTransferLinesCommand c = TableOrderEngine::prepareTransferLines(fromTable, lineIds, order, toTable);
    co_return co_await TableTransferLinesCommandPersistence::persist(c, *repository);
}

QCoro::Task<PosTableOrderEntity> DispatchTableUseCase::execute(QString tableKey, PosTableOrderEntity order) const
{
    const auto repository = m_repository;
    // The whole order is handed over; no lines are picked out here.
    const TableDispatchCommand c = TableOrderEngine::prepareDispatchTable(order, tableKey);
    co_return co_await TableDispatchCommandPersistence::persist(c, *repository);
}

QCoro::Task<void> ReleaseTableUseCase::execute(QString tableKey, std::optional<qint64> orderId, QString reason) const
{
    const auto repository = m_repository;
    // The order id may be none, but the reason is a plain text, so a caller without one can only
    // pass an empty text and the engine judges it.
    const TableReleaseCommand c = TableOrderEngine::prepareReleaseTable(orderId, reason, tableKey);
    // There is no order to give back: the task ends without a value once the release is persisted,
    // and a failure reaches whoever awaits it as an exception.
    co_await TableReleaseCommandPersistence::persist(c, *repository);
}

QCoro::Task<PosTableOrderEntity> UpdateTableOrderUseCase::execute(QString tableKey, qint64 guestCount,
                                                                  std::optional<qint64> orderId) const
{
    const auto repository = m_repository;
    // Of the order, only the guest count is given to the engine here; notes go through
    // SaveTableNotesUseCase.
    const TableUpdateGuestCountCommand c = TableOrderEngine::prepareUpdateGuestCount(guestCount, orderId, tableKey);
    co_return co_await TableUpdateGuestCountCommandPersistence::persist(c, *repository);
}

QCoro::Task<PosTableOrderEntity> SaveTableNotesUseCase::execute(QString tableKey, QString notes,
                                                                std::optional<qint64> orderId) const
{
    const auto repository = m_repository;
    // Notes travel in the same command type as the guest count and through the same persistence
    // helper, so a change to either of those must hold for both writes.
    const TableUpdateGuestCountCommand c = TableOrderEngine::prepareSaveTableNotes(notes, orderId, tableKey);
    co_return co_await TableUpdateGuestCountCommandPersistence::persist(c, *repository);
}

QCoro::Task<PosTableOrderEntity> SettleTableUseCase::execute(QString tableKey, std::optional<qint64> debtAccountId,
                                                             QString notes, PosTableOrderEntity order,
                                                             std::optional<double> paidEur, std::optional<double> paidIqd,
                                                             std::optional<double> paidUsd, QString receiptLang,
                                                             std::optional<double> receivedIqd,
                                                             std::optional<QString> settleCurrency, QString settlementId,
                                                             QString settlementType) const
{
    const auto repository = m_repository;
    // The engine takes these in alphabetical order, table key last, not in the order of execute.
    // The paid amounts share one type, and several of the texts do too, so a swapped pair would
    // compile unnoticed. For a payment of 20 in paidUsd alone, paidEur and paidIqd go in as none.
    const TableSettleCommand c =
        TableOrderEngine::prepareSettleTable(debtAccountId, notes, order, paidEur, paidIqd, paidUsd, receiptLang,
                                             receivedIqd, settleCurrency, settlementId, settlementType, tableKey);
    // The settlement id comes from the caller and is not created here, so a repeated attempt can
    // carry the same id.
    co_return co_await TableSettleCommandPersistence::persist(c, *repository);
}

QCoro::Task<void> ReleaseTableSessionUseCase::execute(QString tableKey) const
{
    const auto repository = m_repository;
    // The key that the engine returns is the one sent, so any change it makes to the text is kept.
    const QString key = TableOrderEngine::requireTableKey(tableKey);
    co_await repository->releaseTableSession(key);
}

QCoro::Task<void> HeartbeatTableSessionUseCase::execute(QString tableKey) const
{
    const auto repository = m_repository;
    const QString key = TableOrderEngine::requireTableKey(tableKey);
    // One call sends one heartbeat. There is no timer here, so repeating it is up to the caller.
    co_await repository->heartbeatTableSession(key);
}

QCoro::Task<PosTableSessionEntity> ClaimTableUseCase::execute(QString tableKey) const
{
    const auto repository = m_repository;
    const QString key = TableOrderEngine::requireTableKey(tableKey);
    // Unlike the two session calls above, this one has an answer: the session entity is passed
    // back for the caller to read.
    co_return co_await repository->claimTable(key);
}

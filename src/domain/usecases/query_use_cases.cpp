/*
 * Answers the reads by forwarding them to a repository and returning what it delivers. Of the
 * three reads that first go through an engine, only the order history also works on the answer,
 * mapping the fetched snapshot to an entity after the await. In the other bodies the repository
 * call is the whole work, and its argument order can differ from that of execute, so a signature
 * changed on either side has to be matched by hand.
 */
#include "domain/usecases/query_use_cases.h"

#include "domain/commands/command_persistence.h"
#include "domain/engines/pos_app_order_engine.h"
#include "domain/engines/table_order_engine.h"
#include "domain/mappers/pos_response_domain.h"

// Each execute copies the repository first: see PosRepositoryUseCase.

QCoro::Task<PosMenuCatalogEntity> GetMenuCatalogUseCase::execute(QString languageCode) const
{
    const auto repository = m_repository;
    co_return co_await repository->fetchMenu(languageCode);
}

QCoro::Task<PosFloorPlanEntity> GetFloorPlanUseCase::execute(bool bound) const
{
    const auto repository = m_repository;
    // The flag is passed on as it is; no table is dropped from the plan here.
    co_return co_await repository->fetchFloorPlan(bound);
}

QCoro::Task<PosSettingsEntity> GetPosSettingsUseCase::execute() const
{
    const auto repository = m_repository;
    co_return co_await repository->fetchPosSettings();
}

QCoro::Task<QList<PosDebtAccountEntity>> GetDebtAccountsUseCase::execute() const
{
    const auto repository = m_repository;
    // The list is returned as it arrives, so the choice of accounts is made behind this call and
    // not here.
    co_return co_await repository->fetchDebtAccounts();
}

QCoro::Task<PosDebtAccountsEntity> GetDebtAccountsMetaUseCase::execute() const
{
    const auto repository = m_repository;
    co_return co_await repository->fetchDebtAccountsMeta();
}

QCoro::Task<JsonSnapshot> GetReceiptUseCase::execute(qint64 orderId, std::optional<QList<qint64>> lineIds,
                                                     std::optional<QString> receiptLang,
                                                     std::optional<QString> settleCurrency) const
{
    const auto repository = m_repository;
    // The line ids come first here but second in execute. Absent optionals go in as none, so what
    // none stands for is left to the engine.
    const TableReceiptQuery query = TableOrderEngine::prepareReceiptQuery(lineIds, orderId, receiptLang, settleCurrency);
    co_return co_await TableReceiptQueryPersistence::fetch(query, *repository);
}

QCoro::Task<PosOrdersHistoryEntity> GetAppOrdersHistoryUseCase::execute(QString from, QString status, QString to) const
{
    const auto repository = m_repository;
    // All three arguments are plain texts, so the compiler would not catch two of them swapped.
    const AppOrdersHistoryQuery query = PosAppOrderEngine::prepareAppOrdersHistoryQuery(from, status, to);
    // The await ends before the mapping starts, so the mapper gets a finished snapshot. A failed
    // fetch rethrows here and the mapper is not reached.
    const JsonSnapshot history = co_await AppOrdersHistoryQueryPersistence::fetch(query, *repository);
    co_return PosOrdersHistorySnapshotMapper::toOrdersHistoryEntity(history);
}

QCoro::Task<QList<PosOrderSummaryEntity>> GetPendingOrdersUseCase::execute() const
{
    const auto repository = m_repository;
    co_return co_await repository->pendingOrders();
}

QCoro::Task<QList<PosOrderSummaryEntity>> GetActiveOrdersUseCase::execute() const
{
    const auto repository = m_repository;
    co_return co_await repository->activeOrders();
}

QCoro::Task<PosOrdersPollEntity> PollAppOrdersUseCase::execute(QString kitchenSig, qint64 knownCount, qint64 sinceId) const
{
    const auto repository = m_repository;
    // knownCount and sinceId have the same type, so their order matters: with 3 known orders and a
    // since id of 120, the engine gets the signature, 3 and 120.
    const PollAppOrdersCommand command = PosAppOrderEngine::preparePollAppOrders(kitchenSig, knownCount, sinceId);
    // Although it is a read, the poll is carried by a command and ends in persist, unlike the
    // receipt and the history, which use a query and fetch.
    co_return co_await PollAppOrdersCommandPersistence::persist(command, *repository);
}

QCoro::Task<PosPrintQueuePollEntity> PollPrintQueueUseCase::execute(qint64 sinceId) const
{
    const auto repository = m_repository;
    // One call is one pass of the poll. Repeating it and moving sinceId on are up to the caller,
    // as nothing is remembered here.
    co_return co_await repository->pollPrintQueue(sinceId);
}

QCoro::Task<PosReportEntity> GetRangeReportUseCase::execute(QString from, std::optional<qint64> registerId, QString to) const
{
    const auto repository = m_repository;
    // Both dates are required here, so no empty text has to stand in for a missing one.
    co_return co_await repository->fetchRangeReport(from, registerId, to);
}

// An absent date reaches the repositories as an empty text, which they leave out of the request.
QCoro::Task<PosReportEntity> GetDebtsReportUseCase::execute(std::optional<qint64> registerId, std::optional<QString> from,
                                                            std::optional<QString> to) const
{
    const auto repository = m_repository;
    // The register id is the first argument of execute but goes between the dates here. For
    // register 4 with a start and no end, the call gets the start, 4 and an empty text.
    co_return co_await repository->fetchDebtsReport(from.value_or(QString()), registerId, to.value_or(QString()));
}

QCoro::Task<PosReportEntity> GetStationSalesReportUseCase::execute(QString from, std::optional<qint64> registerId,
                                                                   QString to) const
{
    const auto repository = m_repository;
    co_return co_await repository->fetchStationSalesReport(from, registerId, to);
}

QCoro::Task<PosReportEntity> GetKitchenVoidsReportUseCase::execute(std::optional<qint64> registerId,
                                                                   std::optional<QString> from,
                                                                   std::optional<QString> to) const
{
    const auto repository = m_repository;
    co_return co_await repository->fetchKitchenVoidsReport(from.value_or(QString()), registerId, to.value_or(QString()));
}

QCoro::Task<PosReportEntity> GetDailyReportUseCase::execute(std::optional<qint64> registerId) const
{
    const auto repository = m_repository;
    // No date is given, so the day reported on is settled behind this call.
    co_return co_await repository->fetchDailyReport(registerId);
}

QCoro::Task<PosReportEntity> GetInvoicesReportUseCase::execute(std::optional<qint64> registerId,
                                                               std::optional<QString> from,
                                                               std::optional<QString> to) const
{
    const auto repository = m_repository;
    // The limit is the constant of the class, so callers of execute cannot ask for more. It goes
    // between the start and the register id.
    co_return co_await repository->fetchInvoicesReport(from.value_or(QString()), invoiceLimit, registerId,
                                                       to.value_or(QString()));
}

QCoro::Task<PosReportEntity> GetReportPrintPayloadUseCase::execute(std::optional<qint64> registerId,
                                                                   std::optional<QString> from,
                                                                   std::optional<QString> to) const
{
    const auto repository = m_repository;
    // A missing start must arrive empty, since that is what leads to the current shift; filling in
    // a default date here would change what is printed.
    co_return co_await repository->fetchReportPrintPayload(from.value_or(QString()), registerId, to.value_or(QString()));
}

QCoro::Task<PosReportEntity> GetShiftTablesSnapshotUseCase::execute() const
{
    const auto repository = m_repository;
    co_return co_await repository->fetchShiftTablesSnapshot();
}

QCoro::Task<JsonSnapshot> GetPrintConfigUseCase::execute() const
{
    const auto repository = m_repository;
    co_return co_await repository->fetchPrintConfig();
}

QCoro::Task<JsonSnapshot> GetReceiptSampleUseCase::execute(QString languageCode) const
{
    const auto repository = m_repository;
    co_return co_await repository->fetchReceiptSample(languageCode);
}

/*
 * Carries out the writes that are not tied to one table. Most bodies take three steps: hold the
 * repository, let a static engine function turn the arguments into a command or throw, then await
 * the persistence helper with that command and the repository. Sign-out, start-up and the print
 * acknowledgement have nothing to prepare and call the repository directly. Since these are
 * coroutines, an engine's exception does not leave the call to execute; it is kept in the returned
 * task and rethrown where that task is awaited.
 */
#include "domain/usecases/command_use_cases.h"

#include "domain/commands/command_persistence.h"
#include "domain/engines/pos_app_order_engine.h"
#include "domain/engines/pos_auth_engine.h"
#include "domain/engines/pos_settings_engine.h"
#include "domain/engines/table_order_engine.h"

// Each execute copies the repository first (see PosRepositoryUseCase) and validates before the
// first suspension, so a refused input sends nothing.

QCoro::Task<PosSessionEntity> LoginUseCase::execute(QString email, QString password, std::optional<qint64> restaurantId,
                                                    std::optional<QString> restaurantSlug) const
{
    const auto repository = m_repository;
    // The command is a local of the coroutine, so it stays in the frame until persist has
    // finished, even if persist takes it by reference.
    const LoginCommand c = PosAuthEngine::prepareLogin(email, password, restaurantId, restaurantSlug);
    co_return co_await LoginCommandPersistence::persist(c, *repository);
}

QCoro::Task<void> LogoutUseCase::execute() const
{
    const auto repository = m_repository;
    co_await repository->logout();
}

QCoro::Task<PosBootstrapEntity> BootstrapAppUseCase::execute() const
{
    const auto repository = m_repository;
    co_return co_await repository->bootstrap();
}

QCoro::Task<void> AckPrintJobUseCase::execute(qint64 printJobId) const
{
    const auto repository = m_repository;
    co_await repository->ackPrintJob(printJobId);
}

QCoro::Task<PosOrderActionEntity> AcceptOrderUseCase::execute(qint64 orderId) const
{
    const auto repository = m_repository;
    const AcceptOrderCommand c = PosAppOrderEngine::prepareAcceptOrder(orderId);
    co_return co_await AcceptOrderCommandPersistence::persist(c, *repository);
}

QCoro::Task<PosOrderActionEntity> RejectOrderUseCase::execute(qint64 orderId, std::optional<QString> reason) const
{
    const auto repository = m_repository;
    // An absent reason is handed on as none, so the engine and not this method tells "no reason"
    // from a refused one.
    const RejectOrderCommand c = PosAppOrderEngine::prepareRejectOrder(orderId, reason);
    co_return co_await RejectOrderCommandPersistence::persist(c, *repository);
}

QCoro::Task<PosTableOrderEntity> ReopenPosOrderUseCase::execute(qint64 orderId) const
{
    const auto repository = m_repository;
    const ReopenPosOrderCommand c = PosAppOrderEngine::prepareReopenPosOrder(orderId);
    co_return co_await ReopenPosOrderCommandPersistence::persist(c, *repository);
}

QCoro::Task<PosFloorPlanEntity> SaveFloorPlanUseCase::execute(Json floors) const
{
    const auto repository = m_repository;
    // The floor plan has no engine of its own; its preparation sits beside that of the online
    // orders.
    const SaveFloorPlanCommand c = PosAppOrderEngine::prepareSaveFloorPlan(floors);
    co_return co_await SaveFloorPlanCommandPersistence::persist(c, *repository);
}

QCoro::Task<PosSettingsEntity> UpdatePosSettingsUseCase::execute(PosSettingsUpdateInput input) const
{
    const auto repository = m_repository;
    const UpdatePosSettingsCommand c = PosSettingsEngine::prepareSettingsUpdate(input);
    co_return co_await UpdatePosSettingsCommandPersistence::persist(c, *repository);
}

QCoro::Task<PosDebtAccountEntity> CreateDebtAccountUseCase::execute(QString name, std::optional<QString> notes,
                                                                    QString type) const
{
    const auto repository = m_repository;
    // Name and type are both plain texts, so swapping them would still compile.
    const CreateDebtAccountCommand c = PosAppOrderEngine::prepareCreateDebtAccount(name, notes, type);
    co_return co_await CreateDebtAccountCommandPersistence::persist(c, *repository);
}

QCoro::Task<PosDebtAccountEntity> UpdateDebtAccountUseCase::execute(qint64 id, std::optional<bool> isActive,
                                                                    std::optional<QString> name,
                                                                    std::optional<QString> notes,
                                                                    std::optional<QString> type) const
{
    const auto repository = m_repository;
    // The optionals are handed over untouched, so a field left alone can still be told from one
    // that is set, for example isActive none from isActive false.
    const UpdateDebtAccountCommand c = PosAppOrderEngine::prepareUpdateDebtAccount(id, isActive, name, notes, type);
    co_return co_await UpdateDebtAccountCommandPersistence::persist(c, *repository);
}

QCoro::Task<JsonSnapshot> UpdatePrintConfigUseCase::execute(QList<Json> categories, Json generalReportLayout,
                                                            QList<Json> items, QList<Json> stations) const
{
    const auto repository = m_repository;
    // Categories, items and stations share one type, so a swapped pair would compile; the layout
    // goes second. This is the one write here that the table engine prepares.
    const TablePrintConfigUpdateCommand c =
        TableOrderEngine::preparePrintConfigUpdate(categories, generalReportLayout, items, stations);
    co_return co_await TablePrintConfigUpdateCommandPersistence::persist(c, *repository);
}

#pragma once

// The writes outside one table: sign-in and the session, the print queue acknowledgement, online
// orders, the floor plan, settings, debt accounts and the print configuration. Where an engine
// applies, a refused input raises PosDomainException before anything is sent.

#include "core/json.h"
#include "core/json_snapshot.h"
#include "domain/repositories/pos_auth_repository.h"
#include "domain/repositories/pos_kitchen_repository.h"
#include "domain/repositories/pos_orders_repository.h"
#include "domain/repositories/pos_settings_repository.h"
#include "domain/repositories/pos_tables_repository.h"
#include "domain/usecases/pos_repository_use_case.h"
#include "domain/value_objects/pos_settings_update_input.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class LoginUseCase : public PosRepositoryUseCase<PosAuthRepository>
{
public:
    using PosRepositoryUseCase::PosRepositoryUseCase;
    QCoro::Task<PosSessionEntity> execute(QString email, QString password,
                                          std::optional<qint64> restaurantId = std::nullopt,
                                          std::optional<QString> restaurantSlug = std::nullopt) const;
};

// The server's sign-out also forgets the bearer token and the stored rights.
class LogoutUseCase : public PosRepositoryUseCase<PosAuthRepository>
{
public:
    using PosRepositoryUseCase::PosRepositoryUseCase;
    QCoro::Task<void> execute() const;
};

class BootstrapAppUseCase : public PosRepositoryUseCase<PosAuthRepository>
{
public:
    using PosRepositoryUseCase::PosRepositoryUseCase;
    QCoro::Task<PosBootstrapEntity> execute() const;
};

class AckPrintJobUseCase : public PosRepositoryUseCase<PosKitchenRepository>
{
public:
    using PosRepositoryUseCase::PosRepositoryUseCase;
    QCoro::Task<void> execute(qint64 printJobId) const;
};

class AcceptOrderUseCase : public PosRepositoryUseCase<PosOrdersRepository>
{
public:
    using PosRepositoryUseCase::PosRepositoryUseCase;
    QCoro::Task<PosOrderActionEntity> execute(qint64 orderId) const;
};

// No reason rejects without one; a reason given blank is refused.
class RejectOrderUseCase : public PosRepositoryUseCase<PosOrdersRepository>
{
public:
    using PosRepositoryUseCase::PosRepositoryUseCase;
    QCoro::Task<PosOrderActionEntity> execute(qint64 orderId, std::optional<QString> reason = std::nullopt) const;
};

class ReopenPosOrderUseCase : public PosRepositoryUseCase<PosOrdersRepository>
{
public:
    using PosRepositoryUseCase::PosRepositoryUseCase;
    QCoro::Task<PosTableOrderEntity> execute(qint64 orderId) const;
};

// `floors` is the save payload of FloorPlanMapper::toSavePayload: an array of floor objects.
class SaveFloorPlanUseCase : public PosRepositoryUseCase<PosTablesRepository>
{
public:
    using PosRepositoryUseCase::PosRepositoryUseCase;
    QCoro::Task<PosFloorPlanEntity> execute(Json floors) const;
};

class UpdatePosSettingsUseCase : public PosRepositoryUseCase<PosSettingsRepository>
{
public:
    using PosRepositoryUseCase::PosRepositoryUseCase;
    QCoro::Task<PosSettingsEntity> execute(PosSettingsUpdateInput input) const;
};

class CreateDebtAccountUseCase : public PosRepositoryUseCase<PosSettingsRepository>
{
public:
    using PosRepositoryUseCase::PosRepositoryUseCase;
    QCoro::Task<PosDebtAccountEntity> execute(QString name, std::optional<QString> notes, QString type) const;
};

// A field that is none stays unchanged.
class UpdateDebtAccountUseCase : public PosRepositoryUseCase<PosSettingsRepository>
{
public:
    using PosRepositoryUseCase::PosRepositoryUseCase;
    QCoro::Task<PosDebtAccountEntity> execute(qint64 id, std::optional<bool> isActive = std::nullopt,
                                              std::optional<QString> name = std::nullopt,
                                              std::optional<QString> notes = std::nullopt,
                                              std::optional<QString> type = std::nullopt) const;
};

class UpdatePrintConfigUseCase : public PosRepositoryUseCase<PosSettingsRepository>
{
public:
    using PosRepositoryUseCase::PosRepositoryUseCase;
    QCoro::Task<JsonSnapshot> execute(QList<Json> categories, Json generalReportLayout, QList<Json> items,
                                      QList<Json> stations) const;
};

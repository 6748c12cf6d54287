#pragma once

// The writes of one table: the table-order engine checks and normalises the input, then the
// command goes to its repository. A refused input raises PosDomainException before anything is
// sent. The order entity arguments are the table's current order; the engine reads its id and
// lines from it.

#include "core/json.h"
#include "domain/entities/pos_table_order_entity.h"
#include "domain/entities/pos_table_session_entity.h"
#include "domain/repositories/pos_kitchen_repository.h"
#include "domain/repositories/pos_tables_repository.h"
#include "domain/usecases/pos_repository_use_case.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class AddTableItemsUseCase : public PosRepositoryUseCase<PosTablesRepository>
{
public:
    using PosRepositoryUseCase::PosRepositoryUseCase;
    // Each item keeps only "item_id", "qty" (1.0 when missing) and "variant_id".
    QCoro::Task<PosTableOrderEntity> execute(QString tableKey, QList<Json> items,
                                             std::optional<qint64> expectedStateVersion = std::nullopt,
                                             std::optional<qint64> orderId = std::nullopt) const;
};

class UpdateTableLineUseCase : public PosRepositoryUseCase<PosTablesRepository>
{
public:
    using PosRepositoryUseCase::PosRepositoryUseCase;
    QCoro::Task<PosTableOrderEntity> execute(QString tableKey, qint64 lineId,
                                             std::optional<qint64> expectedStateVersion,
                                             std::optional<QString> notes, std::optional<double> qty) const;
};

class VoidTableLineUseCase : public PosRepositoryUseCase<PosKitchenRepository>
{
public:
    using PosRepositoryUseCase::PosRepositoryUseCase;
    QCoro::Task<PosTableOrderEntity> execute(QString tableKey, PosTableOrderEntity order, qint64 lineId,
                                             std::optional<QString> reason, double qty) const;
};

class ApplyTableDiscountUseCase : public PosRepositoryUseCase<PosTablesRepository>
{
public:
    using PosRepositoryUseCase::PosRepositoryUseCase;
    // A value of 0 or below removes the discount.
    QCoro::Task<PosTableOrderEntity> execute(QString tableKey, std::optional<QString> discountType,
                                             PosTableOrderEntity order, double value) const;
};

// The whole order free or not.
class SetTableHospitalityUseCase : public PosRepositoryUseCase<PosTablesRepository>
{
public:
    using PosRepositoryUseCase::PosRepositoryUseCase;
    QCoro::Task<PosTableOrderEntity> execute(QString tableKey, bool isHospitality,
                                             std::optional<qint64> orderId) const;
};

// One line free or not.
class SetTableLineHospitalityUseCase : public PosRepositoryUseCase<PosKitchenRepository>
{
public:
    using PosRepositoryUseCase::PosRepositoryUseCase;
    QCoro::Task<PosTableOrderEntity> execute(QString tableKey, qint64 lineId, bool isHospitality) const;
};

class TransferTableLinesUseCase : public PosRepositoryUseCase<PosTablesRepository>
{
public:
    using PosRepositoryUseCase::PosRepositoryUseCase;
    QCoro::Task<PosTableOrderEntity> execute(QString fromTable, QString toTable, QList<qint64> lineIds,
                                             PosTableOrderEntity order) const;
};

class DispatchTableUseCase : public PosRepositoryUseCase<PosKitchenRepository>
{
public:
    using PosRepositoryUseCase::PosRepositoryUseCase;
    QCoro::Task<PosTableOrderEntity> execute(QString tableKey, PosTableOrderEntity order) const;
};

// Closes the table's order on the server with a reason.
class ReleaseTableUseCase : public PosRepositoryUseCase<PosTablesRepository>
{
public:
    using PosRepositoryUseCase::PosRepositoryUseCase;
    QCoro::Task<void> execute(QString tableKey, std::optional<qint64> orderId, QString reason) const;
};

// The guest count; the notes stay as they are.
class UpdateTableOrderUseCase : public PosRepositoryUseCase<PosTablesRepository>
{
public:
    using PosRepositoryUseCase::PosRepositoryUseCase;
    QCoro::Task<PosTableOrderEntity> execute(QString tableKey, qint64 guestCount,
                                             std::optional<qint64> orderId = std::nullopt) const;
};

// The table note (an empty one clears it); the guest count stays as it is.
class SaveTableNotesUseCase : public PosRepositoryUseCase<PosTablesRepository>
{
public:
    using PosRepositoryUseCase::PosRepositoryUseCase;
    QCoro::Task<PosTableOrderEntity> execute(QString tableKey, QString notes,
                                             std::optional<qint64> orderId = std::nullopt) const;
};

class SettleTableUseCase : public PosRepositoryUseCase<PosTablesRepository>
{
public:
    using PosRepositoryUseCase::PosRepositoryUseCase;
    QCoro::Task<PosTableOrderEntity> execute(QString tableKey, std::optional<qint64> debtAccountId, QString notes,
                                             PosTableOrderEntity order, std::optional<double> paidEur,
                                             std::optional<double> paidIqd, std::optional<double> paidUsd,
                                             QString receiptLang, std::optional<double> receivedIqd,
                                             std::optional<QString> settleCurrency, QString settlementId,
                                             QString settlementType) const;
};

class ReleaseTableSessionUseCase : public PosRepositoryUseCase<PosTablesRepository>
{
public:
    using PosRepositoryUseCase::PosRepositoryUseCase;
    QCoro::Task<void> execute(QString tableKey) const;
};

class HeartbeatTableSessionUseCase : public PosRepositoryUseCase<PosTablesRepository>
{
public:
    using PosRepositoryUseCase::PosRepositoryUseCase;
    QCoro::Task<void> execute(QString tableKey) const;
};

class ClaimTableUseCase : public PosRepositoryUseCase<PosTablesRepository>
{
public:
    using PosRepositoryUseCase::PosRepositoryUseCase;
    QCoro::Task<PosTableSessionEntity> execute(QString tableKey) const;
};

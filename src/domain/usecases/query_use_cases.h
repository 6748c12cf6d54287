/*
 * Declares the reads as small classes with a single execute coroutine, each inheriting its
 * constructor and its shared repository pointer. A caller builds one with a repository, calls
 * execute and awaits the task, which yields an entity, a list of entities or a JsonSnapshot.
 * Execute is const and changes no member, so one object can serve several overlapping calls. Texts
 * and lists are taken by value: a coroutine parameter that was a reference could outlive the
 * caller's variable.
 */
#pragma once

// The reads of the screens, flows, pollers and the global cache: one use case per read, each
// bound to one repository. Only the receipt, the order history and the online-order poll go
// through an engine; the rest pass their arguments straight on.

#include "domain/entities/pos_debt_account_entity.h"
#include "domain/entities/pos_debt_accounts_entity.h"
#include "domain/entities/pos_orders_history_entity.h"
#include "domain/repositories/pos_kitchen_repository.h"
#include "domain/repositories/pos_orders_repository.h"
#include "domain/repositories/pos_reports_repository.h"
#include "domain/repositories/pos_settings_repository.h"
#include "domain/repositories/pos_tables_repository.h"
#include "domain/usecases/pos_repository_use_case.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

// The menu is asked for in one language per call. This class keeps no result, so another language
// means another execute.
class GetMenuCatalogUseCase : public PosRepositoryUseCase<PosTablesRepository>
{
public:
    using PosRepositoryUseCase::PosRepositoryUseCase;
    QCoro::Task<PosMenuCatalogEntity> execute(QString languageCode) const;
};

class GetFloorPlanUseCase : public PosRepositoryUseCase<PosTablesRepository>
{
public:
    using PosRepositoryUseCase::PosRepositoryUseCase;
    // With `bound`, only the tables of the terminal's register.
    QCoro::Task<PosFloorPlanEntity> execute(bool bound) const;
};

// The counterpart of UpdatePosSettingsUseCase: same repository type and same entity as the result,
// so a caller can treat a read and a saved state alike.
class GetPosSettingsUseCase : public PosRepositoryUseCase<PosSettingsRepository>
{
public:
    using PosRepositoryUseCase::PosRepositoryUseCase;
    QCoro::Task<PosSettingsEntity> execute() const;
};

// The active accounts only.
class GetDebtAccountsUseCase : public PosRepositoryUseCase<PosSettingsRepository>
{
public:
    using PosRepositoryUseCase::PosRepositoryUseCase;
    QCoro::Task<QList<PosDebtAccountEntity>> execute() const;
};

// All accounts, inactive ones included.
class GetDebtAccountsMetaUseCase : public PosRepositoryUseCase<PosSettingsRepository>
{
public:
    using PosRepositoryUseCase::PosRepositoryUseCase;
    // The result is one entity and not a list, so this read cannot simply replace
    // GetDebtAccountsUseCase.
    QCoro::Task<PosDebtAccountsEntity> execute() const;
};

// The receipt payload of an order; no line ids for the whole receipt. Blank language and currency
// texts are passed on empty.
class GetReceiptUseCase : public PosRepositoryUseCase<PosOrdersRepository>
{
public:
    using PosRepositoryUseCase::PosRepositoryUseCase;
    // Line ids of none and an empty list are different values, and both reach the engine as given.
    // To set a later argument such as settleCurrency, the earlier ones must be spelled out, with
    // none for those not wanted.
    QCoro::Task<JsonSnapshot> execute(qint64 orderId, std::optional<QList<qint64>> lineIds = std::nullopt,
                                      std::optional<QString> receiptLang = std::nullopt,
                                      std::optional<QString> settleCurrency = std::nullopt) const;
};

// At most 200 orders.
class GetAppOrdersHistoryUseCase : public PosRepositoryUseCase<PosOrdersRepository>
{
public:
    using PosRepositoryUseCase::PosRepositoryUseCase;
    // Status stands between the two ends of the range, not after them.
    QCoro::Task<PosOrdersHistoryEntity> execute(QString from, QString status, QString to) const;
};

// Gives the same summary type as GetActiveOrdersUseCase, so the two lists can be handled alike,
// but only the use case called tells which is which.
class GetPendingOrdersUseCase : public PosRepositoryUseCase<PosOrdersRepository>
{
public:
    using PosRepositoryUseCase::PosRepositoryUseCase;
    QCoro::Task<QList<PosOrderSummaryEntity>> execute() const;
};

class GetActiveOrdersUseCase : public PosRepositoryUseCase<PosOrdersRepository>
{
public:
    using PosRepositoryUseCase::PosRepositoryUseCase;
    QCoro::Task<QList<PosOrderSummaryEntity>> execute() const;
};

// This class keeps no state between polls: the caller holds the three values and hands them in on
// each call.
class PollAppOrdersUseCase : public PosRepositoryUseCase<PosOrdersRepository>
{
public:
    using PosRepositoryUseCase::PosRepositoryUseCase;
    QCoro::Task<PosOrdersPollEntity> execute(QString kitchenSig, qint64 knownCount, qint64 sinceId) const;
};

// Only reads the queue. A job is acknowledged separately, through AckPrintJobUseCase over the same
// repository type.
class PollPrintQueueUseCase : public PosRepositoryUseCase<PosKitchenRepository>
{
public:
    using PosRepositoryUseCase::PosRepositoryUseCase;
    QCoro::Task<PosPrintQueuePollEntity> execute(qint64 sinceId) const;
};

// In the reports a register id that is none means all registers; dates are "yyyy-MM-dd" texts.
class GetRangeReportUseCase : public PosRepositoryUseCase<PosReportsRepository>
{
public:
    using PosRepositoryUseCase::PosRepositoryUseCase;
    // The register id has no default, so asking for all registers has to be written out as none.
    QCoro::Task<PosReportEntity> execute(QString from, std::optional<qint64> registerId, QString to) const;
};

class GetDebtsReportUseCase : public PosRepositoryUseCase<PosReportsRepository>
{
public:
    using PosRepositoryUseCase::PosRepositoryUseCase;
    // The register id comes first here because the dates have defaults, and parameters with
    // defaults must stand last.
    QCoro::Task<PosReportEntity> execute(std::optional<qint64> registerId, std::optional<QString> from = std::nullopt,
                                         std::optional<QString> to = std::nullopt) const;
};

class GetStationSalesReportUseCase : public PosRepositoryUseCase<PosKitchenRepository>
{
public:
    using PosRepositoryUseCase::PosRepositoryUseCase;
    QCoro::Task<PosReportEntity> execute(QString from, std::optional<qint64> registerId, QString to) const;
};

// The dates may be left out, unlike those of the station sales report over the same repository
// type.
class GetKitchenVoidsReportUseCase : public PosRepositoryUseCase<PosKitchenRepository>
{
public:
    using PosRepositoryUseCase::PosRepositoryUseCase;
    QCoro::Task<PosReportEntity> execute(std::optional<qint64> registerId, std::optional<QString> from = std::nullopt,
                                         std::optional<QString> to = std::nullopt) const;
};

// Takes no dates; a report over chosen days comes from GetRangeReportUseCase.
class GetDailyReportUseCase : public PosRepositoryUseCase<PosReportsRepository>
{
public:
    using PosRepositoryUseCase::PosRepositoryUseCase;
    QCoro::Task<PosReportEntity> execute(std::optional<qint64> registerId) const;
};

// Up to 500 invoices.
class GetInvoicesReportUseCase : public PosRepositoryUseCase<PosReportsRepository>
{
public:
    // Sent with every fetch of this report. As it is public, a caller can also compare against it,
    // for example to notice that a result of exactly 500 invoices may have been cut off.
    static constexpr qint64 invoiceLimit = 500;

    using PosRepositoryUseCase::PosRepositoryUseCase;
    QCoro::Task<PosReportEntity> execute(std::optional<qint64> registerId, std::optional<QString> from = std::nullopt,
                                         std::optional<QString> to = std::nullopt) const;
};

// Without `from` the server prints the current shift.
class GetReportPrintPayloadUseCase : public PosRepositoryUseCase<PosReportsRepository>
{
public:
    using PosRepositoryUseCase::PosRepositoryUseCase;
    // Either date may be missing on its own; giving only `to` needs an explicit none in second
    // place.
    QCoro::Task<PosReportEntity> execute(std::optional<qint64> registerId, std::optional<QString> from = std::nullopt,
                                         std::optional<QString> to = std::nullopt) const;
};

class GetShiftTablesSnapshotUseCase : public PosRepositoryUseCase<PosReportsRepository>
{
public:
    using PosRepositoryUseCase::PosRepositoryUseCase;
    // There is no register id, so the snapshot cannot be narrowed to one register through this
    // call.
    QCoro::Task<PosReportEntity> execute() const;
};

// Gives a JsonSnapshot, as UpdatePrintConfigUseCase does, so a caller can take a read and a saved
// configuration the same way.
class GetPrintConfigUseCase : public PosRepositoryUseCase<PosSettingsRepository>
{
public:
    using PosRepositoryUseCase::PosRepositoryUseCase;
    QCoro::Task<JsonSnapshot> execute() const;
};

// Needs only a language and no order, unlike GetReceiptUseCase, though both give a JsonSnapshot.
class GetReceiptSampleUseCase : public PosRepositoryUseCase<PosSettingsRepository>
{
public:
    using PosRepositoryUseCase::PosRepositoryUseCase;
    QCoro::Task<JsonSnapshot> execute(QString languageCode) const;
};

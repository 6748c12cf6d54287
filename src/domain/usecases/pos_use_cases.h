/*
 * Gathers the read and write use cases into one value that can be handed to the rest of the
 * program. Each use case holds a shared pointer to the repository it works on, and a caller picks
 * a member and awaits its execute. Because the members are const, none of the three structs can be
 * assigned after it is built; it can only be copied, and moving one copies the pointers too.
 */
#pragma once

#include "domain/repositories/pos_auth_repository.h"
#include "domain/repositories/pos_kitchen_repository.h"
#include "domain/repositories/pos_orders_repository.h"
#include "domain/repositories/pos_reports_repository.h"
#include "domain/repositories/pos_settings_repository.h"
#include "domain/repositories/pos_tables_repository.h"
#include "domain/usecases/command_use_cases.h"
#include "domain/usecases/query_use_cases.h"
#include "domain/usecases/table_command_use_cases.h"

#include <memory>

// The read half: every use case that only fetches.
struct PosQueryUseCases
{
    // Members are initialised in the order they are declared, and a use case cannot be built
    // without a repository, so a member added here must also be given one where the struct is
    // built.
    const GetMenuCatalogUseCase getMenuCatalog;
    const GetFloorPlanUseCase getFloorPlan;
    const GetPosSettingsUseCase getPosSettings;
    const GetDebtAccountsUseCase getDebtAccounts;
    const GetDebtAccountsMetaUseCase getDebtAccountsMeta;
    // Works on the orders repository, while the sample receipt at the end of this struct comes
    // from the settings repository.
    const GetReceiptUseCase getReceipt;
    const GetAppOrdersHistoryUseCase getAppOrdersHistory;
    const GetPendingOrdersUseCase getPendingOrders;
    const GetActiveOrdersUseCase getActiveOrders;
    const PollAppOrdersUseCase pollAppOrders;
    const PollPrintQueueUseCase pollPrintQueue;
    const GetRangeReportUseCase getRangeReport;
    const GetDebtsReportUseCase getDebtsReport;
    // This report and the kitchen voids report come from the kitchen repository; the other reports
    // use the reports repository.
    const GetStationSalesReportUseCase getStationSalesReport;
    const GetKitchenVoidsReportUseCase getKitchenVoidsReport;
    const GetDailyReportUseCase getDailyReport;
    const GetInvoicesReportUseCase getInvoicesReport;
    const GetReportPrintPayloadUseCase getReportPrintPayload;
    const GetShiftTablesSnapshotUseCase getShiftTablesSnapshot;
    const GetPrintConfigUseCase getPrintConfig;
    const GetReceiptSampleUseCase getReceiptSample;
};

// The write half.
struct PosCommandUseCases
{
    const LoginUseCase login;
    const LogoutUseCase logout;
    // Uses the auth repository, like the two members above; no member of the read half does.
    const BootstrapAppUseCase bootstrapApp;
    const AddTableItemsUseCase addTableItems;
    const UpdateTableLineUseCase updateTableLine;
    const VoidTableLineUseCase voidTableLine;
    const ApplyTableDiscountUseCase applyTableDiscount;
    const SetTableHospitalityUseCase setTableHospitality;
    const SetTableLineHospitalityUseCase setTableLineHospitality;
    const TransferTableLinesUseCase transferTableLines;
    const DispatchTableUseCase dispatchTable;
    const ReleaseTableUseCase releaseTable;
    const UpdateTableOrderUseCase updateTableOrder;
    const SaveTableNotesUseCase saveTableNotes;
    const SettleTableUseCase settleTable;
    const ReleaseTableSessionUseCase releaseTableSession;
    const HeartbeatTableSessionUseCase heartbeatTableSession;
    const ClaimTableUseCase claimTable;
    const AckPrintJobUseCase ackPrintJob;
    const AcceptOrderUseCase acceptOrder;
    const RejectOrderUseCase rejectOrder;
    const ReopenPosOrderUseCase reopenPosOrder;
    const SaveFloorPlanUseCase saveFloorPlan;
    const UpdatePosSettingsUseCase updatePosSettings;
    const CreateDebtAccountUseCase createDebtAccount;
    const UpdateDebtAccountUseCase updateDebtAccount;
    const UpdatePrintConfigUseCase updatePrintConfig;
};

// Every read and write of the screens, flows, pollers and the global cache, over the six
// repositories. Copies share the repositories.
struct PosUseCases
{
    const PosQueryUseCases queries;
    const PosCommandUseCases commands;

    // Ownership is shared: the caller may drop its own pointers afterwards, as the use cases keep
    // the repositories alive.
    static PosUseCases fromRepositories(std::shared_ptr<PosAuthRepository> auth,
                                        std::shared_ptr<PosKitchenRepository> kitchen,
                                        std::shared_ptr<PosOrdersRepository> orders,
                                        std::shared_ptr<PosReportsRepository> reports,
                                        std::shared_ptr<PosSettingsRepository> settings,
                                        std::shared_ptr<PosTablesRepository> tables);
};

/*
 * Declares the conversions from response models to entities as stateless structs with one static
 * function each, so a call needs no object and no set-up. The conversions for table orders, floor
 * plans, order actions and table claims throw PosJsonTypeError when an id or quantity does not
 * read, and their callers must be ready for that. Orders history is split over two structs that
 * are called in turn.
 */
#pragma once

#include "domain/entities/pos_debt_accounts_entity.h"
#include "domain/entities/pos_menu_catalog_entity.h"
#include "domain/entities/pos_order_action_entity.h"
#include "domain/entities/pos_orders_history_entity.h"
#include "domain/entities/pos_orders_poll_entity.h"
#include "domain/entities/pos_session_entity.h"
#include "domain/entities/pos_settings_entity.h"
#include "domain/entities/pos_snapshot_entity.h"
#include "domain/entities/pos_table_order_entity.h"
#include "domain/entities/pos_table_session_entity.h"
#include "models/pos_bootstrap_response.h"
#include "models/pos_debt_accounts_response.h"
#include "models/pos_login_response.h"
#include "models/pos_menu_response.h"
#include "models/pos_orders_poll_response.h"
#include "models/pos_table_claim_response.h"
#include "models/pos_table_order_response.h"

// Mappers from transfer models to entities. Answers are immutable snapshots, so an entity shares
// its model's answer instead of copying it.

struct PosTableOrderResponseDomain
{
    // The answer, and one snapshot per line object of the model's lines (the order's "lines", else
    // the answer's own; a non-object line is a PosJsonTypeError).
    static PosTableOrderEntity toEntity(const PosTableOrderResponse &response);
};

struct PosMenuResponseDomain
{
    // Categories and items are each split into one snapshot per object, and the full answer is
    // kept beside them.
    static PosMenuCatalogEntity toEntity(const PosMenuResponse &response);
};

struct PosFloorPlanResponseDomain
{
    // One unreadable id of a floor, a table or a waiting order throws PosJsonTypeError and refuses
    // the whole plan.
    static PosFloorPlanEntity toEntity(const PosFloorPlanResponse &response);
};

struct PosSettingsResponseDomain
{
    // Does no checking here; malformed settings are dealt with when PosSettingsMapper builds the
    // form.
    static PosSettingsEntity toEntity(const PosSettingsResponse &response);
};

struct PosPrintQueuePollResponseDomain
{
    static PosPrintQueuePollEntity toEntity(const PosPrintQueuePollResponse &response);
};

struct PosOrderActionResponseDomain
{
    // Throws PosJsonTypeError when "delivery_table_id" or "table_id" does not read.
    static PosOrderActionEntity toEntity(const PosOrderActionResponse &response);
};

struct PosTableClaimResponseDomain
{
    // Checks the "order" object and its lines when the answer has one, by the same rule as a
    // table-order answer.
    static PosTableSessionEntity toEntity(const PosTableClaimResponse &response);
};

// The report answers all become a PosReportEntity.
struct PosDailyReportDomain
{
    static PosReportEntity toEntity(const PosDailyReportResponse &response);
};
struct PosRangeReportDomain
{
    static PosReportEntity toEntity(const PosRangeReportResponse &response);
};
struct PosInvoicesReportDomain
{
    static PosReportEntity toEntity(const PosInvoicesReportResponse &response);
};
struct PosDebtsReportDomain
{
    static PosReportEntity toEntity(const PosDebtsReportResponse &response);
};
struct PosKitchenVoidsReportDomain
{
    static PosReportEntity toEntity(const PosKitchenVoidsReportResponse &response);
};
struct PosStationSalesReportDomain
{
    static PosReportEntity toEntity(const PosStationSalesReportResponse &response);
};
struct PosReportPrintPayloadDomain
{
    static PosReportEntity toEntity(const PosReportPrintPayloadResponse &response);
};
struct PosShiftTablesDomain
{
    static PosReportEntity toEntity(const PosShiftTablesResponse &response);
};

struct PosLoginResponseDomain
{
    static PosSessionEntity toEntity(const PosLoginResponse &response);
};

struct PosBootstrapResponseDomain
{
    static PosBootstrapEntity toEntity(const PosBootstrapResponse &response);
};

struct PosOrderSummaryDomain
{
    // The poll answer's "latest" object as a summary entity.
    static PosOrderSummaryEntity toEntity(const PosOrderSummary &summary);
};

struct PosOrdersHistoryResponseDomain
{
    // First of two steps: the result is what PosOrdersHistorySnapshotMapper takes.
    static JsonSnapshot toSnapshot(const PosOrdersHistoryResponse &response);
};

struct PosOrdersHistorySnapshotMapper
{
    // Second step: reads the summaries from "orders" and keeps the snapshot with them.
    static PosOrdersHistoryEntity toOrdersHistoryEntity(const JsonSnapshot &snapshot);
};

struct PosOrdersPollResponseDomain
{
    // The latest order goes through PosOrderSummaryDomain and is left empty when the poll has
    // none.
    static PosOrdersPollEntity toEntity(const PosOrdersPollResponse &response);
};

struct PosDebtAccountDomain
{
    static PosDebtAccountEntity toEntity(const PosDebtAccount &account);
};

struct PosDebtAccountsResponseDomain
{
    // Converts the accounts one by one with PosDebtAccountDomain, in the model's order.
    static PosDebtAccountsEntity toEntity(const PosDebtAccountsResponse &response);
};

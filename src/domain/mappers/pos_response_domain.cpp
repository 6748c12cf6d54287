/*
 * Turns response models into domain entities, in many cases by handing over the answer snapshot as
 * it is. Answers that carry table orders, floor plans or table ids are first read for their ids
 * and quantities, and the first one that does not read throws PosJsonTypeError, so no entity is
 * made from that answer. Orders history takes two steps, snapshot first and entity second. The
 * orders poll and the debt accounts pass their inner objects through the single-object mappers
 * below.
 */
#include "domain/mappers/pos_response_domain.h"

#include "core/pos_json_reader.h"
#include "domain/mappers/pos_mapper_support.h"

namespace {

// Takes the list by value so that each object can be moved into its snapshot. A caller that has
// finished with its own list passes it with std::move. Order and count are kept.
QList<JsonSnapshot> snapshots(QList<Json> objects)
{
    QList<JsonSnapshot> out;
    out.reserve(objects.size());
    for (Json &object : objects)
        out.append(JsonSnapshot(std::move(object)));
    return out;
}

} // namespace

PosTableOrderEntity PosTableOrderResponseDomain::toEntity(const PosTableOrderResponse &response)
{
    // A quantity or id that does not read makes the answer unreadable (the reads raise
    // PosJsonTypeError) rather than a line or table of id 0, or a line of 1 of something; every
    // other value is left to the mappers' own tolerance.
    QList<Json> lines = response.lines();
    // Has to run before the return below, where the same objects are moved away into snapshots.
    for (const Json &line : lines)
        PosMapperSupport::checkHoldableLine(line);
    const PosJsonReader read = response.answer().reader().withNumericText();
    read.id("table_id");
    read.id("to_table_id");
    // An answer may carry one, several or none of these orders. A key without an object is
    // skipped, and each order present is checked together with its items.
    for (const char *key : {"order", "from_order", "to_order"})
        if (const Json *order = read.object(key))
            PosMapperSupport::checkHoldableOrder(*order);
    return PosTableOrderEntity(response.answer(), snapshots(std::move(lines)));
}

PosMenuCatalogEntity PosMenuResponseDomain::toEntity(const PosMenuResponse &response)
{
    return PosMenuCatalogEntity(snapshots(response.categories()), snapshots(response.items()), response.answer());
}

PosFloorPlanEntity PosFloorPlanResponseDomain::toEntity(const PosFloorPlanResponse &response)
{
    // An id that does not read would read as none: two tables without an id could not be told apart.
    PosMapperSupport::checkHoldableFloorPlan(response.answer().snapshot());
    // The entity holds the same answer that was just checked, so a plan with one unreadable id is
    // refused whole and not only in part.
    return PosFloorPlanEntity(response.answer());
}

PosSettingsEntity PosSettingsResponseDomain::toEntity(const PosSettingsResponse &response)
{
    return PosSettingsEntity(response.answer());
}

PosPrintQueuePollEntity PosPrintQueuePollResponseDomain::toEntity(const PosPrintQueuePollResponse &response)
{
    return PosPrintQueuePollEntity(response.answer());
}

PosOrderActionEntity PosOrderActionResponseDomain::toEntity(const PosOrderActionResponse &response)
{
    // A table id beyond 64 bits would read as none and the accept would open no table.
    const PosJsonReader read = response.answer().reader().withNumericText();
    // Both ids are read for the exception alone. The entity is given the whole answer, not these
    // results.
    read.id("delivery_table_id");
    read.id("table_id");
    return PosOrderActionEntity(response.answer());
}

// An answer without an "order" object skips the check and still gives a session entity.
PosTableSessionEntity PosTableClaimResponseDomain::toEntity(const PosTableClaimResponse &response)
{
    // The claimed table's order opens the screen: refused here as every table-order answer is.
    if (const Json *order = response.answer().reader().object("order"))
        PosMapperSupport::checkHoldableOrder(*order);
    return PosTableSessionEntity(response.answer());
}

// Wraps the answer without reading a single figure, as the seven report mappers after it do, so a
// mistyped figure does not fail here.
PosReportEntity PosDailyReportDomain::toEntity(const PosDailyReportResponse &response)
{
    return PosReportEntity(response.answer());
}

PosReportEntity PosRangeReportDomain::toEntity(const PosRangeReportResponse &response)
{
    return PosReportEntity(response.answer());
}

PosReportEntity PosInvoicesReportDomain::toEntity(const PosInvoicesReportResponse &response)
{
    return PosReportEntity(response.answer());
}

PosReportEntity PosDebtsReportDomain::toEntity(const PosDebtsReportResponse &response)
{
    return PosReportEntity(response.answer());
}

PosReportEntity PosKitchenVoidsReportDomain::toEntity(const PosKitchenVoidsReportResponse &response)
{
    return PosReportEntity(response.answer());
}

PosReportEntity PosStationSalesReportDomain::toEntity(const PosStationSalesReportResponse &response)
{
    return PosReportEntity(response.answer());
}

PosReportEntity PosReportPrintPayloadDomain::toEntity(const PosReportPrintPayloadResponse &response)
{
    return PosReportEntity(response.answer());
}

PosReportEntity PosShiftTablesDomain::toEntity(const PosShiftTablesResponse &response)
{
    return PosReportEntity(response.answer());
}

PosSessionEntity PosLoginResponseDomain::toEntity(const PosLoginResponse &response)
{
    return PosSessionEntity(response.answer());
}

PosBootstrapEntity PosBootstrapResponseDomain::toEntity(const PosBootstrapResponse &response)
{
    return PosBootstrapEntity(response.answer());
}

PosOrderSummaryEntity PosOrderSummaryDomain::toEntity(const PosOrderSummary &summary)
{
    return posOrderSummaryFromMap(summary.json());
}

JsonSnapshot PosOrdersHistoryResponseDomain::toSnapshot(const PosOrdersHistoryResponse &response)
{
    return response.answer();
}

// Needs only the snapshot and not the response model, so the same entity can be built again from a
// snapshot that was kept.
PosOrdersHistoryEntity PosOrdersHistorySnapshotMapper::toOrdersHistoryEntity(const JsonSnapshot &snapshot)
{
    return PosOrdersHistoryEntity(posOrderSummariesFromRaw(snapshot.reader().value("orders")), snapshot);
}

PosOrdersPollEntity PosOrdersPollResponseDomain::toEntity(const PosOrdersPollResponse &response)
{
    // Stays empty when the poll has no latest order. The new-order flag and the pending count are
    // passed on as the model gives them, whether or not there is one.
    std::optional<PosOrderSummaryEntity> latest;
    if (const auto summary = response.latestOrder())
        latest = PosOrderSummaryDomain::toEntity(*summary);
    return PosOrdersPollEntity(response.hasNew(), response.pendingCount(), std::move(latest), response.kitchenSig());
}

PosDebtAccountEntity PosDebtAccountDomain::toEntity(const PosDebtAccount &account)
{
    return PosDebtAccountEntity(account.id(), account.name(), account.type(), account.isActive(), account.account());
}

PosDebtAccountsEntity PosDebtAccountsResponseDomain::toEntity(const PosDebtAccountsResponse &response)
{
    // Accounts keep the order of the model and repeated ones are not merged. The whole answer
    // travels beside the typed list.
    QList<PosDebtAccountEntity> accounts;
    accounts.reserve(response.accounts().size());
    for (const PosDebtAccount &account : response.accounts())
        accounts.append(PosDebtAccountDomain::toEntity(account));
    return PosDebtAccountsEntity(std::move(accounts), response.answer());
}

#include "domain/mappers/pos_response_domain.h"

namespace {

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
    return PosTableOrderEntity(response.answer(), snapshots(response.lines()));
}

PosMenuCatalogEntity PosMenuResponseDomain::toEntity(const PosMenuResponse &response)
{
    return PosMenuCatalogEntity(snapshots(response.categories()), snapshots(response.items()), response.answer());
}

PosFloorPlanEntity PosFloorPlanResponseDomain::toEntity(const PosFloorPlanResponse &response)
{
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
    return PosOrderActionEntity(response.answer());
}

PosTableSessionEntity PosTableClaimResponseDomain::toEntity(const PosTableClaimResponse &response)
{
    return PosTableSessionEntity(response.answer());
}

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

PosOrdersHistoryEntity PosOrdersHistorySnapshotMapper::toOrdersHistoryEntity(const JsonSnapshot &snapshot)
{
    return PosOrdersHistoryEntity(posOrderSummariesFromRaw(snapshot.reader().value("orders")), snapshot);
}

PosOrdersPollEntity PosOrdersPollResponseDomain::toEntity(const PosOrdersPollResponse &response)
{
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
    QList<PosDebtAccountEntity> accounts;
    accounts.reserve(response.accounts().size());
    for (const PosDebtAccount &account : response.accounts())
        accounts.append(PosDebtAccountDomain::toEntity(account));
    return PosDebtAccountsEntity(std::move(accounts), response.answer());
}

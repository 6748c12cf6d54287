/*
 * Forwards menu, floor plan and table operations to the shared PosApi and maps the answers to
 * domain entities. Most table changes return the resulting order, so a caller can replace what it
 * shows without a second fetch. Operations tied to a register first await boundRegisterId(), which
 * reads the stored device binding, and only then send their request. No table state is kept here:
 * versions, order ids and settlement ids come from the caller and are passed on.
 */
#include "data/repositories/pos_tables_repository_impl.h"

#include "core/pos_device_binding.h"
#include "domain/mappers/pos_response_domain.h"
#include "services/pos_api.h"

// Every operation copies the facade into its coroutine first, so a call in flight keeps it.

PosTablesRepositoryImpl::PosTablesRepositoryImpl(std::shared_ptr<PosApi> api)
    : m_api(std::move(api))
{
}

// Static, so it touches no member and can finish even if the repository is destroyed while the
// binding is loading.
QCoro::Task<std::optional<qint64>> PosTablesRepositoryImpl::boundRegisterId()
{
    const std::optional<PosDeviceBinding> binding = co_await PosDeviceBinding::load();
    // The tests run left to right, so the register is read only when both the binding and its id
    // exist. A stored 0 or -1 gives std::nullopt, while 1 is returned as it is.
    if (!binding || !binding->registerId || *binding->registerId < 1)
        co_return std::nullopt;
    co_return binding->registerId;
}

QCoro::Task<PosMenuCatalogEntity> PosTablesRepositoryImpl::fetchMenu(QString languageCode)
{
    const auto api = m_api;
    co_return PosMenuResponseDomain::toEntity(co_await api->fetchMenu(languageCode));
}

QCoro::Task<PosFloorPlanEntity> PosTablesRepositoryImpl::fetchFloorPlan(bool bound)
{
    const auto api = m_api;
    // Unbound, the endpoint asks for the whole floor plan.
    std::optional<qint64> registerId;
    // With bound set but no usable register stored, registerId stays empty and the request is the
    // same as for an unbound fetch.
    if (bound)
        registerId = co_await boundRegisterId();
    co_return PosFloorPlanResponseDomain::toEntity(co_await api->fetchFloorPlan(registerId));
}

QCoro::Task<PosFloorPlanEntity> PosTablesRepositoryImpl::saveFloorPlan(Json floors)
{
    const auto api = m_api;
    // The parameter is this coroutine's own copy and is not used again, so it can be moved on
    // without copying the whole tree.
    co_return PosFloorPlanResponseDomain::toEntity(co_await api->saveFloorPlan(std::move(floors)));
}

QCoro::Task<PosTableOrderEntity> PosTablesRepositoryImpl::fetchTableOrder(QString tableKey)
{
    const auto api = m_api;
    co_return PosTableOrderResponseDomain::toEntity(co_await api->fetchTableOrder(tableKey));
}

QCoro::Task<PosTableSessionEntity> PosTablesRepositoryImpl::claimTable(QString tableKey)
{
    const auto api = m_api;
    // The register is read before the claim is sent. A terminal without one still sends the claim,
    // with std::nullopt in its place.
    const std::optional<qint64> registerId = co_await boundRegisterId();
    co_return PosTableClaimResponseDomain::toEntity(co_await api->claimTable(tableKey, registerId));
}

QCoro::Task<void> PosTablesRepositoryImpl::heartbeatTableSession(QString tableKey)
{
    const auto api = m_api;
    // There is no answer to map. An exception from the request is not caught, so it reaches
    // whoever awaits this task; repeating the heartbeat is up to the caller.
    co_await api->heartbeatTableSession(tableKey);
}

QCoro::Task<void> PosTablesRepositoryImpl::releaseTableSession(QString tableKey)
{
    const auto api = m_api;
    co_await api->releaseTableSession(tableKey);
}

QCoro::Task<PosTableOrderEntity> PosTablesRepositoryImpl::addTableItems(QString tableKey, QList<Json> items,
                                                                        std::optional<qint64> expectedStateVersion,
                                                                        std::optional<qint64> orderId)
{
    const auto api = m_api;
    // Starting from an explicit array means that an empty list of items is still sent as an array.
    Json list = Json::array();
    // The loop takes non-const references to move the values out. If the list still shares its
    // data with the caller's, non-const iteration detaches it first, so the caller's items are
    // left intact.
    for (Json &item : items)
        list.push_back(std::move(item));
    co_return PosTableOrderResponseDomain::toEntity(
        co_await api->addTableItems(tableKey, std::move(list), expectedStateVersion, orderId));
}

QCoro::Task<PosTableOrderEntity> PosTablesRepositoryImpl::updateTableLine(QString tableKey, qint64 lineId,
                                                                          std::optional<qint64> expectedStateVersion,
                                                                          std::optional<QString> notes,
                                                                          std::optional<double> qty)
{
    const auto api = m_api;
    // The expected version is only forwarded; nothing here compares it or tries again after a
    // refusal. Notes and quantity left as std::nullopt stay distinct from an empty note and a
    // quantity of 0.
    co_return PosTableOrderResponseDomain::toEntity(
        co_await api->updateTableLine(tableKey, lineId, expectedStateVersion, notes, qty));
}

QCoro::Task<PosTableOrderEntity> PosTablesRepositoryImpl::updateTableOrder(QString tableKey,
                                                                           std::optional<qint64> guestCount,
                                                                           std::optional<qint64> orderId,
                                                                           std::optional<QString> notes)
{
    const auto api = m_api;
    co_return PosTableOrderResponseDomain::toEntity(co_await api->updateTableOrder(tableKey, guestCount, orderId, notes));
}

QCoro::Task<PosTableOrderEntity> PosTablesRepositoryImpl::applyTableDiscount(QString tableKey,
                                                                             std::optional<QString> discountType,
                                                                             qint64 orderId, double value)
{
    const auto api = m_api;
    // The value is passed on without a range check or conversion, and discountType may be absent.
    co_return PosTableOrderResponseDomain::toEntity(co_await api->applyTableDiscount(tableKey, discountType, orderId, value));
}

QCoro::Task<PosTableOrderEntity> PosTablesRepositoryImpl::setTableHospitality(QString tableKey, bool isHospitality,
                                                                              qint64 orderId)
{
    const auto api = m_api;
    co_return PosTableOrderResponseDomain::toEntity(co_await api->setTableHospitality(tableKey, isHospitality, orderId));
}

QCoro::Task<PosTableOrderEntity> PosTablesRepositoryImpl::transferTableLines(QString fromTable, QString toTable,
                                                                             QList<qint64> lineIds,
                                                                             std::optional<qint64> orderId)
{
    const auto api = m_api;
    // Source and destination are both QString, so swapping them would compile and ask for the
    // opposite move.
    co_return PosTableOrderResponseDomain::toEntity(co_await api->transferTableLines(fromTable, toTable, lineIds, orderId));
}

QCoro::Task<void> PosTablesRepositoryImpl::releaseTable(QString tableKey, std::optional<qint64> orderId, QString reason)
{
    const auto api = m_api;
    // A separate request from releaseTableSession(): this one also carries a reason and, if given,
    // an order id.
    co_await api->releaseTable(tableKey, orderId, reason);
}

// Collects the settlement into one TableSettleArgs, adds the terminal's register and sends it
// once. The settlement id comes from the caller and is not generated or changed here, so the
// caller decides whether two calls carry the same id.
QCoro::Task<PosTableOrderEntity> PosTablesRepositoryImpl::settleTable(QString tableKey, qint64 debtAccountId,
                                                                      QString notes, qint64 orderId,
                                                                      std::optional<double> paidEur,
                                                                      std::optional<double> paidIqd,
                                                                      std::optional<double> paidUsd, QString receiptLang,
                                                                      std::optional<double> receivedIqd,
                                                                      std::optional<QString> settleCurrency,
                                                                      QString settlementId, QString settlementType)
{
    const auto api = m_api;
    TableSettleArgs args;
    args.tableKey = tableKey;
    // The command holds 0 for no account; a cash settlement then carries no "debt_account_id".
    if (debtAccountId >= 1)
        args.debtAccountId = debtAccountId;
    args.notes = notes;
    args.orderId = orderId;
    // A currency that was not given stays std::nullopt, which differs from a paid amount of 0.
    // Nothing is summed or converted between the currencies here.
    args.paidEur = paidEur;
    args.paidIqd = paidIqd;
    args.paidUsd = paidUsd;
    args.receiptLang = receiptLang;
    args.receivedIqd = receivedIqd;
    args.settleCurrency = settleCurrency;
    args.settlementId = settlementId;
    args.settlementType = settlementType;
    // Loading the binding can suspend; args lives in the coroutine frame, so the values gathered
    // above are still there when it resumes.
    args.registerId = co_await boundRegisterId();
    // Last use of args, so its texts are moved into the request.
    co_return PosTableOrderResponseDomain::toEntity(co_await api->settleTable(std::move(args)));
}

#include "services/api/tables_api.h"

#include "core/pos_network_exception.h"
#include "offline/pos_state_reconciler.h"
#include "offline/pos_transaction_engine.h"
#include "services/api/pos_api_path.h"

#include <cmath>

using PosApiPath::encode;

namespace {

PosApiRequest request(PosHttpMethod method, QString path, std::optional<Json> body = std::nullopt)
{
    PosApiRequest r;
    r.method = method;
    r.path = std::move(path);
    r.body = std::move(body);
    return r;
}

Json idList(const QList<qint64> &ids)
{
    Json list = Json::array();
    for (qint64 id : ids)
        list.push_back(id);
    return list;
}

std::optional<qint64> floorId(const Json &value)
{
    std::optional<qint64> id;
    if (value.is_number()) {
        id = qint64(std::trunc(value.get<double>()));
    } else if (!value.is_null()) {
        const QString text = value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString::fromStdString(value.dump());
        bool ok = false;
        const qint64 n = text.toLongLong(&ok);
        if (ok)
            id = n;
    }
    if (id && *id < 1)
        id.reset();
    return id;
}

Json withNormalizedId(const Json &object)
{
    if (!object.is_object())
        return object;
    Json copy = object;
    const std::optional<qint64> id = copy.contains("id") ? floorId(copy["id"]) : std::nullopt;
    if (id)
        copy["id"] = *id;
    else
        copy.erase("id");
    return copy;
}

} // namespace

TablesApi::TablesApi(std::shared_ptr<PosApiClient> client, std::shared_ptr<PosTransactionEngine> engine)
    : m_client(std::move(client))
    , m_engine(std::move(engine))
{
}

QCoro::Task<PosMenuResponse> TablesApi::fetchMenu(QString menuLang)
{
    auto client = m_client;
    const PosApiPath::Query query{{QStringLiteral("lang"), menuLang}};
    const QString path = PosApiPath::withQuery(PosApiPath::pos(QStringLiteral("/menu")), query);
    co_return PosMenuResponse::fromJson(co_await client->get(path));
}

QCoro::Task<PosFloorPlanResponse> TablesApi::fetchFloorPlan(std::optional<qint64> registerId)
{
    auto client = m_client;
    PosApiPath::Query query;
    if (registerId && *registerId >= 1)
        query.append({QStringLiteral("pos_register_id"), QString::number(*registerId)});
    co_return PosFloorPlanResponse::fromJson(co_await client->get(PosApiPath::withQuery(PosApiPath::pos(QStringLiteral("/floor-plan")), query)));
}

Json TablesApi::normalizeFloorsForSave(const Json &floors)
{
    Json out = Json::array();
    if (!floors.is_array())
        return out;
    for (const Json &floor : floors) {
        Json copy = withNormalizedId(floor);
        if (copy.is_object() && copy.contains("tables") && copy["tables"].is_array()) {
            Json tables = Json::array();
            for (const Json &table : copy["tables"])
                tables.push_back(withNormalizedId(table));
            copy["tables"] = std::move(tables);
        }
        out.push_back(std::move(copy));
    }
    return out;
}

QCoro::Task<PosFloorPlanResponse> TablesApi::saveFloorPlan(Json floors)
{
    auto client = m_client;
    Json body = Json::object();
    body["floors"] = normalizeFloorsForSave(floors);
    co_return PosFloorPlanResponse::fromJson(co_await client->put(PosApiPath::pos(QStringLiteral("/floor-plan")), body));
}

QCoro::Task<PosFloorPlanResponse> TablesApi::addRegisterParkTable(qint64 registerId)
{
    auto client = m_client;
    co_await client->post(PosApiPath::pos(QStringLiteral("/registers/")) + encode(registerId) + QStringLiteral("/tables"), Json::object());
    co_return co_await fetchFloorPlan(registerId);
}

QCoro::Task<PosFloorPlanResponse> TablesApi::removeRegisterParkTable(qint64 registerId, qint64 tableId)
{
    auto client = m_client;
    co_await client->del(PosApiPath::pos(QStringLiteral("/registers/")) + encode(registerId) + QStringLiteral("/tables/") + encode(tableId));
    co_return co_await fetchFloorPlan(registerId);
}

QCoro::Task<PosTableOrderResponse> TablesApi::fetchTableOrder(QString tableKey)
{
    auto client = m_client;
    co_return PosTableOrderResponse::fromJson(co_await client->get(PosApiPath::table(tableKey)));
}

QCoro::Task<PosTableClaimResponse> TablesApi::claimTable(QString tableKey, std::optional<qint64> registerId)
{
    auto client = m_client;
    PosApiPath::Query query;
    if (registerId && *registerId >= 1)
        query.append({QStringLiteral("pos_register_id"), QString::number(*registerId)});
    PosTableClaimResponse claim =
        PosTableClaimResponse::fromJson(co_await client->get(PosApiPath::withQuery(PosApiPath::table(tableKey, QStringLiteral("/claim")), query)));
    if (claim.sessionToken() && !claim.sessionToken()->isEmpty())
        client->setTableSessionToken(claim.sessionToken());
    co_return claim;
}

QCoro::Task<void> TablesApi::heartbeatTableSession(QString tableKey)
{
    auto client = m_client;
    co_await client->post(PosApiPath::table(tableKey, QStringLiteral("/session/heartbeat")), Json::object());
}

QCoro::Task<void> TablesApi::releaseTableSession(QString tableKey)
{
    auto client = m_client;
    try {
        co_await client->post(PosApiPath::table(tableKey, QStringLiteral("/session/release")), Json::object());
    } catch (...) {
        // Leaving the table never fails; the server lets the session lapse.
    }
    client->setTableSessionToken(std::nullopt);
}

QCoro::Task<void> TablesApi::releaseTable(QString tableKey, std::optional<qint64> orderId, QString reason)
{
    auto client = m_client;
    Json body = Json::object();
    body["reason"] = reason.toStdString();
    PosApiPath::addOrderBody(body, orderId);
    co_await client->post(PosApiPath::table(tableKey, QStringLiteral("/release")), body);
}

QCoro::Task<PosTableOrderResponse> TablesApi::applyTableDiscount(QString tableKey, std::optional<QString> discountType,
                                                                qint64 orderId, double discountValue)
{
    auto client = m_client;
    Json body = Json::object();
    if (discountType)
        body["discount_type"] = discountType->toStdString();
    body["discount_value"] = discountValue;
    PosApiPath::addOrderBody(body, orderId);
    co_return PosTableOrderResponse::fromJson(co_await client->post(PosApiPath::table(tableKey, QStringLiteral("/discount")), body));
}

QCoro::Task<PosTableOrderResponse> TablesApi::setTableHospitality(QString tableKey, bool isHospitality, qint64 orderId)
{
    auto client = m_client;
    Json body = Json::object();
    body["is_hospitality"] = isHospitality;
    PosApiPath::addOrderBody(body, orderId);
    co_return PosTableOrderResponse::fromJson(co_await client->post(PosApiPath::table(tableKey, QStringLiteral("/hospitality")), body));
}

// --- request functions, shared by the write-ahead calls and their direct twins

PosApiRequest TablesApi::addItemsRequest(const QString &table, const Json &items, std::optional<qint64> version,
                                         std::optional<qint64> orderId) const
{
    Json body{{"items", items}};
    PosApiPath::addOrderBody(body, orderId, version);
    return request(PosHttpMethod::Post, PosApiPath::table(table, QStringLiteral("/items")), body);
}

PosApiRequest TablesApi::updateOrderRequest(const QString &table, std::optional<qint64> guestCount,
                                            std::optional<qint64> orderId, const std::optional<QString> &notes) const
{
    Json body = Json::object();
    if (guestCount)
        body["guest_count"] = *guestCount;
    if (notes)
        body["notes"] = notes->toStdString();
    PosApiPath::addOrderBody(body, orderId);
    return request(PosHttpMethod::Patch, PosApiPath::table(table, QStringLiteral("/order")), body);
}

PosApiRequest TablesApi::updateLineRequest(const QString &table, qint64 lineId, std::optional<qint64> version,
                                           const std::optional<QString> &notes, std::optional<double> qty) const
{
    Json body = Json::object();
    if (qty)
        body["qty"] = *qty;
    if (notes)
        body["notes"] = notes->toStdString();
    PosApiPath::addOrderBody(body, std::nullopt, version);
    return request(PosHttpMethod::Patch, PosApiPath::table(table, QStringLiteral("/items/") + encode(lineId)), body);
}

PosApiRequest TablesApi::transferRequest(const QString &from, const QString &to, const QList<qint64> &lineIds,
                                         std::optional<qint64> orderId) const
{
    Json body{{"to_table", PosApiPath::tableKey(to).toStdString()}, {"line_ids", idList(lineIds)}};
    PosApiPath::addOrderBody(body, orderId);
    return request(PosHttpMethod::Post, PosApiPath::table(from, QStringLiteral("/transfer")), body);
}

PosApiRequest TablesApi::settleRequest(const TableSettleArgs &a, bool withReceivedForeign) const
{
    Json body = Json::object();
    const QString notes = a.notes.trimmed();
    if (!notes.isEmpty())
        body["notes"] = notes.toStdString();
    body["settlement_type"] = a.settlementType.toStdString();
    if (a.debtAccountId)
        body["debt_account_id"] = *a.debtAccountId;
    if (a.settleCurrency)
        body["settle_currency"] = a.settleCurrency->toStdString();
    if (a.paidIqd)
        body["paid_iqd"] = *a.paidIqd;
    if (a.paidUsd)
        body["paid_usd"] = *a.paidUsd;
    if (a.paidEur)
        body["paid_eur"] = *a.paidEur;
    if (a.receivedIqd)
        body["received_iqd"] = *a.receivedIqd;
    if (withReceivedForeign) {
        if (a.receivedUsd)
            body["received_usd"] = *a.receivedUsd;
        if (a.receivedEur)
            body["received_eur"] = *a.receivedEur;
    }
    if (a.registerId && *a.registerId > 0)
        body["pos_register_id"] = *a.registerId;
    if (!a.receiptLang.isEmpty())
        body["receipt_lang"] = a.receiptLang.toStdString();
    if (!a.settlementId.isEmpty())
        body["settlement_id"] = a.settlementId.toStdString();
    PosApiPath::addOrderBody(body, a.orderId);
    return request(PosHttpMethod::Post, PosApiPath::table(a.tableKey, QStringLiteral("/settle")), body);
}

QCoro::Task<PosTableOrderResponse> TablesApi::fromEngineAnswer(PosTransactionEngine &engine, Json payload, Json answer,
                                                              PosMutationType kind)
{
    if (PosTransactionEngine::isQueuedResponse(answer))
        answer = co_await engine.reconciler().wrapOfflineResponse(std::move(payload), std::move(answer), kind);
    co_return PosTableOrderResponse::fromJson(std::move(answer));
}

QCoro::Task<PosTableOrderResponse> TablesApi::writeAhead(PosApiRequest request, Json payload, PosMutationType kind,
                                                        std::optional<QString> mutationId)
{
    auto client = m_client;
    auto engine = m_engine;
    PosTransactionEngine::Call call = [client, request]() { return client->send(request); };
    Json answer = co_await engine->execute(std::move(call), payload, kind, std::move(mutationId));
    co_return co_await fromEngineAnswer(*engine, std::move(payload), std::move(answer), kind);
}

Json TablesApi::directAnswerBody(PosApiAnswer answer)
{
    if (answer.notJson)
        throw PosNetworkException(PosNetworkException::Kind::Protocol, "the answer was not the server's JSON");
    return std::move(answer.body);
}

QCoro::Task<PosTableOrderResponse> TablesApi::direct(PosApiRequest request)
{
    auto client = m_client;
    co_return PosTableOrderResponse::fromJson(TablesApi::directAnswerBody(co_await client->send(std::move(request))));
}

// --- write-ahead operations

QCoro::Task<PosTableOrderResponse> TablesApi::addTableItems(QString tableKey, Json items,
                                                           std::optional<qint64> expectedStateVersion,
                                                           std::optional<qint64> orderId)
{
    PosApiRequest r = addItemsRequest(tableKey, items, expectedStateVersion, orderId);
    Json payload{{"table", tableKey.toStdString()}, {"items", items}};
    if (orderId)
        payload["order_id"] = *orderId;
    if (expectedStateVersion && *expectedStateVersion > 0)
        payload["expected_state_version"] = *expectedStateVersion;
    co_return co_await writeAhead(std::move(r), std::move(payload), PosMutationType::createOrder);
}

QCoro::Task<PosTableOrderResponse> TablesApi::updateTableOrder(QString tableKey, std::optional<qint64> guestCount,
                                                              std::optional<qint64> orderId, std::optional<QString> notes)
{
    PosApiRequest r = updateOrderRequest(tableKey, guestCount, orderId, notes);
    Json payload{{"table", tableKey.toStdString()}};
    if (guestCount)
        payload["guest_count"] = *guestCount;
    if (notes)
        payload["notes"] = notes->toStdString();
    if (orderId)
        payload["order_id"] = *orderId;
    co_return co_await writeAhead(std::move(r), std::move(payload), PosMutationType::updateOrder);
}

QCoro::Task<PosTableOrderResponse> TablesApi::updateTableLine(QString tableKey, qint64 lineId,
                                                             std::optional<qint64> expectedStateVersion,
                                                             std::optional<QString> notes, std::optional<double> qty)
{
    PosApiRequest r = updateLineRequest(tableKey, lineId, expectedStateVersion, notes, qty);
    Json payload{{"table", tableKey.toStdString()}, {"order_item_id", lineId}};
    if (qty)
        payload["qty"] = *qty;
    if (notes)
        payload["notes"] = notes->toStdString();
    if (expectedStateVersion && *expectedStateVersion > 0)
        payload["expected_state_version"] = *expectedStateVersion;
    co_return co_await writeAhead(std::move(r), std::move(payload), PosMutationType::updateOrder);
}

QCoro::Task<PosTableOrderResponse> TablesApi::transferTableLines(QString fromTableKey, QString toTableKey,
                                                                QList<qint64> lineIds, std::optional<qint64> orderId)
{
    PosApiRequest r = transferRequest(fromTableKey, toTableKey, lineIds, orderId);
    Json payload{{"from_table", fromTableKey.toStdString()}, {"to_table", toTableKey.toStdString()}, {"line_ids", idList(lineIds)}};
    if (orderId)
        payload["order_id"] = *orderId;
    co_return co_await writeAhead(std::move(r), std::move(payload), PosMutationType::transferTable);
}

QCoro::Task<PosTableOrderResponse> TablesApi::settleTable(TableSettleArgs a)
{
    a.receivedUsd.reset();
    a.receivedEur.reset();
    PosApiRequest r = settleRequest(a, false);
    Json payload{{"table", a.tableKey.toStdString()}, {"order_id", a.orderId}};
    const QString notes = a.notes.trimmed();
    if (!notes.isEmpty())
        payload["notes"] = notes.toStdString();
    payload["settlement_type"] = a.settlementType.toStdString();
    if (a.debtAccountId)
        payload["debt_account_id"] = *a.debtAccountId;
    if (a.settleCurrency)
        payload["settle_currency"] = a.settleCurrency->toStdString();
    if (a.paidIqd)
        payload["paid_iqd"] = *a.paidIqd;
    if (a.paidUsd)
        payload["paid_usd"] = *a.paidUsd;
    if (a.paidEur)
        payload["paid_eur"] = *a.paidEur;
    if (a.receivedIqd)
        payload["received_iqd"] = *a.receivedIqd;
    if (a.registerId && *a.registerId > 0)
        payload["pos_register_id"] = *a.registerId;
    if (!a.receiptLang.isEmpty())
        payload["receipt_lang"] = a.receiptLang.toStdString();
    if (!a.settlementId.isEmpty())
        payload["settlement_id"] = a.settlementId.toStdString();
    // The settlement id is the mutation id, so a replay is recognised by the server.
    std::optional<QString> mutationId;
    if (!a.settlementId.isEmpty())
        mutationId = a.settlementId;
    co_return co_await writeAhead(std::move(r), std::move(payload), PosMutationType::settleOrder, mutationId);
}

// --- direct twins

QCoro::Task<PosTableOrderResponse> TablesApi::addTableItemsDirect(QString tableKey, Json items,
                                                                 std::optional<qint64> expectedStateVersion,
                                                                 std::optional<qint64> orderId)
{
    co_return co_await direct(addItemsRequest(tableKey, items, expectedStateVersion, orderId));
}

QCoro::Task<PosTableOrderResponse> TablesApi::updateTableOrderDirect(QString tableKey, std::optional<qint64> guestCount,
                                                                    std::optional<qint64> orderId, std::optional<QString> notes)
{
    co_return co_await direct(updateOrderRequest(tableKey, guestCount, orderId, notes));
}

QCoro::Task<PosTableOrderResponse> TablesApi::updateTableLineDirect(QString tableKey, qint64 lineId,
                                                                   std::optional<qint64> expectedStateVersion,
                                                                   std::optional<QString> notes, std::optional<double> qty)
{
    co_return co_await direct(updateLineRequest(tableKey, lineId, expectedStateVersion, notes, qty));
}

QCoro::Task<PosTableOrderResponse> TablesApi::transferTableLinesDirect(QString fromTableKey, QString toTableKey,
                                                                      QList<qint64> lineIds, std::optional<qint64> orderId)
{
    co_return co_await direct(transferRequest(fromTableKey, toTableKey, lineIds, orderId));
}

QCoro::Task<PosTableOrderResponse> TablesApi::settleTableDirect(TableSettleArgs args)
{
    co_return co_await direct(settleRequest(args, true));
}

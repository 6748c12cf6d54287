/*
 * Talks to the server about the menu, the floor plan, table sessions and table orders. Order
 * changes come in two forms built from the same PosMutationKinds description: the write-ahead form
 * passes payload and request through the transaction engine, which may answer with a queued
 * response, and the direct form sends only the request and fails if that fails. Other calls go
 * straight to the client. Claiming a table stores its session token in the shared client, and
 * releasing the session clears it, so the two belong around the work on a table.
 */
#include "services/api/tables_api.h"

#include "core/pos_api_exception.h"
#include "core/pos_json_reader.h"
#include "offline/pos_state_reconciler.h"
#include "offline/pos_transaction_engine.h"
#include "offline/pos_unanswered_change.h"
#include "services/api/pos_api_path.h"
#include "services/api/pos_mutation_kinds.h"

#include <cmath>

using PosApiPath::encode;

namespace {


// Gives none for an id below 1, so 0 and -3 are treated like a missing id.
std::optional<qint64> floorId(const Json &value)
{
    std::optional<qint64> id = PosJson::wholeNumberOrIntegerText(value);
    if (id && *id < 1)
        id.reset();
    return id;
}

// Returns a copy whose id is either a positive whole number or absent; a value that is not an
// object comes back unchanged.
Json withNormalizedId(const Json &object)
{
    if (!object.is_object())
        return object;
    Json copy = object;
    // The key is looked up first because operator[] on a mutable JSON object would insert a null
    // for a missing one. Erasing an absent key below does nothing.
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
    // Only a register of 1 or more becomes a filter; 0 and negative numbers are dropped just like
    // none.
    if (registerId && *registerId >= 1)
        query.append({QStringLiteral("pos_register_id"), QString::number(*registerId)});
    co_return PosFloorPlanResponse::fromJson(co_await client->get(PosApiPath::withQuery(PosApiPath::pos(QStringLiteral("/floor-plan")), query)));
}

// Cleans the ids of floors and of the tables inside them, leaving the other fields and the order
// alone. A floor {"id": 0, "tables": [{"id": 5}, {"id": -1}]} becomes {"tables": [{"id": 5}, {}]}.
// Input that is not an array gives an empty one.
Json TablesApi::normalizeFloorsForSave(const Json &floors)
{
    Json out = Json::array();
    if (!floors.is_array())
        return out;
    for (const Json &floor : floors) {
        Json copy = withNormalizedId(floor);
        // A floor that is not an object passes through as it is, so the type must be checked
        // before any key is read. A "tables" value that is not an array is also kept.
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

// The answer to the post is ignored and the plan is read again, filtered by the same register. If
// that read fails the call fails too, although the table has already been added.
QCoro::Task<PosFloorPlanResponse> TablesApi::addRegisterParkTable(qint64 registerId)
{
    auto client = m_client;
    co_await client->post(PosApiPath::pos(QStringLiteral("/registers/") + encode(registerId) + QStringLiteral("/tables")), Json::object());
    co_return co_await fetchFloorPlan(registerId);
}

QCoro::Task<PosFloorPlanResponse> TablesApi::removeRegisterParkTable(qint64 registerId, qint64 tableId)
{
    auto client = m_client;
    // As with adding, the removal stands even when the read that follows it fails.
    co_await client->del(PosApiPath::pos(QStringLiteral("/registers/") + encode(registerId) + QStringLiteral("/tables/") + encode(tableId)));
    co_return co_await fetchFloorPlan(registerId);
}

// Runs the read through m_tableReads under the table's path instead of calling the client
// directly, so a new way of reading an order should use the same path as its key.
QCoro::Task<PosTableOrderResponse> TablesApi::fetchTableOrder(QString tableKey)
{
    auto client = m_client;
    const QString path = PosApiPath::table(tableKey);
    // Captures the client and path by value and not this object. The lambda only starts
    // readTableOrder, whose by-value parameters live in its own coroutine frame; were the lambda
    // itself the coroutine, its captures would be lost once the lambda was destroyed.
    PosSharedReads<PosTableOrderResponse>::Read read = [client, path] { return readTableOrder(client, path); };
    QCoro::Task<PosTableOrderResponse> shared = m_tableReads.run(path, std::move(read));
    co_return co_await std::move(shared);
}

QCoro::Task<PosTableOrderResponse> TablesApi::readTableOrder(std::shared_ptr<PosApiClient> client, QString path)
{
    co_return PosTableOrderResponse::fromJson(co_await client->get(path));
}

QCoro::Task<PosTableClaimResponse> TablesApi::claimTable(QString tableKey, std::optional<qint64> registerId)
{
    auto client = m_client;
    PosApiPath::Query query;
    if (registerId && *registerId >= 1)
        query.append({QStringLiteral("pos_register_id"), QString::number(*registerId)});
    PosTableClaimResponse claim =
        PosTableClaimResponse::fromJson(co_await client->get(PosApiPath::withQuery(PosApiPath::table(tableKey, QStringLiteral("/claim")), query)));
    // A claim without a token, or with an empty one, leaves the token the client already holds in
    // place. The claim is returned either way, so the caller has to look at it to learn the
    // outcome.
    if (claim.sessionToken() && !claim.sessionToken()->isEmpty())
        client->setTableSessionToken(claim.sessionToken());
    co_return claim;
}

// The answer is discarded, but a failed request does reach the caller, unlike in
// releaseTableSession.
QCoro::Task<void> TablesApi::heartbeatTableSession(QString tableKey)
{
    auto client = m_client;
    co_await client->post(PosApiPath::table(tableKey, QStringLiteral("/session/heartbeat")), Json::object(), PosPostOptions::valueSet());
}

QCoro::Task<void> TablesApi::releaseTableSession(QString tableKey)
{
    auto client = m_client;
    try {
        co_await client->post(PosApiPath::table(tableKey, QStringLiteral("/session/release")), Json::object(), PosPostOptions::valueSet());
    } catch (...) {
        // Leaving the table never fails; the server lets the session lapse.
    }
    // Runs after success and failure alike. It comes after the post so that the client still holds
    // the token when the release request is made.
    client->setTableSessionToken(std::nullopt);
}

// Releases the table itself, with a reason and optionally an order, and leaves the client's
// session token alone; ending the session is a separate call. Failures reach the caller.
QCoro::Task<void> TablesApi::releaseTable(QString tableKey, std::optional<qint64> orderId, QString reason)
{
    auto client = m_client;
    Json body = Json::object();
    body["reason"] = reason.toStdString();
    PosApiPath::addOrderBody(body, orderId);
    co_await client->post(PosApiPath::table(tableKey, QStringLiteral("/release")), body, PosPostOptions::valueSet());
}

QCoro::Task<PosTableOrderResponse> TablesApi::applyTableDiscount(QString tableKey, std::optional<QString> discountType,
                                                                qint64 orderId, double discountValue)
{
    auto client = m_client;
    Json body = Json::object();
    // Without a type the key is left out, yet the value is sent regardless, even when it is 0.
    if (discountType)
        body["discount_type"] = discountType->toStdString();
    body["discount_value"] = discountValue;
    PosApiPath::addOrderBody(body, orderId);
    co_return PosTableOrderResponse::fromJson(co_await client->post(PosApiPath::table(tableKey, QStringLiteral("/discount")), body, PosPostOptions::valueSet()));
}

QCoro::Task<PosTableOrderResponse> TablesApi::setTableHospitality(QString tableKey, bool isHospitality, qint64 orderId)
{
    auto client = m_client;
    Json body = Json::object();
    // Sent for false as well, so the same call switches hospitality on and off.
    body["is_hospitality"] = isHospitality;
    PosApiPath::addOrderBody(body, orderId);
    co_return PosTableOrderResponse::fromJson(co_await client->post(PosApiPath::table(tableKey, QStringLiteral("/hospitality")), body, PosPostOptions::valueSet()));
}

QCoro::Task<PosTableOrderResponse> TablesApi::fromEngineAnswer(PosTransactionEngine &engine, Json payload, Json answer,
                                                              PosMutationType kind)
{
    // Only a queued answer needs the payload and kind: the reconciler wraps it into a response
    // that decodes like a server's. A real answer skips this and is decoded as it came.
    if (PosTransactionEngine::isQueuedResponse(answer))
        answer = co_await engine.reconciler().wrapOfflineResponse(std::move(payload), std::move(answer), kind);
    co_return PosTableOrderResponse::fromJson(std::move(answer));
}

// Passes copies of the members to the overload below, which keeps client and engine alive in its
// own frame and reads nothing from this object.
QCoro::Task<PosTableOrderResponse> TablesApi::writeAhead(PosMutationKinds::Change change, std::optional<QString> mutationId)
{
    co_return co_await writeAhead(m_client, m_engine, std::move(change), std::move(mutationId));
}

// Carries one change through the engine. The engine gets a callable for the live send along with
// the payload, kind and id to record, and its answer is then turned into a table order. The engine
// must be set, as it is used without a check.
QCoro::Task<PosTableOrderResponse> TablesApi::writeAhead(std::shared_ptr<PosApiClient> client, std::shared_ptr<PosTransactionEngine> engine,
                                                        PosMutationKinds::Change change, std::optional<QString> mutationId)
{
    // Everything is captured by value because the engine decides when to make the call. The
    // captures stay constant inside the lambda, so sending hands out copies and leaves them
    // intact. The payload is copied and not moved, since execute and fromEngineAnswer below still
    // need it.
    PosTransactionEngine::Call call = [client, request = change.request, readBack = PosMutationKinds::readBack(change.payload),
                                       kind = change.kind, payload = change.payload](Json basis) {
        // The basis arrives only when the engine makes the call, so the check for an unanswered
        // send is built here and not beforehand.
        PosChangeCheck check = PosUnansweredChange::check(kind, payload, std::move(basis));
        check.confirmRead = PosMutationKinds::confirmRead(payload);
        return client->sendChange(request, readBack, std::move(check));
    };
    Json answer = co_await engine->execute(std::move(call), change.payload, change.kind, std::move(mutationId));
    // The payload can be moved now because the engine has finished. The engine is passed by
    // reference, which stays valid through the wait since this frame holds the shared pointer.
    co_return co_await fromEngineAnswer(*engine, std::move(change.payload), std::move(answer), change.kind);
}

// Returns the decoded body, or throws with the status and raw body when the answer was not JSON,
// whatever that status is. PosMutationReplayer uses it too, so a live direct send and a replay
// treat such an answer alike.
Json TablesApi::directAnswerBody(PosApiAnswer answer)
{
    if (answer.notJson)
        throw PosApiException(answer.status, std::move(answer.body), true);
    return std::move(answer.body);
}

// Goes around the engine: nothing is queued, no read back is prepared, and a failed request is
// simply passed on to the caller.
QCoro::Task<PosTableOrderResponse> TablesApi::sendDirect(PosApiRequest request)
{
    auto client = m_client;
    co_return PosTableOrderResponse::fromJson(TablesApi::directAnswerBody(co_await client->send(std::move(request))));
}

// --- write-ahead operations

QCoro::Task<PosTableOrderResponse> TablesApi::addTableItems(QString tableKey, Json items,
                                                           std::optional<qint64> expectedStateVersion,
                                                           std::optional<qint64> orderId)
{
    // No mutation id is given here, nor by the other write-ahead calls except settleTable.
    co_return co_await writeAhead(PosMutationKinds::addItems(tableKey, items, expectedStateVersion, orderId));
}

QCoro::Task<PosTableOrderResponse> TablesApi::updateTableOrder(QString tableKey, std::optional<qint64> guestCount,
                                                              std::optional<qint64> orderId, std::optional<QString> notes)
{
    co_return co_await writeAhead(PosMutationKinds::updateOrder(tableKey, guestCount, orderId, notes));
}

QCoro::Task<PosTableOrderResponse> TablesApi::updateTableLine(QString tableKey, qint64 lineId,
                                                             std::optional<qint64> expectedStateVersion,
                                                             std::optional<QString> notes, std::optional<double> qty)
{
    // Version, notes and quantity are passed on as optionals, so "not given" stays distinct from
    // an empty note or a quantity of 0 when the change is built.
    co_return co_await writeAhead(PosMutationKinds::updateLine(tableKey, lineId, expectedStateVersion, notes, qty));
}

QCoro::Task<PosTableOrderResponse> TablesApi::transferTableLines(QString fromTableKey, QString toTableKey,
                                                                QList<qint64> lineIds, std::optional<qint64> orderId)
{
    co_return co_await writeAhead(PosMutationKinds::transfer(fromTableKey, toTableKey, lineIds, orderId));
}

QCoro::Task<PosTableOrderResponse> TablesApi::settleTable(TableSettleArgs a)
{
    // The received dollars and euros are dropped from this copy of the arguments, and settle is
    // called without asking for them, so neither the stored payload nor the request carries them.
    a.receivedUsd.reset();
    a.receivedEur.reset();
    // The settlement id is the mutation id, so a replay is recognised by the server.
    std::optional<QString> mutationId;
    // An empty settlement id becomes none, so that an empty string is never used as a mutation id
    // shared by several settlements.
    if (!a.settlementId.isEmpty())
        mutationId = a.settlementId;
    co_return co_await writeAhead(PosMutationKinds::settle(a), mutationId);
}

// --- direct twins

QCoro::Task<PosTableOrderResponse> TablesApi::addTableItemsDirect(QString tableKey, Json items,
                                                                 std::optional<qint64> expectedStateVersion,
                                                                 std::optional<qint64> orderId)
{
    // Builds the same change as addTableItems but takes only its request; the payload is discarded
    // because nothing is stored. The other direct twins work the same way.
    co_return co_await sendDirect(PosMutationKinds::addItems(tableKey, items, expectedStateVersion, orderId).request);
}

QCoro::Task<PosTableOrderResponse> TablesApi::updateTableOrderDirect(QString tableKey, std::optional<qint64> guestCount,
                                                                    std::optional<qint64> orderId, std::optional<QString> notes)
{
    co_return co_await sendDirect(PosMutationKinds::updateOrder(tableKey, guestCount, orderId, notes).request);
}

QCoro::Task<PosTableOrderResponse> TablesApi::updateTableLineDirect(QString tableKey, qint64 lineId,
                                                                   std::optional<qint64> expectedStateVersion,
                                                                   std::optional<QString> notes, std::optional<double> qty)
{
    co_return co_await sendDirect(PosMutationKinds::updateLine(tableKey, lineId, expectedStateVersion, notes, qty).request);
}

QCoro::Task<PosTableOrderResponse> TablesApi::transferTableLinesDirect(QString fromTableKey, QString toTableKey,
                                                                      QList<qint64> lineIds, std::optional<qint64> orderId)
{
    co_return co_await sendDirect(PosMutationKinds::transfer(fromTableKey, toTableKey, lineIds, orderId).request);
}

QCoro::Task<PosTableOrderResponse> TablesApi::settleTableDirect(TableSettleArgs args)
{
    // Passing true makes the request include received dollars and euros, which settleTable
    // removes, so the two forms of a settlement can differ in what they send.
    co_return co_await sendDirect(PosMutationKinds::settle(args, true).request);
}

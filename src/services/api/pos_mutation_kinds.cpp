/*
 * Builds each table change in two forms, a JSON payload to store and the request that carries it
 * to the server, and later rebuilds the request from a stored payload. The public builders return
 * type, payload and request together. The replay runs the other way: storedRequest reads the
 * payload, checks its values and calls the same builders, keeping only their request. The payload
 * keys are thus a contract between the builders and storedRequest, and a key renamed on one side
 * alone would be lost or refused on replay.
 */
#include "services/api/pos_mutation_kinds.h"

#include "core/pos_format_exception.h"
#include "core/pos_json_reader.h"
#include "core/pos_json_type_error.h"
#include "domain/engines/table_order_engine.h"
#include "domain/errors/pos_domain_exception.h"
#include "offline/pos_settlement_order.h"
#include "services/api/pos_api_path.h"

namespace {

// Common to all the changes built here. PosApiPath::table throws std::invalid_argument for a key
// that is not all digits, so no builder returns a request for such a table.
PosApiRequest kindRequest(PosHttpMethod method, const QString &table, const QString &rest, Json body)
{
    PosApiRequest r;
    r.method = method;
    r.path = PosApiPath::table(table, rest);
    r.body = std::move(body);
    return r;
}

// Starts from an array so that an empty list is written as [] and not as null.
Json kindIdList(const QList<qint64> &ids)
{
    Json list = Json::array();
    for (qint64 id : ids)
        list.push_back(id);
    return list;
}

// The settlement's fields, in the order both the payload and the request body carry them.
Json settleFields(const TableSettleArgs &a, bool withReceivedForeign)
{
    // Fields that are not given are left out instead of being written as null. The amounts are
    // tested for presence, not for value: a paidIqd of 0 is written as 0, an unset one is missing.
    Json fields = Json::object();
    const QString notes = a.notes.trimmed();
    if (!notes.isEmpty())
        fields["notes"] = notes.toStdString();
    fields["settlement_type"] = a.settlementType.toStdString();
    if (a.debtAccountId)
        fields["debt_account_id"] = *a.debtAccountId;
    if (a.settleCurrency)
        fields["settle_currency"] = a.settleCurrency->toStdString();
    if (a.paidIqd)
        fields["paid_iqd"] = *a.paidIqd;
    if (a.paidUsd)
        fields["paid_usd"] = *a.paidUsd;
    if (a.paidEur)
        fields["paid_eur"] = *a.paidEur;
    if (a.receivedIqd)
        fields["received_iqd"] = *a.receivedIqd;
    if (withReceivedForeign) {
        if (a.receivedUsd)
            fields["received_usd"] = *a.receivedUsd;
        if (a.receivedEur)
            fields["received_eur"] = *a.receivedEur;
    }
    // Register 0 counts as none here, while PosApiPath::addRegister sends it for the reports.
    if (a.registerId && *a.registerId > 0)
        fields["pos_register_id"] = *a.registerId;
    if (!a.receiptLang.isEmpty())
        fields["receipt_lang"] = a.receiptLang.toStdString();
    if (!a.settlementId.isEmpty())
        fields["settlement_id"] = a.settlementId.toStdString();
    return fields;
}

PosApiRequest settleRequest(const TableSettleArgs &a, bool withReceivedForeign)
{
    Json body = settleFields(a, withReceivedForeign);
    // The order id is added here and not in settleFields because payload and body treat it
    // differently: the payload holds it in every case, the body only above 0.
    PosApiPath::addOrderBody(body, a.orderId);
    PosApiRequest request = kindRequest(PosHttpMethod::Post, a.tableKey, QStringLiteral("/settle"), std::move(body));
    // The server knows a settlement again by its id and answers a repeat as the duplicate it is.
    if (!a.settlementId.isEmpty())
        request.repeatSafe = true;
    return request;
}

Json addItemsBody(const Json &items, std::optional<qint64> version, std::optional<qint64> orderId)
{
    // The inner braces are a key/value pair, so this makes the object {"items": ...} and not an
    // array.
    Json body{{"items", items}};
    PosApiPath::addOrderBody(body, orderId, version);
    return body;
}

Json updateOrderBody(std::optional<qint64> guestCount, std::optional<qint64> orderId, const std::optional<QString> &notes)
{
    // Only what is given is sent. Notes are tested for presence alone, so an empty text goes out
    // as "notes":"" and is different from sending no notes.
    Json body = Json::object();
    if (guestCount)
        body["guest_count"] = *guestCount;
    if (notes)
        body["notes"] = notes->toStdString();
    PosApiPath::addOrderBody(body, orderId);
    return body;
}

Json updateLineBody(std::optional<qint64> version, const std::optional<QString> &notes, std::optional<double> qty)
{
    Json body = Json::object();
    if (qty)
        body["qty"] = *qty;
    if (notes)
        body["notes"] = notes->toStdString();
    // No order id is passed because updateLine takes none; the line is named by the request's
    // path. The version is added only above 0.
    PosApiPath::addOrderBody(body, std::nullopt, version);
    return body;
}

Json transferBody(const QString &to, const QList<qint64> &lineIds, std::optional<qint64> orderId)
{
    // The target key goes into the body, where kindRequest does not look at it, so it is checked
    // by tableKey here. The source key is checked when the path is built.
    Json body{{"to_table", PosApiPath::tableKey(to).toStdString()}, {"line_ids", kindIdList(lineIds)}};
    PosApiPath::addOrderBody(body, orderId);
    return body;
}

// A payload value as text; a missing or null value gives "null", as the payload's JSON would.
QString storedText(const PosJsonReader &p, std::string_view key)
{
    // The fallback text is not made of digits, so PosApiPath::tableKey would refuse it: a payload
    // without its table cannot turn into a path to some other table.
    return p.text(key, QStringLiteral("null"));
}

std::optional<QString> storedTextOrNull(const PosJsonReader &p, std::string_view key)
{
    return p.text(key);
}

} // namespace

PosMutationKinds::Change PosMutationKinds::addItems(const QString &table, const Json &items, std::optional<qint64> version,
                                                   std::optional<qint64> orderId)
{
    // Payload and body differ for an order id of 0: the payload keeps any id that is given, the
    // body only one above 0. The version is held to above 0 in both.
    Json payload{{"table", table.toStdString()}, {"items", items}};
    if (orderId)
        payload["order_id"] = *orderId;
    if (version && *version > 0)
        payload["expected_state_version"] = *version;
    return {PosMutationType::createOrder, std::move(payload),
            kindRequest(PosHttpMethod::Post, table, QStringLiteral("/items"), addItemsBody(items, version, orderId))};
}

PosMutationKinds::Change PosMutationKinds::updateOrder(const QString &table, std::optional<qint64> guestCount,
                                                      std::optional<qint64> orderId, const std::optional<QString> &notes)
{
    // As with added items, a given order id is stored whatever its value, and the body takes it
    // only above 0.
    Json payload{{"table", table.toStdString()}};
    if (guestCount)
        payload["guest_count"] = *guestCount;
    if (notes)
        payload["notes"] = notes->toStdString();
    if (orderId)
        payload["order_id"] = *orderId;
    return {PosMutationType::updateOrder, std::move(payload),
            kindRequest(PosHttpMethod::Patch, table, QStringLiteral("/order"), updateOrderBody(guestCount, orderId, notes))};
}

PosMutationKinds::Change PosMutationKinds::updateLine(const QString &table, qint64 lineId, std::optional<qint64> version,
                                                     const std::optional<QString> &notes, std::optional<double> qty)
{
    // Line edits and order edits are both stored as PosMutationType::updateOrder. The key
    // order_item_id is what tells them apart on replay, so it must stay in this payload and out of
    // the one updateOrder builds.
    Json payload{{"table", table.toStdString()}, {"order_item_id", lineId}};
    if (qty)
        payload["qty"] = *qty;
    if (notes)
        payload["notes"] = notes->toStdString();
    if (version && *version > 0)
        payload["expected_state_version"] = *version;
    return {PosMutationType::updateOrder, std::move(payload),
            kindRequest(PosHttpMethod::Patch, table, QStringLiteral("/items/") + PosApiPath::encode(lineId),
                        updateLineBody(version, notes, qty))};
}

PosMutationKinds::Change PosMutationKinds::transfer(const QString &from, const QString &to, const QList<qint64> &lineIds,
                                                   std::optional<qint64> orderId)
{
    // A transfer is stored under from_table and to_table instead of table; confirmRead recognises
    // it by that pair.
    Json payload{{"from_table", from.toStdString()}, {"to_table", to.toStdString()}, {"line_ids", kindIdList(lineIds)}};
    if (orderId)
        payload["order_id"] = *orderId;
    // Posted to the source table's endpoint. The target appears only in the body, as to_table.
    return {PosMutationType::transferTable, std::move(payload),
            kindRequest(PosHttpMethod::Post, from, QStringLiteral("/transfer"), transferBody(to, lineIds, orderId))};
}

PosMutationKinds::Change PosMutationKinds::settle(const TableSettleArgs &args, bool sendReceivedForeign)
{
    Json payload{{"table", args.tableKey.toStdString()}, {"order_id", args.orderId}};
    // Merges the fields into the object. settleFields writes neither table nor order_id, so the
    // two set above are not overwritten.
    payload.update(settleFields(args, false));
    return {PosMutationType::settleOrder, std::move(payload), settleRequest(args, sendReceivedForeign)};
}

PosMutationKinds::Change PosMutationKinds::dispatch(const QString &table, qint64 orderId)
{
    // The body gets order_id only above 0, while the payload below records the id as given. For
    // order 0 the body is {} and the payload still says "order_id":0.
    Json body = Json::object();
    PosApiPath::addOrderBody(body, orderId);
    Json payload = Json::object();
    payload["table"] = table.toStdString();
    payload["order_id"] = orderId;
    return {PosMutationType::printJob, std::move(payload), kindRequest(PosHttpMethod::Post, table, QStringLiteral("/dispatch"), body)};
}

// Reads a stored settlement back into arguments. Missing notes, receipt language and settlement id
// become empty texts, which settleFields leaves out again, and missing amounts stay unset instead
// of becoming 0. The table key is not judged here; storedRequest does that on the result.
TableSettleArgs PosMutationKinds::settleArgsOf(const Json &payload)
{
    const PosJsonReader p = PosJsonReader::tolerant(payload).withNumericText();
    TableSettleArgs a;
    a.tableKey = storedText(p, "table");
    // 0 stands for no order, and addOrderBody drops it from the body.
    a.orderId = p.id("order_id").value_or(0);
    a.notes = storedTextOrNull(p, "notes").value_or(QString());
    // A payload that names no settlement type is taken as a cash settlement.
    a.settlementType = storedTextOrNull(p, "settlement_type").value_or(QStringLiteral("cash"));
    a.debtAccountId = p.id("debt_account_id");
    a.settleCurrency = storedTextOrNull(p, "settle_currency");
    a.paidIqd = p.amount("paid_iqd");
    a.paidUsd = p.amount("paid_usd");
    a.paidEur = p.amount("paid_eur");
    a.receivedIqd = p.amount("received_iqd");
    a.receivedUsd = p.amount("received_usd");
    a.receivedEur = p.amount("received_eur");
    a.receiptLang = storedTextOrNull(p, "receipt_lang").value_or(QString());
    a.settlementId = storedTextOrNull(p, "settlement_id").value_or(QString());
    a.registerId = p.id("pos_register_id");
    return a;
}

PosApiRequest PosMutationKinds::readBack(const Json &payload)
{
    // A plain read of the table that PosMutationRecord::tableOf finds in the payload; no body is
    // set.
    PosApiRequest r;
    r.method = PosHttpMethod::Get;
    r.path = PosApiPath::table(PosMutationRecord::tableOf(payload));
    // The screen reads the table again anyway: the cashier waits for one attempt only.
    r.retryTransient = false;
    return r;
}

std::optional<PosApiRequest> PosMutationKinds::confirmRead(const Json &payload)
{
    // Only a payload with both table keys gets such a read; for the others the result is empty.
    const PosJsonReader p = PosJsonReader::tolerant(payload);
    if (!p.contains("from_table") || !p.contains("to_table"))
        return std::nullopt;
    // Starts from readBack to keep its settings, the single attempt included, and then changes
    // only the path. For a transfer from table 3 to table 8 the read goes to /api/v1/pos/tables/8.
    PosApiRequest r = readBack(payload);
    r.path = PosApiPath::table(storedText(p, "to_table"));
    return r;
}

namespace PosMutationKinds {
namespace {

// The version a stored change was made on, or none. A version below 0 is none the server ever
// gave: sent without it, the change would go out with no guard at all.
std::optional<qint64> storedVersion(const PosJsonReader &p)
{
    // A version of 0 passes this check and is then left out by the builders, which take only
    // versions above 0; -1 throws.
    const std::optional<qint64> version = p.id("expected_state_version");
    if (version && *version < 0)
        throw PosStoredChangeUnreadable("a version below 0");
    return version;
}

// A list of the payload, or none when the key is missing; a value that is there and no list is
// not an empty one.
const Json *storedList(const PosJsonReader &p, std::string_view key, const char *what)
{
    // Callers treat nullptr as no entries and go on with an empty list. With items as {} the
    // change is refused, with items null or missing it is rebuilt with [].
    if (p.isMissingOrNull(key))
        return nullptr;
    const Json *list = p.array(key);
    if (!list)
        throw PosStoredChangeUnreadable(std::string(what) + " are not a list");
    return list;
}

// The request of a stored change of a kind this version knows, rebuilt by the id, quantity and
// money rules a new change is made by (TableOrderEngine), quantities and amounts also held to
// what a till holds: a value they refuse is never sent as another one (item 202, no order, no
// version guard, no lines).
PosApiRequest storedRequest(const PosMutationRecord &record)
{
    const Json &payload = record.payload();
    const PosJsonReader p = PosJsonReader::tolerant(payload).withNumericText();
    // value() needs a known type, which is why replayRequest asks kindKnown() before it calls
    // this.
    switch (record.type().value()) {
    case PosMutationType::createOrder: {
        const QString table = TableOrderEngine::requireTableKey(storedText(p, "table"));
        Json items = Json::array();
        if (const Json *list = storedList(p, "items", "the added items")) {
            for (const Json &item : *list) {
                if (!item.is_object())
                    throw PosStoredChangeUnreadable("an added item is not an object");
                // The engine takes any finite quantity; a stored one is held to what a till holds
                // as well (1e300 refuses the row).
                PosJsonReader::tolerant(item).quantity("qty");
                // The size before the push is the item's own position: 0 for the first, 1 for the
                // second.
                items.push_back(TableOrderEngine::normalizedAddItem(item, qsizetype(items.size())));
            }
        }
        const std::optional<qint64> orderId = p.id("order_id");
        TableOrderEngine::requireOrderIdIfGiven(orderId);
        // The builder makes a payload as well, but only its request is used, since the change is
        // already stored.
        return addItems(table, items, storedVersion(p), orderId).request;
    }
    case PosMutationType::updateOrder: {
        const QString table = TableOrderEngine::requireTableKey(storedText(p, "table"));
        // The key's presence decides between the two edits. If it is there without a usable id the
        // change is refused, because falling through would turn a line edit into an edit of the
        // whole order.
        if (p.contains("order_item_id")) {
            const std::optional<qint64> line = p.id("order_item_id");
            if (!line)
                throw PosStoredChangeUnreadable("a line edit without its line id");
            TableOrderEngine::requireLineId(*line);
            // A quantity that was not stored stays unset and is left out of the body, so an edit
            // of the notes alone does not touch it.
            const std::optional<double> qty = p.quantity("qty");
            if (qty)
                TableOrderEngine::requirePositiveQty(*qty, QStringLiteral("qty"));
            return updateLine(table, *line, storedVersion(p), storedTextOrNull(p, "notes"), qty).request;
        }
        const std::optional<qint64> orderId = p.id("order_id");
        TableOrderEngine::requireOrderIdIfGiven(orderId);
        std::optional<QString> notes;
        // Keeps two cases apart: without the key no notes are sent, while a key that holds no text
        // sends "" as the notes.
        if (p.contains("notes"))
            notes = storedTextOrNull(p, "notes").value_or(QString());
        return updateOrder(table, p.count("guest_count"), orderId, notes).request;
    }
    case PosMutationType::settleOrder: {
        // Without its order the server would settle whatever the table holds when it arrives.
        if (!PosSettlementOrder::of(payload))
            throw PosSettlementWithoutOrder();
        TableSettleArgs a = settleArgsOf(payload);
        // The key is replaced by the checked one before settle uses it for the path.
        a.tableKey = TableOrderEngine::requireTableKey(a.tableKey);
        TableOrderEngine::requireSettledAmount(a.paidIqd, "paid IQD");
        TableOrderEngine::requireSettledAmount(a.paidUsd, "paid USD");
        TableOrderEngine::requireSettledAmount(a.paidEur, "paid EUR");
        TableOrderEngine::requireSettledAmount(a.receivedIqd, "received IQD");
        TableOrderEngine::requireSettledAmount(a.receivedUsd, "received USD");
        TableOrderEngine::requireSettledAmount(a.receivedEur, "received EUR");
        // A stored settlement id comes back through settleArgsOf, so settleRequest marks the
        // replay as repeatable just as it did the first request.
        return settle(a, true).request;
    }
    case PosMutationType::transferTable: {
        const QString from = TableOrderEngine::requireTableKey(storedText(p, "from_table"));
        const QString to = TableOrderEngine::requireTableKey(storedText(p, "to_table"));
        QList<qint64> ids;
        if (const Json *list = storedList(p, "line_ids", "the transferred lines")) {
            for (const Json &element : *list) {
                // One bad id refuses the whole transfer. Skipping it would move fewer lines than
                // the stored change names.
                const std::optional<qint64> id = PosJson::wholeNumberOrIntegerText(element);
                if (!id)
                    throw PosStoredChangeUnreadable("a transferred line id is not a whole number");
                TableOrderEngine::requireLineId(*id);
                ids.append(*id);
            }
        }
        const std::optional<qint64> orderId = p.id("order_id");
        TableOrderEngine::requireOrderIdIfGiven(orderId);
        return transfer(from, to, ids, orderId).request;
    }
    case PosMutationType::printJob: {
        // The replay sends no order id.
        Change c = dispatch(TableOrderEngine::requireTableKey(storedText(p, "table")), 0);
        // The stored order id is not read at all; the body is the same empty object that
        // KitchenApi::dispatchTableDirect sends.
        c.request.body = Json::object();
        return c.request;
    }
    }
    // Each case above returns or throws, so this is reached only by a type that has no case. A new
    // PosMutationType needs its own case here before it can be replayed.
    throw PosStoredChangeUnreadable("a kind this version does not know");
}

} // namespace
} // namespace PosMutationKinds

// Gives the request for a stored change or throws; it does not send anything. Refusals by the
// reader's type checks and by the domain rules both come out as PosStoredChangeUnreadable with the
// cause kept in the text, so a caller need not know which check failed.
PosApiRequest PosMutationKinds::replayRequest(const PosMutationRecord &record)
{
    if (!record.kindKnown())
        throw PosStoredChangeUnreadable("a kind this version does not know");
    try {
        return storedRequest(record);
    } catch (const PosJsonTypeError &e) {
        // An id, version or count that is not whole, a quantity or amount beyond a till's: never
        // cut to one that is.
        throw PosStoredChangeUnreadable(e.what());
    } catch (const PosDomainException &e) {
        // A value a new change would be refused for (item 202.5, order −5, quantity −5).
        throw PosStoredChangeUnreadable(e.key().toStdString() + ": " + e.label().toStdString());
    }
}

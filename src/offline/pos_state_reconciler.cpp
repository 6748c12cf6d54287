#include "offline/pos_state_reconciler.h"

#include "core/pos_json_reader.h"
#include "core/pos_json_type_error.h"
#include "domain/mappers/pos_mapper_support.h"
#include "offline/mutation_queue_store.h"
#include "offline/pos_local_database.h"
#include "offline/pos_sync_events.h"

#include <QDebug>

#include <algorithm>

namespace {

std::optional<qint64> integerOf(const Json &value)
{
    return PosJson::wholeNumberOrIntegerText(value);
}

bool hasValue(const Json &object, const char *key)
{
    return object.is_object() && object.contains(key) && !object[key].is_null();
}

} // namespace

PosStateReconciler::PosStateReconciler(PosLocalDatabase &db, MutationQueueStore &store, PosSyncEvents &events)
    : m_db(db)
    , m_store(store)
    , m_events(events)
{
}

PosStateReconciler &PosStateReconciler::instance()
{
    static auto *reconciler =
        new PosStateReconciler(PosLocalDatabase::instance(), MutationQueueStore::instance(), PosSyncEvents::instance());
    return *reconciler;
}

Json PosStateReconciler::emptyOrder(const QString &tableKey)
{
    bool ok = false;
    const qint64 table = tableKey.trimmed().toLongLong(&ok);
    // No order exists yet: the table's number is not an order id and must never be sent as one.
    return Json{{"id", nullptr},
                {"table_id", ok ? Json(table) : Json(nullptr)},
                {"status", "open"},
                {"items", Json::array()},
                {"guest_count", 1}};
}

bool PosStateReconciler::isQueuedAdditionLine(const Json &line)
{
    return line.is_object() && line.value("_optimistic", false) == true && !line.contains("kitchen_pending");
}

bool PosStateReconciler::isFinishedOrder(const Json &order)
{
    if (!order.is_object() || !order.contains("status") || !order["status"].is_string())
        return false;
    const QString status = QString::fromStdString(order["status"].get<std::string>()).trimmed().toLower();
    return status == QLatin1String("completed") || status == QLatin1String("cancelled");
}

Json PosStateReconciler::kitchenDispatchPatch(Json order)
{
    if (!order.is_object() || !order.contains("items") || !order["items"].is_array())
        return order;
    const PosTableOrderEntity patched = PosTableOrderEntity::fromOrderMap(order).withOptimisticKitchenDispatch();
    Json out = patched.embeddedOrder().value_or(order);
    const Json &answer = patched.response().snapshot();
    if (answer.contains("printed_count"))
        out["printed_count"] = answer["printed_count"];
    return out;
}

QCoro::Task<void> PosStateReconciler::primeOptimisticLineIds()
{
    if (m_lineIdsPrimed)
        co_return;
    const qint64 smallest = co_await m_db.loadSmallestSnapshotLineId();
    // Ids drawn before or while the read ran stay drawn: the counter only moves down.
    m_lastLineId = std::min<qint64>(m_lastLineId.value_or(-1), std::min<qint64>(-1, smallest));
    m_lineIdsPrimed = true;
}

qint64 PosStateReconciler::takeOptimisticLineId()
{
    m_lastLineId = m_lastLineId.value_or(-1) - 1;
    return *m_lastLineId;
}

QCoro::Task<qint64> PosStateReconciler::nextOptimisticLineId()
{
    co_await primeOptimisticLineIds();
    co_return takeOptimisticLineId();
}

QCoro::Task<std::optional<Json>> PosStateReconciler::loadSnapshot(QString tableKey)
{
    co_return co_await m_db.loadOrderSnapshot(std::move(tableKey));
}

QCoro::Task<void> PosStateReconciler::refreshPendingTables()
{
    // Asked after every replay: the keys come from SQL, not from decoding every queued payload.
    QSet<QString> tables = co_await m_store.loadPendingTables();
    m_pendingTables = std::move(tables);
}

QCoro::Task<void> PosStateReconciler::storeOrder(QString tableKey, Json order)
{
    // Finished orders are never kept: a snapshot stands for a table still being served.
    if (isFinishedOrder(order))
        co_await m_db.deleteOrderSnapshot(std::move(tableKey));
    else
        co_await m_db.upsertOrderSnapshot(std::move(tableKey), std::move(order));
}

QCoro::Task<void> PosStateReconciler::saveSnapshot(QString tableKey, PosTableOrderEntity entity)
{
    const std::optional<Json> order = entity.embeddedOrder();
    if (!order || isFinishedOrder(*order)) {
        co_await clearSnapshot(std::move(tableKey));
        co_return;
    }
    co_await m_db.upsertOrderSnapshot(std::move(tableKey), *order);
}

QCoro::Task<void> PosStateReconciler::clearSnapshot(QString tableKey)
{
    co_await m_db.deleteOrderSnapshot(tableKey);
    m_pendingTables.remove(tableKey);
}

QCoro::Task<QList<qint64>> PosStateReconciler::drawLineIds(const Json &payload, PosMutationType kind)
{
    QList<qint64> ids;
    if (kind != PosMutationType::createOrder || !payload.contains("items") || !payload["items"].is_array())
        co_return ids;
    int wanted = 0;
    for (const Json &item : payload["items"])
        wanted += hasValue(item, "item_id") ? 1 : 0;
    if (wanted == 0)
        co_return ids;
    try {
        co_await primeOptimisticLineIds();
    } catch (const std::exception &e) {
        // The ids still never repeat in this process; the change is not held up by the snapshots.
        qWarning() << "PosStateReconciler: the stored line ids could not be read:" << e.what();
    }
    for (int i = 0; i < wanted; ++i)
        ids.append(takeOptimisticLineId());
    co_return ids;
}

Json PosStateReconciler::patchedOrder(Json order, const Json &payload, PosMutationType kind, const QList<qint64> &lineIds)
{
    switch (kind.value()) {
    case PosMutationType::createOrder: {
        if (!payload.contains("items") || !payload["items"].is_array())
            break;
        Json lines = Json::array();
        if (order.contains("items") && order["items"].is_array())
            for (const Json &line : order["items"])
                lines.push_back(line.is_object() ? line : Json::object());
        qsizetype next = 0;
        for (const Json &item : payload["items"]) {
            if (!hasValue(item, "item_id") || next >= lineIds.size())
                continue;
            const qint64 lineId = lineIds.at(next++);
            // Read as the server's lines are: "٣" is 3. An item or a quantity that does not read
            // ("1e19", true, "12kg") shows no line rather than a line of item 0 or of 1; the change
            // itself goes as queued, and the server's answer shows what it made of it.
            const std::optional<qint64> itemId = integerOf(item["item_id"]);
            const std::optional<double> qty = hasValue(item, "qty") ? PosJson::quantityValue(item["qty"]) : 1.0;
            if (!itemId || *itemId < 1 || !qty) {
                qWarning().noquote() << QStringLiteral("PosStateReconciler: an added item of table %1 does not read; no optimistic line: %2")
                                            .arg(PosMutationRecord::tableOf(payload), PosMutationRecord::jsonText(item));
                continue;
            }
            Json line = Json::object();
            line["id"] = lineId;
            line["item_id"] = *itemId;
            line["qty"] = *qty;
            line["name"] = hasValue(item, "name") ? item["name"] : Json("…");
            line["unit_price"] = hasValue(item, "unit_price") ? item["unit_price"] : Json(0);
            line["line_total"] = 0;
            if (hasValue(item, "variant_id"))
                line["variant_id"] = item["variant_id"];
            line["_optimistic"] = true;
            lines.push_back(std::move(line));
        }
        order["items"] = std::move(lines);
        if (!order.contains("status") || order["status"].is_null())
            order["status"] = "open";
        if (hasValue(payload, "order_id"))
            order["id"] = payload["order_id"];
        break;
    }
    case PosMutationType::updateOrder: {
        if (hasValue(payload, "guest_count"))
            order["guest_count"] = payload["guest_count"];
        const Json *edited = hasValue(payload, "order_item_id") ? &payload["order_item_id"]
                             : hasValue(payload, "line_id")     ? &payload["line_id"]
                                                                : nullptr;
        if (!edited) {
            if (payload.contains("notes")) {
                const QString note = payload["notes"].is_string()
                                         ? QString::fromStdString(payload["notes"].get<std::string>()).trimmed()
                                         : (payload["notes"].is_null() ? QString() : PosMutationRecord::jsonText(payload["notes"]).trimmed());
                order["notes"] = note.isEmpty() ? Json(nullptr) : Json(note.toStdString());
            }
            break;
        }
        const std::optional<qint64> lineId = integerOf(*edited);
        if (lineId && order.contains("items") && order["items"].is_array()) {
            for (Json &line : order["items"]) {
                if (!line.is_object() || !line.contains("id") || integerOf(line["id"]) != lineId)
                    continue;
                if (hasValue(payload, "qty")) {
                    // A quantity that does not read leaves the line as it was, never 1 of it.
                    if (const std::optional<double> qty = PosJson::quantityValue(payload["qty"]))
                        line["qty"] = payload["qty"].is_number() ? payload["qty"] : Json(*qty);
                    else
                        qWarning().noquote() << QStringLiteral("PosStateReconciler: the quantity of a line edit of table %1 does not read: %2")
                                                    .arg(PosMutationRecord::tableOf(payload), PosMutationRecord::jsonText(payload["qty"]));
                }
                if (hasValue(payload, "notes"))
                    line["notes"] = payload["notes"];
            }
        }
        break;
    }
    case PosMutationType::settleOrder:
        order["status"] = "completed";
        if (hasValue(payload, "settlement_id"))
            order["pos_settlement_id"] = payload["settlement_id"];
        break;
    case PosMutationType::transferTable:
        break;
    case PosMutationType::printJob:
        order = kitchenDispatchPatch(std::move(order));
        break;
    }
    return order;
}

Json PosStateReconciler::wrapped(Json answer, Json order)
{
    Json out = answer.is_object() ? std::move(answer) : Json::object();
    out["offline_queued"] = true;
    out["order"] = std::move(order);
    out["sync_status"] = "local_pending";
    return out;
}

QCoro::Task<PosLocalDatabase::SnapshotPatch> PosStateReconciler::snapshotPatch(Json payload, PosMutationType kind)
{
    const QString key = PosMutationRecord::tableOf(payload);
    QList<qint64> lineIds = co_await drawLineIds(payload, kind);
    PosLocalDatabase::SnapshotPatch patch;
    patch.tableKey = key;
    // Run on the database thread: it reads nothing but what it was given.
    patch.apply = [key, payload = std::move(payload), kind, lineIds = std::move(lineIds)](const std::optional<Json> &stored) {
        return patchedOrder(stored ? *stored : emptyOrder(key), payload, kind, lineIds);
    };
    patch.keep = kind != PosMutationType::settleOrder;
    co_return patch;
}

Json PosStateReconciler::wrapQueued(const Json &payload, Json answer, PosMutationType kind, Json order)
{
    const QString key = PosMutationRecord::tableOf(payload);
    if (kind != PosMutationType::settleOrder && !key.isEmpty())
        m_pendingTables.insert(key);
    return wrapped(std::move(answer), std::move(order));
}

QCoro::Task<Json> PosStateReconciler::wrapOfflineResponse(Json payload, Json answer, PosMutationType kind)
{
    const QString key = PosMutationRecord::tableOf(payload);
    std::optional<Json> stored = co_await m_db.loadOrderSnapshot(key);
    const QList<qint64> lineIds = co_await drawLineIds(payload, kind);
    Json order = patchedOrder(stored ? std::move(*stored) : emptyOrder(key), payload, kind, lineIds);

    if (kind == PosMutationType::settleOrder)
        co_await m_db.deleteOrderSnapshot(key);
    else
        co_await m_db.upsertOrderSnapshot(key, order);
    co_return wrapQueued(payload, std::move(answer), kind, std::move(order));
}

std::optional<Json> PosStateReconciler::copyOf(Json order, const QString &tableKey, bool dispatched)
{
    try {
        PosMapperSupport::checkHoldableOrder(order);
        if (dispatched)
            order = kitchenDispatchPatch(std::move(order));
        // Finished orders are never kept.
        if (!isFinishedOrder(order))
            return order;
    } catch (const std::exception &e) {
        // The server has the change whatever its answer holds. Its order does not read ("12kg",
        // "1e19"): no copy, and the table is read from the server again. The copy from before the
        // change is not kept either: it would pass for the server's order and be judged as the
        // basis of the table's next change.
        qWarning().noquote() << QStringLiteral("PosStateReconciler: the order answered to a change of table %1 does not read; no copy kept: %2")
                                    .arg(tableKey, QString::fromUtf8(e.what()));
    }
    return std::nullopt;
}

PosStateReconciler::AnswerCopy PosStateReconciler::answerCopy(const PosMutationRecord &record, const std::optional<Json> &answer)
{
    AnswerCopy copy;
    if (!answer || !answer->is_object() || !answer->contains("order") || !(*answer)["order"].is_object())
        return copy;
    copy.changes = true;
    const bool dispatched =
        record.type() == PosMutationType::printJob && integerOf(answer->value("printed_count", Json(0))).value_or(0) > 0;
    copy.order = copyOf((*answer)["order"], record.table(), dispatched);
    return copy;
}

QCoro::Task<void> PosStateReconciler::mergeFromReplay(PosMutationRecord record, std::optional<Json> answer)
{
    if (!answer)
        co_return;
    AnswerCopy copy = answerCopy(record, answer);
    if (copy.order)
        co_await m_db.upsertOrderSnapshot(record.table(), std::move(*copy.order));
    else if (copy.changes)
        co_await m_db.deleteOrderSnapshot(record.table());
    co_await refreshPendingTables();
    m_events.notifyReconciled(record.table());
}

std::optional<PosLocalDatabase::SnapshotChange> PosStateReconciler::snapshotOf(const PosMutationRecord &record, const Json &answer)
{
    // Read after the server took the change and before its mark: it never throws, or the change
    // would be put back and sent again.
    AnswerCopy copy = answerCopy(record, answer);
    // A transfer changed the order of the table the lines went to as well: its next change is
    // judged against that order, should its answer be lost.
    const PosJsonReader read = PosJsonReader::tolerant(answer);
    std::optional<qint64> to;
    try {
        to = read.id("to_table_id");
    } catch (const PosJsonTypeError &) {
        // 4.5 names no table 4.
    }
    const Json *toOrder = read.object("to_order");
    const bool transfer = record.type() == PosMutationType::transferTable;
    const bool target = transfer && to && toOrder;
    // A move that took the table's last lines leaves it no order.
    const bool emptied = transfer && read.contains("order") && read.isMissingOrNull("order");
    if (!copy.changes && !(target && emptied))
        return std::nullopt;
    PosLocalDatabase::SnapshotChange change{record.table(), std::move(copy.order), std::nullopt};
    if (target) {
        // The target's order is kept by the rules the table's own is; one they refuse leaves the
        // target no copy (its older one is no longer the server's order).
        const QString targetKey = QString::number(*to);
        if (std::optional<Json> order = copyOf(*toOrder, targetKey, false))
            change.other = std::make_pair(targetKey, std::move(*order));
        else
            change.otherDropped = targetKey;
    }
    return change;
}

void PosStateReconciler::delivered(const PosMutationRecord &record, std::optional<bool> tableStillQueued)
{
    const QString table = record.table();
    if (tableStillQueued && !table.isEmpty()) {
        if (*tableStillQueued)
            m_pendingTables.insert(table);
        else
            m_pendingTables.remove(table);
    }
    m_events.notifyReconciled(table);
}

QCoro::Task<void> PosStateReconciler::reconcileOnResume(FetchTableOrder fetch)
{
    co_await refreshPendingTables();
    const QList<QString> keys = m_pendingTables.values();
    for (const QString &key : keys)
        co_await refetchTable(key, fetch);
    co_await refreshPendingTables();
}

QCoro::Task<bool> PosStateReconciler::refetchTable(QString tableKey, FetchTableOrder fetch, bool dropWithoutOrder)
{
    try {
        const PosTableOrderEntity entity = co_await fetch(tableKey);
        if (const std::optional<Json> order = entity.embeddedOrder())
            co_await storeOrder(tableKey, *order);
        else if (dropWithoutOrder)
            co_await m_db.deleteOrderSnapshot(tableKey);
        m_events.notifyReconciled(tableKey);
        co_return true;
    } catch (const std::exception &e) {
        qDebug() << "PosStateReconciler: refetch of table" << tableKey << "failed:" << e.what();
    } catch (...) {
        qDebug() << "PosStateReconciler: refetch of table" << tableKey << "failed";
    }
    co_return false;
}

#include "offline/pos_settlement_order.h"

#include "core/pos_json_decode.h"
#include "core/pos_json_reader.h"
#include "core/pos_json_type_error.h"
#include "offline/mutation_queue_sql.h"
#include "offline/pos_database_connection.h"
#include "offline/pos_mutation_type.h"

#include <QDebug>
#include <QVariantMap>

namespace {

// An order's id by the one rule of ids (5.5 is no order 5); none when it does not read.
std::optional<qint64> settlementIdIn(const Json &object, std::string_view key)
{
    if (!object.is_object())
        return std::nullopt;
    std::optional<qint64> id;
    try {
        id = PosJsonReader::tolerant(object).id(key);
    } catch (const PosJsonTypeError &) {
        return std::nullopt;
    }
    if (!id || *id <= 0)
        return std::nullopt;
    return id;
}

std::optional<qint64> settlementOrderIdOf(const std::optional<Json> &order)
{
    return order ? settlementIdIn(*order, "id") : std::nullopt;
}

// A settlement that names no order pays the order of the change right before it at its table:
// only the change next at the table is looked at, so a later party's settlement, behind an
// addition that opens another order, is left for that addition to bind.
void settlementBindNext(PosDatabaseConnection &c, qint64 deliveredSeq, const QString &table, qint64 orderId)
{
    static const QString settle = PosMutationType(PosMutationType::settleOrder).wireName();
    const std::optional<MutationQueueSql::NextAtTable> next = MutationQueueSql::selectNextOpenAt(c, table, deliveredSeq);
    if (!next || next->type != settle || next->tableKey != table)
        return;
    Json payload = PosJson::decode(next->payload);
    if (!PosSettlementOrder::namesNoOrder(payload))
        return;
    payload["order_id"] = orderId;
    // A failing write undoes only itself: the delivery it rides with stands, and a settlement
    // left unbound is set aside rather than sent.
    const std::exception_ptr failed = c.inSavepoint([&] {
        c.exec(QStringLiteral("UPDATE mutation_queue SET payload = ? WHERE id = ? AND seq = ?"),
               {QString::fromStdString(payload.dump()), next->id, next->seq});
    });
    if (!failed)
        return;
    try {
        std::rethrow_exception(failed);
    } catch (const std::exception &e) {
        qWarning() << "PosSettlementOrder: binding the settlement" << next->id << "failed:" << e.what();
    }
}

} // namespace

std::optional<qint64> PosSettlementOrder::of(const Json &payload)
{
    return settlementIdIn(payload, "order_id");
}

bool PosSettlementOrder::namesNoOrder(const Json &payload)
{
    if (!payload.is_object())
        return false;
    try {
        return PosJsonReader::tolerant(payload).id("order_id").value_or(0) == 0;
    } catch (const PosJsonTypeError &) {
        return false; // 5.5 names something, if not an order: it is not made to name another
    }
}

void PosSettlementOrder::bindAfter(PosDatabaseConnection &c, const QString &deliveredId, qint64 deliveredSeq,
                                   const PosLocalDatabase::SnapshotChange &left)
{
    const std::optional<qint64> own = settlementOrderIdOf(left.order);
    const std::optional<qint64> other = left.other ? settlementOrderIdOf(left.other->second) : std::nullopt;
    if (!own && !other)
        return;
    // Reads only: a failing one binds nothing, and the delivery it rides with stands.
    try {
        if (deliveredSeq <= 0) {
            const QList<QVariantMap> rows = c.select(QStringLiteral("SELECT seq FROM mutation_queue WHERE id = ?"), {deliveredId});
            if (rows.isEmpty())
                return;
            deliveredSeq = rows.first().value(QStringLiteral("seq")).toLongLong();
        }
        if (own)
            settlementBindNext(c, deliveredSeq, left.tableKey, *own);
        if (other)
            settlementBindNext(c, deliveredSeq, left.other->first, *other);
    } catch (const std::exception &e) {
        qWarning() << "PosSettlementOrder: the settlements behind a change of table" << left.tableKey << "were not read:" << e.what();
    }
}

#include "offline/pos_settlement_order.h"

#include "core/pos_json_decode.h"
#include "core/pos_json_reader.h"
#include "core/pos_json_type_error.h"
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

void settlementBindTable(PosDatabaseConnection &c, qint64 deliveredSeq, const QString &table, qint64 orderId)
{
    if (table.isEmpty())
        return;
    const QList<QVariantMap> rows = c.select(
        QStringLiteral("SELECT id, payload, seq FROM mutation_queue WHERE table_key = ? AND type = ? "
                       "AND status IN ('pending', 'syncing') AND seq > ?"),
        {table, PosMutationType(PosMutationType::settleOrder).wireName(), deliveredSeq});
    for (const QVariantMap &row : rows) {
        Json payload = PosJson::decode(row.value(QStringLiteral("payload")).toString());
        if (!PosSettlementOrder::namesNoOrder(payload))
            continue;
        payload["order_id"] = orderId;
        c.exec(QStringLiteral("UPDATE mutation_queue SET payload = ? WHERE id = ? AND seq = ?"),
               {QString::fromStdString(payload.dump()), row.value(QStringLiteral("id")), row.value(QStringLiteral("seq"))});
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
    // A failing write undoes only itself: the delivery it rides with stands, and a settlement
    // left unbound is set aside rather than sent.
    const std::exception_ptr failed = c.inSavepoint([&] {
        if (deliveredSeq <= 0) {
            const QList<QVariantMap> own = c.select(QStringLiteral("SELECT seq FROM mutation_queue WHERE id = ?"), {deliveredId});
            if (own.isEmpty())
                return;
            deliveredSeq = own.first().value(QStringLiteral("seq")).toLongLong();
        }
        if (const std::optional<qint64> id = settlementOrderIdOf(left.order))
            settlementBindTable(c, deliveredSeq, left.tableKey, *id);
        if (left.other)
            if (const std::optional<qint64> id = settlementOrderIdOf(left.other->second))
                settlementBindTable(c, deliveredSeq, left.other->first, *id);
    });
    if (!failed)
        return;
    try {
        std::rethrow_exception(failed);
    } catch (const std::exception &e) {
        qWarning() << "PosSettlementOrder: binding the settlements of table" << left.tableKey << "failed:" << e.what();
    }
}

#include "services/api/pos_mutation_replayer.h"

#include "core/pos_format_exception.h"
#include "services/api/kitchen_api.h"
#include "services/api/tables_api.h"

#include <cmath>
#include <optional>

namespace {

const Json &field(const Json &payload, const char *key)
{
    static const Json none;
    if (!payload.is_object())
        return none;
    const auto it = payload.find(key);
    return it == payload.end() ? none : *it;
}

// The value as text; a missing value gives "null", as the payload's JSON would.
QString text(const Json &payload, const char *key)
{
    return PosMutationRecord::jsonText(field(payload, key));
}

std::optional<QString> textOrNull(const Json &payload, const char *key)
{
    const Json &v = field(payload, key);
    if (v.is_null())
        return std::nullopt;
    return PosMutationRecord::jsonText(v);
}

std::optional<qint64> integerValue(const Json &v)
{
    if (v.is_number_integer())
        return v.get<qint64>();
    if (v.is_number()) {
        const double d = v.get<double>();
        if (std::isfinite(d))
            return qint64(std::trunc(d));
        return std::nullopt;
    }
    if (v.is_string()) {
        bool ok = false;
        const qint64 n = QString::fromStdString(v.get<std::string>()).trimmed().toLongLong(&ok);
        if (ok)
            return n;
    }
    return std::nullopt;
}

std::optional<qint64> integer(const Json &payload, const char *key)
{
    return integerValue(field(payload, key));
}

std::optional<double> real(const Json &payload, const char *key)
{
    const Json &v = field(payload, key);
    if (v.is_number()) {
        const double d = v.get<double>();
        if (std::isfinite(d))
            return d;
        return std::nullopt;
    }
    if (v.is_string()) {
        bool ok = false;
        const double d = QString::fromStdString(v.get<std::string>()).trimmed().toDouble(&ok);
        if (ok && std::isfinite(d))
            return d;
    }
    return std::nullopt;
}

Json itemObjects(const Json &payload)
{
    Json items = Json::array();
    const Json &v = field(payload, "items");
    if (!v.is_array())
        return items;
    for (const Json &item : v) {
        if (!item.is_object())
            throw PosFormatException("an added item is not an object");
        items.push_back(item);
    }
    return items;
}

QList<qint64> lineIds(const Json &payload)
{
    QList<qint64> ids;
    const Json &v = field(payload, "line_ids");
    if (!v.is_array())
        return ids;
    for (const Json &element : v) {
        const std::optional<qint64> id = integerValue(element);
        if (!id)
            throw PosFormatException("a transferred line id is not a number");
        ids.append(*id);
    }
    return ids;
}

} // namespace

PosMutationReplayer::PosMutationReplayer(std::shared_ptr<TablesApi> tables, std::shared_ptr<KitchenApi> kitchen)
    : m_tables(std::move(tables))
    , m_kitchen(std::move(kitchen))
{
}

QCoro::Task<Json> PosMutationReplayer::replay(PosMutationRecord record)
{
    // Copies keep the groups alive while the request runs.
    std::shared_ptr<TablesApi> tables = m_tables;
    std::shared_ptr<KitchenApi> kitchen = m_kitchen;
    const Json &p = record.payload();

    switch (record.type().value()) {
    case PosMutationType::createOrder:
        co_return (co_await tables->addTableItemsDirect(text(p, "table"), itemObjects(p), integer(p, "expected_state_version"),
                                                        integer(p, "order_id")))
            .toJson();
    case PosMutationType::updateOrder:
        if (p.is_object() && p.contains("order_item_id")) {
            const std::optional<qint64> line = integer(p, "order_item_id");
            if (!line)
                throw PosFormatException("a line edit without its line id");
            co_return (co_await tables->updateTableLineDirect(text(p, "table"), *line, integer(p, "expected_state_version"),
                                                              textOrNull(p, "notes"), real(p, "qty")))
                .toJson();
        } else {
            std::optional<QString> notes;
            if (p.is_object() && p.contains("notes"))
                notes = field(p, "notes").is_null() ? QString() : text(p, "notes");
            co_return (co_await tables->updateTableOrderDirect(text(p, "table"), integer(p, "guest_count"), integer(p, "order_id"),
                                                               notes))
                .toJson();
        }
    case PosMutationType::settleOrder: {
        TableSettleArgs a;
        a.tableKey = text(p, "table");
        a.orderId = integer(p, "order_id").value_or(0);
        a.notes = textOrNull(p, "notes").value_or(QString());
        a.settlementType = textOrNull(p, "settlement_type").value_or(QStringLiteral("cash"));
        a.debtAccountId = integer(p, "debt_account_id");
        a.settleCurrency = textOrNull(p, "settle_currency");
        a.paidIqd = real(p, "paid_iqd");
        a.paidUsd = real(p, "paid_usd");
        a.paidEur = real(p, "paid_eur");
        a.receivedIqd = real(p, "received_iqd");
        a.receivedUsd = real(p, "received_usd");
        a.receivedEur = real(p, "received_eur");
        a.receiptLang = textOrNull(p, "receipt_lang").value_or(QString());
        a.settlementId = textOrNull(p, "settlement_id").value_or(QString());
        a.registerId = integer(p, "pos_register_id");
        co_return (co_await tables->settleTableDirect(std::move(a))).toJson();
    }
    case PosMutationType::transferTable:
        co_return (co_await tables->transferTableLinesDirect(text(p, "from_table"), text(p, "to_table"), lineIds(p),
                                                             integer(p, "order_id")))
            .toJson();
    case PosMutationType::printJob:
        co_return (co_await kitchen->dispatchTableDirect(text(p, "table"))).toJson();
    }
    throw PosFormatException("unknown mutation kind");
}

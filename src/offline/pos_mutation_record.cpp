#include "offline/pos_mutation_record.h"

#include "core/pos_format_exception.h"
#include "core/pos_json_decode.h"
#include "core/pos_whole_number.h"
#include "observability/pos_local_timestamp.h"

#include <cmath>
#include <limits>

namespace {

Json objectOrEmpty(const Json &value)
{
    return value.is_object() ? value : Json::object();
}

QDateTime timeOrNow(const QString &text)
{
    // A time that does not parse becomes the moment of reading, so reading the same bad text twice
    // can give two different times.
    if (auto t = PosLocalTimestamp::parse(text))
        return *t;
    return QDateTime::currentDateTime();
}

int truncatedCount(double value)
{
    // NaN and infinity have no integer counterpart, so they are refused before the conversion to
    // int.
    if (!std::isfinite(value))
        throw PosFormatException("retry_count is not a finite number");
    return PosWholeNumber::truncatedClamped<int>(value);
}

} // namespace

// The queue place and the unknown kind's text are not parameters: they start as 0 and null, and
// fromRow and copyWith fill them in afterwards.
PosMutationRecord::PosMutationRecord(QString id, PosMutationType type, Json payload, QDateTime createdAt, int retryCount,
                                     PosMutationStatus status, std::optional<QString> lastError)
    : m_id(std::move(id))
    , m_type(type)
    , m_payload(objectOrEmpty(payload))
    , m_createdAt(std::move(createdAt))
    , m_retryCount(retryCount)
    , m_status(status)
    , m_lastError(std::move(lastError))
{
}

PosMutationRecord PosMutationRecord::create(QString id, PosMutationType type, Json payload, QDateTime createdAt,
                                            int retryCount, PosMutationStatus status, std::optional<QString> lastError)
{
    return PosMutationRecord(std::move(id), type, std::move(payload), std::move(createdAt), retryCount, status,
                             std::move(lastError));
}

QString PosMutationRecord::jsonText(const Json &value)
{
    // A string is taken without JSON quotes: "T1" gives T1, and the number 5 gives 5, so a table
    // key sent as 5 or "5" is the same text.
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

QString PosMutationRecord::tableOf(const Json &payload)
{
    if (!payload.is_object())
        return {};
    // A null entry is skipped, but a present empty string ends the search: {"table": null,
    // "from_table": 5} gives 5, while {"table": "", "from_table": 5} gives an empty key.
    for (const char *key : {"table", "from_table", "table_key"}) {
        const auto it = payload.find(key);
        if (it != payload.end() && !it->is_null())
            return jsonText(*it);
    }
    return {};
}

QSet<QString> PosMutationRecord::touchedTables(const Json &payload)
{
    QSet<QString> tables;
    const QString own = tableOf(payload);
    if (!own.isEmpty())
        tables.insert(own);
    // The contains() test must come first, since operator[] on a const object requires the key to
    // exist. {"from_table": "4", "to_table": 7} yields 4 and 7; equal source and target collapse
    // into one entry.
    if (payload.is_object() && payload.contains("to_table") && !payload["to_table"].is_null()) {
        const QString target = jsonText(payload["to_table"]);
        if (!target.isEmpty())
            tables.insert(target);
    }
    return tables;
}

PosMutationRecord PosMutationRecord::fromJson(const Json &json)
{
    // An absent key and an explicit null both come back as null, so the code below handles them
    // alike.
    const auto value = [&json](const char *key) -> Json {
        if (!json.is_object())
            return nullptr;
        const auto it = json.find(key);
        return it == json.end() ? Json(nullptr) : *it;
    };

    const QString typeText = jsonText(value("type"));
    const auto type = PosMutationType::parse(typeText);
    if (!type)
        throw PosFormatException("Unknown mutation type: " + typeText.toStdString());

    // Absent or null counts as 0. A quoted "3" or a boolean is not a JSON number and throws,
    // whereas fromRow lets QVariant convert whatever the column holds.
    const Json retry = value("retry_count");
    int retryCount = 0;
    if (retry.is_number_integer())
        retryCount = truncatedCount(double(retry.get<qint64>()));
    else if (retry.is_number())
        retryCount = truncatedCount(retry.get<double>());
    else if (!retry.is_null())
        throw PosFormatException("retry_count is not a number");

    const Json lastError = value("last_error");
    return PosMutationRecord(jsonText(value("id")), *type, objectOrEmpty(value("payload")),
                             timeOrNow(jsonText(value("timestamp"))), retryCount,
                             PosMutationStatus::parse(jsonText(value("status"))),
                             lastError.is_null() ? std::nullopt : std::optional<QString>(jsonText(lastError)));
}

PosMutationRecord PosMutationRecord::fromRow(const QVariantMap &row)
{
    Json payload = Json::object();
    const QVariant payloadValue = row.value(QStringLiteral("payload"));
    const QString payloadText = payloadValue.isNull() ? QStringLiteral("{}") : payloadValue.toString();
    payload = objectOrEmpty(PosJson::decode(payloadText));

    const QVariant retry = row.value(QStringLiteral("retry_count"));
    const QVariant lastError = row.value(QStringLiteral("last_error"));
    const QString kindText = row.value(QStringLiteral("type")).toString();
    // The constructor needs a type, so createOrder stands in for an unknown kind; m_unknownKind,
    // set below, is what marks the record as not that type.
    const std::optional<PosMutationType> kind = PosMutationType::parse(kindText);
    PosMutationRecord record(row.value(QStringLiteral("id")).toString(), kind.value_or(PosMutationType::createOrder),
                             std::move(payload), timeOrNow(row.value(QStringLiteral("created_at")).toString()),
                             retry.isNull() ? 0 : retry.toInt(),
                             PosMutationStatus::parse(row.value(QStringLiteral("status")).toString()),
                             lastError.isNull() ? std::nullopt : std::optional<QString>(lastError.toString()));
    record.m_queueSeq = row.value(QStringLiteral("seq")).toLongLong();
    if (!kind)
        record.m_unknownKind = kindText.isNull() ? QStringLiteral("") : kindText;
    return record;
}

PosMutationRecord PosMutationRecord::copyWith(const Changes &c) const
{
    // lastError is a nested optional: an unset outer one keeps the current error, and a set one
    // holding none clears it.
    PosMutationRecord record(c.id.value_or(m_id), c.type.value_or(m_type), c.payload.value_or(m_payload),
                             c.createdAt.value_or(m_createdAt), c.retryCount.value_or(m_retryCount),
                             c.status.value_or(m_status), c.lastError.value_or(m_lastError));
    record.m_queueSeq = m_queueSeq;
    if (!c.type)
        record.m_unknownKind = m_unknownKind;
    return record;
}

Json PosMutationRecord::toJson() const
{
    Json j{{"id", m_id.toStdString()},
           {"type", m_type.wireName().toStdString()},
           {"payload", m_payload},
           {"timestamp", PosLocalTimestamp::format(m_createdAt).toStdString()},
           {"retry_count", m_retryCount},
           {"status", m_status.wireName().toStdString()}};
    // Leaving the key out is enough, as fromJson reads an absent last_error as none.
    if (m_lastError)
        j["last_error"] = m_lastError->toStdString();
    return j;
}

QVariantMap PosMutationRecord::toRow() const
{
    // The queue place is not among the columns. A missing error becomes a null QVariant of string
    // type, which fromRow reads back as none, distinct from an empty error text.
    return {{QStringLiteral("id"), m_id},
            {QStringLiteral("type"), kindKnown() ? m_type.wireName() : m_unknownKind},
            {QStringLiteral("payload"), QString::fromStdString(m_payload.dump())},
            {QStringLiteral("created_at"), PosLocalTimestamp::format(m_createdAt)},
            {QStringLiteral("retry_count"), m_retryCount},
            {QStringLiteral("status"), m_status.wireName()},
            {QStringLiteral("last_error"), m_lastError ? QVariant(*m_lastError) : QVariant(QMetaType::fromType<QString>())}};
}

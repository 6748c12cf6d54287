#pragma once

#include "core/json.h"

#include <QDateTime>
#include <QString>

// One named event: what happened (type), to which entity (scope), and its details.
class PosEventRecord
{
public:
    PosEventRecord() = default;
    // A payload that is not an object (none given) is kept as an empty object.
    static PosEventRecord create(QString id, QString type, QString scope, QDateTime timestamp, Json payload);

    const QString &id() const { return m_id; }
    const QString &type() const { return m_type; }
    const QString &scope() const { return m_scope; }
    const QDateTime &timestamp() const { return m_timestamp; }
    const Json &payload() const { return m_payload; }

    // {"id", "type", "scope", "timestamp" (local ISO-8601), "payload"}.
    Json toJson() const;

private:
    QString m_id;
    QString m_type;
    QString m_scope;
    QDateTime m_timestamp;
    Json m_payload = Json::object();
};

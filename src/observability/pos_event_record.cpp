/*
 * Builds an event value from its parts and writes it as JSON, with the time as formatted text.
 */
#include "observability/pos_event_record.h"

#include "observability/pos_local_timestamp.h"

PosEventRecord PosEventRecord::create(QString id, QString type, QString scope, QDateTime timestamp, Json payload)
{
    PosEventRecord r;
    r.m_id = std::move(id);
    r.m_type = std::move(type);
    r.m_scope = std::move(scope);
    r.m_timestamp = std::move(timestamp);
    // A list such as [1] or a plain text is replaced by {}, so the payload written out by toJson
    // has the same kind for these events too.
    r.m_payload = payload.is_object() ? std::move(payload) : Json::object();
    return r;
}

Json PosEventRecord::toJson() const
{
    return Json{{"id", m_id.toStdString()},
                {"type", m_type.toStdString()},
                {"scope", m_scope.toStdString()},
                {"timestamp", PosLocalTimestamp::format(m_timestamp).toStdString()},
                {"payload", m_payload}};
}

#pragma once

#include "core/json.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

// Appends events to the table pos_events of the local database. The database sits in a higher
// layer, so it is handed in as a writer at start-up; without one, every append fails.
class PosEventStore
{
public:
    // One pos_events row, ready to insert.
    struct Row
    {
        QString id;        // a new UUID of the row (not the event's)
        QString type;
        QString scope;
        QString payload;   // JSON text, "{}" when the event has none
        QString createdAt; // local time stamp of writing
    };
    using Writer = std::function<QCoro::Task<void>(Row row)>;

    static PosEventStore &instance();

    void setWriter(Writer writer) { m_writer = std::move(writer); }
    bool hasWriter() const { return bool(m_writer); }

    // Inserts the row; fails with the database error, or when the payload cannot be written as JSON.
    QCoro::Task<void> append(QString type, QString scope, std::optional<Json> payload);

    // The row append() writes, without writing it.
    static Row makeRow(const QString &type, const QString &scope, const std::optional<Json> &payload);

private:
    Writer m_writer;
};

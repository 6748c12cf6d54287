#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Time stamps of the local database and the event log: local time in ISO-8601 extended form
// without a zone ("2025-03-01T09:15:02.417"). Rows are ordered and aged by comparing this text,
// so every writer must use the same form.
class PosLocalTimestamp
{
public:
    static QString format(const QDateTime &time);
    static QString now() { return format(QDateTime::currentDateTime()); }

    // Reads the ISO-8601 forms earlier versions wrote: date only, "T" or blank before the time,
    // optional seconds and fraction (any number of digits, kept to milliseconds), and an optional
    // "Z" or offset, which is turned into local time. None when the text is not such a time.
    static std::optional<QDateTime> parse(const QString &text);
};

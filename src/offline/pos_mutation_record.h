#pragma once

#include "core/json.h"
#include "core/pos_format_exception.h"
#include "offline/pos_mutation_status.h"
#include "offline/pos_mutation_type.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <optional>

// One queued table change: what to send again and how it stands. Immutable.
class PosMutationRecord
{
public:
    struct Changes
    {
        std::optional<QString> id = std::nullopt;
        std::optional<PosMutationType> type = std::nullopt;
        std::optional<Json> payload = std::nullopt;
        std::optional<QDateTime> createdAt = std::nullopt;
        std::optional<int> retryCount = std::nullopt;
        std::optional<PosMutationStatus> status = std::nullopt;
        std::optional<std::optional<QString>> lastError = std::nullopt;
    };

    // A new record; a payload that is not an object is kept as an empty object.
    static PosMutationRecord create(QString id, PosMutationType type, Json payload, QDateTime createdAt,
                                    int retryCount = 0, PosMutationStatus status = PosMutationStatus::pending,
                                    std::optional<QString> lastError = std::nullopt);

    // The legacy JSON form kept in the preferences by earlier versions. Fails with
    // PosFormatException on an unknown kind ("Unknown mutation type: …") or a retry count that is
    // not a number.
    static PosMutationRecord fromJson(const Json &json);
    // A mutation_queue row as column name -> value. Never fails: a kind this version does not know
    // (or none) is kept as it was written (kindKnown() false; type() then says create_order, but
    // such a change is never sent), a bad payload reads as {}, a bad time as now, an unknown
    // status as pending.
    static PosMutationRecord fromRow(const QVariantMap &row);

    // The table a payload belongs to: "table", else "from_table", else "table_key" (the first that
    // is present and not null), as text; empty when none.
    static QString tableOf(const Json &payload);
    // Every table a change touches: its own (tableOf) and the target of a transfer ("to_table").
    // Changes that share one of them must reach the server in the order they were made.
    static QSet<QString> touchedTables(const Json &payload);
    // A JSON value as text: a string as it is, anything else in its JSON form.
    static QString jsonText(const Json &value);

    const QString &id() const { return m_id; }
    PosMutationType type() const { return m_type; }
    bool kindKnown() const { return m_unknownKind.isNull(); }
    const Json &payload() const { return m_payload; }
    const QDateTime &createdAt() const { return m_createdAt; }
    int retryCount() const { return m_retryCount; }
    PosMutationStatus status() const { return m_status; }
    const std::optional<QString> &lastError() const { return m_lastError; }
    QString table() const { return tableOf(m_payload); }
    // Its place in the queue when it was read from it (the row's seq); 0 when it was not. A row
    // written again under the same id gets a new place, so the two versions are told apart.
    qint64 queueSeq() const { return m_queueSeq; }

    PosMutationRecord copyWith(const Changes &changes) const;

    // The legacy JSON form; "last_error" only when there is one.
    Json toJson() const;
    // The mutation_queue row as column name -> value.
    QVariantMap toRow() const;

private:
    PosMutationRecord(QString id, PosMutationType type, Json payload, QDateTime createdAt, int retryCount,
                      PosMutationStatus status, std::optional<QString> lastError);

    QString m_id;
    PosMutationType m_type;
    Json m_payload;
    QDateTime m_createdAt;
    int m_retryCount;
    PosMutationStatus m_status;
    std::optional<QString> m_lastError;
    qint64 m_queueSeq = 0;
    // The stored kind this version does not know, as written; null when it is known.
    QString m_unknownKind;
};

// A stored change this version cannot send as it was made: a kind it does not know, or an id that
// is not whole (line 1.5 is not line 1). It is never sent; it stays in the queue and the cashier
// is told.
class PosStoredChangeUnreadable : public PosFormatException
{
public:
    explicit PosStoredChangeUnreadable(const std::string &what)
        : PosFormatException("a stored change cannot be read: " + what)
    {
    }
};

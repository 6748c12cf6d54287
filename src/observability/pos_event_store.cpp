/*
 * Turns an event into a row with its own id and creation time and hands it to the writer. Without
 * a writer append fails, and that error, like one from building or writing the row, reaches
 * whoever awaits it.
 */
#include "observability/pos_event_store.h"

#include "core/pos_uuid.h"
#include "observability/pos_local_timestamp.h"

#include <stdexcept>

PosEventStore &PosEventStore::instance()
{
    static auto *store = new PosEventStore;
    return *store;
}

PosEventStore::Row PosEventStore::makeRow(const QString &type, const QString &scope, const std::optional<Json> &payload)
{
    Row row;
    row.id = generatePosUuid();
    row.type = type;
    row.scope = scope;
    // dump() throws for text that is not UTF-8; the caller reports that as a failed append.
    row.payload = payload && !payload->is_null() ? QString::fromStdString(payload->dump()) : QStringLiteral("{}");
    row.createdAt = PosLocalTimestamp::now();
    return row;
}

QCoro::Task<void> PosEventStore::append(QString type, QString scope, std::optional<Json> payload)
{
    if (!m_writer)
        throw std::runtime_error("the event log has no database");
    Row row = makeRow(type, scope, payload);
    // The copy lives in the coroutine, so the call stays valid if m_writer is replaced or the
    // store goes away while the write is pending.
    Writer writer = m_writer;
    co_await writer(std::move(row));
}

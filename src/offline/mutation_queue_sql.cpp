/*
 * Holds the SQL of the mutation queue: schema steps, inserting, claiming, finishing and reading
 * rows in queue order. A row enters as pending or already claimed, becomes syncing under the
 * connection id of its claimant, and leaves that state by release, by a final status or by
 * takeover from a claimant that is gone. The number seq gives the order and, together with the id,
 * tells one queued version of a mutation from a later one. The functions keep no state and work on
 * the connection they are given, so transactions are the caller's concern.
 */
#include "offline/mutation_queue_sql.h"

#include "offline/pos_database_connection.h"

#include <QHash>

#include <algorithm>
#include <limits>

namespace {

// Rows a sender may still have to send. The partial indexes below carry the same condition, so
// every query that names it reads only open rows, however many finished ones the table keeps; the
// queries name their index, so that the planner never walks every open row by status instead.
#define POS_QUEUE_OPEN "status IN ('pending', 'syncing')"

// Owner and table keys are left out, as records are built without them; selectClaimable() adds the
// owner itself.
const QString kQueueRowColumns = QStringLiteral("id, type, payload, created_at, retry_count, status, last_error, seq");

// A typed null, so that the column gets NULL and not empty text; the IS comparisons on owner and
// the IS NOT NULL index condition depend on that difference.
QVariant queueNullText()
{
    return QVariant(QMetaType::fromType<QString>());
}

// A row without a table stores NULL, which no "table_key = ?" matches, so such rows neither block
// others nor wait for them.
QVariant queueTextOrNull(const QString &text)
{
    return text.isEmpty() ? queueNullText() : QVariant(text);
}

// The table a row belongs to and the other one it touches (the target of a transfer).
std::pair<QString, QString> queueTablesOf(const Json &payload)
{
    const QString own = PosMutationRecord::tableOf(payload);
    // There is room for one other table: if several differ from the own one, the last stays. With
    // own "3" and touched tables "3" and "5", the result is {"3", "5"}.
    QString linked;
    for (const QString &t : PosMutationRecord::touchedTables(payload))
        if (t != own)
            linked = t;
    return {own, linked};
}

// The values are bound by position and must keep the order of kQueueInsertColumns, eleven on both
// sides.
QVariantList queueRowValues(const PosMutationRecord &record, qint64 seq, const std::optional<QString> &owner)
{
    const QVariantMap row = record.toRow();
    const auto [own, linked] = queueTablesOf(record.payload());
    // With an owner the row is born syncing, so there is no moment in which another sender could
    // find it pending and claim it.
    const bool claimed = owner.has_value();
    return {row.value(QStringLiteral("id")),
            row.value(QStringLiteral("type")),
            row.value(QStringLiteral("payload")),
            row.value(QStringLiteral("created_at")),
            row.value(QStringLiteral("retry_count")),
            claimed ? PosMutationStatus(PosMutationStatus::syncing).wireName() : row.value(QStringLiteral("status")),
            row.value(QStringLiteral("last_error")),
            seq,
            claimed ? QVariant(*owner) : queueNullText(),
            queueTextOrNull(own),
            queueTextOrNull(linked)};
}

const QString kQueueInsertColumns =
    QStringLiteral("INTO mutation_queue (id, type, payload, created_at, retry_count, status, last_error, seq, owner, table_key, "
                   "linked_table) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

// On an empty table MAX gives NULL, which reads as 0, so numbering starts at 1. The reading and
// the insert that uses it need to share one write transaction, or two writers could give out the
// same number.
qint64 queueNextSeq(PosDatabaseConnection &c)
{
    const QList<QVariantMap> rows = c.select(QStringLiteral("SELECT MAX(seq) AS last FROM mutation_queue"));
    return (rows.isEmpty() ? 0 : rows.first().value(QStringLiteral("last")).toLongLong()) + 1;
}

QList<PosMutationRecord> queueRecordsOf(const QList<QVariantMap> &rows)
{
    QList<PosMutationRecord> records;
    records.reserve(rows.size());
    for (const QVariantMap &row : rows)
        records.append(PosMutationRecord::fromRow(row));
    return records;
}

} // namespace

// Existing rows get NULL in the new columns, so backfillQueueColumns() has to follow before they
// can be read in order. The statements have no IF NOT EXISTS and fail on a second run. Index names
// matter: queries demand them with INDEXED BY, and SQLite raises an error when such an index is
// missing.
void MutationQueueSql::addQueueColumns(PosDatabaseConnection &c)
{
    c.execPlain(QStringLiteral("ALTER TABLE mutation_queue ADD COLUMN seq INTEGER"));
    c.execPlain(QStringLiteral("ALTER TABLE mutation_queue ADD COLUMN owner TEXT"));
    c.execPlain(QStringLiteral("ALTER TABLE mutation_queue ADD COLUMN table_key TEXT"));
    c.execPlain(QStringLiteral("ALTER TABLE mutation_queue ADD COLUMN linked_table TEXT"));
    c.execPlain(QStringLiteral("CREATE INDEX idx_mutation_queue_seq ON mutation_queue (seq)"));
    c.execPlain(QStringLiteral("CREATE INDEX idx_mutation_queue_open ON mutation_queue (seq) WHERE " POS_QUEUE_OPEN));
    c.execPlain(QStringLiteral("CREATE INDEX idx_mutation_queue_open_table ON mutation_queue (table_key, seq) WHERE " POS_QUEUE_OPEN));
    c.execPlain(
        QStringLiteral("CREATE INDEX idx_mutation_queue_open_linked ON mutation_queue (linked_table, seq) WHERE " POS_QUEUE_OPEN));
}

void MutationQueueSql::addRefusalNotices(PosDatabaseConnection &c)
{
    // A file that says it is older than its columns (written back by an older copy of the
    // program) keeps the column it has.
    const QList<QVariantMap> has =
        c.select(QStringLiteral("SELECT COUNT(*) AS n FROM pragma_table_info('mutation_queue') WHERE name = 'refusal_notice'"));
    if (has.isEmpty() || has.first().value(QStringLiteral("n")).toInt() == 0)
        c.execPlain(QStringLiteral("ALTER TABLE mutation_queue ADD COLUMN refusal_notice INTEGER NOT NULL DEFAULT 0"));
    // Repeatable on its own, whether or not the column was added just now. The index holds just
    // the rows with an open notice, so it stays small beside a long history.
    c.execPlain(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_mutation_queue_refusals ON mutation_queue (seq) WHERE refusal_notice = 1"));
}

// Replaces the index over linked tables by a narrower one that skips rows without a linked table.
// A query with "linked_table = ?" can still use it, because SQLite takes an equality as proof that
// the column is not NULL.
void MutationQueueSql::slimQueueIndexes(PosDatabaseConnection &c)
{
    // Dropping by name comes first, since CREATE INDEX under a name in use would fail.
    c.execPlain(QStringLiteral("DROP INDEX IF EXISTS idx_mutation_queue_status_created"));
    c.execPlain(QStringLiteral("DROP INDEX IF EXISTS idx_mutation_queue_open_linked"));
    c.execPlain(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_mutation_queue_synced ON mutation_queue (created_at) WHERE status = 'synced'"));
    c.execPlain(QStringLiteral("CREATE INDEX idx_mutation_queue_open_linked ON mutation_queue (linked_table, seq) WHERE " POS_QUEUE_OPEN
                               " AND linked_table IS NOT NULL"));
}

// A missing seq is the mark of a row from before the new columns; rows inserted here receive one
// at once.
bool MutationQueueSql::needsQueueBackfill(PosDatabaseConnection &c)
{
    const QList<QVariantMap> rows =
        c.select(QStringLiteral("SELECT EXISTS (SELECT 1 FROM mutation_queue WHERE seq IS NULL) AS missing"));
    return !rows.isEmpty() && rows.first().value(QStringLiteral("missing")).toBool();
}

void MutationQueueSql::backfillQueueColumns(PosDatabaseConnection &c)
{
    // Creation time gives the old order, and rowid settles rows with equal stamps.
    const QList<QVariantMap> rows =
        c.select(QStringLiteral("SELECT id, payload FROM mutation_queue WHERE seq IS NULL ORDER BY created_at ASC, rowid ASC"));
    // Numbers continue above the highest one present: with none given yet, three old rows become
    // 1, 2 and 3. After a partial run, only the rows still without a number are taken.
    qint64 seq = queueNextSeq(c);
    for (const QVariantMap &row : rows) {
        // A record made from the payload column alone is enough here, and it puts the stored text
        // through the same reading as everywhere else.
        const auto [own, linked] =
            queueTablesOf(PosMutationRecord::fromRow({{QStringLiteral("payload"), row.value(QStringLiteral("payload"))}}).payload());
        c.exec(QStringLiteral("UPDATE mutation_queue SET seq = ?, table_key = ?, linked_table = ? WHERE id = ?"),
               {seq++, queueTextOrNull(own), queueTextOrNull(linked), row.value(QStringLiteral("id"))});
    }
}

// When the id clashes with a stored row, REPLACE removes that row and the new one joins the end of
// the queue. Columns not listed fall back to their defaults, so an old refusal notice goes too.
// The returned seq is what later guards need to recognise this version of the row.
qint64 MutationQueueSql::insert(PosDatabaseConnection &c, const PosMutationRecord &record, const std::optional<QString> &owner)
{
    const qint64 seq = queueNextSeq(c);
    c.exec(QStringLiteral("INSERT OR REPLACE ") + kQueueInsertColumns, queueRowValues(record, seq, owner));
    return seq;
}

// On a clash the stored row stays as it is, with its place, status and payload. A new row always
// starts without an owner.
void MutationQueueSql::insertIfAbsent(PosDatabaseConnection &c, const PosMutationRecord &record)
{
    c.exec(QStringLiteral("INSERT OR IGNORE ") + kQueueInsertColumns, queueRowValues(record, queueNextSeq(c), std::nullopt));
}

// Tells whether an earlier open row touches one of the given tables, as its own or as its linked
// table. Rows being sent count as well as pending ones, since their change has not been confirmed
// yet.
bool MutationQueueSql::hasOpenRowBefore(PosDatabaseConnection &c, const QString &id, const QSet<QString> &tables)
{
    // One indexed look per table and column; the answer never depends on how long the queue is.
    static const QString sql = QStringLiteral(
        "SELECT EXISTS (SELECT 1 FROM mutation_queue INDEXED BY idx_mutation_queue_open_table WHERE table_key = ? AND " POS_QUEUE_OPEN
        " AND seq < ?) OR EXISTS (SELECT 1 FROM mutation_queue INDEXED BY idx_mutation_queue_open_linked WHERE linked_table = ? AND "
        POS_QUEUE_OPEN " AND seq < ?) AS behind");
    const QList<QVariantMap> own = c.select(QStringLiteral("SELECT seq FROM mutation_queue WHERE id = ?"), {id});
    // A row that is not in the queue has nothing ahead of it.
    if (own.isEmpty())
        return false;
    const QVariant seq = own.first().value(QStringLiteral("seq"));
    for (const QString &table : tables) {
        if (table.isEmpty())
            continue;
        // Table and seq are bound twice, once for each of the two index lookups.
        const QList<QVariantMap> rows = c.select(sql, {table, seq, table, seq});
        if (!rows.isEmpty() && rows.first().value(QStringLiteral("behind")).toBool())
            return true;
    }
    return false;
}

namespace {

// The payload without the mark a claim wrote (PosUnansweredChange::inFlight), as SQL: rows are
// put back by status alone, without reading their payloads. The quick test on the text spares the
// JSON functions on rows without such a mark. In flight is the boolean true alone, as the C++
// reader has it: any other mark is one to judge first, and stays.
const QString kPayloadOffClaim = QStringLiteral(
    "payload = CASE WHEN instr(payload, '\"in_flight\"') = 0 THEN payload "
    "WHEN NOT json_valid(payload) THEN payload "
    "WHEN json_type(payload, '$._sent_unanswered.in_flight') = 'true' THEN json_remove(payload, '$._sent_unanswered') "
    "ELSE payload END");

} // namespace

namespace {

// Whether a row that is not pending may be claimed all the same: a syncing row of this connection
// that it could not put back (with `takeOwnStrays`), or one of a claimant that is gone.
bool queueMayTakeOver(PosDatabaseConnection &c, const QString &status, const QString &owner, bool takeOwnStrays, bool *takenOver)
{
    if (status != QLatin1String("syncing"))
        return false;
    // Tested before the owner's liveness: this connection is alive itself, so the check below
    // would refuse its own stray.
    if (takeOwnStrays && owner == c.ownerId()) {
        if (takenOver)
            *takenOver = true;
        return true;
    }
    // Syncing for a claimant that is gone (a process that ended while sending, or a row claimed
    // before owners were recorded): it is free again. A live claimant, ourselves included, keeps it.
    if (c.isOwnerAlive(owner))
        return false;
    if (takenOver)
        *takenOver = true;
    return true;
}

} // namespace

// First of three steps for a caller that wants to see the payload before claiming: read here,
// judge with mayClaim(), write with setClaimed(). They belong in one transaction, as the last step
// relies on the row being unchanged. claim() is the shorter way when the payload plays no part.
std::optional<MutationQueueSql::ClaimableRow> MutationQueueSql::selectClaimable(PosDatabaseConnection &c, const QString &id)
{
    const QList<QVariantMap> rows =
        c.select(QStringLiteral("SELECT ") + kQueueRowColumns + QStringLiteral(", owner FROM mutation_queue WHERE id = ? LIMIT 1"), {id});
    if (rows.isEmpty())
        return std::nullopt;
    return ClaimableRow{PosMutationRecord::fromRow(rows.first()), rows.first().value(QStringLiteral("owner")).toString()};
}

bool MutationQueueSql::mayClaim(PosDatabaseConnection &c, const ClaimableRow &row, bool takeOwnStrays, std::optional<qint64> seq,
                                bool *takenOver)
{
    // Reset first, so that the early returns below do not leave an old value with the caller.
    if (takenOver)
        *takenOver = false;
    // An id queued again has a new seq; a claim meant for the earlier version must not take the
    // later one.
    if (seq && row.record.queueSeq() != *seq)
        return false;
    if (row.record.status() == PosMutationStatus::pending)
        return true;
    return queueMayTakeOver(c, row.record.status().wireName(), row.owner, takeOwnStrays, takenOver);
}

bool MutationQueueSql::setClaimed(PosDatabaseConnection &c, const ClaimableRow &row, const std::optional<Json> &payload)
{
    // Guarded by what was read: within the claim's transaction nothing else writes the row, so
    // this is the row mayClaim looked at.
    QString sql = QStringLiteral("UPDATE mutation_queue SET status = 'syncing', owner = ?");
    QVariantList values{c.ownerId()};
    if (payload) {
        sql += QStringLiteral(", payload = ?");
        values << QString::fromStdString(payload->dump());
    }
    // IS instead of "=", because a row without an owner holds NULL and "NULL = NULL" is not true
    // in SQL.
    sql += QStringLiteral(" WHERE id = ? AND seq = ? AND status = ? AND owner IS ?");
    values << row.record.id() << row.record.queueSeq() << row.record.status().wireName()
           << (row.owner.isNull() ? queueNullText() : QVariant(row.owner));
    return c.exec(sql, values) == 1;
}

// Tries the common case first, a single UPDATE that moves a pending row to syncing. Only when that
// changes nothing is the row read to see whether a syncing one may be taken over.
bool MutationQueueSql::claim(PosDatabaseConnection &c, const QString &id, bool takeOwnStrays, std::optional<qint64> seq,
                             bool *takenOver)
{
    if (takenOver)
        *takenOver = false;
    const QString me = c.ownerId();
    // Test and change are one statement, so of two processes claiming together only one changes a
    // row; the count of 1 names the winner.
    const bool taken = seq ? c.exec(QStringLiteral("UPDATE mutation_queue SET status = 'syncing', owner = ? WHERE id = ? AND "
                                                   "status = 'pending' AND seq = ?"),
                                    {me, id, *seq})
                                 == 1
                           : c.exec(QStringLiteral("UPDATE mutation_queue SET status = 'syncing', owner = ? WHERE id = ? AND "
                                                   "status = 'pending'"),
                                    {me, id})
                                 == 1;
    if (taken)
        return true;
    const QList<QVariantMap> rows = c.select(QStringLiteral("SELECT status, owner, seq FROM mutation_queue WHERE id = ?"), {id});
    if (rows.isEmpty() || rows.first().value(QStringLiteral("status")).toString() != QLatin1String("syncing"))
        return false;
    // The status alone is not enough: the syncing row found may be a later version than the one
    // asked for.
    if (seq && rows.first().value(QStringLiteral("seq")).toLongLong() != *seq)
        return false;
    const QVariant owner = rows.first().value(QStringLiteral("owner"));
    if (!queueMayTakeOver(c, QStringLiteral("syncing"), owner.toString(), takeOwnStrays, takenOver))
        return false;
    if (owner.toString() == me)
        return true; // a stray of ours: claimed already
    // Names the owner read above, so if another claimant took the row in between, nothing matches
    // and the claim fails.
    const bool takenFromGone = c.exec(QStringLiteral("UPDATE mutation_queue SET owner = ? WHERE id = ? AND status = 'syncing' AND owner IS ?"),
                                      {me, id, owner})
        == 1;
    // queueMayTakeOver() has set the flag on permission alone; it must now say whether the
    // takeover really happened.
    if (takenOver)
        *takenOver = takenFromGone;
    return takenFromGone;
}

// Unconditional: it changes the row in any status and under any owner. A sender holding a claim
// uses setClaimedPayload() instead.
void MutationQueueSql::setPayload(PosDatabaseConnection &c, const QString &id, const Json &payload)
{
    c.exec(QStringLiteral("UPDATE mutation_queue SET payload = ? WHERE id = ?"), {QString::fromStdString(payload.dump()), id});
}

// False means that the claim is no longer this connection's for that version: the row was
// released, finished, queued again or taken over, and the payload was left alone.
bool MutationQueueSql::setClaimedPayload(PosDatabaseConnection &c, const QString &id, qint64 seq, const Json &payload)
{
    return c.exec(QStringLiteral("UPDATE mutation_queue SET payload = ? WHERE id = ? AND seq = ? AND status = 'syncing' AND owner = ?"),
                  {QString::fromStdString(payload.dump()), id, seq, c.ownerId()})
        == 1;
}

// Puts rows back for another attempt without counting a failure. Ids held by another connection or
// no longer syncing are passed over, so a stale list does no damage to their claims.
void MutationQueueSql::release(PosDatabaseConnection &c, const QStringList &ids)
{
    for (const QString &id : ids)
        c.exec(QStringLiteral("UPDATE mutation_queue SET status = 'pending', owner = NULL, ") + kPayloadOffClaim
                   + QStringLiteral(" WHERE id = ? AND status = 'syncing' AND owner = ?"),
               {id, c.ownerId()});
}

// Assembles one UPDATE from optional parts and returns how many rows it changed. Each part appends
// its values right after its text, as the placeholders are filled by position. For pending with
// error "x", RefusalNotice::keep and sentSeq 7, the values are "pending", "x", the id, 7 and the
// own connection id.
int MutationQueueSql::setStatus(PosDatabaseConnection &c, const QString &id, PosMutationStatus status, bool countFailure,
                                const std::optional<QString> &lastError, std::optional<qint64> sentSeq, RefusalNotice notice,
                                const std::optional<Json> &payload)
{
    // The statement below clears the owner, so a syncing row written here would look like one
    // whose claimant is gone.
    if (status == PosMutationStatus::syncing)
        throw std::invalid_argument("a mutation becomes syncing only by being claimed");
    QString sql = QStringLiteral("UPDATE mutation_queue SET status = ?, owner = NULL");
    QVariantList values{status.wireName()};
    if (countFailure)
        sql += QStringLiteral(", retry_count = COALESCE(retry_count, 0) + 1");
    if (lastError) {
        sql += QStringLiteral(", last_error = ?");
        values << *lastError;
    }
    switch (notice) {
    case RefusalNotice::keep:
        sql += QStringLiteral(", refusal_notice = 1");
        break;
    // Raises the notice again only for a new reason. After two failures with "closed", another
    // "closed" leaves the flag as it is, even if it was dismissed, while "not found" sets it to 1.
    // A row without earlier failures always gets it.
    case RefusalNotice::keepNewWords:
        // The columns on the right are read as they were before this update.
        sql += QStringLiteral(", refusal_notice = CASE WHEN COALESCE(retry_count, 0) > 0 AND last_error IS ? THEN refusal_notice ELSE 1 END");
        values << (lastError ? QVariant(*lastError) : queueNullText());
        break;
    case RefusalNotice::none:
        // Success makes an old refusal pointless; with other statuses the flag keeps its value.
        if (status == PosMutationStatus::synced)
            sql += QStringLiteral(", refusal_notice = 0");
        break;
    }
    // A given payload replaces the stored one whole. Without one, a return to pending takes the
    // in-flight mark off, and other statuses leave the payload untouched.
    if (payload) {
        sql += QStringLiteral(", payload = ?");
        values << QString::fromStdString(payload->dump());
    } else if (status == PosMutationStatus::pending) {
        sql += QStringLiteral(", ") + kPayloadOffClaim;
    }
    sql += QStringLiteral(" WHERE id = ?");
    values << id;
    // Ties the outcome to the version that was sent and to the claim it was sent under. If either
    // has changed, the update matches nothing and 0 is returned.
    if (sentSeq) {
        sql += QStringLiteral(" AND seq = ? AND status = 'syncing' AND owner = ?");
        values << *sentSeq << c.ownerId();
    }
    return c.exec(sql, values);
}

std::optional<PosMutationRecord> MutationQueueSql::select(PosDatabaseConnection &c, const QString &id)
{
    const QList<QVariantMap> rows =
        c.select(QStringLiteral("SELECT ") + kQueueRowColumns + QStringLiteral(" FROM mutation_queue WHERE id = ? LIMIT 1"), {id});
    if (rows.isEmpty())
        return std::nullopt;
    return PosMutationRecord::fromRow(rows.first());
}

// Includes rows that other connections are sending; selectSendable() is the one that leaves those
// out.
QList<PosMutationRecord> MutationQueueSql::selectOpen(PosDatabaseConnection &c, int limit)
{
    return queueRecordsOf(c.select(QStringLiteral("SELECT ") + kQueueRowColumns
                                       + QStringLiteral(" FROM mutation_queue INDEXED BY idx_mutation_queue_open WHERE " POS_QUEUE_OPEN
                                                        " ORDER BY seq ASC LIMIT ?"),
                                   {limit}));
}

// Collects up to limit rows that can go out without overtaking an earlier one at the same table.
// Tables of returned rows are not held back, so several rows of one table may appear, in queue
// order, and must be sent in that order.
QList<MutationQueueSql::OpenHead> MutationQueueSql::selectSendable(PosDatabaseConnection &c, int limit, const QSet<QString> &busy,
                                                                   const QSet<QString> &waiting)
{
    // Walked page by page in queue order: the rows held elsewhere, and the ones behind them, are
    // skipped, so the rows beyond them are found however many there are.
    static const QString sql = QStringLiteral(
        "SELECT id, status, owner, table_key, linked_table, seq FROM mutation_queue INDEXED BY idx_mutation_queue_open WHERE "
        POS_QUEUE_OPEN " AND seq > ? ORDER BY seq ASC LIMIT ?");
    // The first page is what a pass takes when nothing is held; further pages are larger.
    int page = std::max(limit, 1);
    const QString me = c.ownerId();
    QList<OpenHead> sendable;
    // Grows during the walk: besides the tables the caller already waits for, it gathers those of
    // skipped rows.
    QSet<QString> held = waiting;
    // Remembers the liveness of an owner, so that many rows of one claimant cost a single check.
    QHash<QString, bool> ownerAlive;
    // Lies below the stored numbers, so the first page starts at the head of the queue.
    qint64 after = std::numeric_limits<qint64>::min();
    while (sendable.size() < limit) {
        // By position: id, status, owner, table_key, linked_table, seq.
        const QList<QVariantList> rows = c.selectValues(sql, {after, page});
        for (const QVariantList &row : rows) {
            // Moves on for skipped rows too; otherwise a page full of held rows would be read
            // again without end.
            after = row.at(5).toLongLong();
            OpenHead head;
            head.id = row.at(0).toString();
            head.seq = after;
            for (int column : {3, 4}) {
                const QString table = row.at(column).toString();
                if (!table.isEmpty())
                    head.tables.insert(table);
            }
            bool taken = busy.contains(head.id);
            const QString owner = row.at(2).toString();
            // A syncing row of this connection that is not in busy is a stray and may be sent; one
            // of a claimant that is gone is free as well.
            if (!taken && row.at(1).toString() == QLatin1String("syncing") && owner != me) {
                auto alive = ownerAlive.find(owner);
                if (alive == ownerAlive.end())
                    alive = ownerAlive.insert(owner, c.isOwnerAlive(owner));
                taken = *alive;
            }
            // Blocking spreads along the queue. If row 1 is held at table 3, row 2 touching 3 and
            // 5 is skipped and holds 5 as well, so row 3 at 5 waits, while row 4 at 9 goes out.
            // Rows without a table neither wait nor block.
            if (taken || head.tables.intersects(held)) {
                held.unite(head.tables);
                continue;
            }
            sendable.append(std::move(head));
            if (sendable.size() >= limit)
                break;
        }
        // A page that is not full was the last one.
        if (rows.size() < page)
            break;
        // With a limit of 10 the pages are 10, 200, 200 and so on, which keeps the number of
        // queries low behind a long blocked stretch.
        page = std::max(page, 200);
    }
    return sendable;
}

QList<PosMutationRecord> MutationQueueSql::selectAll(PosDatabaseConnection &c)
{
    return queueRecordsOf(c.select(QStringLiteral("SELECT ") + kQueueRowColumns + QStringLiteral(" FROM mutation_queue ORDER BY seq ASC")));
}

// The work follows the number of different tables, not of rows. Keys come in text order: "12",
// "3", "5", and then a NULL that ends the recursion. Linked tables are not reported, just the own
// table of open rows.
QSet<QString> MutationQueueSql::selectOpenTables(PosDatabaseConnection &c)
{
    // A skip over the index: each step seeks the next table above the last one found.
    static const QString sql = QStringLiteral(
        "WITH RECURSIVE open_tables(key) AS ("
        " SELECT (SELECT MIN(table_key) FROM mutation_queue INDEXED BY idx_mutation_queue_open_table WHERE " POS_QUEUE_OPEN
        " AND table_key IS NOT NULL)"
        " UNION ALL"
        " SELECT (SELECT MIN(table_key) FROM mutation_queue INDEXED BY idx_mutation_queue_open_table WHERE " POS_QUEUE_OPEN
        " AND table_key > open_tables.key)"
        " FROM open_tables WHERE open_tables.key IS NOT NULL)"
        " SELECT key FROM open_tables WHERE key IS NOT NULL");
    QSet<QString> tables;
    for (const QVariantMap &row : c.select(sql))
        tables.insert(row.value(QStringLiteral("key")).toString());
    return tables;
}

// The row itself counts while it is open. An unknown id or a row without a table makes the inner
// select NULL, which equals nothing, so the answer is false.
bool MutationQueueSql::hasOpenRowsAtTableOf(PosDatabaseConnection &c, const QString &id)
{
    static const QString sql = QStringLiteral(
        "SELECT EXISTS (SELECT 1 FROM mutation_queue INDEXED BY idx_mutation_queue_open_table WHERE table_key = "
        "(SELECT table_key FROM mutation_queue WHERE id = ?) AND " POS_QUEUE_OPEN ") AS open");
    const QList<QVariantMap> rows = c.select(sql, {id});
    return !rows.isEmpty() && rows.first().value(QStringLiteral("open")).toBool();
}

// Finds the nearest open row after seq that touches the table. If its own next row is 14 and a
// transfer into it is 11, the result is 11; a side without rows gives NULL, which the outer MIN
// ignores.
std::optional<MutationQueueSql::NextAtTable> MutationQueueSql::selectNextOpenAt(PosDatabaseConnection &c, const QString &table,
                                                                                qint64 seq)
{
    // One index step on each side of a table: its own rows and the transfers into it.
    static const QString sql = QStringLiteral(
        "SELECT id, seq, type, table_key, CASE WHEN type = 'settle_order' THEN payload END AS payload FROM mutation_queue "
        "WHERE seq = (SELECT MIN(s) FROM ("
        "SELECT MIN(seq) AS s FROM mutation_queue INDEXED BY idx_mutation_queue_open_table WHERE table_key = ? AND " POS_QUEUE_OPEN
        " AND seq > ?"
        " UNION ALL SELECT MIN(seq) FROM mutation_queue INDEXED BY idx_mutation_queue_open_linked WHERE linked_table = ? AND "
        POS_QUEUE_OPEN " AND linked_table IS NOT NULL AND seq > ?)) LIMIT 1");
    if (table.isEmpty())
        return std::nullopt;
    const QList<QVariantMap> rows = c.select(sql, {table, seq, table, seq});
    // With nothing on either side the MIN is NULL, and "seq = NULL" matches no row.
    if (rows.isEmpty())
        return std::nullopt;
    const QVariantMap &row = rows.first();
    NextAtTable next;
    next.id = row.value(QStringLiteral("id")).toString();
    next.seq = row.value(QStringLiteral("seq")).toLongLong();
    next.type = row.value(QStringLiteral("type")).toString();
    // Differs from the table asked for when the row is a transfer into it.
    next.tableKey = row.value(QStringLiteral("table_key")).toString();
    // Filled for settle_order alone; for other types the query gives NULL, so this text is empty.
    next.payload = row.value(QStringLiteral("payload")).toString();
    return next;
}

// The cutoff is compared as text with created_at and has to be in the same time stamp form. Rows
// whose refusal notice is still open are kept, however old they are.
void MutationQueueSql::deleteSyncedBefore(PosDatabaseConnection &c, const QString &cutoff)
{
    // The status written out, so that the partial index of synced rows serves the query.
    c.exec(QStringLiteral("DELETE FROM mutation_queue INDEXED BY idx_mutation_queue_synced WHERE status = 'synced' AND created_at < ? "
                          "AND refusal_notice = 0"),
           {cutoff});
}

// Status plays no part: a refused row stays listed until its notice is cleared. The condition
// repeats that of the partial index, without which SQLite could not use it.
QList<PosMutationRecord> MutationQueueSql::selectRefusals(PosDatabaseConnection &c)
{
    return queueRecordsOf(c.select(QStringLiteral("SELECT ") + kQueueRowColumns
                                   + QStringLiteral(" FROM mutation_queue INDEXED BY idx_mutation_queue_refusals WHERE refusal_notice = 1"
                                                    " ORDER BY seq ASC")));
}

// The seq limits closing to the version that was shown; a notice on a row queued again under the
// same id stays open.
void MutationQueueSql::closeRefusals(PosDatabaseConnection &c, const QList<std::pair<QString, qint64>> &rows)
{
    for (const auto &[id, seq] : rows)
        c.exec(QStringLiteral("UPDATE mutation_queue SET refusal_notice = 0 WHERE id = ? AND seq = ? AND refusal_notice = 1"), {id, seq});
}

#undef POS_QUEUE_OPEN

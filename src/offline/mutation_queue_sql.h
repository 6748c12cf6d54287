#pragma once

#include "offline/pos_mutation_record.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class PosDatabaseConnection;

// The SQL of the table mutation_queue, run on the database's worker thread inside the caller's
// transaction where one is open. Only MutationQueueStore and the local database's schema steps
// and legacy import use it.
//
// Besides the columns of a record, a row keeps what orders and holds it back, so that no query
// has to decode payloads: its place in the queue (seq, given at each write, never reused while
// the row exists), the table it belongs to (table_key) and the table a transfer links it to
// (linked_table); and the claimant sending it (owner, while it is "syncing").
namespace MutationQueueSql {

// Schema version 4: the columns and indexes above. Run on a file of version 3.
void addQueueColumns(PosDatabaseConnection &c);
// Schema version 6: the indexes a synced commit keeps up to date are only those a query needs.
// The old (status, created_at) index, which every claim and every mark rewrote twice, gives way to
// one of synced rows by age (the clean-up's only use of it), and the index of linked tables
// keeps only rows that have one (transfers). Run on a file of version 5.
void slimQueueIndexes(PosDatabaseConnection &c);
// Schema version 7: the refusal a cashier must still be told of (refusal_notice 1 on a change
// the server refused, whether it is sent again or not), with an index of those rows. Run on a
// file of version 6.
void addRefusalNotices(PosDatabaseConnection &c);
// Fills the new columns of rows written before them, in the order those rows were queued then
// (time stamp, then writing order).
void backfillQueueColumns(PosDatabaseConnection &c);
// Whether any row still lacks them (a read only).
bool needsQueueBackfill(PosDatabaseConnection &c);

// Inserts the row at the end of the queue, replacing a row of the same id; `owner` claims it.
// Gives the row's seq.
qint64 insert(PosDatabaseConnection &c, const PosMutationRecord &record, const std::optional<QString> &owner = std::nullopt);
// Inserts the row unless its id is queued already.
void insertIfAbsent(PosDatabaseConnection &c, const PosMutationRecord &record);
// True when a pending or syncing row queued before `id` touches one of `tables`.
bool hasOpenRowBefore(PosDatabaseConnection &c, const QString &id, const QSet<QString> &tables);

// Claims the row for this connection's owner: a pending row, or a syncing row whose claimant is
// gone. True when it is ours afterwards and was not before. With `takeOwnStrays`, a row this
// connection claimed and then failed to put back counts as free too: only a caller that knows
// nothing of this process is sending it may say so (the sync worker, which leaves out the rows of
// the in-flight set).
//
// With `seq`, only that version of the row is claimed: a row written again since (which moved to
// the end of the queue) is left for a later pass, so it cannot overtake what was queued before it.
// `takenOver` tells whether the row was "syncing" for a sender that is gone (or one of this
// connection's strays) rather than pending.
bool claim(PosDatabaseConnection &c, const QString &id, bool takeOwnStrays = false, std::optional<qint64> seq = std::nullopt,
           bool *takenOver = nullptr);
// A row as a claim finds it, read before it is claimed (in the claim's transaction): its record
// and its claimant.
struct ClaimableRow
{
    PosMutationRecord record;
    QString owner;
};
std::optional<ClaimableRow> selectClaimable(PosDatabaseConnection &c, const QString &id);
// Whether this connection may claim the row as claim() would (`seq`, `takeOwnStrays` and
// `takenOver` as there); nothing is written.
bool mayClaim(PosDatabaseConnection &c, const ClaimableRow &row, bool takeOwnStrays, std::optional<qint64> seq, bool *takenOver);
// Claims a row mayClaim allowed, as it was read (its version and claimant), with `payload` (the
// mark its send is judged by) when given, in one statement. True when it was written.
bool setClaimed(PosDatabaseConnection &c, const ClaimableRow &row, const std::optional<Json> &payload);
// The payload of a claimed row (the mark its send is judged by).
void setPayload(PosDatabaseConnection &c, const QString &id, const Json &payload);
// The same, only while the version `seq` is claimed by this connection; false when it is not.
bool setClaimedPayload(PosDatabaseConnection &c, const QString &id, qint64 seq, const Json &payload);
// Puts syncing rows of this connection back to pending, as they were (no count, no error), but
// without the mark their claim wrote: they did not go out.
void release(PosDatabaseConnection &c, const QStringList &ids);
// What a status change does to the refusal the cashier is told of.
enum class RefusalNotice {
    // None is kept; a change that reached the server ("synced") leaves none to tell.
    none,
    // The refusal is kept (refusal_notice 1).
    keep,
    // A refusal of a change that is tried again: kept, unless the cashier has read one with the
    // same words already.
    keepNewWords,
};

// A status other than "syncing"; the claim ends with it. `countFailure` raises the retry count.
// A row back to "pending" without a new `payload` loses the mark its claim wrote: the server's
// answer (or its absence before the change went out) settled that send.
// With `sentSeq`, only the version of the row that a sender of this connection claimed and sent
// changes (that seq, still syncing for this owner): a row written again under the same id
// meanwhile is a change still to be sent. Gives the number of rows changed.
// With `payload`, the row's payload becomes it (its place in the queue stays).
int setStatus(PosDatabaseConnection &c, const QString &id, PosMutationStatus status, bool countFailure = false,
              const std::optional<QString> &lastError = std::nullopt, std::optional<qint64> sentSeq = std::nullopt,
              RefusalNotice notice = RefusalNotice::none, const std::optional<Json> &payload = std::nullopt);

std::optional<PosMutationRecord> select(PosDatabaseConnection &c, const QString &id);
// Pending and syncing rows in queue order, the first `limit` of them (all when negative).
QList<PosMutationRecord> selectOpen(PosDatabaseConnection &c, int limit = -1);
QList<PosMutationRecord> selectAll(PosDatabaseConnection &c);
// An open row as a sender chooses it: its id and tables, read from the columns (no payload is
// decoded).
struct OpenHead
{
    QString id;
    QSet<QString> tables;
    qint64 seq = 0;
};
// The open rows a sender of this connection may send now, in queue order, the first `limit` of
// them: a row claimed by a live sender of another connection, or one of `busy` (the rows some
// part of this process is sending), is left out, and so is every row behind it of a table it
// touches. So is every row of a table of `waiting` (tables the sender holds back itself), and
// every row behind one. Every other table's head is in, however many rows are held before it.
QList<OpenHead> selectSendable(PosDatabaseConnection &c, int limit, const QSet<QString> &busy, const QSet<QString> &waiting = {});
// The tables of the pending and syncing rows, one index step per table.
QSet<QString> selectOpenTables(PosDatabaseConnection &c);
// Whether a pending or syncing row belongs to the table of the row `id` (one index step).
bool hasOpenRowsAtTableOf(PosDatabaseConnection &c, const QString &id);
// The first pending or syncing row after `seq` that touches `table` (its own or a transfer's
// other table): what comes next at that table. None when nothing does.
struct NextAtTable
{
    QString id;
    qint64 seq = 0;
    QString type;     // its wire name, as stored
    QString tableKey; // the row's own table
    QString payload;  // as stored (JSON text); only a settlement's is read
};
std::optional<NextAtTable> selectNextOpenAt(PosDatabaseConnection &c, const QString &table, qint64 seq);
// Deletes synced rows written before the cut-off time stamp, but none whose refusal the cashier
// has still to be told of.
void deleteSyncedBefore(PosDatabaseConnection &c, const QString &cutoff);
// The rows whose refusal the cashier has still to be told of, in queue order.
QList<PosMutationRecord> selectRefusals(PosDatabaseConnection &c);
// The cashier has read these refusals: each row's notice ends, only while it is the version
// (id and seq) that was shown.
void closeRefusals(PosDatabaseConnection &c, const QList<std::pair<QString, qint64>> &rows);

} // namespace MutationQueueSql

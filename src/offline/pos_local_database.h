#pragma once

#include "core/json.h"
#include "observability/pos_event_store.h"
#include "offline/pos_database_worker.h"
#include "offline/pos_mutation_record.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class PosPreferences;

// The terminal's one SQLite database, "velmora_pos_local.db": the write-ahead mutation queue (its
// SQL is MutationQueueStore's), the replay conflict log, the print-job recovery rows, the local
// order snapshots and the event log. The main window and the print agent open the same file.
//
// The connection lives on a worker thread of its own; calls are queued to it in order and each
// returns a task, so the UI thread never waits on the disk. A batch is one transaction. The file
// is opened at first use and the handle kept; a failed open is tried again at the next call.
class PosLocalDatabase : public QObject
{
    Q_OBJECT

public:
    static inline const QString fileName = QStringLiteral("velmora_pos_local.db");
    // The print queue's cursor of the restaurant it was last saved for (read by earlier versions
    // too), that restaurant's id, and each restaurant's own cursor under the prefix and its id.
    static inline const QString lastPollIdKey = QStringLiteral("pos_print_last_poll_id");
    static inline const QString lastPollRestaurantKey = QStringLiteral("pos_print_last_poll_restaurant");
    static inline const QString restaurantLastPollIdPrefix = QStringLiteral("pos_print_last_poll_id_");
    static inline const QString legacyQueueKey = QStringLiteral("velmora_pos_mutation_queue_v1");
    // The event logged once when changes of that queue do not read: they stay in the preference,
    // each told by a failed row of its own in the queue.
    static inline const QString legacyQueueUnreadEvent = QStringLiteral("legacy_queue_unreadable");
    // 4: the queue keeps its order, tables and claimant in columns.
    // 5: a print job's row names the claimant printing it.
    // 6: the queue keeps only the indexes its queries use (fewer pages per synced commit).
    // 7: a refused change keeps a notice until the cashier has read it.
    static constexpr int schemaVersion = 7;

    explicit PosLocalDatabase(QString filePath, QObject *parent = nullptr);
    ~PosLocalDatabase() override;

    // The process-wide database in the per-user application-data folder.
    static PosLocalDatabase &instance();
    static QString defaultFilePath();

    QString filePath() const { return m_path; }
    // Preferences used for the last poll id and the legacy queue; the process-wide store when null.
    void setPreferences(PosPreferences *prefs) { m_prefs = prefs; }
    // How long a statement waits for the other process's write lock before it fails; 5 s unless
    // set (tests shorten it).
    void setBusyTimeout(std::chrono::milliseconds timeout);
    // The clock of every time stamp written (and of the purge cut-off).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // Opens the file at first use: the schema created or upgraded, then the legacy queue
    // imported, before any other call runs. Concurrent first uses share one open. Of the legacy
    // queue, each change that reads is imported (never over a row already queued) and leaves the
    // preference; one that does not read stays there, and is told once: a failed row in the queue
    // with the unreadable note, which the cashier is shown, and one event in the event log.
    QCoro::Task<void> database();

    // The snapshot a delivered change leaves: the answer's order, or none (deleted).
    struct SnapshotChange
    {
        QString tableKey;
        std::optional<Json> order; // none: the snapshot is deleted
        // The open order of another table the change reached (a transfer's destination), written
        // as that table's snapshot too.
        std::optional<std::pair<QString, Json>> other = std::nullopt;
        // Another table the change reached whose answered order is not kept (finished, or it does not
        // read): its snapshot is deleted.
        QString otherDropped = QString();
    };
    // Writes it inside the caller's transaction, in a savepoint: a failing write is logged and
    // undone alone, the rest of the transaction goes on.
    static void writeSnapshot(PosDatabaseConnection &c, const SnapshotChange &change, const QString &now);
    // The table's snapshot as loadOrderSnapshot reads it, inside the caller's transaction.
    static std::optional<Json> readSnapshot(PosDatabaseConnection &c, const QString &tableKey);
    // The stored object as it is, before the id and quantity rules are checked: for a reader that
    // reads it by those rules itself.
    static std::optional<Json> readSnapshotUnchecked(PosDatabaseConnection &c, const QString &tableKey);

    // What a change not yet known to the server does to its table's snapshot, applied in the
    // commit that queues the change: the change and its snapshot are kept together or not at all.
    // `apply` turns the stored order (none when there is none) into the changed one; the changed
    // order is stored, or the snapshot deleted when `keep` is false (a settlement).
    struct SnapshotPatch
    {
        QString tableKey;
        std::function<Json(const std::optional<Json> &stored)> apply;
        bool keep = true;
    };
    struct SnapshotPatched
    {
        std::optional<Json> before; // the snapshot the patch found
        Json order;                 // the changed order
        bool written = true;        // false: the snapshot table failed, and was left as it was
    };
    // Inside the caller's transaction; a snapshot table that cannot be read or written is logged
    // and left, in a savepoint, as writeSnapshot does.
    static SnapshotPatched patchSnapshot(PosDatabaseConnection &c, const SnapshotPatch &patch, const QString &now);
    // Puts back the snapshot a patch found (the server refused the change), unless the snapshot
    // changed since the patch; in a savepoint, as writeSnapshot.
    static void undoSnapshotPatch(PosDatabaseConnection &c, const SnapshotPatch &patch, const SnapshotPatched &patched,
                                  const QString &now);

    // Deletes events beyond the newest eventLogLimit (rows, so that the file stays bounded however
    // busy the terminal is). Runs after every open too. Deletes in batches of eventTrimBatch rows,
    // each its own transaction followed by a pause, so that no other writer waits for more than
    // one batch. One trim at a time per file: false, without trimming, while another one runs
    // (in this process or the other).
    static constexpr int eventLogLimit = 20000;
    static constexpr int eventTrimBatch = 1000;
    static constexpr std::chrono::milliseconds eventTrimPause{10};
    QCoro::Task<bool> trimEventLog();

    // --- conflict_log
    QCoro::Task<void> logConflict(QString detail, QString mutationId, QString mutationType, QString rule);

    // --- local_order_snapshots
    QCoro::Task<void> upsertOrderSnapshot(QString tableKey, Json order);
    // The order object; none when there is no row, its text is not a JSON object, or an id or a
    // quantity in it does not read by the one rules (PosMapperSupport::checkHoldableOrder).
    QCoro::Task<std::optional<Json>> loadOrderSnapshot(QString tableKey);
    QCoro::Task<void> deleteOrderSnapshot(QString tableKey);
    // The smallest line id found in any stored snapshot (0 when there is none): optimistic line
    // ids are negative and must not collide with those a previous run left behind.
    QCoro::Task<qint64> loadSmallestSnapshotLineId();

    // --- print_job_recovery
    // A job taken for printing is marked as this connection's until it is acknowledged or its
    // failure recorded; the mark lapses when the connection's process ends.
    enum class PrintJobTake {
        taken,        // the row is new or written afresh, and this connection prints the job
        acknowledged, // printed and acknowledged before: the row is kept as it is
        printingElsewhere, // a live connection (the other process) is printing it now
    };
    // A new row ("pending", no retries), replacing a pending one of the same job that no other
    // live connection is printing.
    QCoro::Task<PrintJobTake> upsertPrintJob(QString jobId, QString kind, Json payload);
    // Marks a pending row as this connection's, for printing it again; false when it is not
    // pending or a live connection (the other process) is printing it.
    QCoro::Task<bool> claimPrintJob(QString jobId);
    QCoro::Task<void> markPrintJobAcked(QString jobId);
    QCoro::Task<void> markPrintJobFailed(QString jobId, QString error);
    QCoro::Task<QList<QVariantMap>> loadPendingPrintJobs();
    // Kitchen and void tickets that failed at least once and are still pending, written at or
    // after `since`, oldest first.
    QCoro::Task<QList<QVariantMap>> loadUnprintedTickets(QDateTime since);
    QCoro::Task<QSet<QString>> loadAckedPrintJobIds();
    // The rows of a numbering the server no longer uses (its ids started again, or another
    // restaurant): kept, but no longer completed or pending, so that a job of the new numbering
    // with the same id is taken afresh. Given a mark, only the rows written up to it.
    QCoro::Task<void> retirePrintJobs(std::optional<qint64> writtenUpTo = std::nullopt);
    // The mark of the newest row written so far: a row written (or rewritten) later is above it.
    QCoro::Task<qint64> printJobsWrittenMark();
    // The cursor of the restaurant the terminal is bound to (0 when it has none yet); a cursor
    // saved before cursors were kept per restaurant counts as that restaurant's.
    QCoro::Task<qint64> loadLastPollId();
    QCoro::Task<void> saveLastPollId(qint64 id);
    // The rows and the shared cursor were last saved for another restaurant than the bound one.
    QCoro::Task<bool> printJobsOfOtherRestaurant();

    // --- pos_events
    QCoro::Task<void> insertEvent(PosEventStore::Row row);

    // For the end of the process: waits until every statement already handed to the worker has
    // run and committed, then closes the connection. Later calls are never run.
    void shutdown();

    // Runs `work` on the worker thread, after the file is open; the calls run in the order they
    // are made. For the stores of the offline layer, which keep their own SQL.
    template<typename R>
    QCoro::Task<R> run(std::function<R(PosDatabaseConnection &)> work);
    // Starts the coroutine `work` on the worker thread, in turn with the calls above, after the
    // file is open; between its pauses (its requests, sent through the thread's own network
    // manager) the other calls run. It uses the connection only between pauses, never across one.
    template<typename R>
    QCoro::Task<R> runAsync(PosDatabaseWorker::AsyncWork<R> work);
    QString nowText() const;
    QString timeText(const QDateTime &t) const;
    QDateTime now() const { return m_clock(); }

private:
    void scheduleOpen();
    static PosDatabaseConnection::Schema schema();
    struct LegacyImport;
    QCoro::Task<void> openAndImport(std::shared_ptr<const LegacyImport> legacy);
    PosPreferences &preferences() const;

    QString m_path;
    std::shared_ptr<PosDatabaseWorker> m_worker;
    PosPreferences *m_prefs = nullptr;
    std::function<QDateTime()> m_clock;
    bool m_openScheduled = false;
    bool m_trimming = false;
};

template<typename R>
QCoro::Task<R> PosLocalDatabase::run(std::function<R(PosDatabaseConnection &)> work)
{
    scheduleOpen();
    // Handed over now, before any pause, so that jobs run in the order of the calls. Every job
    // first opens the file if it is not open yet: a failed open fails that call, and the next
    // call tries again.
    std::function<R(PosDatabaseConnection &)> job = [work = std::move(work)](PosDatabaseConnection &c) -> R {
        c.open();
        return work(c);
    };
    return [](std::shared_ptr<PosDatabaseWorker> worker, std::function<R(PosDatabaseConnection &)> job) -> QCoro::Task<R> {
        co_return co_await worker->call<R>(std::move(job));
    }(m_worker, std::move(job));
}

template<typename R>
QCoro::Task<R> PosLocalDatabase::runAsync(PosDatabaseWorker::AsyncWork<R> work)
{
    scheduleOpen();
    PosDatabaseWorker::AsyncWork<R> job = [work = std::move(work)](PosDatabaseConnection &c, QNetworkAccessManager &network) {
        c.open();
        return work(c, network);
    };
    return [](std::shared_ptr<PosDatabaseWorker> worker, PosDatabaseWorker::AsyncWork<R> job) -> QCoro::Task<R> {
        co_return co_await worker->callAsync<R>(std::move(job));
    }(m_worker, std::move(job));
}

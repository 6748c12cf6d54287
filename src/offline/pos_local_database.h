#pragma once

#include "core/json.h"
#include "observability/pos_event_store.h"
#include "offline/pos_mutation_record.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class PosDatabaseConnection;
class PosDatabaseWorker;
class PosPreferences;

// The terminal's one SQLite database, "velmora_pos_local.db", and the only code that speaks SQL:
// the write-ahead mutation queue, the replay conflict log, the print-job recovery rows, the local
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
    static inline const QString lastPollIdKey = QStringLiteral("pos_print_last_poll_id");
    static inline const QString legacyQueueKey = QStringLiteral("velmora_pos_mutation_queue_v1");
    static constexpr int schemaVersion = 3;

    explicit PosLocalDatabase(QString filePath, QObject *parent = nullptr);
    ~PosLocalDatabase() override;

    // The process-wide database in the per-user application-data folder.
    static PosLocalDatabase &instance();
    static QString defaultFilePath();

    QString filePath() const { return m_path; }
    // Preferences used for the last poll id and the legacy queue; the process-wide store when null.
    void setPreferences(PosPreferences *prefs) { m_prefs = prefs; }
    // The clock of every time stamp written (and of the purge cut-off).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // Opens the file at first use: schema version 3 created or upgraded, then the legacy queue
    // imported, before any other call runs. Concurrent first uses share one open.
    QCoro::Task<void> database();

    // --- mutation_queue
    // Inserts the record's row, replacing a row with the same id.
    QCoro::Task<void> upsertMutation(PosMutationRecord record);
    // Sets the status, and the retry count and last error only when given. "syncing" is reached
    // only through claimMutation.
    QCoro::Task<void> updateMutationStatus(QString id, PosMutationStatus status, std::optional<int> retryCount = std::nullopt,
                                           std::optional<QString> lastError = std::nullopt);
    // Claims a pending row for sending (pending -> syncing in one conditional update); true only
    // when this connection got it. A syncing row whose claimant has ended can be claimed again.
    QCoro::Task<bool> claimMutation(QString id);
    // One statement: status `next` ("failed", or "pending" for another try), retry count + 1 and
    // the error, so a crash cannot leave the row half-changed. No row: nothing changes.
    QCoro::Task<void> recordMutationFailure(QString id, QString error, PosMutationStatus next);
    // A new change about to be sent, in one commit: the row is written and, when `claim` is set
    // and no earlier pending or syncing row touches one of its tables (`tablesOf`), claimed.
    struct QueuedMutation
    {
        bool behind = false; // an earlier change of one of its tables waits
        bool claimed = false;
    };
    using TablesOf = std::function<QSet<QString>(const Json &payload)>;
    QCoro::Task<QueuedMutation> enqueueMutation(PosMutationRecord record, TablesOf tablesOf, bool claim);
    // The server holds the change: in one commit the row is marked synced and the table's
    // snapshot written (an order) or deleted (none). A failing snapshot write is logged and
    // leaves the synced mark. Gives the tables with pending or syncing rows afterwards (none when
    // that read failed; the change is stored all the same).
    struct SnapshotChange
    {
        QString tableKey;
        std::optional<Json> order; // none: the snapshot is deleted
    };
    QCoro::Task<std::optional<QSet<QString>>> completeMutation(QString id, std::optional<SnapshotChange> snapshot);
    // "pending" and "syncing" rows, oldest first; equal times in the order they were written.
    QCoro::Task<QList<PosMutationRecord>> loadPendingMutations();
    QCoro::Task<QList<PosMutationRecord>> loadAllMutations();
    // The tables of the "pending" and "syncing" rows (PosMutationRecord::tableOf of each payload,
    // empty ones left out), read in SQL without decoding every payload.
    QCoro::Task<QSet<QString>> loadPendingTableKeys();
    // The row of one mutation as it stands now; none when there is no such row.
    // Claims the row as claimMutation does and reads it, in one call: the row as it is now
    // (whether claimed or not), none when there is no such row.
    struct MutationClaim
    {
        bool claimed = false;
        std::optional<PosMutationRecord> row;
    };
    QCoro::Task<MutationClaim> claimAndLoadMutation(QString id);
    QCoro::Task<std::optional<PosMutationRecord>> loadMutation(QString id);
    // Deletes "synced" rows written more than 7 days ago.
    QCoro::Task<void> purgeSyncedOlderThan();

    // --- conflict_log
    QCoro::Task<void> logConflict(QString detail, QString mutationId, QString mutationType, QString rule);

    // --- local_order_snapshots
    QCoro::Task<void> upsertOrderSnapshot(QString tableKey, Json order);
    // The order object; none when there is no row or its text is not a JSON object.
    QCoro::Task<std::optional<Json>> loadOrderSnapshot(QString tableKey);
    QCoro::Task<void> deleteOrderSnapshot(QString tableKey);
    // The smallest line id found in any stored snapshot (0 when there is none): optimistic line
    // ids are negative and must not collide with those a previous run left behind.
    QCoro::Task<qint64> loadSmallestSnapshotLineId();

    // --- print_job_recovery
    QCoro::Task<void> upsertPrintJob(QString jobId, QString kind, Json payload);
    QCoro::Task<void> markPrintJobAcked(QString jobId);
    QCoro::Task<void> markPrintJobFailed(QString jobId, QString error);
    QCoro::Task<QList<QVariantMap>> loadPendingPrintJobs();
    QCoro::Task<QSet<QString>> loadAckedPrintJobIds();
    QCoro::Task<qint64> loadLastPollId();
    QCoro::Task<void> saveLastPollId(qint64 id);

    // --- pos_events
    QCoro::Task<void> insertEvent(PosEventStore::Row row);

    // For the end of the process: waits until every statement already handed to the worker has
    // run and committed, then closes the connection. Later calls are never run.
    void shutdown();

private:
    template<typename R>
    QCoro::Task<R> run(std::function<R(PosDatabaseConnection &)> work);
    void scheduleOpen();
    QCoro::Task<void> openAndImport(std::optional<QList<QVariantList>> legacyRows);
    PosPreferences &preferences() const;
    QString nowText() const;

    QString m_path;
    std::shared_ptr<PosDatabaseWorker> m_worker;
    PosPreferences *m_prefs = nullptr;
    std::function<QDateTime()> m_clock;
    bool m_openScheduled = false;
};

#include "offline/pos_local_database.h"

#include "core/pos_detached.h"
#include "core/pos_device_binding.h"
#include "core/pos_json_decode.h"
#include "core/pos_json_reader.h"
#include "core/pos_json_type_error.h"
#include "domain/mappers/pos_mapper_support.h"
#include "observability/pos_local_timestamp.h"
#include "offline/mutation_queue_sql.h"
#include "offline/pos_conflict_resolver.h"
#include "offline/pos_database_exception.h"
#include "platform/pos_file_lock.h"
#include "platform/pos_preferences.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>

#include <atomic>

namespace {

QVariant localNullText()
{
    return QVariant(QMetaType::fromType<QString>());
}

QString localConnectionName()
{
    static std::atomic<int> next{0};
    return QStringLiteral("pos_local_db_%1").arg(next++);
}

const QString kLocalOrderSnapshotsColumns =
    QStringLiteral("local_order_snapshots (table_key TEXT PRIMARY KEY, order_json TEXT NOT NULL, updated_at TEXT NOT NULL)");
// An update in place when the table has a snapshot: REPLACE would delete the row and insert it
// under a new rowid, touching the key index and a second table page in every synced commit.
const QString kSnapshotUpsert =
    QStringLiteral("INSERT INTO local_order_snapshots (table_key, order_json, updated_at) VALUES (?, ?, ?) "
                   "ON CONFLICT (table_key) DO UPDATE SET order_json = excluded.order_json, updated_at = excluded.updated_at");
const QString kLocalPosEventsColumns = QStringLiteral(
    "pos_events (id TEXT PRIMARY KEY, type TEXT NOT NULL, scope TEXT NOT NULL, payload TEXT NOT NULL, created_at TEXT NOT NULL)");
const QString kLocalEventsIndex = QStringLiteral("idx_pos_events_type_created ON pos_events (type, created_at)");

void createLocalSchemaVersion3(PosDatabaseConnection &c)
{
    c.execPlain(QStringLiteral(
        "CREATE TABLE mutation_queue (id TEXT PRIMARY KEY, type TEXT NOT NULL, payload TEXT NOT NULL, "
        "created_at TEXT NOT NULL, retry_count INTEGER NOT NULL DEFAULT 0, status TEXT NOT NULL DEFAULT 'pending', last_error TEXT)"));
    c.execPlain(QStringLiteral("CREATE INDEX idx_mutation_queue_status_created ON mutation_queue (status, created_at)"));
    c.execPlain(QStringLiteral("CREATE TABLE conflict_log (id INTEGER PRIMARY KEY AUTOINCREMENT, mutation_id TEXT NOT NULL, "
                               "mutation_type TEXT NOT NULL, rule TEXT NOT NULL, detail TEXT, created_at TEXT NOT NULL)"));
    c.execPlain(QStringLiteral("CREATE TABLE print_job_recovery (job_id TEXT PRIMARY KEY, kind TEXT NOT NULL, payload TEXT NOT NULL, "
                               "status TEXT NOT NULL DEFAULT 'pending', retry_count INTEGER NOT NULL DEFAULT 0, last_error TEXT, "
                               "created_at TEXT NOT NULL, acked_at TEXT)"));
    c.execPlain(QStringLiteral("CREATE TABLE ") + kLocalOrderSnapshotsColumns);
    c.execPlain(QStringLiteral("CREATE TABLE ") + kLocalPosEventsColumns);
    c.execPlain(QStringLiteral("CREATE INDEX ") + kLocalEventsIndex);
}

void upgradeLocalSchema(PosDatabaseConnection &c, int oldVersion)
{
    if (oldVersion < 2)
        c.execPlain(QStringLiteral("CREATE TABLE IF NOT EXISTS ") + kLocalOrderSnapshotsColumns);
    if (oldVersion < 3) {
        c.execPlain(QStringLiteral("CREATE TABLE IF NOT EXISTS ") + kLocalPosEventsColumns);
        c.execPlain(QStringLiteral("CREATE INDEX IF NOT EXISTS ") + kLocalEventsIndex);
    }
    if (oldVersion < 4) {
        MutationQueueSql::addQueueColumns(c);
        MutationQueueSql::backfillQueueColumns(c);
    }
    if (oldVersion < 5)
        c.execPlain(QStringLiteral("ALTER TABLE print_job_recovery ADD COLUMN owner TEXT"));
    if (oldVersion < 6)
        MutationQueueSql::slimQueueIndexes(c);
    if (oldVersion < 7)
        MutationQueueSql::addRefusalNotices(c);
}

// Whether another connection that is still alive marked the job's row as the one printing it.
bool printJobHeldElsewhere(PosDatabaseConnection &c, const QVariant &owner)
{
    return !owner.isNull() && owner.toString() != c.ownerId() && c.isOwnerAlive(owner.toString());
}

// The newest event beyond the bound (0 when the log is within it): it and every older one go.
qint64 localEventTrimCutoff(PosDatabaseConnection &c)
{
    const QList<QVariantMap> rows =
        c.select(QStringLiteral("SELECT rowid AS cutoff FROM pos_events ORDER BY rowid DESC LIMIT 1 OFFSET ?"), {PosLocalDatabase::eventLogLimit});
    return rows.isEmpty() ? 0 : rows.first().value(QStringLiteral("cutoff")).toLongLong();
}

// One short transaction: the oldest events up to the cut-off, at most one batch of them.
int trimLocalEventBatch(PosDatabaseConnection &c, qint64 cutoff)
{
    return c.inTransaction(
        [&] {
            return c.exec(QStringLiteral("DELETE FROM pos_events WHERE rowid IN "
                                         "(SELECT rowid FROM pos_events WHERE rowid <= ? ORDER BY rowid LIMIT ?)"),
                          {cutoff, PosLocalDatabase::eventTrimBatch});
        },
        PosDatabaseConnection::Durability::normal);
}

// The trim of one file runs in one process at a time: the main window and the print agent would
// only take turns deleting the same rows.
std::unique_ptr<PosFileLock> takeLocalTrimLock(const QString &databasePath)
{
    const QString path = databasePath + QStringLiteral(".trim.lock");
    std::unique_ptr<PosFileLock> lock = PosFileLock::create(path);
    if (!lock && PosFileLock::removeIfFree(path))
        lock = PosFileLock::create(path);
    return lock;
}

// What every open does once the schema is current.
void settleLocalFile(PosDatabaseConnection &c)
{
    // Rows written by something that does not know the queue's columns (an older copy of the
    // program) get them, after every row that has them.
    // Looked for without the write lock, so that an open never waits for the other process's
    // commit when there is nothing to write (the usual case).
    if (MutationQueueSql::needsQueueBackfill(c))
        c.inTransaction([&] { MutationQueueSql::backfillQueueColumns(c); });
    // Claims used to be files, one per row; a claim is now the row's owner, and rows claimed
    // that way count as claimed by a claimant that is gone.
    const QFileInfo file(c.filePath());
    const QString prefix = file.fileName() + QStringLiteral(".claim-");
    for (const QString &name : QDir(file.absolutePath()).entryList({prefix + QStringLiteral("*.lock")}, QDir::Files))
        QFile::remove(file.absoluteDir().filePath(name));
    // The event log is trimmed after the open, in batches (trimEventLog): a file that never was
    // would hold the write lock for seconds here.
}

QCoro::Task<void> localTrimAfterOpen(QPointer<PosLocalDatabase> db)
{
    if (db)
        co_await db->trimEventLog();
}

} // namespace

PosDatabaseConnection::Schema PosLocalDatabase::schema()
{
    PosDatabaseConnection::Schema s;
    s.version = schemaVersion;
    s.create = [](PosDatabaseConnection &c) {
        createLocalSchemaVersion3(c);
        upgradeLocalSchema(c, 3);
    };
    s.upgrade = upgradeLocalSchema;
    s.afterOpen = settleLocalFile;
    return s;
}

PosLocalDatabase::PosLocalDatabase(QString filePath, QObject *parent)
    : QObject(parent)
    , m_path(std::move(filePath))
    , m_worker(std::make_shared<PosDatabaseWorker>(std::make_unique<PosDatabaseConnection>(m_path, localConnectionName(), schema())))
    , m_clock([] { return QDateTime::currentDateTime(); })
{
}

// Calls still under way keep the worker alive until they finish; the connection closes after them.
PosLocalDatabase::~PosLocalDatabase() = default;

void PosLocalDatabase::setBusyTimeout(std::chrono::milliseconds timeout)
{
    // In the worker's order: calls made before it still wait as long as they did.
    m_worker->post([timeout](PosDatabaseConnection &c) {
        try {
            c.setBusyTimeout(timeout);
        } catch (const std::exception &e) {
            qWarning() << "PosLocalDatabase: the busy time-out was not changed:" << e.what();
        }
    });
}

void PosLocalDatabase::shutdown()
{
    m_worker->shutdown();
}

PosLocalDatabase &PosLocalDatabase::instance()
{
    // Kept for the life of the process. When the application object goes, the writes already
    // queued are finished before the process may end.
    static auto *db = [] {
        auto *created = new PosLocalDatabase(defaultFilePath());
        qAddPostRoutine([] { PosLocalDatabase::instance().shutdown(); });
        return created;
    }();
    return *db;
}

QString PosLocalDatabase::defaultFilePath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(fileName);
}

PosPreferences &PosLocalDatabase::preferences() const
{
    return m_prefs ? *m_prefs : PosPreferences::instance();
}

QString PosLocalDatabase::nowText() const
{
    return PosLocalTimestamp::format(m_clock());
}

QString PosLocalDatabase::timeText(const QDateTime &t) const
{
    return PosLocalTimestamp::format(t);
}

QCoro::Task<void> PosLocalDatabase::database()
{
    return run<void>([](PosDatabaseConnection &) {});
}

// The queue an earlier version kept in the preferences, read before the open: the rows this
// version reads are imported; one it cannot read (a kind it does not know, a retry count that is
// no number) stays in the preference as it was, and is told through a failed row of its own in
// the queue, never sent, which the sign shows until the cashier has read it.
struct PosLocalDatabase::LegacyImport
{
    QList<PosMutationRecord> rows;
    QList<PosMutationRecord> notices;
    QStringList noticeIds; // the ids the older version gave them, for the event log
    Json kept = Json::array();
    bool changed = false; // some element leaves the preference (else it is left as it was written)
};

namespace {

// A failed row standing for an element of the older queue that does not read. Its id is made from
// the element itself, so that the same element tells one row however often it is read; the
// element's own id may be missing, or that of another row.
PosMutationRecord legacyNoticeRow(const Json &element)
{
    const PosJsonReader r = PosJsonReader::tolerant(element);
    const QByteArray text = QByteArray::fromStdString(element.dump());
    static const QUuid space(QStringLiteral("6d3c2a47-7d61-4b53-9a55-2f5e0b1f6c3e"));
    const Json *payload = r.object("payload");
    return PosMutationRecord::fromRow({
        {QStringLiteral("id"), QUuid::createUuidV5(space, text).toString(QUuid::WithoutBraces)},
        {QStringLiteral("type"), r.text("type", QString())},
        {QStringLiteral("payload"), QString::fromStdString(payload ? payload->dump() : std::string("{}"))},
        {QStringLiteral("created_at"), r.text("timestamp", QString())},
        {QStringLiteral("retry_count"), 0},
        {QStringLiteral("status"), PosMutationStatus(PosMutationStatus::failed).wireName()},
        {QStringLiteral("last_error"), PosConflictResolver::storedChangeUnreadableNote},
    });
}

} // namespace

void PosLocalDatabase::scheduleOpen()
{
    if (m_openScheduled)
        return;
    m_openScheduled = true;

    // Read now, so that its rows are written before any later call runs. A preference that does
    // not read as a list is left as it is, and read again at the next open.
    std::shared_ptr<LegacyImport> legacy;
    const std::optional<QString> text = preferences().getString(legacyQueueKey);
    if (text && !text->isEmpty()) {
        try {
            const Json list = PosJson::decode(*text);
            if (list.is_array()) {
                legacy = std::make_shared<LegacyImport>();
                for (const Json &element : list) {
                    // A stray value is no change: it is dropped, as it always was.
                    if (!element.is_object()) {
                        legacy->changed = true;
                        continue;
                    }
                    try {
                        legacy->rows.append(PosMutationRecord::fromJson(element));
                        legacy->changed = true;
                    } catch (const std::exception &e) {
                        qWarning().noquote() << QStringLiteral("PosLocalDatabase: a change of the older queue does not read, kept:")
                                             << e.what();
                        legacy->kept.push_back(element);
                        legacy->notices.append(legacyNoticeRow(element));
                        legacy->noticeIds.append(PosJsonReader::tolerant(element).text("id", QString()));
                    }
                }
            }
        } catch (...) {
        }
    }
    openAndImport(std::move(legacy));
}

QCoro::Task<void> PosLocalDatabase::openAndImport(std::shared_ptr<const LegacyImport> legacy)
{
    // Started, not awaited: the calls that follow queue behind it on the worker.
    std::function<int(PosDatabaseConnection &)> job = [legacy](PosDatabaseConnection &c) {
        try {
            c.open();
        } catch (...) {
            return 0; // not opened: the calls behind report the error
        }
        if (!legacy)
            return 1;
        try {
            c.inTransaction([&] {
                // Rows already queued win: the import never overwrites them.
                for (const PosMutationRecord &record : legacy->rows)
                    MutationQueueSql::insertIfAbsent(c, record);
                // Each element that does not read is told once: its row, once written, stays.
                QStringList told;
                for (qsizetype i = 0; i < legacy->notices.size(); ++i) {
                    const PosMutationRecord &notice = legacy->notices.at(i);
                    if (MutationQueueSql::select(c, notice.id()))
                        continue;
                    MutationQueueSql::insert(c, notice);
                    MutationQueueSql::setStatus(c, notice.id(), PosMutationStatus::failed, false, notice.lastError(), std::nullopt,
                                                MutationQueueSql::RefusalNotice::keep);
                    told.append(legacy->noticeIds.at(i));
                }
                if (!told.isEmpty()) {
                    Json ids = Json::array();
                    for (const QString &id : std::as_const(told))
                        ids.push_back(id.toStdString());
                    const PosEventStore::Row event = PosEventStore::makeRow(
                        legacyQueueUnreadEvent, QStringLiteral("_global"), Json{{"kept", told.size()}, {"ids", ids}});
                    c.exec(QStringLiteral("INSERT INTO pos_events (id, type, scope, payload, created_at) VALUES (?, ?, ?, ?, ?)"),
                           {event.id, event.type, event.scope, event.payload, event.createdAt});
                }
            });
        } catch (...) {
            return 1;
        }
        return 2;
    };
    QPointer<PosLocalDatabase> self(this);
    const int outcome = co_await m_worker->call<int>(std::move(job));
    if (!self)
        co_return;
    if (outcome == 0) {
        m_openScheduled = false; // the next call opens, and imports, again
        co_return;
    }
    // What was not read stays where the older version left it, and only that: a row imported
    // here must never be imported again once it has gone from the queue.
    if (outcome == 2) {
        if (legacy->kept.empty())
            preferences().remove(legacyQueueKey);
        else if (legacy->changed)
            preferences().setString(legacyQueueKey, QString::fromStdString(legacy->kept.dump()));
    }
    // Behind the calls already made, and between them: the open does not wait for it.
    posRunDetached(localTrimAfterOpen(self), QStringLiteral("PosLocalDatabase: "));
}

void PosLocalDatabase::writeSnapshot(PosDatabaseConnection &c, const SnapshotChange &change, const QString &now)
{
    const std::exception_ptr failed = c.inSavepoint([&] {
        if (change.order)
            c.exec(kSnapshotUpsert,
                   {change.tableKey, QString::fromStdString(change.order->dump()), now});
        else
            c.exec(QStringLiteral("DELETE FROM local_order_snapshots WHERE table_key = ?"), {change.tableKey});
        if (change.other)
            c.exec(kSnapshotUpsert, {change.other->first, QString::fromStdString(change.other->second.dump()), now});
        else if (!change.otherDropped.isEmpty())
            c.exec(QStringLiteral("DELETE FROM local_order_snapshots WHERE table_key = ?"), {change.otherDropped});
    });
    if (!failed)
        return;
    try {
        std::rethrow_exception(failed);
    } catch (const std::exception &e) {
        qWarning() << "PosLocalDatabase: the snapshot of table" << change.tableKey << "was not written:" << e.what();
    }
}

std::optional<Json> PosLocalDatabase::readSnapshotUnchecked(PosDatabaseConnection &c, const QString &tableKey)
{
    const QList<QVariantMap> rows =
        c.select(QStringLiteral("SELECT order_json FROM local_order_snapshots WHERE table_key = ? LIMIT 1"), {tableKey});
    if (rows.isEmpty())
        return std::nullopt;
    const QVariant value = rows.first().value(QStringLiteral("order_json"));
    const QString text = value.isNull() ? QStringLiteral("{}") : value.toString();
    Json order = PosJson::decode(text);
    if (!order.is_object())
        return std::nullopt;
    return order;
}

std::optional<Json> PosLocalDatabase::readSnapshot(PosDatabaseConnection &c, const QString &tableKey)
{
    std::optional<Json> order = readSnapshotUnchecked(c, tableKey);
    if (!order)
        return std::nullopt;
    try {
        PosMapperSupport::checkHoldableOrder(*order);
    } catch (const PosJsonTypeError &e) {
        // A copy the id and quantity rules refuse (an earlier version kept lines it read as id 0
        // or as 1 of something) stands for no copy: the table is read from the server again, and
        // the next write replaces it.
        qWarning().noquote() << QStringLiteral("PosLocalDatabase: the stored order of table %1 does not read, taken as none: %2")
                                    .arg(tableKey, QString::fromUtf8(e.what()));
        return std::nullopt;
    }
    return order;
}

PosLocalDatabase::SnapshotPatched PosLocalDatabase::patchSnapshot(PosDatabaseConnection &c, const SnapshotPatch &patch,
                                                                  const QString &now)
{
    SnapshotPatched patched;
    bool applied = false;
    // Within the change's own commit the write lock is held already: what fails here is the
    // snapshot table itself, logged and undone alone, and the change is kept all the same.
    const std::exception_ptr failed = c.inSavepoint([&] {
        patched.before = readSnapshot(c, patch.tableKey);
        patched.order = patch.apply(patched.before);
        applied = true;
        if (patch.keep)
            c.exec(kSnapshotUpsert, {patch.tableKey, QString::fromStdString(patched.order.dump()), now});
        else
            c.exec(QStringLiteral("DELETE FROM local_order_snapshots WHERE table_key = ?"), {patch.tableKey});
    });
    if (!failed)
        return patched;
    patched.written = false;
    if (!applied) {
        patched.before.reset();
        patched.order = patch.apply(std::nullopt);
    }
    try {
        std::rethrow_exception(failed);
    } catch (const std::exception &e) {
        qWarning() << "PosLocalDatabase: the snapshot of table" << patch.tableKey << "was not written:" << e.what();
    }
    return patched;
}

void PosLocalDatabase::undoSnapshotPatch(PosDatabaseConnection &c, const SnapshotPatch &patch, const SnapshotPatched &patched,
                                         const QString &now)
{
    if (!patched.written)
        return;
    // Someone wrote the snapshot after the patch (a newer server order): that one stands.
    const std::optional<Json> left = patch.keep ? std::optional<Json>(patched.order) : std::nullopt;
    std::optional<Json> stored;
    const std::exception_ptr failed = c.inSavepoint([&] { stored = readSnapshot(c, patch.tableKey); });
    if (failed || stored != left)
        return;
    writeSnapshot(c, SnapshotChange{patch.tableKey, patched.before}, now);
}

QCoro::Task<bool> PosLocalDatabase::trimEventLog()
{
    QPointer<PosLocalDatabase> self(this);
    if (m_trimming)
        co_return false;
    std::unique_ptr<PosFileLock> lock = takeLocalTrimLock(m_path);
    if (!lock)
        co_return false;
    m_trimming = true;
    struct Done
    {
        QPointer<PosLocalDatabase> db;
        ~Done()
        {
            if (db)
                db->m_trimming = false;
        }
    } done{self};

    // The event log is a record for people, not a promise to the server: its commits skip the
    // full sync (the next synced commit carries them to the disk anyway). Each batch is its own
    // short transaction, and a pause follows it, so that a writer of the other process waiting
    // for the lock gets it between two batches rather than after the whole trim.
    const qint64 cutoff = co_await run<qint64>([](PosDatabaseConnection &c) { return localEventTrimCutoff(c); });
    if (!self)
        co_return true;
    while (cutoff > 0) {
        std::function<int(PosDatabaseConnection &)> batch = [cutoff](PosDatabaseConnection &c) { return trimLocalEventBatch(c, cutoff); };
        const int deleted = co_await run<int>(std::move(batch));
        if (!self || deleted < eventTrimBatch)
            break;
        co_await QCoro::sleepFor(eventTrimPause);
        if (!self)
            break;
    }
    co_return true;
}

QCoro::Task<void> PosLocalDatabase::logConflict(QString detail, QString mutationId, QString mutationType, QString rule)
{
    return run<void>([=, now = nowText()](PosDatabaseConnection &c) {
        c.exec(QStringLiteral("INSERT INTO conflict_log (mutation_id, mutation_type, rule, detail, created_at) VALUES (?, ?, ?, ?, ?)"),
               {mutationId, mutationType, rule, detail, now});
    });
}

QCoro::Task<void> PosLocalDatabase::upsertOrderSnapshot(QString tableKey, Json order)
{
    return run<void>([tableKey, order = std::move(order), now = nowText()](PosDatabaseConnection &c) {
        c.exec(kSnapshotUpsert,
               {tableKey, QString::fromStdString(order.dump()), now});
    });
}

QCoro::Task<std::optional<Json>> PosLocalDatabase::loadOrderSnapshot(QString tableKey)
{
    return run<std::optional<Json>>([tableKey](PosDatabaseConnection &c) { return readSnapshot(c, tableKey); });
}

QCoro::Task<qint64> PosLocalDatabase::loadSmallestSnapshotLineId()
{
    return run<qint64>([](PosDatabaseConnection &c) -> qint64 {
        qint64 smallest = 0;
        for (const QVariantMap &row : c.select(QStringLiteral("SELECT order_json FROM local_order_snapshots"))) {
            const Json order = PosJson::decode(row.value(QStringLiteral("order_json")).toString());
            if (!order.is_object() || !order.contains("items") || !order["items"].is_array())
                continue;
            for (const Json &line : order["items"]) {
                if (!line.is_object() || !line.contains("id"))
                    continue;
                smallest = std::min(smallest, PosJson::wholeNumberOrIntegerText(line["id"]).value_or(0));
            }
        }
        return smallest;
    });
}

QCoro::Task<void> PosLocalDatabase::deleteOrderSnapshot(QString tableKey)
{
    return run<void>([tableKey](PosDatabaseConnection &c) {
        c.exec(QStringLiteral("DELETE FROM local_order_snapshots WHERE table_key = ?"), {tableKey});
    });
}

QCoro::Task<PosLocalDatabase::PrintJobTake> PosLocalDatabase::upsertPrintJob(QString jobId, QString kind, Json payload)
{
    // Read and written in one write transaction, so that the two processes never both take it.
    return run<PrintJobTake>([jobId, kind, payload = std::move(payload), now = nowText()](PosDatabaseConnection &c) {
        return c.inTransaction([&] {
            const QList<QVariantMap> rows =
                c.select(QStringLiteral("SELECT status, owner FROM print_job_recovery WHERE job_id = ?"), {jobId});
            if (!rows.isEmpty()) {
                // Acknowledged: printed by this process or the other one, and taking it again
                // would print it twice.
                if (rows.first().value(QStringLiteral("status")).toString() == QLatin1String("acked"))
                    return PrintJobTake::acknowledged;
                if (printJobHeldElsewhere(c, rows.first().value(QStringLiteral("owner"))))
                    return PrintJobTake::printingElsewhere;
            }
            c.exec(QStringLiteral("INSERT OR REPLACE INTO print_job_recovery "
                                  "(job_id, kind, payload, status, retry_count, last_error, created_at, acked_at, owner) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {jobId, kind, QString::fromStdString(payload.dump()), QStringLiteral("pending"), 0, localNullText(), now,
                    localNullText(), c.ownerId()});
            return PrintJobTake::taken;
        });
    });
}

QCoro::Task<bool> PosLocalDatabase::claimPrintJob(QString jobId)
{
    return run<bool>([jobId](PosDatabaseConnection &c) {
        return c.inTransaction([&] {
            const QList<QVariantMap> rows =
                c.select(QStringLiteral("SELECT status, owner FROM print_job_recovery WHERE job_id = ?"), {jobId});
            if (rows.isEmpty() || rows.first().value(QStringLiteral("status")).toString() != QLatin1String("pending")
                || printJobHeldElsewhere(c, rows.first().value(QStringLiteral("owner"))))
                return false;
            c.exec(QStringLiteral("UPDATE print_job_recovery SET owner = ? WHERE job_id = ?"), {c.ownerId(), jobId});
            return true;
        });
    });
}

QCoro::Task<void> PosLocalDatabase::markPrintJobAcked(QString jobId)
{
    return run<void>([jobId, now = nowText()](PosDatabaseConnection &c) {
        c.exec(QStringLiteral("UPDATE print_job_recovery SET status = ?, acked_at = ?, owner = NULL WHERE job_id = ?"),
               {QStringLiteral("acked"), now, jobId});
    });
}

QCoro::Task<void> PosLocalDatabase::markPrintJobFailed(QString jobId, QString error)
{
    // One statement: the count is raised where it is stored, never read back and written later. An
    // acknowledged row is left as it is (a failure reported after the other process printed it).
    // The job is nobody's any more: a later try may take it.
    return run<void>([jobId, error](PosDatabaseConnection &c) {
        c.exec(QStringLiteral("UPDATE print_job_recovery SET retry_count = COALESCE(retry_count, 0) + 1, last_error = ?, "
                              "status = ?, owner = NULL WHERE job_id = ? AND status <> ?"),
               {error, QStringLiteral("pending"), jobId, QStringLiteral("acked")});
    });
}

QCoro::Task<QList<QVariantMap>> PosLocalDatabase::loadPendingPrintJobs()
{
    return run<QList<QVariantMap>>([](PosDatabaseConnection &c) {
        return c.select(QStringLiteral("SELECT job_id, kind, payload, status, retry_count, last_error, created_at, acked_at "
                                       "FROM print_job_recovery WHERE status = ?")
                            + QStringLiteral(" ORDER BY created_at ASC, rowid ASC"),
                        {QStringLiteral("pending")});
    });
}

QCoro::Task<QList<QVariantMap>> PosLocalDatabase::loadUnprintedTickets(QDateTime since)
{
    return run<QList<QVariantMap>>([since = timeText(since)](PosDatabaseConnection &c) {
        return c.select(QStringLiteral("SELECT job_id, kind, payload, retry_count, created_at FROM print_job_recovery "
                                       "WHERE status = ? AND retry_count > 0 AND kind IN (?, ?) AND created_at >= ? "
                                       "ORDER BY created_at ASC, rowid ASC"),
                        {QStringLiteral("pending"), QStringLiteral("kitchen"), QStringLiteral("void"), since});
    });
}

QCoro::Task<QSet<QString>> PosLocalDatabase::loadAckedPrintJobIds()
{
    return run<QSet<QString>>([](PosDatabaseConnection &c) {
        QSet<QString> ids;
        for (const QVariantMap &row : c.select(QStringLiteral("SELECT job_id FROM print_job_recovery WHERE status = ?"),
                                               {QStringLiteral("acked")}))
            ids.insert(row.value(QStringLiteral("job_id")).toString());
        return ids;
    });
}

QCoro::Task<void> PosLocalDatabase::retirePrintJobs(std::optional<qint64> writtenUpTo)
{
    return run<void>([writtenUpTo](PosDatabaseConnection &c) {
        if (!writtenUpTo) {
            c.exec(QStringLiteral("UPDATE print_job_recovery SET status = ?, owner = NULL WHERE status <> ?"),
                   {QStringLiteral("retired"), QStringLiteral("retired")});
            return;
        }
        c.exec(QStringLiteral("UPDATE print_job_recovery SET status = ?, owner = NULL WHERE status <> ? AND rowid <= ?"),
               {QStringLiteral("retired"), QStringLiteral("retired"), *writtenUpTo});
    });
}

QCoro::Task<qint64> PosLocalDatabase::printJobsWrittenMark()
{
    // A row is written by INSERT OR REPLACE, which gives it a rowid above every row there before,
    // the one it replaces included; no row is deleted otherwise, so the highest rowid only grows.
    return run<qint64>([](PosDatabaseConnection &c) {
        const QList<QVariantMap> rows = c.select(QStringLiteral("SELECT COALESCE(MAX(rowid), 0) AS mark FROM print_job_recovery"));
        return rows.isEmpty() ? qint64(0) : rows.first().value(QStringLiteral("mark")).toLongLong();
    });
}

namespace {

// The binding is always the process-wide store's, wherever the cursor is kept.
std::optional<qint64> boundRestaurant()
{
    const std::optional<qint64> id = PosPreferences::instance().getInt(PosDeviceBinding::restaurantIdKey);
    return id && *id >= 1 ? id : std::nullopt;
}

} // namespace

QCoro::Task<qint64> PosLocalDatabase::loadLastPollId()
{
    QPointer<PosLocalDatabase> self(this);
    co_await database();
    if (!self)
        co_return 0;
    const PosPreferences &prefs = preferences();
    const std::optional<qint64> restaurant = boundRestaurant();
    if (!restaurant)
        co_return prefs.getInt(lastPollIdKey).value_or(0);
    if (const std::optional<qint64> own = prefs.getInt(restaurantLastPollIdPrefix + QString::number(*restaurant)))
        co_return *own;
    const std::optional<qint64> sharedFor = prefs.getInt(lastPollRestaurantKey);
    if (sharedFor && *sharedFor != *restaurant)
        co_return 0;
    co_return prefs.getInt(lastPollIdKey).value_or(0);
}

QCoro::Task<void> PosLocalDatabase::saveLastPollId(qint64 id)
{
    QPointer<PosLocalDatabase> self(this);
    co_await database();
    if (!self)
        co_return;
    PosPreferences &prefs = preferences();
    QList<std::pair<QString, QVariant>> values{{lastPollIdKey, id}};
    if (const std::optional<qint64> restaurant = boundRestaurant()) {
        values.append({restaurantLastPollIdPrefix + QString::number(*restaurant), id});
        values.append({lastPollRestaurantKey, *restaurant});
    }
    prefs.setValues(values);
}

QCoro::Task<bool> PosLocalDatabase::printJobsOfOtherRestaurant()
{
    QPointer<PosLocalDatabase> self(this);
    co_await database();
    if (!self)
        co_return false;
    const PosPreferences &prefs = preferences();
    const std::optional<qint64> restaurant = boundRestaurant();
    const std::optional<qint64> sharedFor = prefs.getInt(lastPollRestaurantKey);
    co_return restaurant && sharedFor && *sharedFor != *restaurant;
}

QCoro::Task<void> PosLocalDatabase::insertEvent(PosEventStore::Row row)
{
    // Without the full sync, as trimEventLog says.
    return run<void>([row = std::move(row)](PosDatabaseConnection &c) {
        c.inTransaction(
            [&] {
                c.exec(QStringLiteral("INSERT INTO pos_events (id, type, scope, payload, created_at) VALUES (?, ?, ?, ?, ?)"),
                       {row.id, row.type, row.scope, row.payload, row.createdAt});
            },
            PosDatabaseConnection::Durability::normal);
    });
}

#include "moc_pos_local_database.cpp"

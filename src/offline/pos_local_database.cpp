#include "offline/pos_local_database.h"

#include "observability/pos_local_timestamp.h"
#include "offline/pos_database_exception.h"
#include "offline/pos_database_worker.h"
#include "platform/pos_preferences.h"

#include <QCoreApplication>
#include <QDebug>

#include <algorithm>
#include <QDir>
#include <QPointer>
#include <QStandardPaths>

#include <atomic>

namespace {

const QString kMutationColumns = QStringLiteral("id, type, payload, created_at, retry_count, status, last_error");
const QString kInsertMutation = QStringLiteral("INTO mutation_queue (id, type, payload, created_at, retry_count, status, last_error) "
                                               "VALUES (?, ?, ?, ?, ?, ?, ?)");
// Time stamps have millisecond precision, so a burst of changes shares one: the order of writing
// (rowid) decides among equal times.
const QString kQueueOrder = QStringLiteral(" ORDER BY created_at ASC, rowid ASC");

QVariant nullText()
{
    return QVariant(QMetaType::fromType<QString>());
}

QVariantList mutationValues(const PosMutationRecord &record)
{
    const QVariantMap row = record.toRow();
    return {row.value(QStringLiteral("id")),         row.value(QStringLiteral("type")),
            row.value(QStringLiteral("payload")),    row.value(QStringLiteral("created_at")),
            row.value(QStringLiteral("retry_count")), row.value(QStringLiteral("status")),
            row.value(QStringLiteral("last_error"))};
}

QList<PosMutationRecord> toRecords(const QList<QVariantMap> &rows)
{
    QList<PosMutationRecord> records;
    records.reserve(rows.size());
    for (const QVariantMap &row : rows)
        records.append(PosMutationRecord::fromRow(row));
    return records;
}

// One payload key as PosMutationRecord::jsonText writes it; NULL when missing or null.
QString tableKeySql(const char *key)
{
    const QString path = QStringLiteral("'$.%1'").arg(QLatin1String(key));
    return QStringLiteral("CASE json_type(payload, %1) WHEN 'text' THEN json_extract(payload, %1) "
                          "WHEN 'integer' THEN CAST(json_extract(payload, %1) AS TEXT) "
                          "WHEN 'true' THEN 'true' WHEN 'false' THEN 'false' WHEN 'null' THEN NULL "
                          "ELSE CAST(json_extract(payload, %1) AS TEXT) END")
        .arg(path);
}

// The tables of the "pending" and "syncing" rows, as PosMutationRecord::table() reads them.
QSet<QString> selectPendingTableKeys(PosDatabaseConnection &c)
{
    static const QString sql = QStringLiteral("SELECT DISTINCT COALESCE(%1, %2, %3) AS table_key FROM mutation_queue "
                                              "WHERE status IN (?, ?) AND json_valid(payload) AND json_type(payload) = 'object'")
                                   .arg(tableKeySql("table"), tableKeySql("from_table"), tableKeySql("table_key"));
    QSet<QString> tables;
    for (const QVariantMap &row : c.select(sql, {PosMutationStatus(PosMutationStatus::pending).wireName(),
                                                 PosMutationStatus(PosMutationStatus::syncing).wireName()})) {
        const QVariant key = row.value(QStringLiteral("table_key"));
        if (!key.isNull() && !key.toString().isEmpty())
            tables.insert(key.toString());
    }
    return tables;
}

std::optional<PosMutationRecord> selectMutation(PosDatabaseConnection &c, const QString &id)
{
    const QList<QVariantMap> rows =
        c.select(QStringLiteral("SELECT ") + kMutationColumns + QStringLiteral(" FROM mutation_queue WHERE id = ? LIMIT 1"), {id});
    if (rows.isEmpty())
        return std::nullopt;
    return PosMutationRecord::fromRow(rows.first());
}

// "pending" and "syncing" rows, oldest first.
QList<PosMutationRecord> selectPending(PosDatabaseConnection &c)
{
    return toRecords(c.select(QStringLiteral("SELECT ") + kMutationColumns + QStringLiteral(" FROM mutation_queue WHERE status IN (?, ?)")
                                  + kQueueOrder,
                              {PosMutationStatus(PosMutationStatus::pending).wireName(),
                               PosMutationStatus(PosMutationStatus::syncing).wireName()}));
}

QString connectionName()
{
    static std::atomic<int> next{0};
    return QStringLiteral("pos_local_db_%1").arg(next++);
}

} // namespace

PosLocalDatabase::PosLocalDatabase(QString filePath, QObject *parent)
    : QObject(parent)
    , m_path(std::move(filePath))
    , m_worker(std::make_shared<PosDatabaseWorker>(m_path, connectionName()))
    , m_clock([] { return QDateTime::currentDateTime(); })
{
}

// Calls still under way keep the worker alive until they finish; the connection closes after them.
PosLocalDatabase::~PosLocalDatabase() = default;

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

namespace {

// Awaits one job on the worker. The job is handed over when this is called, before any pause, so
// jobs run in the order of the calls. Every job first opens the file if it is not open yet: a
// failed open fails that call, and the next call tries again.
template<typename R>
QCoro::Task<R> runOnWorker(std::shared_ptr<PosDatabaseWorker> worker, std::function<R(PosDatabaseConnection &)> work)
{
    std::function<R(PosDatabaseConnection &)> job = [work = std::move(work)](PosDatabaseConnection &c) -> R {
        c.open();
        return work(c);
    };
    co_return co_await worker->call<R>(std::move(job));
}

} // namespace

template<typename R>
QCoro::Task<R> PosLocalDatabase::run(std::function<R(PosDatabaseConnection &)> work)
{
    scheduleOpen();
    return runOnWorker<R>(m_worker, std::move(work));
}

QCoro::Task<void> PosLocalDatabase::database()
{
    return run<void>([](PosDatabaseConnection &) {});
}

void PosLocalDatabase::scheduleOpen()
{
    if (m_openScheduled)
        return;
    m_openScheduled = true;

    // The queue kept in the preferences by earlier versions, read now so that its rows are
    // written before any later call runs. Anything unreadable leaves the preference in place,
    // and the import runs again at the next open.
    std::optional<QList<QVariantList>> legacyRows;
    const std::optional<QString> text = preferences().getString(legacyQueueKey);
    if (text && !text->isEmpty()) {
        try {
            const Json list = Json::parse(text->toStdString());
            if (list.is_array()) {
                QList<QVariantList> rows;
                for (const Json &element : list) {
                    if (element.is_object())
                        rows.append(mutationValues(PosMutationRecord::fromJson(element)));
                }
                legacyRows = std::move(rows);
            }
        } catch (...) {
        }
    }
    openAndImport(std::move(legacyRows));
}

QCoro::Task<void> PosLocalDatabase::openAndImport(std::optional<QList<QVariantList>> legacyRows)
{
    // Started, not awaited: the calls that follow queue behind it on the worker.
    std::function<int(PosDatabaseConnection &)> job = [rows = std::move(legacyRows)](PosDatabaseConnection &c) {
        try {
            c.open();
        } catch (...) {
            return 0; // not opened: the calls behind report the error
        }
        if (!rows)
            return 1;
        try {
            c.inTransaction([&] {
                // Rows already queued win: the import never overwrites them.
                for (const QVariantList &values : *rows)
                    c.exec(QStringLiteral("INSERT OR IGNORE ") + kInsertMutation, values);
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
    if (outcome == 0)
        m_openScheduled = false; // the next call opens, and imports, again
    else if (outcome == 2)
        preferences().remove(legacyQueueKey);
}

QCoro::Task<void> PosLocalDatabase::upsertMutation(PosMutationRecord record)
{
    // The row (JSON text, time stamp) is made on the worker, not on the UI thread.
    return run<void>([record = std::move(record)](PosDatabaseConnection &c) {
        c.exec(QStringLiteral("INSERT OR REPLACE ") + kInsertMutation, mutationValues(record));
        c.releaseClaim(record.id());
    });
}

QCoro::Task<void> PosLocalDatabase::updateMutationStatus(QString id, PosMutationStatus status, std::optional<int> retryCount,
                                                         std::optional<QString> lastError)
{
    QString sql = QStringLiteral("UPDATE mutation_queue SET status = ?");
    QVariantList values{status.wireName()};
    if (retryCount) {
        sql += QStringLiteral(", retry_count = ?");
        values << *retryCount;
    }
    if (lastError) {
        sql += QStringLiteral(", last_error = ?");
        values << *lastError;
    }
    sql += QStringLiteral(" WHERE id = ?");
    values << id;
    return run<void>([sql, values, id, claim = status == PosMutationStatus::syncing](PosDatabaseConnection &c) {
        if (claim)
            throw std::invalid_argument("a mutation becomes syncing only by being claimed");
        c.exec(sql, values);
        c.releaseClaim(id);
    });
}

QCoro::Task<bool> PosLocalDatabase::claimMutation(QString id)
{
    return run<bool>([id](PosDatabaseConnection &c) { return c.claimMutation(id); });
}

QCoro::Task<void> PosLocalDatabase::recordMutationFailure(QString id, QString error, PosMutationStatus next)
{
    return run<void>([id, error, status = next.wireName()](PosDatabaseConnection &c) {
        if (status == PosMutationStatus(PosMutationStatus::syncing).wireName())
            throw std::invalid_argument("a mutation becomes syncing only by being claimed");
        c.exec(QStringLiteral("UPDATE mutation_queue SET status = ?, retry_count = COALESCE(retry_count, 0) + 1, "
                              "last_error = ? WHERE id = ?"),
               {status, error, id});
        c.releaseClaim(id);
    });
}

QCoro::Task<PosLocalDatabase::QueuedMutation> PosLocalDatabase::enqueueMutation(PosMutationRecord record, TablesOf tablesOf, bool claim)
{
    return run<QueuedMutation>([record = std::move(record), tablesOf = std::move(tablesOf), claim](PosDatabaseConnection &c) {
        const QString id = record.id();
        QueuedMutation outcome;
        try {
            c.inTransaction([&] {
                c.exec(QStringLiteral("INSERT OR REPLACE ") + kInsertMutation, mutationValues(record));
                c.releaseClaim(id);
                const QSet<QString> tables = tablesOf(record.payload());
                if (!tables.isEmpty()) {
                    for (const PosMutationRecord &earlier : selectPending(c)) {
                        if (earlier.id() == id)
                            break;
                        if (tablesOf(earlier.payload()).intersects(tables)) {
                            outcome.behind = true;
                            break;
                        }
                    }
                }
                if (claim && !outcome.behind)
                    outcome.claimed = c.claimInTransaction(id);
            });
        } catch (...) {
            c.releaseClaim(id); // the claim was rolled back with the row
            throw;
        }
        return outcome;
    });
}

QCoro::Task<std::optional<QSet<QString>>> PosLocalDatabase::completeMutation(QString id, std::optional<SnapshotChange> snapshot)
{
    return run<std::optional<QSet<QString>>>([id, snapshot = std::move(snapshot), now = nowText()](PosDatabaseConnection &c) {
        c.inTransaction([&] {
            c.exec(QStringLiteral("UPDATE mutation_queue SET status = ? WHERE id = ?"),
                   {PosMutationStatus(PosMutationStatus::synced).wireName(), id});
            if (!snapshot)
                return;
            const std::exception_ptr failed = c.inSavepoint([&] {
                if (snapshot->order)
                    c.exec(QStringLiteral("INSERT OR REPLACE INTO local_order_snapshots (table_key, order_json, updated_at) VALUES (?, ?, ?)"),
                           {snapshot->tableKey, QString::fromStdString(snapshot->order->dump()), now});
                else
                    c.exec(QStringLiteral("DELETE FROM local_order_snapshots WHERE table_key = ?"), {snapshot->tableKey});
            });
            if (failed) {
                try {
                    std::rethrow_exception(failed);
                } catch (const std::exception &e) {
                    qWarning() << "PosLocalDatabase: the snapshot of table" << snapshot->tableKey << "was not written:" << e.what();
                }
            }
        });
        c.releaseClaim(id);
        try {
            return std::optional(selectPendingTableKeys(c));
        } catch (const std::exception &e) {
            qWarning() << "PosLocalDatabase: reading the pending tables failed:" << e.what();
            return std::optional<QSet<QString>>();
        }
    });
}

QCoro::Task<QList<PosMutationRecord>> PosLocalDatabase::loadPendingMutations()
{
    return run<QList<PosMutationRecord>>([](PosDatabaseConnection &c) { return selectPending(c); });
}

QCoro::Task<QList<PosMutationRecord>> PosLocalDatabase::loadAllMutations()
{
    return run<QList<PosMutationRecord>>([](PosDatabaseConnection &c) {
        return toRecords(c.select(QStringLiteral("SELECT ") + kMutationColumns + QStringLiteral(" FROM mutation_queue") + kQueueOrder));
    });
}


QCoro::Task<QSet<QString>> PosLocalDatabase::loadPendingTableKeys()
{
    return run<QSet<QString>>([](PosDatabaseConnection &c) { return selectPendingTableKeys(c); });
}

QCoro::Task<std::optional<PosMutationRecord>> PosLocalDatabase::loadMutation(QString id)
{
    return run<std::optional<PosMutationRecord>>([id](PosDatabaseConnection &c) { return selectMutation(c, id); });
}

QCoro::Task<PosLocalDatabase::MutationClaim> PosLocalDatabase::claimAndLoadMutation(QString id)
{
    return run<MutationClaim>([id](PosDatabaseConnection &c) {
        MutationClaim claim;
        claim.claimed = c.claimMutation(id);
        claim.row = selectMutation(c, id);
        return claim;
    });
}

QCoro::Task<void> PosLocalDatabase::purgeSyncedOlderThan()
{
    const QString cutoff = PosLocalTimestamp::format(m_clock().addMSecs(-qint64(7) * 24 * 3600 * 1000));
    return run<void>([cutoff](PosDatabaseConnection &c) {
        c.exec(QStringLiteral("DELETE FROM mutation_queue WHERE status = ? AND created_at < ?"),
               {PosMutationStatus(PosMutationStatus::synced).wireName(), cutoff});
    });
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
        c.exec(QStringLiteral("INSERT OR REPLACE INTO local_order_snapshots (table_key, order_json, updated_at) VALUES (?, ?, ?)"),
               {tableKey, QString::fromStdString(order.dump()), now});
    });
}

QCoro::Task<std::optional<Json>> PosLocalDatabase::loadOrderSnapshot(QString tableKey)
{
    return run<std::optional<Json>>([tableKey](PosDatabaseConnection &c) -> std::optional<Json> {
        const QList<QVariantMap> rows =
            c.select(QStringLiteral("SELECT order_json FROM local_order_snapshots WHERE table_key = ? LIMIT 1"), {tableKey});
        if (rows.isEmpty())
            return std::nullopt;
        const QVariant value = rows.first().value(QStringLiteral("order_json"));
        const QString text = value.isNull() ? QStringLiteral("{}") : value.toString();
        try {
            Json order = Json::parse(text.toStdString());
            if (!order.is_object())
                return std::nullopt;
            return order;
        } catch (const Json::exception &) {
            return std::nullopt;
        }
    });
}

QCoro::Task<qint64> PosLocalDatabase::loadSmallestSnapshotLineId()
{
    return run<qint64>([](PosDatabaseConnection &c) -> qint64 {
        qint64 smallest = 0;
        for (const QVariantMap &row : c.select(QStringLiteral("SELECT order_json FROM local_order_snapshots"))) {
            const Json order = Json::parse(row.value(QStringLiteral("order_json")).toString().toStdString(), nullptr, false);
            if (!order.is_object() || !order.contains("items") || !order["items"].is_array())
                continue;
            for (const Json &line : order["items"]) {
                if (!line.is_object() || !line.contains("id"))
                    continue;
                const Json &id = line["id"];
                qint64 value = 0;
                if (id.is_number())
                    value = qint64(id.get<double>());
                else if (id.is_string())
                    value = QString::fromStdString(id.get<std::string>()).trimmed().toLongLong();
                smallest = std::min(smallest, value);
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

QCoro::Task<void> PosLocalDatabase::upsertPrintJob(QString jobId, QString kind, Json payload)
{
    return run<void>([jobId, kind, payload = std::move(payload), now = nowText()](PosDatabaseConnection &c) {
        c.exec(QStringLiteral("INSERT OR REPLACE INTO print_job_recovery "
                              "(job_id, kind, payload, status, retry_count, last_error, created_at, acked_at) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
               {jobId, kind, QString::fromStdString(payload.dump()), QStringLiteral("pending"), 0, nullText(), now, nullText()});
    });
}

QCoro::Task<void> PosLocalDatabase::markPrintJobAcked(QString jobId)
{
    return run<void>([jobId, now = nowText()](PosDatabaseConnection &c) {
        c.exec(QStringLiteral("UPDATE print_job_recovery SET status = ?, acked_at = ? WHERE job_id = ?"),
               {QStringLiteral("acked"), now, jobId});
    });
}

QCoro::Task<void> PosLocalDatabase::markPrintJobFailed(QString jobId, QString error)
{
    // One statement: the count is raised where it is stored, never read back and written later.
    return run<void>([jobId, error](PosDatabaseConnection &c) {
        c.exec(QStringLiteral("UPDATE print_job_recovery SET retry_count = COALESCE(retry_count, 0) + 1, last_error = ?, "
                              "status = ? WHERE job_id = ?"),
               {error, QStringLiteral("pending"), jobId});
    });
}

QCoro::Task<QList<QVariantMap>> PosLocalDatabase::loadPendingPrintJobs()
{
    return run<QList<QVariantMap>>([](PosDatabaseConnection &c) {
        return c.select(QStringLiteral("SELECT job_id, kind, payload, status, retry_count, last_error, created_at, acked_at "
                                       "FROM print_job_recovery WHERE status = ?")
                            + kQueueOrder,
                        {QStringLiteral("pending")});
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

QCoro::Task<qint64> PosLocalDatabase::loadLastPollId()
{
    QPointer<PosLocalDatabase> self(this);
    co_await database();
    if (!self)
        co_return 0;
    co_return preferences().getInt(lastPollIdKey).value_or(0);
}

QCoro::Task<void> PosLocalDatabase::saveLastPollId(qint64 id)
{
    QPointer<PosLocalDatabase> self(this);
    co_await database();
    if (!self)
        co_return;
    preferences().setInt(lastPollIdKey, id);
}

QCoro::Task<void> PosLocalDatabase::insertEvent(PosEventStore::Row row)
{
    return run<void>([row = std::move(row)](PosDatabaseConnection &c) {
        c.exec(QStringLiteral("INSERT INTO pos_events (id, type, scope, payload, created_at) VALUES (?, ?, ?, ?, ?)"),
               {row.id, row.type, row.scope, row.payload, row.createdAt});
    });
}

#include "offline/pos_database_connection.h"

#include "offline/pos_database_exception.h"
#include "offline/pos_sqlite_init.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

const QString kCreateMutationQueue = QStringLiteral(
    "CREATE TABLE mutation_queue (id TEXT PRIMARY KEY, type TEXT NOT NULL, payload TEXT NOT NULL, "
    "created_at TEXT NOT NULL, retry_count INTEGER NOT NULL DEFAULT 0, status TEXT NOT NULL DEFAULT 'pending', "
    "last_error TEXT)");
const QString kCreateMutationIndex =
    QStringLiteral("CREATE INDEX idx_mutation_queue_status_created ON mutation_queue (status, created_at)");
const QString kCreateConflictLog = QStringLiteral(
    "CREATE TABLE conflict_log (id INTEGER PRIMARY KEY AUTOINCREMENT, mutation_id TEXT NOT NULL, "
    "mutation_type TEXT NOT NULL, rule TEXT NOT NULL, detail TEXT, created_at TEXT NOT NULL)");
const QString kCreatePrintJobRecovery = QStringLiteral(
    "CREATE TABLE print_job_recovery (job_id TEXT PRIMARY KEY, kind TEXT NOT NULL, payload TEXT NOT NULL, "
    "status TEXT NOT NULL DEFAULT 'pending', retry_count INTEGER NOT NULL DEFAULT 0, last_error TEXT, "
    "created_at TEXT NOT NULL, acked_at TEXT)");
const QString kOrderSnapshotsColumns =
    QStringLiteral("local_order_snapshots (table_key TEXT PRIMARY KEY, order_json TEXT NOT NULL, updated_at TEXT NOT NULL)");
const QString kPosEventsColumns = QStringLiteral(
    "pos_events (id TEXT PRIMARY KEY, type TEXT NOT NULL, scope TEXT NOT NULL, payload TEXT NOT NULL, "
    "created_at TEXT NOT NULL)");
const QString kEventsIndex = QStringLiteral("idx_pos_events_type_created ON pos_events (type, created_at)");

QString errorText(const QSqlError &error)
{
    return error.text().trimmed();
}

} // namespace

PosDatabaseConnection::PosDatabaseConnection(QString filePath, QString connectionName)
    : m_path(std::move(filePath))
    , m_name(std::move(connectionName))
{
}

PosDatabaseConnection::~PosDatabaseConnection()
{
    close();
}

void PosDatabaseConnection::open()
{
    if (m_open)
        return;
    PosSqliteInit::checkDriver();
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    m_db.setDatabaseName(m_path);
    // The main window and the print agent write the same file: wait for the other's lock
    // rather than failing at once.
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!m_db.open()) {
        const QString text = errorText(m_db.lastError());
        close();
        throw PosDatabaseException(QStringLiteral("cannot open %1: %2").arg(m_path, text));
    }
    try {
        execPlain(QStringLiteral("PRAGMA journal_mode=WAL"));
        // A committed change must survive a power cut, not only a crash of the program.
        execPlain(QStringLiteral("PRAGMA synchronous=FULL"));
        inTransaction([this] {
            const QList<QVariantMap> rows = select(QStringLiteral("PRAGMA user_version"));
            const int version = rows.isEmpty() ? 0 : rows.first().first().toInt();
            if (version == 0)
                createSchema();
            else if (version < schemaVersion)
                upgradeSchema(version);
            // A file from a newer version is used as it is: there is no downgrade.
            if (version < schemaVersion)
                execPlain(QStringLiteral("PRAGMA user_version = %1").arg(schemaVersion));
        });
    } catch (...) {
        close();
        throw;
    }
    m_open = true;
}

void PosDatabaseConnection::close()
{
    m_claims.clear();
    m_statements.clear();
    if (m_db.isValid()) {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    m_open = false;
}

void PosDatabaseConnection::createSchema()
{
    execPlain(kCreateMutationQueue);
    execPlain(kCreateMutationIndex);
    execPlain(kCreateConflictLog);
    execPlain(kCreatePrintJobRecovery);
    execPlain(QStringLiteral("CREATE TABLE ") + kOrderSnapshotsColumns);
    execPlain(QStringLiteral("CREATE TABLE ") + kPosEventsColumns);
    execPlain(QStringLiteral("CREATE INDEX ") + kEventsIndex);
}

void PosDatabaseConnection::upgradeSchema(int oldVersion)
{
    if (oldVersion < 2)
        execPlain(QStringLiteral("CREATE TABLE IF NOT EXISTS ") + kOrderSnapshotsColumns);
    if (oldVersion < 3) {
        execPlain(QStringLiteral("CREATE TABLE IF NOT EXISTS ") + kPosEventsColumns);
        execPlain(QStringLiteral("CREATE INDEX IF NOT EXISTS ") + kEventsIndex);
    }
}

void PosDatabaseConnection::execPlain(const QString &sql)
{
    QSqlQuery q(m_db);
    if (!q.exec(sql))
        throw PosDatabaseException(errorText(q.lastError()));
}

QSqlQuery &PosDatabaseConnection::prepared(const QString &sql)
{
    auto it = m_statements.find(sql);
    if (it == m_statements.end()) {
        auto q = std::make_shared<QSqlQuery>(m_db);
        if (!q->prepare(sql))
            throw PosDatabaseException(errorText(q->lastError()));
        it = m_statements.insert(sql, q);
    }
    return **it;
}

int PosDatabaseConnection::exec(const QString &sql, const QVariantList &values)
{
    QSqlQuery &q = prepared(sql);
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    const bool ok = q.exec();
    const int changed = ok ? q.numRowsAffected() : 0;
    const QSqlError error = q.lastError();
    q.finish();
    if (!ok)
        throw PosDatabaseException(errorText(error));
    return changed;
}

QList<QVariantMap> PosDatabaseConnection::select(const QString &sql, const QVariantList &values)
{
    QSqlQuery &q = prepared(sql);
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec()) {
        const QSqlError error = q.lastError();
        q.finish();
        throw PosDatabaseException(errorText(error));
    }
    QList<QVariantMap> rows;
    while (q.next()) {
        const QSqlRecord record = q.record();
        QVariantMap row;
        for (int i = 0; i < record.count(); ++i)
            row.insert(record.fieldName(i), record.value(i));
        rows.append(row);
    }
    // A statement left open would hold its read snapshot and keep the WAL from being checkpointed.
    q.finish();
    return rows;
}

void PosDatabaseConnection::begin()
{
    // IMMEDIATE takes the write lock at once, so the busy time-out applies; a deferred transaction
    // that starts reading could fail outright when the other process writes in between.
    execPlain(QStringLiteral("BEGIN IMMEDIATE"));
}

void PosDatabaseConnection::commit()
{
    execPlain(QStringLiteral("COMMIT"));
}

void PosDatabaseConnection::rollback()
{
    QSqlQuery q(m_db);
    q.exec(QStringLiteral("ROLLBACK"));
}

std::exception_ptr PosDatabaseConnection::inSavepoint(const std::function<void()> &work)
{
    execPlain(QStringLiteral("SAVEPOINT part"));
    try {
        work();
        execPlain(QStringLiteral("RELEASE part"));
        return nullptr;
    } catch (...) {
        QSqlQuery undo(m_db);
        undo.exec(QStringLiteral("ROLLBACK TO part"));
        undo.exec(QStringLiteral("RELEASE part"));
        return std::current_exception();
    }
}

std::unique_ptr<QLockFile> PosDatabaseConnection::takeClaimLock(const QString &id) const
{
    // The id comes from stored data; only its hash goes into the file name.
    const QByteArray hash = QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha1).toHex();
    auto lock = std::make_unique<QLockFile>(m_path + QStringLiteral(".claim-") + QString::fromLatin1(hash) + QStringLiteral(".lock"));
    // Only a dead owner makes a claim stale, never its age: a send may take long.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return nullptr;
    return lock;
}

bool PosDatabaseConnection::claimMutation(const QString &id)
{
    if (m_claims.contains(id))
        return false; // ours, and being sent
    // Everything below runs under the write lock, so no other connection claims in between.
    begin();
    try {
        if (!claimInTransaction(id)) {
            rollback();
            return false;
        }
        commit();
        return true;
    } catch (...) {
        m_claims.remove(id);
        rollback();
        throw;
    }
}

bool PosDatabaseConnection::claimInTransaction(const QString &id)
{
    if (m_claims.contains(id))
        return false;
    std::shared_ptr<QLockFile> lock;
    bool claimed = false;
    if (exec(QStringLiteral("UPDATE mutation_queue SET status = 'syncing' WHERE id = ? AND status = 'pending'"), {id}) == 1) {
        // Without the lock file a live sender still holds it (it has put the row back and
        // is finishing): leave the row as it was.
        lock = takeClaimLock(id);
        claimed = lock != nullptr;
    } else if ((lock = takeClaimLock(id))) {
        // Syncing with no live claimant: left behind by a process that ended while sending.
        claimed = exec(QStringLiteral("UPDATE mutation_queue SET status = 'syncing' WHERE id = ? AND status = 'syncing'"), {id}) == 1;
    }
    if (claimed)
        m_claims.insert(id, lock);
    return claimed;
}

void PosDatabaseConnection::releaseClaim(const QString &id)
{
    m_claims.remove(id); // unlocking removes the lock file
}

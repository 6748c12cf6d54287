#include "offline/pos_database_connection.h"

#include "core/pos_storage_busy_exception.h"
#include "core/pos_uuid.h"
#include "offline/pos_database_exception.h"
#include "platform/pos_file_lock.h"
#include "platform/pos_process_identity.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <optional>

namespace {

QString sqlErrorText(const QSqlError &error)
{
    return error.text().trimmed();
}

// SQLITE_BUSY and SQLITE_LOCKED, with their extended forms: the other process kept the lock for
// longer than the busy time. Told apart so that the cashier learns the action can be made again.
bool isLockError(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok && ((code & 0xff) == 5 || (code & 0xff) == 6);
}

[[noreturn]] void throwSqlError(const QSqlError &error)
{
    if (isLockError(error))
        throw PosStorageBusyException(sqlErrorText(error));
    throw PosDatabaseException(sqlErrorText(error));
}

// Owner ids name files: only the forms this program writes are ever turned into a path. An owner
// id is a new UUID, followed by the process that holds it (its id and start): "<uuid>.<pid>.<start>".
// Rows claimed before the process was part of it carry the UUID alone.
const QRegularExpression &ownerIdForm()
{
    static const QRegularExpression form(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}(?:\\.([0-9]{1,10})\\.([0-9]{1,20}))?$"));
    return form;
}

bool isOwnerIdForm(const QString &owner)
{
    return ownerIdForm().match(owner).hasMatch();
}

// The process an owner id names, if it names one.
std::optional<PosProcessIdentity::Id> ownerProcess(const QString &owner)
{
    const QRegularExpressionMatch m = ownerIdForm().match(owner);
    if (!m.hasMatch() || m.captured(1).isEmpty())
        return std::nullopt;
    PosProcessIdentity::Id id;
    id.pid = m.captured(1).toLongLong();
    id.started = m.captured(2).toULongLong();
    return id;
}

// Owners whose connection of this process has closed: their locks are gone with them, and their
// process still runs.
struct ClosedOwners
{
    QMutex mutex;
    QSet<QString> ids;
};

ClosedOwners &closedOwners()
{
    static ClosedOwners closed;
    return closed;
}

QString ownerLockPath(const QString &folder, const QString &owner)
{
    return QDir(folder).filePath(owner + QStringLiteral(".lock"));
}

} // namespace

PosDatabaseConnection::PosDatabaseConnection(QString filePath, QString connectionName, Schema schema)
    : m_path(std::move(filePath))
    , m_name(std::move(connectionName))
    , m_schema(std::move(schema))
{
}

PosDatabaseConnection::~PosDatabaseConnection()
{
    close();
}

void PosDatabaseConnection::checkDriver()
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        throw PosDatabaseException(QStringLiteral("the Qt SQLite driver (QSQLITE) is not available"));
}

QString PosDatabaseConnection::ownersFolder(const QString &filePath)
{
    return filePath + QStringLiteral(".owners");
}

void PosDatabaseConnection::open()
{
    if (m_open)
        return;
    checkDriver();
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    m_db.setDatabaseName(m_path);
    // The main window and the print agent write the same file: wait for the other's lock
    // rather than failing at once.
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(m_busyTimeout.count()));
    if (!m_db.open()) {
        const QString text = sqlErrorText(m_db.lastError());
        close();
        throw PosDatabaseException(QStringLiteral("cannot open %1: %2").arg(m_path, text));
    }
    try {
        takeOwnerLock();
        execPlain(QStringLiteral("PRAGMA journal_mode=WAL"));
        // A committed change must survive a power cut, not only a crash of the program; only
        // transactions that say so commit with less.
        execPlain(QStringLiteral("PRAGMA synchronous=FULL"));
        // The queue's indexes of an evening offline (10,000 changes) stay in memory, so that a
        // change costs the same with a long backlog as with a short one.
        execPlain(QStringLiteral("PRAGMA cache_size=-16384"));
        auto userVersion = [this] {
            const QList<QVariantMap> rows = select(QStringLiteral("PRAGMA user_version"));
            return rows.isEmpty() ? 0 : rows.first().first().toInt();
        };
        // Read first without the write lock: a file already at this version (every open but the
        // first after an update) opens while the other process is inside a commit. A file from a
        // newer version is used as it is: there is no downgrade.
        if (userVersion() < m_schema.version) {
            inTransaction([this, &userVersion] {
                // Read again under the lock: the other process may have brought it up meanwhile.
                const int version = userVersion();
                if (version == 0 && m_schema.create)
                    m_schema.create(*this);
                else if (version < m_schema.version && m_schema.upgrade)
                    m_schema.upgrade(*this, version);
                if (version < m_schema.version)
                    execPlain(QStringLiteral("PRAGMA user_version = %1").arg(m_schema.version));
            });
        }
        if (m_schema.afterOpen)
            m_schema.afterOpen(*this);
    } catch (...) {
        close();
        throw;
    }
    m_open = true;
}

void PosDatabaseConnection::setBusyTimeout(std::chrono::milliseconds timeout)
{
    m_busyTimeout = timeout;
    if (m_open)
        execPlain(QStringLiteral("PRAGMA busy_timeout = %1").arg(timeout.count()));
}

void PosDatabaseConnection::takeOwnerLock()
{
    const QString folder = ownersFolder(m_path);
    QDir().mkpath(folder);
    // The locks left by connections that ended: nobody holds them any more.
    for (const QString &name : QDir(folder).entryList({QStringLiteral("*.lock")}, QDir::Files))
        PosFileLock::removeIfFree(QDir(folder).filePath(name));
    const PosProcessIdentity::Id process = PosProcessIdentity::current();
    for (int attempt = 0; attempt < 5 && !m_ownerLock; ++attempt) {
        const QString owner = QStringLiteral("%1.%2.%3").arg(generatePosUuid()).arg(process.pid).arg(process.started);
        m_ownerLock = PosFileLock::create(ownerLockPath(folder, owner));
        if (m_ownerLock)
            m_ownerId = owner;
    }
    if (!m_ownerLock)
        throw PosDatabaseException(QStringLiteral("cannot create an owner lock in %1").arg(folder));
}

void PosDatabaseConnection::keepOwnerLock()
{
    // Someone removed the lock, or its whole folder: while it is missing this claimant is known
    // alive only by its process, so it is made again under the same name.
    if (!m_ownerLock || QFileInfo::exists(m_ownerLock->path()))
        return;
    const QString path = m_ownerLock->path();
    m_ownerLock.reset();
    QDir().mkpath(QFileInfo(path).absolutePath());
    m_ownerLock = PosFileLock::create(path);
    if (!m_ownerLock)
        qWarning().noquote() << QStringLiteral("PosDatabaseConnection: the owner lock %1 could not be made again").arg(path);
}

void PosDatabaseConnection::close()
{
    if (!m_ownerId.isEmpty()) {
        ClosedOwners &closed = closedOwners();
        QMutexLocker lock(&closed.mutex);
        closed.ids.insert(m_ownerId);
    }
    m_statements.clear();
    if (m_db.isValid()) {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    m_ownerLock.reset();
    m_ownerId.clear();
    m_open = false;
}

bool PosDatabaseConnection::isOwnerAlive(const QString &owner)
{
    if (!m_ownerId.isEmpty() && owner == m_ownerId)
        return true;
    if (!isOwnerIdForm(owner) || m_goneOwners.contains(owner))
        return false;
    {
        ClosedOwners &closed = closedOwners();
        QMutexLocker lock(&closed.mutex);
        if (closed.ids.contains(owner))
            return false;
    }
    if (PosFileLock::isHeld(ownerLockPath(ownersFolder(m_path), owner)))
        return true;
    // Not held: its holder has ended, or the lock was taken from under a live holder (removed by
    // hand, folder and all, or caught while the holder makes it again). An owner id that names its
    // process is judged by that process; one that does not counts as gone.
    const std::optional<PosProcessIdentity::Id> process = ownerProcess(owner);
    if (process && PosProcessIdentity::isRunning(*process))
        return true;
    m_goneOwners.insert(owner);
    return false;
}

void PosDatabaseConnection::execPlain(const QString &sql)
{
    QSqlQuery q(m_db);
    if (!q.exec(sql))
        throwSqlError(q.lastError());
}

QSqlQuery &PosDatabaseConnection::prepared(const QString &sql)
{
    auto it = m_statements.find(sql);
    if (it == m_statements.end()) {
        auto q = std::make_shared<QSqlQuery>(m_db);
        // Rows are only ever read once, in order: no copy of them is kept for going back.
        q->setForwardOnly(true);
        if (!q->prepare(sql))
            throwSqlError(q->lastError());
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
        throwSqlError(error);
    return changed;
}

QSqlQuery &PosDatabaseConnection::query(const QString &sql, const QVariantList &values)
{
    QSqlQuery &q = prepared(sql);
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec()) {
        const QSqlError error = q.lastError();
        q.finish();
        throwSqlError(error);
    }
    return q;
}

QList<QVariantMap> PosDatabaseConnection::select(const QString &sql, const QVariantList &values)
{
    QSqlQuery &q = query(sql, values);
    // The names once per query, not once per row.
    const QSqlRecord columns = q.record();
    QStringList names;
    names.reserve(columns.count());
    for (int i = 0; i < columns.count(); ++i)
        names.append(columns.fieldName(i));
    QList<QVariantMap> rows;
    while (q.next()) {
        QVariantMap row;
        for (int i = 0; i < names.size(); ++i)
            row.insert(names.at(i), q.value(i));
        rows.append(std::move(row));
    }
    // A statement left open would hold its read snapshot and keep the WAL from being checkpointed.
    q.finish();
    return rows;
}

QList<QVariantList> PosDatabaseConnection::selectValues(const QString &sql, const QVariantList &values)
{
    QSqlQuery &q = query(sql, values);
    const int columns = q.record().count();
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row.append(q.value(i));
        rows.append(std::move(row));
    }
    // As select(): no statement is left holding a read snapshot.
    q.finish();
    return rows;
}

void PosDatabaseConnection::begin(Durability durability)
{
    keepOwnerLock();
    if (durability == Durability::normal) {
        exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        m_relaxed = true;
    }
    // IMMEDIATE takes the write lock at once, so the busy time-out applies; a deferred transaction
    // that starts reading could fail outright when the other process writes in between.
    try {
        exec(QStringLiteral("BEGIN IMMEDIATE"));
    } catch (...) {
        restoreDurability();
        throw;
    }
}

void PosDatabaseConnection::commit()
{
    exec(QStringLiteral("COMMIT"));
    restoreDurability();
}

void PosDatabaseConnection::rollback()
{
    QSqlQuery q(m_db);
    q.exec(QStringLiteral("ROLLBACK"));
    restoreDurability();
}

void PosDatabaseConnection::restoreDurability()
{
    if (!m_relaxed)
        return;
    m_relaxed = false;
    exec(QStringLiteral("PRAGMA synchronous=FULL"));
}

std::exception_ptr PosDatabaseConnection::inSavepoint(const std::function<void()> &work)
{
    // Kept prepared: a delivered change opens several savepoints in its commit.
    exec(QStringLiteral("SAVEPOINT part"));
    try {
        work();
        exec(QStringLiteral("RELEASE part"));
        return nullptr;
    } catch (...) {
        QSqlQuery undo(m_db);
        undo.exec(QStringLiteral("ROLLBACK TO part"));
        undo.exec(QStringLiteral("RELEASE part"));
        return std::current_exception();
    }
}

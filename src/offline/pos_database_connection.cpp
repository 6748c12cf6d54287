#include "offline/pos_database_connection.h"

#include "core/pos_uuid.h"
#include "offline/pos_database_exception.h"
#include "platform/pos_file_lock.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

QString sqlErrorText(const QSqlError &error)
{
    return error.text().trimmed();
}

// Owner ids name files: only the form this program writes is ever turned into a path.
bool isOwnerIdForm(const QString &owner)
{
    static const QRegularExpression form(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    return form.match(owner).hasMatch();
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
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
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
        inTransaction([this] {
            const QList<QVariantMap> rows = select(QStringLiteral("PRAGMA user_version"));
            const int version = rows.isEmpty() ? 0 : rows.first().first().toInt();
            if (version == 0 && m_schema.create)
                m_schema.create(*this);
            else if (version < m_schema.version && m_schema.upgrade)
                m_schema.upgrade(*this, version);
            // A file from a newer version is used as it is: there is no downgrade.
            if (version < m_schema.version)
                execPlain(QStringLiteral("PRAGMA user_version = %1").arg(m_schema.version));
        });
        if (m_schema.afterOpen)
            m_schema.afterOpen(*this);
    } catch (...) {
        close();
        throw;
    }
    m_open = true;
}

void PosDatabaseConnection::takeOwnerLock()
{
    const QString folder = ownersFolder(m_path);
    QDir().mkpath(folder);
    // The locks left by connections that ended: nobody holds them any more.
    for (const QString &name : QDir(folder).entryList({QStringLiteral("*.lock")}, QDir::Files))
        PosFileLock::removeIfFree(QDir(folder).filePath(name));
    for (int attempt = 0; attempt < 5 && !m_ownerLock; ++attempt) {
        const QString owner = generatePosUuid();
        m_ownerLock = PosFileLock::create(ownerLockPath(folder, owner));
        if (m_ownerLock)
            m_ownerId = owner;
    }
    if (!m_ownerLock)
        throw PosDatabaseException(QStringLiteral("cannot create an owner lock in %1").arg(folder));
}

void PosDatabaseConnection::close()
{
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
    if (PosFileLock::isHeld(ownerLockPath(ownersFolder(m_path), owner)))
        return true;
    m_goneOwners.insert(owner);
    return false;
}

void PosDatabaseConnection::execPlain(const QString &sql)
{
    QSqlQuery q(m_db);
    if (!q.exec(sql))
        throw PosDatabaseException(sqlErrorText(q.lastError()));
}

QSqlQuery &PosDatabaseConnection::prepared(const QString &sql)
{
    auto it = m_statements.find(sql);
    if (it == m_statements.end()) {
        auto q = std::make_shared<QSqlQuery>(m_db);
        if (!q->prepare(sql))
            throw PosDatabaseException(sqlErrorText(q->lastError()));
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
        throw PosDatabaseException(sqlErrorText(error));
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
        throw PosDatabaseException(sqlErrorText(error));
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

void PosDatabaseConnection::begin(Durability durability)
{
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

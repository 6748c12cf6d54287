#pragma once

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>

class PosFileLock;
class QSqlQuery;

// One connection to a database file. Lives on a worker thread and is used only there. Opening
// creates or upgrades the schema that the owner of the file describes; statements are prepared
// once and bound.
//
// Each open connection is a claimant of its own: it holds an owner lock beside the file for as
// long as it is open (the operating system lets go of it when the process ends, however it ends),
// so that rows it marks with ownerId() can be told from rows marked by a connection that is gone.
class PosDatabaseConnection
{
public:
    // How a commit reaches the disk. A full commit survives a power cut; a normal one survives a
    // crash of the program but may be lost with the power (and is made durable by the next full
    // commit, which syncs the journal it follows).
    enum class Durability { full, normal };

    struct Schema
    {
        int version = 0;
        std::function<void(PosDatabaseConnection &)> create;                  // a new file
        std::function<void(PosDatabaseConnection &, int oldVersion)> upgrade; // an older one
        std::function<void(PosDatabaseConnection &)> afterOpen;               // every open, outside the schema change
    };

    PosDatabaseConnection(QString filePath, QString connectionName, Schema schema);
    ~PosDatabaseConnection();

    PosDatabaseConnection(const PosDatabaseConnection &) = delete;
    PosDatabaseConnection &operator=(const PosDatabaseConnection &) = delete;

    // Fails with PosDatabaseException when Qt's SQLite driver is missing.
    static void checkDriver();

    bool isOpen() const { return m_open; }
    const QString &filePath() const { return m_path; }
    // Opens the file (WAL journal, busy time-out, full sync), takes the owner lock and brings the
    // schema to its version. On failure nothing is kept, so the next call tries again.
    void open();
    // How long a statement waits for the other process's write lock before it fails (5 s unless
    // set; tests shorten it). Applies at once when the file is open.
    void setBusyTimeout(std::chrono::milliseconds timeout);
    void close();

    // Runs a prepared statement with the values bound in order; gives the number of rows changed.
    int exec(const QString &sql, const QVariantList &values = {});
    // Runs a prepared query and gives its rows as column name -> value.
    QList<QVariantMap> select(const QString &sql, const QVariantList &values = {});
    // The same, each row as its values in the query's column order (no names: for many rows).
    QList<QVariantList> selectValues(const QString &sql, const QVariantList &values = {});
    // A statement that is not kept prepared (schema changes).
    void execPlain(const QString &sql);

    // Runs `work` inside BEGIN IMMEDIATE … COMMIT, rolling back when it throws.
    template<typename F>
    auto inTransaction(F &&work, Durability durability = Durability::full) -> decltype(work())
    {
        begin(durability);
        try {
            if constexpr (std::is_void_v<decltype(work())>) {
                work();
                commit();
            } else {
                auto result = work();
                commit();
                return result;
            }
        } catch (...) {
            rollback();
            throw;
        }
    }

    // Runs `work` inside a savepoint of the caller's transaction: when it throws, only its own
    // changes are undone, the transaction goes on and the error is given back.
    std::exception_ptr inSavepoint(const std::function<void()> &work);

    // The claimant this connection stands for while it is open.
    const QString &ownerId() const { return m_ownerId; }
    // Whether the claimant `owner` is still alive: it holds its owner lock, or (its lock removed
    // from under it) the process it names still runs. An unknown, empty or unreadable owner, one
    // that names no process and holds no lock, and one of a connection of this process that has
    // closed, count as gone. What is found gone stays gone: an owner id is never used twice.
    bool isOwnerAlive(const QString &owner);
    // The folder of the owner locks of this file.
    static QString ownersFolder(const QString &filePath);

private:
    QSqlQuery &prepared(const QString &sql);
    // The prepared statement with the values bound, run; it throws when the run fails.
    QSqlQuery &query(const QString &sql, const QVariantList &values);
    void begin(Durability durability);
    void commit();
    void rollback();
    void restoreDurability();
    void takeOwnerLock();
    // Makes the owner lock again when its file has gone (checked before every transaction).
    void keepOwnerLock();

    QString m_path;
    QString m_name;
    Schema m_schema;
    QSqlDatabase m_db;
    bool m_open = false;
    bool m_relaxed = false; // the current transaction commits without a full sync
    std::chrono::milliseconds m_busyTimeout{5000};
    QHash<QString, std::shared_ptr<QSqlQuery>> m_statements;
    std::unique_ptr<PosFileLock> m_ownerLock;
    QString m_ownerId;
    QSet<QString> m_goneOwners;
};

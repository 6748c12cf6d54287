#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <exception>
#include <functional>
#include <memory>

class QLockFile;
class QSqlQuery;

// The one connection of a PosLocalDatabase. Lives on the database's worker thread and is used
// only there. Opening creates or upgrades the schema; statements are prepared once and bound.
class PosDatabaseConnection
{
public:
    static constexpr int schemaVersion = 3;

    PosDatabaseConnection(QString filePath, QString connectionName);
    ~PosDatabaseConnection();

    PosDatabaseConnection(const PosDatabaseConnection &) = delete;
    PosDatabaseConnection &operator=(const PosDatabaseConnection &) = delete;

    bool isOpen() const { return m_open; }
    // Opens the file (WAL journal, busy time-out, full sync) and brings the schema to version 3.
    // On failure nothing is kept, so the next call tries again.
    void open();
    void close();

    // Runs a prepared statement with the values bound in order; gives the number of rows changed.
    int exec(const QString &sql, const QVariantList &values = {});
    // Runs a prepared query and gives its rows as column name -> value.
    QList<QVariantMap> select(const QString &sql, const QVariantList &values = {});

    // Runs `work` inside BEGIN IMMEDIATE … COMMIT, rolling back when it throws.
    template<typename F>
    auto inTransaction(F &&work) -> decltype(work())
    {
        begin();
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

    // Claims a queued mutation for sending: one conditional update from pending to syncing, which
    // is ours only when it changed exactly one row. A syncing row whose claimant is gone (a
    // process that ended while sending) may be claimed again. Claims are marked by lock files
    // beside the database so that other processes can tell a live claim from a dead one.
    bool claimMutation(const QString &id);
    // The same inside a transaction the caller runs; false leaves the row unchanged, and a
    // rollback of that transaction must be followed by releaseClaim.
    bool claimInTransaction(const QString &id);
    // Forgets our claim of `id` (its row has left syncing, or was replaced).
    void releaseClaim(const QString &id);
    bool holdsClaim(const QString &id) const { return m_claims.contains(id); }

private:
    void execPlain(const QString &sql);
    QSqlQuery &prepared(const QString &sql);
    void begin();
    void commit();
    void rollback();
    void createSchema();
    void upgradeSchema(int oldVersion);
    std::unique_ptr<QLockFile> takeClaimLock(const QString &id) const;

    QString m_path;
    QString m_name;
    QSqlDatabase m_db;
    bool m_open = false;
    QHash<QString, std::shared_ptr<QSqlQuery>> m_statements;
    QHash<QString, std::shared_ptr<QLockFile>> m_claims;
};

#pragma once

#include "offline/connectivity_probe.h"
#include "offline/mutation_queue_store.h"
#include "offline/pos_local_database.h"
#include "platform/pos_preferences.h"

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QVariantList>

#include <memory>

// A probe that asks only `url` (the stand-in's no-content route, or a closed port) and never
// reuses an answer, so every question sees the network as it is now.
inline std::shared_ptr<ConnectivityProbe> loopbackProbe(const QString &url)
{
    ConnectivityProbe::Options o;
    o.endpoints = {QUrl(url)};
    o.deadline = std::chrono::milliseconds(2000);
    o.reuseWindow = std::chrono::milliseconds(0);
    return std::make_shared<ConnectivityProbe>(o);
}

// A database file and a preferences file in a fresh temporary folder.
class TempDatabase
{
public:
    TempDatabase();

    QString path() const { return m_dir.filePath(PosLocalDatabase::fileName); }
    QString dir() const { return m_dir.path(); }
    PosPreferences &prefs() { return *m_prefs; }
    PosLocalDatabase &db() { return *m_db; }
    // The queue store over db(), announcing on the process-wide events.
    MutationQueueStore &queue() { return *m_queue; }
    // Another connection to the same file, as a second process would have.
    std::unique_ptr<PosLocalDatabase> openAnother();
    void reopen();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<PosPreferences> m_prefs;
    std::unique_ptr<PosLocalDatabase> m_db;
    std::unique_ptr<MutationQueueStore> m_queue;
};

// A queue store over another connection, as a second process would have it.
std::unique_ptr<MutationQueueStore> queueOver(PosLocalDatabase &db);

// A plain connection on the test thread, to look at the file as sqlite3 would.
class SqlInspector
{
public:
    explicit SqlInspector(const QString &path);
    ~SqlInspector();

    QVariant value(const QString &sql, const QVariantList &values = {});
    QList<QVariantList> rows(const QString &sql, const QVariantList &values = {});
    void exec(const QString &sql, const QVariantList &values = {});

private:
    QString m_name;
    QSqlDatabase m_db;
};

/*
 * Gives offline tests a throwaway database with a queue store over it, and a raw SQLite connection
 * for looking at a database file from outside. The constructor and later reopens use the same
 * path, so a reopened database sees what was written before. Failures in the raw connection are
 * thrown as std::runtime_error with the driver's text.
 */
#include "offline_test_support.h"

#include "offline/pos_sync_events.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <stdexcept>

TempDatabase::TempDatabase()
    : m_prefs(std::make_unique<PosPreferences>(m_dir.filePath(QStringLiteral("velmora_pos.ini"))))
{
    reopen();
}

std::unique_ptr<PosLocalDatabase> TempDatabase::openAnother()
{
    auto db = std::make_unique<PosLocalDatabase>(path());
    db->setPreferences(m_prefs.get());
    return db;
}

void TempDatabase::reopen()
{
    // The queue store was built over a reference to *m_db, so it has to go first.
    m_queue.reset();
    m_db.reset();
    m_db = openAnother();
    m_queue = queueOver(*m_db);
}

std::unique_ptr<MutationQueueStore> queueOver(PosLocalDatabase &db)
{
    return std::make_unique<MutationQueueStore>(db, PosSyncEvents::instance());
}

SqlInspector::SqlInspector(const QString &path)
{
    static int next = 0;
    // Qt replaces an existing connection that is given the same name, so each inspector takes a
    // new one: inspector_0, inspector_1 and so on.
    m_name = QStringLiteral("inspector_%1").arg(next++);
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    m_db.setDatabaseName(path);
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!m_db.open())
        throw std::runtime_error(m_db.lastError().text().toStdString());
}

SqlInspector::~SqlInspector()
{
    m_db.close();
    // removeDatabase expects no QSqlDatabase copy to remain on the connection, so the member is
    // emptied first.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

QList<QVariantList> SqlInspector::rows(const QString &sql, const QVariantList &values)
{
    QSqlQuery q(m_db);
    if (!q.prepare(sql))
        throw std::runtime_error(q.lastError().text().toStdString());
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec())
        throw std::runtime_error(q.lastError().text().toStdString());
    QList<QVariantList> out;
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i);
        out << row;
    }
    return out;
}

QVariant SqlInspector::value(const QString &sql, const QVariantList &values)
{
    const auto all = rows(sql, values);
    return all.isEmpty() || all.first().isEmpty() ? QVariant() : all.first().first();
}

void SqlInspector::exec(const QString &sql, const QVariantList &values)
{
    rows(sql, values);
}

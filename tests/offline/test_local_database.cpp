/*
 * Checks the local database against real files: its schema and upgrades, the queue of changes, the
 * import of the older queue from the preferences, order snapshots, print jobs and the claims by
 * which several connections share rows. A test typically acts through the program's own objects,
 * waits for each task with runTask, and then looks at the file with plain SQL through a separate
 * inspector. Files of older versions are made by hand and upgraded at the next open. A second
 * process is played by a second connection to the same file. Where age or a stored time matters,
 * the clock is replaced.
 */
#include "core/pos_storage_busy_exception.h"
#include "l10n/pos_locale_controller.h"
#include "offline/pos_conflict_resolver.h"
#include "offline/pos_database_connection.h"
#include "offline/pos_database_exception.h"
#include "offline/pos_sync_events.h"
#include "offline/pos_local_database.h"
#include "offline_test_support.h"
#include "support/async_test.h"
#include "support/test_registry.h"
#include "util/app_error.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

namespace {

// The queue as versions 1 to 3 made it. SQLite keeps the text of a CREATE statement and the tests
// compare that text exactly, so spacing and upper case matter. The later shapes are derived by
// replacing the end of this text; if its last column changed, the replacement would find nothing
// and leave the text as it is.
const QString kQueueDdl = QStringLiteral(
    "CREATE TABLE mutation_queue (id TEXT PRIMARY KEY, type TEXT NOT NULL, payload TEXT NOT NULL, "
    "created_at TEXT NOT NULL, retry_count INTEGER NOT NULL DEFAULT 0, status TEXT NOT NULL DEFAULT 'pending', "
    "last_error TEXT)");
// Present up to version 5 and dropped by version 6. It stays here to build old files and to check
// that an upgrade removes it.
const QString kQueueIndexDdl =
    QStringLiteral("CREATE INDEX idx_mutation_queue_status_created ON mutation_queue (status, created_at)");
const QString kConflictDdl = QStringLiteral(
    "CREATE TABLE conflict_log (id INTEGER PRIMARY KEY AUTOINCREMENT, mutation_id TEXT NOT NULL, "
    "mutation_type TEXT NOT NULL, rule TEXT NOT NULL, detail TEXT, created_at TEXT NOT NULL)");
// Used for files up to version 4, which have no owner column.
const QString kPrintDdl = QStringLiteral(
    "CREATE TABLE print_job_recovery (job_id TEXT PRIMARY KEY, kind TEXT NOT NULL, payload TEXT NOT NULL, "
    "status TEXT NOT NULL DEFAULT 'pending', retry_count INTEGER NOT NULL DEFAULT 0, last_error TEXT, "
    "created_at TEXT NOT NULL, acked_at TEXT)");
// Version 5: the claimant printing a job.
const QString kPrintDdl5 = QString(kPrintDdl).replace(QStringLiteral("acked_at TEXT)"), QStringLiteral("acked_at TEXT, owner TEXT)"));
// First found in version 2, so a version 1 file has to gain this table during its upgrade.
const QString kSnapshotsDdl = QStringLiteral(
    "CREATE TABLE local_order_snapshots (table_key TEXT PRIMARY KEY, order_json TEXT NOT NULL, updated_at TEXT NOT NULL)");
// First found in version 3, together with its index.
const QString kEventsDdl = QStringLiteral(
    "CREATE TABLE pos_events (id TEXT PRIMARY KEY, type TEXT NOT NULL, scope TEXT NOT NULL, payload TEXT NOT NULL, "
    "created_at TEXT NOT NULL)");
const QString kEventsIndexDdl = QStringLiteral("CREATE INDEX idx_pos_events_type_created ON pos_events (type, created_at)");
// Version 4: what orders, holds back and claims a queued change, in columns with indexes.
const QString kQueueDdl4 = QString(kQueueDdl).replace(QStringLiteral("last_error TEXT)"),
                                                      QStringLiteral("last_error TEXT, seq INTEGER, owner TEXT, table_key TEXT, linked_table TEXT)"));
// Three of these are partial: they hold only open rows, and SQLite uses such an index only for a
// query whose condition implies the index's own. The order matters here too, since the later list
// and the version 5 test pick entries by position; entry 3 is the index on linked tables.
const QStringList kQueueIndexes4 = {
    QStringLiteral("CREATE INDEX idx_mutation_queue_seq ON mutation_queue (seq)"),
    QStringLiteral("CREATE INDEX idx_mutation_queue_open ON mutation_queue (seq) WHERE status IN ('pending', 'syncing')"),
    QStringLiteral("CREATE INDEX idx_mutation_queue_open_table ON mutation_queue (table_key, seq) WHERE status IN ('pending', 'syncing')"),
    QStringLiteral("CREATE INDEX idx_mutation_queue_open_linked ON mutation_queue (linked_table, seq) WHERE status IN ('pending', 'syncing')"),
};
// Version 6: no (status, created_at) index; synced rows by age; linked tables only where there is one.
const QStringList kQueueIndexes6 = {
    kQueueIndexes4.at(0),
    kQueueIndexes4.at(1),
    kQueueIndexes4.at(2),
    QStringLiteral("CREATE INDEX idx_mutation_queue_synced ON mutation_queue (created_at) WHERE status = 'synced'"),
    QStringLiteral("CREATE INDEX idx_mutation_queue_open_linked ON mutation_queue (linked_table, seq) WHERE status IN ('pending', 'syncing')"
                   " AND linked_table IS NOT NULL"),
};
// Version 7: the refusal a cashier has still to read, with an index of those rows.
const QString kQueueDdl7 = QString(kQueueDdl4).replace(QStringLiteral("linked_table TEXT)"),
                                                       QStringLiteral("linked_table TEXT, refusal_notice INTEGER NOT NULL DEFAULT 0)"));
// The order is the one in which a fresh file creates them, because the schema test compares
// position by position.
const QStringList kQueueIndexes7 =
    kQueueIndexes6 + QStringList{QStringLiteral("CREATE INDEX idx_mutation_queue_refusals ON mutation_queue (seq) WHERE refusal_notice = 1")};

// The rows made here are additions to table 12, so the tests that use it vary only id, time,
// status, tries and error.
PosMutationRecord record(const QString &id, const QDateTime &at, PosMutationStatus status = PosMutationStatus::pending,
                         int retries = 0, std::optional<QString> error = std::nullopt)
{
    return PosMutationRecord::create(id, PosMutationType::createOrder, Json{{"table", "12"}}, at, retries, status, error);
}

// Keeps the order of the list, so that comparing ids also checks the order in which rows were
// loaded.
QStringList ids(const QList<PosMutationRecord> &records)
{
    QStringList out;
    for (const auto &r : records)
        out << r.id();
    return out;
}

// A local time, as the stored times are. It is a plain function so that it can be handed to the
// database as its clock.
QDateTime fixedNow()
{
    return QDateTime(QDate(2025, 3, 8), QTime(12, 0, 0));
}

} // namespace

class TestPosLocalDatabase : public QObject
{
    Q_OBJECT

private slots:
    void freshFileHasTheWholeSchemaAtVersionSeven()
    {
        TempDatabase t;
        // The file is opened at the first use, not when the object is made; this call forces it
        // before the inspector looks.
        runTask(t.db().database());
        QVERIFY(QFile::exists(t.path()));

        SqlInspector sql(t.path());
        QCOMPARE(sql.value(QStringLiteral("PRAGMA user_version")).toInt(), 7);
        // The write-ahead mode is recorded in the file itself, so a connection that did not set it
        // sees it as well.
        QCOMPARE(sql.value(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
        // Ordering by rowid gives the order of creation. The names left out belong to SQLite, such
        // as the sequence table it adds for AUTOINCREMENT and the indexes behind text primary
        // keys.
        const auto schema = sql.rows(QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY rowid"));
        QList<QVariantList> expected{
            {QStringLiteral("table"), QStringLiteral("mutation_queue"), kQueueDdl7},
            {QStringLiteral("table"), QStringLiteral("conflict_log"), kConflictDdl},
            {QStringLiteral("table"), QStringLiteral("print_job_recovery"), kPrintDdl5},
            {QStringLiteral("table"), QStringLiteral("local_order_snapshots"), kSnapshotsDdl},
            {QStringLiteral("table"), QStringLiteral("pos_events"), kEventsDdl},
            {QStringLiteral("index"), QStringLiteral("idx_pos_events_type_created"), kEventsIndexDdl},
        };
        // The third word of the statement is the index's name: "CREATE INDEX
        // idx_mutation_queue_seq ON" gives idx_mutation_queue_seq.
        for (const QString &ddl : kQueueIndexes7)
            expected.append({QStringLiteral("index"), ddl.section(QLatin1Char(' '), 2, 2), ddl});
        QCOMPARE(schema.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(schema.at(i), expected.at(i));
    }

    // The same file as the sqlite3 tool shows it, when the tool is installed.
    void sqliteToolShowsTheSchema()
    {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        if (tool.isEmpty())
            QSKIP("the sqlite3 command-line tool is not installed");
        TempDatabase t;
        runTask(t.db().database());
        QProcess p;
        p.start(tool, {t.path(), QStringLiteral(".schema")});
        QVERIFY(p.waitForFinished(30000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        // The tool ends each statement with a semicolon. Looking for the statement with it makes
        // sure that nothing follows the known text, for instance a further column.
        for (const QString &ddl : QStringList{kQueueDdl7, kConflictDdl, kPrintDdl5, kSnapshotsDdl, kEventsDdl, kEventsIndexDdl} + kQueueIndexes7)
            QVERIFY2(out.contains(ddl + QLatin1Char(';')), qPrintable(out));
    }

    void olderFilesUpgradeKeepingTheirRows_data()
    {
        QTest::addColumn<int>("version");
        QTest::newRow("version 1") << 1;
        QTest::newRow("version 2") << 2;
        QTest::newRow("version 3") << 3;
    }

    void olderFilesUpgradeKeepingTheirRows()
    {
        QFETCH(int, version);
        TempDatabase t;
        {
            // The old file is built before the queue or the database is used, since opening it
            // would create the current tables and these statements would fail. The inner block
            // ends this connection before the upgrade begins.
            SqlInspector old(t.path());
            old.exec(kQueueDdl);
            old.exec(kQueueIndexDdl);
            old.exec(kConflictDdl);
            old.exec(kPrintDdl);
            if (version >= 2)
                old.exec(kSnapshotsDdl);
            if (version >= 3) {
                old.exec(kEventsDdl);
                old.exec(kEventsIndexDdl);
            }
            // The time has microseconds, as the older program wrote them. Reading cuts them to
            // milliseconds, so .417283 comes back as 417.
            old.exec(QStringLiteral("INSERT INTO mutation_queue (id, type, payload, created_at, retry_count, status) VALUES "
                                    "('m-1', 'settle_order', '{\"table\":\"4\"}', '2025-03-01T09:15:02.417283', 2, 'pending')"));
            // Queued by the older program in this order of its clock: later written, earlier made.
            old.exec(QStringLiteral("INSERT INTO mutation_queue (id, type, payload, created_at, retry_count, status) VALUES "
                                    "('m-3', 'transfer_table', '{\"from_table\":\"4\",\"to_table\":\"6\"}', '2025-03-01T09:20:00.000', 0, 'syncing'),"
                                    "('m-2', 'create_order', '{\"table\":\"6\"}', '2025-03-01T09:16:00.000', 0, 'pending')"));
            old.exec(QStringLiteral("INSERT INTO print_job_recovery (job_id, kind, payload, created_at) VALUES ('77', 'kitchen', '{}', '2025-03-01T09:00:00.000')"));
            if (version >= 2)
                old.exec(QStringLiteral("INSERT INTO local_order_snapshots VALUES ('4', '{\"id\":9}', '2025-03-01T09:00:00.000')"));
            // This number alone tells the next open which upgrade steps are due, so it has to
            // match the tables created above.
            old.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
        }

        // This first use opens and upgrades the file. Old rows have no seq and are numbered by
        // their creation time: m-2 from 09:16 comes before m-3 from 09:20 although m-3 was
        // inserted first.
        const auto pending = runTask(t.queue().loadPending());
        QCOMPARE(ids(pending), (QStringList{QStringLiteral("m-1"), QStringLiteral("m-2"), QStringLiteral("m-3")}));
        QCOMPARE(pending.first().type(), PosMutationType(PosMutationType::settleOrder));
        QCOMPARE(pending.first().retryCount(), 2);
        QCOMPARE(pending.first().createdAt(), QDateTime(QDate(2025, 3, 1), QTime(9, 15, 2, 417)));
        QCOMPARE(runTask(t.db().loadPendingPrintJobs()).size(), 1);
        if (version >= 2)
            QCOMPARE(runTask(t.db().loadOrderSnapshot(QStringLiteral("4"))), std::optional<Json>(Json{{"id", 9}}));

        SqlInspector sql(t.path());
        QCOMPARE(sql.value(QStringLiteral("PRAGMA user_version")).toInt(), 7);
        // An upgraded table must read exactly like one in a fresh file, so that later upgrades
        // find one shape and not two.
        QCOMPARE(sql.value(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'mutation_queue'")).toString(), kQueueDdl7);
        QCOMPARE(sql.value(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'print_job_recovery'")).toString(), kPrintDdl5);
        QCOMPARE(sql.value(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'idx_mutation_queue_status_created'")).toInt(), 0);
        // Indexes are looked up by name here, because an upgraded file may have created them in
        // another order than a fresh one.
        for (const QString &ddl : kQueueIndexes7)
            QCOMPARE(sql.value(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?"), {ddl.section(QLatin1Char(' '), 2, 2)}).toString(), ddl);
        // The rows know their tables, and a claim left by the older program is free again.
        QCOMPARE(sql.rows(QStringLiteral("SELECT id, table_key, COALESCE(linked_table, '') FROM mutation_queue ORDER BY seq")),
                 (QList<QVariantList>{{QStringLiteral("m-1"), QStringLiteral("4"), QString()},
                                      {QStringLiteral("m-2"), QStringLiteral("6"), QString()},
                                      {QStringLiteral("m-3"), QStringLiteral("4"), QStringLiteral("6")}}));
        QCOMPARE(runTask(t.queue().loadPendingTables()), (QSet<QString>{QStringLiteral("4"), QStringLiteral("6")}));
        // The row was left as syncing but names no claimant, so it can be taken. The claim goes by
        // id alone: it succeeds although m-1, an earlier change of the same table 4, is still
        // open.
        QVERIFY(runTask(t.queue().claim(QStringLiteral("m-3"))));
        QCOMPARE(sql.value(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'pos_events'")).toString(), kEventsDdl);
        QCOMPARE(sql.value(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'idx_pos_events_type_created'")).toString(),
                 kEventsIndexDdl);
        QCOMPARE(sql.value(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'local_order_snapshots'")).toInt(), 1);
        // The upgraded tables work.
        runTask(t.db().upsertOrderSnapshot(QStringLiteral("5"), Json{{"id", 10}}));
        runTask(t.db().insertEvent({QStringLiteral("e1"), QStringLiteral("sync_started"), QStringLiteral("_global"),
                                    QStringLiteral("{}"), QStringLiteral("2025-03-01T09:00:00.000")}));
        QCOMPARE(sql.value(QStringLiteral("SELECT count(*) FROM pos_events")).toInt(), 1);
    }

    // A newer program's file is used as it is: nothing is dropped or downgraded.
    void newerFileIsLeftAtItsVersion()
    {
        TempDatabase t;
        runTask(t.db().database());
        // The file is first created at the current version and let go, and then its number is
        // raised by hand. The second reopen makes the program meet the higher number as it would
        // at a start.
        t.reopen();
        {
            SqlInspector sql(t.path());
            sql.exec(QStringLiteral("PRAGMA user_version = 8"));
        }
        t.reopen();
        runTask(t.queue().enqueue(record(QStringLiteral("a"), fixedNow())));
        SqlInspector sql(t.path());
        QCOMPARE(sql.value(QStringLiteral("PRAGMA user_version")).toInt(), 8);
        QCOMPARE(sql.value(QStringLiteral("SELECT count(*) FROM mutation_queue")).toInt(), 1);
    }

    void failedOpenIsTriedAgainAtTheNextCall()
    {
        QTemporaryDir dir;
        const QString blocker = dir.filePath(QStringLiteral("data"));
        {
            QFile f(blocker);
            QVERIFY(f.open(QIODevice::WriteOnly)); // a file where the folder should be
        }
        PosPreferences prefs(dir.filePath(QStringLiteral("p.ini")));
        // The database's folder would have to be made where a plain file stands, so the open must
        // fail. Nothing has been opened yet at this point; the first queue call does that.
        PosLocalDatabase db(blocker + QStringLiteral("/velmora_pos_local.db"));
        db.setPreferences(&prefs);
        const auto queue = queueOver(db);
        const auto error = taskError(queue->loadAll());
        QVERIFY(error);
        // Only the expected type is caught. An exception of another type leaves the test function
        // and makes the test fail.
        try {
            std::rethrow_exception(error);
        } catch (const PosDatabaseException &) {
        }
        // The same database and queue objects are used again after the obstacle is gone, so a
        // failed open must not be remembered as the final result.
        QVERIFY(QFile::remove(blocker));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("data")));
        QCOMPARE(runTask(queue->loadAll()).size(), 0);
    }

    // The other process holds the write lock (stopped inside a commit): this one still opens the
    // file, since the version check only reads; a write that cannot get the lock within the busy
    // time fails whole, in words the cashier can act on, and the next one goes through.
    void anOpenDoesNotWaitForTheOtherWriter()
    {
        TempDatabase t;
        // This write creates the schema, so the second connection finds a file at the current
        // version and needs no write of its own to open it.
        runTask(t.queue().enqueue(record(QStringLiteral("before"), fixedNow())));
        SqlInspector other(t.path());
        // Takes the write lock at once instead of at the first insert. In write-ahead mode others
        // can still read, and they see the state before this transaction.
        other.exec(QStringLiteral("BEGIN IMMEDIATE"));
        other.exec(QStringLiteral("INSERT INTO conflict_log (mutation_id, mutation_type, rule, detail, created_at) "
                                  "VALUES ('x', 'create_order', 'r', 'held', '2025-03-08 12:00:00')"));

        auto second = t.openAnother();
        // The refused write waits this long before it gives up, so a short time keeps the test
        // quick.
        second->setBusyTimeout(std::chrono::milliseconds(200));
        const auto queue = queueOver(*second);
        runTask(second->database());
        QCOMPARE(ids(runTask(queue->loadAll())), QStringList{QStringLiteral("before")});

        const std::exception_ptr failure = taskError(queue->enqueue(record(QStringLiteral("while-held"), fixedNow())));
        QVERIFY(failure);
        try {
            std::rethrow_exception(failure);
        } catch (const PosStorageBusyException &) {
        }
        // The message shown must be the translated one, without SQLite's own word for the state.
        // The general error classification has to give the same text, so the cashier reads the
        // same words on either path.
        const QString told = posErrorText(failure);
        QCOMPARE(told, posL10n().t(QStringLiteral("error.storageBusy")));
        QVERIFY(!told.contains(QLatin1String("locked")));
        QCOMPARE(classifyAppError(failure).message, std::optional<QString>(told));

        other.exec(QStringLiteral("COMMIT"));
        runTask(queue->enqueue(record(QStringLiteral("after"), fixedNow().addSecs(1))));
        // The refused row is absent: the failed write left nothing behind and was not sent again
        // later by itself.
        QCOMPARE(ids(runTask(queue->loadAll())), (QStringList{QStringLiteral("before"), QStringLiteral("after")}));
    }

    void legacyQueueImport_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("imported");
        QTest::addColumn<bool>("removed");

        // The two records are complete and differ in kind, time and status; the second was stored
        // while being sent.
        const QString a = QStringLiteral(R"({"id":"a","type":"create_order","payload":{"table":"3"},"timestamp":"2025-03-01T09:15:02.417283","retry_count":1,"status":"pending"})");
        const QString b = QStringLiteral(R"({"id":"b","type":"print_job","payload":{"table":"3","order_id":5},"timestamp":"2025-03-01T09:15:03.000","retry_count":0,"status":"syncing"})");
        // A list that was read to its end is removed from the preferences, even when it was empty.
        // Text that is no list, or no JSON at all, stays as it was, so nothing is lost by a failed
        // reading.
        QTest::newRow("empty list") << QStringLiteral("[]") << QStringList() << true;
        QTest::newRow("object instead of list") << QStringLiteral("{\"a\":1}") << QStringList() << false;
        QTest::newRow("not JSON") << QStringLiteral("[{") << QStringList() << false;
        // The 7 is no record and is skipped; it keeps neither its neighbours from being imported
        // nor the preference from being removed.
        QTest::newRow("two records and a stray value") << QStringLiteral("[%1, 7, %2]").arg(a, b) << QStringList{QStringLiteral("a"), QStringLiteral("b")} << true;
    }

    void legacyQueueImport()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, imported);
        QFETCH(bool, removed);
        TempDatabase t;
        // The import runs while the file is opened, so the preference has to be set before the
        // first use of the queue.
        t.prefs().setString(PosLocalDatabase::legacyQueueKey, stored);
        QCOMPARE(ids(runTask(t.queue().loadAll())), imported);
        QCOMPARE(!t.prefs().contains(PosLocalDatabase::legacyQueueKey), removed);
        if (!removed)
            QCOMPARE(*t.prefs().getString(PosLocalDatabase::legacyQueueKey), stored);
    }

    // An older version's queue beside changes this version cannot read (a kind it does not know, a
    // retry count given as text): the changes that read are imported at the first start and leave
    // the preference; the others stay there as they were, are told to the cashier once (a failed
    // row each, never sent, and one event), and are neither imported nor told again at the next
    // starts, read by the cashier or not.
    void anOlderQueueIsImportedRowByRowAndWhatDoesNotReadIsKeptAndToldOnce()
    {
        TempDatabase t;
        const Json good1 = Json::parse(R"({"id":"a","type":"create_order","payload":{"table":"3","items":[{"item_id":101,"qty":1.0}]},
                                           "timestamp":"2025-03-01T09:15:02.417","retry_count":1,"status":"pending"})");
        const Json refund = Json::parse(R"({"id":"r","type":"refund","payload":{"table":"4","amount":5000},"timestamp":"2025-03-01T09:16:00.000"})");
        const Json good2 = Json::parse(R"({"id":"b","type":"settle_order","payload":{"table":"3","order_id":7,"settlement_id":"s-1"},
                                           "timestamp":"2025-03-01T09:17:00.000","status":"pending"})");
        // The kind is known here, and only the try count has the wrong type. With the refund
        // above, whose kind is unknown, the two ways of not being readable are both covered.
        const Json textCount = Json::parse(R"({"id":"c","type":"update_order","payload":{"table":"5","order_item_id":9,"qty":2.0},
                                               "timestamp":"2025-03-01T09:18:00.000","retry_count":"2"})");
        t.prefs().setString(PosLocalDatabase::legacyQueueKey, QString::fromStdString(Json::array({good1, refund, good2, textCount}).dump()));
        // What stays in the preference is exactly these two records, unchanged and in their old
        // order.
        const Json kept = Json::array({refund, textCount});
        const auto events = [&t] {
            return SqlInspector(t.path()).value(QStringLiteral("SELECT COUNT(*) FROM pos_events WHERE type = ?"),
                                                {PosLocalDatabase::legacyQueueUnreadEvent}).toInt();
        };

        // At the first start the queue is imported and the two unread changes are told. At the
        // second they are still listed, because nobody has closed them, and the cashier closes
        // them at its end. At the third nothing is listed, although the preference still holds
        // both.
        for (int start = 1; start <= 3; ++start) {
            if (start > 1)
                t.reopen();
            QCOMPARE(ids(runTask(t.queue().loadPending())), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
            // Two imported rows and two failed ones that stand for the unread changes. A later
            // start that added them again would make this number grow.
            QCOMPARE(runTask(t.queue().loadAll()).size(), 4);
            const std::optional<QString> left = t.prefs().getString(PosLocalDatabase::legacyQueueKey);
            QVERIFY(left);
            QCOMPARE(Json::parse(left->toStdString()), kept);
            QCOMPARE(events(), 1);
            const QList<PosMutationRecord> told = runTask(t.queue().loadRefusals());
            if (start == 3) {
                QCOMPARE(told.size(), 0);
                continue;
            }
            QCOMPARE(told.size(), 2);
            // The table is known even for the change of unknown kind, so the cashier can be told
            // where to look.
            QCOMPARE(told.at(0).table(), QStringLiteral("4"));
            QVERIFY(!told.at(0).kindKnown());
            QCOMPARE(told.at(1).table(), QStringLiteral("5"));
            QCOMPARE(told.at(1).type(), PosMutationType(PosMutationType::updateOrder));
            for (const PosMutationRecord &row : told) {
                QCOMPARE(row.status(), PosMutationStatus(PosMutationStatus::failed));
                QCOMPARE(row.lastError(), std::optional<QString>(PosConflictResolver::storedChangeUnreadableNote));
            }
            QCOMPARE(told.at(0).payload(), refund["payload"]);
            // The row keeps the unknown kind's name as it was stored, so the information is not
            // lost by mapping it to a known one.
            QCOMPARE(SqlInspector(t.path()).value(QStringLiteral("SELECT type FROM mutation_queue WHERE id = ?"), {told.at(0).id()}).toString(),
                     QStringLiteral("refund"));
            // The cashier reads them at the second start.
            if (start == 2)
                runTask(t.queue().closeRefusals({{told.at(0).id(), told.at(0).queueSeq()}, {told.at(1).id(), told.at(1).queueSeq()}}));
        }
        const QList<PosMutationRecord> imported = runTask(t.queue().loadPending());
        // The first imported change keeps the try it had already used up; its count does not start
        // again at zero.
        QCOMPARE(imported.at(0).retryCount(), 1);
        QCOMPARE(imported.at(1).payload()["order_id"], Json(7));
    }

    void legacyImportKeepsRowsAlreadyQueued()
    {
        TempDatabase t;
        // This row differs from the older record of the same id in kind, status, tries and error,
        // so it would show if the import replaced any of them.
        runTask(t.queue().enqueue(record(QStringLiteral("a"), fixedNow(), PosMutationStatus::failed, 3, QStringLiteral("boom"))));
        t.prefs().setString(PosLocalDatabase::legacyQueueKey,
                            QStringLiteral(R"([{"id":"a","type":"update_order","payload":{},"retry_count":0,"status":"pending"},
                                               {"id":"z","type":"update_order","payload":{"table":"1"},"timestamp":"2025-03-01T10:00:00"}])"));
        // The database was opened by the write above, before the preference was set. The import
        // belongs to opening, so a new open is needed to run it.
        t.reopen();
        const auto all = runTask(t.queue().loadAll());
        // The row already there keeps its place and the imported one is put behind it.
        QCOMPARE(ids(all), (QStringList{QStringLiteral("a"), QStringLiteral("z")}));
        const PosMutationRecord &kept = all.at(0);
        QCOMPARE(kept.type(), PosMutationType(PosMutationType::createOrder));
        QCOMPARE(kept.status(), PosMutationStatus(PosMutationStatus::failed));
        QCOMPARE(kept.retryCount(), 3);
        QCOMPARE(kept.lastError(), std::optional<QString>(QStringLiteral("boom")));
        QVERIFY(!t.prefs().contains(PosLocalDatabase::legacyQueueKey));
    }

    // Two first uses at once share one open, and both see the imported queue.
    void concurrentFirstUsesShareOneOpen()
    {
        TempDatabase t;
        t.prefs().setString(PosLocalDatabase::legacyQueueKey,
                            QStringLiteral(R"([{"id":"a","type":"create_order","payload":{"table":"3"}}])"));
        // Both tasks start when they are called, before either is awaited, so the second arrives
        // while the first is still opening the file. They are awaited in reverse to show that
        // neither depends on the other being collected first.
        auto first = t.queue().loadPending();
        auto second = t.queue().loadAll();
        QCOMPARE(ids(runTask(std::move(second))), QStringList{QStringLiteral("a")});
        QCOMPARE(ids(runTask(std::move(first))), QStringList{QStringLiteral("a")});
    }

    // Calls run in the order they were made, also those made while the file is being opened.
    void callsRunInTheOrderTheyAreMade()
    {
        TempDatabase t;
        t.prefs().setString(PosLocalDatabase::legacyQueueKey,
                            QStringLiteral(R"([{"id":"legacy","type":"create_order","payload":{},"timestamp":"2025-03-08T12:00:00.000"}])"));
        // The tasks are kept because nothing is awaited inside the loop; all twenty writes are
        // handed over without waiting for the open.
        std::vector<QCoro::Task<void>> writes;
        QStringList expected{QStringLiteral("legacy")};
        for (int i = 0; i < 20; ++i) {
            expected << QStringLiteral("m-%1").arg(i);
            writes.push_back(t.queue().enqueue(record(expected.last(), fixedNow())));
        }
        // Called after the last write and therefore run after it: the list must hold all 21 rows,
        // the imported one first because the import is part of the open.
        auto all = t.queue().loadAll();
        for (auto &w : writes)
            runTask(std::move(w));
        QCOMPARE(ids(runTask(std::move(all))), expected);
    }

    // The queue's order is the order of writing, whatever the clock said: a clock set back
    // between two changes must not let the later one overtake the earlier.
    void pendingRowsComeInWritingOrder()
    {
        TempDatabase t;
        const QDateTime at = fixedNow();
        // The times work against the order of writing: "old" is a minute earlier than "c" but
        // written after it, and the two finished rows are earlier still.
        runTask(t.queue().enqueue(record(QStringLiteral("c"), at)));
        runTask(t.queue().enqueue(record(QStringLiteral("a"), at, PosMutationStatus::syncing)));
        runTask(t.queue().enqueue(record(QStringLiteral("b"), at)));
        runTask(t.queue().enqueue(record(QStringLiteral("old"), at.addSecs(-60))));
        runTask(t.queue().enqueue(record(QStringLiteral("done"), at.addSecs(-120), PosMutationStatus::synced)));
        runTask(t.queue().enqueue(record(QStringLiteral("dead"), at.addSecs(-180), PosMutationStatus::failed)));
        // A row stored as syncing is loaded with the pending ones, while synced and failed rows
        // are left out. All of them come in the order of writing, so "old" stays last.
        QCOMPARE(ids(runTask(t.queue().loadPending())),
                 (QStringList{QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("old")}));
        QCOMPARE(ids(runTask(t.queue().loadAll())),
                 (QStringList{QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("old"),
                              QStringLiteral("done"), QStringLiteral("dead")}));
        // Written again under the same id, a row moves to the end.
        runTask(t.queue().enqueue(record(QStringLiteral("c"), at)));
        QCOMPARE(ids(runTask(t.queue().loadPending())),
                 (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("old"), QStringLiteral("c")}));
    }

    void rowsKeepWhatWasWritten()
    {
        TempDatabase t;
        // The values are ones that a careless round trip would change: a whole number kept as a
        // decimal, Arabic text and a time with milliseconds.
        const auto r = PosMutationRecord::create(QStringLiteral("s-1"), PosMutationType::settleOrder,
                                                 Json{{"table", "9"}, {"paid_iqd", 1500.0}, {"notes", "بدون بصل"}},
                                                 QDateTime(QDate(2025, 3, 1), QTime(9, 15, 2, 417)), 2,
                                                 PosMutationStatus::pending, QStringLiteral("timeout"));
        runTask(t.queue().enqueue(r));
        SqlInspector sql(t.path());
        const auto row = sql.rows(QStringLiteral("SELECT id, type, payload, created_at, retry_count, status, last_error FROM mutation_queue")).first();
        // The payload is stored with its keys in the order given, with 1500.0 not shortened to
        // 1500 and the Arabic letters unescaped.
        QCOMPARE(row, (QVariantList{QStringLiteral("s-1"), QStringLiteral("settle_order"),
                                    QStringLiteral("{\"table\":\"9\",\"paid_iqd\":1500.0,\"notes\":\"بدون بصل\"}"),
                                    QStringLiteral("2025-03-01T09:15:02.417"), 2, QStringLiteral("pending"), QStringLiteral("timeout")}));
        const auto back = runTask(t.queue().loadAll()).first();
        QCOMPARE(back.toJson(), r.toJson());
    }

    void statusUpdateChangesOnlyWhatIsGiven()
    {
        TempDatabase t;
        runTask(t.queue().enqueue(record(QStringLiteral("a"), fixedNow(), PosMutationStatus::pending, 2, QStringLiteral("e1"))));
        // Without a count and an error, the update touches the status only: the 2 tries and "e1"
        // must survive it. The next call passes both and replaces both.
        runTask(t.queue().updateStatus(QStringLiteral("a"), PosMutationStatus::failed));
        auto r = runTask(t.queue().loadAll()).first();
        QCOMPARE(r.status(), PosMutationStatus(PosMutationStatus::failed));
        QCOMPARE(r.retryCount(), 2);
        QCOMPARE(r.lastError(), std::optional<QString>(QStringLiteral("e1")));

        runTask(t.queue().updateStatus(QStringLiteral("a"), PosMutationStatus::pending, 5, QStringLiteral("e2")));
        r = runTask(t.queue().loadAll()).first();
        QCOMPARE(r.retryCount(), 5);
        QCOMPARE(r.lastError(), std::optional<QString>(QStringLiteral("e2")));

        // Syncing is reached only by claiming.
        QVERIFY(taskError(t.queue().updateStatus(QStringLiteral("a"), PosMutationStatus::syncing)));
        // The refused update must leave the row alone. Were it marked as syncing this way, it
        // would name no claimant who is sending it.
        QCOMPARE(runTask(t.queue().loadAll()).first().status(), PosMutationStatus(PosMutationStatus::pending));
    }

    void purgeDeletesOnlySyncedRowsOlderThanSevenDays()
    {
        TempDatabase t;
        t.db().setClock(fixedNow);
        const QDateTime now = fixedNow();
        // One second past seven days is enough to be deleted, and six days is not. The failed and
        // pending rows are thirty days old and stay, because age counts only for changes that were
        // delivered.
        runTask(t.queue().enqueue(record(QStringLiteral("old-synced"), now.addSecs(-7 * 86400 - 1), PosMutationStatus::synced)));
        runTask(t.queue().enqueue(record(QStringLiteral("recent-synced"), now.addSecs(-6 * 86400), PosMutationStatus::synced)));
        runTask(t.queue().enqueue(record(QStringLiteral("old-failed"), now.addDays(-30), PosMutationStatus::failed)));
        runTask(t.queue().enqueue(record(QStringLiteral("old-pending"), now.addDays(-30))));
        runTask(t.db().upsertOrderSnapshot(QStringLiteral("1"), Json::object()));
        runTask(t.queue().removeSyncedOlderThan());
        QCOMPARE(ids(runTask(t.queue().loadAll())),
                 (QStringList{QStringLiteral("recent-synced"), QStringLiteral("old-failed"), QStringLiteral("old-pending")}));
        // Cleaning the queue must not touch other tables, such as the snapshots.
        QVERIFY(runTask(t.db().loadOrderSnapshot(QStringLiteral("1"))).has_value());
    }

    void failureIsRecordedInOneStatement_data()
    {
        QTest::addColumn<int>("next");
        QTest::newRow("failed for good") << int(PosMutationStatus::failed);
        QTest::newRow("another try") << int(PosMutationStatus::pending);
    }

    void failureIsRecordedInOneStatement()
    {
        QFETCH(int, next);
        TempDatabase t;
        // The row starts with 3 tries so that the result shows one being added, not a count being
        // set.
        runTask(t.queue().enqueue(record(QStringLiteral("a"), fixedNow(), PosMutationStatus::pending, 3)));
        // Both outcomes are recorded from the claimed state, as they would be after a real
        // sending.
        QVERIFY(runTask(t.queue().claim(QStringLiteral("a"))));
        if (next == int(PosMutationStatus::failed))
            runTask(t.queue().markFailed(QStringLiteral("a"), QStringLiteral("HTTP 500")));
        else
            runTask(t.queue().markForRetry(QStringLiteral("a"), QStringLiteral("HTTP 500")));
        const auto r = runTask(t.queue().loadAll()).first();
        QCOMPARE(r.status(), PosMutationStatus(PosMutationStatus::Value(next)));
        // Each of the two calls adds exactly one try, from 3 to 4, and stores the error with it;
        // they differ only in the status they leave.
        QCOMPARE(r.retryCount(), 4);
        QCOMPARE(r.lastError(), std::optional<QString>(QStringLiteral("HTTP 500")));
        // No row: nothing happens.
        runTask(t.queue().markFailed(QStringLiteral("missing"), QStringLiteral("x")));
        QCOMPARE(runTask(t.queue().loadAll()).size(), 1);
    }

    void orderSnapshots()
    {
        TempDatabase t;
        QCOMPARE(runTask(t.db().loadOrderSnapshot(QStringLiteral("12"))), std::nullopt);
        const Json order{{"id", 301}, {"lines", Json::array({Json{{"id", -2}, {"qty", 1.5}}})}};
        runTask(t.db().upsertOrderSnapshot(QStringLiteral("12"), order));
        QCOMPARE(runTask(t.db().loadOrderSnapshot(QStringLiteral("12"))), std::optional<Json>(order));
        // The second write replaces the whole order: the lines of the first are gone, not merged
        // into the new one.
        runTask(t.db().upsertOrderSnapshot(QStringLiteral("12"), Json{{"id", 302}}));
        QCOMPARE(runTask(t.db().loadOrderSnapshot(QStringLiteral("12"))), std::optional<Json>(Json{{"id", 302}}));

        {
            SqlInspector sql(t.path());
            // These rows are put in past the program, since they hold what it would not write as
            // an order: a list, and text that is no JSON. Both must read as no snapshot, not as an
            // error.
            sql.exec(QStringLiteral("INSERT INTO local_order_snapshots VALUES ('13', '[1,2]', 'x'), ('14', 'not json', 'x')"));
        }
        QCOMPARE(runTask(t.db().loadOrderSnapshot(QStringLiteral("13"))), std::nullopt);
        QCOMPARE(runTask(t.db().loadOrderSnapshot(QStringLiteral("14"))), std::nullopt);

        runTask(t.db().deleteOrderSnapshot(QStringLiteral("12")));
        QCOMPARE(runTask(t.db().loadOrderSnapshot(QStringLiteral("12"))), std::nullopt);
    }

    // A copy the id and quantity rules refuse (an earlier version kept lines it read as id 0 or as
    // 1 of something) reads as none, as a copy that is no JSON does; the next write replaces it.
    void aStoredCopyTheRulesRefuseReadsAsNone_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<bool>("reads");
        QTest::newRow("quantity 12kg") << R"({"id":40,"items":[{"id":1,"item_id":101,"qty":"12kg"}]})" << false;
        // One bad field of one line is enough to refuse the whole order, since a copy without that
        // line would show a wrong order.
        QTest::newRow("pending quantity NaN") << R"({"id":40,"items":[{"id":1,"item_id":101,"qty":1,"kitchen_pending_qty":"NaN"}]})"
                                              << false;
        QTest::newRow("quantity 1e300") << R"({"id":40,"items":[{"id":1,"item_id":101,"qty":1e300}]})" << false;
        // An id with a fraction is refused rather than cut, because 5.5 read as 5 would name
        // another line.
        QTest::newRow("line id 5.5") << R"({"id":40,"items":[{"id":5.5,"item_id":101,"qty":1}]})" << false;
        QTest::newRow("item id text 1e19") << R"({"id":40,"items":[{"id":1,"item_id":"1e19","qty":1}]})" << false;
        QTest::newRow("variant id 2.5") << R"({"id":40,"items":[{"id":1,"item_id":101,"variant_id":2.5,"qty":1}]})" << false;
        QTest::newRow("order id 7.9") << R"({"id":7.9,"items":[]})" << false;
        // Arabic digits and ids given as text are accepted, so the rules refuse what has no clear
        // value and not every unusual form.
        QTest::newRow("quantity ٣, ids as text") << R"({"id":"40","items":[{"id":"1","item_id":"101","qty":"٣"}]})" << true;
    }
    void aStoredCopyTheRulesRefuseReadsAsNone()
    {
        QFETCH(QString, order);
        QFETCH(bool, reads);
        TempDatabase t;
        const Json stored = Json::parse(order.toStdString());
        runTask(t.db().upsertOrderSnapshot(QStringLiteral("12"), stored));
        // An accepted order comes back exactly as stored, with its ids still text: reading checks
        // the values but does not rewrite them.
        QCOMPARE(runTask(t.db().loadOrderSnapshot(QStringLiteral("12"))), reads ? std::optional<Json>(stored) : std::nullopt);
        runTask(t.db().upsertOrderSnapshot(QStringLiteral("12"), Json{{"id", 302}}));
        QCOMPARE(runTask(t.db().loadOrderSnapshot(QStringLiteral("12"))), std::optional<Json>(Json{{"id", 302}}));
    }

    // A table's snapshot is one row holding the newest order and the time it was written, whether
    // it was stored by a flow or by the commit that marks a replayed change delivered.
    void aSnapshotWrittenAgainHoldsOnlyTheNewestOrder_data()
    {
        QTest::addColumn<bool>("byDelivery");
        QTest::newRow("stored by a flow") << false;
        QTest::newRow("with a delivery mark") << true;
    }

    void aSnapshotWrittenAgainHoldsOnlyTheNewestOrder()
    {
        QFETCH(bool, byDelivery);
        TempDatabase t;
        // The clock reads this variable by reference, so each pass of the loop writes one minute
        // later than the one before.
        QDateTime now = fixedNow();
        t.db().setClock([&now] { return now; });
        runTask(t.db().upsertOrderSnapshot(QStringLiteral("11"), Json{{"id", 1}}));
        for (int i = 0; i < 3; ++i) {
            now = now.addSecs(60);
            const Json order{{"id", 300 + i}, {"items", Json::array({Json{{"id", i}, {"qty", 1.0 + i}}})}};
            // The delivery mark names a change that is not in the queue. The snapshot that comes
            // with it has to be written all the same.
            if (byDelivery)
                runTask(t.queue().markDelivered(MutationQueueStore::Sent{QStringLiteral("gone"), 1},
                                                PosLocalDatabase::SnapshotChange{QStringLiteral("12"), order}, false));
            else
                runTask(t.db().upsertOrderSnapshot(QStringLiteral("12"), order));
        }
        SqlInspector sql(t.path());
        QCOMPARE(sql.rows(QStringLiteral("SELECT table_key, order_json, updated_at FROM local_order_snapshots ORDER BY table_key")),
                 (QList<QVariantList>{{QStringLiteral("11"), QStringLiteral("{\"id\":1}"), t.db().timeText(fixedNow())},
                                      {QStringLiteral("12"), QStringLiteral("{\"id\":302,\"items\":[{\"id\":2,\"qty\":3.0}]}"),
                                       t.db().timeText(now)}}));
    }

    void printJobRecovery()
    {
        TempDatabase t;
        QDateTime now = fixedNow();
        t.db().setClock([&now] { return now; });
        // Job 41 is stored one second before job 40, so the list below shows that jobs come by age
        // and not by number.
        runTask(t.db().upsertPrintJob(QStringLiteral("41"), QStringLiteral("kitchen"), Json{{"lines", 2}}));
        now = now.addSecs(1);
        runTask(t.db().upsertPrintJob(QStringLiteral("40"), QStringLiteral("receipt"), Json::object()));
        runTask(t.db().markPrintJobFailed(QStringLiteral("41"), QStringLiteral("paper out")));
        runTask(t.db().markPrintJobFailed(QStringLiteral("41"), QStringLiteral("paper out again")));
        // A failure reported for an unknown job adds no row, which is why the list below holds two
        // jobs and not three.
        runTask(t.db().markPrintJobFailed(QStringLiteral("99"), QStringLiteral("no such job")));

        auto pending = runTask(t.db().loadPendingPrintJobs());
        QCOMPARE(pending.size(), 2);
        QCOMPARE(pending.at(0).value(QStringLiteral("job_id")).toString(), QStringLiteral("41"));
        // Each recorded failure adds one try, and only the latest error is kept.
        QCOMPARE(pending.at(0).value(QStringLiteral("retry_count")).toInt(), 2);
        QCOMPARE(pending.at(0).value(QStringLiteral("last_error")).toString(), QStringLiteral("paper out again"));
        QCOMPARE(pending.at(0).value(QStringLiteral("payload")).toString(), QStringLiteral("{\"lines\":2}"));
        QVERIFY(pending.at(1).value(QStringLiteral("acked_at")).isNull());

        // One second from before and five now give the acknowledgement time of 12:00:06 checked
        // below.
        now = now.addSecs(5);
        runTask(t.db().markPrintJobAcked(QStringLiteral("40")));
        pending = runTask(t.db().loadPendingPrintJobs());
        QCOMPARE(pending.size(), 1);
        QCOMPARE(runTask(t.db().loadAckedPrintJobIds()), QSet<QString>{QStringLiteral("40")});
        SqlInspector sql(t.path());
        QCOMPARE(sql.value(QStringLiteral("SELECT acked_at FROM print_job_recovery WHERE job_id = '40'")).toString(),
                 QStringLiteral("2025-03-08T12:00:06.000"));
        // An acknowledged job leaves the pending list, but its row stays, so that the job can be
        // recognised if it is handed out again.
        QCOMPARE(sql.value(QStringLiteral("SELECT count(*) FROM print_job_recovery")).toInt(), 2);

        // Taking the job again starts it afresh.
        QCOMPARE(runTask(t.db().upsertPrintJob(QStringLiteral("41"), QStringLiteral("kitchen"), Json::object())),
                 PosLocalDatabase::PrintJobTake::taken);
        QCOMPARE(runTask(t.db().loadPendingPrintJobs()).first().value(QStringLiteral("retry_count")).toInt(), 0);
    }

    // The other process (or a server that hands a job out again) takes a job this one has printed:
    // the row stays acknowledged, whatever is written for the job afterwards.
    void anAcknowledgedJobNeverTurnsPendingAgain()
    {
        TempDatabase t;
        QCOMPARE(runTask(t.db().upsertPrintJob(QStringLiteral("40"), QStringLiteral("kitchen"), Json{{"lines", 1}})),
                 PosLocalDatabase::PrintJobTake::taken);
        runTask(t.db().markPrintJobAcked(QStringLiteral("40")));

        const auto other = t.openAnother();
        // The second connection offers another kind and payload on purpose: the last check would
        // show it if either had been written over the printed job.
        QCOMPARE(runTask(other->upsertPrintJob(QStringLiteral("40"), QStringLiteral("void"), Json::object())),
                 PosLocalDatabase::PrintJobTake::acknowledged);
        QVERIFY(!runTask(other->claimPrintJob(QStringLiteral("40"))));
        // A late failure report must not reopen the job. It changes neither the status nor the
        // count nor the error.
        runTask(other->markPrintJobFailed(QStringLiteral("40"), QStringLiteral("late failure report")));

        QVERIFY(runTask(t.db().loadPendingPrintJobs()).isEmpty());
        QCOMPARE(runTask(t.db().loadAckedPrintJobIds()), QSet<QString>{QStringLiteral("40")});
        SqlInspector sql(t.path());
        // The row is joined into one text for a single comparison. A null would make the whole
        // text null in SQL, so the empty error is replaced by a word.
        QCOMPARE(sql.value(QStringLiteral("SELECT kind || ' ' || payload || ' ' || retry_count || ' ' || "
                                          "COALESCE(last_error, 'none') FROM print_job_recovery")).toString(),
                 QStringLiteral("kitchen {\"lines\":1} 0 none"));
    }

    // Rows of an old numbering set aside up to a mark taken before: what the other process wrote
    // after the mark, a job written afresh under an id of the old numbering among them, stays.
    void rowsWrittenAfterTheMarkAreNotSetAside()
    {
        TempDatabase t;
        // Three printed jobs stand for the old numbering; the mark below is taken after the last
        // of them was written.
        for (const QString &id : {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}) {
            runTask(t.db().upsertPrintJob(id, QStringLiteral("kitchen"), Json::object()));
            runTask(t.db().markPrintJobAcked(id));
        }
        const qint64 mark = runTask(t.db().printJobsWrittenMark());
        QVERIFY(mark > 0);

        auto other = t.openAnother();
        // Called without a mark, this sets aside all the rows there are. An id set aside counts as
        // unused, so job 2 can be taken again although the earlier job 2 was printed.
        runTask(other->retirePrintJobs());
        QCOMPARE(runTask(other->upsertPrintJob(QStringLiteral("2"), QStringLiteral("kitchen"), Json::object())),
                 PosLocalDatabase::PrintJobTake::taken);
        runTask(other->markPrintJobAcked(QStringLiteral("2")));
        QCOMPARE(runTask(other->upsertPrintJob(QStringLiteral("4"), QStringLiteral("receipt"), Json::object())),
                 PosLocalDatabase::PrintJobTake::taken);
        QVERIFY(runTask(t.db().printJobsWrittenMark()) > mark);

        // The first connection does the same work later with its older mark. Jobs 2 and 4 were
        // written after the mark and must stay, one acknowledged and one pending; without it they
        // would be set aside too and the new job 2 could print twice.
        runTask(t.db().retirePrintJobs(mark));
        QCOMPARE(runTask(t.db().loadAckedPrintJobIds()), QSet<QString>{QStringLiteral("2")});
        const auto pending = runTask(t.db().loadPendingPrintJobs());
        QCOMPARE(pending.size(), 1);
        QCOMPARE(pending.first().value(QStringLiteral("job_id")).toString(), QStringLiteral("4"));
        SqlInspector sql(t.path());
        QCOMPARE(sql.value(QStringLiteral("SELECT group_concat(job_id) FROM (SELECT job_id FROM print_job_recovery "
                                          "WHERE status = 'retired' ORDER BY job_id)")).toString(),
                 QStringLiteral("1,3"));
    }

    // A job one connection took for printing is that connection's until it is acknowledged or its
    // failure recorded: the other process neither takes it from the queue again nor retries it
    // meanwhile. The mark lapses with the connection that made it.
    void aJobBeingPrintedIsNoOtherConnectionsToTake()
    {
        using Take = PosLocalDatabase::PrintJobTake;
        TempDatabase t;
        // The first connection prints and the second competes with it; the test's own connection
        // comes in only at the end, once both of the others have gone.
        auto printing = t.openAnother();
        auto other = t.openAnother();
        QCOMPARE(runTask(printing->upsertPrintJob(QStringLiteral("40"), QStringLiteral("receipt"), Json{{"order_id", 7}})),
                 Take::taken);
        // A job held elsewhere gets its own result, distinct from one already printed, so the
        // caller can tell "in progress" from "done".
        QCOMPARE(runTask(other->upsertPrintJob(QStringLiteral("40"), QStringLiteral("receipt"), Json{{"order_id", 7}})),
                 Take::printingElsewhere);
        QVERIFY(!runTask(other->claimPrintJob(QStringLiteral("40"))));
        // Its own connection may take it up again.
        QVERIFY(runTask(printing->claimPrintJob(QStringLiteral("40"))));

        // A recorded failure frees it for a retry, by either process.
        runTask(printing->markPrintJobFailed(QStringLiteral("40"), QStringLiteral("paper out")));
        // After the failure the job goes to whoever claims first. The roles are now reversed, and
        // the connection that held it before is refused by claim and by take alike.
        QVERIFY(runTask(other->claimPrintJob(QStringLiteral("40"))));
        QVERIFY(!runTask(printing->claimPrintJob(QStringLiteral("40"))));
        QCOMPARE(runTask(printing->upsertPrintJob(QStringLiteral("40"), QStringLiteral("receipt"), Json::object())),
                 Take::printingElsewhere);
        runTask(other->markPrintJobAcked(QStringLiteral("40")));
        QVERIFY(!runTask(printing->claimPrintJob(QStringLiteral("40"))));

        // The process printing a job ends before it is done: the job is free again.
        QCOMPARE(runTask(printing->upsertPrintJob(QStringLiteral("41"), QStringLiteral("kitchen"), Json::object())),
                 Take::taken);
        // Ending the connection is all that happens here; neither a failure nor an acknowledgement
        // is recorded. The claim must lapse by itself, or the job would never be printed.
        printing.reset();
        QVERIFY(runTask(other->claimPrintJob(QStringLiteral("41"))));
        QCOMPARE(runTask(t.db().upsertPrintJob(QStringLiteral("41"), QStringLiteral("kitchen"), Json::object())),
                 Take::printingElsewhere);
        other.reset();
        QCOMPARE(runTask(t.db().upsertPrintJob(QStringLiteral("41"), QStringLiteral("kitchen"), Json::object())), Take::taken);
    }

    // A version-4 file gains the print jobs' claimant; its rows stay and can be retried.
    void aVersionFourFileGainsThePrintJobClaimant()
    {
        TempDatabase t;
        // The older file is made from a current one by taking back what the upgrade adds. The
        // queue keeps its newer columns and indexes, so the upgrade from 4 also meets things that
        // already exist.
        runTask(t.db().database());
        t.reopen();
        {
            SqlInspector old(t.path());
            old.exec(QStringLiteral("ALTER TABLE print_job_recovery DROP COLUMN owner"));
            old.exec(QStringLiteral("INSERT INTO print_job_recovery (job_id, kind, payload, retry_count, created_at) VALUES "
                                    "('77', 'kitchen', '{}', 2, '2025-03-01T09:00:00.000')"));
            old.exec(QStringLiteral("PRAGMA user_version = 4"));
        }
        t.reopen();
        QCOMPARE(runTask(t.db().loadPendingPrintJobs()).size(), 1);
        QVERIFY(runTask(t.db().claimPrintJob(QStringLiteral("77"))));
        SqlInspector sql(t.path());
        QCOMPARE(sql.value(QStringLiteral("PRAGMA user_version")).toInt(), 7);
        QCOMPARE(sql.value(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'print_job_recovery'")).toString(), kPrintDdl5);
        // Claiming the job is not a try: the count of 2 from the old file is unchanged.
        QCOMPARE(sql.value(QStringLiteral("SELECT retry_count FROM print_job_recovery WHERE job_id = '77'")).toInt(), 2);
    }

    // A version-5 file loses the indexes no query needs; its rows stay, the clean-up still finds
    // the old synced rows and a transfer still holds back a change of the table it links.
    void aVersionFiveFileKeepsOnlyTheIndexesItsQueriesUse()
    {
        TempDatabase t;
        t.db().setClock(fixedNow);
        runTask(t.db().database());
        t.reopen();
        // The clock is set again after each reopen, so that the clean-up below measures age from
        // the fixed time and not from today.
        t.db().setClock(fixedNow);
        {
            SqlInspector old(t.path());
            old.exec(QStringLiteral("DROP INDEX idx_mutation_queue_synced"));
            old.exec(QStringLiteral("DROP INDEX idx_mutation_queue_open_linked"));
            old.exec(kQueueIndexDdl);
            // This older index has the same name as the one it gives way to but lacks the
            // condition on null. The upgrade has to replace it, since finding the name present is
            // not enough; the comparison of the texts at the end shows that.
            old.exec(kQueueIndexes4.at(3));
            old.exec(QStringLiteral("INSERT INTO mutation_queue (id, type, payload, created_at, retry_count, status, seq, table_key, linked_table) VALUES "
                                    "('old', 'create_order', '{\"table\":\"4\"}', '2025-02-01T09:00:00.000', 0, 'synced', 1, '4', NULL),"
                                    "('move', 'transfer_table', '{\"from_table\":\"4\",\"to_table\":\"6\"}', '2025-03-08T11:00:00.000', 0, 'pending', 2, '4', '6')"));
            old.exec(QStringLiteral("PRAGMA user_version = 5"));
        }
        t.reopen();
        t.db().setClock(fixedNow);
        // The synced row from 1 February is 35 days old by the fixed clock and goes. The transfer
        // is pending and stays.
        runTask(t.queue().removeSyncedOlderThan());
        QCOMPARE(ids(runTask(t.queue().loadAll())), (QStringList{QStringLiteral("move")}));
        // A change of table 6 waits behind the transfer that links it, found through the linked index.
        const MutationQueueStore::Written written = runTask(
            t.queue().write(PosMutationRecord::create(QStringLiteral("add"), PosMutationType::createOrder, Json{{"table", "6"}}, fixedNow()), true));
        // The transfer is booked under table 4, and table 6 is only its linked table. The new
        // change must still wait: sent first, it would reach table 6 before the transfer did.
        QVERIFY(written.behind);
        QVERIFY(!written.claimed);
        SqlInspector sql(t.path());
        QCOMPARE(sql.value(QStringLiteral("PRAGMA user_version")).toInt(), 7);
        QCOMPARE(sql.value(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'idx_mutation_queue_status_created'")).toInt(), 0);
        for (const QString &ddl : kQueueIndexes7)
            QCOMPARE(sql.value(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?"), {ddl.section(QLatin1Char(' '), 2, 2)}).toString(), ddl);
    }

    // A version-6 file gains the refusal notices. Its rows stay as they were; a change it holds
    // as failed has no notice (it cannot be told which of them the cashier already saw), and one
    // refused from now on has.
    void aVersionSixFileGainsRefusalNotices()
    {
        TempDatabase t;
        runTask(t.db().database());
        t.reopen();
        {
            // The file is turned back to version 6 by removing the notice column. The index on it
            // has to go first, because SQLite refuses to drop a column that an index uses.
            SqlInspector old(t.path());
            old.exec(QStringLiteral("DROP INDEX idx_mutation_queue_refusals"));
            old.exec(QStringLiteral("ALTER TABLE mutation_queue DROP COLUMN refusal_notice"));
            old.exec(QStringLiteral("INSERT INTO mutation_queue (id, type, payload, created_at, retry_count, status, last_error, seq, table_key) VALUES "
                                    "('old', 'create_order', '{\"table\":\"4\"}', '2025-03-01T09:00:00.000', 5, 'failed', 'HTTP 409', 1, '4'),"
                                    "('open', 'create_order', '{\"table\":\"6\"}', '2025-03-01T09:01:00.000', 0, 'pending', NULL, 2, '6')"));
            old.exec(QStringLiteral("PRAGMA user_version = 6"));
        }
        t.reopen();
        QCOMPARE(runTask(t.queue().loadRefusals()).size(), 0);
        QCOMPARE(ids(runTask(t.queue().loadPending())), (QStringList{QStringLiteral("open")}));
        QVERIFY(runTask(t.queue().claim(QStringLiteral("open"))));
        // The change is named by its id and its seq, here the 2 it was inserted with above, so the
        // outcome is recorded for that very writing of the row.
        runTask(t.queue().markFailed(MutationQueueStore::Sent{QStringLiteral("open"), 2}, QStringLiteral("HTTP 409"), false));
        QCOMPARE(ids(runTask(t.queue().loadRefusals())), (QStringList{QStringLiteral("open")}));
        SqlInspector sql(t.path());
        QCOMPARE(sql.value(QStringLiteral("PRAGMA user_version")).toInt(), 7);
        QCOMPARE(sql.value(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'mutation_queue'")).toString(), kQueueDdl7);
        QCOMPARE(sql.value(QStringLiteral("SELECT status FROM mutation_queue WHERE id = 'old'")).toString(), QStringLiteral("failed"));
    }

    void lastPollIdIsAPreference()
    {
        TempDatabase t;
        // Before anything was saved the id reads as 0. The value is kept in the preferences, not
        // in a table, as the last check shows.
        QCOMPARE(runTask(t.db().loadLastPollId()), 0);
        runTask(t.db().saveLastPollId(4711));
        QCOMPARE(runTask(t.db().loadLastPollId()), 4711);
        QCOMPARE(t.prefs().getInt(PosLocalDatabase::lastPollIdKey), std::optional<qint64>(4711));
    }

    void conflictsAreLogged()
    {
        TempDatabase t;
        t.db().setClock(fixedNow);
        // The arguments do not follow the order of the columns: the detail comes first, then the
        // change's id, its type and the rule. All are texts, so a mix-up would compile.
        runTask(t.db().logConflict(QStringLiteral("duplicate settlement"), QStringLiteral("m-1"), QStringLiteral("settle_order"),
                                   QStringLiteral("settle_idempotent")));
        SqlInspector sql(t.path());
        QCOMPARE(sql.rows(QStringLiteral("SELECT id, mutation_id, mutation_type, rule, detail, created_at FROM conflict_log")).first(),
                 (QVariantList{1, QStringLiteral("m-1"), QStringLiteral("settle_order"), QStringLiteral("settle_idempotent"),
                               QStringLiteral("duplicate settlement"), QStringLiteral("2025-03-08T12:00:00.000")}));
    }

    // Two connections, as the main window and the print agent have, race for the same rows.
    void exactlyOneConnectionClaimsAPendingRow()
    {
        TempDatabase t;
        auto other = t.openAnother();
        auto otherQueue = queueOver(*other);
        const int rows = 30;
        for (int i = 0; i < rows; ++i)
            runTask(t.queue().enqueue(record(QStringLiteral("m-%1").arg(i), fixedNow())));
        // Opened before the races start, so that the first of them is not decided by the time it
        // takes to open the file.
        runTask(other->database());

        // Each row is a fresh race: both claims are handed over before either is awaited.
        int mineWon = 0;
        for (int i = 0; i < rows; ++i) {
            const QString id = QStringLiteral("m-%1").arg(i);
            QCoro::Task<bool> a;
            QCoro::Task<bool> b;
            // The side that hands over its claim first alternates from row to row, so neither
            // connection has the head start throughout.
            if (i % 2) {
                a = t.queue().claim(id);
                b = otherQueue->claim(id);
            } else {
                b = otherQueue->claim(id);
                a = t.queue().claim(id);
            }
            const bool mineGot = runTask(std::move(a));
            const bool theirsGot = runTask(std::move(b));
            // Exactly one may win. Two winners would send the change twice, and no winner would
            // leave it lying.
            QVERIFY2(mineGot != theirsGot, qPrintable(QStringLiteral("row %1: %2 / %3").arg(i).arg(mineGot).arg(theirsGot)));
            mineWon += mineGot;
        }
        // The share of each side depends on timing, so it is only printed and not checked.
        qInfo("this connection claimed %d of %d rows", mineWon, rows);
        SqlInspector sql(t.path());
        QCOMPARE(sql.value(QStringLiteral("SELECT count(*) FROM mutation_queue WHERE status = 'syncing'")).toInt(), rows);
    }

    void claimedOrFinishedRowsAreNotClaimedAgain()
    {
        TempDatabase t;
        auto other = t.openAnother();
        auto otherQueue = queueOver(*other);
        runTask(t.queue().enqueue(record(QStringLiteral("a"), fixedNow())));
        QVERIFY(runTask(t.queue().claim(QStringLiteral("a"))));
        // A second claim is refused even to the connection that holds the row, so two senders
        // within one process cannot both send it.
        QVERIFY(!runTask(t.queue().claim(QStringLiteral("a"))));
        QVERIFY(!runTask(otherQueue->claim(QStringLiteral("a"))));

        runTask(t.queue().updateStatus(QStringLiteral("a"), PosMutationStatus::synced));
        QVERIFY(!runTask(otherQueue->claim(QStringLiteral("a"))));
        // An unknown id gives a plain refusal and no error.
        QVERIFY(!runTask(t.queue().claim(QStringLiteral("missing"))));

        // Put back for another try, the row is free for the next sender.
        runTask(t.queue().enqueue(record(QStringLiteral("b"), fixedNow())));
        QVERIFY(runTask(t.queue().claim(QStringLiteral("b"))));
        runTask(t.queue().markForRetry(QStringLiteral("b"), QStringLiteral("timeout")));
        QVERIFY(runTask(otherQueue->claim(QStringLiteral("b"))));
    }

    // A row left syncing by a sender that is gone is loaded as pending and can be claimed again;
    // one whose sender still runs cannot. The sender ends as at the end of its process: deleting
    // the object alone leaves its connection open until the work it started after its open (the
    // event-log trim) has ended, which a loaded machine can make later than the next claim.
    void rowLeftSyncingByAnEndedSenderIsClaimedAgain()
    {
        TempDatabase t;
        runTask(t.queue().enqueue(record(QStringLiteral("a"), fixedNow())));
        {
            auto sender = t.openAnother();
            QVERIFY(runTask(queueOver(*sender)->claim(QStringLiteral("a"))));
            QVERIFY(!runTask(t.queue().claim(QStringLiteral("a"))));
            // Shutting down releases the claimant's hold at once, so the claim below does not
            // depend on when background work ends.
            sender->shutdown();
        }
        // Loading shows the row as pending whoever claimed it; whether it may be sent is decided
        // only by the claim that follows.
        QCOMPARE(ids(runTask(t.queue().loadPending())), QStringList{QStringLiteral("a")});
        QVERIFY(runTask(t.queue().claim(QStringLiteral("a"))));
    }

    // A claim is provably live or free: a row whose claimant's owner lock nobody holds any more
    // (a process that was killed), that names no claimant, or one that cannot be a claimant of
    // ours, is claimed again; a claim file of the old form (empty, as a kill at the wrong moment
    // left it) neither blocks the row nor stays behind.
    void rowLeftSyncingByAGoneClaimantIsClaimedAgain_data()
    {
        QTest::addColumn<QString>("owner");
        QTest::newRow("no claimant") << QString();
        QTest::newRow("claimant whose lock is free") << QStringLiteral("0b7e4a52-61c1-4d0e-9f3a-2a8f5c9d7e10");
        QTest::newRow("not a claimant id") << QStringLiteral("../../elsewhere");
    }

    void rowLeftSyncingByAGoneClaimantIsClaimedAgain()
    {
        QFETCH(QString, owner);
        TempDatabase t;
        runTask(t.queue().enqueue(record(QStringLiteral("a"), fixedNow())));
        // Each claimant has a lock file in this folder, named after its id. The file alone proves
        // nothing: the claimant counts as alive only while somebody holds the lock.
        const QString owners = PosDatabaseConnection::ownersFolder(t.path());
        {
            SqlInspector sql(t.path());
            // An empty owner is bound as a typed null, so the column holds SQL NULL and not an
            // empty text.
            sql.exec(QStringLiteral("UPDATE mutation_queue SET status = 'syncing', owner = ?"),
                     {owner.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(owner)});
        }
        // The lock file the dead claimant left, with nobody holding it.
        QFile dead(QDir(owners).filePath(owner + QStringLiteral(".lock")));
        // The file is made only for an id that can be a file name. With slashes in it the path
        // would lead out of the folder.
        if (!owner.isEmpty() && !owner.contains(QLatin1Char('/')))
            QVERIFY(dead.open(QIODevice::WriteOnly));
        dead.close();
        // An empty claim file of the old form, as a kill between its creation and its first
        // line left it.
        const QByteArray hash = QCryptographicHash::hash("a", QCryptographicHash::Sha1).toHex();
        // The old form had one file per claimed row beside the database: the database's path, then
        // ".claim-", then the SHA-1 of the row's id in hex, then ".lock".
        QFile legacy(t.path() + QStringLiteral(".claim-") + QString::fromLatin1(hash) + QStringLiteral(".lock"));
        QVERIFY(legacy.open(QIODevice::WriteOnly));
        legacy.close();

        t.reopen();
        QVERIFY(runTask(t.queue().claim(QStringLiteral("a"))));
        QVERIFY(!QFile::exists(legacy.fileName()));
        // The dead claimant's lock file is cleared away along with its claim. Where no such file
        // was made above, there is nothing to check.
        QVERIFY(!QFile::exists(dead.fileName()) || owner.isEmpty());
    }

    // A claimant that lives keeps its row, also when it is another connection of this process.
    void aLiveClaimantKeepsItsRow()
    {
        TempDatabase t;
        runTask(t.queue().enqueue(record(QStringLiteral("a"), fixedNow())));
        auto agent = t.openAnother();
        QVERIFY(runTask(queueOver(*agent)->claim(QStringLiteral("a"))));
        // The claimant keeps running while this connection is replaced, so a new start must not
        // take the row from it.
        t.reopen();
        QVERIFY(!runTask(t.queue().claim(QStringLiteral("a"))));
        // Once the claimant has shut down, its hold is gone and the same row can be claimed
        // without waiting for any time to pass.
        agent->shutdown();
        agent.reset();
        QVERIFY(runTask(t.queue().claim(QStringLiteral("a"))));
    }

    // The writes handed over before the end of the process are all committed.
    void shutdownFinishesQueuedWrites()
    {
        TempDatabase t;
        runTask(t.db().database());
        std::vector<QCoro::Task<void>> writes;
        // None of the writes is awaited, so many of them are likely still waiting when the
        // shutdown is called.
        for (int i = 0; i < 300; ++i)
            writes.push_back(t.queue().enqueue(record(QStringLiteral("m-%1").arg(i), fixedNow())));
        // Returns only when the queued writes are committed; the count is read straight
        // afterwards, before any task has been awaited.
        t.db().shutdown();
        SqlInspector sql(t.path());
        QCOMPARE(sql.value(QStringLiteral("SELECT count(*) FROM mutation_queue")).toInt(), 300);
        // The tasks are still collected after the shutdown, so that each ends before the database
        // it refers to goes, and a write that failed would show here.
        for (auto &w : writes)
            runTask(std::move(w));
    }
};

POS_TEST(TestPosLocalDatabase)
#include "test_local_database.moc"

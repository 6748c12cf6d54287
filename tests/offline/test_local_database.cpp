#include "offline/pos_database_exception.h"
#include "offline/pos_local_database.h"
#include "offline_test_support.h"
#include "support/async_test.h"
#include "support/test_registry.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

namespace {

const QString kQueueDdl = QStringLiteral(
    "CREATE TABLE mutation_queue (id TEXT PRIMARY KEY, type TEXT NOT NULL, payload TEXT NOT NULL, "
    "created_at TEXT NOT NULL, retry_count INTEGER NOT NULL DEFAULT 0, status TEXT NOT NULL DEFAULT 'pending', "
    "last_error TEXT)");
const QString kQueueIndexDdl =
    QStringLiteral("CREATE INDEX idx_mutation_queue_status_created ON mutation_queue (status, created_at)");
const QString kConflictDdl = QStringLiteral(
    "CREATE TABLE conflict_log (id INTEGER PRIMARY KEY AUTOINCREMENT, mutation_id TEXT NOT NULL, "
    "mutation_type TEXT NOT NULL, rule TEXT NOT NULL, detail TEXT, created_at TEXT NOT NULL)");
const QString kPrintDdl = QStringLiteral(
    "CREATE TABLE print_job_recovery (job_id TEXT PRIMARY KEY, kind TEXT NOT NULL, payload TEXT NOT NULL, "
    "status TEXT NOT NULL DEFAULT 'pending', retry_count INTEGER NOT NULL DEFAULT 0, last_error TEXT, "
    "created_at TEXT NOT NULL, acked_at TEXT)");
const QString kSnapshotsDdl = QStringLiteral(
    "CREATE TABLE local_order_snapshots (table_key TEXT PRIMARY KEY, order_json TEXT NOT NULL, updated_at TEXT NOT NULL)");
const QString kEventsDdl = QStringLiteral(
    "CREATE TABLE pos_events (id TEXT PRIMARY KEY, type TEXT NOT NULL, scope TEXT NOT NULL, payload TEXT NOT NULL, "
    "created_at TEXT NOT NULL)");
const QString kEventsIndexDdl = QStringLiteral("CREATE INDEX idx_pos_events_type_created ON pos_events (type, created_at)");

PosMutationRecord record(const QString &id, const QDateTime &at, PosMutationStatus status = PosMutationStatus::pending,
                         int retries = 0, std::optional<QString> error = std::nullopt)
{
    return PosMutationRecord::create(id, PosMutationType::createOrder, Json{{"table", "12"}}, at, retries, status, error);
}

QStringList ids(const QList<PosMutationRecord> &records)
{
    QStringList out;
    for (const auto &r : records)
        out << r.id();
    return out;
}

QDateTime fixedNow()
{
    return QDateTime(QDate(2025, 3, 8), QTime(12, 0, 0));
}

} // namespace

class TestPosLocalDatabase : public QObject
{
    Q_OBJECT

private slots:
    void freshFileHasTheWholeSchemaAtVersionThree()
    {
        TempDatabase t;
        runTask(t.db().database());
        QVERIFY(QFile::exists(t.path()));

        SqlInspector sql(t.path());
        QCOMPARE(sql.value(QStringLiteral("PRAGMA user_version")).toInt(), 3);
        QCOMPARE(sql.value(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
        const auto schema = sql.rows(QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY rowid"));
        QList<QVariantList> expected{
            {QStringLiteral("table"), QStringLiteral("mutation_queue"), kQueueDdl},
            {QStringLiteral("index"), QStringLiteral("idx_mutation_queue_status_created"), kQueueIndexDdl},
            {QStringLiteral("table"), QStringLiteral("conflict_log"), kConflictDdl},
            {QStringLiteral("table"), QStringLiteral("print_job_recovery"), kPrintDdl},
            {QStringLiteral("table"), QStringLiteral("local_order_snapshots"), kSnapshotsDdl},
            {QStringLiteral("table"), QStringLiteral("pos_events"), kEventsDdl},
            {QStringLiteral("index"), QStringLiteral("idx_pos_events_type_created"), kEventsIndexDdl},
        };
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
        for (const QString &ddl : {kQueueDdl, kQueueIndexDdl, kConflictDdl, kPrintDdl, kSnapshotsDdl, kEventsDdl, kEventsIndexDdl})
            QVERIFY2(out.contains(ddl + QLatin1Char(';')), qPrintable(out));
    }

    void olderFilesUpgradeKeepingTheirRows_data()
    {
        QTest::addColumn<int>("version");
        QTest::newRow("version 1") << 1;
        QTest::newRow("version 2") << 2;
    }

    void olderFilesUpgradeKeepingTheirRows()
    {
        QFETCH(int, version);
        TempDatabase t;
        {
            SqlInspector old(t.path());
            old.exec(kQueueDdl);
            old.exec(kQueueIndexDdl);
            old.exec(kConflictDdl);
            old.exec(kPrintDdl);
            if (version >= 2)
                old.exec(kSnapshotsDdl);
            old.exec(QStringLiteral("INSERT INTO mutation_queue (id, type, payload, created_at, retry_count, status) VALUES "
                                    "('m-1', 'settle_order', '{\"table\":\"4\"}', '2025-03-01T09:15:02.417283', 2, 'pending')"));
            old.exec(QStringLiteral("INSERT INTO print_job_recovery (job_id, kind, payload, created_at) VALUES ('77', 'kitchen', '{}', '2025-03-01T09:00:00.000')"));
            if (version >= 2)
                old.exec(QStringLiteral("INSERT INTO local_order_snapshots VALUES ('4', '{\"id\":9}', '2025-03-01T09:00:00.000')"));
            old.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
        }

        const auto pending = runTask(t.db().loadPendingMutations());
        QCOMPARE(pending.size(), 1);
        QCOMPARE(pending.first().id(), QStringLiteral("m-1"));
        QCOMPARE(pending.first().type(), PosMutationType(PosMutationType::settleOrder));
        QCOMPARE(pending.first().retryCount(), 2);
        QCOMPARE(pending.first().createdAt(), QDateTime(QDate(2025, 3, 1), QTime(9, 15, 2, 417)));
        QCOMPARE(runTask(t.db().loadPendingPrintJobs()).size(), 1);
        if (version >= 2)
            QCOMPARE(runTask(t.db().loadOrderSnapshot(QStringLiteral("4"))), std::optional<Json>(Json{{"id", 9}}));

        SqlInspector sql(t.path());
        QCOMPARE(sql.value(QStringLiteral("PRAGMA user_version")).toInt(), 3);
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
        t.reopen();
        {
            SqlInspector sql(t.path());
            sql.exec(QStringLiteral("PRAGMA user_version = 4"));
        }
        t.reopen();
        runTask(t.db().upsertMutation(record(QStringLiteral("a"), fixedNow())));
        SqlInspector sql(t.path());
        QCOMPARE(sql.value(QStringLiteral("PRAGMA user_version")).toInt(), 4);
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
        PosLocalDatabase db(blocker + QStringLiteral("/velmora_pos_local.db"));
        db.setPreferences(&prefs);
        const auto error = taskError(db.loadAllMutations());
        QVERIFY(error);
        try {
            std::rethrow_exception(error);
        } catch (const PosDatabaseException &) {
        }
        QVERIFY(QFile::remove(blocker));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("data")));
        QCOMPARE(runTask(db.loadAllMutations()).size(), 0);
    }

    void legacyQueueImport_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("imported");
        QTest::addColumn<bool>("removed");

        const QString a = QStringLiteral(R"({"id":"a","type":"create_order","payload":{"table":"3"},"timestamp":"2025-03-01T09:15:02.417283","retry_count":1,"status":"pending"})");
        const QString b = QStringLiteral(R"({"id":"b","type":"print_job","payload":{"table":"3","order_id":5},"timestamp":"2025-03-01T09:15:03.000","retry_count":0,"status":"syncing"})");
        QTest::newRow("empty list") << QStringLiteral("[]") << QStringList() << true;
        QTest::newRow("object instead of list") << QStringLiteral("{\"a\":1}") << QStringList() << false;
        QTest::newRow("not JSON") << QStringLiteral("[{") << QStringList() << false;
        QTest::newRow("two records and a stray value") << QStringLiteral("[%1, 7, %2]").arg(a, b) << QStringList{QStringLiteral("a"), QStringLiteral("b")} << true;
        QTest::newRow("unknown kind abandons the whole batch")
            << QStringLiteral(R"([%1, {"id":"c","type":"refund","payload":{}}])").arg(a) << QStringList() << false;
        QTest::newRow("retry count that is not a number")
            << QStringLiteral(R"([{"id":"c","type":"create_order","retry_count":"2"}])") << QStringList() << false;
    }

    void legacyQueueImport()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, imported);
        QFETCH(bool, removed);
        TempDatabase t;
        t.prefs().setString(PosLocalDatabase::legacyQueueKey, stored);
        QCOMPARE(ids(runTask(t.db().loadAllMutations())), imported);
        QCOMPARE(!t.prefs().contains(PosLocalDatabase::legacyQueueKey), removed);
        if (!removed)
            QCOMPARE(*t.prefs().getString(PosLocalDatabase::legacyQueueKey), stored);
    }

    void legacyImportKeepsRowsAlreadyQueued()
    {
        TempDatabase t;
        runTask(t.db().upsertMutation(record(QStringLiteral("a"), fixedNow(), PosMutationStatus::failed, 3, QStringLiteral("boom"))));
        t.prefs().setString(PosLocalDatabase::legacyQueueKey,
                            QStringLiteral(R"([{"id":"a","type":"update_order","payload":{},"retry_count":0,"status":"pending"},
                                               {"id":"z","type":"update_order","payload":{"table":"1"},"timestamp":"2025-03-01T10:00:00"}])"));
        t.reopen();
        const auto all = runTask(t.db().loadAllMutations());
        QCOMPARE(ids(all), (QStringList{QStringLiteral("z"), QStringLiteral("a")}));
        const PosMutationRecord &kept = all.at(1);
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
        auto first = t.db().loadPendingMutations();
        auto second = t.db().loadAllMutations();
        QCOMPARE(ids(runTask(std::move(second))), QStringList{QStringLiteral("a")});
        QCOMPARE(ids(runTask(std::move(first))), QStringList{QStringLiteral("a")});
    }

    void pendingRowsComeOldestFirstAndTiesInWritingOrder()
    {
        TempDatabase t;
        const QDateTime at = fixedNow();
        runTask(t.db().upsertMutation(record(QStringLiteral("c"), at)));
        runTask(t.db().upsertMutation(record(QStringLiteral("a"), at, PosMutationStatus::syncing)));
        runTask(t.db().upsertMutation(record(QStringLiteral("b"), at)));
        runTask(t.db().upsertMutation(record(QStringLiteral("old"), at.addSecs(-60))));
        runTask(t.db().upsertMutation(record(QStringLiteral("done"), at.addSecs(-120), PosMutationStatus::synced)));
        runTask(t.db().upsertMutation(record(QStringLiteral("dead"), at.addSecs(-180), PosMutationStatus::failed)));
        QCOMPARE(ids(runTask(t.db().loadPendingMutations())),
                 (QStringList{QStringLiteral("old"), QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")}));
        QCOMPARE(ids(runTask(t.db().loadAllMutations())),
                 (QStringList{QStringLiteral("dead"), QStringLiteral("done"), QStringLiteral("old"), QStringLiteral("c"),
                              QStringLiteral("a"), QStringLiteral("b")}));
    }

    void rowsKeepWhatWasWritten()
    {
        TempDatabase t;
        const auto r = PosMutationRecord::create(QStringLiteral("s-1"), PosMutationType::settleOrder,
                                                 Json{{"table", "9"}, {"paid_iqd", 1500.0}, {"notes", "بدون بصل"}},
                                                 QDateTime(QDate(2025, 3, 1), QTime(9, 15, 2, 417)), 2,
                                                 PosMutationStatus::pending, QStringLiteral("timeout"));
        runTask(t.db().upsertMutation(r));
        SqlInspector sql(t.path());
        const auto row = sql.rows(QStringLiteral("SELECT id, type, payload, created_at, retry_count, status, last_error FROM mutation_queue")).first();
        QCOMPARE(row, (QVariantList{QStringLiteral("s-1"), QStringLiteral("settle_order"),
                                    QStringLiteral("{\"table\":\"9\",\"paid_iqd\":1500.0,\"notes\":\"بدون بصل\"}"),
                                    QStringLiteral("2025-03-01T09:15:02.417"), 2, QStringLiteral("pending"), QStringLiteral("timeout")}));
        const auto back = runTask(t.db().loadAllMutations()).first();
        QCOMPARE(back.toJson(), r.toJson());
    }

    void statusUpdateChangesOnlyWhatIsGiven()
    {
        TempDatabase t;
        runTask(t.db().upsertMutation(record(QStringLiteral("a"), fixedNow(), PosMutationStatus::pending, 2, QStringLiteral("e1"))));
        runTask(t.db().updateMutationStatus(QStringLiteral("a"), PosMutationStatus::failed));
        auto r = runTask(t.db().loadAllMutations()).first();
        QCOMPARE(r.status(), PosMutationStatus(PosMutationStatus::failed));
        QCOMPARE(r.retryCount(), 2);
        QCOMPARE(r.lastError(), std::optional<QString>(QStringLiteral("e1")));

        runTask(t.db().updateMutationStatus(QStringLiteral("a"), PosMutationStatus::pending, 5, QStringLiteral("e2")));
        r = runTask(t.db().loadAllMutations()).first();
        QCOMPARE(r.retryCount(), 5);
        QCOMPARE(r.lastError(), std::optional<QString>(QStringLiteral("e2")));

        // Syncing is reached only by claiming.
        QVERIFY(taskError(t.db().updateMutationStatus(QStringLiteral("a"), PosMutationStatus::syncing)));
        QCOMPARE(runTask(t.db().loadAllMutations()).first().status(), PosMutationStatus(PosMutationStatus::pending));
    }

    void purgeDeletesOnlySyncedRowsOlderThanSevenDays()
    {
        TempDatabase t;
        t.db().setClock(fixedNow);
        const QDateTime now = fixedNow();
        runTask(t.db().upsertMutation(record(QStringLiteral("old-synced"), now.addSecs(-7 * 86400 - 1), PosMutationStatus::synced)));
        runTask(t.db().upsertMutation(record(QStringLiteral("recent-synced"), now.addSecs(-6 * 86400), PosMutationStatus::synced)));
        runTask(t.db().upsertMutation(record(QStringLiteral("old-failed"), now.addDays(-30), PosMutationStatus::failed)));
        runTask(t.db().upsertMutation(record(QStringLiteral("old-pending"), now.addDays(-30))));
        runTask(t.db().upsertOrderSnapshot(QStringLiteral("1"), Json::object()));
        runTask(t.db().purgeSyncedOlderThan());
        QCOMPARE(ids(runTask(t.db().loadAllMutations())),
                 (QStringList{QStringLiteral("old-failed"), QStringLiteral("old-pending"), QStringLiteral("recent-synced")}));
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
        runTask(t.db().upsertMutation(record(QStringLiteral("a"), fixedNow(), PosMutationStatus::pending, 3)));
        QVERIFY(runTask(t.db().claimMutation(QStringLiteral("a"))));
        runTask(t.db().recordMutationFailure(QStringLiteral("a"), QStringLiteral("HTTP 500"), PosMutationStatus::Value(next)));
        const auto r = runTask(t.db().loadAllMutations()).first();
        QCOMPARE(r.status(), PosMutationStatus(PosMutationStatus::Value(next)));
        QCOMPARE(r.retryCount(), 4);
        QCOMPARE(r.lastError(), std::optional<QString>(QStringLiteral("HTTP 500")));
        // No row: nothing happens.
        runTask(t.db().recordMutationFailure(QStringLiteral("missing"), QStringLiteral("x"), PosMutationStatus::failed));
        QCOMPARE(runTask(t.db().loadAllMutations()).size(), 1);
    }

    void orderSnapshots()
    {
        TempDatabase t;
        QCOMPARE(runTask(t.db().loadOrderSnapshot(QStringLiteral("12"))), std::nullopt);
        const Json order{{"id", 301}, {"lines", Json::array({Json{{"id", -2}, {"qty", 1.5}}})}};
        runTask(t.db().upsertOrderSnapshot(QStringLiteral("12"), order));
        QCOMPARE(runTask(t.db().loadOrderSnapshot(QStringLiteral("12"))), std::optional<Json>(order));
        runTask(t.db().upsertOrderSnapshot(QStringLiteral("12"), Json{{"id", 302}}));
        QCOMPARE(runTask(t.db().loadOrderSnapshot(QStringLiteral("12"))), std::optional<Json>(Json{{"id", 302}}));

        {
            SqlInspector sql(t.path());
            sql.exec(QStringLiteral("INSERT INTO local_order_snapshots VALUES ('13', '[1,2]', 'x'), ('14', 'not json', 'x')"));
        }
        QCOMPARE(runTask(t.db().loadOrderSnapshot(QStringLiteral("13"))), std::nullopt);
        QCOMPARE(runTask(t.db().loadOrderSnapshot(QStringLiteral("14"))), std::nullopt);

        runTask(t.db().deleteOrderSnapshot(QStringLiteral("12")));
        QCOMPARE(runTask(t.db().loadOrderSnapshot(QStringLiteral("12"))), std::nullopt);
    }

    void printJobRecovery()
    {
        TempDatabase t;
        QDateTime now = fixedNow();
        t.db().setClock([&now] { return now; });
        runTask(t.db().upsertPrintJob(QStringLiteral("41"), QStringLiteral("kitchen"), Json{{"lines", 2}}));
        now = now.addSecs(1);
        runTask(t.db().upsertPrintJob(QStringLiteral("40"), QStringLiteral("receipt"), Json::object()));
        runTask(t.db().markPrintJobFailed(QStringLiteral("41"), QStringLiteral("paper out")));
        runTask(t.db().markPrintJobFailed(QStringLiteral("41"), QStringLiteral("paper out again")));
        runTask(t.db().markPrintJobFailed(QStringLiteral("99"), QStringLiteral("no such job")));

        auto pending = runTask(t.db().loadPendingPrintJobs());
        QCOMPARE(pending.size(), 2);
        QCOMPARE(pending.at(0).value(QStringLiteral("job_id")).toString(), QStringLiteral("41"));
        QCOMPARE(pending.at(0).value(QStringLiteral("retry_count")).toInt(), 2);
        QCOMPARE(pending.at(0).value(QStringLiteral("last_error")).toString(), QStringLiteral("paper out again"));
        QCOMPARE(pending.at(0).value(QStringLiteral("payload")).toString(), QStringLiteral("{\"lines\":2}"));
        QVERIFY(pending.at(1).value(QStringLiteral("acked_at")).isNull());

        now = now.addSecs(5);
        runTask(t.db().markPrintJobAcked(QStringLiteral("40")));
        pending = runTask(t.db().loadPendingPrintJobs());
        QCOMPARE(pending.size(), 1);
        QCOMPARE(runTask(t.db().loadAckedPrintJobIds()), QSet<QString>{QStringLiteral("40")});
        SqlInspector sql(t.path());
        QCOMPARE(sql.value(QStringLiteral("SELECT acked_at FROM print_job_recovery WHERE job_id = '40'")).toString(),
                 QStringLiteral("2025-03-08T12:00:06.000"));
        QCOMPARE(sql.value(QStringLiteral("SELECT count(*) FROM print_job_recovery")).toInt(), 2);

        // Taking the job again starts it afresh.
        runTask(t.db().upsertPrintJob(QStringLiteral("41"), QStringLiteral("kitchen"), Json::object()));
        QCOMPARE(runTask(t.db().loadPendingPrintJobs()).first().value(QStringLiteral("retry_count")).toInt(), 0);
    }

    void lastPollIdIsAPreference()
    {
        TempDatabase t;
        QCOMPARE(runTask(t.db().loadLastPollId()), 0);
        runTask(t.db().saveLastPollId(4711));
        QCOMPARE(runTask(t.db().loadLastPollId()), 4711);
        QCOMPARE(t.prefs().getInt(PosLocalDatabase::lastPollIdKey), std::optional<qint64>(4711));
    }

    void conflictsAreLogged()
    {
        TempDatabase t;
        t.db().setClock(fixedNow);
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
        const int rows = 30;
        for (int i = 0; i < rows; ++i)
            runTask(t.db().upsertMutation(record(QStringLiteral("m-%1").arg(i), fixedNow())));
        runTask(other->database());

        // Each row is a fresh race: both claims are handed over before either is awaited.
        int mineWon = 0;
        for (int i = 0; i < rows; ++i) {
            const QString id = QStringLiteral("m-%1").arg(i);
            QCoro::Task<bool> a;
            QCoro::Task<bool> b;
            if (i % 2) {
                a = t.db().claimMutation(id);
                b = other->claimMutation(id);
            } else {
                b = other->claimMutation(id);
                a = t.db().claimMutation(id);
            }
            const bool mineGot = runTask(std::move(a));
            const bool theirsGot = runTask(std::move(b));
            QVERIFY2(mineGot != theirsGot, qPrintable(QStringLiteral("row %1: %2 / %3").arg(i).arg(mineGot).arg(theirsGot)));
            mineWon += mineGot;
        }
        qInfo("this connection claimed %d of %d rows", mineWon, rows);
        SqlInspector sql(t.path());
        QCOMPARE(sql.value(QStringLiteral("SELECT count(*) FROM mutation_queue WHERE status = 'syncing'")).toInt(), rows);
    }

    void claimedOrFinishedRowsAreNotClaimedAgain()
    {
        TempDatabase t;
        auto other = t.openAnother();
        runTask(t.db().upsertMutation(record(QStringLiteral("a"), fixedNow())));
        QVERIFY(runTask(t.db().claimMutation(QStringLiteral("a"))));
        QVERIFY(!runTask(t.db().claimMutation(QStringLiteral("a"))));
        QVERIFY(!runTask(other->claimMutation(QStringLiteral("a"))));

        runTask(t.db().updateMutationStatus(QStringLiteral("a"), PosMutationStatus::synced));
        QVERIFY(!runTask(other->claimMutation(QStringLiteral("a"))));
        QVERIFY(!runTask(t.db().claimMutation(QStringLiteral("missing"))));

        // Put back for another try, the row is free for the next sender.
        runTask(t.db().upsertMutation(record(QStringLiteral("b"), fixedNow())));
        QVERIFY(runTask(t.db().claimMutation(QStringLiteral("b"))));
        runTask(t.db().recordMutationFailure(QStringLiteral("b"), QStringLiteral("timeout"), PosMutationStatus::pending));
        QVERIFY(runTask(other->claimMutation(QStringLiteral("b"))));
    }

    // A row left syncing by a sender that is gone is loaded as pending and can be claimed again;
    // one whose sender still runs cannot.
    void rowLeftSyncingByAnEndedSenderIsClaimedAgain()
    {
        TempDatabase t;
        runTask(t.db().upsertMutation(record(QStringLiteral("a"), fixedNow())));
        {
            auto sender = t.openAnother();
            QVERIFY(runTask(sender->claimMutation(QStringLiteral("a"))));
            QVERIFY(!runTask(t.db().claimMutation(QStringLiteral("a"))));
        }
        QCOMPARE(ids(runTask(t.db().loadPendingMutations())), QStringList{QStringLiteral("a")});
        QVERIFY(runTask(t.db().claimMutation(QStringLiteral("a"))));
    }

    void rowLeftSyncingByACrashedProcessIsClaimedAgain()
    {
        TempDatabase t;
        runTask(t.db().upsertMutation(record(QStringLiteral("a"), fixedNow())));
        {
            SqlInspector sql(t.path());
            sql.exec(QStringLiteral("UPDATE mutation_queue SET status = 'syncing'"));
        }
        // The claim file of a process that no longer exists.
        const QByteArray hash = QCryptographicHash::hash("a", QCryptographicHash::Sha1).toHex();
        QFile lock(t.path() + QStringLiteral(".claim-") + QString::fromLatin1(hash) + QStringLiteral(".lock"));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write("2147483600\n" + QCoreApplication::applicationName().toUtf8() + "\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        lock.close();
        QVERIFY(runTask(t.db().claimMutation(QStringLiteral("a"))));
    }

    // The writes handed over before the end of the process are all committed.
    void shutdownFinishesQueuedWrites()
    {
        TempDatabase t;
        runTask(t.db().database());
        std::vector<QCoro::Task<void>> writes;
        for (int i = 0; i < 300; ++i)
            writes.push_back(t.db().upsertMutation(record(QStringLiteral("m-%1").arg(i), fixedNow())));
        t.db().shutdown();
        SqlInspector sql(t.path());
        QCOMPARE(sql.value(QStringLiteral("SELECT count(*) FROM mutation_queue")).toInt(), 300);
        for (auto &w : writes)
            runTask(std::move(w));
    }
};

POS_TEST(TestPosLocalDatabase)
#include "test_local_database.moc"

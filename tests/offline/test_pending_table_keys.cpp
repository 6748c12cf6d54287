/*
 * Writes queue rows straight into the database with plain SQL, reopens it, and checks that
 * loadPendingTables gives the same set of tables as reading each pending record and asking it for
 * its table. The result is also compared with a fixed set, so the two ways cannot agree on a wrong
 * answer.
 */
#include "offline/pos_local_database.h"
#include "offline_test_support.h"
#include "support/async_test.h"
#include "support/test_registry.h"

#include <QtTest>

// The tables of the queued changes, kept in their own column, are the ones the records themselves name.
class TestPendingTableKeys : public QObject
{
    Q_OBJECT

private slots:
    void sameAsTheRecordsSay()
    {
        TempDatabase temp;
        // Tables 31 and 32 must be missing because their rows are failed and synced. A null table
        // falls through to from_table "7", while 9 and true become text. The empty, array,
        // unparsable and table-less payloads add nothing, and the second "12" merges into the set.
        const QList<QPair<QString, QString>> rows = {
            {R"({"table":"12"})", "pending"},
            {R"({"table":null,"from_table":"7","to_table":"8"})", "syncing"},
            {R"({"table_key":9})", "pending"},
            {R"({"from_table":true})", "pending"},
            {R"({"table":""})", "pending"},
            {R"({"table":"31"})", "failed"},
            {R"({"table":"32"})", "synced"},
            {R"(["table","33"])", "pending"},
            {R"(not json)", "pending"},
            {R"({"items":[]})", "pending"},
            {R"({"table":"12","from_table":"40"})", "pending"},
        };
        SqlInspector look(temp.path());
        // The inserts below need the mutation_queue table, so this has to come before them.
        runTask(temp.db().database());
        int n = 0;
        QSet<QString> fromRecords;
        for (const auto &[payload, status] : rows) {
            look.exec(QStringLiteral("INSERT INTO mutation_queue (id, type, payload, created_at, retry_count, status, last_error) "
                                     "VALUES (?, 'create_order', ?, '2026-12-14T10:00:00.000', 0, ?, NULL)"),
                      {QStringLiteral("m-%1").arg(++n), payload, status});
        }
        // Rows written by something that does not know the queue's columns get them at the next open.
        temp.reopen();
        // Records without a table are skipped, since the column's set must not hold an empty key
        // for them.
        for (const PosMutationRecord &r : runTask(temp.queue().loadPending()))
            if (!r.table().isEmpty())
                fromRecords.insert(r.table());
        QCOMPARE(runTask(temp.queue().loadPendingTables()), fromRecords);
        QCOMPARE(fromRecords, (QSet<QString>{QStringLiteral("12"), QStringLiteral("7"), QStringLiteral("9"), QStringLiteral("true")}));
    }
};

POS_TEST(TestPendingTableKeys)
#include "test_pending_table_keys.moc"

// The cost of queueing one mutation (insert and commit through MutationQueueStore, on the
// database worker thread, awaited from the UI thread) against a bare QtSql insert-and-commit of
// the same row with the same pragmas on the calling thread. Target: ratio at most 1.5.
// Then the longest stall of the UI thread's event loop while 1,000 mutations are queued, one
// after the other and all at once. Target: no stall over 5 ms. Measured and printed only.
#include "bench_support.h"
#include "core/pos_uuid.h"
#include "offline/mutation_queue_store.h"
#include "offline/pos_local_database.h"
#include "offline/pos_sync_events.h"
#include "platform/pos_preferences.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QCoroTimer>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Mutations in one iteration; the printed time divided by 100 is the cost of one.
constexpr int kPerIteration = 100;
// Points at main's temporary directory, which holds the database files of both sides.
QTemporaryDir *g_dir = nullptr;

// One payload for all records, with nested items, a fractional quantity and text outside ASCII.
const Json kPayload = Json{{"table", "12"},
                           {"items", Json::array({Json{{"item_id", 501}, {"qty", 2}, {"notes", "بدون بصل"}},
                                                  Json{{"item_id", 77}, {"qty", 1.5}, {"variant_id", 3}}})},
                           {"order_id", 301}};

// Each record gets an id of its own. The id is the primary key, so the INSERT OR REPLACE of the
// bare side adds a row each time and replaces none.
PosMutationRecord newRecord()
{
    return PosMutationRecord::create(generatePosUuid(), PosMutationType::createOrder, kPayload, QDateTime::currentDateTime());
}

// A mutation store on its own database file. The members are destroyed in reverse order, the store
// first, then the database it refers to, then the preferences the database points at; keep them
// declared in this order.
struct Queue
{
    std::unique_ptr<PosPreferences> prefs;
    std::unique_ptr<PosLocalDatabase> db;
    std::unique_ptr<MutationQueueStore> store;

    explicit Queue(const QString &name)
        : prefs(std::make_unique<PosPreferences>(g_dir->filePath(name + QStringLiteral(".ini"))))
        , db(std::make_unique<PosLocalDatabase>(g_dir->filePath(name + QStringLiteral(".db"))))
    {
        db->setPreferences(prefs.get());
        store = std::make_unique<MutationQueueStore>(*db, PosSyncEvents::instance());
        // Waits until the database is ready, so that preparing it is not charged to the first
        // mutation.
        QCoro::waitFor(db->database());
    }
};

// Each write is awaited before the next record is made, so at most one is under way. The store is
// held by reference and must outlive the task.
QCoro::Task<void> enqueueSequentially(MutationQueueStore &store, int count)
{
    for (int i = 0; i < count; ++i)
        co_await store.enqueue(newRecord());
}

// The records are made beforehand: this measures what the queue itself costs the UI thread.
QCoro::Task<void> enqueueAllAtOnce(MutationQueueStore &store, std::vector<PosMutationRecord> records)
{
    // A QCoro task starts running when it is called, so all the writes are started by the first
    // loop before any is awaited. The vector keeps the tasks until the second loop has waited for
    // each.
    std::vector<QCoro::Task<void>> writes;
    writes.reserve(records.size());
    for (auto &r : records)
        writes.push_back(store.enqueue(std::move(r)));
    for (auto &w : writes)
        co_await w;
}

void BM_QueueOneMutation(benchmark::State &state)
{
    Queue queue(QStringLiteral("store"));
    for (auto _ : state)
        QCoro::waitFor(enqueueSequentially(*queue.store, kPerIteration));
    // Lets the library report a rate per mutation, not per iteration of 100.
    state.SetItemsProcessed(state.iterations() * kPerIteration);
}

void BM_BareSqliteInsertCommit(benchmark::State &state)
{
    {
        // The inner block makes the connection and its queries go out of scope before
        // removeDatabase, which Qt requires: a connection still in use may not be removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare"));
        db.setDatabaseName(g_dir->filePath(QStringLiteral("bare.db")));
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            state.SkipWithError(db.lastError().text().toUtf8().constData());
            return;
        }
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        // In WAL mode, FULL makes SQLite sync the log at each commit, which is a large part of
        // what is measured.
        q.exec(QStringLiteral("PRAGMA synchronous=FULL"));
        // Repetitions run this function again on the same file, so the table and the index may
        // already be there.
        q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS mutation_queue (id TEXT PRIMARY KEY, type TEXT NOT NULL, payload TEXT NOT NULL, "
                              "created_at TEXT NOT NULL, retry_count INTEGER NOT NULL DEFAULT 0, status TEXT NOT NULL DEFAULT 'pending', "
                              "last_error TEXT)"));
        q.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_mutation_queue_status_created ON mutation_queue (status, created_at)"));
        QSqlQuery insert(db);
        // Prepared once, outside the timed loop. No transaction is opened, so each exec commits by
        // itself, one commit for each mutation.
        insert.prepare(QStringLiteral("INSERT OR REPLACE INTO mutation_queue (id, type, payload, created_at, retry_count, status, last_error) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?)"));
        for (auto _ : state) {
            for (int i = 0; i < kPerIteration; ++i) {
                // Making the record and its row is inside the timing, as making the record is on
                // the queue's side.
                const QVariantMap row = newRecord().toRow();
                insert.bindValue(0, row.value(QStringLiteral("id")));
                insert.bindValue(1, row.value(QStringLiteral("type")));
                insert.bindValue(2, row.value(QStringLiteral("payload")));
                insert.bindValue(3, row.value(QStringLiteral("created_at")));
                insert.bindValue(4, row.value(QStringLiteral("retry_count")));
                insert.bindValue(5, row.value(QStringLiteral("status")));
                insert.bindValue(6, row.value(QStringLiteral("last_error")));
                if (!insert.exec()) {
                    state.SkipWithError(insert.lastError().text().toUtf8().constData());
                    // Leaves only the inner loop; the outer one stops at its next check because of
                    // the error set above.
                    break;
                }
            }
        }
        state.SetItemsProcessed(state.iterations() * kPerIteration);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bare"));
}

// 5 iterations of 100 mutations, three times over: 1,500 rows on each side.
BENCHMARK(BM_QueueOneMutation)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);
BENCHMARK(BM_BareSqliteInsertCommit)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);

// Prints the longest event loop stalls, first idle, then with writes one by one, then in a burst.
// The burst goes into the same database, which by then holds the first 1,000 rows.
void reportStalls()
{
    Queue queue(QStringLiteral("stall"));
    // What the machine itself costs the timer, for reading the numbers below.
    const double idle = longestStallMs([] { return QCoro::sleepFor(std::chrono::seconds(1)); });
    std::printf("longest UI stall with nothing queued (1 s, machine noise):           %.2f ms\n", idle);
    const double sequential = longestStallMs([&] { return enqueueSequentially(*queue.store, 1000); });
    std::vector<PosMutationRecord> records;
    for (int i = 0; i < 1000; ++i)
        records.push_back(newRecord());
    // The records are moved into the task, so this function can be called only once.
    const double burst = longestStallMs([&] { return enqueueAllAtOnce(*queue.store, std::move(records)); });
    std::printf("longest UI stall while queueing 1000 mutations one after the other: %.2f ms (target <= 5 ms)\n", sequential);
    std::printf("longest UI stall while queueing 1000 mutations all at once:         %.2f ms (target <= 5 ms)\n", burst);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    // The exit code is that of the benchmarks. The stalls are measured after them and do not
    // change it.
    const int rc = runBenchmarksWithRatios(argc, argv, {{"BM_QueueOneMutation", "BM_BareSqliteInsertCommit"}});
    reportStalls();
    return rc;
}

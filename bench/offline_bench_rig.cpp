/*
 * Gives the offline benchmarks a local server with canned answers, an offline context over a
 * database file, and bare SQLite commits to compare against. The constructor sets up the routes,
 * starts the server, then points the connectivity probe and the API client at it. The floor
 * methods open their own small databases in the same folder and drive a coroutine to its end under
 * a timer, mixing commits with the caller's sends. The queue methods fill or empty the pending
 * changes between measurements, outside those timers.
 */
#include "offline_bench_rig.h"

#include "core/pos_uuid.h"
#include "offline/mutation_queue_sql.h"
#include "offline/pos_sync_events.h"

#include <QCoroTimer>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

// Eight lines, with item ids 101 to 108. The constructor serialises this once and the route
// returns the same bytes for each POST, so building JSON adds nothing to the measured time.
Json orderAnswer()
{
    Json lines = Json::array();
    for (int i = 1; i <= 8; ++i)
        lines.push_back(Json{{"id", i}, {"item_id", 100 + i}, {"qty", 1.0}, {"name", "Item"}, {"unit_price", 1000}, {"line_total", 1000}});
    // As the server answers: its order carries its state version, so the replay holds a server copy
    // of each table after its first change and reads none before the next.
    return Json{{"order", Json{{"id", 12}, {"table_id", 3}, {"status", "open"}, {"state_version", 1}, {"items", lines}, {"guest_count", 2}}}};
}

} // namespace

OfflineBenchRig::OfflineBenchRig()
    : prefs(dir.filePath(QStringLiteral("velmora_pos.ini")))
    , offline(PosOfflineContext::overFile(dir.filePath(PosLocalDatabase::fileName), &prefs))
{
    server.route(QStringLiteral("GET"), QStringLiteral("/generate_204"), [](const standin::Request &) { return standin::Response::empty(204); });
    const QByteArray answer = QByteArray::fromStdString(orderAnswer().dump());
    server.route(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/tables/{table}/items"), [answer](const standin::Request &) {
        return standin::Response::raw(200, answer, "application/json");
    });
    // A change goes out only after its table was read (the first change of each table): the
    // tables stand empty until their first addition.
    const QByteArray empty = QByteArray::fromStdString(Json{{"order", nullptr}}.dump());
    server.route(QStringLiteral("GET"), QStringLiteral("/api/v1/pos/tables/{table}"), [empty](const standin::Request &) {
        return standin::Response::raw(200, empty, "application/json");
    });
    m_listening = server.listen();
    const QUrl probeUrl(server.origin() + QStringLiteral("/generate_204"));
    // The probe asks the local server instead of an outside address. The URL is captured by value
    // because the function is called after the constructor has returned.
    offline->makeProbe = [probeUrl] {
        ConnectivityProbe::Options probeOptions;
        probeOptions.endpoints = {probeUrl};
        return std::make_shared<ConnectivityProbe>(probeOptions);
    };
    client = PosApiClient::create(server.origin());
}

OfflineBenchRig::~OfflineBenchRig()
{
    // The body runs before the members are destroyed, so the database is shut down while the
    // folder object still exists.
    offline->db.shutdown();
}

namespace {

// A database of its own in the rig's folder, WAL journal, one small row per commit.
class BenchBareCommitter
{
public:
    // The connection name depends only on the sync mode. One full and one normal committer can
    // live side by side, but a second of the same mode would replace the first one's connection.
    BenchBareCommitter(const QString &folder, bool fullSync)
        : m_name(fullSync ? QStringLiteral("bare_full") : QStringLiteral("bare_normal"))
    {
        QSqlDatabase bare = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        bare.setDatabaseName(folder + QLatin1Char('/') + m_name + QStringLiteral(".db"));
        if (!bare.open())
            qFatal("cannot open the bare database");
        m_plain = QSqlQuery(bare);
        m_plain.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        // In WAL mode FULL syncs the journal at each commit, while NORMAL leaves syncing to
        // checkpoints. The setting belongs to the connection, so it is made on each opening.
        m_plain.exec(fullSync ? QStringLiteral("PRAGMA synchronous=FULL") : QStringLiteral("PRAGMA synchronous=NORMAL"));
        m_plain.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS t (id TEXT PRIMARY KEY, payload TEXT NOT NULL)"));
        m_insert = QSqlQuery(bare);
        m_insert.prepare(QStringLiteral("INSERT INTO t (id, payload) VALUES (?, ?)"));
    }
    ~BenchBareCommitter()
    {
        m_plain.exec(QStringLiteral("DELETE FROM t"));
        // Both queries must let go of the connection before removeDatabase, which otherwise warns
        // that it is still in use.
        m_plain = QSqlQuery();
        m_insert = QSqlQuery();
        QSqlDatabase::removeDatabase(m_name);
    }
    void commit()
    {
        m_plain.exec(QStringLiteral("BEGIN IMMEDIATE"));
        // A fresh id for each row keeps the primary key from rejecting the insert.
        m_insert.bindValue(0, generatePosUuid());
        m_insert.bindValue(1, QStringLiteral("{\"table\":\"3\",\"items\":[{\"item_id\":101,\"qty\":1.0}]}"));
        m_insert.exec();
        m_plain.exec(QStringLiteral("COMMIT"));
    }

private:
    QString m_name;
    QSqlQuery m_plain;
    QSqlQuery m_insert;
};

// The pointers refer to locals of the calling method, which stays blocked in waitFor until this
// coroutine ends. With one commit before and one after, 200 sends make 400 commits.
QCoro::Task<void> benchInterleaved(BenchBareCommitter *bare, int count, int before, int after,
                                   const std::function<QCoro::Task<void>(int)> *send)
{
    for (int i = 0; i < count; ++i) {
        for (int k = 0; k < before; ++k)
            bare->commit();
        co_await (*send)(i);
        for (int k = 0; k < after; ++k)
            bare->commit();
    }
}

QCoro::Task<void> benchPasses(BenchBareCommitter *bare, BenchBareCommitter *events, ConnectivityProbe *probe, int count,
                              int passSize, const std::function<QCoro::Task<void>(int)> *send)
{
    for (int i = 0; i < count; ++i) {
        const bool firstOfPass = i % passSize == 0;
        // The second test closes a short final pass. Five changes in passes of two end at 1, 3 and
        // 4, giving three probes, five synced commits and six event commits.
        const bool lastOfPass = i % passSize == passSize - 1 || i == count - 1;
        if (firstOfPass) {
            co_await probe->isOnline(true);
            events->commit();
        }
        co_await (*send)(i);
        bare->commit();
        if (lastOfPass)
            events->commit();
    }
}

} // namespace

// Returns the time of the whole run, not of one change. The databases and the probe are made
// before the timer starts. passSize must not be zero, as it is a divisor.
double OfflineBenchRig::passFloorMs(int count, int passSize, const std::function<QCoro::Task<void>(int)> &send)
{
    BenchBareCommitter bare(dir.path(), true);
    BenchBareCommitter events(dir.path(), false);
    const std::shared_ptr<ConnectivityProbe> probe = offline->makeProbe();
    QElapsedTimer timer;
    timer.start();
    QCoro::waitFor(benchPasses(&bare, &events, probe.get(), count, passSize, &send));
    return timer.nsecsElapsed() / 1e6;
}

double OfflineBenchRig::bareCommitMs(bool fullSync, int commits)
{
    BenchBareCommitter bare(dir.path(), fullSync);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < commits; ++i)
        bare.commit();
    // Average per commit, so commits must be above zero. Opening the database and emptying it
    // afterwards fall outside the reading.
    return timer.nsecsElapsed() / 1e6 / commits;
}

double OfflineBenchRig::interleavedFloorMs(int count, int commitsBefore, int commitsAfter, const std::function<QCoro::Task<void>(int)> &send)
{
    BenchBareCommitter bare(dir.path(), true);
    QElapsedTimer timer;
    timer.start();
    QCoro::waitFor(benchInterleaved(&bare, count, commitsBefore, commitsAfter, &send));
    return timer.nsecsElapsed() / 1e6;
}

// The callback must prepare the queue itself; only the backlog size is passed to it. With 4.0 ms
// at 10 pending and 4.6 ms at 10,000 the ratio is 1.15; the middle size is printed only.
double OfflineBenchRig::backlogSeries(const std::function<double(int backlog)> &measure)
{
    double first = 0;
    double last = 0;
    for (int backlog : {10, 1000, 10000}) {
        const double m = measure(backlog);
        std::printf("  %6d pending                   %8.3f\n", backlog, m);
        if (backlog == 10)
            first = m;
        last = m;
    }
    const double ratio = first > 0 ? last / first : 0;
    std::printf("backlog ratio (10,000 / 10): %.3f (target <= 1.2)\n", ratio);
    return ratio;
}

void OfflineBenchRig::queueAdditions(int count, const std::function<QString(int)> &tableFor)
{
    QList<PosMutationRecord> records;
    // Records start an hour back and lie 1 ms apart, so 10,000 of them span ten seconds and stay
    // older than changes made now.
    const QDateTime base = QDateTime::currentDateTime().addSecs(-3600);
    for (int i = 0; i < count; ++i) {
        Json payload{{"table", tableFor(i).toStdString()}, {"items", Json::array({Json{{"item_id", 101 + i % 3}, {"qty", 1.0}}})},
                     {"order_id", 12}};
        records.append(PosMutationRecord::create(generatePosUuid(), PosMutationType::createOrder, std::move(payload), base.addMSecs(i)));
    }
    QCoro::waitFor(offline->db.run<void>([records](PosDatabaseConnection &c) {
        // One transaction holds the whole batch. The checkpoint must follow it, since SQLite
        // cannot checkpoint inside an open write transaction.
        c.inTransaction([&] {
            for (const PosMutationRecord &r : records)
                MutationQueueSql::insert(c, r);
        });
        // A backlog built over an evening has long been copied from the journal into the file:
        // the one-off copy of this bulk write is not charged to the changes measured after it.
        c.execPlain(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }));
}

void OfflineBenchRig::fillBacklog(int count)
{
    // The backlog cycles through tables 100 to 107, so 10,000 changes put 1,250 on each.
    queueAdditions(count, [](int i) { return QString::number(100 + i % 8); });
}

void OfflineBenchRig::clearQueue()
{
    QCoro::waitFor(offline->db.run<void>([](PosDatabaseConnection &c) {
        c.exec(QStringLiteral("DELETE FROM mutation_queue"));
        c.exec(QStringLiteral("DELETE FROM local_order_snapshots"));
    }));
}

double OfflineBenchRig::median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    // Sorts the by-value copy, leaving the caller's samples in order. An even count gives the
    // upper middle value: 1, 2, 3, 4 yields 3.
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

QCoro::Task<std::optional<QString>> BenchMemorySecureStore::read(QString key)
{
    // A missing key gives nullopt, which stays distinct from a stored empty string.
    co_return m_values.contains(key) ? std::optional<QString>(m_values.value(key)) : std::nullopt;
}

QCoro::Task<void> BenchMemorySecureStore::write(QString key, QString value)
{
    m_values.insert(key, value);
    // With no co_await in the body, this statement is what makes the function a coroutine.
    co_return;
}

QCoro::Task<void> BenchMemorySecureStore::remove(QString key)
{
    m_values.remove(key);
    co_return;
}

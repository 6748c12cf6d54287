// A terminal process for the crash test.
//
//   pos_crash_helper write <database> <plan.json>
//     Makes the planned table changes one after another with the server unreachable, so each is
//     only queued, and prints "saved <seq>" once a call has returned. The test kills it at random.
//     POS_CRASH_BUSY_TIMEOUT_MS shortens the wait for the other process's write lock; a change
//     that cannot get it prints "busy <seq> <what the cashier reads>", and the writer ends.
//     POS_CRASH_ORIGIN sends the changes to that server instead, and POS_CRASH_PROBE_URL asks
//     that address whether the network is there (default: the server's "/generate_204"). Before
//     it ends, the writer waits for the marks that wait for the database.
//   pos_crash_helper hold <database>
//     Opens the file, begins a write and stops itself (SIGSTOP) inside it, holding the write lock
//     as a process frozen in a commit does; after SIGCONT it commits and ends.
//   pos_crash_helper replay <database> <origin> <login>
//     Signs in (password from POS_CRASH_PASSWORD), prints "signed in", and flushes the queue
//     through a sync worker until nothing is pending; exits 2 when a change ended failed.
//
// POS_CRASH_ATTEMPT_TIMEOUT_MS sets the replay's time-out of one request attempt.
//
// SIGTERM stops either as a terminal's quit does: it prints "stopping", and the process ends once
// the changes on their way to the server are answered and marked (exit code 0).

#include "../offline_test_support.h"
#include "core/pos_api_client.h"
#include "core/pos_detached.h"
#include "core/pos_storage_busy_exception.h"
#include "offline/pos_database_connection.h"
#include "offline/connectivity_probe.h"
#include "offline/mutation_inflight_registry.h"
#include "offline/mutation_queue_store.h"
#include "offline/optimistic_sync_state.h"
#include "offline/pos_offline_context.h"
#include "offline/pos_local_database.h"
#include "offline/pos_state_reconciler.h"
#include "offline/pos_sync_events.h"
#include "offline/pos_sync_worker.h"
#include "offline/pos_transaction_engine.h"
#include "offline/pos_unsaved_deliveries.h"
#include "platform/pos_secure_store.h"
#include "services/api/auth_api.h"
#include "services/api/kitchen_api.h"
#include "services/api/tables_api.h"
#include "services/pos_api.h"
#include "services/pos_quit_gate.h"
#include "support/memory_secure_store.h"
#include "support/temp_preferences.h"
#include "util/app_error.h"

#include <QCoroTimer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace {

void say(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// A loopback port nobody listens on: taken, then given back.
quint16 closedPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        qFatal("no free loopback port");
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

std::optional<qint64> optionalId(const Json &change, const char *key)
{
    if (!change.contains(key) || change[key].is_null())
        return std::nullopt;
    return change[key].get<qint64>();
}

// A terminal goes on running after a change: the marks it could not write yet (the other
// process holding the file) are written once the file is free. `code` once they are.
QCoro::Task<int> marksWritten(std::shared_ptr<PosOfflineContext> local, int code)
{
    QElapsedTimer waited;
    waited.start();
    while (local->unsaved.size() > 0) {
        if (waited.elapsed() > 60000) {
            say(QStringLiteral("error marks still unwritten"));
            co_return 5;
        }
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    }
    co_return code;
}

QCoro::Task<int> writeChanges(std::shared_ptr<PosOfflineContext> local, QString planPath)
{
    QFile planFile(planPath);
    if (!planFile.open(QIODevice::ReadOnly)) {
        say(QStringLiteral("error cannot read the plan"));
        co_return 1;
    }
    const Json plan = Json::parse(planFile.readAll().toStdString());

    bool shorter = false;
    const int busyMs = qEnvironmentVariableIntValue("POS_CRASH_BUSY_TIMEOUT_MS", &shorter);
    if (shorter && busyMs > 0)
        local->db.setBusyTimeout(std::chrono::milliseconds(busyMs));
    co_await local->db.database();
    say(QStringLiteral("opened"));
    const QString origin = qEnvironmentVariable("POS_CRASH_ORIGIN", QStringLiteral("http://127.0.0.1:%1").arg(closedPort()));
    const QString probeUrl = qEnvironmentVariable("POS_CRASH_PROBE_URL", origin + QStringLiteral("/generate_204"));
    // A probe the test holds at its server waits for its answer.
    const bool heldProbe = qEnvironmentVariableIsSet("POS_CRASH_PROBE_URL");
    auto client = PosApiClient::create(origin);
    local->makeProbe = [probeUrl, heldProbe] {
        if (!heldProbe)
            return loopbackProbe(probeUrl);
        ConnectivityProbe::Options o;
        o.endpoints = {QUrl(probeUrl)};
        o.deadline = std::chrono::milliseconds(60000);
        o.reuseWindow = std::chrono::milliseconds(0);
        return std::make_shared<ConnectivityProbe>(o);
    };
    auto engine = std::make_shared<PosTransactionEngine>(local);
    TablesApi tables(client, engine);
    KitchenApi kitchen(client, engine);

    int ended = 0;
    for (const Json &c : plan["changes"]) {
        const qint64 seq = c["seq"].get<qint64>();
        const QString kind = QString::fromStdString(c["kind"].get<std::string>());
        const QString table = QString::fromStdString(c["table"].get<std::string>());
        const QString note = QStringLiteral("seq %1").arg(seq);
        try {
            // Arguments are built before each co_await (GCC 12 mishandles braced lists inside one).
            if (kind == QLatin1String("add")) {
                Json items = Json::array();
                items.push_back(Json{{"item_id", c["item_id"]}, {"qty", double(seq)}});
                const std::optional<qint64> orderId = optionalId(c, "order_id");
                co_await tables.addTableItems(table, items, std::nullopt, orderId);
            } else if (kind == QLatin1String("order")) {
                const std::optional<qint64> guests = c["guest_count"].get<qint64>();
                const std::optional<qint64> orderId = optionalId(c, "order_id");
                co_await tables.updateTableOrder(table, guests, orderId, note);
            } else if (kind == QLatin1String("line")) {
                const qint64 lineId = c["line_id"].get<qint64>();
                co_await tables.updateTableLine(table, lineId, std::nullopt, note, std::nullopt);
            } else if (kind == QLatin1String("transfer")) {
                const QString to = QString::fromStdString(c["to_table"].get<std::string>());
                QList<qint64> lineIds;
                lineIds.append(c["line_id"].get<qint64>());
                const std::optional<qint64> orderId = optionalId(c, "order_id");
                co_await tables.transferTableLines(table, to, lineIds, orderId);
            } else if (kind == QLatin1String("dispatch")) {
                const qint64 orderId = c["order_id"].get<qint64>();
                co_await kitchen.dispatchTable(table, orderId);
            } else if (kind == QLatin1String("settle")) {
                TableSettleArgs args;
                args.tableKey = table;
                args.orderId = c["order_id"].get<qint64>();
                args.notes = note;
                args.receiptLang = QStringLiteral("ar");
                args.settleCurrency = QStringLiteral("IQD");
                args.settlementId = QString::fromStdString(c["settlement_id"].get<std::string>());
                args.settlementType = QStringLiteral("cash");
                co_await tables.settleTable(args);
            } else {
                say(QStringLiteral("error %1 unknown kind %2").arg(seq).arg(kind));
                co_return 1;
            }
        } catch (const PosStorageBusyException &) {
            say(QStringLiteral("busy %1 %2").arg(seq).arg(posErrorText(std::current_exception()).simplified()));
            ended = 4;
        } catch (const std::exception &e) {
            say(QStringLiteral("error %1 %2").arg(seq).arg(QString::fromUtf8(e.what())));
            ended = 3;
        }
        if (ended != 0)
            break;
        say(QStringLiteral("saved %1").arg(seq));
    }
    co_return co_await marksWritten(local, ended);
}

QCoro::Task<int> holdInACommit(std::shared_ptr<PosOfflineContext> local)
{
    co_await local->db.database();
    std::function<int(PosDatabaseConnection &)> hold = [](PosDatabaseConnection &c) {
        c.inTransaction([&] {
            c.exec(QStringLiteral("INSERT INTO conflict_log (mutation_id, mutation_type, rule, detail, created_at) "
                                  "VALUES ('held', 'create_order', 'held', 'a commit frozen', '2026-01-01 00:00:00')"));
            say(QStringLiteral("holding"));
            ::raise(SIGSTOP);
        });
        return 0;
    };
    co_await local->db.run<int>(std::move(hold));
    say(QStringLiteral("released"));
    co_return 0;
}

QCoro::Task<int> replayQueue(std::shared_ptr<PosOfflineContext> local, QString origin, QString login)
{
    const QString password = qEnvironmentVariable("POS_CRASH_PASSWORD");
    if (password.isEmpty()) {
        say(QStringLiteral("error POS_CRASH_PASSWORD is not set"));
        co_return 1;
    }
    co_await local->db.database();

    // The engine of the groups is never used by a replay; it only completes the groups.
    PosApi::Options options;
    local->makeProbe = [origin] { return loopbackProbe(origin + QStringLiteral("/generate_204")); };
    options.offline = local;

    // As a terminal starts: the facade starts the process's sync, then the cashier signs in, which
    // starts the replay.
    std::shared_ptr<PosApi> api = PosApi::create(PosApiClient::create(origin), options);
    // A test that holds a request at the server for a while keeps it from timing out.
    bool longer = false;
    const int attemptMs = qEnvironmentVariableIntValue("POS_CRASH_ATTEMPT_TIMEOUT_MS", &longer);
    if (longer && attemptMs > 0)
        api->client->setAttemptTimeout(std::chrono::milliseconds(attemptMs));
    api->startOfflineSync();
    try {
        co_await api->login(QStringLiteral("crash-helper"), login, password, std::nullopt, std::nullopt);
    } catch (const std::exception &e) {
        say(QStringLiteral("error sign-in failed: %1").arg(QString::fromUtf8(e.what())));
        co_return 1;
    }

    say(QStringLiteral("signed in"));
    PosSyncWorker *worker = PosApi::syncWorker();
    int passes = 0;
    QElapsedTimer spent;
    spent.start();
    // Until nothing is pending; rows another live process is sending wait for it.
    while (spent.elapsed() < 45000 && !(co_await local->store.loadPendingWindow(1)).isEmpty()) {
        if (worker->isFlushing()) {
            // A pass started by the sign-in or by a queue change is under way.
            co_await QCoro::sleepFor(std::chrono::milliseconds(10));
            continue;
        }
        co_await worker->flush();
        ++passes;
        if (!(co_await local->store.loadPendingWindow(1)).isEmpty())
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    }
    int synced = 0;
    int failed = 0;
    int left = 0;
    for (const PosMutationRecord &r : co_await local->store.loadAll()) {
        if (r.status() == PosMutationStatus::synced) {
            ++synced;
        } else if (r.status() == PosMutationStatus::failed) {
            ++failed;
            say(QStringLiteral("failed %1 %2 %3").arg(r.id(), r.type().wireName(), r.lastError().value_or(QString())));
        } else {
            ++left;
        }
    }
    say(QStringLiteral("replayed passes=%1 synced=%2 failed=%3 left=%4").arg(passes).arg(synced).arg(failed).arg(left));
    co_return failed > 0 || left > 0 ? 2 : 0;
}

QCoro::Task<void> runAndQuit(QCoro::Task<int> task)
{
    int code = 1;
    try {
        code = co_await std::move(task);
    } catch (const std::exception &e) {
        say(QStringLiteral("error %1").arg(QString::fromUtf8(e.what())));
    }
    QCoreApplication::exit(code);
}

// SIGTERM, turned into a quit of the event loop through a socket the handler writes to.
int g_stopSignal[2] = {-1, -1};

void onStopSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_stopSignal[1], &c, 1);
}

void quitOnStopSignal(QCoreApplication &app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_stopSignal) != 0)
        qFatal("no socket pair for SIGTERM");
    auto *notifier = new QSocketNotifier(g_stopSignal[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier] {
        char c;
        [[maybe_unused]] const ssize_t n = ::read(g_stopSignal[0], &c, 1);
        notifier->setEnabled(false);
        say(QStringLiteral("stopping"));
        QCoreApplication::quit();
    });
    struct sigaction action{};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    // The terminal's own way out: the quit waits for the sends in flight.
    PosQuitGate::install();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool write = args.size() == 4 && args.at(1) == QLatin1String("write");
    const bool replay = args.size() == 5 && args.at(1) == QLatin1String("replay");
    const bool hold = args.size() == 3 && args.at(1) == QLatin1String("hold");
    if (!write && !replay && !hold) {
        std::fputs("usage: pos_crash_helper write <database> <plan.json>\n"
                   "       pos_crash_helper hold <database>\n"
                   "       pos_crash_helper replay <database> <origin> <login>   (password in POS_CRASH_PASSWORD)\n",
                   stderr);
        return 64;
    }
    TempPreferences prefs;
    PosSecureStore::setInstance(std::make_shared<MemorySecureStore>());
    PosApiClient::setUiLang(QStringLiteral("ar"));
    std::shared_ptr<PosOfflineContext> local = PosOfflineContext::overFile(args.at(2));
    quitOnStopSignal(app);
    QTimer::singleShot(0, &app, [&] {
        QCoro::Task<int> work = write ? writeChanges(local, args.at(3)) : hold ? holdInACommit(local) : replayQueue(local, args.at(3), args.at(4));
        posRunDetached(runAndQuit(std::move(work)), QStringLiteral("crash helper"));
    });
    const int code = app.exec();
    // A sync pass may still have work queued on the database thread, and the process-wide sync
    // worker keeps the context alive: the thread must end before the statics of Qt's SQL go.
    local->db.shutdown();
    return code;
}

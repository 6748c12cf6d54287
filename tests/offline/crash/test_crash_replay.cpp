#include "core/json.h"
#include "platform/pos_file_lock.h"
#include "standin/restaurant.h"
#include "standin/restaurant_routes.h"
#include "standin/standin_server.h"
#include "support/test_registry.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <signal.h>

namespace {

// The helper is built beside this suite.
QString crashHelperProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/pos_crash_helper");
}

const QList<int> kTables = {1, 3, 4, 6, 7, 8};
constexpr int kWantedKills = 50;
constexpr int kPlanSize = 40;
// 200 cycles take several minutes on a loaded two-core machine: POS_CRASH_CYCLES=200 runs them.
constexpr int kTwoReplayerCycles = 60;
constexpr int kSmallPlanSize = 12;
constexpr int kReplayKillWindowMs = 300;
constexpr int kWantedStops = 50;
constexpr int kReplayStopWindowMs = 150;
// A frozen replayer: the limit of one request attempt, shortened, and how much longer than it the
// process stays stopped.
constexpr int kWantedFreezes = 8;
constexpr int kFreezeAttemptMs = 700;
constexpr int kFreezeBeyondMs = 500;
constexpr quint32 kSeed = 20261214;

// One planned change and how it shows on the server: changes that can carry it hold their
// sequence number (the quantity of an addition, the note of an edit or a settlement); a transfer
// is known by its line, a dispatch only by its kind and place among the table's changes.
struct Planned
{
    qint64 seq = 0;
    QString kind;
    QString table;
    QString token;
    QString settlementId;
    Json json;
};

QString seqToken(qint64 seq)
{
    return QStringLiteral("seq:%1").arg(seq);
}

// The token of a change the stand-in applied; empty for kinds the helper never makes.
QString appliedToken(const standin::AppliedChange &c)
{
    auto fromNote = [&]() {
        const QString note = QString::fromStdString(c.body.value("notes", std::string()));
        return note.startsWith(QLatin1String("seq ")) ? seqToken(note.mid(4).toLongLong()) : QStringLiteral("note:") + note;
    };
    if (c.kind == QLatin1String("add_items"))
        return seqToken(qint64(c.body["items"][0]["qty"].get<double>()));
    if (c.kind == QLatin1String("update_order") || c.kind == QLatin1String("update_line") || c.kind == QLatin1String("settle"))
        return fromNote();
    if (c.kind == QLatin1String("transfer"))
        return QStringLiteral("transfer:%1").arg(c.body["line_ids"][0].get<qint64>());
    if (c.kind == QLatin1String("dispatch"))
        return QStringLiteral("dispatch");
    return QString();
}

// A row of the queue as it shows among the changes the stand-in applied, and what kind it is.
struct QueuedChange
{
    QString table;
    QString token;
    QString kind;
};

// What a queued change's mark says of its send: set aside (undecided, told, never sent again), or
// a kitchen send that found nothing waiting (read back with nothing waiting still, it stands as
// made whether it came or not).
struct SendMark
{
    bool setAside = false;
    bool foundNothingWaiting = false;
};

SendMark sendMark(const QString &payload)
{
    const Json p = Json::parse(payload.toStdString(), nullptr, false);
    const Json mark = p.is_object() ? p.value("_sent_unanswered", Json()) : Json();
    if (!mark.is_object())
        return {};
    const bool setAside = mark.value("set_aside", false);
    return {setAside, !setAside && mark.contains("waiting") && mark["waiting"].is_array() && mark["waiting"].empty()};
}

// How much of `wanted` arrived in its order within `applied` when up to `skips` of its kitchen
// sends may be missing: the length of the longest prefix that did.
int arrivedInOrder(const QStringList &wanted, const QStringList &applied, int skips)
{
    // reach[s]: the fewest applied changes that hold the prefix so far with s kitchen sends left
    // out; -1 when none do.
    QList<int> reach(skips + 1, -1);
    reach[0] = 0;
    for (int i = 0; i < wanted.size(); ++i) {
        QList<int> next(skips + 1, -1);
        bool any = false;
        for (int s = 0; s <= skips; ++s) {
            if (reach[s] < 0)
                continue;
            const int at = int(applied.indexOf(wanted.at(i), reach[s]));
            if (at >= 0 && (next[s] < 0 || at + 1 < next[s]))
                next[s] = at + 1;
            if (wanted.at(i) == QLatin1String("dispatch") && s < skips && (next[s + 1] < 0 || reach[s] < next[s + 1]))
                next[s + 1] = reach[s];
        }
        for (int n : next)
            any = any || n >= 0;
        if (!any)
            return i;
        reach = next;
    }
    return int(wanted.size());
}

QueuedChange queuedChange(const QString &type, const QString &payload)
{
    const Json p = Json::parse(payload.toStdString(), nullptr, false);
    QueuedChange c;
    if (!p.is_object())
        return QueuedChange{QString(), QStringLiteral("unreadable:") + payload, type};
    c.table = QString::fromStdString(p.value("table", p.value("from_table", std::string())));
    const QString note = QString::fromStdString(p.value("notes", std::string()));
    const QString noteToken = note.startsWith(QLatin1String("seq ")) ? seqToken(note.mid(4).toLongLong()) : QStringLiteral("note:") + note;
    if (type == QLatin1String("create_order")) {
        c.kind = QStringLiteral("addition");
        c.token = seqToken(qint64(p["items"][0]["qty"].get<double>()));
    } else if (type == QLatin1String("update_order")) {
        c.kind = p.contains("order_item_id") ? QStringLiteral("line edit") : QStringLiteral("order edit");
        c.token = noteToken;
    } else if (type == QLatin1String("transfer_table")) {
        c.kind = QStringLiteral("move");
        c.token = QStringLiteral("transfer:%1").arg(p["line_ids"][0].get<qint64>());
    } else if (type == QLatin1String("print_job")) {
        c.kind = QStringLiteral("kitchen send");
        c.token = QStringLiteral("dispatch");
    } else if (type == QLatin1String("settle_order")) {
        c.kind = QStringLiteral("settlement");
        c.token = noteToken;
    } else {
        c.kind = type;
        c.token = type + QLatin1Char(':') + payload;
    }
    return c;
}

struct TableState
{
    qint64 orderId = 0;
    qint64 editedLine = 0;
    QList<qint64> movable;
};

// The random choices of one run, from POS_CRASH_SEED when it is set.
// How a helper process ended, for a failure message (a crashed process's exit code is its signal).
QString crashHelperEnd(const QProcess &p)
{
    return (p.exitStatus() == QProcess::CrashExit ? QStringLiteral("died of signal %1") : QStringLiteral("ended with code %1")).arg(p.exitCode());
}

quint32 crashSeed()
{
    bool ok = false;
    const quint32 seed = qEnvironmentVariable("POS_CRASH_SEED").toUInt(&ok);
    return ok ? seed : kSeed;
}

int crashCount(const char *variable, int fallback)
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue(variable, &ok);
    return ok && n > 0 ? n : fallback;
}

enum class CrashMode {
    killWriter,     // the terminal is killed while it queues changes; a new one replays them
    killReplayer,   // the replaying terminal is killed at random moments while it sends
    twoReplayers,   // two terminals (main window and print agent) replay one file at once
    stopReplayer,   // the replaying terminal is told to quit (SIGTERM) at random moments while it sends
    freezeReplayer, // the replaying terminal is stopped (SIGSTOP) beyond its request time-out just after
                    // the server applied a change, then resumed (SIGCONT)
};

// The change routes a replay posts to; one of them is held for a frozen replayer.
const QString kChangeRoute = QStringLiteral("/api/v1/pos/tables/{table}/{action}");

bool isChangePost(const standin::Request &r)
{
    static const QRegularExpression path(QStringLiteral("^/api/v1/pos/tables/[^/]+/(items|transfer|dispatch|settle)$"));
    return r.method == QLatin1String("POST") && path.match(r.path).hasMatch();
}

} // namespace

// Terminal processes queue table changes with the server unreachable and replay them, and are
// killed (SIGKILL) at random moments, or replay one file two at a time. Every change a killed
// process reported saved must reach the server at least once, each table's in the order made,
// no table may stay blocked, and no settlement may be applied twice. A change whose answer was
// lost with its process (killed between the server's answer and the commit that records it) is
// sent again: those are counted, and never more than the kills.
class CrashReplayRig : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_restaurant = std::make_unique<standin::Restaurant>();
        m_server = std::make_unique<standin::Server>();
        m_dir = std::make_unique<QTemporaryDir>();
        standin::installRestaurantRoutes(*m_server, *m_restaurant);
        m_server->route(QStringLiteral("GET"), QStringLiteral("/generate_204"),
                        [](const standin::Request &) { return standin::Response::empty(204); });
        QVERIFY(m_server->listen());
        QVERIFY(m_dir->isValid());
        const Json login = m_restaurant->login(standin::Restaurant::kOwnerLogin, standin::Restaurant::kOwnerPassword,
                                               QStringLiteral("crash-test"), std::nullopt, QString());
        m_owner.userId = m_restaurant->userForToken(QString::fromStdString(login["token"].get<std::string>())).value_or(0);
        QVERIFY(m_owner.userId > 0);
    }

    void cleanup()
    {
        m_server.reset();
        m_restaurant.reset();
        m_dir.reset();
    }

protected:
    void run(CrashMode mode)
    {
        QElapsedTimer elapsed;
        elapsed.start();
        const quint32 seed = crashSeed() + quint32(mode);
        qInfo("seed %u (set POS_CRASH_SEED to replay a run)", crashSeed());
        QRandomGenerator rng(seed);
        const QString database = m_dir->filePath(QStringLiteral("velmora_pos_local.db"));
        // How many kills, or cycles, a run is after; POS_CRASH_KILLS and POS_CRASH_CYCLES raise them.
        const int wantedKills = crashCount("POS_CRASH_KILLS", kWantedKills);
        const int wantedCycles = mode == CrashMode::twoReplayers ? crashCount("POS_CRASH_CYCLES", kTwoReplayerCycles) : 0;
        const int wantedStops = crashCount("POS_CRASH_STOPS", kWantedStops);
        const int wantedFreezes = crashCount("POS_CRASH_FREEZES", kWantedFreezes);
        // A kill or stop on a timer misses a process that ended first, which a loaded machine makes
        // more likely: the run goes on until it has them, within a bound that only a fault reaches.
        const int maxCycles = mode == CrashMode::twoReplayers   ? wantedCycles
                            : mode == CrashMode::stopReplayer   ? wantedStops * 4 + 10
                            : mode == CrashMode::freezeReplayer ? wantedFreezes * 2 + 4
                                                                : wantedKills * 4 + 10;
        const int planSize = mode == CrashMode::killWriter || mode == CrashMode::stopReplayer ? kPlanSize : kSmallPlanSize;
        QHash<qint64, Planned> planned;
        QList<qint64> saved;
        int kills = 0;
        int stops = 0;
        int freezes = 0;
        int killsBeforeAnySave = 0;
        int mostSavedBeforeKill = 0;
        int completed = 0;
        int cycles = 0;
        qint64 nextSeq = 1;
        int nextSettlement = 1;

        auto enough = [&] {
            if (mode == CrashMode::twoReplayers)
                return cycles >= wantedCycles;
            if (mode == CrashMode::stopReplayer)
                return stops >= wantedStops || cycles >= maxCycles;
            if (mode == CrashMode::freezeReplayer)
                return freezes >= wantedFreezes || cycles >= maxCycles;
            return kills >= wantedKills || cycles >= maxCycles;
        };
        while (!enough()) {
            ++cycles;
            const QList<Planned> plan = makePlan(rng, nextSeq, nextSettlement, planSize);
            for (const Planned &p : plan)
                planned.insert(p.seq, p);
            const QString planPath = m_dir->filePath(QStringLiteral("plan.json"));
            {
                Json changes = Json::array();
                for (const Planned &p : plan)
                    changes.push_back(p.json);
                QFile f(planPath);
                QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write(QByteArray::fromStdString(Json{{"changes", changes}}.dump()));
            }

            // The writer is killed only in the first mode: very early (before or during start-up,
            // on a timer) or after some saved changes.
            const bool killWriter = mode == CrashMode::killWriter;
            const bool early = rng.bounded(5) == 0;
            const int killDelayMs = int(rng.bounded(120));
            const int killAfter = 1 + int(rng.bounded(planSize - 8));

            QProcess writer;
            writer.setProgram(crashHelperProgram());
            writer.setArguments({QStringLiteral("write"), database, planPath});
            writer.setProcessChannelMode(QProcess::SeparateChannels);
            QList<qint64> savedNow;
            QStringList errors;
            QByteArray pendingOutput;
            auto readLines = [&] {
                pendingOutput += writer.readAllStandardOutput();
                int nl;
                while ((nl = pendingOutput.indexOf('\n')) >= 0) {
                    const QString line = QString::fromUtf8(pendingOutput.left(nl));
                    pendingOutput.remove(0, nl + 1);
                    if (line.startsWith(QLatin1String("saved ")))
                        savedNow << line.mid(6).toLongLong();
                    else if (line != QLatin1String("opened"))
                        errors << line;
                }
                if (killWriter && !early && savedNow.size() >= killAfter && writer.state() == QProcess::Running)
                    writer.kill();
            };
            connect(&writer, &QProcess::readyReadStandardOutput, this, readLines);
            if (killWriter && early)
                connect(&writer, &QProcess::started, this, [&] {
                    QTimer::singleShot(killDelayMs, &writer, [&] {
                        if (writer.state() == QProcess::Running)
                            writer.kill();
                    });
                });
            QSignalSpy writerDone(&writer, &QProcess::finished);
            writer.start();
            QVERIFY2(writerDone.wait(30000), "the writing process did not end");
            readLines();
            QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n')) + QString::fromUtf8(writer.readAllStandardError())));
            if (writer.exitStatus() == QProcess::CrashExit) {
                // Only the kill sent here ends a writer by a signal; any other is a crash.
                QVERIFY2(writer.exitCode() == SIGKILL, qPrintable(QStringLiteral("cycle %1: the writer %2").arg(cycles).arg(crashHelperEnd(writer))));
                ++kills;
                if (savedNow.isEmpty())
                    ++killsBeforeAnySave;
                mostSavedBeforeKill = std::max(mostSavedBeforeKill, int(savedNow.size()));
            } else {
                QCOMPARE(writer.exitCode(), 0);
                ++completed;
            }
            // The saved lines come in the order the changes were made.
            for (int i = 0; i < savedNow.size(); ++i)
                QCOMPARE(savedNow.at(i), plan.at(i).seq);
            saved << savedNow;

            switch (mode) {
            case CrashMode::killWriter:
                replay(database, cycles, -1, nullptr);
                break;
            case CrashMode::killReplayer: {
                // Killed at a random moment of its work, the queue left as the kill found it.
                bool killed = false;
                replay(database, cycles, int(rng.bounded(kReplayKillWindowMs)), &killed);
                kills += killed ? 1 : 0;
                // The next terminal takes over what the killed one left, before the next plan is
                // made against the server's state.
                replay(database, cycles, -1, nullptr);
                break;
            }
            case CrashMode::twoReplayers:
                replayTwoAtOnce(database, cycles);
                break;
            case CrashMode::stopReplayer: {
                // Told to quit while it sends, it ends by itself once its sends are answered; the
                // next start goes on from there, until one runs to the end.
                for (bool stopped = true; stopped && !QTest::currentTestFailed();) {
                    stopped = false;
                    stopReplay(database, cycles, int(rng.bounded(kReplayStopWindowMs)), &stopped);
                    stops += stopped ? 1 : 0;
                }
                replay(database, cycles, -1, nullptr);
                break;
            }
            case CrashMode::freezeReplayer: {
                // Frozen while the server answers one of its first changes, for longer than its
                // request time-out; resumed, it must use that answer rather than send again.
                bool froze = false;
                freezeReplay(database, cycles, 1 + int(rng.bounded(3)), &froze);
                freezes += froze ? 1 : 0;
                replay(database, cycles, -1, nullptr);
                break;
            }
            }
            if (QTest::currentTestFailed())
                return;
        }

        qInfo("%d cycles, %d kills (%d before any saved change, at most %d saved before one), %d stops, %d freezes, "
              "%d writers ran to the end, %lld changes saved, %lld ms",
              cycles, kills, killsBeforeAnySave, mostSavedBeforeKill, stops, freezes, completed, qint64(saved.size()),
              qint64(elapsed.elapsed()));
        if (mode == CrashMode::stopReplayer)
            QVERIFY2(stops >= wantedStops, qPrintable(QStringLiteral("only %1 stops").arg(stops)));
        else if (mode == CrashMode::freezeReplayer)
            QVERIFY2(freezes >= wantedFreezes, qPrintable(QStringLiteral("only %1 freezes").arg(freezes)));
        else if (mode != CrashMode::twoReplayers)
            QVERIFY2(kills >= wantedKills, qPrintable(QStringLiteral("only %1 kills").arg(kills)));
        checkServer(database, planned, saved, mode == CrashMode::killReplayer ? kills : 0);
    }

    // One replaying process; with `killAfterMs` at least 0 it is killed that long after it
    // started, unless it ended before (then `killed` says false).
    void replay(const QString &database, int cycle, int killAfterMs, bool *killed)
    {
        QProcess replayer;
        startReplayer(replayer, database);
        if (killAfterMs >= 0)
            QTimer::singleShot(killAfterMs, &replayer, [&replayer] {
                if (replayer.state() == QProcess::Running)
                    replayer.kill();
            });
        QSignalSpy replayDone(&replayer, &QProcess::finished);
        QVERIFY2(replayDone.wait(60000), "the replaying process did not end");
        const QString output = QString::fromUtf8(replayer.readAllStandardOutput() + replayer.readAllStandardError());
        if (killed)
            *killed = replayer.exitStatus() == QProcess::CrashExit;
        if (replayer.exitStatus() == QProcess::CrashExit && killAfterMs >= 0 && replayer.exitCode() == SIGKILL)
            return;
        QVERIFY2(replayer.exitStatus() == QProcess::NormalExit && replayer.exitCode() == 0,
                 qPrintable(QStringLiteral("cycle %1: %2\n%3").arg(cycle).arg(crashHelperEnd(replayer), output)));
    }

    // One replaying process told to quit (SIGTERM) `afterMs` after it signed in, as a terminal
    // is closed; it must end by itself, cleanly. `stopped` says whether it still ran then.
    void stopReplay(const QString &database, int cycle, int afterMs, bool *stopped)
    {
        QProcess replayer;
        QByteArray said;
        bool timed = false;
        connect(&replayer, &QProcess::readyReadStandardOutput, this, [&] {
            said += replayer.readAllStandardOutput();
            if (timed || !said.contains("signed in\n"))
                return;
            timed = true;
            QTimer::singleShot(afterMs, &replayer, [&] {
                if (replayer.state() != QProcess::Running)
                    return;
                replayer.terminate();
                *stopped = true;
            });
        });
        startReplayer(replayer, database);
        QSignalSpy replayDone(&replayer, &QProcess::finished);
        QVERIFY2(replayDone.wait(60000), "the replaying process did not end");
        said += replayer.readAllStandardOutput() + replayer.readAllStandardError();
        QVERIFY2(replayer.exitStatus() == QProcess::NormalExit && replayer.exitCode() == 0,
                 qPrintable(QStringLiteral("cycle %1: %2\n%3").arg(cycle).arg(crashHelperEnd(replayer), QString::fromUtf8(said))));
    }

    // One replaying process, stopped (SIGSTOP) as the server takes its `holdAt`-th change: the
    // server applies it and answers while the process is stopped, and the process stays stopped
    // for longer than its request time-out before it is resumed (SIGCONT). It must end cleanly.
    // `froze` says whether it sent that many changes.
    void freezeReplay(const QString &database, int cycle, int holdAt, bool *froze)
    {
        QProcess replayer;
        int changePosts = 0;
        const QMetaObject::Connection onRequest = connect(m_server.get(), &standin::Server::requestReceived, this, [&](int index) {
            if (isChangePost(m_server->requests().at(index)) && ++changePosts == holdAt)
                m_server->setFault(QStringLiteral("POST"), kChangeRoute, standin::Response::held(), 1);
        });
        const QMetaObject::Connection onHeld = connect(m_server.get(), &standin::Server::requestHeld, this, [&] {
            const pid_t pid = pid_t(replayer.processId());
            QCOMPARE(::kill(pid, SIGSTOP), 0);
            // The answer reaches the stopped process's socket.
            m_server->releaseHeld();
            *froze = true;
            QTimer::singleShot(kFreezeAttemptMs + kFreezeBeyondMs, &replayer, [pid] { ::kill(pid, SIGCONT); });
        });
        startReplayer(replayer, database, false, kFreezeAttemptMs);
        QSignalSpy replayDone(&replayer, &QProcess::finished);
        const bool ended = replayDone.wait(60000);
        disconnect(onRequest);
        disconnect(onHeld);
        QVERIFY2(ended, "the frozen replaying process did not end");
        const QString output = QString::fromUtf8(replayer.readAllStandardOutput() + replayer.readAllStandardError());
        QVERIFY2(replayer.exitStatus() == QProcess::NormalExit && replayer.exitCode() == 0,
                 qPrintable(QStringLiteral("cycle %1: %2\n%3").arg(cycle).arg(crashHelperEnd(replayer), output)));
    }

    // The main window and the print agent replaying the same file at once.
    void replayTwoAtOnce(const QString &database, int cycle)
    {
        QProcess first;
        QProcess second;
        QSignalSpy firstDone(&first, &QProcess::finished);
        QSignalSpy secondDone(&second, &QProcess::finished);
        startReplayer(first, database);
        startReplayer(second, database);
        const bool firstEnded = firstDone.count() > 0 || firstDone.wait(60000);
        const bool secondEnded = secondDone.count() > 0 || secondDone.wait(60000);
        if (!firstEnded || !secondEnded) {
            first.kill();
            second.kill();
            first.waitForFinished();
            second.waitForFinished();
            QFAIL(qPrintable(QStringLiteral("cycle %1: a replaying process did not end\n%2\n%3")
                                 .arg(cycle)
                                 .arg(QString::fromUtf8(first.readAllStandardOutput() + first.readAllStandardError()),
                                      QString::fromUtf8(second.readAllStandardOutput() + second.readAllStandardError()))));
        }
        for (QProcess *p : {&first, &second}) {
            const QString output = QString::fromUtf8(p->readAllStandardOutput() + p->readAllStandardError());
            QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0,
                     qPrintable(QStringLiteral("cycle %1: %2\n%3").arg(cycle).arg(crashHelperEnd(*p), output)));
        }
    }

    // `holdsRequests`: the test holds requests at the server for as long as it likes, so the
    // replayer's requests must not time out meanwhile (a time-out sends a change again, by design).
    // `attemptMs`, when set, is the replayer's limit of one request attempt.
    void startReplayer(QProcess &replayer, const QString &database, bool holdsRequests = false, int attemptMs = 0)
    {
        replayer.setProgram(crashHelperProgram());
        replayer.setArguments({QStringLiteral("replay"), database, m_server->origin(), standin::Restaurant::kOwnerLogin});
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("POS_CRASH_PASSWORD"), standin::Restaurant::kOwnerPassword);
        if (holdsRequests)
            env.insert(QStringLiteral("POS_CRASH_ATTEMPT_TIMEOUT_MS"), QStringLiteral("120000"));
        else if (attemptMs > 0)
            env.insert(QStringLiteral("POS_CRASH_ATTEMPT_TIMEOUT_MS"), QString::number(attemptMs));
        replayer.setProcessEnvironment(env);
        replayer.start();
    }

    // What the server holds against what was saved.
    void checkServer(const QString &database, const QHash<qint64, Planned> &planned, QList<qint64> saved, int kills)
    {
        // Every change was valid when made: none was settled by a conflict rule instead of
        // applied, except a settlement sent again after its answer was lost with a killed process.
        int resentSettlements = 0;
        QHash<QString, QHash<QString, int>> queued;
        QHash<QString, QString> queuedKind;
        // Changes that need not have arrived: set aside (kept and told, never sent again), and
        // kitchen sends that found nothing waiting.
        QHash<QString, QHash<QString, int>> setAside;
        QHash<QString, int> emptySends;
        int setAsideCount = 0;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("crash_inspect"));
            db.setDatabaseName(database);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("SELECT mutation_id, mutation_type, rule, detail FROM conflict_log")));
            QStringList conflicts;
            while (q.next()) {
                if (kills > 0 && q.value(2).toString() == QLatin1String("settle_idempotent")) {
                    ++resentSettlements;
                    continue;
                }
                conflicts << QStringLiteral("%1 %2 %3: %4").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                                              q.value(3).toString());
            }
            // What the queue holds, saved or not (a killed writer may have queued its last change
            // without saying so): each is to be applied once.
            QVERIFY(q.exec(QStringLiteral("SELECT type, payload FROM mutation_queue ORDER BY seq")));
            while (q.next()) {
                const QueuedChange c = queuedChange(q.value(0).toString(), q.value(1).toString());
                ++queued[c.table][c.token];
                queuedKind.insert(c.token, c.kind);
                const SendMark mark = sendMark(q.value(1).toString());
                if (mark.setAside) {
                    ++setAside[c.table][c.token];
                    ++setAsideCount;
                } else if (c.token == QLatin1String("dispatch") && mark.foundNothingWaiting) {
                    ++emptySends[c.table];
                }
            }
            QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM mutation_queue WHERE status <> 'synced'")));
            QVERIFY(q.next());
            const int unfinished = q.value(0).toInt();
            q = QSqlQuery();
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("crash_inspect"));
            QVERIFY2(conflicts.isEmpty(), qPrintable(conflicts.join(QLatin1Char('\n'))));
            // No table is left blocked: everything queued was delivered.
            QCOMPARE(unfinished, 0);
        }

        // Every saved change reached the server, each table's in the order made; a change sent
        // again after a lost answer arrives right behind itself.
        QHash<QString, QStringList> expected;
        std::sort(saved.begin(), saved.end());
        for (qint64 seq : saved)
            expected[planned.value(seq).table] << planned.value(seq).token;
        for (int t : kTables) {
            const QString table = QString::number(t);
            QStringList applied;
            for (const standin::AppliedChange &c : m_restaurant->changesFor(table))
                applied << appliedToken(c);
            qint64 last = 0;
            for (const QString &token : applied) {
                if (!token.startsWith(QLatin1String("seq:")))
                    continue;
                const qint64 seq = token.mid(4).toLongLong();
                if (seq == last)
                    continue;
                QVERIFY2(seq > last, qPrintable(QStringLiteral("table %1: change %2 arrived after %3").arg(table).arg(seq).arg(last)));
                last = seq;
            }
            QStringList wanted = expected.value(table);
            for (auto it = setAside.value(table).cbegin(); it != setAside.value(table).cend(); ++it)
                if (it.key() != QLatin1String("dispatch"))
                    for (int n = 0; n < it.value(); ++n)
                        wanted.removeOne(it.key());
            const int matched = arrivedInOrder(wanted, applied, emptySends.value(table) + setAside.value(table).value(QStringLiteral("dispatch")));
            if (matched < wanted.size()) {
                qint64 missingSeq = 0;
                for (qint64 seq : saved)
                    if (planned.value(seq).table == table && planned.value(seq).token == wanted.at(matched))
                        missingSeq = seq;
                QFAIL(qPrintable(QStringLiteral("table %1: saved change %2 (%3 of %4) missing or out of order: %5\narrived: %6\nsaved: %7")
                                     .arg(table, wanted.at(matched))
                                     .arg(matched + 1)
                                     .arg(wanted.size())
                                     .arg(QString::fromStdString(planned.value(missingSeq).json.dump()), applied.join(QLatin1Char(' ')),
                                          wanted.join(QLatin1Char(' ')))));
            }
        }

        // Each settlement is held once; it was received once unless its answer was lost.
        QHash<QString, int> received;
        for (const standin::Request &r : m_server->requests())
            if (r.path.endsWith(QLatin1String("/settle")))
                ++received[QString::fromStdString(r.json().value("settlement_id", std::string()))];
        QHash<QString, int> applied;
        for (const standin::AppliedChange &c : m_restaurant->changeLog())
            if (c.kind == QLatin1String("settle"))
                ++applied[c.settlementId];
        int settlements = 0;
        for (qint64 seq : saved) {
            const Planned &p = planned.value(seq);
            if (p.kind != QLatin1String("settle"))
                continue;
            ++settlements;
            QVERIFY(received.value(p.settlementId) >= 1);
            if (kills == 0)
                QCOMPARE(received.value(p.settlementId), 1);
            QCOMPARE(applied.value(p.settlementId), 1);
            QVERIFY(m_restaurant->isSettlementKnown(p.settlementId));
        }
        for (auto it = applied.cbegin(); it != applied.cend(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(it.key() + QStringLiteral(" settled twice")));

        // A change applied more often than it was queued, by kind. Only an edit that sets a value
        // may come twice (its answer lost with a killed process); an addition, a move, a kitchen
        // send or a settlement twice is two dishes, two tickets, a line moved back or a bill paid
        // twice.
        int appliedTwice = 0;
        QMap<QString, int> twiceByKind;
        QStringList doubled;
        QStringList lost;
        for (int t : kTables) {
            const QString table = QString::number(t);
            QHash<QString, int> times;
            QStringList order;
            for (const standin::AppliedChange &c : m_restaurant->changesFor(table)) {
                ++times[appliedToken(c)];
                order << appliedToken(c);
            }
            const QHash<QString, int> &held = queued.value(table);
            for (auto it = held.cbegin(); it != held.cend(); ++it)
                if (times.value(it.key()) < it.value() - setAside.value(table).value(it.key())
                                                    - (it.key() == QLatin1String("dispatch") ? emptySends.value(table) : 0))
                    lost << QStringLiteral("table %1: %2 %3 queued %4 times, applied %5")
                                .arg(table, queuedKind.value(it.key()), it.key())
                                .arg(it.value())
                                .arg(times.value(it.key()));
            for (auto it = times.cbegin(); it != times.cend(); ++it) {
                const int extra = it.value() - held.value(it.key());
                if (extra <= 0)
                    continue;
                const QString kind = queuedKind.value(it.key(), QStringLiteral("never queued"));
                twiceByKind[kind] += extra;
                appliedTwice += extra;
                const QString line = QStringLiteral("table %1: %2 %3 applied %4 times, queued %5")
                                         .arg(table, kind, it.key())
                                         .arg(it.value())
                                         .arg(held.value(it.key()));
                qInfo("applied twice: %s", qPrintable(line));
                if (kind != QLatin1String("line edit") && kind != QLatin1String("order edit"))
                    doubled << line + QStringLiteral("; the table's changes in the server's order: ") + order.join(QLatin1Char(' '));
            }
        }
        QStringList byKind;
        for (auto it = twiceByKind.cbegin(); it != twiceByKind.cend(); ++it)
            byKind << QStringLiteral("%1 %2").arg(it.value()).arg(it.key());
        qInfo("%d settlements saved; %lld changes applied by the server; %d applied twice (%s) and %d settlements sent "
              "again after a lost answer, answered as held (%d kills); %d set aside and told",
              settlements, qint64(m_restaurant->changeLog().size()), appliedTwice,
              qPrintable(byKind.isEmpty() ? QStringLiteral("none") : byKind.join(QStringLiteral(", "))), resentSettlements, kills,
              setAsideCount);
        QVERIFY(settlements > 0);
        QVERIFY2(lost.isEmpty(), qPrintable(lost.join(QLatin1Char('\n'))));
        QVERIFY2(doubled.isEmpty(), qPrintable(QStringLiteral("applied twice:\n") + doubled.join(QLatin1Char('\n'))));
        QVERIFY2(appliedTwice + resentSettlements <= kills,
                 qPrintable(QStringLiteral("%1 changes sent twice for %2 kills").arg(appliedTwice + resentSettlements).arg(kills)));
    }

    // Gives every table an open order with several lines, as the server holds it now.
    QHash<int, TableState> prepareTables()
    {
        QHash<int, TableState> states;
        for (int t : kTables) {
            Json order = m_restaurant->tableOrder(t)["order"];
            if (order.is_null() || order["items"].size() < 4) {
                const std::optional<qint64> orderId = order.is_null() ? std::nullopt : std::optional<qint64>(order["id"].get<qint64>());
                m_restaurant->addItems(t, {{101, 1, std::nullopt}, {102, 1, std::nullopt}, {201, 1, std::nullopt}, {202, 1, std::nullopt},
                                          {303, 1, std::nullopt}},
                                      orderId, m_owner);
                order = m_restaurant->tableOrder(t)["order"];
            }
            TableState s;
            s.orderId = order["id"].get<qint64>();
            for (const Json &line : order["items"])
                s.movable << line["id"].get<qint64>();
            s.editedLine = s.movable.takeFirst();
            states.insert(t, s);
        }
        return states;
    }

    // A mix of additions, edits, dispatches, transfers and settlements over the tables, each one
    // valid on the server after the ones before it.
    QList<Planned> makePlan(QRandomGenerator &rng, qint64 &nextSeq, int &nextSettlement, int planSize)
    {
        QHash<int, TableState> states = prepareTables();
        QList<int> open = kTables;
        QList<Planned> plan;
        while (plan.size() < planSize && !open.isEmpty()) {
            const int t = open.at(int(rng.bounded(int(open.size()))));
            TableState &s = states[t];
            Planned p;
            p.seq = nextSeq++;
            p.table = QString::number(t);
            p.token = seqToken(p.seq);
            Json j{{"seq", p.seq}, {"table", p.table.toStdString()}, {"order_id", s.orderId}};
            const int r = int(rng.bounded(100));
            if (r >= 62 && r < 77) {
                p.kind = QStringLiteral("dispatch");
                p.token = QStringLiteral("dispatch");
            } else if (r >= 77 && r < 92 && !s.movable.isEmpty() && open.size() > 1) {
                int to = t;
                while (to == t)
                    to = open.at(int(rng.bounded(int(open.size()))));
                const qint64 line = s.movable.takeLast();
                p.kind = QStringLiteral("transfer");
                p.token = QStringLiteral("transfer:%1").arg(line);
                j["to_table"] = std::to_string(to);
                j["line_id"] = line;
            } else if (r >= 92) {
                p.kind = QStringLiteral("settle");
                p.settlementId = QStringLiteral("5e771e00-0000-4000-8000-%1").arg(nextSettlement++, 12, 10, QLatin1Char('0'));
                j["settlement_id"] = p.settlementId.toStdString();
                open.removeOne(t);
            } else if (r >= 50 && r < 62) {
                p.kind = QStringLiteral("order");
                j["guest_count"] = 1 + int(rng.bounded(6));
            } else if (r >= 35 && r < 50) {
                p.kind = QStringLiteral("line");
                j["line_id"] = s.editedLine;
            } else {
                p.kind = QStringLiteral("add");
                const int items[] = {101, 102, 201};
                j["item_id"] = items[rng.bounded(int(3))];
            }
            j["kind"] = p.kind.toStdString();
            p.json = j;
            plan << p;
        }
        return plan;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<standin::Restaurant> m_restaurant;
    std::unique_ptr<standin::Server> m_server;
    standin::Caller m_owner;
};

// Two terminal processes on one file, and the faults that need both: each test queues additions
// with the network gone, then lets the processes replay them against the stand-in. These make no
// random choices (no seed).
class TestQueueTwoProcesses : public CrashReplayRig
{
    Q_OBJECT

private slots:
    // Where the other crash runs print their seed, the log says that these have none.
    void initTestCase() { qInfo("no seed: these cases make no random choices"); }

    // A sender whose change is held up (at the server, or the process stopped with its claim)
    // holds back its own table only: the other terminal sends every other table meanwhile.
    void aHeldUpSenderHoldsOnlyItsOwnTable_data()
    {
        QTest::addColumn<bool>("stopped");
        QTest::newRow("held at the server") << false;
        QTest::newRow("process stopped (SIGSTOP)") << true;
    }

    void aHeldUpSenderHoldsOnlyItsOwnTable()
    {
        QFETCH(bool, stopped);
        queueAdditions({QStringLiteral("3"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("4"), QStringLiteral("4")});
        QSignalSpy held(m_server.get(), &standin::Server::requestHeld);
        m_server->setFault(QStringLiteral("POST"), kTableThreeItems, standin::Response::held(), 1);
        QProcess first;
        startReplayer(first, database(), true);
        QVERIFY(held.wait(30000));
        if (stopped) {
            // Stopped with its claim; the server takes the change meanwhile.
            QCOMPARE(::kill(pid_t(first.processId()), SIGSTOP), 0);
            m_server->releaseHeld();
        }
        QProcess second;
        startReplayer(second, database(), true);
        QTRY_COMPARE_WITH_TIMEOUT(appliedAdditions(QStringLiteral("4")), (QList<qint64>{3, 4, 5}), 30000);
        QCOMPARE(appliedAdditions(QStringLiteral("3")), stopped ? QList<qint64>{1} : QList<qint64>{});

        if (stopped)
            QCOMPARE(::kill(pid_t(first.processId()), SIGCONT), 0);
        else
            m_server->releaseHeld();
        finishCleanly(first);
        finishCleanly(second);
        QCOMPARE(appliedAdditions(QStringLiteral("3")), (QList<qint64>{1, 2}));
        QCOMPARE(appliedAdditions(QStringLiteral("4")), (QList<qint64>{3, 4, 5}));
    }

    // The owner locks removed by hand, folder and all: a sender that still runs is not taken for
    // gone (its change is not sent a second time) and makes its lock again; one that was killed
    // is, and its table moves on.
    void aSenderWhoseLockWasRemovedIsToldByItsProcess_data()
    {
        QTest::addColumn<bool>("killed");
        QTest::newRow("sender alive") << false;
        QTest::newRow("sender killed") << true;
    }

    void aSenderWhoseLockWasRemovedIsToldByItsProcess()
    {
        QFETCH(bool, killed);
        queueAdditions({QStringLiteral("3"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("4"), QStringLiteral("4")});
        QSignalSpy held(m_server.get(), &standin::Server::requestHeld);
        // Alive: the second change of table 3 is held too, so that both processes still run when
        // the locks are looked at.
        m_server->setFault(QStringLiteral("POST"), kTableThreeItems, standin::Response::held(), killed ? 1 : 2);
        QProcess first;
        startReplayer(first, database(), true);
        QVERIFY(held.wait(30000));
        if (killed) {
            QSignalSpy firstDone(&first, &QProcess::finished);
            first.kill();
            QVERIFY(firstDone.count() > 0 || firstDone.wait(30000));
        }
        const QString owners = database() + QStringLiteral(".owners");
        QVERIFY(QDir(owners).exists());
        QVERIFY(QDir(owners).removeRecursively());

        QProcess second;
        startReplayer(second, database(), true);
        QTRY_COMPARE_WITH_TIMEOUT(appliedAdditions(QStringLiteral("4")), (QList<qint64>{3, 4, 5}), 30000);
        if (killed) {
            finishCleanly(second);
            QCOMPARE(appliedAdditions(QStringLiteral("3")), (QList<qint64>{1, 2}));
            return;
        }
        // Nothing of table 3 went while its sender ran with its lock gone.
        QCOMPARE(appliedAdditions(QStringLiteral("3")), QList<qint64>{});
        m_server->releaseHeld();
        QTRY_COMPARE_WITH_TIMEOUT(held.count(), 2, 30000);
        // The first sender made its lock again: both processes hold one.
        QTRY_COMPARE_WITH_TIMEOUT(heldOwnerLocks(owners), 2, 30000);
        m_server->releaseHeld();
        finishCleanly(first);
        finishCleanly(second);
        QCOMPARE(appliedAdditions(QStringLiteral("3")), (QList<qint64>{1, 2}));
        QCOMPARE(appliedAdditions(QStringLiteral("4")), (QList<qint64>{3, 4, 5}));
    }

    // A terminal told to quit while its change is on the wire ends only once the answer is in and
    // recorded: the next terminal does not send that change again.
    void aQuitWaitsForTheChangeOnTheWire()
    {
        queueAdditions({QStringLiteral("3"), QStringLiteral("3"), QStringLiteral("4")});
        QSignalSpy held(m_server.get(), &standin::Server::requestHeld);
        m_server->setFault(QStringLiteral("POST"), kTableThreeItems, standin::Response::held(), 1);
        QProcess first;
        QByteArray said;
        connect(&first, &QProcess::readyReadStandardOutput, this, [&] { said += first.readAllStandardOutput(); });
        startReplayer(first, database(), true);
        QVERIFY(held.wait(30000));
        first.terminate();
        QTRY_VERIFY_WITH_TIMEOUT(said.contains("stopping\n"), 30000);
        m_server->releaseHeld();
        finishCleanly(first);

        QProcess second;
        startReplayer(second, database(), true);
        finishCleanly(second);
        QCOMPARE(appliedAdditions(QStringLiteral("3")), (QList<qint64>{1, 2}));
        QCOMPARE(appliedAdditions(QStringLiteral("4")), (QList<qint64>{3}));
    }

    // A terminal killed while it waits for the answer to a change the server took leaves that
    // change marked with what it is to be judged against: the next terminal reads the table before
    // it posts anything, and never sends it again.
    void aSenderKilledWhileItWaitsLeavesItsChangeJudged_data()
    {
        QTest::addColumn<int>("waitMs");
        QTest::newRow("at once") << 0;
        QTest::newRow("after 300 ms") << 300;
    }

    void aSenderKilledWhileItWaitsLeavesItsChangeJudged()
    {
        QFETCH(int, waitMs);
        queueAdditions({QStringLiteral("3"), QStringLiteral("3"), QStringLiteral("4")});
        m_server->setFault(QStringLiteral("POST"), kTableThreeItems, standin::Response::silentAfterRoute(), 1);
        QProcess first;
        startReplayer(first, database(), true);
        QTRY_COMPARE_WITH_TIMEOUT(appliedAdditions(QStringLiteral("3")).size(), 1, 30000);
        QTest::qWait(waitMs);
        first.kill();
        QVERIFY(first.waitForFinished(30000));

        QProcess second;
        startReplayer(second, database());
        finishCleanly(second);
        QCOMPARE(appliedAdditions(QStringLiteral("3")), (QList<qint64>{1, 2}));
        QCOMPARE(appliedAdditions(QStringLiteral("4")), (QList<qint64>{3}));
    }

    // The other process stopped inside a commit, holding the write lock: this one still opens the
    // file and writes once the lock is free within its busy time; a write that cannot get the lock
    // in time fails whole, saying that the storage is busy (never "database is locked"), and is
    // made again. Every change then reaches the server once.
    void aWriterFrozenInACommitKeepsNobodyOut()
    {
        queueAdditions({QStringLiteral("3")});
        QProcess holder;
        QByteArray held;
        connect(&holder, &QProcess::readyReadStandardOutput, this, [&] { held += holder.readAllStandardOutput(); });
        holder.setProgram(crashHelperProgram());
        holder.setArguments({QStringLiteral("hold"), database()});
        holder.start();
        QTRY_VERIFY_WITH_TIMEOUT(held.contains("holding\n"), 30000);

        // The lock is not freed within the busy time: the first change fails whole.
        const QString planPath = writePlan({QStringLiteral("4"), QStringLiteral("4"), QStringLiteral("3")}, 2);
        QProcess refused;
        QByteArray refusedSaid;
        runWriter(refused, planPath, QStringLiteral("300"), &refusedSaid);
        QVERIFY2(refused.exitStatus() == QProcess::NormalExit && refused.exitCode() == 4, refusedSaid.constData());
        QVERIFY2(refusedSaid.startsWith("opened\nbusy 2 "), refusedSaid.constData());
        QVERIFY(!refusedSaid.contains("locked"));
        QVERIFY(!refusedSaid.contains("saved"));

        // Made again while the other is still stopped; it resumes within the busy time.
        QProcess writer;
        QByteArray said;
        connect(&writer, &QProcess::readyReadStandardOutput, this, [&] {
            said += writer.readAllStandardOutput();
            if (said == "opened\n")
                QCOMPARE(::kill(pid_t(holder.processId()), SIGCONT), 0);
        });
        runWriter(writer, planPath, QStringLiteral("30000"), nullptr);
        said += writer.readAllStandardOutput();
        QVERIFY2(writer.exitStatus() == QProcess::NormalExit && writer.exitCode() == 0, said.constData());
        QCOMPARE(said, QByteArray("opened\nsaved 2\nsaved 3\nsaved 4\n"));
        QSignalSpy holderDone(&holder, &QProcess::finished);
        QVERIFY(holder.state() == QProcess::NotRunning || holderDone.wait(30000));
        QVERIFY(held.contains("released\n"));

        QProcess replayer;
        startReplayer(replayer, database());
        finishCleanly(replayer);
        QCOMPARE(appliedAdditions(QStringLiteral("3")), (QList<qint64>{1, 4}));
        QCOMPARE(appliedAdditions(QStringLiteral("4")), (QList<qint64>{2, 3}));
    }

    // The other process takes the file's write lock just after a change was written, while this
    // terminal asks whether the network is there, and keeps it beyond the busy time. The change
    // was written with its table's snapshot in one commit: the cashier reads that it was saved,
    // never that nothing was (which would have it made twice), and the server gets it once.
    void aLockTakenAfterTheWriteLeavesTheChangeSaved_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *kind : {"add", "order", "line", "transfer", "dispatch", "settle"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }

    void aLockTakenAfterTheWriteLeavesTheChangeSaved()
    {
        QFETCH(QString, kind);
        QString token;
        const QString planPath = oneChangePlan(kind, &token);
        const qsizetype before = m_restaurant->changesFor(QStringLiteral("3")).size();
        // The probe waits at the server until the other process holds the lock, then finds no
        // network.
        m_server->route(QStringLiteral("GET"), QStringLiteral("/no_network"),
                        [](const standin::Request &) { return standin::Response::empty(503); });
        m_server->setFault(QStringLiteral("GET"), QStringLiteral("/no_network"), standin::Response::held(), 1);
        QSignalSpy held(m_server.get(), &standin::Server::requestHeld);

        QProcess writer;
        QByteArray said;
        connect(&writer, &QProcess::readyReadStandardOutput, this, [&] { said += writer.readAllStandardOutput(); });
        startWriter(writer, planPath, {{QStringLiteral("POS_CRASH_PROBE_URL"), m_server->origin() + QStringLiteral("/no_network")}});
        QVERIFY(held.wait(30000));
        QProcess holder;
        QByteArray holding;
        startHolder(holder, &holding);
        // The change is written, and the lock taken, before the terminal knows the network is gone.
        QCOMPARE(said, QByteArray("opened\n"));
        m_server->releaseHeld();
        QTRY_VERIFY_WITH_TIMEOUT(said.count('\n') >= 2 || writer.state() == QProcess::NotRunning, 30000);
        QCOMPARE(::kill(pid_t(holder.processId()), SIGCONT), 0);
        finishWriter(writer, &said);
        QCOMPARE(said, QByteArray("opened\nsaved 7\n"));
        QCOMPARE(writer.exitCode(), 0);
        finishHolder(holder, &holding);

        // Queued with the optimistic order it answered with; a settled table keeps none.
        const QList<QVariantList> rows = fileRows(QStringLiteral("SELECT status FROM mutation_queue"));
        QCOMPARE(rows, (QList<QVariantList>{{QStringLiteral("pending")}}));
        const QList<QVariantList> copy = fileRows(QStringLiteral("SELECT order_json FROM local_order_snapshots WHERE table_key = '3'"));
        QCOMPARE(copy.size(), kind == QLatin1String("settle") ? 0 : 1);
        if (kind == QLatin1String("add"))
            QVERIFY(copy.first().first().toString().contains(QLatin1String("\"qty\":7.0")));

        QProcess replayer;
        startReplayer(replayer, database());
        finishCleanly(replayer);
        QCOMPARE(appliedTokensSince(QStringLiteral("3"), before), QStringList{token});
    }

    // The other process takes the lock while the change is on the wire, and the answer needs one
    // more commit: the cashier reads what became of the change. One put back for later (a proxy's
    // error page, or accepted by the server for later) is saved and later sent once; a refused
    // one reads as the refusal, not as a full storage, and is never sent again.
    void aLockTakenWhileTheChangeIsSentLeavesItsOutcome_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QByteArray>("told");
        QTest::addColumn<QString>("status");
        QTest::newRow("proxy's error page") << 0 << QByteArray("opened\nsaved 7\n") << QStringLiteral("synced");
        QTest::newRow("accepted for later") << 1 << QByteArray("opened\nsaved 7\n") << QStringLiteral("synced");
        QTest::newRow("refused") << 2 << QByteArray("opened\nerror 7 ") << QStringLiteral("failed");
    }

    void aLockTakenWhileTheChangeIsSentLeavesItsOutcome()
    {
        QFETCH(int, answer);
        QFETCH(QByteArray, told);
        QFETCH(QString, status);
        QString token;
        const QString planPath = oneChangePlan(QStringLiteral("add"), &token);
        const qsizetype before = m_restaurant->changesFor(QStringLiteral("3")).size();
        // A server of its own for the writer: the network is there, and the change waits there
        // until the other process holds the lock.
        standin::Server gate;
        gate.route(QStringLiteral("GET"), QStringLiteral("/generate_204"), [](const standin::Request &) { return standin::Response::empty(204); });
        gate.route(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/tables/{table}/items"), [answer](const standin::Request &) {
            if (answer == 0)
                return standin::Response::html(502);
            if (answer == 1)
                return standin::Response::json(Json{{"async", true}, {"accepted", true}, {"message", "Queued"}}, 202);
            return standin::Response::json(Json{{"message", "Refused for the test"}}, 422);
        });
        gate.setFault(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/tables/{table}/items"), standin::Response::held(), 1);
        QVERIFY(gate.listen());
        QSignalSpy held(&gate, &standin::Server::requestHeld);

        QProcess writer;
        QByteArray said;
        connect(&writer, &QProcess::readyReadStandardOutput, this, [&] { said += writer.readAllStandardOutput(); });
        startWriter(writer, planPath, {{QStringLiteral("POS_CRASH_ORIGIN"), gate.origin()}});
        QVERIFY(held.wait(30000));
        QProcess holder;
        QByteArray holding;
        startHolder(holder, &holding);
        QCOMPARE(said, QByteArray("opened\n"));
        gate.releaseHeld();
        QTRY_VERIFY_WITH_TIMEOUT(said.count('\n') >= 2 || writer.state() == QProcess::NotRunning, 30000);
        QCOMPARE(::kill(pid_t(holder.processId()), SIGCONT), 0);
        finishWriter(writer, &said);
        QVERIFY2(said.startsWith(told), said.constData());
        QVERIFY2(!said.contains("busy"), said.constData());
        finishHolder(holder, &holding);
        QCOMPARE(gate.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/tables/3/items")).size(), 1);

        const bool refused = status == QLatin1String("failed");
        QProcess replayer;
        startReplayer(replayer, database());
        if (refused) {
            // The next terminal finds the refused change failed, and sends nothing.
            QSignalSpy done(&replayer, &QProcess::finished);
            QVERIFY(done.wait(60000));
            const QByteArray replayed = replayer.readAllStandardOutput();
            QVERIFY2(replayed.contains("passes=0 synced=0 failed=1 left=0"), replayed.constData());
        } else {
            finishCleanly(replayer);
        }
        const QList<QVariantList> rows = fileRows(QStringLiteral("SELECT status, retry_count FROM mutation_queue"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().at(0).toString(), status);
        QCOMPARE(rows.first().at(1).toInt(), refused ? 1 : 0);
        if (refused)
            QVERIFY2(said.contains("Refused for the test"), said.constData());
        QCOMPARE(appliedTokensSince(QStringLiteral("3"), before), refused ? QStringList{} : QStringList{token});
    }

private:
    static inline const QString kTableThreeItems = QStringLiteral("/api/v1/pos/tables/3/items");
    // A plan of one change of `kind` on table 3, numbered 7, valid against the server's order of
    // that table; `token` says how it shows among the changes the server applied.
    QString oneChangePlan(const QString &kind, QString *token)
    {
        const TableState s = prepareTables().value(3);
        Json change{{"seq", 7}, {"kind", kind.toStdString()}, {"table", "3"}, {"order_id", s.orderId}};
        *token = seqToken(7);
        if (kind == QLatin1String("add")) {
            change["item_id"] = 101;
        } else if (kind == QLatin1String("order")) {
            change["guest_count"] = 4;
        } else if (kind == QLatin1String("line")) {
            change["line_id"] = s.editedLine;
        } else if (kind == QLatin1String("transfer")) {
            change["to_table"] = "4";
            change["line_id"] = s.movable.last();
            *token = QStringLiteral("transfer:%1").arg(s.movable.last());
        } else if (kind == QLatin1String("dispatch")) {
            *token = QStringLiteral("dispatch");
        } else if (kind == QLatin1String("settle")) {
            change["settlement_id"] = "5e771e00-0000-4000-8000-000000000777";
        }
        const QString planPath = m_dir->filePath(QStringLiteral("plan.json"));
        QFile plan(planPath);
        if (plan.open(QIODevice::WriteOnly | QIODevice::Truncate))
            plan.write(QByteArray::fromStdString(Json{{"changes", Json::array({change})}}.dump()));
        return planPath;
    }

    // A writer of the plan that waits 300 ms at most for the other process's lock.
    void startWriter(QProcess &writer, const QString &planPath, const QList<QPair<QString, QString>> &extra)
    {
        writer.setProgram(crashHelperProgram());
        writer.setArguments({QStringLiteral("write"), database(), planPath});
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("POS_CRASH_BUSY_TIMEOUT_MS"), QStringLiteral("300"));
        for (const auto &[name, value] : extra)
            env.insert(name, value);
        writer.setProcessEnvironment(env);
        writer.start();
    }

    void finishWriter(QProcess &writer, QByteArray *said)
    {
        QSignalSpy done(&writer, &QProcess::finished);
        if (writer.state() != QProcess::NotRunning)
            QVERIFY2(done.wait(60000), "the writing process did not end");
        *said += writer.readAllStandardOutput();
        QVERIFY2(writer.exitStatus() == QProcess::NormalExit, qPrintable(crashHelperEnd(writer)));
    }

    // The other process, stopped inside a commit: it holds the file's write lock until SIGCONT.
    void startHolder(QProcess &holder, QByteArray *said)
    {
        connect(&holder, &QProcess::readyReadStandardOutput, this, [&holder, said] { *said += holder.readAllStandardOutput(); });
        holder.setProgram(crashHelperProgram());
        holder.setArguments({QStringLiteral("hold"), database()});
        holder.start();
        QTRY_VERIFY_WITH_TIMEOUT(said->contains("holding\n"), 30000);
    }

    void finishHolder(QProcess &holder, QByteArray *said)
    {
        QSignalSpy done(&holder, &QProcess::finished);
        QVERIFY(holder.state() == QProcess::NotRunning || done.wait(30000));
        QVERIFY2(said->contains("released\n"), said->constData());
    }

    // The rows of a query on the database file, read beside the processes.
    QList<QVariantList> fileRows(const QString &sql)
    {
        QList<QVariantList> out;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("crash_rows"));
            db.setDatabaseName(database());
            if (db.open()) {
                QSqlQuery q(db);
                if (q.exec(sql)) {
                    while (q.next()) {
                        QVariantList row;
                        for (int i = 0; i < q.record().count(); ++i)
                            row << q.value(i);
                        out << row;
                    }
                }
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("crash_rows"));
        return out;
    }

    // How the changes the server applied to the table after the first `from` show.
    QStringList appliedTokensSince(const QString &table, qsizetype from) const
    {
        QStringList tokens;
        const QList<standin::AppliedChange> changes = m_restaurant->changesFor(table);
        for (qsizetype i = from; i < changes.size(); ++i)
            tokens << appliedToken(changes.at(i));
        return tokens;
    }


    QString database() const { return m_dir->filePath(QStringLiteral("velmora_pos_local.db")); }

    // One addition per table given, queued in that order by a writer with the network gone; the
    // n-th carries the quantity n.
    void queueAdditions(const QStringList &tables)
    {
        Json changes = Json::array();
        for (int i = 0; i < tables.size(); ++i)
            changes.push_back(Json{{"seq", i + 1}, {"kind", "add"}, {"table", tables.at(i).toStdString()}, {"item_id", 101}});
        const QString planPath = m_dir->filePath(QStringLiteral("plan.json"));
        QFile plan(planPath);
        QVERIFY(plan.open(QIODevice::WriteOnly | QIODevice::Truncate));
        plan.write(QByteArray::fromStdString(Json{{"changes", changes}}.dump()));
        plan.close();
        QProcess writer;
        writer.setProgram(crashHelperProgram());
        writer.setArguments({QStringLiteral("write"), database(), planPath});
        QSignalSpy done(&writer, &QProcess::finished);
        writer.start();
        QVERIFY2(done.wait(30000), "the writing process did not end");
        const QByteArray said = writer.readAllStandardOutput() + writer.readAllStandardError();
        QVERIFY2(writer.exitStatus() == QProcess::NormalExit && writer.exitCode() == 0, said.constData());
        QCOMPARE(said.count("saved "), tables.size());
    }

    // A plan of one addition per table given, the first carrying the quantity `firstSeq`.
    QString writePlan(const QStringList &tables, int firstSeq)
    {
        Json changes = Json::array();
        for (int i = 0; i < tables.size(); ++i)
            changes.push_back(Json{{"seq", firstSeq + i}, {"kind", "add"}, {"table", tables.at(i).toStdString()}, {"item_id", 101}});
        const QString planPath = m_dir->filePath(QStringLiteral("plan.json"));
        QFile plan(planPath);
        if (plan.open(QIODevice::WriteOnly | QIODevice::Truncate))
            plan.write(QByteArray::fromStdString(Json{{"changes", changes}}.dump()));
        return planPath;
    }

    // A writer of the plan with the given busy time, run to its end; `said` collects its output
    // when given.
    void runWriter(QProcess &writer, const QString &planPath, const QString &busyMs, QByteArray *said)
    {
        writer.setProgram(crashHelperProgram());
        writer.setArguments({QStringLiteral("write"), database(), planPath});
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("POS_CRASH_BUSY_TIMEOUT_MS"), busyMs);
        writer.setProcessEnvironment(env);
        QSignalSpy done(&writer, &QProcess::finished);
        writer.start();
        QVERIFY2(done.wait(60000), "the writing process did not end");
        if (said)
            *said += writer.readAllStandardOutput() + writer.readAllStandardError();
    }

    // The quantities of the additions the stand-in applied to the table, in its order.
    QList<qint64> appliedAdditions(const QString &table) const
    {
        QList<qint64> out;
        for (const standin::AppliedChange &c : m_restaurant->changesFor(table))
            if (c.kind == QLatin1String("add_items"))
                out << qint64(c.body["items"][0]["qty"].get<double>());
        return out;
    }

    // A replaying process ends by itself, with nothing left to send.
    void finishCleanly(QProcess &p)
    {
        QSignalSpy done(&p, &QProcess::finished);
        if (p.state() != QProcess::NotRunning)
            QVERIFY2(done.wait(60000), "a replaying process did not end");
        const QString said = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, qPrintable(crashHelperEnd(p) + QLatin1Char('\n') + said));
    }

    // The owner locks in the folder that a live process holds.
    static int heldOwnerLocks(const QString &folder)
    {
        int held = 0;
        for (const QString &name : QDir(folder).entryList({QStringLiteral("*.lock")}, QDir::Files))
            held += PosFileLock::isHeld(QDir(folder).filePath(name)) ? 1 : 0;
        return held;
    }
};

// The writer is killed while it queues changes.
class TestCrashReplay : public CrashReplayRig
{
    Q_OBJECT

private slots:
    void savedChangesSurviveKills() { run(CrashMode::killWriter); }
};

// The replaying process is killed at random moments of its work.
class TestCrashReplayKilledReplays : public CrashReplayRig
{
    Q_OBJECT

private slots:
    void savedChangesSurviveKilledReplays() { run(CrashMode::killReplayer); }
};

// Two processes replay one file at once.
class TestCrashReplayTwoReplayers : public CrashReplayRig
{
    Q_OBJECT

private slots:
    void twoReplayingProcessesShareTheQueue() { run(CrashMode::twoReplayers); }
};

// The replaying process is stopped cleanly (as a terminal is closed) at random moments while it
// sends, and started again: nothing is killed, so nothing may be applied twice.
class TestCrashReplayStoppedReplays : public CrashReplayRig
{
    Q_OBJECT

private slots:
    void savedChangesSurviveStoppedReplays() { run(CrashMode::stopReplayer); }
};

POS_TEST(TestCrashReplay)
POS_TEST(TestCrashReplayKilledReplays)
POS_TEST(TestCrashReplayTwoReplayers)
// The replaying process is frozen (SIGSTOP) for longer than its request time-out just after the
// server applied one of its changes, then resumed: nothing is killed, so nothing may be applied
// twice.
class TestCrashReplayFrozenReplays : public CrashReplayRig
{
    Q_OBJECT

private slots:
    void savedChangesSurviveFrozenReplays() { run(CrashMode::freezeReplayer); }
};

POS_TEST(TestCrashReplayStoppedReplays)
POS_TEST(TestCrashReplayFrozenReplays)
POS_TEST(TestQueueTwoProcesses)
#include "test_crash_replay.moc"

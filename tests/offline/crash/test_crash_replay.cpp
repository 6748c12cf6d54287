#include "core/json.h"
#include "standin/restaurant.h"
#include "standin/restaurant_routes.h"
#include "standin/standin_server.h"
#include "support/test_registry.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>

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
};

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
        const int maxCycles = mode == CrashMode::twoReplayers ? wantedCycles : wantedKills * 2 + 10;
        const int planSize = mode == CrashMode::killWriter ? kPlanSize : kSmallPlanSize;
        QHash<qint64, Planned> planned;
        QList<qint64> saved;
        int kills = 0;
        int killsBeforeAnySave = 0;
        int mostSavedBeforeKill = 0;
        int completed = 0;
        int cycles = 0;
        qint64 nextSeq = 1;
        int nextSettlement = 1;

        auto enough = [&] {
            if (mode == CrashMode::twoReplayers)
                return cycles >= wantedCycles;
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
                    else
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
            }
            if (QTest::currentTestFailed())
                return;
        }

        qInfo("%d cycles, %d kills (%d before any saved change, at most %d saved before one), %d writers ran to the end, "
              "%lld changes saved, %lld ms",
              cycles, kills, killsBeforeAnySave, mostSavedBeforeKill, completed, qint64(saved.size()), qint64(elapsed.elapsed()));
        if (mode != CrashMode::twoReplayers)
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

    void startReplayer(QProcess &replayer, const QString &database)
    {
        replayer.setProgram(crashHelperProgram());
        replayer.setArguments({QStringLiteral("replay"), database, m_server->origin(), standin::Restaurant::kOwnerLogin});
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("POS_CRASH_PASSWORD"), standin::Restaurant::kOwnerPassword);
        replayer.setProcessEnvironment(env);
        replayer.start();
    }

    // What the server holds against what was saved.
    void checkServer(const QString &database, const QHash<qint64, Planned> &planned, QList<qint64> saved, int kills)
    {
        // Every change was valid when made: none was settled by a conflict rule instead of
        // applied, except a settlement sent again after its answer was lost with a killed process.
        int resentSettlements = 0;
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
        int appliedTwice = 0;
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
                if (seq == last) {
                    ++appliedTwice;
                    continue;
                }
                QVERIFY2(seq > last, qPrintable(QStringLiteral("table %1: change %2 arrived after %3").arg(table).arg(seq).arg(last)));
                last = seq;
            }
            const QStringList &wanted = expected.value(table);
            int matched = 0;
            for (const QString &token : applied)
                if (matched < wanted.size() && token == wanted.at(matched))
                    ++matched;
            if (matched < wanted.size()) {
                qint64 missingSeq = 0;
                for (qint64 seq : saved)
                    if (planned.value(seq).table == table && planned.value(seq).token == wanted.at(matched))
                        missingSeq = seq;
                QFAIL(qPrintable(QStringLiteral("table %1: saved change %2 (%3 of %4) missing or out of order: %5\narrived: %6")
                                     .arg(table, wanted.at(matched))
                                     .arg(matched + 1)
                                     .arg(wanted.size())
                                     .arg(QString::fromStdString(planned.value(missingSeq).json.dump()), applied.join(QLatin1Char(' ')))));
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
        qInfo("%d settlements saved; %lld changes applied by the server; %d applied twice and %d settlements sent again "
              "after a lost answer (%d kills)",
              settlements, qint64(m_restaurant->changeLog().size()), appliedTwice, resentSettlements, kills);
        QVERIFY(settlements > 0);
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

POS_TEST(TestCrashReplay)
POS_TEST(TestCrashReplayKilledReplays)
POS_TEST(TestCrashReplayTwoReplayers)
#include "test_crash_replay.moc"

// The print agent's start: the launcher in this process, the agent a helper process of its own
// ("pos_print_agent_helper") in an application-data folder of the test's, against the stand-in.
#include "core/pos_api_settings.h"
#include "platform/pos_preferences.h"
#include "platform/pos_protected_file.h"
#include "printing/queue/pos_print_agent_instance.h"
#include "printing/queue/pos_print_agent_launcher.h"
#include "printing/queue/pos_print_station_coordinator.h"
#include "standin/restaurant.h"
#include "standin/restaurant_routes.h"
#include "standin/standin_server.h"
#include "support/async_test.h"
#include "support/log_capture.h"
#include "support/test_metatypes.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>

namespace {

constexpr int kAgentWaitMs = 20000;

QString agentHelperProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/pos_print_agent_helper");
}

QStringList agentFileLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool agentProcessAlive(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), 0) == 0 && !agentFileLines(QStringLiteral("/proc/%1/stat").arg(pid)).value(0).contains(QLatin1String(") Z "));
}

} // namespace

// The stand-in, an application-data folder the agents share through XDG_DATA_HOME, and the
// launcher pointed at the helper. Kills every agent it saw start when it goes.
class AgentWorld
{
public:
    AgentWorld()
        : folder(home.filePath(QStringLiteral("velmora-pos")))
    {
        QDir().mkpath(folder);
        m_hadXdg = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        m_previousXdg = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
        standin::installRestaurantRoutes(server, restaurant);
        if (!server.listen())
            qFatal("the stand-in could not listen");
        PosPreferences(QDir(folder).filePath(QStringLiteral("velmora_pos.ini"))).setString(PosApiSettings::baseUrlKey, server.origin());
        stations = std::make_unique<PosPrintStationCoordinator>(folder);
        PosPrintAgentLauncher::setOptions({folder, agentHelperProgram(), stations.get()});
    }

    ~AgentWorld()
    {
        for (qint64 pid : pids(QStringLiteral("started")))
            if (agentProcessAlive(pid))
                ::kill(pid_t(pid), SIGKILL);
        for (qint64 pid : pids(QStringLiteral("started")))
            (void)QTest::qWaitFor([pid] { return !agentProcessAlive(pid); }, kAgentWaitMs);
        PosPrintAgentLauncher::setOptions({});
        if (m_hadXdg)
            qputenv("XDG_DATA_HOME", m_previousXdg);
        else
            qunsetenv("XDG_DATA_HOME");
    }

    QString signIn()
    {
        const standin::Json answer = restaurant.login(standin::Restaurant::kOwnerLogin, standin::Restaurant::kOwnerPassword,
                                                      QStringLiteral("Front"), std::nullopt, QString());
        return QString::fromStdString(answer.value("token", std::string()));
    }

    // "started 123", "running 123", "token 123", "second 124", "no-token 125".
    QStringList events() const { return agentFileLines(QDir(folder).filePath(QStringLiteral("agent_events.log"))); }
    QList<qint64> pids(const QString &what) const
    {
        QList<qint64> out;
        for (const QString &line : events())
            if (line.startsWith(what + QLatin1Char(' ')))
                out << line.mid(what.size() + 1).toLongLong();
        return out;
    }
    QStringList agentDebugLog() const { return agentFileLines(QDir(folder).filePath(QStringLiteral("agent_debug.log"))); }
    QString handoffPath() const { return QDir(folder).filePath(PosPrintAgentLauncher::handoffFileName); }

    // Whether some agent answers on this folder's socket.
    bool agentAnswers() const
    {
        QLocalSocket socket;
        socket.connectToServer(PosPrintAgentInstance::serverName(folder));
        const bool connected = socket.waitForConnected(2000);
        socket.abort();
        return connected;
    }

    // Polls sent with the token since the last clear.
    int pollsWith(const QString &token) const
    {
        int n = 0;
        for (const standin::Request &r : server.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/pos/print-queue/poll")))
            n += r.header("Authorization") == "Bearer " + token.toUtf8() ? 1 : 0;
        return n;
    }

    // Starts an agent with the token and waits until it polls.
    qint64 startAgent(const QString &token)
    {
        runTask(PosPrintAgentLauncher::ensureRunning(token));
        if (!QTest::qWaitFor([this] { return !pids(QStringLiteral("running")).isEmpty(); }, kAgentWaitMs))
            return 0;
        return pids(QStringLiteral("running")).first();
    }

    // The main window's heartbeat, now or long ago.
    void mainWindowHeartbeat(bool fresh)
    {
        PosPrintStationCoordinator at(folder, [fresh] { return fresh ? QDateTime::currentDateTime() : QDateTime::currentDateTime().addSecs(-60); });
        at.touchFullAppHeartbeat();
    }

    QTemporaryDir home;
    QString folder;
    standin::Restaurant restaurant;
    standin::Server server;
    std::unique_ptr<PosPrintStationCoordinator> stations;

private:
    bool m_hadXdg = false;
    QByteArray m_previousXdg;
};

class TestPrintAgentLauncher : public QObject
{
    Q_OBJECT

    std::unique_ptr<AgentWorld> w;

private slots:
    void init() { w = std::make_unique<AgentWorld>(); }
    void cleanup() { w.reset(); }

    // Without a token, with blanks only, or while an agent that does not answer polls, nothing is
    // written and nothing started (a start of a program that is not there would be logged).
    void nothingStartsWithoutNeed_data()
    {
        QTest::addColumn<std::optional<QString>>("token");
        QTest::addColumn<bool>("agentHeartbeat");
        QTest::newRow("no token") << std::optional<QString>() << false;
        QTest::newRow("blanks") << std::optional<QString>(QStringLiteral(" \t ")) << false;
        QTest::newRow("agent polling") << std::optional<QString>(QStringLiteral("tok-1")) << true;
    }
    void nothingStartsWithoutNeed()
    {
        QFETCH(std::optional<QString>, token);
        QFETCH(bool, agentHeartbeat);
        PosPrintAgentLauncher::setOptions({w->folder, w->folder + QStringLiteral("/no-such-program"), w->stations.get()});
        if (agentHeartbeat)
            w->stations->touchAgentHeartbeat();
        LogCapture log;
        runTask(PosPrintAgentLauncher::ensureRunning(token));
        QVERIFY(!QFile::exists(w->handoffPath()));
        QVERIFY(log.linesStartingWith(QStringLiteral("PosPrintAgentLauncher: ")).isEmpty());
    }

    // A start that fails leaves no hand-off file and is only logged, without the token.
    void aFailedStartLeavesNoFile()
    {
        PosPrintAgentLauncher::setOptions({w->folder, w->folder + QStringLiteral("/no-such-program"), w->stations.get()});
        LogCapture log;
        runTask(PosPrintAgentLauncher::ensureRunning(QStringLiteral("secret-token-7")));
        QVERIFY(!QFile::exists(w->handoffPath()));
        QCOMPARE(log.linesStartingWith(QStringLiteral("PosPrintAgentLauncher: ")).size(), 1);
        QVERIFY(!log.contains(QStringLiteral("secret-token-7")));
    }

    // The hand-off file is the user's alone and holds the trimmed token under its protection.
    void theHandoffFileIsProtected()
    {
        PosPrintAgentLauncher::setOptions({w->folder, QStringLiteral("/bin/true"), w->stations.get()});
        const mode_t mask = ::umask(0);
        runTask(PosPrintAgentLauncher::ensureRunning(QStringLiteral("  tok-2  ")));
        ::umask(mask);
        struct stat st{};
        QCOMPARE(::stat(QFile::encodeName(w->handoffPath()).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
        QCOMPARE(PosProtectedFile::read(w->handoffPath()), std::optional<QByteArray>("tok-2"));
        QCOMPARE(runTask(PosPrintAgentLauncher::consumeHandoffToken()), std::optional<QString>(QStringLiteral("tok-2")));
        QVERIFY(!QFile::exists(w->handoffPath()));
        QCOMPARE(runTask(PosPrintAgentLauncher::consumeHandoffToken()), std::nullopt);
    }

    // A file that holds blanks, or that cannot be read as a protected token, is deleted and gives
    // no token.
    void aBadHandoffFileIsDeleted_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("protectedFile");
        QTest::newRow("blanks") << QByteArray("   \n") << true;
        QTest::newRow("not protected") << QByteArray("tok-3") << false;
    }
    void aBadHandoffFileIsDeleted()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, protectedFile);
        if (protectedFile) {
            QVERIFY(PosProtectedFile::write(w->handoffPath(), content));
        } else {
            QFile f(w->handoffPath());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        QCOMPARE(runTask(PosPrintAgentLauncher::consumeHandoffToken()), std::nullopt);
        QVERIFY(!QFile::exists(w->handoffPath()));
    }

    // Two calls in quick succession start one agent; it takes the token, which appears neither in
    // its arguments nor in its environment as the kernel shows them, nor in either debug log.
    void oneAgentWithoutTheTokenInSight()
    {
        const QString token = w->signIn();
        QVERIFY(!token.isEmpty());
        LogCapture log;
        QCoro::Task<void> first = PosPrintAgentLauncher::ensureRunning(token);
        QCoro::Task<void> second = PosPrintAgentLauncher::ensureRunning(token);
        runTask(std::move(first));
        runTask(std::move(second));
        QCOMPARE(log.linesStartingWith(QStringLiteral("PosPrintAgentLauncher: started the print agent")).size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!w->pids(QStringLiteral("running")).isEmpty(), kAgentWaitMs);
        const qint64 pid = w->pids(QStringLiteral("running")).first();
        QCOMPARE(w->pids(QStringLiteral("started")), QList<qint64>{pid});
        QTRY_VERIFY_WITH_TIMEOUT(w->pollsWith(token) > 0, kAgentWaitMs);
        QVERIFY(!QFile::exists(w->handoffPath()));

        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        QVERIFY(cmdline.open(QIODevice::ReadOnly));
        const QList<QByteArray> arguments = cmdline.readAll().split('\0');
        QCOMPARE(arguments.value(1), QByteArray("--print-agent"));
        QVERIFY(arguments.size() <= 3 && arguments.value(2).isEmpty());
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        QVERIFY(environ.open(QIODevice::ReadOnly));
        QVERIFY(!environ.readAll().contains(token.toUtf8()));
        QVERIFY(!log.contains(token));
        for (const QString &line : w->agentDebugLog())
            QVERIFY2(!line.contains(token), "the agent logged its token");
    }

    // A second agent of the same user exits at once and leaves the first running.
    void aSecondAgentExitsAtOnce()
    {
        const qint64 first = w->startAgent(w->signIn());
        QVERIFY(first > 0);
        QProcess second;
        second.start(agentHelperProgram(), {PosPrintAgentLauncher::agentArgument});
        QVERIFY(second.waitForStarted(kAgentWaitMs));
        const qint64 secondPid = second.processId();
        QVERIFY(second.waitForFinished(kAgentWaitMs));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(w->pids(QStringLiteral("second")), QList<qint64>{secondPid});
        QVERIFY(agentProcessAlive(first));
        QVERIFY(w->agentAnswers());
    }

    // While an agent stands aside for the main window (its own heartbeat stale), ensureRunning starts
    // no second one: the running agent takes the new token and polls with it once the main window
    // is gone.
    void aRunningAgentTakesTheNewToken()
    {
        // The main window prints: the agent starts, stands aside and writes no heartbeat of its own.
        w->mainWindowHeartbeat(true);
        const QString firstToken = w->signIn();
        const qint64 agent = w->startAgent(firstToken);
        QVERIFY(agent > 0);
        QVERIFY(!w->stations->isAgentActive());

        const QString secondToken = w->signIn();
        w->mainWindowHeartbeat(true);
        QVERIFY(secondToken != firstToken);
        LogCapture log;
        runTask(PosPrintAgentLauncher::ensureRunning(secondToken));
        QVERIFY(log.linesStartingWith(QStringLiteral("PosPrintAgentLauncher: started")).isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(w->pids(QStringLiteral("token")), QList<qint64>{agent}, kAgentWaitMs);
        QVERIFY(!QFile::exists(w->handoffPath()));

        w->server.clearRequests();
        w->mainWindowHeartbeat(false);
        QTRY_VERIFY_WITH_TIMEOUT(w->pollsWith(secondToken) > 0, kAgentWaitMs);
        QCOMPARE(w->pollsWith(firstToken), 0);
        QCOMPARE(w->pids(QStringLiteral("started")), QList<qint64>{agent});
    }
};

POS_TEST(TestPrintAgentLauncher)

#include "test_print_agent.moc"

// The print agent's start: the launcher in this process, the agent a helper process of its own
// ("pos_print_agent_helper") in an application-data folder of the test's, against the stand-in.
#include "agent_world.h"
#include "platform/pos_file_lock.h"
#include "platform/pos_protected_file.h"
#include "printing/queue/pos_print_agent_instance.h"
#include "printing/queue/pos_print_agent_launcher.h"
#include "printing/queue/pos_print_station_coordinator.h"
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

#include <sys/stat.h>

class TestPrintAgentLauncher : public QObject
{
    Q_OBJECT

    std::unique_ptr<AgentWorld> w;

private slots:
    void init() { w = std::make_unique<AgentWorld>(); }
    void cleanup() { w.reset(); }

    // Without a token, with blanks only, or while an agent holds its claim without answering on
    // its socket, nothing is written and nothing started (a start of a program that is not there
    // would be logged).
    void nothingStartsWithoutNeed_data()
    {
        QTest::addColumn<std::optional<QString>>("token");
        QTest::addColumn<bool>("claimed");
        QTest::newRow("no token") << std::optional<QString>() << false;
        QTest::newRow("blanks") << std::optional<QString>(QStringLiteral(" \t ")) << false;
        QTest::newRow("an agent that does not answer") << std::optional<QString>(QStringLiteral("tok-1")) << true;
    }
    void nothingStartsWithoutNeed()
    {
        QFETCH(std::optional<QString>, token);
        QFETCH(bool, claimed);
        PosPrintAgentLauncher::setOptions({w->folder, w->folder + QStringLiteral("/no-such-program")});
        std::unique_ptr<PosFileLock> claim;
        if (claimed) {
            claim = PosFileLock::create(QDir(w->folder).filePath(PosPrintAgentInstance::lockFileName));
            QVERIFY(claim);
        }
        LogCapture log;
        runTask(PosPrintAgentLauncher::ensureRunning(token));
        QVERIFY(!QFile::exists(w->handoffPath()));
        QVERIFY(log.linesStartingWith(QStringLiteral("PosPrintAgentLauncher: ")).isEmpty());
    }

    // A start that fails leaves no hand-off file and is only logged, without the token.
    void aFailedStartLeavesNoFile()
    {
        PosPrintAgentLauncher::setOptions({w->folder, w->folder + QStringLiteral("/no-such-program")});
        LogCapture log;
        runTask(PosPrintAgentLauncher::ensureRunning(QStringLiteral("secret-token-7")));
        QVERIFY(!QFile::exists(w->handoffPath()));
        QCOMPARE(log.linesStartingWith(QStringLiteral("PosPrintAgentLauncher: ")).size(), 1);
        QVERIFY(!log.contains(QStringLiteral("secret-token-7")));
    }

    // The hand-off file is the user's alone and holds the trimmed token under its protection.
    void theHandoffFileIsProtected()
    {
        PosPrintAgentLauncher::setOptions({w->folder, QStringLiteral("/bin/true")});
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
        QVERIFY(!w->stations->isFresh(PosPrintStationCoordinator::agentHeartbeatFile));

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

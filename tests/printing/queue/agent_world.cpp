#include "agent_world.h"

#include "core/pos_api_settings.h"
#include "platform/pos_preferences.h"
#include "printing/queue/pos_print_agent_instance.h"
#include "printing/queue/pos_print_agent_launcher.h"
#include "standin/restaurant_routes.h"
#include "support/async_test.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QDebug>
#include <QTest>

#include <csignal>

namespace {

// A file that cannot be opened reads as no lines, so callers can poll a log before an agent has
// created it.
QStringList agentFileLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

QString agentHelperProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/pos_print_agent_helper");
}

bool agentProcessAlive(qint64 pid)
{
    // Signal 0 only tests whether the process can be signalled. Numbers of 0 or below are ruled
    // out first, because kill() takes them as process groups.
    if (pid <= 0 || ::kill(pid_t(pid), 0) != 0)
        return false;
    // "pid (name) state ...": on a busy machine the number of an ended agent can soon be another
    // program's. The kernel keeps 15 bytes of the name.
    static const QString name = QLatin1Char('(') + QFileInfo(agentHelperProgram()).fileName().left(15) + QLatin1String(") ");
    // The process may end after the test above; the line is then empty and fails the name check.
    const QString stat = agentFileLines(QStringLiteral("/proc/%1/stat").arg(pid)).value(0);
    if (!stat.contains(name))
        return false;
    if (!stat.contains(QLatin1String(") Z ")))
        return true;
    // An ended agent stays a zombie until it is reaped. A killed one's main thread is a zombie
    // as soon as it ends, while its other threads may still be ending and keep its files open:
    // its claim and its socket, which a launch then takes for a running agent.
    return QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size() > 1;
}

AgentWorld::AgentWorld()
    : folder(home.filePath(QStringLiteral("velmora-pos")))
{
    QDir().mkpath(folder);
    // Kept apart from the value, as qgetenv returns an empty array both for an unset variable and
    // for an empty one.
    m_hadXdg = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    m_previousXdg = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    standin::installRestaurantRoutes(server, restaurant);
    // The server listens before its origin is read for the preferences. Without it no test could
    // mean anything, so failure ends the whole run.
    if (!server.listen())
        qFatal("the stand-in could not listen");
    PosPreferences(QDir(folder).filePath(QStringLiteral("velmora_pos.ini"))).setString(PosApiSettings::baseUrlKey, server.origin());
    stations = std::make_unique<PosPrintStationCoordinator>(folder);
    PosPrintAgentLauncher::setOptions({folder, agentHelperProgram()});
}

AgentWorld::~AgentWorld()
{
    // Goes by "started" rather than "running", to catch agents that never got as far as reporting
    // the latter. The check for life keeps a reused process number from being killed.
    for (qint64 pid : pids(QStringLiteral("started")))
        if (agentProcessAlive(pid))
            ::kill(pid_t(pid), SIGKILL);
    // A second loop, so that all are signalled before the first wait. A timeout is ignored and the
    // cleanup goes on.
    for (qint64 pid : pids(QStringLiteral("started")))
        (void)QTest::qWaitFor([pid] { return !agentProcessAlive(pid); }, kAgentWaitMs);
    PosPrintAgentLauncher::setOptions({});
    if (m_hadXdg)
        qputenv("XDG_DATA_HOME", m_previousXdg);
    else
        qunsetenv("XDG_DATA_HOME");
}

QString AgentWorld::signIn()
{
    // Asks the restaurant object directly, so signing in adds no request to the server's record.
    // An answer without a token gives an empty string.
    const standin::Json answer = restaurant.login(standin::Restaurant::kOwnerLogin, standin::Restaurant::kOwnerPassword,
                                                  QStringLiteral("Front"), std::nullopt, QString());
    return QString::fromStdString(answer.value("token", std::string()));
}

QStringList AgentWorld::events() const
{
    return agentFileLines(QDir(folder).filePath(QStringLiteral("agent_events.log")));
}

QList<qint64> AgentWorld::pids(const QString &what) const
{
    QList<qint64> out;
    // "started 4711" yields 4711 for "started"; the blank in the comparison keeps longer words
    // with the same beginning out. Text that is not a number yields 0, which agentProcessAlive
    // rejects.
    for (const QString &line : events())
        if (line.startsWith(what + QLatin1Char(' ')))
            out << line.mid(what.size() + 1).toLongLong();
    return out;
}

QStringList AgentWorld::agentDebugLog() const
{
    return agentFileLines(QDir(folder).filePath(QStringLiteral("agent_debug.log")));
}

QString AgentWorld::diagnosis() const
{
    const QStringList log = agentDebugLog();
    // Keeps the last 30 log lines: of 45, those from index 15. Both texts go into one arg() call,
    // so a "%1" inside an event is not taken for a placeholder.
    return QStringLiteral("its events: %1; its log: %2")
        .arg(events().join(QLatin1String(" | ")), log.mid(qMax(0, int(log.size()) - 30)).join(QLatin1String(" | ")));
}

QString AgentWorld::handoffPath() const
{
    return QDir(folder).filePath(PosPrintAgentLauncher::handoffFileName);
}

QString AgentWorld::databasePath() const
{
    return QDir(folder).filePath(QStringLiteral("velmora_pos_local.db"));
}

// A connection alone counts as an answer; nothing is sent, and the socket is dropped at once.
bool AgentWorld::agentAnswers() const
{
    QLocalSocket socket;
    socket.connectToServer(PosPrintAgentInstance::serverName(folder));
    const bool connected = socket.waitForConnected(2000);
    socket.abort();
    return connected;
}

int AgentWorld::pollsWith(const QString &token) const
{
    int n = 0;
    // Only an exact match of the header counts, which separates polls made before and after a
    // change of token.
    for (const standin::Request &r : server.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/pos/print-queue/poll")))
        n += r.header("Authorization") == "Bearer " + token.toUtf8() ? 1 : 0;
    return n;
}

QList<qint64> AgentWorld::runningAgents() const
{
    QList<qint64> alive;
    for (qint64 pid : pids(QStringLiteral("running")))
        if (agentProcessAlive(pid))
            alive << pid;
    return alive;
}

// Returns the process number, or 0 after a timeout, with the agent's logs in the warning.
qint64 AgentWorld::startAgent(const QString &token)
{
    runTask(PosPrintAgentLauncher::ensureRunning(token));
    // The agent alive now, whichever start brought it up.
    qint64 agent = 0;
    if (!QTest::qWaitFor(
            [this, &agent] {
                // value(0) gives 0 for an empty list, so waiting continues until a live agent has
                // reported itself.
                agent = runningAgents().value(0);
                return agent > 0;
            },
            kAgentWaitMs)) {
        qWarning().noquote() << "the agent did not come up;" << diagnosis();
        return 0;
    }
    return agent;
}

void AgentWorld::mainWindowHeartbeat(bool fresh)
{
    // A separate coordinator on the same folder, with its own clock: setting it 60 seconds back
    // leaves an old heartbeat without the test having to wait.
    PosPrintStationCoordinator at(folder, [fresh] {
        return fresh ? QDateTime::currentDateTime() : QDateTime::currentDateTime().addSecs(-60);
    });
    at.touchFullAppHeartbeat();
}

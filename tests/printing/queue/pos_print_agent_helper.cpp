// The print agent as the program will run it, for the agent tests: started by the launcher with
// "--print-agent" (and nothing else), it claims this user's agent slot, takes the handed-over
// token and runs the print-queue poller in agent mode against the server origin in its
// preferences, printing through the real kitchen and receipt printers.
//
// Everything lives in the application-data folder ($XDG_DATA_HOME/velmora-pos): preferences,
// database, heartbeats, the hand-off file. The helper also writes there, for the test to read,
// "agent_events.log" (one line per start, exit and token taken, with its process id) and
// "agent_debug.log" (its whole debug log).

#include "core/pos_detached.h"
#include "data/pos_repositories.h"
#include "platform/pos_secure_store.h"
#include "printing/queue/pos_print_agent_instance.h"
#include "printing/queue/pos_print_agent_launcher.h"
#include "printing/queue/pos_print_queue_poller.h"
#include "printing/queue/pos_print_station_coordinator.h"
#include "printing/toolkit/pos_receipt_pdf_fonts.h"
#include "services/pos_api.h"
#include "support/memory_secure_store.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <memory>

namespace {

QString g_agentFolder;

void appendAgentLine(const QString &file, const QString &line)
{
    QFile f(QDir(g_agentFolder).filePath(file));
    if (f.open(QIODevice::Append | QIODevice::Text)) {
        f.write((line + QLatin1Char('\n')).toUtf8());
        f.flush();
    }
}

void agentEvent(const QString &what)
{
    appendAgentLine(QStringLiteral("agent_events.log"),
                    what + QLatin1Char(' ') + QString::number(QCoreApplication::applicationPid()));
}

void agentDebugLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    appendAgentLine(QStringLiteral("agent_debug.log"), message);
}

struct AgentRun
{
    std::unique_ptr<PosPrintAgentInstance> instance;
    std::shared_ptr<PosApi> api;
    std::shared_ptr<const PosRepositories> repositories;
};

QCoro::Task<void> bootAgent(AgentRun *run)
{
    const std::optional<QString> token = co_await PosPrintAgentLauncher::consumeHandoffToken();
    if (!token) {
        agentEvent(QStringLiteral("no-token"));
        QCoreApplication::exit(0);
        co_return;
    }
    try {
        co_await PosReceiptPdfFonts::warmUp();
    } catch (...) {
    }
    run->api = co_await PosApi::load();
    co_await run->api->saveToken(*token);
    run->repositories = PosRepositoriesFactory::load(run->api);
    run->instance->takeHandoffs([run](QString next) -> QCoro::Task<void> {
        co_await run->api->saveToken(next);
        agentEvent(QStringLiteral("token"));
    });
    PosPrintQueuePoller::instance().start(run->repositories, true);
    agentEvent(QStringLiteral("running"));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velmora-pos"));
    if (app.arguments().mid(1) != QStringList{PosPrintAgentLauncher::agentArgument})
        return 2;
    g_agentFolder = PosPrintStationCoordinator::defaultFolder();
    QDir().mkpath(g_agentFolder);
    qInstallMessageHandler(agentDebugLog);
    agentEvent(QStringLiteral("started"));

    AgentRun run;
    run.instance = PosPrintAgentInstance::claim(g_agentFolder);
    if (!run.instance) {
        agentEvent(QStringLiteral("second"));
        return 0;
    }
    // The keychain of a desktop session is not there; the agent needs none of what it keeps.
    PosSecureStore::setInstance(std::make_shared<MemorySecureStore>());
    QTimer::singleShot(0, &app, [&run] { posRunDetached(bootAgent(&run), QStringLiteral("agent helper: ")); });
    return app.exec();
}

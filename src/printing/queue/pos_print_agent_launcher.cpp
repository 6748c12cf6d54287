#include "printing/queue/pos_print_agent_launcher.h"

#include "platform/pos_file_lock.h"
#include "platform/pos_protected_file.h"
#include "printing/queue/pos_print_agent_instance.h"
#include "printing/queue/pos_print_station_coordinator.h"

#include <QCoreApplication>
#include <QCoroLocalSocket>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>

#include <chrono>

namespace {

const QString kLauncherLogPrefix = QStringLiteral("PosPrintAgentLauncher: ");
constexpr std::chrono::milliseconds kLauncherSocketWait{1000};

struct LauncherState
{
    PosPrintAgentLauncher::Options options;
    bool launching = false;
};

LauncherState &launcherState()
{
    static LauncherState state;
    return state;
}

QString launcherProgram()
{
    const QString given = launcherState().options.program;
    return given.isEmpty() ? QCoreApplication::applicationFilePath() : given;
}

} // namespace

void PosPrintAgentLauncher::setOptions(Options options)
{
    launcherState().options = std::move(options);
}

QString PosPrintAgentLauncher::folder()
{
    const QString given = launcherState().options.folder;
    return given.isEmpty() ? PosPrintStationCoordinator::defaultFolder() : given;
}

QString PosPrintAgentLauncher::handoffPath()
{
    return QDir(folder()).filePath(handoffFileName);
}

bool PosPrintAgentLauncher::writeHandoff(const QString &token, QString *error)
{
    QDir().mkpath(folder());
    return PosProtectedFile::write(handoffPath(), token.toUtf8(), error);
}

void PosPrintAgentLauncher::removeHandoff()
{
    QFile::remove(handoffPath());
}

QCoro::Task<void> PosPrintAgentLauncher::ensureRunning(std::optional<QString> token)
{
    if (launcherState().launching)
        co_return;
    const QString trimmed = token ? token->trimmed() : QString();
    if (trimmed.isEmpty())
        co_return;
    launcherState().launching = true;
    try {
        co_await launch(trimmed);
    } catch (const std::exception &e) {
        qWarning().noquote() << kLauncherLogPrefix + QString::fromUtf8(e.what());
    }
    launcherState().launching = false;
}

QCoro::Task<void> PosPrintAgentLauncher::launch(QString token)
{
    if (co_await handToRunningAgent(token))
        co_return;
    // An agent that holds its claim but does not answer on its socket lives on and is left alone.
    // Its heartbeat alone proves nothing: a killed agent's stays fresh for 12 seconds, and the
    // agent would be missing for that long.
    if (PosFileLock::isHeld(QDir(folder()).filePath(PosPrintAgentInstance::lockFileName)))
        co_return;

    QString error;
    if (writeHandoff(token, &error)) {
        const QString program = launcherProgram();
        QProcess process;
        process.setProgram(program);
        process.setArguments({agentArgument});
        process.setWorkingDirectory(QFileInfo(program).absolutePath());
        qint64 pid = 0;
        if (process.startDetached(&pid)) {
            qDebug().noquote() << kLauncherLogPrefix + QStringLiteral("started the print agent, process ") + QString::number(pid);
            co_return;
        }
        error = process.errorString();
    }
    qWarning().noquote() << kLauncherLogPrefix + error;
    removeHandoff();
}

QCoro::Task<bool> PosPrintAgentLauncher::handToRunningAgent(QString token)
{
    QLocalSocket socket;
    const bool connected = co_await qCoro(socket).connectToServer(PosPrintAgentInstance::serverName(folder()),
                                                                   QIODevice::ReadWrite, kLauncherSocketWait);
    if (!connected)
        co_return false;
    QString error;
    if (!writeHandoff(token, &error)) {
        // The agent runs with its old token; a second one would only exit again.
        qWarning().noquote() << kLauncherLogPrefix + error;
        removeHandoff();
        co_return true;
    }
    // A closing local socket still delivers what was written before it.
    const bool sent = socket.write(handoffNudge) == handoffNudge.size();
    socket.flush();
    socket.disconnectFromServer();
    co_return sent;
}

QCoro::Task<std::optional<QString>> PosPrintAgentLauncher::consumeHandoffToken()
{
    const QString path = handoffPath();
    if (!QFile::exists(path))
        co_return std::nullopt;
    const std::optional<QByteArray> secret = PosProtectedFile::read(path);
    // Read or not, the file goes: one that cannot be read would otherwise lie there for good.
    QFile::remove(path);
    if (!secret)
        co_return std::nullopt;
    const QString token = QString::fromUtf8(*secret).trimmed();
    if (token.isEmpty())
        co_return std::nullopt;
    co_return token;
}

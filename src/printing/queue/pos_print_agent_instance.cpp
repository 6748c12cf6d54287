/*
 * Makes one process per user and folder the print agent and lets others nudge it. claim either
 * returns the instance that owns the lock and listens on the socket, or nudges the running agent
 * and returns null. In the running agent a nudge passes through onConnection, which reads the
 * token from the hand-off file and gives it to the callback set by takeHandoffs; the token itself
 * does not travel over the socket.
 */
#include "printing/queue/pos_print_agent_instance.h"

#include "core/pos_detached.h"
#include "platform/pos_file_lock.h"
#include "printing/queue/pos_print_agent_launcher.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QPointer>

#ifdef Q_OS_WIN
#include <QtGlobal>
#else
#include <unistd.h>
#endif

namespace {

const QString kAgentInstanceLogPrefix = QStringLiteral("PosPrintAgentLauncher: ");

QString agentUserKey()
{
#ifdef Q_OS_WIN
    return qEnvironmentVariable("USERDOMAIN") + QLatin1Char('.') + qEnvironmentVariable("USERNAME");
#else
    return QString::number(::geteuid());
#endif
}

} // namespace

PosPrintAgentInstance::PosPrintAgentInstance(std::unique_ptr<PosFileLock> lock, const QString &folder)
    : m_lock(std::move(lock))
{
    // Only this user may open the socket; a socket a killed agent left behind is ours to remove,
    // since the lock is.
    const QString name = serverName(folder);
    // Has to come before listen, which applies the options when it creates the socket.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(name);
    // A failure here is logged and the claim still stands, but no nudges arrive.
    if (!m_server.listen(name))
        qWarning().noquote() << kAgentInstanceLogPrefix + QStringLiteral("the agent's socket failed: ") + m_server.errorString();
    connect(&m_server, &QLocalServer::newConnection, this, &PosPrintAgentInstance::onConnection);
}

PosPrintAgentInstance::~PosPrintAgentInstance() = default;

QString PosPrintAgentInstance::serverName(const QString &folder)
{
    // Sixteen hex digits of the hash keep the name short and free of path separators. The path is
    // made absolute first, so a relative spelling of the folder gives the same name; symbolic
    // links are not resolved.
    const QByteArray place = QCryptographicHash::hash(QDir(folder).absolutePath().toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return QStringLiteral("velmora-pos-print-agent-%1-%2").arg(agentUserKey(), QString::fromLatin1(place));
}

std::unique_ptr<PosPrintAgentInstance> PosPrintAgentInstance::claim(const QString &folder)
{
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(lockFileName);
    std::unique_ptr<PosFileLock> lock = PosFileLock::create(path);
    // One more try, made only when removeIfFree succeeds; otherwise the lock counts as held.
    if (!lock && PosFileLock::removeIfFree(path))
        lock = PosFileLock::create(path);
    if (!lock) {
        // The running agent takes the token left for it now rather than at its next nudge.
        if (QFile::exists(QDir(folder).filePath(PosPrintAgentLauncher::handoffFileName))) {
            QLocalSocket socket;
            socket.connectToServer(serverName(folder));
            if (socket.waitForConnected(1000)) {
                socket.write(PosPrintAgentLauncher::handoffNudge);
                socket.flush();
                socket.disconnectFromServer();
                // The write is asynchronous, and destroying the socket at the end of this block
                // could drop the nudge. The state is checked because the socket may have closed
                // already, when there is nothing to wait for.
                if (socket.state() != QLocalSocket::UnconnectedState)
                    socket.waitForDisconnected(1000);
            }
        }
        return nullptr;
    }
    return std::unique_ptr<PosPrintAgentInstance>(new PosPrintAgentInstance(std::move(lock), folder));
}

void PosPrintAgentInstance::takeHandoffs(std::function<QCoro::Task<void>(QString token)> use)
{
    m_use = std::move(use);
}

void PosPrintAgentInstance::onConnection()
{
    // One newConnection signal may stand for several waiting connections, so all are taken.
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // Data may arrive in pieces or several lines at once; an incomplete line waits for the
            // next readyRead.
            while (socket->canReadLine()) {
                // readLine keeps the line feed, so handoffNudge has to end in one to match.
                if (socket->readLine(64) != PosPrintAgentLauncher::handoffNudge)
                    continue;
                emit handoffReceived();
                // Without a callback the hand-off file is left unread, and its token stays there.
                if (!m_use)
                    continue;
                QPointer<PosPrintAgentInstance> self(this);
                // The pointer is passed as a parameter because parameters live in the coroutine's
                // frame, while captures would die with the temporary lambda.
                posRunDetached(
                    [](QPointer<PosPrintAgentInstance> self) -> QCoro::Task<void> {
                        const std::optional<QString> token = co_await PosPrintAgentLauncher::consumeHandoffToken();
                        // The instance may have been destroyed or its callback replaced during the
                        // wait, so both are checked again.
                        if (self && token && self->m_use)
                            co_await self->m_use(*token);
                    }(self),
                    kAgentInstanceLogPrefix);
            }
        });
    }
}

#include "moc_pos_print_agent_instance.cpp"

/*
 * Runs a cupsd child process and administers it through lpadmin. start() prepares the folder,
 * writes two configuration files, launches cupsd and polls its socket; admin() is of use only
 * after that has succeeded. Methods that can fail return the reason as text, and empty text means
 * success. The folder belongs to the object rather than to the process, so a start() after stop()
 * works on the same files.
 */
#include "standin/private_scheduler.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

#if defined(Q_OS_LINUX)
#include <csignal>
#include <sys/prctl.h>
#endif

namespace standin {

namespace {

// One limit for three waits: for the socket to answer, for lpadmin to finish and for cupsd to end
// after being asked.
constexpr int kSchedulerWaitMs = 20000;

const char *const kCupsdProgram = "/usr/sbin/cupsd";

// The PATH is searched first; the second look is for users whose PATH lacks /usr/sbin. The result
// is empty when neither search finds the program.
QString schedulerTool(const QString &name)
{
    QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
    return path;
}

// Truncating matters on a repeated start(), which writes both files again in the same folder.
bool writeSchedulerFile(const QString &path, const QString &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) >= 0;
}

} // namespace

// Defined here and not in the header, where QProcess is only declared: the unique_ptr needs the
// complete type to destroy it.
PrivateScheduler::PrivateScheduler() = default;

// The body runs before the members are destroyed, so cupsd is ended before QTemporaryDir removes
// the folder it works in.
PrivateScheduler::~PrivateScheduler()
{
    stop();
}

QString PrivateScheduler::missingTools()
{
    if (!QFile::exists(QString::fromLatin1(kCupsdProgram)))
        return QStringLiteral("cupsd is not installed (scripts/setup installs cups-daemon)");
    if (schedulerTool(QStringLiteral("lpadmin")).isEmpty())
        return QStringLiteral("lpadmin is not installed (scripts/setup installs cups-client)");
    if (!QFile::exists(QStringLiteral("/usr/lib/cups/backend/socket")))
        return QStringLiteral("the CUPS socket backend is not installed (scripts/setup installs cups)");
    return QString();
}

QString PrivateScheduler::socketPath() const
{
    return m_dir.filePath(QStringLiteral("cups.sock"));
}

QString PrivateScheduler::start()
{
    if (isRunning())
        return QString();
    if (!m_dir.isValid())
        return QStringLiteral("no temporary folder");
    const QString root = m_dir.path();
    // Backends run as the scheduler's user "lp" when it runs as root: they must reach the folder.
    QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                    | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    // mkpath() also succeeds for a folder that exists, so a restart keeps what the spool and state
    // folders hold.
    for (const char *sub : {"spool", "cache", "state", "tmp", "log"})
        QDir(root).mkpath(QString::fromLatin1(sub));

    // Both files are handed to cupsd by option, so that it does not read the machine's own
    // configuration: the first says where it listens and who may do what, the second where its
    // files go.
    const QString conf = m_dir.filePath(QStringLiteral("cupsd.conf"));
    const QString files = m_dir.filePath(QStringLiteral("cups-files.conf"));
    // Open to anyone on the socket: the socket lives in a folder of this scheduler only.
    const bool written =
        writeSchedulerFile(conf, QStringLiteral("Listen %1\n"
                                                "LogLevel warn\n"
                                                "Browsing No\n"
                                                "WebInterface No\n"
                                                "DefaultPolicy open\n"
                                                "<Policy open>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n"
                                                "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n")
                                     .arg(socketPath()))
        && writeSchedulerFile(files, QStringLiteral("ServerRoot %1\n"
                                                    "RequestRoot %1/spool\n"
                                                    "CacheDir %1/cache\n"
                                                    "StateDir %1/state\n"
                                                    "TempDir %1/tmp\n"
                                                    "AccessLog %1/log/access_log\n"
                                                    "ErrorLog %1/log/error_log\n"
                                                    "PageLog %1/log/page_log\n"
                                                    "Printcap %1/printcap\n"
                                                    "FileDevice Yes\n")
                                         .arg(root));
    if (!written)
        return QStringLiteral("the configuration could not be written");

    m_cupsd = std::make_unique<QProcess>();
    m_cupsd->setProcessChannelMode(QProcess::ForwardedErrorChannel);
#if defined(Q_OS_LINUX)
    // This runs in the child before cupsd replaces it. The signal is tied to the thread that calls
    // start(), not to the whole process, so call it from a thread that lives as long as the
    // scheduler is needed.
    m_cupsd->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
    // With -f cupsd stays in the foreground. Otherwise it would detach, and the QProcess would no
    // longer hold the process that stop() has to end.
    m_cupsd->start(QString::fromLatin1(kCupsdProgram), {QStringLiteral("-f"), QStringLiteral("-c"), conf,
                                                         QStringLiteral("-s"), files});
    if (!m_cupsd->waitForStarted()) {
        m_cupsd.reset();
        return QStringLiteral("cupsd did not start");
    }
    // The scheduler answers once its socket takes a connection; until then the probe fails at once.
    const QDeadlineTimer deadline(kSchedulerWaitMs);
    bool answering = false;
    // The loop also ends when cupsd exits early, over a bad configuration for instance, so such a
    // failure need not wait out the full 20 seconds.
    while (!answering && m_cupsd->state() == QProcess::Running && !deadline.hasExpired()) {
        QLocalSocket probe;
        probe.connectToServer(socketPath());
        answering = probe.waitForConnected(200);
        if (!answering) {
            // QProcess learns through events that its child has ended; without this the state
            // tested above could stay at Running. Other pending events of the application are
            // handled here too.
            QCoreApplication::processEvents();
            QThread::msleep(20);
        }
    }
    // A cupsd that runs without answering is stopped as well, so after a failed start isRunning()
    // is false and start() may be tried again.
    if (!answering || m_cupsd->state() != QProcess::Running) {
        const QString log = errorLog();
        stop();
        return QStringLiteral("cupsd does not answer on its socket: ") + log;
    }
    return QString();
}

// Does nothing when there is no process. A cupsd that ignores the request for 20 seconds is
// killed, and the last wait collects it; if it has already ended, that wait returns at once.
void PrivateScheduler::stop()
{
    if (!m_cupsd)
        return;
    if (m_cupsd->state() != QProcess::NotRunning) {
        m_cupsd->terminate(); // SIGTERM to its process id
        if (!m_cupsd->waitForFinished(kSchedulerWaitMs))
            m_cupsd->kill();
        m_cupsd->waitForFinished();
    }
    m_cupsd.reset();
}

bool PrivateScheduler::isRunning() const
{
    return m_cupsd && m_cupsd->state() == QProcess::Running;
}

QString PrivateScheduler::admin(const QStringList &arguments)
{
    if (!isRunning())
        return QStringLiteral("the scheduler is not running");
    QProcess admin;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CUPS_SERVER"), socketPath());
    admin.setProcessEnvironment(env);
    admin.start(schedulerTool(QStringLiteral("lpadmin")), QStringList{QStringLiteral("-h"), socketPath()} + arguments);
    // A timeout, a program that could not start, a crash and a non-zero exit code all count as
    // failure. After a timeout, lpadmin is killed when the local QProcess is destroyed.
    if (!admin.waitForFinished(kSchedulerWaitMs) || admin.exitStatus() != QProcess::NormalExit || admin.exitCode() != 0)
        return QStringLiteral("lpadmin %1: %2")
            .arg(arguments.join(QLatin1Char(' ')),
                 QString::fromLocal8Bit(admin.readAllStandardError() + admin.readAllStandardOutput()));
    return QString();
}

// The order matters: after -p, -E enables the queue and lets it accept jobs, while before it the
// same option asks for encryption. No model is named, so no driver converts the data.
QStringList PrivateScheduler::rawQueueArguments(const QString &name, quint16 port)
{
    return {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
            QStringLiteral("socket://127.0.0.1:%1").arg(port)};
}

// Empty text can mean an empty log or one that could not be opened.
QString PrivateScheduler::errorLog() const
{
    QFile file(m_dir.filePath(QStringLiteral("log/error_log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace standin

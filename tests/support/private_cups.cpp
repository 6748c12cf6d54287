#include "support/private_cups.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QPrintDialog>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <cups/cups.h>

#include <sys/socket.h>

#include <algorithm>

namespace {

constexpr int kPrivateCupsWaitMs = 20000;
int g_privateCupsAlive = 0;

const char *const kCupsdProgram = "/usr/sbin/cupsd";

QString privateCupsTool(const QString &name)
{
    QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
    return path;
}

bool writePrivateCupsFile(const QString &path, const QString &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) >= 0;
}

} // namespace

RawPrinterListener::RawPrinterListener(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            auto buffer = std::make_shared<QByteArray>();
            connect(socket, &QTcpSocket::readyRead, socket, [socket, buffer] { buffer->append(socket->readAll()); });
            // The backend closes its side when the document is sent.
            connect(socket, &QTcpSocket::disconnected, this, [this, socket, buffer] {
                buffer->append(socket->readAll());
                socket->deleteLater();
                m_documents << *buffer;
                emit documentReceived(*buffer);
            });
        }
    });
}

RawPrinterListener::~RawPrinterListener() = default;

bool RawPrinterListener::listen()
{
    return m_server->listen(QHostAddress::LocalHost, 0);
}

quint16 RawPrinterListener::port() const
{
    return m_server->serverPort();
}

PrivateCups::PrivateCups()
{
    ++g_privateCupsAlive;
    Q_ASSERT_X(g_privateCupsAlive == 1, "PrivateCups", "one private scheduler at a time per process");
    m_hadPreviousServer = qEnvironmentVariableIsSet("CUPS_SERVER");
    m_previousServer = qgetenv("CUPS_SERVER");
}

PrivateCups::~PrivateCups()
{
    stop();
    if (m_hadPreviousServer)
        qputenv("CUPS_SERVER", m_previousServer);
    else
        qunsetenv("CUPS_SERVER");
    cupsSetServer(nullptr);
    --g_privateCupsAlive;
}

QString PrivateCups::missingTools()
{
    if (!QFile::exists(QString::fromLatin1(kCupsdProgram)))
        return QStringLiteral("cupsd is not installed (scripts/setup installs cups-daemon)");
    if (privateCupsTool(QStringLiteral("lpadmin")).isEmpty())
        return QStringLiteral("lpadmin is not installed (scripts/setup installs cups-client)");
    if (!QFile::exists(QStringLiteral("/usr/lib/cups/backend/socket")))
        return QStringLiteral("the CUPS socket backend is not installed (scripts/setup installs cups)");
    return QString();
}

QString PrivateCups::socketPath() const
{
    return m_dir.filePath(QStringLiteral("cups.sock"));
}

QString PrivateCups::start()
{
    if (isRunning())
        return QString();
    if (!m_dir.isValid())
        return QStringLiteral("no temporary folder");
    const QString root = m_dir.path();
    // Backends run as the scheduler's user "lp" when it runs as root: they must reach the folder.
    QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                    | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    for (const char *sub : {"spool", "cache", "state", "tmp", "log"})
        QDir(root).mkpath(QString::fromLatin1(sub));

    const QString conf = m_dir.filePath(QStringLiteral("cupsd.conf"));
    const QString files = m_dir.filePath(QStringLiteral("cups-files.conf"));
    // Open to anyone on the socket: the socket lives in a folder of this test only.
    const bool written =
        writePrivateCupsFile(conf, QStringLiteral("Listen %1\n"
                                                  "LogLevel warn\n"
                                                  "Browsing No\n"
                                                  "WebInterface No\n"
                                                  "DefaultPolicy open\n"
                                                  "<Policy open>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n"
                                                  "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n")
                                       .arg(socketPath()))
        && writePrivateCupsFile(files, QStringLiteral("ServerRoot %1\n"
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

    qputenv("CUPS_SERVER", socketPath().toLocal8Bit());
    cupsSetServer(nullptr);

    m_cupsd = std::make_unique<QProcess>();
    m_cupsd->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_cupsd->start(QString::fromLatin1(kCupsdProgram), {QStringLiteral("-f"), QStringLiteral("-c"), conf,
                                                         QStringLiteral("-s"), files});
    if (!m_cupsd->waitForStarted()) {
        m_cupsd.reset();
        return QStringLiteral("cupsd did not start");
    }
    const bool answering = QTest::qWaitFor(
        [this] {
            if (m_cupsd->state() != QProcess::Running)
                return true;
            QLocalSocket probe;
            probe.connectToServer(socketPath());
            return probe.waitForConnected(200);
        },
        kPrivateCupsWaitMs);
    if (!answering || m_cupsd->state() != QProcess::Running) {
        const QString log = errorLog();
        stop();
        return QStringLiteral("cupsd does not answer on its socket: ") + log;
    }
    return QString();
}

void PrivateCups::stop()
{
    if (!m_cupsd)
        return;
    if (m_cupsd->state() != QProcess::NotRunning) {
        m_cupsd->terminate(); // SIGTERM to its process id
        if (!m_cupsd->waitForFinished(kPrivateCupsWaitMs))
            m_cupsd->kill();
        m_cupsd->waitForFinished();
    }
    m_cupsd.reset();
}

bool PrivateCups::isRunning() const
{
    return m_cupsd && m_cupsd->state() == QProcess::Running;
}

bool PrivateCups::pointsAtOwnSocket()
{
    cupsSetServer(nullptr);
    const QString server = QString::fromUtf8(cupsServer());
    if (server != socketPath()) {
        m_lastError = QStringLiteral("the CUPS library answers with %1, not the private socket").arg(server);
        return false;
    }
    return true;
}

bool PrivateCups::runAdmin(const QStringList &arguments)
{
    if (!isRunning()) {
        m_lastError = QStringLiteral("the scheduler is not running");
        return false;
    }
    if (!pointsAtOwnSocket())
        return false;
    QProcess admin;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CUPS_SERVER"), socketPath());
    admin.setProcessEnvironment(env);
    admin.start(privateCupsTool(QStringLiteral("lpadmin")), QStringList{QStringLiteral("-h"), socketPath()} + arguments);
    if (!admin.waitForFinished(kPrivateCupsWaitMs) || admin.exitStatus() != QProcess::NormalExit || admin.exitCode() != 0) {
        m_lastError = QStringLiteral("lpadmin %1: %2")
                          .arg(arguments.join(QLatin1Char(' ')),
                               QString::fromLocal8Bit(admin.readAllStandardError() + admin.readAllStandardOutput()));
        return false;
    }
    return true;
}

RawPrinterListener *PrivateCups::addRawQueue(const QString &name)
{
    auto listener = std::make_unique<RawPrinterListener>();
    if (!listener->listen()) {
        m_lastError = QStringLiteral("no loopback port for the listener");
        return nullptr;
    }
    const QString uri = QStringLiteral("socket://127.0.0.1:%1").arg(listener->port());
    if (!runAdmin({QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"), uri}))
        return nullptr;
    m_listeners.push_back(std::move(listener));
    return m_listeners.back().get();
}

bool PrivateCups::setDefault(const QString &name)
{
    return runAdmin({QStringLiteral("-d"), name});
}

QList<PrivateCups::Job> PrivateCups::jobs() const
{
    QList<Job> out;
    http_t *http = httpConnect2(socketPath().toLocal8Bit().constData(), ippPort(), nullptr, AF_UNSPEC,
                                HTTP_ENCRYPTION_NEVER, 1, 5000, nullptr);
    if (!http)
        return out;
    cups_job_t *list = nullptr;
    const int count = cupsGetJobs2(http, &list, nullptr, 0, CUPS_WHICHJOBS_ALL);
    for (int i = 0; i < count; ++i)
        out << Job{list[i].id, QString::fromUtf8(list[i].dest), QString::fromUtf8(list[i].title), int(list[i].state)};
    cupsFreeJobs(count, list);
    httpClose(http);
    std::sort(out.begin(), out.end(), [](const Job &a, const Job &b) { return a.id < b.id; });
    return out;
}

QString PrivateCups::errorLog() const
{
    QFile file(m_dir.filePath(QStringLiteral("log/error_log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QPrintDialog *PrintDialogDriver::waitForDialog()
{
    QPrintDialog *found = nullptr;
    (void)QTest::qWaitFor(
        [&found] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<QPrintDialog *>(w);
                if (dialog && dialog->isVisible()) {
                    found = dialog;
                    return true;
                }
            }
            return false;
        },
        kPrivateCupsWaitMs);
    return found;
}

bool PrintDialogDriver::accept(QPrintDialog *dialog, const QString &printer)
{
    auto *printers = dialog->findChild<QComboBox *>(QStringLiteral("printers"));
    if (!printers)
        return false;
    const int index = printers->findText(printer);
    if (index < 0)
        return false;
    printers->setCurrentIndex(index);
    dialog->accept();
    return true;
}

void PrintDialogDriver::cancel(QPrintDialog *dialog)
{
    dialog->reject();
}

std::exception_ptr PrintDialogDriver::runAnswering(const std::function<QCoro::Task<void>()> &work,
                                                   const std::function<void(QPrintDialog *)> &answer, int waitMs)
{
    bool done = false;
    std::exception_ptr error;
    auto run = [&]() -> QCoro::Task<void> {
        try {
            co_await work();
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
    };
    QCoro::Task<void> task = run();
    if (answer) {
        QPrintDialog *dialog = waitForDialog();
        if (!dialog)
            return std::make_exception_ptr(std::runtime_error("no print dialog opened"));
        answer(dialog);
    }
    if (!QTest::qWaitFor([&done] { return done; }, waitMs))
        return std::make_exception_ptr(std::runtime_error("printing did not end"));
    return error;
}

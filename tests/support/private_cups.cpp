/*
 * Runs a private CUPS scheduler for tests and answers the print dialogs they open. PrivateCups
 * leaves the process itself to m_scheduler and keeps the CUPS client library aimed at its socket
 * through CUPS_SERVER, which start() sets and the destructor puts back. start() has to come before
 * addRawQueue() or setDefault(): both go through runAdmin(), which refuses when the scheduler is
 * down or the library names another server, and leaves the reason in m_lastError.
 * PrintDialogDriver keeps no state between calls.
 */
#include "support/private_cups.h"

#include <QApplication>
#include <QComboBox>
#include <QPrintDialog>
#include <QTest>

#include <cups/cups.h>

#include <sys/socket.h>

#include <algorithm>

namespace {

constexpr int kPrivateCupsWaitMs = 20000;
int g_privateCupsAlive = 0;

} // namespace

PrivateCups::PrivateCups()
{
    ++g_privateCupsAlive;
    Q_ASSERT_X(g_privateCupsAlive == 1, "PrivateCups", "one private scheduler at a time per process");
    // Unset and set-but-empty both read as an empty value, so whether the variable existed is kept
    // apart from what it held.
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
    // Drops the server name the CUPS library has cached, so its next lookup reads the restored
    // environment.
    cupsSetServer(nullptr);
    --g_privateCupsAlive;
}

QString PrivateCups::missingTools()
{
    return standin::PrivateScheduler::missingTools();
}

QString PrivateCups::socketPath() const
{
    return m_scheduler.socketPath();
}

QString PrivateCups::start()
{
    if (isRunning())
        return QString();
    // The variable is set before the scheduler starts and stays set after stop(), or after a
    // failed start, until the fixture is destroyed.
    qputenv("CUPS_SERVER", socketPath().toLocal8Bit());
    cupsSetServer(nullptr);
    return m_scheduler.start();
}

void PrivateCups::stop()
{
    m_scheduler.stop();
}

bool PrivateCups::isRunning() const
{
    return m_scheduler.isRunning();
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
    const QString error = m_scheduler.admin(arguments);
    if (!error.isEmpty()) {
        m_lastError = error;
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
    // Listening comes first because the queue's address needs the port; when this fails, the
    // listener is destroyed on return.
    if (!runAdmin(standin::PrivateScheduler::rawQueueArguments(name, listener->port())))
        return nullptr;
    m_listeners.push_back(std::move(listener));
    // The vector owns the listeners through pointers, so this address stays valid when later
    // queues make it grow.
    return m_listeners.back().get();
}

bool PrivateCups::setDefault(const QString &name)
{
    return runAdmin({QStringLiteral("-d"), name});
}

QList<PrivateCups::Job> PrivateCups::jobs() const
{
    QList<Job> out;
    // Connects to the socket by its path, waiting up to 5000 ms, instead of relying on
    // CUPS_SERVER. A failed connection gives an empty list, just as a scheduler without jobs does.
    http_t *http = httpConnect2(socketPath().toLocal8Bit().constData(), ippPort(), nullptr, AF_UNSPEC,
                                HTTP_ENCRYPTION_NEVER, 1, 5000, nullptr);
    if (!http)
        return out;
    cups_job_t *list = nullptr;
    // With no user named, the jobs of all users are returned; an error gives -1, so the loop adds
    // nothing.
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
    return m_scheduler.errorLog();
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
    // The task runs at once up to its first suspension. An exception is kept in `error`, and
    // `done` is set either way, so the wait below ends.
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

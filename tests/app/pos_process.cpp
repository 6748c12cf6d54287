/*
 * Runs child processes for tests and passes settings to them through their environment, leaving
 * the test's own untouched. The private bus prints its address, which then reaches the keyring and
 * the readiness probe, and also the program under test when useSecretService() is called before
 * start(). Preferences live in an INI file below the data root that start() exports, so they can
 * be set before a run and read after it. The program's stderr gathers in one buffer shared by
 * log() and both waits.
 */
#include "pos_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <sys/types.h>

#ifndef Q_OS_WIN
#include <signal.h>
#endif

PrivateSecretService::PrivateSecretService() = default;

// The keyring goes first because it is a client of the bus. Each process gets 5 s to end by itself
// before it is killed. The temporary folder is declared before both processes, so it is removed
// after them.
PrivateSecretService::~PrivateSecretService()
{
    for (QProcess *p : {&m_keyring, &m_bus}) {
        if (p->state() != QProcess::NotRunning) {
            p->terminate();
            if (!p->waitForFinished(5000))
                p->kill();
            p->waitForFinished(5000);
        }
    }
}

// Names only the first tool not found on PATH, in list order.
QString PrivateSecretService::missingTools()
{
    for (const char *tool : {"dbus-daemon", "dbus-send", "gnome-keyring-daemon"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return QStringLiteral("%1 is not installed").arg(QString::fromLatin1(tool));
    }
    return {};
}

// Asks the bus itself whether the secrets name has an owner. If dbus-send fails or prints nothing
// within 5 s, the output lacks "boolean true" and the answer is false, so start() can simply ask
// again.
bool PrivateSecretService::keyringReady() const
{
    QProcess ask;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    ask.setProcessEnvironment(env);
    ask.start(QStringLiteral("dbus-send"),
              {QStringLiteral("--session"), QStringLiteral("--print-reply"), QStringLiteral("--dest=org.freedesktop.DBus"),
               QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
               QStringLiteral("string:org.freedesktop.secrets")});
    ask.waitForFinished(5000);
    return ask.readAllStandardOutput().contains("boolean true");
}

bool PrivateSecretService::start()
{
    const QString socket = m_dir.filePath(QStringLiteral("bus"));
    // --nofork keeps the daemon as our direct child, so terminate() in the destructor reaches it.
    m_bus.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                 QStringLiteral("--address=unix:path=") + socket, QStringLiteral("--print-address=1")});
    if (!m_bus.waitForStarted(5000)) {
        qWarning("PrivateSecretService: dbus-daemon did not start");
        return false;
    }
    // The wait's result is not needed: after a timeout without output the address read below is
    // empty, and start() fails there.
    QTest::qWaitFor([this] { return m_bus.canReadLine(); }, 10000);
    m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
    if (m_address.isEmpty())
        return false;

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString home = m_dir.filePath(QStringLiteral("home"));
    const QString runtime = m_dir.filePath(QStringLiteral("run"));
    QDir().mkpath(home);
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    m_keyring.setProcessEnvironment(env);
    m_keyring.start(QStringLiteral("gnome-keyring-daemon"),
                    {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
    if (!m_keyring.waitForStarted(5000)) {
        qWarning("PrivateSecretService: gnome-keyring-daemon did not start");
        return false;
    }
    // --unlock takes the password from standard input up to its end, so the channel must be closed
    // or the daemon would keep waiting.
    m_keyring.write("velmora-test-keyring");
    m_keyring.closeWriteChannel();
    // The daemon owns its bus name once it is ready.
    return QTest::qWaitFor([this] { return keyringReady(); }, 20000);
}

PosProcess::PosProcess()
{
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    QObject::connect(&m_process, &QProcess::readyReadStandardError, &m_process,
                     [this] { m_log += m_process.readAllStandardError(); });
}

// The process has to end while m_log still exists: the stderr handler appends to it, and it is
// destroyed before m_process.
PosProcess::~PosProcess()
{
    stopById();
}

QString PosProcess::executable()
{
    return QStringLiteral(POS_EXECUTABLE);
}

// The "data" part must match the XDG_DATA_HOME set in start(), or preferences would land outside
// the program's profile.
QString PosProcess::dataDir() const
{
    return m_profile.filePath(QStringLiteral("data/velmora-pos"));
}

void PosProcess::setPreference(const QString &key, const QVariant &value)
{
    QDir().mkpath(dataDir());
    QSettings settings(QDir(dataDir()).filePath(QStringLiteral("velmora_pos.ini")), QSettings::IniFormat);
    settings.setValue(key, value);
    settings.sync();
}

// Gives an invalid QVariant when the key or the file is missing.
QVariant PosProcess::preference(const QString &key) const
{
    QSettings settings(QDir(dataDir()).filePath(QStringLiteral("velmora_pos.ini")), QSettings::IniFormat);
    return settings.value(key);
}

void PosProcess::start(const QStringList &arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString root = m_profile.path();
    for (const char *dir : {"home", "data", "config", "cache", "run"})
        QDir().mkpath(m_profile.filePath(QString::fromLatin1(dir)));
    QFile::setPermissions(m_profile.filePath(QStringLiteral("run")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/run"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("velmora.startup=true"));
    // Without a bus of its own the program finds no Secret Service at all, never the machine's.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               m_bus.isEmpty() ? QStringLiteral("unix:path=") + root + QStringLiteral("/run/no-bus") : m_bus);
    m_process.setProcessEnvironment(env);
    m_process.start(executable(), arguments);
    // A failed launch is only logged. The state is then NotRunning, so waitForLog() returns early
    // and waitForExit() reports true.
    if (!m_process.waitForStarted(10000))
        qWarning("PosProcess: %s did not start", qPrintable(executable()));
}

// Reading drains the pipe, so bytes taken here are not added again by the stderr handler. The
// whole buffer is decoded each time, which keeps a UTF-8 character split between two reads intact.
// It is never cleared, so text from an earlier start() still counts.
QString PosProcess::log()
{
    m_log += m_process.readAllStandardError();
    return QString::fromUtf8(m_log);
}

// Both waits keep the event loop turning: the stand-in answering the program runs on it.
bool PosProcess::waitForLog(const QString &text, int timeoutMs)
{
    // The end of the process also stops the wait, so the text is looked for once more: a program
    // that logs it and exits gives true, one that exits without it gives false at once.
    QTest::qWaitFor([&] { return log().contains(text) || m_process.state() == QProcess::NotRunning; }, timeoutMs);
    return log().contains(text);
}

bool PosProcess::waitForExit(int timeoutMs)
{
    QTest::qWaitFor([&] { return m_process.state() == QProcess::NotRunning; }, timeoutMs);
    // Collects what the process wrote just before it ended.
    log();
    return m_process.state() == QProcess::NotRunning;
}

void PosProcess::stopById()
{
    // Also guards the signal below: processId() is 0 when nothing runs, and kill() with 0 would
    // signal the test's whole process group.
    if (m_process.state() == QProcess::NotRunning)
        return;
#ifndef Q_OS_WIN
    ::kill(pid_t(m_process.processId()), SIGTERM);
#else
    m_process.terminate();
#endif
    // Waiting this way lets the program still get answers from the test while it shuts down; after
    // 10 s it is killed.
    if (!waitForExit(10000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

// A Secret Service of the test's own: a private D-Bus session bus with an unlocked, throw-away
// gnome-keyring on it, all in a temporary folder; stopped when the fixture goes.
class PrivateSecretService
{
public:
    PrivateSecretService();
    ~PrivateSecretService();

    // Why it cannot run here (a missing program), or empty.
    static QString missingTools();
    // False when the bus or the keyring did not come up; the reason is logged.
    bool start();
    QString busAddress() const { return m_address; }

private:
    bool keyringReady() const;

    QTemporaryDir m_dir;
    QProcess m_bus;
    QProcess m_keyring;
    QString m_address;
};

// The real executable run by the test with a private profile: its own home, data, config, cache
// and runtime folders, the offscreen platform, the start-up log on, and either a private Secret
// Service or no session bus at all. The process is stopped by its id when the fixture goes.
class PosProcess
{
public:
    PosProcess();
    ~PosProcess();

    // The application-data folder of the profile (preferences, database, hand-off file).
    QString dataDir() const;
    void setPreference(const QString &key, const QVariant &value);
    QVariant preference(const QString &key) const;
    void useSecretService(const QString &busAddress) { m_bus = busAddress; }

    void start(const QStringList &arguments = {});
    qint64 pid() const { return m_process.processId(); }
    QProcess &process() { return m_process; }
    // The start-up log and anything else the process wrote to stderr so far.
    QString log();
    // Waits for a line of the log holding `text`, or for the process to end.
    bool waitForLog(const QString &text, int timeoutMs = 20000);
    bool waitForExit(int timeoutMs = 20000);
    // SIGTERM to the process's id, then a wait.
    void stopById();

    static QString executable();

private:
    QTemporaryDir m_profile;
    QProcess m_process;
    QString m_bus;
    QByteArray m_log;
};

#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class QProcess;

namespace standin {

// A CUPS scheduler of its own: `cupsd -f` with every file in a temporary folder, listening only on
// a socket there, open to whoever reaches that socket. The machine's own CUPS is neither asked nor
// changed: every administration call names the private socket. Stopped by its process id when it
// goes; on Linux it also ends when the thread that started it ends, so nothing outlives a killed
// owner.
class PrivateScheduler
{
public:
    PrivateScheduler();
    ~PrivateScheduler();
    PrivateScheduler(const PrivateScheduler &) = delete;
    PrivateScheduler &operator=(const PrivateScheduler &) = delete;

    // Why the scheduler cannot run here (a missing program), or empty.
    static QString missingTools();

    // Starts the scheduler (again, after stop()) and waits until it answers on its socket; empty,
    // or what failed.
    QString start();
    // Ends the scheduler by its process id and waits for it; its queues stay in the folder.
    void stop();
    bool isRunning() const;

    QString socketPath() const;
    // Runs lpadmin against this scheduler; empty, or what failed.
    QString admin(const QStringList &arguments);
    // The lpadmin arguments of an enabled raw queue that the socket backend delivers to a listener
    // on the loopback port: what arrives is passed on unchanged.
    static QStringList rawQueueArguments(const QString &name, quint16 port);
    QString errorLog() const;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_cupsd;
};

} // namespace standin

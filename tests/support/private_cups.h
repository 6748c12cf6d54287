#pragma once

#include "standin/private_scheduler.h"
#include "standin/raw_printer_listener.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

class QPrintDialog;

// The far end of a raw socket queue (one connection, one document), shared with the demo.
using RawPrinterListener = standin::RawPrinterListener;

// A CUPS scheduler of the test's own: `cupsd -f` with every file in a temporary folder, listening
// only on a socket there, and CUPS_SERVER pointed at that socket for this process (restored when
// the fixture goes). The machine's own CUPS is never asked: before a queue is created the fixture
// checks that the CUPS library answers with its socket. One fixture at a time per process.
class PrivateCups
{
public:
    struct Job
    {
        int id = 0;
        QString printer;
        QString title;
        int state = 0; // ipp_jstate_t
    };

    PrivateCups();
    ~PrivateCups();
    PrivateCups(const PrivateCups &) = delete;
    PrivateCups &operator=(const PrivateCups &) = delete;

    // Why the scheduler cannot run here (a missing program), or empty.
    static QString missingTools();

    // Starts the scheduler (again, after stop()) and waits until it answers; empty, or what failed.
    QString start();
    // Ends the scheduler by its process id and waits for it; its queues stay in the folder.
    void stop();
    bool isRunning() const;

    QString socketPath() const;
    // A raw queue "socket://127.0.0.1:<port>" read by a new listener the fixture keeps; null when
    // lpadmin failed (the reason in lastError()).
    RawPrinterListener *addRawQueue(const QString &name);
    bool setDefault(const QString &name);
    // Every job the scheduler knows, completed ones included, oldest first.
    QList<Job> jobs() const;

    QString lastError() const { return m_lastError; }
    QString errorLog() const;

private:
    bool runAdmin(const QStringList &arguments);
    bool pointsAtOwnSocket();

    standin::PrivateScheduler m_scheduler;
    std::vector<std::unique_ptr<RawPrinterListener>> m_listeners;
    QByteArray m_previousServer;
    bool m_hadPreviousServer = false;
    QString m_lastError;
};

// The system print dialog as the code under test opened it (a visible top-level window), answered
// the way a person would.
namespace PrintDialogDriver {

// The open print dialog, waiting for it to show; null when none showed.
QPrintDialog *waitForDialog();
// Chooses the printer in the dialog's printer list and accepts; false when it is not listed.
bool accept(QPrintDialog *dialog, const QString &printer);
void cancel(QPrintDialog *dialog);

// Starts the work (a print), answers the dialog it opens with `answer` when one is given, and
// waits for the work to end: the error it ended with, or one saying that no dialog opened or that
// it did not end within `waitMs`.
std::exception_ptr runAnswering(const std::function<QCoro::Task<void>()> &work,
                                const std::function<void(QPrintDialog *)> &answer, int waitMs = 20000);

} // namespace PrintDialogDriver

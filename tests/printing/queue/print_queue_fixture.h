#pragma once

#include "../../data/data_fixture.h"
#include "background/pos_poll_lock.h"
#include "background/pos_poll_timer.h"
#include "data/pos_repositories.h"
#include "printing/queue/pos_print_job_store.h"
#include "printing/queue/pos_print_queue_poller.h"
#include "printing/queue/pos_print_station_coordinator.h"
#include "services/pos_api.h"
#include "support/manual_poll_timer.h"
#include "support/test_gate.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

// The print backend of the poller tests: records what it was asked to print, and can be told to
// fail or to hold a print until the test lets it go.
class RecordingJobPrinter : public QObject, public PosPrintJobPrinter
{
    Q_OBJECT
public:
    struct Print
    {
        QString what;   // "ticket" or "receipt"
        QString marker; // the ticket payload's "marker", or "order:" and the receipt's order id
        Json json;
    };

    QCoro::Task<void> printTickets(QList<Json> payloads, QPointer<PosPrintWindowWatch> window) override;
    QCoro::Task<void> printReceipt(Json receipt, QPointer<PosPrintWindowWatch> window) override;

    // The markers printed, in order.
    QStringList markers() const;
    int count(const QString &marker) const { return int(markers().count(marker)); }

    QList<Print> prints;
    // Prints of these markers fail (after being recorded as attempts).
    QStringList failing;
    QStringList attempts;
    // While set, a print waits for release() before it is done.
    bool hold = false;
    void release() { emit released(); }

signals:
    void printStarted(const QString &marker);
    void released();

private:
    QCoro::Task<void> record(QString what, QString marker, Json json);
};

// The poller against the seeded stand-in over loopback, with a real database file, its own
// heartbeat folder, its own "print_queue" lock, a hand-fired timer, a clock and waits the test
// controls, and a recording print backend.
class PrintQueueFixture : public DataFixture
{
public:
    static inline const QString pollPath = QStringLiteral("/api/v1/pos/print-queue/poll");
    static inline const QString ackPattern = QStringLiteral("/api/v1/pos/print-queue/{job}/ack");
    static inline const QString failPattern = QStringLiteral("/api/v1/pos/print-queue/{job}/fail");

    PrintQueueFixture();
    ~PrintQueueFixture();

    // A poller of its own, as another process would have (its own sets and cursor); over the
    // fixture's database file unless given another connection; printing through the recording
    // backend, or through the kitchen and receipt printers and the printing service.
    std::unique_ptr<PosPrintQueuePoller> newPoller(PosLocalDatabase *db = nullptr, ManualPollTimer **timerOut = nullptr,
                                                   bool realPrinters = false);
    // The same, with more of another process's own: its "print_queue" lock and print backend
    // when given; its three timers handed out.
    struct PollerParts
    {
        PosLocalDatabase *db = nullptr;
        bool realPrinters = false;
        PosPollLock *lock = nullptr;
        std::shared_ptr<RecordingJobPrinter> printer;
    };
    struct PollerTimers
    {
        ManualPollTimer *poll = nullptr;
        ManualPollTimer *recovery = nullptr;
        ManualPollTimer *heartbeat = nullptr;
    };
    std::unique_ptr<PosPrintQueuePoller> newPoller(const PollerParts &parts, PollerTimers *timers);

    // A ticket payload that carries `marker` and a line of its own, so that no two fingerprints
    // are alike.
    static Json ticketPayload(const QString &marker, Json extra = Json::object());
    // Queues a ticket job with that payload; gives its id.
    qint64 queueTicket(const QString &kind, const QString &marker, Json extra = Json::object());
    // An order with one line, for receipts; gives its id.
    qint64 openOrder();

    // Starts the poller and waits until the start-up armed the timer (and, unless told not to, its
    // recovery pass ended).
    void startAndWait(bool agentMode = false, bool waitForRecovery = true);
    void startAndWait(PosPrintQueuePoller &p, bool agentMode = false, bool waitForRecovery = true);
    // Fires the timer and waits for that poll's end.
    void timedPoll();
    void pollNow();

    // Queries of the poll requests the stand-in received, in order ("" for none).
    QStringList pollQueries() const;
    int pollCount() const { return int(pollQueries().size()); }
    // The row's status ("pending", "acked") and retry count; "" when there is none.
    QString rowStatus(qint64 jobId);
    int rowRetries(qint64 jobId);

    QTemporaryDir heartbeatDir;
    // A bundle over the fixture's facade, its cache copies in the fixture's folder.
    std::shared_ptr<const PosRepositories> newRepositories();
    std::shared_ptr<const PosRepositories> repositories;
    QDateTime now = QDateTime(QDate(2025, 3, 8), QTime(12, 0));
    std::unique_ptr<PosPrintStationCoordinator> stations;
    std::unique_ptr<PosPrintJobStore> jobStore;
    PosPollLock lock{QStringLiteral("print_queue")};
    std::shared_ptr<RecordingJobPrinter> printer;
    // The waits the recovery pass asked for; while holdDelays is set they end on releaseDelays().
    QList<std::chrono::milliseconds> delays;
    bool holdDelays = false;
    void releaseDelays() { m_delayGate.open(); }
    ManualPollTimer *timer = nullptr;
    // The poller's recovery and heartbeat timers.
    PollerTimers timers;
    std::unique_ptr<PosPrintQueuePoller> poller;

private:
    static qint64 s_lineId;
    TestGate m_delayGate;
    std::vector<std::unique_ptr<PosPrintJobStore>> m_stores;
};

#pragma once

#include "core/json.h"
#include "printing/queue/pos_unprinted_tickets.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class PosApi;
class PosKitchenRepositoryImpl;
class PosRepositories;
class PosLocalDatabase;
class PosPollLock;
class PosPollTimer;
class PosPrintJobStore;
class PosPrintStationCoordinator;
class PosPrintWindowWatch;

// Puts the documents of queued jobs on paper: kitchen and void tickets for their stations, and
// receipts on the terminal's receipt printer. Failures propagate to the poller, which records them.
// A print that needs the print window tells the watch when the window has opened, and ends with
// PosPrintWindowWithdrawn when the watch closed it.
class PosPrintJobPrinter
{
public:
    virtual ~PosPrintJobPrinter() = default;
    // Ticket payloads, printed in order.
    virtual QCoro::Task<void> printTickets(QList<Json> payloads, QPointer<PosPrintWindowWatch> window) = 0;
    // A receipt payload as the server answered it.
    virtual QCoro::Task<void> printReceipt(Json receipt, QPointer<PosPrintWindowWatch> window) = 0;
};

// The program's own: tickets through PosKitchenPrinter, receipts through PosReceiptPrinter.
class PosQueuedJobPrinter final : public PosPrintJobPrinter
{
public:
    QCoro::Task<void> printTickets(QList<Json> payloads, QPointer<PosPrintWindowWatch> window) override;
    QCoro::Task<void> printReceipt(Json receipt, QPointer<PosPrintWindowWatch> window) override;
};

// The station printing loop of a process: fetches the server's print queue every 900 ms, prints
// each job once, acknowledges it, and keeps a recovery row per job in the local database, so that
// a job that failed is tried again: at the next start and every 30 s while the loop runs. Runs in
// the main window, or in the print agent, which stays idle while the main window's heartbeat is
// fresh. The main window writes its heartbeat at every poll and, while its loop runs, on a timer
// of its own (a poll may wait a while for the server). A job being printed is marked in its row as
// this process's, so that the other process never prints it at the same time.
//
// A job whose print opens the print window (no printer to print on directly) is left to that
// window: the queue goes on with the jobs behind it, and the job is acknowledged once the window
// ends. A stop closes the windows of its run unprinted; their jobs wait in their rows for the
// retries, here or in the other process.
//
// Never lets an error out: failures are logged with "PosPrintQueuePoller " and "POLL_ERROR: ".
class PosPrintQueuePoller : public QObject
{
    Q_OBJECT

public:
    using DelayFunction = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;

    static constexpr std::chrono::milliseconds interval{900};
    // The pause between the end of one recovery pass and the next, while the loop runs.
    static constexpr std::chrono::milliseconds recoveryInterval{30000};
    // How often the main window tells the agent that it prints: well within the heartbeat's
    // 12 seconds of freshness.
    static constexpr std::chrono::milliseconds heartbeatInterval{4000};
    // The recovery pass leaves rows that failed this often, or that are older than a day, in the
    // table without printing them: a ticket that late helps no cook, and their waits would hold
    // the pass for minutes.
    static constexpr int recoveryRetryLimit = 8;
    static constexpr std::chrono::hours recoveryMaxAge{24};

    struct Options
    {
        PosPrintJobStore *store = nullptr;                 // null: the process-wide store
        PosPrintStationCoordinator *stations = nullptr;    // null: the process-wide heartbeats
        PosPollLock *lock = nullptr;                       // null: the "print_queue" lock
        std::shared_ptr<PosPrintJobPrinter> printer;       // null: PosQueuedJobPrinter
        std::function<std::unique_ptr<PosPollTimer>()> makeTimer; // null: a real timer
        // The recovery pass's and the heartbeat's timers; null: as makeTimer.
        std::function<std::unique_ptr<PosPollTimer>()> makeRecoveryTimer;
        std::function<std::unique_ptr<PosPollTimer>()> makeHeartbeatTimer;
        std::function<QDateTime()> clock;                  // null: the local time now
        DelayFunction delay;                               // null: a real wait
    };

    explicit PosPrintQueuePoller(QObject *parent = nullptr);
    explicit PosPrintQueuePoller(Options options, QObject *parent = nullptr);
    ~PosPrintQueuePoller() override;

    // The process-wide poller, created on first use unless one was installed.
    static PosPrintQueuePoller &instance();
    static void setInstance(std::shared_ptr<PosPrintQueuePoller> poller);

    // Begins a start-up (not awaited) unless the poller already runs over the same repositories;
    // then only the agent mode changes.
    void start(std::shared_ptr<const PosRepositories> repositories, bool agentMode = false);
    // No further timed poll (a timed poll running now finishes and arms nothing); forgets the jobs
    // being processed unless told not to. pollNow still polls afterwards.
    void stop(bool clearPersistedProcessing = true);
    // Polls at once, then again while more polls were asked for meanwhile; while a poll of this
    // process runs it only asks for one more. Completes when its polls are done.
    QCoro::Task<void> pollNow();

    // Between start and stop: the 900 ms timer is armed or re-armed after the poll under way.
    bool isRunning() const { return m_scheduled; }
    qint64 lastId() const { return m_lastId; }
    bool isPolling() const { return m_polling; }

signals:
    // A poll of this process ended (also one that did nothing or failed).
    void pollFinished();
    // A start-up armed the timer.
    void started();
    // A recovery pass ended (the start-up's or a timed one).
    void recoveryFinished();
    // Neither a poll nor a recovery job runs.
    void idle();
    // A job was printed and acknowledged, or its failure recorded.
    void jobsChanged();
    // A kitchen or void ticket the queue handed out failed to print; it waits for the retries.
    void ticketFailed(const PosUnprintedTicket &ticket);

private:
    struct Bundle;
    class InFlightEntry;
    struct JobInHand;

    QCoro::Task<void> startUp(std::shared_ptr<const Bundle> bundle, quint64 run);
    QCoro::Task<void> onePoll();
    QCoro::Task<void> pollStep(std::shared_ptr<const Bundle> bundle);
    QCoro::Task<void> pollBody(std::shared_ptr<const Bundle> bundle);
    // The server's ids end below this process's cursor: the shared cursor is followed when the
    // other process took the new numbering already; otherwise the rows written so far are set
    // aside and the cursor starts at 0.
    QCoro::Task<void> followServerNumbering(qint64 serverLast);
    // The shared cursor, lowered by the other process, with the completed ids the rows hold.
    QCoro::Task<void> adoptSharedCursor(qint64 saved);
    QCoro::Task<void> handleJob(std::shared_ptr<const Bundle> bundle, Json element);
    QCoro::Task<void> processJob(std::shared_ptr<const Bundle> bundle, QString kind, Json payload,
                                 QPointer<PosPrintWindowWatch> window);
    // Prints the job (unless this run printed it already and only its acknowledgement failed),
    // acknowledges it and marks it completed. Failures propagate.
    QCoro::Task<void> printAndAcknowledge(std::shared_ptr<const Bundle> bundle, qint64 id, QString kind, Json payload,
                                          QPointer<PosPrintWindowWatch> window);
    // Prints a job taken for printing (its in-flight entry handed over) and settles its outcome;
    // waits for it unless its print window opens first: the job then ends beside the queue. A
    // failure to record the job's failure propagates while it is waited for.
    QCoro::Task<void> printBesideWindow(std::shared_ptr<const Bundle> bundle, qint64 id, QString kind, Json payload,
                                        std::unique_ptr<InFlightEntry> entry, bool recovery);
    QCoro::Task<void> settleJob(std::shared_ptr<const Bundle> bundle, qint64 id, QString kind, Json payload,
                                std::unique_ptr<InFlightEntry> entry, bool recovery, std::shared_ptr<JobInHand> hand);
    // Records what became of a printed job: acknowledged, failed (reported), or left unprinted by a
    // stop that closed its window.
    QCoro::Task<void> settleOutcome(std::shared_ptr<const Bundle> bundle, qint64 id, QString kind, Json payload,
                                    std::exception_ptr failure, bool recovery);
    // One recovery row, read off the database's map before any wait.
    struct RecoveryRow
    {
        QString jobId;
        QString kind;
        std::optional<QString> payload;
        int retries = 0;
        QDateTime createdAt;
    };
    QCoro::Task<QList<RecoveryRow>> loadRecoveryRows();
    static QList<RecoveryRow> toRecoveryRows(const QList<QVariantMap> &rows);
    QCoro::Task<void> recoveryPass(std::shared_ptr<const Bundle> bundle, QList<RecoveryRow> rows, quint64 run);
    // The start-up's pass and the timed ones: one at a time, each ending with recoveryFinished.
    QCoro::Task<void> runRecovery(std::shared_ptr<const Bundle> bundle, QList<RecoveryRow> rows, quint64 run);
    QCoro::Task<void> timedRecovery(std::shared_ptr<const Bundle> bundle, quint64 run);
    QCoro::Task<void> recoverRow(std::shared_ptr<const Bundle> bundle, RecoveryRow row, quint64 run);
    QCoro::Task<void> recordFailure(std::shared_ptr<const Bundle> bundle, qint64 id, QString error);
    void renewAcknowledgement(std::shared_ptr<const Bundle> bundle, qint64 id);
    void onTimer();
    void armTimer();
    void onRecoveryTimer();
    void onHeartbeatTimer();
    // The main window's heartbeat timer runs while the loop runs; the agent has none of its own.
    void syncHeartbeat();
    void noteWorkEnded();
    bool isBusy() const { return m_polling || m_recoveryJobs > 0 || m_heldJobs > 0; }
    QDateTime now() const;
    PosPrintJobStore &store() const;
    PosLocalDatabase &database() const;
    PosPrintStationCoordinator &stations() const;
    PosPollLock &lock() const;

    Options m_options;
    std::unique_ptr<PosPollTimer> m_timer;
    std::unique_ptr<PosPollTimer> m_recoveryTimer;
    std::unique_ptr<PosPollTimer> m_heartbeatTimer;
    std::shared_ptr<const Bundle> m_bundle;
    bool m_agentMode = false;
    qint64 m_lastId = 0;
    QSet<QString> m_inFlight;
    QSet<QString> m_completed;
    bool m_polling = false;
    bool m_repeat = false;
    bool m_scheduled = false;
    bool m_recovering = false;
    int m_recoveryJobs = 0;
    // The jobs being printed, by the watch of their print window; a stop closes them.
    QList<QPointer<PosPrintWindowWatch>> m_windows;
    int m_heldJobs = 0;
    // Printed by this run but not acknowledged yet: a retry only acknowledges them, so that a
    // receipt is not printed at every retry while the server refuses its acknowledgement.
    QSet<QString> m_printedUnacked;
    // Raised by every stop and start-up: a timed poll, a start-up or a recovery pass of an earlier
    // run ends at its next step.
    quint64 m_run = 0;
};

#pragma once

#include "core/json.h"
#include "offline/mutation_inflight_registry.h"
#include "offline/pos_conflict_resolver.h"
#include "offline/pos_mutation_record.h"
#include "offline/pos_replay_line.h"
#include "offline/pos_retry_schedule.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class ConnectivityProbe;
class PosOfflineContext;

// The application's lifecycle as the worker sees it; only "resumed" is the foreground.
enum class PosAppLifecycleState { resumed, inactive, hidden, paused, detached };

// Empties the mutation queue: on every queue change, on the network coming back, on each return
// to the foreground and when the back-off of a change it met refused ends, and only while in the
// foreground, it replays the pending mutations oldest first in batches, with back-off between
// attempts and conflict rules for refusals.
class PosSyncWorker : public QObject
{
    Q_OBJECT

public:
    // Sends one mutation again through the direct variant of its endpoint; yields the server's answer.
    using ReplayFunction = std::function<QCoro::Task<Json>(PosMutationRecord)>;
    // True while the current facade holds a bearer token.
    using SessionCheck = std::function<bool()>;
    // How the current facade sends, for runs of changes sent and marked on the database thread;
    // none when there is no facade.
    using RouteFunction = std::function<QCoro::Task<std::optional<PosReplayRoute>>()>;
    static constexpr int maxAttempts = 5;
    static constexpr int jitterBoundMs = 500;

    // The most rows one pass chooses from: enough for the largest batch, and never the whole
    // backlog. Rows of tables another sender holds are not counted.
    static constexpr int windowSize = 60;

    // Over the process-wide pieces when `context` is null.
    PosSyncWorker(ReplayFunction replay, SessionCheck hasSession, std::shared_ptr<PosOfflineContext> context = nullptr,
                  QObject *parent = nullptr);
    ~PosSyncWorker() override;

    // With a route, a change that needs no back-off is sent and marked on the database thread,
    // together with the changes the pass sends after it; the replay function sends the rest.
    void setReplayRoute(RouteFunction route) { m_route = std::move(route); }
    // The facade changed: a run on the database thread sends nothing more, and the pass goes on
    // through the new one.
    void endCurrentRun();

    // Idempotent: follows the application's lifecycle, subscribes to queue and connectivity
    // changes and to the server's answers (after a pass that got none), and starts the first probe
    // and pass.
    void start();
    // One pass over the queue. Asked for while a pass runs, it returns at once and one more pass
    // follows the running one, however often it was asked.
    QCoro::Task<void> flush();
    // For the end of the process, or of the services it reads: no pass starts after this, nothing
    // triggers one any more, and the running one sends nothing more (the send on the wire is
    // answered and marked first). passesEnded() follows when no pass runs any more.
    void stop();
    bool isStopped() const { return m_stopped; }
    // For the end of the process: stops, has the engines of this worker's offline pieces only
    // queue their changes from now on, and waits until no pass runs and nothing of the process is
    // in flight any more (the sends on the wire answered and marked, the kept marks written), for
    // at most `bound`. True when all of it ended in time.
    QCoro::Task<bool> finishBeforeExit(std::chrono::milliseconds bound);
    void didChangeAppLifecycleState(PosAppLifecycleState state);

    bool isStarted() const { return m_started; }
    // The offline pieces this worker reads; it must end before they go.
    const std::shared_ptr<PosOfflineContext> &context() const { return m_context; }
    bool isForeground() const { return m_foreground; }
    bool isFlushing() const { return m_flushing; }

signals:
    // The last pass ended; none runs now.
    void passesEnded();

public:
    // Mutations replayed by one pass when n are loaded.
    static int batchSizeFor(int n);

private slots:
    void onApplicationStateChanged(Qt::ApplicationState state);

private:
    QCoro::Task<void> _probeConnectivity(bool force = false, bool initial = false);
    QCoro::Task<void> _onResume();
    // What one pass has done so far.
    // What a failed send of a row marks (in the .cpp).
    struct FailedRow;
    struct Pass
    {
        int counter = 0;     // replays answered by the server
        bool ended = false;  // no point going on (signed out, no answer, left the foreground)
        // Tables whose earlier change was skipped, put back or failed in this pass: their later
        // changes wait for the next pass, so that a table's changes reach the server in order.
        QSet<QString> heldBack;
        QStringList claimed; // claimed ("syncing") by us and not yet moved on
        // The next row to send, claimed and read in the commit that marked the one before it
        // delivered (or by a run that did not send it), and held in the in-flight set since before
        // that commit was queued.
        struct Ahead
        {
            QString id;
            std::unique_ptr<MutationInflightRegistry::Hold> hold;
            bool claimed = false;
            std::optional<PosMutationRecord> row;
        };
        std::optional<Ahead> ahead;
        // Rows a run on the database thread sent: delivered, or failed and dealt with.
        QSet<QString> sentByRun;
        // It ended because a send got no answer (or the probe found no network).
        bool unanswered = false;
        // The table whose read last got no answer at all, and the counter then; none when the
        // server has answered since. A second such read in a row finds the server out of reach.
        struct UnansweredRead
        {
            QString table;
            int counter = 0;
        };
        std::optional<UnansweredRead> unansweredRead;
    };

    QCoro::Task<void> runPass();
    // Sends one row this pass has claimed and holds. When the server takes it and `nextId` is set,
    // that row (the version `nextSeq`) is claimed in the same commit as the mark (Pass::ahead).
    QCoro::Task<void> replayOne(std::unique_ptr<MutationInflightRegistry::Hold> hold, PosMutationRecord record, Pass *pass,
                                QString nextId, qint64 nextSeq);
    // Sends the row `first` (touching `firstTables`) and the rows of `chain` after it as one run on
    // the database thread (each held: `hold` is the first's, `holds` the chain's, in order). With
    // `record` the pass has claimed the first row; without, the run claims it, and a row it does
    // not take comes back as Pass::ahead.
    QCoro::Task<void> replayRun(std::unique_ptr<MutationInflightRegistry::Hold> hold, std::optional<PosMutationRecord> record,
                                PosReplayLine::Link first, QSet<QString> firstTables, Pass *pass, QList<PosReplayLine::Link> chain,
                                std::vector<std::unique_ptr<MutationInflightRegistry::Hold>> holds);
    // A send of `record` failed: the conflict rules, the row's new state and its marks. `hold`
    // (the row's, when the caller has it) goes with a mark that must wait for the database.
    QCoro::Task<void> settleFailure(PosMutationRecord record, std::exception_ptr failure, Pass *pass,
                                    std::unique_ptr<MutationInflightRegistry::Hold> *hold = nullptr);
    // A send that went out without an answer and whose outcome stays unknown: never sent blind.
    // Undecided on the server's state: set aside for the cashier to check the table; not read:
    // kept pending with its basis, judged by the next send, and the pass ends.
    QCoro::Task<void> settleUnanswered(PosMutationRecord record, std::exception_ptr failure, Pass *pass,
                                       std::unique_ptr<MutationInflightRegistry::Hold> *hold);
    // A change did not go out because its table could not be read: that table waits out its read
    // back-off, and the pass goes on with the other tables unless the server is out of reach.
    void holdUnreadTable(const PosMutationRecord &record, const std::exception_ptr &failure, Pass *pass);
    // The table is read again only after a back-off that grows with its failed reads in a row;
    // undoTableReadDelay takes the last one back.
    void delayTableRead(const QString &table);
    void undoTableReadDelay(const QString &table);
    // The tables still within their read back-off: a pass leaves them, and the rows behind them,
    // alone.
    QSet<QString> tablesAwaitingRead() const;
    // The wait before a change refused before is sent again: what is left of its back-off when
    // this worker met its refusal, else its whole back-off.
    std::chrono::milliseconds retryWait(const PosMutationRecord &record);
    // The back-off of a refused change that is tried again has begun.
    void retryLater(const PosMutationRecord &record);
    void onRetryDue();
    void startDetached(QCoro::Task<void> task);

    ReplayFunction m_replay;
    RouteFunction m_route;
    SessionCheck m_hasSession;
    // Called off when the pass must send nothing more (stop, background, another facade).
    std::shared_ptr<std::atomic_bool> m_runCancel;
    std::shared_ptr<PosOfflineContext> m_context;
    std::shared_ptr<ConnectivityProbe> m_probe;
    PosConflictResolver m_resolver;
    PosRetrySchedule m_retries;
    // Tables whose read failed, by how many times in a row, and when each is read again.
    QHash<QString, int> m_unreadTables;
    PosRetrySchedule m_tableReads;

    bool m_flushing = false;
    bool m_followUp = false; // a flush was asked for while a pass ran
    bool m_started = false;
    bool m_lastReachable = true;
    bool m_foreground = true;
    bool m_stopped = false;
    // The last pass ended without an answer: the next answer of the server starts a pass.
    bool m_awaitingServer = false;
};

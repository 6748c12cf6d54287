#pragma once

#include "core/json.h"
#include "offline/mutation_inflight_registry.h"
#include "offline/pos_conflict_resolver.h"
#include "offline/pos_mutation_record.h"
#include "offline/pos_replay_line.h"
#include "offline/mutation_queue_sql.h"
#include "offline/pos_retry_schedule.h"
#include "offline/pos_sync_lanes.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <atomic>
#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>

class ConnectivityProbe;
class PosOfflineContext;

// The application's lifecycle as the worker sees it; only "resumed" is the foreground.
enum class PosAppLifecycleState { resumed, inactive, hidden, paused, detached };

// Empties the mutation queue: on every queue change, on the network coming back, on each return
// to the foreground and when a lane's hold ends, and only while in the foreground. The queue is a
// set of lanes, one per table (a move stands in both of its tables'), each sent in its own order,
// oldest first, in batches. A lane whose head cannot go now (its table does not read, the back-off
// of a refusal, another sender) waits with its reason while the others go; a head whose table is
// read first is sent apart, so that a slow read holds its own table alone. A pass ends early only
// when the server is out of reach. Refusals meet the conflict rules.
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
    // How long the pass waits for a head sent apart (its table is read first) before it goes on
    // with the other lanes: a read that answers at once keeps the queue's order, and however many
    // tables hang, the others wait this long once.
    static constexpr std::chrono::milliseconds apartGrace{250};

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
    void announceReachability(bool reachable);
    // Signed in, in the foreground and not stopped: a pass may send.
    bool maySend() const;

    // Holds the announcements of the tables a flush sends to, until it ends (in the .cpp).
    class HeldTables;
    // What a send of a row marks (in the .cpp).
    struct SentRow;
    // The holds of a run's rows (in the .cpp).
    struct RunHolds;
    // What one pass has done so far.
    struct Pass
    {
        int loaded = 0;      // rows its first window held
        int batch = 0;       // the most sends it makes
        int counter = 0;     // sends answered by the server
        bool ended = false;  // no point going on (signed out, no answer, left the foreground)
        bool unanswered = false; // it ended because the server is out of reach
        // Lanes that wait for a later pass: their head was skipped, put back or failed in this one,
        // or is being sent apart; so the rows behind it wait, and a table's changes reach the
        // server in order.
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
        // Sends and reads in a row that got no answer at all: at two, the server is out of reach
        // rather than their tables.
        int silentInARow = 0;
        QSet<QString> silentTables;
        // Sends started apart (their table is read first) that have not ended.
        int apart = 0;
        // One of them was not done within its grace: the next ones are not waited for.
        bool slowReads = false;
        HeldTables *announcements = nullptr;
        // A send apart that failed with something other than its answer (the database).
        std::exception_ptr failed;
    };
    // The rows a run on the database thread sends after its first while each is delivered, each
    // held, and their tables.
    struct Chain
    {
        QList<PosReplayLine::Link> links;
        std::vector<std::unique_ptr<MutationInflightRegistry::Hold>> holds;
        QSet<QString> tables;
    };
    // A row this pass has claimed and holds, read as the claim left it.
    struct Taken
    {
        Taken(std::unique_ptr<MutationInflightRegistry::Hold> h, PosMutationRecord r)
            : hold(std::move(h))
            , record(std::move(r))
        {
        }
        std::unique_ptr<MutationInflightRegistry::Hold> hold;
        PosMutationRecord record;
    };

    // The pass as its policy: open it, walk the lanes round by round, close it.
    QCoro::Task<void> runPass(HeldTables *announcements);
    // The probe, and the heads of the lanes that may go now; none when there is nothing to do.
    QCoro::Task<std::optional<QList<MutationQueueSql::OpenHead>>> openPass();
    // Walks the lanes; while sends started apart run, waits for one of them to end (or for more
    // to be asked) and walks the lanes as they are then, until none runs.
    QCoro::Task<void> walkRounds(QList<MutationQueueSql::OpenHead> heads, Pass *pass);
    QCoro::Task<void> walkLanes(const QList<MutationQueueSql::OpenHead> &heads, Pass *pass);
    // Claims the lane head `i` (a run on the database thread may claim and send it, with the rows
    // behind it); none when it does not go now.
    QCoro::Task<std::optional<Taken>> takeHead(const QList<MutationQueueSql::OpenHead> &heads, qsizetype i, Pass *pass);
    // Sends a claimed head by the road it needs: held for its back-off, apart when its table is
    // read first, in a run on the database thread, or by the replay function.
    QCoro::Task<void> sendTaken(Taken taken, const QList<MutationQueueSql::OpenHead> &heads, qsizetype i, Pass *pass);
    // A send apart, as the pass sees it.
    struct Apart
    {
        bool done = false;
        bool passMovedOn = false; // the pass went on before it was done
    };
    QCoro::Task<void> sendApart(std::unique_ptr<MutationInflightRegistry::Hold> hold, PosMutationRecord record, Pass *pass,
                                std::shared_ptr<Apart> apart);
    // Until the send apart is done, or its grace has passed.
    QCoro::Task<void> graceFor(std::shared_ptr<Apart> apart);
    // Until the sends started apart have ended.
    QCoro::Task<void> apartEnded(Pass *pass);
    QCoro::Task<void> closePass(Pass *pass, std::exception_ptr error, qint64 startedAt);

    // Sends one row this pass has claimed and holds; true when the server has it. When the server
    // takes it and `nextId` is set, that row (the version `nextSeq`) is claimed in the same commit
    // as the mark (Pass::ahead).
    QCoro::Task<bool> replayOne(std::unique_ptr<MutationInflightRegistry::Hold> hold, PosMutationRecord record, Pass *pass,
                                QString nextId, qint64 nextSeq);
    // The server has the row: marked delivered in one commit with its answer's order, and with the
    // claim of the row `nextId` when set. False only when the worker went meanwhile.
    QCoro::Task<bool> markDelivered(std::unique_ptr<MutationInflightRegistry::Hold> hold, PosMutationRecord record, Json answer,
                                    Pass *pass, QString nextId, qint64 nextSeq);
    // Sends the row `first` and the rows of `chain` after it as one run on the database thread (each
    // held: `hold` is the first's). With
    // `record` the pass has claimed the first row; without, the run claims it, and a row it does
    // not take comes back as Pass::ahead.
    QCoro::Task<void> replayRun(std::unique_ptr<MutationInflightRegistry::Hold> hold, std::optional<PosMutationRecord> record,
                                MutationQueueSql::OpenHead first, Pass *pass, Chain chain);
    // What the run on the database thread is given: the route, its rows and how it tells back.
    PosReplayLine::Run makeRun(const PosReplayRoute &route, const std::optional<PosMutationRecord> &record,
                               const MutationQueueSql::OpenHead &first, const QList<PosReplayLine::Link> &chain,
                               std::shared_ptr<std::atomic_bool> cancel) const;
    // What the pass makes of how the run ended.
    QCoro::Task<void> takeRunResult(PosReplayLine::Result result, RunHolds *holds, PosReplayRoute route, Pass *pass);
    QCoro::Task<void> takeFailedRun(PosMutationRecord record, std::exception_ptr failure, bool tokenSent,
                                    std::unique_ptr<MutationInflightRegistry::Hold> hold, PosReplayRoute route, Pass *pass);
    // The rows after head `i` a run would send while each is delivered, held now.
    Chain chainAfter(const QList<MutationQueueSql::OpenHead> &heads, qsizetype i, Pass *pass);
    // The row after head `i` this pass would send next.
    static std::optional<MutationQueueSql::OpenHead> nextAfter(const QList<MutationQueueSql::OpenHead> &heads, qsizetype i,
                                                               const Pass *pass);
    // A change whose table is read before it goes (no server copy of it here, or an earlier send
    // of it went unanswered).
    static bool readsFirst(const PosMutationRecord &record);
    // The sweep and the tables with queued changes, after a pass.
    QCoro::Task<void> tidyAfterPass();
    // Wakes the running pass's wait for its next round (a send apart ended, or more was asked).
    void tellLanes();
    // Until tellLanes() (in the .cpp).
    struct LaneNews;
    // A send of `record` failed: how far the failure reaches (the change, its lane or the pass) is
    // decided here, by the kind of failure.
    QCoro::Task<void> settleFailure(PosMutationRecord record, std::exception_ptr failure, Pass *pass,
                                    std::unique_ptr<MutationInflightRegistry::Hold> *hold = nullptr);
    // The server refused it: the conflict rules, the row's new state and its marks.
    QCoro::Task<void> settleRefusal(PosMutationRecord record, std::exception_ptr failure, Pass *pass);
    // The fifth refusal, or one that is final: the row fails, and is told.
    QCoro::Task<void> failForGood(PosMutationRecord record, QString text, Pass *pass);
    // A send that went out without an answer and whose outcome stays unknown: never sent blind.
    // Undecided on the server's state: set aside for the cashier to check the table; not read:
    // kept pending with its basis, judged by the next send, and its lane waits for its table.
    QCoro::Task<void> settleUnanswered(PosMutationRecord record, std::exception_ptr failure, Pass *pass,
                                       std::unique_ptr<MutationInflightRegistry::Hold> *hold);
    // The change did not go out because its table could not be read: that lane waits for its next
    // read, told; the other lanes go on.
    void holdUnread(const PosMutationRecord &record, const std::exception_ptr &failure, Pass *pass);
    // Nothing more goes out in this pass (`serverSilent`: the server is out of reach).
    void endPass(Pass *pass, bool serverSilent);
    // The table did not read (`silent`: nothing at all was answered).
    void readFailed(const QString &table, bool silent, Pass *pass);
    // The server answered about the row's tables.
    void answered(const PosMutationRecord &record, Pass *pass);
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
    PosSyncLanes m_lanes;

    bool m_flushing = false;
    bool m_followUp = false; // a flush was asked for while a pass ran
    bool m_roundWanted = false; // the running pass's next round may send more
    std::coroutine_handle<> m_laneWaiter; // the running pass, waiting for LaneNews
    Pass *m_pass = nullptr;               // the running pass, while it walks its lanes
    bool m_started = false;
    bool m_lastReachable = true;
    bool m_foreground = true;
    bool m_stopped = false;
    // The last pass ended without an answer: the next answer of the server starts a pass.
    bool m_awaitingServer = false;
};

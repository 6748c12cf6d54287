#include "printing/queue/pos_print_queue_poller.h"

#include "background/pos_poll_lock.h"
#include "background/pos_poll_timer.h"
#include "core/pos_detached.h"
#include "core/pos_json_decode.h"
#include "core/pos_json_reader.h"
#include "data/pos_repositories.h"
#include "data/repositories/pos_kitchen_repository_impl.h"
#include "domain/usecases/pos_use_cases.h"
#include "l10n/pos_locale_controller.h"
#include "offline/pos_local_database.h"
#include "platform/pos_print_window_watch.h"
#include "printing/queue/pos_local_print_coordinator.h"
#include "printing/queue/pos_print_job_store.h"
#include "printing/queue/pos_print_station_coordinator.h"
#include "printing/receipt/pos_receipt_printer.h"
#include "printing/tickets/pos_kitchen_printer.h"
#include "services/pos_api.h"
#include "util/pos_signal_waiter.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QDebug>
#include <QPointer>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <memory>
#include <stdexcept>
#include <typeinfo>

#if defined(__GNUG__)
#include <cxxabi.h>
#endif

// What the poller talks to the server through, from the repositories given to start.
struct PosPrintQueuePoller::Bundle
{
    std::shared_ptr<const PosRepositories> repositories;
    std::shared_ptr<PosApi> api;
    std::shared_ptr<const PosUseCases> useCases;
    std::shared_ptr<PosKitchenRepositoryImpl> kitchen;
};

namespace {

const QString kQueueLogPrefix = QStringLiteral("PosPrintQueuePoller ");
const QString kQueueErrorPrefix = QStringLiteral("POLL_ERROR: ");
const QString kRecoveryLoadFailed = QStringLiteral("start-up could not read the recovery rows: ");

std::shared_ptr<PosPrintQueuePoller> &queuePollerInstance()
{
    static std::shared_ptr<PosPrintQueuePoller> poller;
    return poller;
}

QString queueErrorText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

// The class name as written in the code: GCC and Clang give the mangled name ("20PosPrintingException"),
// MSVC "class PosPrintingException".
QString queueErrorTypeName(const std::type_info &type)
{
#if defined(__GNUG__)
    int status = 0;
    const std::unique_ptr<char, void (*)(void *)> readable(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                            std::free);
    if (status == 0 && readable)
        return QString::fromLatin1(readable.get());
#endif
    QString name = QString::fromLatin1(type.name());
    for (const QLatin1String keyword : {QLatin1String("class "), QLatin1String("struct ")})
        if (name.startsWith(keyword))
            name.remove(0, keyword.size());
    return name;
}

// C++ keeps no stack of a thrown error; its type is what tells where it came from.
QString queueErrorOrigin(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return queueErrorTypeName(typeid(e));
    } catch (...) {
        return QStringLiteral("unknown");
    }
}

void queueLog(const QString &line)
{
    qDebug().noquote() << kQueueLogPrefix + line;
}

void queueLogFailure(const QString &what, const std::exception_ptr &error)
{
    qWarning().noquote() << kQueueLogPrefix + what + queueErrorText(error) + QLatin1Char('\n') + queueErrorOrigin(error);
}

} // namespace

// A job being printed, between the poll (or the recovery pass) that took it and the end of its
// print, which may be left to a print window.
struct PosPrintQueuePoller::JobInHand
{
    QPointer<PosPrintWindowWatch> watch;
    // Wakes the one waiting for the job: its window opened, or the job ended.
    QPointer<PosSignalWaiter> waiter;
    bool ended = false;
    // The queue went on without it.
    bool aside = false;
    // Recording the job's failure failed.
    std::exception_ptr error;
};

// Removes a job from the in-flight set however its handling ends.
class PosPrintQueuePoller::InFlightEntry
{
public:
    InFlightEntry(PosPrintQueuePoller *poller, QString id)
        : m_poller(poller)
        , m_id(std::move(id))
    {
        m_poller->m_inFlight.insert(m_id);
    }
    ~InFlightEntry()
    {
        if (m_poller)
            m_poller->m_inFlight.remove(m_id);
    }
    InFlightEntry(const InFlightEntry &) = delete;
    InFlightEntry &operator=(const InFlightEntry &) = delete;

private:
    QPointer<PosPrintQueuePoller> m_poller;
    QString m_id;
};

QCoro::Task<void> PosQueuedJobPrinter::printTickets(QList<Json> payloads, QPointer<PosPrintWindowWatch> window)
{
    return PosKitchenPrinter::printJobs(std::move(payloads), std::move(window));
}

QCoro::Task<void> PosQueuedJobPrinter::printReceipt(Json receipt, QPointer<PosPrintWindowWatch> window)
{
    // A queued receipt the cashier cancels in the dialog is done with, like a printed one.
    co_await PosReceiptPrinter::printReceipt(std::move(receipt), std::move(window));
}

PosPrintQueuePoller::PosPrintQueuePoller(QObject *parent)
    : PosPrintQueuePoller(Options(), parent)
{
}

PosPrintQueuePoller::PosPrintQueuePoller(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
    if (!m_options.printer)
        m_options.printer = std::make_shared<PosQueuedJobPrinter>();
    const auto makeTimer = [this](const std::function<std::unique_ptr<PosPollTimer>()> &make) {
        if (make)
            return make();
        return m_options.makeTimer ? m_options.makeTimer() : std::make_unique<PosPollTimer>();
    };
    m_timer = makeTimer({});
    m_recoveryTimer = makeTimer(m_options.makeRecoveryTimer);
    m_heartbeatTimer = makeTimer(m_options.makeHeartbeatTimer);
    connect(m_timer.get(), &PosPollTimer::timeout, this, &PosPrintQueuePoller::onTimer);
    connect(m_recoveryTimer.get(), &PosPollTimer::timeout, this, &PosPrintQueuePoller::onRecoveryTimer);
    connect(m_heartbeatTimer.get(), &PosPollTimer::timeout, this, &PosPrintQueuePoller::onHeartbeatTimer);
}

PosPrintQueuePoller::~PosPrintQueuePoller() = default;

PosPrintQueuePoller &PosPrintQueuePoller::instance()
{
    auto &poller = queuePollerInstance();
    if (!poller)
        poller = std::make_shared<PosPrintQueuePoller>();
    return *poller;
}

void PosPrintQueuePoller::setInstance(std::shared_ptr<PosPrintQueuePoller> poller)
{
    queuePollerInstance() = std::move(poller);
}

QDateTime PosPrintQueuePoller::now() const
{
    return m_options.clock ? m_options.clock() : QDateTime::currentDateTime();
}

PosPrintJobStore &PosPrintQueuePoller::store() const
{
    return m_options.store ? *m_options.store : PosPrintJobStore::instance();
}

PosLocalDatabase &PosPrintQueuePoller::database() const
{
    return store().database();
}

PosPrintStationCoordinator &PosPrintQueuePoller::stations() const
{
    return m_options.stations ? *m_options.stations : PosPrintStationCoordinator::instance();
}

PosPollLock &PosPrintQueuePoller::lock() const
{
    return m_options.lock ? *m_options.lock : PosPollLock::printQueue();
}

void PosPrintQueuePoller::start(std::shared_ptr<const PosRepositories> repositories, bool agentMode)
{
    m_agentMode = agentMode;
    if (!repositories || !repositories->api || !repositories->useCases)
        return;
    if (m_bundle && m_bundle->repositories == repositories && m_scheduled) {
        syncHeartbeat();
        return;
    }
    auto bundle = std::make_shared<Bundle>();
    bundle->repositories = repositories;
    bundle->api = repositories->api;
    bundle->useCases = repositories->useCases;
    bundle->kitchen = std::make_shared<PosKitchenRepositoryImpl>(repositories->api);
    stop(false);
    m_bundle = bundle;
    posRunDetached(startUp(bundle, m_run), kQueueErrorPrefix);
}

void PosPrintQueuePoller::stop(bool clearPersistedProcessing)
{
    ++m_run;
    m_scheduled = false;
    m_timer->stop();
    m_recoveryTimer->stop();
    syncHeartbeat();
    m_repeat = false;
    // The run's print windows close unprinted (a sign-out leaves none open for nobody), and the
    // next start-up need not wait for a person at one.
    const QList<QPointer<PosPrintWindowWatch>> windows = m_windows;
    for (const QPointer<PosPrintWindowWatch> &window : windows)
        if (window)
            window->withdraw();
    if (clearPersistedProcessing)
        m_inFlight.clear();
}

void PosPrintQueuePoller::syncHeartbeat()
{
    // Only a loop that runs says so: a start-up still waiting for the work of the run before it
    // leaves the printing to the print agent.
    if (!m_scheduled || m_agentMode) {
        m_heartbeatTimer->stop();
        return;
    }
    if (m_heartbeatTimer->isActive())
        return;
    stations().touchFullAppHeartbeat();
    m_heartbeatTimer->start(heartbeatInterval);
}

void PosPrintQueuePoller::onHeartbeatTimer()
{
    if (!m_scheduled || m_agentMode)
        return;
    stations().touchFullAppHeartbeat();
    m_heartbeatTimer->start(heartbeatInterval);
}

QCoro::Task<void> PosPrintQueuePoller::startUp(std::shared_ptr<const Bundle> bundle, quint64 run)
{
    QPointer<PosPrintQueuePoller> self(this);
    // A poll or a recovery job of the previous run may still be printing a job it holds in the
    // in-flight set; emptying the set under it would let this run's recovery print that job too.
    while (isBusy()) {
        {
            PosSignalWaiter waiter(this, &PosPrintQueuePoller::idle);
            co_await qCoro(&waiter, &PosSignalWaiter::fired);
        }
        if (!self)
            co_return;
    }
    if (run != m_run)
        co_return;
    m_inFlight.clear();
    // A new start prints again what it finds unacknowledged, as a restart of the program would.
    m_printedUnacked.clear();
    try {
        // Rows of another restaurant: its job ids say nothing about this restaurant's jobs.
        const bool otherRestaurant = co_await store().holdsOtherRestaurant();
        if (!self)
            co_return;
        if (otherRestaurant) {
            queueLog(QStringLiteral("the job rows belong to another restaurant: set aside"));
            co_await store().retireAll();
            if (!self)
                co_return;
            m_completed.clear();
        }
        const QSet<QString> completed = co_await store().loadCompleted();
        if (!self)
            co_return;
        m_completed.unite(completed);
        // The bound restaurant's own cursor, never one this process kept for another.
        m_lastId = co_await store().loadLastPollId();
        if (!self)
            co_return;
        if (otherRestaurant)
            co_await store().saveLastPollId(m_lastId);
    } catch (...) {
        // The polls still work without them: a job acknowledged before is known by its row.
        queueLogFailure(QStringLiteral("start-up could not read the job store: "), std::current_exception());
    }
    if (run != m_run)
        co_return;
    // The rows earlier runs left pending; what fails from now on waits for the next start-up.
    const QList<RecoveryRow> pending = co_await loadRecoveryRows();
    if (!self || run != m_run)
        co_return;

    // The queue first: a restart never waits for old failures before printing what is new.
    co_await onePoll();
    if (!self || run != m_run)
        co_return;
    armTimer();
    emit started();
    co_await runRecovery(bundle, pending, run);
}

QCoro::Task<void> PosPrintQueuePoller::runRecovery(std::shared_ptr<const Bundle> bundle, QList<RecoveryRow> rows,
                                                   quint64 run)
{
    QPointer<PosPrintQueuePoller> self(this);
    m_recovering = true;
    try {
        co_await recoveryPass(bundle, rows, run);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (self)
            qWarning().noquote() << kQueueErrorPrefix + queueErrorText(error);
    }
    if (!self)
        co_return;
    m_recovering = false;
    // The next pass 30 s after this one's end, however long its waits took.
    if (run == m_run && m_scheduled)
        m_recoveryTimer->start(recoveryInterval);
    emit recoveryFinished();
}

void PosPrintQueuePoller::onRecoveryTimer()
{
    if (!m_bundle || !m_scheduled)
        return;
    posRunDetached(timedRecovery(m_bundle, m_run), kQueueErrorPrefix);
}

QCoro::Task<void> PosPrintQueuePoller::timedRecovery(std::shared_ptr<const Bundle> bundle, quint64 run)
{
    QPointer<PosPrintQueuePoller> self(this);
    if (m_recovering)
        co_return;
    // An agent standing aside leaves the retries to the main window, as it leaves the polls.
    if (m_agentMode && stations().isFullAppActive()) {
        m_recoveryTimer->start(recoveryInterval);
        emit recoveryFinished();
        co_return;
    }
    m_recovering = true;
    const QList<RecoveryRow> pending = co_await loadRecoveryRows();
    if (!self)
        co_return;
    m_recovering = false;
    if (run != m_run)
        co_return;
    co_await runRecovery(bundle, pending, run);
}

void PosPrintQueuePoller::armTimer()
{
    m_scheduled = true;
    m_timer->start(interval);
    syncHeartbeat();
}

void PosPrintQueuePoller::onTimer()
{
    const quint64 run = m_run;
    QPointer<PosPrintQueuePoller> self(this);
    posRunDetached(
        [](QPointer<PosPrintQueuePoller> self, quint64 run) -> QCoro::Task<void> {
            if (!self)
                co_return;
            co_await self->onePoll();
            // A stop (or a new start-up) during the poll keeps the timer off.
            if (self && run == self->m_run && self->m_scheduled)
                self->m_timer->start(interval);
        }(self, run),
        kQueueErrorPrefix);
}

QCoro::Task<void> PosPrintQueuePoller::pollNow()
{
    QPointer<PosPrintQueuePoller> self(this);
    if (!m_bundle)
        co_return;
    if (m_polling) {
        m_repeat = true;
        co_return;
    }
    co_await onePoll();
    while (self && m_repeat) {
        m_repeat = false;
        // Turned away by the lock: the next try waits for its release, since on this one thread a
        // poll that tried again at once would spin and never let the holder finish.
        if (lock().isHeld()) {
            co_await lock().waitUntilFree();
            if (!self)
                co_return;
        }
        co_await onePoll();
    }
}

void PosPrintQueuePoller::noteWorkEnded()
{
    if (!isBusy())
        emit idle();
}

QCoro::Task<void> PosPrintQueuePoller::onePoll()
{
    if (!m_bundle)
        co_return;
    if (m_polling) {
        m_repeat = true;
        co_return;
    }
    QPointer<PosPrintQueuePoller> self(this);
    m_polling = true;
    try {
        co_await pollStep(m_bundle);
    } catch (...) {
        // pollStep logs its own failures; nothing may leave a poll.
        if (self)
            qWarning().noquote() << kQueueErrorPrefix + queueErrorText(std::current_exception());
    }
    if (!self)
        co_return;
    m_polling = false;
    emit pollFinished();
    noteWorkEnded();
}

QCoro::Task<void> PosPrintQueuePoller::pollStep(std::shared_ptr<const Bundle> bundle)
{
    QPointer<PosPrintQueuePoller> self(this);
    if (m_agentMode && stations().isFullAppActive())
        co_return;
    if (m_agentMode)
        stations().touchAgentHeartbeat();
    else
        stations().touchFullAppHeartbeat();
    try {
        if (m_agentMode) {
            // The main window may have moved the shared cursor while this agent stood aside.
            const qint64 saved = co_await store().loadLastPollId();
            if (!self)
                co_return;
            if (saved < m_lastId) {
                // It took the server's new numbering.
                co_await adoptSharedCursor(saved);
                if (!self)
                    co_return;
            }
            m_lastId = std::max(m_lastId, saved);
        }
        const std::function<QCoro::Task<void>()> body = [this, bundle]() { return pollBody(bundle); };
        const bool ran = co_await lock().runExclusive(body);
        if (self && !ran)
            m_repeat = true;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (!self)
            co_return;
        queueLogFailure(QStringLiteral("poll failed: "), error);
        qWarning().noquote() << kQueueErrorPrefix + queueErrorText(error);
    }
}

namespace {

std::optional<qint64> queueAnsweredLast(const Json &answer)
{
    const auto lastIt = answer.find("last_id");
    if (lastIt == answer.end() || lastIt->is_null())
        return std::nullopt;
    const std::optional<qint64> last = PosJson::wholeNumberValue(*lastIt);
    if (!last)
        throw std::runtime_error("\"last_id\" is not a number: " + lastIt->dump());
    return last;
}

} // namespace

QCoro::Task<void> PosPrintQueuePoller::adoptSharedCursor(qint64 saved)
{
    QPointer<PosPrintQueuePoller> self(this);
    // The ids this process completed are of the old numbering; the rows tell what is done in
    // the new one.
    const QSet<QString> completed = co_await store().loadCompleted();
    if (!self)
        co_return;
    m_completed = completed;
    m_printedUnacked.clear();
    m_lastId = saved;
}

QCoro::Task<void> PosPrintQueuePoller::followServerNumbering(qint64 serverLast)
{
    QPointer<PosPrintQueuePoller> self(this);
    // Taken before the cursor is read: rows the other process writes after that read are of the
    // numbering it took, and stay as they are.
    const qint64 mark = co_await store().loadWrittenMark();
    if (!self)
        co_return;
    const qint64 shared = co_await store().loadLastPollId();
    if (!self)
        co_return;
    if (shared <= serverLast) {
        // The other process took the new numbering while this one stood still (a frozen window):
        // taking it again would set aside the jobs it printed and print them twice.
        queueLog(QStringLiteral("the other process follows the server's numbering: cursor ") + QString::number(shared));
        co_await adoptSharedCursor(shared);
        co_return;
    }
    queueLog(QStringLiteral("the server's queue ends at ") + QString::number(serverLast)
             + QStringLiteral(", below the cursor ") + QString::number(shared)
             + QStringLiteral(": taking the server's numbering"));
    co_await store().retireUpTo(mark);
    if (!self)
        co_return;
    co_await store().saveLastPollId(0);
    if (!self)
        co_return;
    co_await adoptSharedCursor(0);
}

QCoro::Task<void> PosPrintQueuePoller::pollBody(std::shared_ptr<const Bundle> bundle)
{
    QPointer<PosPrintQueuePoller> self(this);
    Json answer = (co_await bundle->useCases->queries.pollPrintQueue.execute(m_lastId)).snapshot().snapshot();
    if (!self)
        co_return;
    std::optional<qint64> answeredLast = queueAnsweredLast(answer);
    if (answeredLast && *answeredLast < m_lastId) {
        // The server numbers its jobs afresh (restored, or started anew): asked from the old
        // cursor it would hand out nothing ever again. Its pending jobs are asked for from the
        // start, and the ids this terminal completed, of the old numbering, are set aside;
        // unless the other process did so already.
        co_await followServerNumbering(*answeredLast);
        if (!self)
            co_return;
        answer = (co_await bundle->useCases->queries.pollPrintQueue.execute(m_lastId)).snapshot().snapshot();
        if (!self)
            co_return;
        answeredLast = queueAnsweredLast(answer);
    }

    const auto jobsIt = answer.find("jobs");
    if (jobsIt != answer.end() && jobsIt->is_array()) {
        const Json jobs = *jobsIt;
        for (const Json &element : jobs) {
            co_await handleJob(bundle, element);
            if (!self)
                co_return;
        }
    }

    // Raised only now that every job of the answer was printed or recorded as failed: a poll that
    // ended early leaves the cursor where it was, so the server hands the rest out again.
    if (answeredLast && *answeredLast > m_lastId) {
        m_lastId = *answeredLast;
        co_await store().saveLastPollId(m_lastId);
    }
}

QCoro::Task<void> PosPrintQueuePoller::handleJob(std::shared_ptr<const Bundle> bundle, Json element)
{
    QPointer<PosPrintQueuePoller> self(this);
    if (!element.is_object()) {
        queueLog(QStringLiteral("skip job that is not an object"));
        co_return;
    }
    const auto idIt = element.find("id");
    if (idIt == element.end() || idIt->is_null())
        co_return;
    const std::optional<qint64> id = PosJson::wholeNumberValue(*idIt);
    if (!id || *id < 1) {
        // One unreadable job must not hold up the others behind it.
        queueLog(QStringLiteral("skip unreadable job ") + QString::fromStdString(element.dump()));
        co_return;
    }
    const QString jobId = PosJson::numberText(*id);

    if (m_completed.contains(jobId)) {
        queueLog(QStringLiteral("skip completed job ") + jobId);
        renewAcknowledgement(bundle, *id);
        co_return;
    }
    if (m_inFlight.contains(jobId)) {
        queueLog(QStringLiteral("skip in-flight job ") + jobId);
        co_return;
    }
    auto entry = std::make_unique<InFlightEntry>(this, jobId);

    // A missing kind is the empty text, not null: the row's column requires a value.
    const QString kind = PosJsonReader::tolerant(element).text("kind").value_or(QString::fromLatin1(""));
    Json payload = Json::object();
    const auto payloadIt = element.find("payload");
    if (payloadIt != element.end() && !payloadIt->is_null()) {
        if (!payloadIt->is_object()) {
            queueLog(QStringLiteral("job ") + jobId + QStringLiteral(" failed: its payload is not an object"));
            co_await recordFailure(bundle, *id, QString());
            co_return;
        }
        payload = *payloadIt;
    }

    const PosLocalDatabase::PrintJobTake take = co_await database().upsertPrintJob(jobId, kind, payload);
    if (!self)
        co_return;
    if (take == PosLocalDatabase::PrintJobTake::acknowledged) {
        // Printed and acknowledged by the other process of this terminal.
        m_completed.insert(jobId);
        queueLog(QStringLiteral("skip completed job ") + jobId);
        renewAcknowledgement(bundle, *id);
        co_return;
    }
    if (take == PosLocalDatabase::PrintJobTake::printingElsewhere) {
        // The other process took it and is printing it now; it acknowledges it, or records its
        // failure for the retries.
        queueLog(QStringLiteral("skip job printed by the other process ") + jobId);
        co_return;
    }
    co_await printBesideWindow(bundle, *id, kind, payload, std::move(entry), false);
}

QCoro::Task<void> PosPrintQueuePoller::printBesideWindow(std::shared_ptr<const Bundle> bundle, qint64 id, QString kind,
                                                         Json payload, std::unique_ptr<InFlightEntry> entry, bool recovery)
{
    QPointer<PosPrintQueuePoller> self(this);
    auto hand = std::make_shared<JobInHand>();
    hand->watch = new PosPrintWindowWatch(this);
    m_windows.append(hand->watch);
    PosSignalWaiter waiter(hand->watch.data(), &PosPrintWindowWatch::opened);
    hand->waiter = &waiter;
    posRunDetached(settleJob(std::move(bundle), id, kind, std::move(payload), std::move(entry), recovery, hand),
                   kQueueErrorPrefix);
    if (!hand->ended && !(hand->watch && hand->watch->hasOpened()))
        co_await qCoro(&waiter, &PosSignalWaiter::fired);
    if (!self)
        co_return;
    if (hand->ended) {
        if (hand->error)
            std::rethrow_exception(hand->error);
        co_return;
    }
    // A person at the window may take minutes, or never come: the kitchen tickets behind it go on.
    hand->aside = true;
    ++m_heldJobs;
    queueLog(QStringLiteral("job ") + PosJson::numberText(id) + QStringLiteral(" waits at its print window; the queue goes on"));
}

QCoro::Task<void> PosPrintQueuePoller::settleJob(std::shared_ptr<const Bundle> bundle, qint64 id, QString kind,
                                                 Json payload, std::unique_ptr<InFlightEntry> entry, bool recovery,
                                                 std::shared_ptr<JobInHand> hand)
{
    QPointer<PosPrintQueuePoller> self(this);
    std::exception_ptr failure;
    try {
        co_await printAndAcknowledge(bundle, id, kind, payload, hand->watch);
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        try {
            co_await settleOutcome(bundle, id, kind, payload, failure, recovery);
        } catch (...) {
            hand->error = std::current_exception();
        }
    }
    entry.reset();
    hand->ended = true;
    if (self) {
        m_windows.removeAll(hand->watch);
        if (hand->watch)
            hand->watch->deleteLater();
        if (hand->aside) {
            --m_heldJobs;
            // No poll waits for it any more: only the log can tell.
            if (hand->error)
                queueLogFailure(QStringLiteral("job ") + PosJson::numberText(id) + QStringLiteral(": recording its failure failed: "),
                                hand->error);
            noteWorkEnded();
        }
    }
    if (hand->waiter)
        emit hand->waiter->fired();
}

QCoro::Task<void> PosPrintQueuePoller::settleOutcome(std::shared_ptr<const Bundle> bundle, qint64 id, QString kind,
                                                     Json payload, std::exception_ptr failure, bool recovery)
{
    QPointer<PosPrintQueuePoller> self(this);
    const QString jobId = PosJson::numberText(id);
    if (!failure) {
        emit jobsChanged();
        co_return;
    }
    bool withdrawn = false;
    try {
        std::rethrow_exception(failure);
    } catch (const PosPrintWindowWithdrawn &) {
        withdrawn = true;
    } catch (...) {
    }
    if (withdrawn) {
        // Nothing printed and nobody cancelled it: the row is freed for the retries (the next
        // start-up, or the other process), and the server is told nothing.
        queueLog(QStringLiteral("job ") + jobId + QStringLiteral(": its print window was closed by a stop; it waits for a retry"));
        co_await database().markPrintJobFailed(jobId, queueErrorText(failure));
        if (self)
            emit jobsChanged();
        co_return;
    }
    queueLogFailure((recovery ? QStringLiteral("recovery job ") : QStringLiteral("job ")) + jobId + QStringLiteral(" failed: "),
                    failure);
    // Printed, only its acknowledgement failed: the retry acknowledges it.
    const bool printed = m_printedUnacked.contains(jobId);
    co_await recordFailure(bundle, id, queueErrorText(failure));
    if (!self)
        co_return;
    emit jobsChanged();
    // A retried ticket was told of at its first failure.
    if (!recovery && !printed && (kind == QLatin1String("kitchen") || kind == QLatin1String("void")))
        emit ticketFailed(PosUnprintedTicket::fromJob(jobId, kind, payload));
}

QCoro::Task<void> PosPrintQueuePoller::printAndAcknowledge(std::shared_ptr<const Bundle> bundle, qint64 id, QString kind,
                                                           Json payload, QPointer<PosPrintWindowWatch> window)
{
    QPointer<PosPrintQueuePoller> self(this);
    const QString jobId = PosJson::numberText(id);
    if (!m_printedUnacked.contains(jobId)) {
        co_await processJob(bundle, kind, payload, window);
        if (!self)
            co_return;
        m_printedUnacked.insert(jobId);
    }
    co_await bundle->kitchen->ackPrintJob(id);
    if (!self)
        co_return;
    m_printedUnacked.remove(jobId);
    m_completed.insert(jobId);
    co_await store().addCompleted(jobId);
}

QCoro::Task<void> PosPrintQueuePoller::recordFailure(std::shared_ptr<const Bundle> bundle, qint64 id, QString error)
{
    QPointer<PosPrintQueuePoller> self(this);
    // A job without a row (its payload unreadable) only goes to the server.
    if (!error.isNull()) {
        co_await database().markPrintJobFailed(PosJson::numberText(id), error);
        if (!self)
            co_return;
    }
    try {
        co_await bundle->api->kitchen->failPrintJob(id);
    } catch (...) {
        // The server learns of it at the next failure, or never; the row keeps it here.
    }
}

void PosPrintQueuePoller::renewAcknowledgement(std::shared_ptr<const Bundle> bundle, qint64 id)
{
    QPointer<PosPrintQueuePoller> self(this);
    posRunDetached(
        [](std::shared_ptr<const Bundle> bundle, qint64 id, QPointer<PosPrintQueuePoller> self) -> QCoro::Task<void> {
            try {
                co_await bundle->useCases->commands.ackPrintJob.execute(id);
                if (self)
                    co_await self->store().addCompleted(PosJson::numberText(id));
            } catch (...) {
            }
        }(std::move(bundle), id, self),
        kQueueErrorPrefix);
}

QCoro::Task<void> PosPrintQueuePoller::processJob(std::shared_ptr<const Bundle> bundle, QString kind, Json payload,
                                                  QPointer<PosPrintWindowWatch> window)
{
    QPointer<PosPrintQueuePoller> self(this);
    const std::shared_ptr<PosPrintJobPrinter> printer = m_options.printer;
    if (kind == QLatin1String("kitchen") || kind == QLatin1String("void")) {
        if (PosLocalPrintCoordinator::shouldSkipKitchenPoll(payload))
            co_return;
        // Recorded before printing, so that a job of the same content that comes meanwhile is
        // not printed beside it. A failed print forgets it again: the job's retries, now made
        // while the process runs, must print it, not take it for printed.
        QList<Json> tickets;
        tickets.append(payload);
        PosLocalPrintCoordinator::markKitchenPrinted(tickets);
        try {
            co_await printer->printTickets(tickets, window);
        } catch (...) {
            PosLocalPrintCoordinator::forgetKitchenPrinted(payload);
            throw;
        }
        co_return;
    }
    if (kind != QLatin1String("receipt"))
        co_return;

    // A number by the one rule of ids: 5.5 names no order, and never order 5.
    const std::optional<qint64> orderId = PosJsonReader::strict(payload).numericId("order_id");
    if (!orderId)
        co_return;
    const PosJsonReader r = PosJsonReader::tolerant(payload);
    QString lang;
    if (const std::optional<QString> given = r.text("receipt_lang"))
        lang = *given;
    else
        lang = PosLocales::code(PosLocaleController::instance().locale());
    const std::optional<QString> currency = r.string("settle_currency");
    const JsonSnapshot receipt =
        co_await bundle->useCases->queries.getReceipt.execute(*orderId, std::nullopt, lang, currency);
    if (!self)
        co_return;
    co_await printer->printReceipt(receipt.toJson(), window);
}

QCoro::Task<QList<PosPrintQueuePoller::RecoveryRow>> PosPrintQueuePoller::loadRecoveryRows()
{
    QList<QVariantMap> rows;
    try {
        rows = co_await store().loadPendingForRecovery();
    } catch (...) {
        queueLogFailure(kRecoveryLoadFailed, std::current_exception());
    }
    co_return toRecoveryRows(rows);
}

QList<PosPrintQueuePoller::RecoveryRow> PosPrintQueuePoller::toRecoveryRows(const QList<QVariantMap> &rows)
{
    QList<RecoveryRow> out;
    for (const QVariantMap &row : rows) {
        RecoveryRow r;
        r.jobId = row.value(QStringLiteral("job_id")).toString();
        const QVariant kind = row.value(QStringLiteral("kind"));
        r.kind = kind.isNull() ? QString::fromLatin1("") : kind.toString();
        const QVariant payload = row.value(QStringLiteral("payload"));
        if (!payload.isNull())
            r.payload = payload.toString();
        r.retries = row.value(QStringLiteral("retry_count")).toInt();
        r.createdAt = QDateTime::fromString(row.value(QStringLiteral("created_at")).toString(), Qt::ISODateWithMs);
        out.append(r);
    }
    return out;
}

QCoro::Task<void> PosPrintQueuePoller::recoveryPass(std::shared_ptr<const Bundle> bundle, QList<RecoveryRow> rows,
                                                    quint64 run)
{
    QPointer<PosPrintQueuePoller> self(this);
    for (const RecoveryRow &row : rows) {
        if (!self || run != m_run)
            co_return;
        co_await recoverRow(bundle, row, run);
    }
}

QCoro::Task<void> PosPrintQueuePoller::recoverRow(std::shared_ptr<const Bundle> bundle, RecoveryRow row, quint64 run)
{
    QPointer<PosPrintQueuePoller> self(this);
    const QString jobId = row.jobId;
    if (m_completed.contains(jobId) || row.retries >= recoveryRetryLimit)
        co_return;
    // Unreadable times count as new: the row is tried rather than lost.
    if (row.createdAt.isValid() && row.createdAt.msecsTo(now()) > std::chrono::milliseconds(recoveryMaxAge).count())
        co_return;

    if (row.retries > 0) {
        const std::chrono::seconds wait(qint64(1) << std::min(row.retries, 8));
        if (m_options.delay)
            co_await m_options.delay(wait);
        else
            co_await QCoro::sleepFor(wait);
        if (!self || run != m_run)
            co_return;
    }

    const std::optional<qint64> id = PosJson::parseInteger(jobId);
    if (!id)
        co_return;
    Json payload = Json::object();
    if (row.payload) {
        const Json decoded = PosJson::decode(*row.payload);
        if (decoded.is_discarded())
            co_return;
        if (decoded.is_object())
            payload = decoded;
    }
    if (m_completed.contains(jobId) || m_inFlight.contains(jobId))
        co_return;

    std::exception_ptr recordError;
    // The claim failed: told here, as a print's outcome is told where it is settled.
    bool claimFailed = false;
    {
        // Counted as busy until the job has left the in-flight set again, or its print window
        // has opened (the job is then counted apart).
        ++m_recoveryJobs;
        auto entry = std::make_unique<InFlightEntry>(this, jobId);
        std::exception_ptr failure;
        bool claimed = false;
        try {
            // Not while the other process prints it (nor once it is acknowledged).
            claimed = co_await database().claimPrintJob(jobId);
        } catch (...) {
            failure = std::current_exception();
            claimFailed = true;
        }
        if (self && claimed) {
            try {
                co_await printBesideWindow(bundle, *id, row.kind, payload, std::move(entry), true);
            } catch (...) {
                recordError = std::current_exception();
            }
        }
        if (self && failure) {
            queueLogFailure(QStringLiteral("recovery job ") + jobId + QStringLiteral(" failed: "), failure);
            try {
                co_await recordFailure(bundle, *id, queueErrorText(failure));
            } catch (...) {
                recordError = std::current_exception();
            }
        }
    }
    if (!self)
        co_return;
    --m_recoveryJobs;
    noteWorkEnded();
    if (claimFailed)
        emit jobsChanged();
    // A failure that could not be recorded ends the pass.
    if (recordError)
        std::rethrow_exception(recordError);
}

#include "moc_pos_print_queue_poller.cpp"

#include "print_queue_fixture.h"

#include "core/pos_json_reader.h"
#include "data/cache/pos_cache_disk_store.h"
#include "support/async_test.h"

#include <QCoroSignal>
#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

QCoro::Task<void> RecordingJobPrinter::printTickets(QList<Json> payloads, QPointer<PosPrintWindowWatch>)
{
    // Tickets go one after another, so a failing one ends the loop and those after it are not even
    // recorded as attempts.
    for (const Json &p : payloads)
        co_await record(QStringLiteral("ticket"), PosJsonReader::tolerant(p).text("marker", QString()), p);
}

QCoro::Task<void> RecordingJobPrinter::printReceipt(Json receipt, QPointer<PosPrintWindowWatch>)
{
    const Json *order = PosJsonReader::tolerant(receipt).object("order");
    const QString id = order ? PosJsonReader::tolerant(*order).text("id", QString()) : QString();
    co_await record(QStringLiteral("receipt"), QStringLiteral("order:") + id, receipt);
}

QCoro::Task<void> RecordingJobPrinter::record(QString what, QString marker, Json json)
{
    // Noted and announced before the hold and the failure check, so a test also sees prints that
    // hang or fail.
    attempts << marker;
    emit printStarted(marker);
    // A release() sent before this wait begins is lost, for instance one made directly from a slot
    // on printStarted.
    if (hold)
        co_await qCoro(this, &RecordingJobPrinter::released);
    // Looked up after the hold, so a test can still decide the outcome of a print it is holding.
    if (failing.contains(marker))
        throw std::runtime_error("paper out");
    prints.append({what, marker, json});
}

QStringList RecordingJobPrinter::markers() const
{
    QStringList out;
    for (const Print &p : prints)
        out << p.marker;
    return out;
}

PrintQueueFixture::PrintQueueFixture()
    : printer(std::make_shared<RecordingJobPrinter>())
{
    repositories = newRepositories();
    stations = std::make_unique<PosPrintStationCoordinator>(heartbeatDir.path(), [this] { return now; });
    jobStore = std::make_unique<PosPrintJobStore>(db());
    poller = newPoller(PollerParts{}, &timers);
    timer = timers.poll;
}

PrintQueueFixture::~PrintQueueFixture()
{
    // Left to the implicit order, m_stores and the delay gate would be destroyed before the
    // poller, which still points to them.
    poller.reset();
    repositories.reset();
}

std::shared_ptr<const PosRepositories> PrintQueueFixture::newRepositories()
{
    // The fixed file name means that bundles made by one fixture share their disk copies, while
    // another fixture has its own folder.
    PosGlobalCache::Options o;
    o.store = std::make_shared<PosCacheDiskStore>(heartbeatDir.filePath(QStringLiteral("velmora_pos_cache.ini")));
    return PosRepositoriesFactory::load(api, o);
}

std::unique_ptr<PosPrintQueuePoller> PrintQueueFixture::newPoller(PosLocalDatabase *database, ManualPollTimer **timerOut,
                                                                  bool realPrinters)
{
    PollerTimers made;
    auto p = newPoller(PollerParts{database, realPrinters, nullptr, nullptr}, &made);
    if (timerOut)
        *timerOut = made.poll;
    return p;
}

std::unique_ptr<PosPrintQueuePoller> PrintQueueFixture::newPoller(const PollerParts &parts, PollerTimers *timers)
{
    PosPrintQueuePoller::Options o;
    // The options take a plain pointer, so a store made for another connection is kept in m_stores
    // until the fixture goes.
    if (parts.db) {
        m_stores.push_back(std::make_unique<PosPrintJobStore>(*parts.db));
        o.store = m_stores.back().get();
    } else {
        o.store = jobStore.get();
    }
    o.stations = stations.get();
    o.lock = parts.lock ? parts.lock : &lock;
    // With real printers the option stays unset and a printer given in parts is ignored.
    if (!parts.realPrinters)
        o.printer = parts.printer ? parts.printer : printer;
    // Makes one factory per timer; slot says which field of PollerTimers gets the pointer. The
    // poller owns the timer, so that pointer is valid only as long as the poller.
    const auto manual = [timers](ManualPollTimer *PollerTimers::*slot) {
        return [timers, slot]() -> std::unique_ptr<PosPollTimer> {
            auto t = std::make_unique<ManualPollTimer>();
            if (timers)
                timers->*slot = t.get();
            return t;
        };
    };
    o.makeTimer = manual(&PollerTimers::poll);
    o.makeRecoveryTimer = manual(&PollerTimers::recovery);
    o.makeHeartbeatTimer = manual(&PollerTimers::heartbeat);
    o.clock = [this] { return now; };
    // Records the wait and ends at once, so no real time passes, unless holdDelays keeps it at the
    // gate.
    o.delay = [this](std::chrono::milliseconds wait) -> QCoro::Task<void> {
        delays << wait;
        if (holdDelays)
            co_await qCoro(&m_delayGate, &TestGate::opened);
    };
    return std::make_unique<PosPrintQueuePoller>(o);
}

// Kitchen fingerprints last as long as the process: every ticket of every test differs.
qint64 PrintQueueFixture::s_lineId = 0;

Json PrintQueueFixture::ticketPayload(const QString &marker, Json extra)
{
    Json payload{{"marker", marker.toStdString()},
                 {"station", "kitchen"},
                 {"station_label", "Kitchen"},
                 {"table_label", "3"},
                 {"ordered_at", "2025-03-08T11:59:00"},
                 {"lines", Json::array({Json{{"id", ++s_lineId}, {"qty", 1}, {"name", marker.toStdString()}}})}};
    // Applied last, so extra can replace a default. Passing its own "lines" also replaces the
    // unique line id, and two such tickets may then share a fingerprint.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        payload[it.key()] = it.value();
    return payload;
}

qint64 PrintQueueFixture::queueTicket(const QString &kind, const QString &marker, Json extra)
{
    return restaurant.queuePrintJob(kind, ticketPayload(marker, std::move(extra)));
}

qint64 PrintQueueFixture::openOrder()
{
    return DataFixture::openOrder(3, {{101, 1.0}});
}

void PrintQueueFixture::startAndWait(bool agentMode, bool waitForRecovery)
{
    startAndWait(*poller, agentMode, waitForRecovery);
}

void PrintQueueFixture::startAndWait(PosPrintQueuePoller &p, bool agentMode, bool waitForRecovery)
{
    // The spies exist before start() because a signal may come during the call; wait() alone would
    // miss it, hence the count check first.
    QSignalSpy started(&p, &PosPrintQueuePoller::started);
    QSignalSpy recovered(&p, &PosPrintQueuePoller::recoveryFinished);
    p.start(repositories, agentMode);
    QVERIFY(started.count() > 0 || started.wait(10000));
    if (waitForRecovery)
        QVERIFY(recovered.count() > 0 || recovered.wait(10000));
}

void PrintQueueFixture::timedPoll()
{
    QSignalSpy finished(poller.get(), &PosPrintQueuePoller::pollFinished);
    QVERIFY(timer->isActive());
    timer->fire();
    QVERIFY(finished.count() > 0 || finished.wait(10000));
}

void PrintQueueFixture::pollNow()
{
    runTask(poller->pollNow());
}

QStringList PrintQueueFixture::pollQueries() const
{
    QStringList out;
    for (const standin::Request &r : server.requestsTo(QStringLiteral("GET"), pollPath)) {
        QStringList parts;
        // The language is left out, so a query of a=1 and lang=en is listed as "a=1".
        for (const auto &[key, value] : r.query)
            if (key != QLatin1String("lang"))
                parts << key + QLatin1Char('=') + value;
        out << parts.join(QLatin1Char('&'));
    }
    return out;
}

QString PrintQueueFixture::rowStatus(qint64 jobId)
{
    SqlInspector sql(temp.path());
    return sql.value(QStringLiteral("SELECT status FROM print_job_recovery WHERE job_id = ?"), {QString::number(jobId)})
        .toString();
}

// A missing row also reads as 0, like a job never retried; rowStatus tells the two apart.
int PrintQueueFixture::rowRetries(qint64 jobId)
{
    SqlInspector sql(temp.path());
    return sql.value(QStringLiteral("SELECT retry_count FROM print_job_recovery WHERE job_id = ?"), {QString::number(jobId)})
        .toInt();
}

#include "moc_print_queue_fixture.cpp"

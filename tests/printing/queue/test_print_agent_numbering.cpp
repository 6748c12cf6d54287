// The main window and the print agent as two processes over one application-data folder while
// the server numbers its print jobs afresh (a restored server that hands out every job above the
// cursor), with the tickets printed through a private CUPS. One process stands still with its old
// cursor in memory while the other takes the new numbering and prints the new jobs: the main
// window (this process's poller, its heartbeat gone stale), or the agent (a helper process,
// stopped with its poll under way). When it comes back it prints none of those tickets again,
// and the ticket that comes next prints once.
#include "agent_world.h"
#include "background/pos_poll_lock.h"
#include "data/cache/pos_cache_disk_store.h"
#include "data/pos_repositories.h"
#include "offline/pos_local_database.h"
#include "offline/pos_offline_context.h"
#include "platform/pos_preferences.h"
#include "platform/pos_secure_store.h"
#include "printing/output/pos_printer_cache.h"
#include "printing/print_cups_support.h"
#include "printing/queue/pos_print_job_store.h"
#include "printing/queue/pos_print_queue_poller.h"
#include "services/pos_api.h"
#include "support/async_test.h"
#include "support/manual_poll_timer.h"
#include "support/memory_secure_store.h"
#include "support/test_registry.h"
#include "../../offline/offline_test_support.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <csignal>

namespace {

constexpr int kSpoolWaitMs = 30000;
const QString kPollPath = QStringLiteral("/api/v1/pos/print-queue/poll");

// The main window's print loop in this process, over the world's preferences, database file and
// heartbeat folder, with the signed-in owner's token; its timers are fired by the test, its
// tickets go to the installed printers.
struct MainWindowLoop
{
    MainWindowLoop(AgentWorld &w, const QString &token)
        : prefs(QDir(w.folder).filePath(QStringLiteral("velmora_pos.ini")))
        , db(w.databasePath())
        , stations(w.folder)
        , store(db)
    {
        db.setPreferences(&prefs);
        auto client = PosApiClient::create(w.server.origin());
        runTask(client->saveToken(token));
        PosApi::Options apiOptions;
        apiOptions.offline = PosOfflineContext::over(db);
        api = PosApi::create(client, apiOptions);
        PosGlobalCache::Options cacheOptions;
        cacheOptions.store = std::make_shared<PosCacheDiskStore>(cacheDir.filePath(QStringLiteral("velmora_pos_cache.ini")));
        repositories = PosRepositoriesFactory::load(api, cacheOptions);

        PosPrintQueuePoller::Options o;
        o.store = &store;
        o.stations = &stations;
        o.lock = &lock;
        const auto manual = [](ManualPollTimer **slot) {
            return [slot]() -> std::unique_ptr<PosPollTimer> {
                auto t = std::make_unique<ManualPollTimer>();
                *slot = t.get();
                return t;
            };
        };
        o.makeTimer = manual(&pollTimer);
        o.makeRecoveryTimer = manual(&recoveryTimer);
        o.makeHeartbeatTimer = manual(&heartbeatTimer);
        poller = std::make_unique<PosPrintQueuePoller>(o);
    }
    ~MainWindowLoop()
    {
        poller.reset();
        repositories.reset();
        api.reset();
    }

    void start()
    {
        QSignalSpy started(poller.get(), &PosPrintQueuePoller::started);
        poller->start(repositories);
        QVERIFY(started.wait(kSpoolWaitMs));
    }
    // Its heartbeat written afresh, then one timed poll.
    void resumeAndPoll()
    {
        QVERIFY(heartbeatTimer->fire());
        QSignalSpy finished(poller.get(), &PosPrintQueuePoller::pollFinished);
        QVERIFY(pollTimer->fire());
        QVERIFY(finished.wait(kSpoolWaitMs));
    }

    QTemporaryDir cacheDir;
    PosPreferences prefs;
    PosLocalDatabase db;
    PosPrintStationCoordinator stations;
    PosPrintJobStore store;
    PosPollLock lock{QStringLiteral("print_queue")};
    ManualPollTimer *pollTimer = nullptr;
    ManualPollTimer *recoveryTimer = nullptr;
    ManualPollTimer *heartbeatTimer = nullptr;
    std::shared_ptr<PosApi> api;
    std::shared_ptr<const PosRepositories> repositories;
    std::unique_ptr<PosPrintQueuePoller> poller;
};

} // namespace

class TestPrintAgentNumbering : public QObject
{
    Q_OBJECT

    std::unique_ptr<AgentWorld> w;
    std::unique_ptr<PrivateCups> m_cups;
    RawPrinterListener *m_kitchen = nullptr;
    int m_line = 7000;

    qint64 queueTicket(const QString &marker)
    {
        return w->restaurant.queuePrintJob(
            QStringLiteral("kitchen"),
            Json{{"station", "kitchen"},
                 {"station_label", "Kitchen"},
                 {"printer_name", "Kitchen_Printer"},
                 {"table_label", "5"},
                 {"ordered_at", "2025-03-08T21:07:00"},
                 {"lines", Json::array({Json{{"id", ++m_line}, {"qty", 1}, {"name", marker.toStdString()}}})}});
    }

    // Prints per marker, from every document the kitchen queue received, once CUPS has sent all
    // it took.
    QHash<QString, int> printed() const
    {
        const bool drained = QTest::qWaitFor(
            [this] {
                int completed = 0;
                for (const PrivateCups::Job &job : m_cups->jobs()) {
                    if (job.state < 7) // pending, held or processing
                        return false;
                    completed += job.state == 9 ? 1 : 0;
                }
                return m_kitchen->documents().size() >= completed;
            },
            kSpoolWaitMs);
        if (!drained)
            qWarning("CUPS did not deliver what it had");
        static const QRegularExpression marker(QStringLiteral("\\b(?:OLD|NEW)-\\d\\b"));
        QHash<QString, int> out;
        for (const QByteArray &doc : m_kitchen->documents()) {
            const QRegularExpressionMatch m = marker.match(PdfProbe::normalized(PdfProbe::text(doc)));
            ++out[m.hasMatch() ? m.captured() : QStringLiteral("none")];
        }
        return out;
    }

    qint64 sharedCursor() const
    {
        return PosPreferences(QDir(w->folder).filePath(QStringLiteral("velmora_pos.ini")))
            .getInt(PosLocalDatabase::lastPollIdKey)
            .value_or(-1);
    }

    QString rowStatus(qint64 jobId) const
    {
        if (!QFile::exists(w->databasePath()))
            return QString();
        SqlInspector sql(w->databasePath());
        return sql.value(QStringLiteral("SELECT status FROM print_job_recovery WHERE job_id = ?"), {QString::number(jobId)})
            .toString();
    }

private slots:
    void initTestCase()
    {
        if (const QString missing = readyForCupsPrinting(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
    }

    void init()
    {
        // What the bundle reads of the signed-in user, without a desktop session's keychain.
        PosSecureStore::setInstance(std::make_shared<MemorySecureStore>());
        w = std::make_unique<AgentWorld>();
        m_cups = std::make_unique<PrivateCups>();
        const QString failure = m_cups->start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_kitchen = m_cups->addRawQueue(QStringLiteral("Kitchen_Printer"));
        QVERIFY2(m_kitchen && m_cups->setDefault(QStringLiteral("Kitchen_Printer")), qPrintable(m_cups->lastError()));
        PosPrinterCache::clear();
    }

    void cleanup()
    {
        m_cups.reset();
        w.reset();
        PosPrinterCache::clear();
        PosSecureStore::setInstance(nullptr);
    }

    void aTicketPrintsOnceWhenTheServerNumbersAfresh_data()
    {
        QTest::addColumn<bool>("mainWindowFrozen");
        QTest::newRow("main window frozen, the agent takes the numbering") << true;
        QTest::newRow("agent stopped mid-poll, the main window takes it") << false;
    }
    void aTicketPrintsOnceWhenTheServerNumbersAfresh()
    {
        QFETCH(bool, mainWindowFrozen);
        w->restaurant.setPrintQueueCursorMode(true);
        const QString token = w->signIn();
        MainWindowLoop mainWindow(*w, token);

        // The old numbering, printed by the main window; the agent comes up beside it.
        for (int n = 1; n <= 3; ++n)
            queueTicket(QStringLiteral("OLD-%1").arg(n));
        mainWindow.start();
        QTRY_COMPARE_WITH_TIMEOUT(sharedCursor(), 3, kSpoolWaitMs);
        const qint64 agent = w->startAgent(token);
        QVERIFY(agent > 0);

        w->restaurant.restartPrintNumbering();
        QCOMPARE(queueTicket(QStringLiteral("NEW-1")), 1);
        QCOMPARE(queueTicket(QStringLiteral("NEW-2")), 2);
        const auto newJobsDone = [this] {
            return rowStatus(1) == QLatin1String("acked") && rowStatus(2) == QLatin1String("acked") && sharedCursor() == 2;
        };
        if (mainWindowFrozen) {
            // Its heartbeat goes stale: the agent takes the new numbering and prints.
            w->mainWindowHeartbeat(false);
            QTRY_VERIFY2_WITH_TIMEOUT(newJobsDone(), qPrintable(w->diagnosis()), kSpoolWaitMs);
            mainWindow.resumeAndPoll();
        } else {
            // The agent polls while the main window is away, and stops before the answer comes.
            QSignalSpy held(&w->server, &standin::Server::requestHeld);
            w->server.setFault(QStringLiteral("GET"), kPollPath, standin::Response::held(), 1);
            w->mainWindowHeartbeat(false);
            QVERIFY2(held.wait(kSpoolWaitMs), qPrintable(w->diagnosis()));
            QCOMPARE(::kill(pid_t(agent), SIGSTOP), 0);
            mainWindow.resumeAndPoll();
            QVERIFY(newJobsDone());
            // The main window goes away again; the agent goes on with its poll.
            w->mainWindowHeartbeat(false);
            w->server.clearRequests();
            QCOMPARE(::kill(pid_t(agent), SIGCONT), 0);
            w->server.releaseHeld();
            // Two polls after the one it was stopped in: that one has ended. It asked on from the
            // shared cursor, not from the start.
            QTRY_VERIFY2_WITH_TIMEOUT(w->pollsWith(token) >= 2, qPrintable(w->diagnosis()), kSpoolWaitMs);
            for (const standin::Request &poll : w->server.requestsTo(QStringLiteral("GET"), kPollPath))
                QVERIFY(!poll.queryValue(QStringLiteral("since_id")).isEmpty());
        }
        QCOMPARE(rowStatus(1), QStringLiteral("acked"));
        QCOMPARE(rowStatus(2), QStringLiteral("acked"));
        QCOMPARE(sharedCursor(), 2);

        // The next job: the main window prints it, or the agent while the main window is away.
        QCOMPARE(queueTicket(QStringLiteral("NEW-3")), 3);
        if (mainWindowFrozen)
            mainWindow.resumeAndPoll();
        QTRY_VERIFY2_WITH_TIMEOUT(rowStatus(3) == QLatin1String("acked") && sharedCursor() == 3, qPrintable(w->diagnosis()),
                                  kSpoolWaitMs);
        if (mainWindowFrozen)
            mainWindow.resumeAndPoll();

        const QHash<QString, int> prints = printed();
        for (const QString &marker : {QStringLiteral("OLD-1"), QStringLiteral("OLD-2"), QStringLiteral("OLD-3"),
                                      QStringLiteral("NEW-1"), QStringLiteral("NEW-2"), QStringLiteral("NEW-3")})
            QVERIFY2(prints.value(marker) == 1, qPrintable(marker + QStringLiteral(" printed %1 times").arg(prints.value(marker))));
        QCOMPARE(m_kitchen->documents().size(), 6);
    }
};

POS_TEST(TestPrintAgentNumbering)

#include "test_print_agent_numbering.moc"

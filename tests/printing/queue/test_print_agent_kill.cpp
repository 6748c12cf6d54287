// The print agent killed while it prints: about a hundred kitchen, void and receipt jobs queued
// on the stand-in, the agent helper printing them through a private CUPS, killed with SIGKILL some
// thirty times at random moments (a third of them just after a document reached a queue) and
// started again each time. At the end every job is acknowledged and printed at least once; a job
// prints again only after a kill that found it printed but not yet acknowledged (spooling and
// acknowledging cannot be one step), so it prints at most twice unless two kills hit that window;
// extra prints are at most the kills, and no job whose recovery row was "acked" at a kill prints
// after it. POS_AGENT_KILL_SEED picks another run of random moments.
#include "agent_world.h"
#include "printing/pdf_probe.h"
#include "printing/print_cups_support.h"
#include "support/test_registry.h"
#include "../../offline/offline_test_support.h"

#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include <csignal>

namespace {

constexpr int kKillTarget = 30;
constexpr int kKitchenJobs = 86;
constexpr int kReceiptTables = 14;
constexpr int kKillDrainWaitMs = 30000;
constexpr quint32 kKillSeed = 20261215;

quint32 agentKillSeed()
{
    bool ok = false;
    const quint32 seed = qEnvironmentVariable("POS_AGENT_KILL_SEED").toUInt(&ok);
    return ok ? seed : kKillSeed;
}

// CUPS job states from "processing" on.
constexpr int kCupsJobProcessing = 5;
constexpr int kCupsJobCompleted = 9;

} // namespace

class TestPrintAgentKill : public QObject
{
    Q_OBJECT

    std::unique_ptr<AgentWorld> w;
    std::unique_ptr<PrivateCups> m_cups;
    QList<RawPrinterListener *> m_queues;
    // Job id -> the marker its document carries.
    QHash<qint64, QString> m_markers;
    // Prints per marker, read from the documents the queues received so far.
    QHash<QString, int> m_printed;
    QHash<RawPrinterListener *, int> m_read;

    int documentCount() const
    {
        int n = 0;
        for (const RawPrinterListener *q : m_queues)
            n += int(q->documents().size());
        return n;
    }

    // Reads the markers of the documents that arrived since the last call.
    void readNewDocuments()
    {
        static const QRegularExpression marker(QStringLiteral("\\b[KVR]M-\\d+\\b"));
        for (RawPrinterListener *q : m_queues) {
            const QList<QByteArray> docs = q->documents();
            for (int i = m_read.value(q); i < docs.size(); ++i) {
                const QString text = PdfProbe::normalized(PdfProbe::text(docs.at(i)));
                auto it = marker.globalMatch(text);
                QSet<QString> seen;
                while (it.hasNext())
                    seen.insert(it.next().captured());
                QVERIFY2(seen.size() == 1, qPrintable(QStringLiteral("a document without one marker: ") + text));
                ++m_printed[*seen.begin()];
            }
            m_read[q] = int(docs.size());
        }
    }

    // Waits until no job is being sent and every completed job has reached its queue.
    bool drained() const
    {
        return QTest::qWaitFor(
            [this] {
                int completed = 0;
                for (const PrivateCups::Job &job : m_cups->jobs()) {
                    if (job.state == kCupsJobProcessing)
                        return false;
                    completed += job.state == kCupsJobCompleted ? 1 : 0;
                }
                return documentCount() >= completed;
            },
            kKillDrainWaitMs);
    }

    int ackedOnServer() const
    {
        int n = 0;
        for (auto it = m_markers.cbegin(); it != m_markers.cend(); ++it)
            n += w->restaurant.printJobStatus(it.key()) == QLatin1String("acked") ? 1 : 0;
        return n;
    }

    // The jobs whose recovery row is "acked", as the database file holds them now.
    QSet<qint64> ackedRows() const
    {
        QSet<qint64> ids;
        if (!QFile::exists(w->databasePath()))
            return ids;
        SqlInspector sql(w->databasePath());
        for (const QVariantList &row : sql.rows(QStringLiteral("SELECT job_id FROM print_job_recovery WHERE status = 'acked'")))
            ids.insert(row.value(0).toLongLong());
        return ids;
    }

    // Kitchen and void tickets with a marker each, and receipts of orders whose note is the
    // marker, in a shuffled order.
    void queueJobs(QRandomGenerator &random)
    {
        Json layout = w->restaurant.settings()["receipt_layout"];
        layout["print_method"] = "direct";
        w->restaurant.updateSettings(Json{{"pos_receipt_layout", layout}});
        standin::Caller owner;
        owner.userId = 1;

        QStringList kinds;
        for (int i = 0; i < kKitchenJobs; ++i)
            kinds << (i % 3 == 2 ? QStringLiteral("void") : QStringLiteral("kitchen"));
        for (int t = 1; t <= kReceiptTables; ++t)
            kinds << QStringLiteral("receipt");
        for (int i = int(kinds.size()) - 1; i > 0; --i)
            kinds.swapItemsAt(i, random.bounded(i + 1));

        int table = 0;
        for (int n = 0; n < kinds.size(); ++n) {
            const QString &kind = kinds.at(n);
            qint64 id = 0;
            QString marker;
            if (kind == QLatin1String("receipt")) {
                ++table;
                marker = QStringLiteral("RM-%1").arg(n);
                const Json order = w->restaurant.addItems(table, {{101, 1.0, std::nullopt}}, std::nullopt, owner);
                w->restaurant.updateOrder(table, std::nullopt, marker, std::nullopt);
                id = w->restaurant.queuePrintJob(kind, Json{{"order_id", order["order"]["id"]}, {"receipt_lang", "en"}});
            } else {
                marker = QStringLiteral("%1M-%2").arg(kind == QLatin1String("void") ? QLatin1Char('V') : QLatin1Char('K')).arg(n);
                id = w->restaurant.queuePrintJob(
                    kind, Json{{"station", "kitchen"},
                               {"station_label", "Kitchen"},
                               {"printer_name", "Kitchen_Printer"},
                               {"table_label", "5"},
                               {"ordered_at", "2025-03-08T21:07:00"},
                               {"is_cancel", kind == QLatin1String("void")},
                               {"lines", Json::array({Json{{"id", 5000 + n}, {"qty", 1}, {"name", marker.toStdString()}}})}});
            }
            m_markers.insert(id, marker);
        }
    }

private slots:
    void initTestCase()
    {
        if (const QString missing = missingCupsPrintingTools(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
    }

    void killedAgentsPrintEveryJobAtMostTwice()
    {
        w = std::make_unique<AgentWorld>();
        m_cups = std::make_unique<PrivateCups>();
        const QString failure = m_cups->start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        RawPrinterListener *kitchen = m_cups->addRawQueue(QStringLiteral("Kitchen_Printer"));
        RawPrinterListener *receipts = m_cups->addRawQueue(QStringLiteral("Receipt_Printer"));
        QVERIFY2(kitchen && receipts && m_cups->setDefault(QStringLiteral("Receipt_Printer")), qPrintable(m_cups->lastError()));
        m_queues = {kitchen, receipts};

        const quint32 seed = agentKillSeed();
        qInfo("seed %u", seed);
        QRandomGenerator random(seed);
        queueJobs(random);
        const QString token = w->signIn();

        // Per kill: the jobs acknowledged in the database and how often each marker had printed.
        struct KillPoint
        {
            QSet<qint64> acked;
            QHash<QString, int> printed;
        };
        QList<KillPoint> kills;
        QVERIFY(w->startAgent(token) > 0);
        int ackedAtStart = 0;
        while (kills.size() < kKillTarget && ackedOnServer() < m_markers.size()) {
            // Each life of the agent acknowledges at least one job, so the queue moves on.
            // A scheduler ended from outside (a `pkill -f velmora-pos` matches its folder) leaves
            // every print failing: said first, since the agent's log then only says why it fails.
            QVERIFY2(QTest::qWaitFor([&] { return ackedOnServer() > ackedAtStart || ackedOnServer() == m_markers.size(); },
                                     kKillDrainWaitMs),
                     qPrintable(QStringLiteral("the agent acknowledged nothing; the test's CUPS scheduler %1; ")
                                    .arg(m_cups->isRunning() ? QStringLiteral("runs") : QStringLiteral("has ended"))
                                + w->diagnosis()));
            if (ackedOnServer() == m_markers.size())
                break;
            if (kills.size() % 3 == 0) {
                // Just after a document reached a queue.
                const int before = documentCount();
                (void)QTest::qWaitFor([&] { return documentCount() > before; }, kKillDrainWaitMs);
            } else {
                QTest::qWait(int(random.bounded(120)));
            }
            // One agent prints, never two.
            const QList<qint64> alive = w->runningAgents();
            QVERIFY2(alive.size() == 1, qPrintable(QStringLiteral("%1 agents run").arg(alive.size())));
            const qint64 pid = alive.first();
            QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
            QVERIFY(QTest::qWaitFor([pid] { return !agentProcessAlive(pid); }, kKillDrainWaitMs));
            QVERIFY2(drained(), "CUPS did not deliver what it had");
            readNewDocuments();
            kills.append({ackedRows(), m_printed});
            ackedAtStart = ackedOnServer();
            QVERIFY(w->startAgent(token) > 0);
        }

        QVERIFY2(QTest::qWaitFor([&] { return ackedOnServer() == m_markers.size(); }, 4 * kKillDrainWaitMs),
                 qPrintable(QStringLiteral("%1 of %2 jobs acknowledged").arg(ackedOnServer()).arg(m_markers.size())));
        QVERIFY(drained());
        readNewDocuments();
        qInfo("%d kills, %d documents for %d jobs", int(kills.size()), documentCount(), int(m_markers.size()));

        int extra = 0;
        for (auto it = m_markers.cbegin(); it != m_markers.cend(); ++it) {
            const int prints = m_printed.value(it.value());
            QVERIFY2(prints >= 1, qPrintable(it.value() + QStringLiteral(" never printed")));
            // A loaded machine can stretch one job's print-to-acknowledgement window over two kills.
            int killsInWindow = 0;
            for (const KillPoint &k : std::as_const(kills))
                killsInWindow += k.printed.value(it.value()) > 0 && !k.acked.contains(it.key()) ? 1 : 0;
            QVERIFY2(prints - 1 <= killsInWindow,
                     qPrintable(it.value() + QStringLiteral(" printed %1 times, %2 kills while it waited for its acknowledgement")
                                                 .arg(prints)
                                                 .arg(killsInWindow)));
            extra += prints - 1;
        }
        QVERIFY2(extra <= kills.size(), qPrintable(QStringLiteral("%1 extra prints for %2 kills").arg(extra).arg(kills.size())));
        for (int k = 0; k < kills.size(); ++k)
            for (qint64 id : kills.at(k).acked) {
                const QString marker = m_markers.value(id);
                QVERIFY2(m_printed.value(marker) == kills.at(k).printed.value(marker),
                         qPrintable(marker + QStringLiteral(" was acknowledged at kill %1 and printed after it").arg(k + 1)));
            }
        QVERIFY(kills.size() >= kKillTarget / 2);

        m_cups.reset();
        w.reset();
    }
};

POS_TEST(TestPrintAgentKill)

#include "test_print_agent_kill.moc"

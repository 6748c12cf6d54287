#include "support/async_test.h"
#include "support/test_registry.h"
#include "sync_fixture.h"

#include <QtTest>

using namespace std::chrono_literals;

// A queued change whose table is held here without the server's order is sent only after that
// table is read, so that a send whose answer is lost can be judged. Only the table itself counts
// as that read: anything else and nothing goes out. Such a change holds back its own table alone:
// the pass goes on with the others, and the table is read again after a back-off, never in a loop.
class TestQueueUnreadTables : public QObject
{
    Q_OBJECT

    static QString tablePath(int table) { return QStringLiteral("/api/v1/pos/tables/%1").arg(table); }
    static int readsOf(SyncFixture &f, int table) { return int(f.server.requestsTo(QStringLiteral("GET"), tablePath(table)).size()); }
    static int additionsSentTo(SyncFixture &f, int table)
    {
        return int(f.server.requestsTo(QStringLiteral("POST"), tablePath(table) + QStringLiteral("/items")).size());
    }

    static standin::Response answerOf(const QString &kind)
    {
        if (kind == QLatin1String("503 JSON"))
            return standin::Response::json(Json{{"message", "Service Unavailable"}}, 503);
        if (kind == QLatin1String("503 HTML"))
            return standin::Response::html(503);
        if (kind == QLatin1String("200 not JSON"))
            return standin::Response::raw(200, "restarting, try again", "text/plain");
        if (kind == QLatin1String("200 HTML"))
            return standin::Response::html(200);
        if (kind == QLatin1String("JSON without an order"))
            return standin::Response::json(Json{{"data", Json::array()}});
        if (kind == QLatin1String("an order that is not an object"))
            return standin::Response::json(Json{{"order", 5}});
        if (kind == QLatin1String("hang"))
            return standin::Response::hang();
        if (kind == QLatin1String("reset"))
            return standin::Response::reset();
        throw std::invalid_argument("unknown answer");
    }

    // Sent by a run on the database thread, as the application does, or by the replay function.
    static void addRoadsAnd(const QStringList &answers)
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("answer");
        for (const QString &road : {QStringLiteral("line"), QStringLiteral("replay")})
            for (const QString &answer : answers)
                QTest::addRow("%s, %s", qPrintable(answer), qPrintable(road)) << road << answer;
    }

    static void useRoad(SyncFixture &f, const QString &road)
    {
        f.client->setAttemptTimeout(300ms);
        if (road == QLatin1String("replay")) {
            std::shared_ptr<PosMutationReplayer> replayer = f.replayer;
            f.makeWorker([replayer](PosMutationRecord record) { return replayer->replay(std::move(record)); });
        }
    }

    // The row's road, and table 5's read answered as the row says.
    static void faultTableFive(SyncFixture &f)
    {
        QFETCH(QString, road);
        QFETCH(QString, answer);
        useRoad(f, road);
        f.server.setFault(QStringLiteral("GET"), tablePath(5), answerOf(answer));
    }

    // The table's back-off ends and its wake starts the pass that sends what waited.
    static void tableAnswersAgain(SyncFixture &f)
    {
        f.server.clearFaults();
        f.nowMs += 10 * 60 * 1000;
        QVERIFY(f.wakes.fire() > 0);
    }

private slots:
    void init() { QCoreApplication::sendPostedEvents(); }

    void aReadThatIsNotTheTableSendsNothing_data()
    {
        addRoadsAnd({QStringLiteral("503 JSON"), QStringLiteral("503 HTML"), QStringLiteral("200 not JSON"), QStringLiteral("200 HTML"),
                     QStringLiteral("JSON without an order"), QStringLiteral("an order that is not an object")});
    }

    void aReadThatIsNotTheTableSendsNothing()
    {
        SyncFixture f;
        faultTableFive(f);
        const PosMutationRecord row = f.enqueue(PosMutationType::createOrder, SyncFixture::addition(QStringLiteral("5"), 2));

        f.flush();
        QCOMPARE(additionsSentTo(f, 5), 0);
        QCOMPARE(f.status(row.id()), QStringLiteral("pending"));
        QCOMPARE(f.retryCount(row.id()), 0);
        QVERIFY(readsOf(f, 5) > 0);

        // No loop: the table is not read again before its back-off ends, whatever starts a pass.
        const int reads = readsOf(f, 5);
        f.flush();
        QCoreApplication::sendPostedEvents();
        QVERIFY(!f.worker->isFlushing());
        QCOMPARE(readsOf(f, 5), reads);
        QCOMPARE(additionsSentTo(f, 5), 0);

        // The table reads again: the change goes out once, on the table as it was read.
        tableAnswersAgain(f);
        QTRY_COMPARE(f.status(row.id()), QStringLiteral("synced"));
        QCOMPARE(additionsSentTo(f, 5), 1);
        QCOMPARE(f.appliedQuantities(QStringLiteral("5")), QList<double>{2.0});
    }

    // Table 5's read fails; table 6's change, queued between two of table 5, goes out in the same
    // pass, and table 5's wait in their order.
    void aTableWhoseReadFailsHoldsBackOnlyItself_data()
    {
        addRoadsAnd({QStringLiteral("hang"), QStringLiteral("reset"), QStringLiteral("503 JSON"), QStringLiteral("200 not JSON")});
    }

    void aTableWhoseReadFailsHoldsBackOnlyItself()
    {
        SyncFixture f;
        faultTableFive(f);
        const PosMutationRecord first = f.enqueue(PosMutationType::createOrder, SyncFixture::addition(QStringLiteral("5"), 1));
        const PosMutationRecord other = f.enqueue(PosMutationType::createOrder, SyncFixture::addition(QStringLiteral("6"), 3));
        const PosMutationRecord second = f.enqueue(PosMutationType::createOrder, SyncFixture::addition(QStringLiteral("5"), 2));

        f.flush();
        QCOMPARE(f.status(other.id()), QStringLiteral("synced"));
        QCOMPARE(f.appliedQuantities(QStringLiteral("6")), QList<double>{3.0});
        QCOMPARE(additionsSentTo(f, 5), 0);
        QCOMPARE(f.status(first.id()), QStringLiteral("pending"));
        QCOMPARE(f.status(second.id()), QStringLiteral("pending"));
        QCOMPARE(f.retryCount(first.id()), 0);
        QCOMPARE(f.retryCount(second.id()), 0);

        // No loop: the passes that follow leave table 5 alone until its back-off ends.
        const int reads = readsOf(f, 5);
        QCoreApplication::sendPostedEvents();
        f.flush();
        QCoreApplication::sendPostedEvents();
        QVERIFY(!f.worker->isFlushing());
        QCOMPARE(readsOf(f, 5), reads);

        tableAnswersAgain(f);
        QTRY_COMPARE(f.status(second.id()), QStringLiteral("synced"));
        QCOMPARE(f.status(first.id()), QStringLiteral("synced"));
        QCOMPARE(f.appliedQuantities(QStringLiteral("5")), (QList<double>{1.0, 2.0}));
        QCOMPARE(f.appliedQuantities(QStringLiteral("6")), QList<double>{3.0});
    }

    // Every table's read drops its connection: it is the server, not a table. The pass ends after a
    // second table's read without an answer rather than reading every table; nothing is sent,
    // and the first table is not kept waiting longer than the server.
    void aServerOutOfReachEndsThePass()
    {
        SyncFixture f;
        useRoad(f, QStringLiteral("line"));
        // (The reachability probe, asked of the stand-in too, still answers.)
        f.server.setFault(QStringLiteral("GET"), QStringLiteral("/api/v1/pos/tables/{table}"), standin::Response::reset());
        f.server.setFault(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/tables/{table}/items"), standin::Response::reset());
        QList<PosMutationRecord> rows;
        for (const QString &table : {QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7")})
            rows << f.enqueue(PosMutationType::createOrder, SyncFixture::addition(table, 1));

        f.flush();
        QVERIFY(readsOf(f, 5) > 0);
        QVERIFY(readsOf(f, 6) > 0);
        QCOMPARE(readsOf(f, 7), 0);
        QCOMPARE(f.replays().size(), 0);
        for (const PosMutationRecord &row : rows)
            QCOMPARE(f.status(row.id()), QStringLiteral("pending"));

        // The server is back: the next pass reads table 5 first, with no back-off of its own.
        f.server.clearFaults();
        f.flush();
        for (const PosMutationRecord &row : rows)
            QCOMPARE(f.status(row.id()), QStringLiteral("synced"));
        QCOMPARE(f.appliedQuantities(QStringLiteral("5")), QList<double>{1.0});
    }
};

POS_TEST(TestQueueUnreadTables)
#include "test_queue_unread_tables.moc"

#include "offline/pos_event_cursor.h"
#include "realtime_fixture.h"
#include "support/async_test.h"
#include "support/test_registry.h"

#include <QRandomGenerator>
#include <QSet>
#include <QtTest>

// 1,000 events published while the stand-in drops the socket at 20 seeded points, some of them
// followed by a second drop right after the reconnect's replay or subscription. The seed is
// printed; POS_REALTIME_SEED repeats a run.
class TestPosRealtimeReliability : public QObject
{
    Q_OBJECT

private slots:
    void everyEventOnceInOrder_data()
    {
        QTest::addColumn<QString>("transport");
        QTest::newRow("bridge") << QStringLiteral("bridge");
        QTest::newRow("reverb") << QStringLiteral("reverb");
    }

    void everyEventOnceInOrder()
    {
        QFETCH(QString, transport);
        bool given = false;
        quint32 seed = qEnvironmentVariable("POS_REALTIME_SEED").toUInt(&given);
        if (!given)
            seed = QRandomGenerator::global()->generate();
        qInfo("real-time reliability seed %u (POS_REALTIME_SEED=%u repeats it)", seed, seed);
        QRandomGenerator rng(seed);

        constexpr int total = 1000;
        constexpr int batch = 25; // published between two checks: gaps stay far below one replay page
        QSet<int> points;
        while (points.size() < 20)
            points.insert(1 + int(rng.bounded(total)));

        RealtimeRig rig;
        PosRealtimeClient::Options o = RealtimeRig::fastOptions();
        o.reconnectDelay = std::chrono::milliseconds(5);
        PosRealtimeClient &client = rig.makeClient(transport, o);

        int armedAfterReplay = 0;
        int armedAfterSubscription = 0;
        int drops = 0;
        QObject::connect(&rig.feed, &standin::EventFeed::replayServed, [&] {
            // The catch-up replay of a live socket: the socket goes while its answer travels.
            if (armedAfterReplay > 0 && rig.feed.openSockets() > 0) {
                --armedAfterReplay;
                ++drops;
                rig.feed.dropAll(rng.bounded(2) == 1);
            }
        });
        auto afterSubscription = [&] {
            if (armedAfterSubscription > 0) {
                --armedAfterSubscription;
                ++drops;
                rig.feed.dropAll(rng.bounded(2) == 1);
            }
        };
        if (transport == QLatin1String("reverb"))
            QObject::connect(&rig.feed, &standin::EventFeed::subscribed, afterSubscription);
        else
            QObject::connect(&rig.feed, &standin::EventFeed::clientConnected, afterSubscription);

        QSignalSpy live(&client, &PosRealtimeClient::live);
        runTask(client.start(0));
        QVERIFY(live.count() > 0 || live.wait());

        for (int i = 1; i <= total; ++i) {
            rig.feed.publish(QStringLiteral("table.updated"), Json{{"table_id", 1 + i % 20}});
            if (points.contains(i)) {
                switch (rng.bounded(4)) {
                case 0: break;
                case 1: ++armedAfterReplay; break;
                case 2: ++armedAfterSubscription; break;
                default: break;
                }
                // Each seeded drop meets a live socket (not one the client has yet to find gone).
                QTRY_VERIFY_WITH_TIMEOUT(client.isLive() && rig.feed.openSockets() > 0, 20000);
                ++drops;
                rig.feed.dropAll(rng.bounded(2) == 1);
            }
            if (i % batch == 0 || i == total) {
                QTRY_VERIFY_WITH_TIMEOUT(!rig.dispatched.isEmpty() && rig.dispatched.last() == i, 20000);
            }
        }

        QList<qint64> expected;
        for (int i = 1; i <= total; ++i)
            expected.append(i);
        QCOMPARE(rig.dispatched, expected);
        QVERIFY(drops >= 20);
        QVERIFY(rig.feed.connectionCount() > 20);
        runTask(client.stop());
        QCOMPARE(PosEventCursor::load(*rig.prefs), qint64(total));
        qInfo("%d drops, %d connections, %d replays", drops, rig.feed.connectionCount(), int(rig.replays().size()));
    }
};

POS_TEST(TestPosRealtimeReliability)

#include "test_realtime_reliability.moc"

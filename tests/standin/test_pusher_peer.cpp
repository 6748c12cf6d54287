#include "standin/event_feed.h"
#include "standin/restaurant.h"
#include "standin/restaurant_routes.h"
#include "standin/standin_server.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

// A real Pusher client (pusher-js under Node.js) against the stand-in's Pusher server: it
// receives an event published after its subscription, stays connected through a one-second
// activity timeout with its pings answered, and answers the stand-in's pings.
class TestPusherPeer : public QObject
{
    Q_OBJECT

    QStringList m_lines;

    void readLines(QProcess &peer)
    {
        while (peer.canReadLine())
            m_lines << QString::fromUtf8(peer.readLine()).trimmed();
    }
    bool saw(const QString &line) const { return m_lines.contains(line); }
    int countOf(const QStringList &frames, const QString &frame) const { return int(frames.count(frame)); }

private slots:
    void pusherJsTalksToTheStandIn()
    {
        const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
        const QString dir = QStringLiteral(POS_PUSHER_PEER_DIR);
        if (node.isEmpty())
            QSKIP("Node.js is not installed (scripts/setup installs it)");
        if (!QFileInfo::exists(QDir(dir).filePath(QStringLiteral("node_modules/pusher-js/package.json"))))
            QSKIP("pusher-js is not installed: run scripts/setup (npm ci in tests/standin/pusher_peer)");

        standin::Restaurant restaurant;
        standin::Server server;
        standin::installRestaurantRoutes(server, restaurant);
        standin::EventFeed feed(restaurant, server);
        feed.setActivityTimeout(1);
        QVERIFY(server.listen() && feed.listen());

        QProcess peer;
        // Ends the peer also when a check fails.
        const auto stopPeer = qScopeGuard([&peer] {
            if (peer.state() != QProcess::NotRunning) {
                peer.kill();
                peer.waitForFinished(5000);
            }
        });
        peer.setProcessChannelMode(QProcess::SeparateChannels);
        connect(&peer, &QProcess::readyReadStandardOutput, this, [&] { readLines(peer); });
        peer.start(node, {QDir(dir).filePath(QStringLiteral("peer.js")), QStringLiteral("127.0.0.1"), QString::number(feed.port()),
                          feed.appKey(), feed.channel()});
        QVERIFY(peer.waitForStarted());

        QTRY_VERIFY_WITH_TIMEOUT(saw(QStringLiteral("SUBSCRIBED")), 15000);
        const qint64 id = feed.publish(QStringLiteral("order.created"), standin::Json{{"order_id", 5}, {"table_id", 2}});
        const QString expected = QStringLiteral("EVENT order.created ")
            + QString::fromStdString(standin::Json{{"id", id}, {"event", "order.created"}, {"payload", {{"order_id", 5}, {"table_id", 2}}}}.dump());
        QTRY_VERIFY_WITH_TIMEOUT(saw(expected), 10000);

        // With a one-second activity timeout it pings; answered, it stays connected and pings again.
        const QString ping = QStringLiteral(R"({"event":"pusher:ping","data":{}})");
        QTRY_VERIFY_WITH_TIMEOUT(countOf(feed.clientFrames(), ping) >= 2, 15000);
        const QStringList states = m_lines.filter(QStringLiteral("STATE "));
        QCOMPARE(states.value(states.size() - 1), QStringLiteral("STATE connected"));
        QCOMPARE(states.count(QStringLiteral("STATE connected")), 1);
        QCOMPARE(feed.connectionCount(), 1);

        // It answers the stand-in's ping.
        QSignalSpy pong(&feed, &standin::EventFeed::pongReceived);
        feed.sendPings();
        QVERIFY(pong.count() > 0 || pong.wait(10000));

        // The check has teeth: with its pings unanswered the peer gives the connection up.
        feed.setWithholdPongs(true);
        QTRY_VERIFY_WITH_TIMEOUT(m_lines.filter(QStringLiteral("STATE ")).size() > states.size(), 15000);

        peer.closeWriteChannel();
        peer.waitForFinished(5000);
    }
};

POS_TEST(TestPusherPeer)

#include "test_pusher_peer.moc"

// The heartbeats by which the main window and the print agent decide which of them prints.
#include "printing/queue/pos_print_station_coordinator.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestPrintStationCoordinator : public QObject
{
    Q_OBJECT

    static void writeHeartbeat(const QString &path, const QByteArray &text)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

private slots:
    // Fresh for less than 12 seconds; a time in the future (a clock set back) is stale, and so is
    // anything that is no time.
    void freshness_data()
    {
        QTest::addColumn<QByteArray>("content"); // "@<ms>": the heartbeat text of now minus ms
        QTest::addColumn<bool>("fresh");
        QTest::newRow("11.9 s ago") << QByteArray("@11900") << true;
        QTest::newRow("12 s ago") << QByteArray("@12000") << false;
        QTest::newRow("just now") << QByteArray("@0") << true;
        QTest::newRow("1 s ahead") << QByteArray("@-1000") << false;
        QTest::newRow("microseconds, blanks") << QByteArray("  2025-03-08T11:59:55.123456\n") << true;
        QTest::newRow("empty") << QByteArray("") << false;
        QTest::newRow("not a time") << QByteArray("yesterday") << false;
        QTest::newRow("no file") << QByteArray() << false;
    }
    void freshness()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, fresh);
        QTemporaryDir dir;
        const QDateTime now(QDate(2025, 3, 8), QTime(12, 0));
        PosPrintStationCoordinator stations(dir.path(), [now] { return now; });
        const QString path = QDir(dir.path()).filePath(PosPrintStationCoordinator::fullAppHeartbeatFile);
        if (content.startsWith('@'))
            writeHeartbeat(path, PosPrintStationCoordinator::heartbeatText(now.addMSecs(-content.mid(1).toLongLong())).toUtf8());
        else if (!content.isNull())
            writeHeartbeat(path, content);
        QCOMPARE(stations.isFullAppActive(), fresh);
        QVERIFY(!stations.isFresh(PosPrintStationCoordinator::agentHeartbeatFile));
    }

    // Each process writes its own file: the local time with milliseconds, replacing the old one.
    void eachProcessWritesItsOwnHeartbeat()
    {
        QTemporaryDir dir;
        QDateTime now(QDate(2025, 3, 8), QTime(12, 0, 5, 120));
        PosPrintStationCoordinator stations(dir.path(), [&now] { return now; });
        stations.touchAgentHeartbeat();
        QFile agent(QDir(dir.path()).filePath(PosPrintStationCoordinator::agentHeartbeatFile));
        QVERIFY(agent.open(QIODevice::ReadOnly));
        QCOMPARE(agent.readAll(), QByteArray("2025-03-08T12:00:05.120"));
        agent.close();
        QVERIFY(stations.isFresh(PosPrintStationCoordinator::agentHeartbeatFile));
        QVERIFY(!stations.isFullAppActive());

        now = now.addSecs(30);
        QVERIFY(!stations.isFresh(PosPrintStationCoordinator::agentHeartbeatFile));
        stations.touchFullAppHeartbeat();
        QVERIFY(stations.isFullAppActive());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
                 (QStringList{PosPrintStationCoordinator::agentHeartbeatFile, PosPrintStationCoordinator::fullAppHeartbeatFile}));
    }

    // A heartbeat that cannot be written simply ages; nothing fails.
    void aFailedWriteIsIgnored()
    {
        QTemporaryDir dir;
        const QString notAFolder = QDir(dir.path()).filePath(QStringLiteral("file"));
        writeHeartbeat(notAFolder, "x");
        PosPrintStationCoordinator stations(notAFolder);
        stations.touchFullAppHeartbeat();
        QVERIFY(!stations.isFullAppActive());
    }
};

POS_TEST(TestPrintStationCoordinator)

#include "test_print_station_coordinator.moc"

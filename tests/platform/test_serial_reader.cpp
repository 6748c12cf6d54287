#include "platform/pos_serial_reader.h"
#include "support/test_registry.h"

#include <QtTest>

using namespace std::chrono_literals;

// The first-block rule that the Linux and the Windows reader share, driven by a scripted device
// and a clock that moves only when the device is waited on.
class TestSerialFirstBlock : public QObject
{
    Q_OBJECT

private slots:
    // Each step of `device` is "<ms>:<bytes>" (the wait took ms and gave the bytes, possibly
    // none) or "<ms>:!end" (the device ended). `lefts` are the times the reader offered the waits.
    void firstBlock_data()
    {
        QTest::addColumn<int>("limitMs");
        QTest::addColumn<QStringList>("device");
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QList<int>>("lefts");

        QTest::newRow("bytes at once") << 2000 << QStringList{"5:ST,GS,+001.234kg"} << QByteArray("ST,GS,+001.234kg")
                                       << QString() << QList<int>{2000};
        QTest::newRow("empty waits are waited out")
            << 2000 << QStringList{"0:", "700:", "300:12.5"} << QByteArray("12.5") << QString()
            << QList<int>{2000, 2000, 1300};
        // A wait that comes back early with nothing is offered only what is left, never the
        // whole limit again.
        QTest::newRow("silent device") << 2000 << QStringList{"1200:", "800:"} << QByteArray()
                                       << QStringLiteral("nothing arrived in time") << QList<int>{2000, 800};
        QTest::newRow("device ends") << 2000 << QStringList{"10:", "0:!end"} << QByteArray()
                                     << QStringLiteral("the device closed") << QList<int>{2000, 1990};
        QTest::newRow("no time at all") << 0 << QStringList{} << QByteArray()
                                        << QStringLiteral("nothing arrived in time") << QList<int>{};
        QTest::newRow("a long burst is cut") << 2000 << QStringList{"1:" + QString(200, u'7')}
                                             << QByteArray(PosSerialReader::maxBlockBytes, '7') << QString()
                                             << QList<int>{2000};
    }

    void firstBlock()
    {
        QFETCH(int, limitMs);
        QFETCH(QStringList, device);
        QFETCH(QByteArray, block);
        QFETCH(QString, error);
        QFETCH(QList<int>, lefts);

        std::chrono::milliseconds now{0};
        QList<int> offered;
        const auto wait = [&](std::chrono::milliseconds left) -> PosSerialWait {
            offered << int(left.count());
            if (device.isEmpty())
                qFatal("waited once more than the device was scripted for");
            const QString step = device.takeFirst();
            const qsizetype colon = step.indexOf(u':');
            now += std::chrono::milliseconds(step.left(colon).toInt());
            const QString rest = step.mid(colon + 1);
            if (rest == QStringLiteral("!end"))
                return {QByteArray(), true};
            return {rest.toLatin1()};
        };

        QString raised;
        QByteArray got;
        try {
            got = PosSerialReader::firstBlock(QStringLiteral("COM3"), std::chrono::milliseconds(limitMs), wait,
                                              [&] { return now; });
        } catch (const PosSerialException &e) {
            raised = QString::fromUtf8(e.what());
        }
        QCOMPARE(got, block);
        if (error.isEmpty())
            QVERIFY2(raised.isEmpty(), qPrintable(raised));
        else
            QCOMPARE(raised, QStringLiteral("COM3: ") + error);
        QCOMPARE(offered, lefts);
        QVERIFY(device.isEmpty());
    }
};

POS_TEST(TestSerialFirstBlock)

#include "test_serial_reader.moc"

#include "offline/pos_realtime_transport.h"
#include "support/test_registry.h"

#include <QPointer>
#include <QThreadPool>
#include <QtTest>

namespace {

// A frame of the given transport carrying one event, padded to about `bytes` with a list of lines.
QString eventFrame(const QString &transport, qint64 id, int bytes = 0)
{
    Json lines = Json::array();
    for (int i = 0; i < bytes / 24; ++i) // about 30 bytes each
        lines.push_back(Json{{"name", "line " + std::to_string(i)}, {"qty", 1}});
    Json event{{"id", id}, {"event", "order.updated"}, {"payload", {{"lines", lines}}}};
    if (transport == QLatin1String("bridge"))
        return QString::fromStdString(event.dump());
    // Pusher carries the event as JSON text inside the frame.
    return QString::fromStdString(Json{{"event", "order.updated"}, {"channel", "pos"}, {"data", event.dump()}}.dump());
}

std::unique_ptr<PosRealtimeTransport> makeTransport(const QString &transport, QList<qint64> *ids)
{
    PosRealtimeTransport::Handlers handlers;
    handlers.event = [ids](Json event) { ids->append(event.at("id").get<qint64>()); };
    if (transport == QLatin1String("bridge"))
        return std::make_unique<PosBridgeTransport>(QString(), handlers, PosRealtimeTransport::Timing{});
    return std::make_unique<PosPusherReverbTransport>(QString(), QStringLiteral("pos"), handlers,
                                                      PosRealtimeTransport::Timing{});
}

// Lets every decode handed to a worker finish and its result reach the event loop.
void settleWorkers()
{
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestPosRealtimeTransport : public QObject
{
    Q_OBJECT

    static void transports_data()
    {
        QTest::addColumn<QString>("transport");
        QTest::newRow("bridge") << QStringLiteral("bridge");
        QTest::newRow("reverb") << QStringLiteral("reverb");
    }

private slots:
    // A large frame is decoded off the UI thread; the small ones right behind it wait their turn.
    void aLargeFrameKeepsItsPlaceInLine_data() { transports_data(); }
    void aLargeFrameKeepsItsPlaceInLine()
    {
        QFETCH(QString, transport);
        QList<qint64> ids;
        const auto t = makeTransport(transport, &ids);
        const QString large = eventFrame(transport, 1, 600 * 1024);
        QVERIFY(large.size() > PosRealtimeTransport::decodeAsideChars);
        QVERIFY(large.size() < PosRealtimeTransport::maxFrameChars);

        QSignalSpy clear(t.get(), &PosRealtimeTransport::waitingFramesHandled);
        t->receiveText(eventFrame(transport, 1, 0));
        QCOMPARE(ids, (QList<qint64>{1}));
        QVERIFY(!t->isDecodingAside());
        t->receiveText(large.left(large.size() - 1)); // broken: dropped, and the line goes on
        QVERIFY(t->isDecodingAside());
        t->receiveText(eventFrame(transport, 2, 600 * 1024));
        t->receiveText(eventFrame(transport, 3));
        t->receiveText(eventFrame(transport, 4));
        // Nothing behind the large frame was handled while the call returned to the event loop.
        QCOMPARE(ids, (QList<qint64>{1}));
        // The line is reported clear once, when the last frame behind both large ones is handled.
        QVERIFY(clear.wait());
        QCOMPARE(ids, (QList<qint64>{1, 2, 3, 4}));
        QCOMPARE(clear.count(), 1);
        QVERIFY(!t->isDecodingAside());

        // With nothing out, a small frame is handled at once again.
        t->receiveText(eventFrame(transport, 5));
        QCOMPARE(ids, (QList<qint64>{1, 2, 3, 4, 5}));
    }

    // Closing or destroying the transport while a large frame is out drops it and what waited.
    void closingWhileALargeFrameIsDecoded_data()
    {
        QTest::addColumn<QString>("transport");
        QTest::addColumn<bool>("destroy");
        for (const QString &t : {QStringLiteral("bridge"), QStringLiteral("reverb")}) {
            QTest::newRow(qPrintable(t + QStringLiteral(", closed"))) << t << false;
            QTest::newRow(qPrintable(t + QStringLiteral(", destroyed"))) << t << true;
        }
    }
    void closingWhileALargeFrameIsDecoded()
    {
        QFETCH(QString, transport);
        QFETCH(bool, destroy);
        QList<qint64> ids;
        auto t = makeTransport(transport, &ids);
        t->receiveText(eventFrame(transport, 1, 600 * 1024));
        t->receiveText(eventFrame(transport, 2));
        if (destroy)
            t.reset();
        else
            t->disconnectSocket();
        settleWorkers();
        QVERIFY(ids.isEmpty());
        if (destroy)
            return;

        // The next connection's frames are handled from the start, the old decode forgotten.
        t->receiveText(eventFrame(transport, 3));
        QCOMPARE(ids, (QList<qint64>{3}));
    }
};

POS_TEST(TestPosRealtimeTransport)

#include "test_realtime_transport.moc"

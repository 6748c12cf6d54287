#include "core/pos_api_client.h"
#include "support/async_test.h"
#include "support/test_registry.h"
#include "util/pos_shared_reads.h"
#include "util/pos_signal_waiter.h"

#include <QCoroSignal>
#include <QtTest>

#include <stdexcept>

namespace {

// Holds every read started until the test opens it.
class SharedReadGate : public QObject
{
    Q_OBJECT

public:
    int started = 0;
    bool fail = false;

    void open() { emit opened(); }

signals:
    void opened();
};

QCoro::Task<int> sharedGatedRead(SharedReadGate *gate, int answer)
{
    ++gate->started;
    PosSignalWaiter waiter(gate, &SharedReadGate::opened);
    co_await qCoro(&waiter, &PosSignalWaiter::fired);
    if (gate->fail)
        throw std::runtime_error("the server could not be read");
    co_return answer;
}

PosSharedReads<int>::Read sharedRead(SharedReadGate *gate, int answer)
{
    return [gate, answer] { return sharedGatedRead(gate, answer); };
}

// A change of this process ends: a request other than a GET, refused at once here (nothing
// listens on the port).
void sharedChangeEnds()
{
    const quint64 before = PosApiClient::changesEnded();
    const std::shared_ptr<PosApiClient> client = PosApiClient::create(QStringLiteral("http://127.0.0.1:1"));
    (void)taskError(client->post(QStringLiteral("/api/v1/pos/tables/3/items"), Json::object()));
    QCOMPARE(PosApiClient::changesEnded(), before + 1);
}

} // namespace

class TestPosSharedReads : public QObject
{
    Q_OBJECT

private slots:
    // Callers asking while the read is on its way take its answer; the read goes once.
    void callersMeanwhileTakeTheAnswerOnItsWay()
    {
        SharedReadGate gate;
        PosSharedReads<int> reads;
        QCoro::Task<int> first = reads.run(QStringLiteral("table:3"), sharedRead(&gate, 7));
        QCoro::Task<int> second = reads.run(QStringLiteral("table:3"), sharedRead(&gate, 8));
        QVERIFY(reads.isOnItsWay(QStringLiteral("table:3")));
        QCoro::Task<int> third = reads.run(QStringLiteral("table:3"), sharedRead(&gate, 9));
        QCoro::Task<int> other = reads.run(QStringLiteral("table:4"), sharedRead(&gate, 4));
        QCOMPARE(gate.started, 2);
        gate.open();
        QCOMPARE(runTask(std::move(first)), 7);
        QCOMPARE(runTask(std::move(second)), 7);
        QCOMPARE(runTask(std::move(third)), 7);
        QCOMPARE(runTask(std::move(other)), 4);
        QVERIFY(!reads.isOnItsWay(QStringLiteral("table:3")));

        // Landed: the next caller reads again.
        QCoro::Task<int> later = reads.run(QStringLiteral("table:3"), sharedRead(&gate, 10));
        QCOMPARE(gate.started, 3);
        gate.open();
        QCOMPARE(runTask(std::move(later)), 10);
    }

    // A read that fails fails every caller that waited for it.
    void aFailureReachesEveryCaller()
    {
        SharedReadGate gate;
        gate.fail = true;
        PosSharedReads<int> reads;
        QCoro::Task<int> first = reads.run(QStringLiteral("floor_plan"), sharedRead(&gate, 1));
        QCoro::Task<int> second = reads.run(QStringLiteral("floor_plan"), sharedRead(&gate, 2));
        gate.open();
        QVERIFY(taskError(std::move(first)));
        QVERIFY(taskError(std::move(second)));
        QCOMPARE(gate.started, 1);
    }

    // A caller asking after a change of this process ended never takes the answer of a read sent
    // before it: that answer may not show the change. Nor does a second read go on the wire beside
    // it: the caller waits for it to land and takes the next read, sent then, with every caller who
    // asks meanwhile. The earlier caller keeps its own answer.
    void aCallerAfterAChangeEndedTakesTheNextRead()
    {
        SharedReadGate gate;
        PosSharedReads<int> reads;
        QCoro::Task<int> before = reads.run(QStringLiteral("table:3"), sharedRead(&gate, 1));
        sharedChangeEnds();
        QVERIFY(!reads.isOnItsWay(QStringLiteral("table:3")));
        QCoro::Task<int> after = reads.run(QStringLiteral("table:3"), sharedRead(&gate, 2));
        QVERIFY(reads.isOnItsWay(QStringLiteral("table:3")));
        QCoro::Task<int> meanwhile = reads.run(QStringLiteral("table:3"), sharedRead(&gate, 3));
        QCOMPARE(gate.started, 1);
        gate.open();
        QCOMPARE(runTask(std::move(before)), 1);
        QTRY_COMPARE(gate.started, 2);
        QVERIFY(!after.isReady() && !meanwhile.isReady());
        gate.open();
        QCOMPARE(runTask(std::move(after)), 2);
        QCOMPARE(runTask(std::move(meanwhile)), 2);
        QCOMPARE(gate.started, 2);
        QVERIFY(!reads.isOnItsWay(QStringLiteral("table:3")));
    }
};

POS_TEST(TestPosSharedReads)
#include "test_pos_shared_reads.moc"

#include "background/pos_poll_lock.h"
#include "support/async_test.h"
#include "support/log_capture.h"
#include "support/test_gate.h"
#include "support/test_registry.h"

#include <QCoroSignal>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QtTest>

#include <coroutine>
#include <cstring>
#include <stdexcept>

// Takes the frame of a suspended task away from it, so that a test can destroy the frame as an
// owner that cancels its work would.
template<typename T>
std::coroutine_handle<> pollLockTakeFrame(QCoro::Task<T> &task)
{
    static_assert(sizeof(QCoro::Task<T>) == sizeof(std::coroutine_handle<>));
    std::coroutine_handle<> frame;
    std::memcpy(static_cast<void *>(&frame), static_cast<const void *>(&task), sizeof frame);
    std::memset(static_cast<void *>(&task), 0, sizeof task);
    return frame;
}

class TestPosPollLock : public QObject
{
    Q_OBJECT

private slots:
    // The lock's lines are debug lines of their own category, off by default; these tests read them.
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("velmora.poll_lock.debug=true")); }
    void cleanupTestCase() { QLoggingCategory::setFilterRules(QString()); }

    void theThreeLocksAreNamed()
    {
        QCOMPARE(PosPollLock::appOrders().name(), QStringLiteral("app_orders"));
        QCOMPARE(PosPollLock::printQueue().name(), QStringLiteral("print_queue"));
        QCOMPARE(PosPollLock::floorPlan().name(), QStringLiteral("floor_plan"));
        QCOMPARE(&PosPollLock::printQueue(), &PosPollLock::printQueue());
    }

    void aSecondCallerIsTurnedAwayWhileTheFirstRuns()
    {
        PosPollLock lock(QStringLiteral("app_orders"));
        TestGate gate;
        int runs = 0;
        std::optional<std::optional<int>> first;
        QTest::ignoreMessage(QtDebugMsg, "POLL_LOCK[app_orders] acquired depth=1");
        auto firstCall = [&]() -> QCoro::Task<void> {
            first = co_await lock.runExclusive([&]() -> QCoro::Task<int> {
                ++runs;
                co_await qCoro(&gate, &TestGate::opened);
                co_return 7;
            });
        };
        firstCall();
        QVERIFY(lock.isHeld());

        QTest::ignoreMessage(QtDebugMsg, "POLL_LOCK[app_orders] acquire skipped — concurrent caller while lock held");
        const std::optional<int> second = runTask(lock.runExclusive([&]() -> QCoro::Task<int> {
            ++runs;
            co_return 8;
        }));
        QCOMPARE(second, std::nullopt);
        QCOMPARE(runs, 1);

        // A caller turned away may wait for the release and try again.
        bool freed = false;
        auto waiter = [&]() -> QCoro::Task<void> {
            co_await lock.waitUntilFree();
            freed = true;
        };
        waiter();
        QVERIFY(!freed);

        QTest::ignoreMessage(QtDebugMsg, "POLL_LOCK[app_orders] released");
        gate.open();
        QTRY_VERIFY(first.has_value());
        QCOMPARE(*first, std::optional<int>(7));
        QTRY_VERIFY(freed);
        QVERIFY(!lock.isHeld());

        QTest::ignoreMessage(QtDebugMsg, "POLL_LOCK[app_orders] acquired depth=1");
        QTest::ignoreMessage(QtDebugMsg, "POLL_LOCK[app_orders] released");
        QCOMPARE(runTask(lock.runExclusive([]() -> QCoro::Task<int> { co_return 9; })), std::optional<int>(9));
    }

    void aFailingActionFreesTheLock()
    {
        PosPollLock lock(QStringLiteral("print_queue"));
        bool threw = false;
        try {
            runTask(lock.runExclusive([]() -> QCoro::Task<void> {
                throw std::runtime_error("poll broke");
                co_return;
            }));
        } catch (const std::runtime_error &e) {
            threw = QByteArray(e.what()) == "poll broke";
        }
        QVERIFY(threw);
        QVERIFY(!lock.isHeld());
        // An action without a result tells whether it ran.
        QVERIFY(runTask(lock.runExclusive([]() -> QCoro::Task<void> { co_return; })));
        runTask(lock.waitUntilFree());
    }

    // Taking and freeing a lock several times a second must not fill the normal log: without the
    // category turned on nothing is written; turned on, the lines read as always.
    void theLinesStayOutOfTheNormalLog_data()
    {
        QTest::addColumn<QString>("rules");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("default") << QString() << QStringList();
        QTest::newRow("turned on") << QStringLiteral("velmora.poll_lock.debug=true")
                                   << QStringList{QStringLiteral("POLL_LOCK[print_queue] acquired depth=1"),
                                                  QStringLiteral("POLL_LOCK[print_queue] released")};
    }
    void theLinesStayOutOfTheNormalLog()
    {
        QFETCH(QString, rules);
        QFETCH(QStringList, expected);
        QLoggingCategory::setFilterRules(rules);
        PosPollLock lock(QStringLiteral("print_queue"));
        LogCapture log;
        QVERIFY(runTask(lock.runExclusive([]() -> QCoro::Task<void> { co_return; })));
        QLoggingCategory::setFilterRules(QStringLiteral("velmora.poll_lock.debug=true"));
        QCOMPARE(log.linesStartingWith(QStringLiteral("POLL_LOCK[")), expected);
    }

    // The coroutine holding the lock is destroyed while its action waits: the lock is free, and a
    // caller waiting for it goes on.
    void aDestroyedHolderFreesTheLock()
    {
        PosPollLock lock(QStringLiteral("floor_plan"));
        TestGate never; // never opened: the abandoned action stays parked
        QCoro::Task<std::optional<int>> holder = lock.runExclusive([&]() -> QCoro::Task<int> {
            co_await qCoro(&never, &TestGate::opened);
            co_return 1;
        });
        QVERIFY(lock.isHeld());
        bool freed = false;
        auto waiter = [&]() -> QCoro::Task<void> {
            co_await lock.waitUntilFree();
            freed = true;
        };
        waiter();
        QSignalSpy released(&lock, &PosPollLock::released);

        pollLockTakeFrame(holder).destroy();
        QVERIFY(!lock.isHeld());
        QCOMPARE(released.count(), 1);
        QTRY_VERIFY(freed);
        QCOMPARE(runTask(lock.runExclusive([]() -> QCoro::Task<int> { co_return 2; })), std::optional<int>(2));
    }

    // A wait destroyed while its release is queued, and a wait that two releases reach before it
    // runs: neither resumes a frame that is gone, and the live one goes on once.
    void queuedReleasesResumeNothingGone()
    {
        PosPollLock lock(QStringLiteral("floor_plan"));
        TestGate never;
        QCoro::Task<std::optional<int>> holder = lock.runExclusive([&]() -> QCoro::Task<int> {
            co_await qCoro(&never, &TestGate::opened);
            co_return 1;
        });
        QCoro::Task<void> abandoned = lock.waitUntilFree();
        int goneOn = 0;
        auto waiter = [&]() -> QCoro::Task<void> {
            co_await lock.waitUntilFree();
            ++goneOn;
        };
        waiter();
        QSignalSpy released(&lock, &PosPollLock::released);

        pollLockTakeFrame(holder).destroy();
        pollLockTakeFrame(abandoned).destroy();
        QVERIFY(!lock.isHeld());
        // A second take and release in the same turn, before any wait has run.
        QVERIFY(lock.runExclusive([]() -> QCoro::Task<void> { co_return; }).isReady());
        QCOMPARE(released.count(), 2);
        QTRY_COMPARE(goneOn, 1);
        QTest::qWait(20);
        QCOMPARE(goneOn, 1);
    }
};

POS_TEST(TestPosPollLock)

#include "test_poll_lock.moc"

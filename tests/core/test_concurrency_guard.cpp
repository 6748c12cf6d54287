/*
 * Checks a lock that runs coroutine actions one after another within a named scope and side by
 * side in different scopes. Each guard gets two durations, the second of which bounds a caller's
 * wait, and mostly the recorder below, which notes the guard's events in the test object. The
 * actions write to the same log, so a single list shows how locking and work interleave. A task
 * runs as soon as it is made, up to its first suspension, so the order of the calls decides who
 * holds the scope, and a closed TestGate keeps it held.
 */
#include "core/concurrency/pos_concurrency_guard.h"
#include "support/async_test.h"
#include "support/test_gate.h"
#include "support/test_registry.h"

#include <QCoroSignal>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

// One call of the recorder, kept whole so that a test can check the payload besides the order of
// events.
struct Recorded
{
    QString type;
    QString scope;
    Json payload;
};

} // namespace

class TestPosConcurrencyGuard : public QObject
{
    Q_OBJECT

    std::vector<Recorded> m_events;
    // Written by the recorder and by the actions themselves, so it holds one common order of both.
    QStringList m_log;

    PosConcurrencyGuard::Recorder recorder()
    {
        // The returned function keeps this, so a guard must not outlive the test object; the
        // guards here are locals of the test functions. It never suspends, so an event is noted
        // before the guard goes on.
        return [this](QString type, QString scope, Json payload) -> QCoro::Task<void> {
            m_events.push_back({type, scope, payload});
            m_log << type + QLatin1Char(' ') + scope;
            co_return;
        };
    }

private slots:
    // QtTest runs this before each test function. The object is shared by all of them, and some
    // read events by index, so earlier entries must go.
    void init()
    {
        m_events.clear();
        m_log.clear();
    }

    void scopesAreBuilt()
    {
        QCOMPARE(PosConcurrencyGuard::tableScope(QStringLiteral("12")), QStringLiteral("table:12"));
        QCOMPARE(PosConcurrencyGuard::orderScope(301), QStringLiteral("order:301"));
        QCOMPARE(PosConcurrencyGuard::settleScope(QStringLiteral("12")), QStringLiteral("settle:12"));
        QCOMPARE(PosConcurrencyGuard().lockHolder(QStringLiteral("table:99")), std::nullopt);
    }

    void sameScopeRunsOneAfterTheOther()
    {
        PosConcurrencyGuard guard({5ms, 10s}, recorder());
        TestGate gate;
        const QString scope = PosConcurrencyGuard::tableScope(QStringLiteral("12"));
        // Runs at once as far as the gate: the scope is taken and "first starts" is logged before
        // the call returns.
        auto first = guard.runExclusive(scope, QStringLiteral("local"), [&]() -> QCoro::Task<int> {
            m_log << QStringLiteral("first starts");
            co_await qCoro(&gate, &TestGate::opened);
            m_log << QStringLiteral("first ends");
            co_return 1;
        });
        auto second = guard.runExclusive(scope, QStringLiteral("cashier"), [&]() -> QCoro::Task<int> {
            m_log << QStringLiteral("second starts");
            co_return 2;
        });
        // The second caller is already waiting, yet the holder named is still the first.
        QCOMPARE(guard.lockHolder(scope), std::optional<QString>(QStringLiteral("local")));
        // The gate opens from the event loop while runTask waits for the second task. That task is
        // awaited first but can end only after the first has released the scope.
        QTimer::singleShot(20, &gate, &TestGate::open);
        QCOMPARE(runTask(std::move(second)), 2);
        QCOMPARE(runTask(std::move(first)), 1);
        QCOMPARE(m_log, (QStringList{QStringLiteral("concurrency_lock_acquired table:12"), QStringLiteral("first starts"),
                                     QStringLiteral("first ends"), QStringLiteral("concurrency_lock_released table:12"),
                                     QStringLiteral("concurrency_lock_acquired table:12"), QStringLiteral("second starts"),
                                     QStringLiteral("concurrency_lock_released table:12")}));
        // Counting events without the actions' own lines, 0 is the first acquisition, 1 its
        // release and 2 the second acquisition.
        QCOMPARE(m_events.at(0).payload, (Json{{"owner", "local"}}));
        QCOMPARE(m_events.at(2).payload, (Json{{"owner", "cashier"}}));
        QCOMPARE(guard.lockHolder(scope), std::nullopt);
    }

    void differentScopesRunTogether()
    {
        PosConcurrencyGuard guard({5ms, 10s}, recorder());
        TestGate gate;
        // Stays parked at the gate, so table:12 is held until gate.open() below.
        auto table = guard.runExclusive(QStringLiteral("table:12"), QStringLiteral("local"), [&]() -> QCoro::Task<void> {
            co_await qCoro(&gate, &TestGate::opened);
        });
        // Finishes while table:12 is still held.
        runTask(guard.runExclusive(QStringLiteral("order:301"), QStringLiteral("local"), []() -> QCoro::Task<void> { co_return; }));
        QCOMPARE(guard.lockHolder(QStringLiteral("table:12")), std::optional<QString>(QStringLiteral("local")));
        gate.open();
        runTask(std::move(table));
        QCOMPARE(guard.lockHolder(QStringLiteral("table:12")), std::nullopt);
    }

    void waitGivesUpWithTheHolderNamed()
    {
        // The gate stays closed while the second caller waits, so its 60 ms are sure to run out.
        PosConcurrencyGuard guard({5ms, 60ms}, recorder());
        TestGate gate;
        bool secondRan = false;
        auto holder = guard.runExclusive(QStringLiteral("settle:12"), QStringLiteral("cashier"), [&]() -> QCoro::Task<void> {
            co_await qCoro(&gate, &TestGate::opened);
        });
        const auto error = taskError(guard.runExclusive(QStringLiteral("settle:12"), QStringLiteral("local"), [&]() -> QCoro::Task<void> {
            secondRan = true;
            co_return;
        }));
        // Must come before the rethrow: std::rethrow_exception needs an exception, and a null
        // pointer there is undefined behaviour.
        QVERIFY(error);
        try {
            std::rethrow_exception(error);
        } catch (const PosConcurrencyException &e) {
            QCOMPARE(e.message(), QStringLiteral("Concurrency lock held on settle:12 by cashier"));
            QCOMPARE(e.scope(), QStringLiteral("settle:12"));
            QCOMPARE(e.holder(), std::optional<QString>(QStringLiteral("cashier")));
        }
        QVERIFY(!secondRan);
        // The conflict is the latest event because the holder has not released yet. Its payload
        // names the caller turned away as owner and the one in possession as holder.
        QCOMPARE(m_events.back().type, QStringLiteral("concurrency_conflict"));
        QCOMPARE(m_events.back().scope, QStringLiteral("settle:12"));
        QCOMPARE(m_events.back().payload, (Json{{"owner", "local"}, {"holder", "cashier"}}));
        // The holder is undisturbed.
        QCOMPARE(guard.lockHolder(QStringLiteral("settle:12")), std::optional<QString>(QStringLiteral("cashier")));
        // The parked action refers to the gate and the guard, both locals, so it is brought to its
        // end before they go.
        gate.open();
        runTask(std::move(holder));
        QCOMPARE(guard.lockHolder(QStringLiteral("settle:12")), std::nullopt);
    }

    void failingActionReleasesItsScope()
    {
        PosConcurrencyGuard guard({5ms, 10s}, recorder());
        const auto error = taskError(guard.runExclusive(QStringLiteral("order:301"), QStringLiteral("local"), []() -> QCoro::Task<void> {
            // The co_return after the throw is never reached but makes the lambda a coroutine;
            // without it the exception would leave the call itself instead of the task.
            throw std::runtime_error("server said no");
            co_return;
        }));
        QVERIFY(error);
        try {
            std::rethrow_exception(error);
        } catch (const std::runtime_error &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("server said no"));
        }
        QCOMPARE(guard.lockHolder(QStringLiteral("order:301")), std::nullopt);
        QCOMPARE(m_log.back(), QStringLiteral("concurrency_lock_released order:301"));
        // Free again at once.
        QCOMPARE(runTask(guard.runExclusive(QStringLiteral("order:301"), QStringLiteral("local"), []() -> QCoro::Task<int> { co_return 7; })), 7);
    }

    // A recorder that fails loses the record, never the lock or the action's outcome.
    void failingRecorderDoesNotKeepTheScope()
    {
        PosConcurrencyGuard guard({5ms, 10s}, [](QString, QString, Json) -> QCoro::Task<void> {
            throw std::runtime_error("disk full");
            co_return;
        });
        // One warning for the acquisition and one for the release. Each ignoreMessage covers a
        // single message, and one that does not come fails the test.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("event not recorded")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("event not recorded")));
        QCOMPARE(runTask(guard.runExclusive(QStringLiteral("table:1"), QStringLiteral("local"), []() -> QCoro::Task<int> { co_return 3; })), 3);
        QCOMPARE(guard.lockHolder(QStringLiteral("table:1")), std::nullopt);
    }

    // Not re-entrant: asking for the scope already held waits for itself and gives up.
    void nestedUseOfTheSameScopeGivesUp()
    {
        // The inner call waits for a scope that the outer one frees only after the inner has
        // ended; the 40 ms limit breaks that circle, and the failure then frees the scope on its
        // way out.
        PosConcurrencyGuard guard({5ms, 40ms}, recorder());
        const auto error = taskError(guard.runExclusive(QStringLiteral("table:3"), QStringLiteral("local"), [&]() -> QCoro::Task<void> {
            co_await guard.runExclusive(QStringLiteral("table:3"), QStringLiteral("local"), []() -> QCoro::Task<void> { co_return; });
        }));
        QVERIFY(error);
        QCOMPARE(guard.lockHolder(QStringLiteral("table:3")), std::nullopt);
    }
};

POS_TEST(TestPosConcurrencyGuard)
#include "test_concurrency_guard.moc"

/*
 * Follows events from PosObservability to both of their ends: the row handed to the writer of
 * PosEventStore, and the eventRecorded signal of PosEventBus. A writer set by the test stands in
 * for the database and collects the rows in m_rows. The store, the bus and the lock guard are
 * shared through instance(), so init() sets a fresh writer and an empty list before each test. The
 * row is there when the emitting task ends, but the broadcast comes later from the event loop and
 * has to be waited for.
 */
#include "core/concurrency/pos_concurrency_guard.h"
#include "observability/pos_event_bus.h"
#include "observability/pos_event_store.h"
#include "observability/pos_observability.h"
#include "support/async_test.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QtTest>

#include <functional>

Q_DECLARE_METATYPE(std::function<QCoro::Task<void>()>)

class TestPosEventLog : public QObject
{
    Q_OBJECT

    QList<PosEventStore::Row> m_rows;

    void captureRows()
    {
        // The body has no co_await, so the row is in m_rows by the time the call returns.
        PosEventStore::instance().setWriter([this](PosEventStore::Row row) -> QCoro::Task<void> {
            m_rows << row;
            co_return;
        });
    }

private slots:
    void init()
    {
        // Broadcasts still queued from the previous test are delivered now, not into this one.
        QCoreApplication::sendPostedEvents();
        m_rows.clear();
        captureRows();
    }
    // The writer holds a pointer to this object while the store is shared, so it is taken out
    // after each test. With an empty writer, a later event is logged as not stored.
    void cleanup() { PosEventStore::instance().setWriter({}); }

    void syncStartedIsStoredGlobalWithEmptyPayload()
    {
        runTask(PosObservability::syncStarted());
        QCOMPARE(m_rows.size(), 1);
        QCOMPARE(m_rows.first().type, QStringLiteral("sync_started"));
        QCOMPARE(m_rows.first().scope, QStringLiteral("_global"));
        QCOMPARE(m_rows.first().payload, QStringLiteral("{}"));
        // The pattern is anchored at both ends, so the time has exactly three digits of
        // milliseconds and no zone suffix such as Z.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}$")).match(m_rows.first().createdAt).hasMatch());
    }

    void twoEmissionsGiveTwoRows()
    {
        QSignalSpy broadcast(&PosEventBus::instance(), &PosEventBus::eventRecorded);
        // Both calls name the same receipt: equal events are not merged, and each gets its own row
        // and broadcast.
        runTask(PosObservability::printRequested(QStringLiteral("receipt:301")));
        runTask(PosObservability::printRequested(QStringLiteral("receipt:301")));
        QCOMPARE(m_rows.size(), 2);
        QVERIFY(m_rows.at(0).id != m_rows.at(1).id);
        QTRY_COMPARE(broadcast.count(), 2);
        const auto first = broadcast.at(0).at(0).value<PosEventRecord>();
        const auto second = broadcast.at(1).at(0).value<PosEventRecord>();
        QVERIFY(first.id() != second.id());
        // The row has an id of its own.
        QVERIFY(first.id() != m_rows.at(0).id && first.id() != m_rows.at(1).id);
    }

    // Each row stores a function that emits, not a running task: a task starts as soon as it is
    // made, and would write its event while the table is still being built. The payload is
    // compared as text, so the order of its keys counts too, as in mutation_type before error.
    void catalogue_data()
    {
        QTest::addColumn<std::function<QCoro::Task<void>()>>("emitIt");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QString>("payload");
        using F = std::function<QCoro::Task<void>()>;
        // Captured by value below, since the functions run after this method has returned.
        const QString k = QStringLiteral("12");
        QTest::newRow("sync_completed") << F([] { return PosObservability::syncCompleted(Json{{"latency_ms", 40}, {"processed", 3}}); })
                                        << "sync_completed" << "_global" << R"({"latency_ms":40,"processed":3})";
        QTest::newRow("sync_failed") << F([] {
            return PosObservability::emitEvent(QStringLiteral("sync_failed"), QStringLiteral("_global"),
                                               Json{{"mutation_type", "transfer_table"}, {"error", "HTTP 409"}});
        }) << "sync_failed" << "_global" << R"({"mutation_type":"transfer_table","error":"HTTP 409"})";
        // The scope is a kind and the key joined by a colon: 12 gives order:12. The key goes in
        // whole, so receipt:301 further down gives print_job:receipt:301.
        QTest::newRow("order_created") << F([k] { return PosObservability::orderCreated(k); }) << "order_created" << "order:12" << "{}";
        QTest::newRow("order_updated") << F([k] { return PosObservability::orderUpdated(k, Json{{"line_id", 5}, {"qty", 2}}); })
                                       << "order_updated" << "order:12" << R"({"line_id":5,"qty":2})";
        QTest::newRow("item_added") << F([k] { return PosObservability::itemAdded(k, Json{{"count", 2}, {"order_id", 301}}); })
                                    << "item_added" << "order:12" << R"({"count":2,"order_id":301})";
        QTest::newRow("item_removed") << F([k] { return PosObservability::itemRemoved(k, Json{{"line_id", -2}, {"qty", 1}, {"local_only", true}}); })
                                      << "item_removed" << "order:12" << R"({"line_id":-2,"qty":1,"local_only":true})";
        QTest::newRow("table_transferred") << F([k] { return PosObservability::tableTransferred(k, Json{{"to_table", "14"}}); })
                                           << "table_transferred" << "table:12" << R"({"to_table":"14"})";
        QTest::newRow("payment_started") << F([] { return PosObservability::paymentStarted(QStringLiteral("s-1"), Json{{"settlement_id", "s-1"}}); })
                                         << "payment_started" << "payment:s-1" << R"({"settlement_id":"s-1"})";
        QTest::newRow("payment_completed") << F([] { return PosObservability::paymentCompleted(QStringLiteral("s-1"), Json{{"settlement_id", "s-1"}}); })
                                           << "payment_completed" << "payment:s-1" << R"({"settlement_id":"s-1"})";
        QTest::newRow("print_acknowledged") << F([] { return PosObservability::printAcknowledged(QStringLiteral("receipt:301")); })
                                            << "print_acknowledged" << "print_job:receipt:301" << "{}";
        QTest::newRow("print_failed") << F([] { return PosObservability::printFailed(QStringLiteral("receipt:301"), Json{{"error", "no paper"}}); })
                                      << "print_failed" << "print_job:receipt:301" << R"({"error":"no paper"})";
    }

    void catalogue()
    {
        QFETCH(std::function<QCoro::Task<void>()>, emitIt);
        QFETCH(QString, type);
        QFETCH(QString, scope);
        QFETCH(QString, payload);
        runTask(emitIt());
        QCOMPARE(m_rows.size(), 1);
        QCOMPARE(m_rows.first().type, type);
        QCOMPARE(m_rows.first().scope, scope);
        QCOMPARE(m_rows.first().payload, payload);
    }

    // Storage failing never fails the emitter; listeners still get the event.
    void failedStorageIsLoggedAndSwallowed()
    {
        // The co_return after the throw is not reached, but it makes the lambda a coroutine: the
        // exception then travels in the task and comes out where the task is awaited, not from the
        // call itself.
        PosEventStore::instance().setWriter([](PosEventStore::Row) -> QCoro::Task<void> {
            throw std::runtime_error("database is locked");
            co_return;
        });
        QSignalSpy broadcast(&PosEventBus::instance(), &PosEventBus::eventRecorded);
        QSignalSpy changed(&PosEventBus::instance(), &PosEventBus::changed);
        // Has to be set before the event is sent; the test also fails if the message does not
        // come.
        QTest::ignoreMessage(QtDebugMsg, "PosEventBus persist failed: database is locked");
        runTask(PosObservability::orderCreated(QStringLiteral("12")));
        QCOMPARE(changed.count(), 1);
        QTRY_COMPARE(broadcast.count(), 1);
        QCOMPARE(broadcast.first().first().value<PosEventRecord>().type(), QStringLiteral("order_created"));

        // An empty writer is a failure with a message of its own, and it is swallowed in the same
        // way.
        PosEventStore::instance().setWriter({});
        QTest::ignoreMessage(QtDebugMsg, "PosEventBus persist failed: the event log has no database");
        runTask(PosObservability::syncStarted());
    }

    // Text that is not UTF-8 cannot be written as JSON: the append fails, the emitter does not.
    void unwritablePayloadIsLogged()
    {
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^PosEventBus persist failed: .*UTF-8")));
        // The bytes FF and FE cannot occur in UTF-8. The payload fails to become text before the
        // writer is called, so no row arrives.
        runTask(PosObservability::printFailed(QStringLiteral("receipt:1"), Json{{"error", std::string("\xff\xfe")}}));
        QCOMPARE(m_rows.size(), 0);
    }

    void broadcastRunsAfterTheEmitter()
    {
        bool delivered = false;
        // A direct connection runs the slot inside the emit itself, so delivered staying false
        // shows that the signal is held back, not just the slot. The slot writes to a local
        // variable, hence the disconnect at the end.
        auto c = connect(&PosEventBus::instance(), &PosEventBus::eventRecorded, this, [&delivered] { delivered = true; },
                         Qt::DirectConnection);
        auto task = PosObservability::syncStarted(); // the writer completes at once
        QVERIFY(task.isReady());
        QVERIFY(!delivered);
        QTRY_VERIFY(delivered);
        disconnect(c);
    }

    void recordJson()
    {
        // A fixed id and time make the whole text comparable. The null payload is written as {}
        // and the milliseconds are kept.
        const auto r = PosEventRecord::create(QStringLiteral("id-1"), QStringLiteral("sync_started"), QStringLiteral("_global"),
                                              QDateTime(QDate(2025, 3, 1), QTime(9, 15, 2, 417)), nullptr);
        QCOMPARE(QString::fromStdString(r.toJson().dump()),
                 QStringLiteral(R"({"id":"id-1","type":"sync_started","scope":"_global","timestamp":"2025-03-01T09:15:02.417","payload":{}})"));
    }

    // The lock guard's takes and releases reach the log once attached.
    void lockGuardRecordsThroughTheBus()
    {
        PosObservability::attachConcurrencyGuard();
        // The empty body leaves just the guard's own two events, acquired and then released. The
        // key becomes the scope, and the second argument the owner.
        runTask(PosConcurrencyGuard::instance().runExclusive(QStringLiteral("table:12"), QStringLiteral("local"),
                                                             []() -> QCoro::Task<void> { co_return; }));
        // Taken off before the checks: a failed QCOMPARE leaves the method at once, and the
        // recorder would stay attached for later tests.
        PosConcurrencyGuard::instance().setRecorder({});
        QCOMPARE(m_rows.size(), 2);
        QCOMPARE(m_rows.at(0).type, QStringLiteral("concurrency_lock_acquired"));
        QCOMPARE(m_rows.at(0).scope, QStringLiteral("table:12"));
        QCOMPARE(m_rows.at(0).payload, QStringLiteral(R"({"owner":"local"})"));
        QCOMPARE(m_rows.at(1).type, QStringLiteral("concurrency_lock_released"));
    }
};

POS_TEST(TestPosEventLog)
#include "test_event_log.moc"

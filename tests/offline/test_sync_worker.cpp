#include "core/pos_api_exception.h"
#include "core/pos_detached.h"
#include "offline/pos_sync_events.h"
#include "support/async_test.h"
#include "support/test_registry.h"
#include "offline/pos_refused_changes.h"
#include "sync_fixture.h"

#include <QSignalSpy>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

const QString kItemsRoute = QStringLiteral("/api/v1/pos/tables/{table}/items");
const QString kDispatchRoute = QStringLiteral("/api/v1/pos/tables/{table}/dispatch");
const QString kTransferRoute = QStringLiteral("/api/v1/pos/tables/{table}/transfer");

Json addition(const QString &table, double qty)
{
    return Json{{"table", table.toStdString()}, {"items", Json::array({Json{{"item_id", 101}, {"qty", qty}}})}};
}

QList<int> processedPerPass(const SyncFixture &f)
{
    QList<int> out;
    for (const PosEventRecord &e : f.events)
        if (e.type() == QLatin1String("sync_completed"))
            out << e.payload()["processed"].get<int>();
    return out;
}

double qtyOf(const standin::Request &r)
{
    return r.json()["items"][0]["qty"].get<double>();
}

int pendingCount(SyncFixture &f)
{
    return int(runTask(f.store->loadPending()).size());
}

} // namespace

class TestSyncWorker : public QObject
{
    Q_OBJECT

private slots:
    void init() { QCoreApplication::sendPostedEvents(); }

    void batchSize_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("batch");
        const QList<QPair<int, int>> cases = {{1, 1},   {5, 5},   {6, 5},   {7, 6},   {8, 6},   {9, 7},   {11, 7},  {12, 8},
                                              {14, 8},  {15, 9},  {16, 9},  {17, 10}, {19, 10}, {20, 11}, {22, 11}, {23, 12},
                                              {24, 12}, {25, 13}, {27, 13}, {28, 14}, {30, 14}, {31, 15}, {32, 15}, {33, 16},
                                              {35, 16}, {36, 17}, {38, 17}, {39, 18}, {40, 18}, {41, 19}, {43, 19}, {44, 20},
                                              {59, 20}, {60, 20}, {70, 20}, {1000, 20}};
        for (const auto &[n, batch] : cases)
            QTest::addRow("%d", n) << n << batch;
    }

    void batchSize()
    {
        QFETCH(int, n);
        QFETCH(int, batch);
        QCOMPARE(PosSyncWorker::batchSizeFor(n), batch);
    }

    void onePassReplaysInCreatedOrder()
    {
        SyncFixture f;
        const auto records = QList<PosMutationRecord>{f.enqueue(PosMutationType::createOrder, addition(QStringLiteral("3"), 1)),
                                                      f.enqueue(PosMutationType::createOrder, addition(QStringLiteral("3"), 2)),
                                                      f.enqueue(PosMutationType::createOrder, addition(QStringLiteral("3"), 3))};
        QSignalSpy flushComplete(&PosSyncEvents::instance(), &PosSyncEvents::flushComplete);
        QSignalSpy reconciled(&PosSyncEvents::instance(), &PosSyncEvents::reconciled);
        f.flush();

        const QList<standin::Request> sent = f.replays();
        QCOMPARE(sent.size(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(qtyOf(sent.at(i)), double(i + 1));
        for (const PosMutationRecord &r : records)
            QCOMPARE(f.status(r.id()), QStringLiteral("synced"));
        QCOMPARE(processedPerPass(f), QList<int>{3});
        QTRY_COMPARE(f.countEvents(QStringLiteral("sync_started")), 1);
        QCOMPARE(flushComplete.count(), 1);
        // The table is announced once, after the flush.
        QCOMPARE(reconciled.count(), 1);
        // The answer's order became the table's snapshot; the table has nothing pending.
        const std::optional<Json> snapshot = runTask(f.db().loadOrderSnapshot(QStringLiteral("3")));
        QVERIFY(snapshot);
        QCOMPARE(int((*snapshot)["items"].size()), 1); // the server keeps one line per item
        QCOMPARE((*snapshot)["items"][0]["qty"].get<double>(), 6.0);
        QVERIFY(!f.reconciler->hasPendingMutationsForTable(QStringLiteral("3")));
        QVERIFY(f.syncState.all().isEmpty());
    }

    // Three additions to one table flushed, heard by a screen of the table (which reads the table
    // at each announcement) and by the floor plan (which reads the plan at each): the table is
    // read once after the flush, and the plan once.
    void aFlushIsFollowedByOneReadOfTheTableAndOneOfThePlan()
    {
        SyncFixture f;
        const QString table = QStringLiteral("3");
        for (int qty = 1; qty <= 3; ++qty)
            f.enqueue(PosMutationType::createOrder, addition(table, qty));
        int asked = 0;
        int answered = 0;
        const auto read = [&](QCoro::Task<void> reading) {
            ++asked;
            posRunDetached([](QCoro::Task<void> r, int *done) -> QCoro::Task<void> {
                co_await std::move(r);
                ++*done;
            }(std::move(reading), &answered), QStringLiteral("test: "));
        };
        QObject listener;
        const auto readBoth = [&](const QString &key) {
            const QString k = key;
            read([](std::shared_ptr<TablesApi> tables, QString k) -> QCoro::Task<void> {
                co_await tables->fetchTableOrder(k);
            }(f.sharedTables, k));
            read([](std::shared_ptr<TablesApi> tables) -> QCoro::Task<void> {
                co_await tables->fetchFloorPlan(std::nullopt);
            }(f.sharedTables));
        };
        connect(&PosSyncEvents::instance(), &PosSyncEvents::reconciled, &listener, readBoth);
        const int before = f.server.requestCount();
        f.flush();
        QCOMPARE(f.replays().size(), 3);
        QTRY_VERIFY(asked > 0 && answered == asked);
        // The reads from the first send on (the pass reads the table before it, for the basis its
        // changes are judged on should an answer be lost).
        int tableReads = 0;
        int planReads = 0;
        bool sent = false;
        const QList<standin::Request> requests = f.server.requests();
        for (int i = before; i < requests.size(); ++i) {
            sent = sent || requests.at(i).method == QLatin1String("POST");
            if (!sent || requests.at(i).method != QLatin1String("GET"))
                continue;
            tableReads += requests.at(i).path == QStringLiteral("/api/v1/pos/tables/3");
            planReads += requests.at(i).path == QStringLiteral("/api/v1/pos/floor-plan");
        }
        QCOMPARE(tableReads, 1);
        QCOMPARE(planReads, 1);
    }

    // A screen that hears a table announced finds the pending tables as the flush left them: the
    // tables it touched are announced once it has ended, with nothing of theirs pending.
    void aDeliveredTableIsAnnouncedAfterThePendingTablesAreRead()
    {
        SyncFixture f;
        f.enqueue(PosMutationType::createOrder, addition(QStringLiteral("3"), 1));
        f.enqueue(PosMutationType::createOrder, addition(QStringLiteral("4"), 1));
        f.enqueue(PosMutationType::createOrder, addition(QStringLiteral("4"), 2));
        runTask(f.reconciler->refreshPendingTables());
        QVERIFY(f.reconciler->hasPendingMutationsForTable(QStringLiteral("3")));

        QHash<QString, bool> pendingWhenFirstAnnounced;
        QObject listener;
        connect(&PosSyncEvents::instance(), &PosSyncEvents::reconciled, &listener, [&](const QString &table) {
            if (!pendingWhenFirstAnnounced.contains(table))
                pendingWhenFirstAnnounced.insert(table, f.reconciler->hasPendingMutationsForTable(table));
        });
        f.flush();

        QTRY_VERIFY(pendingWhenFirstAnnounced.contains(QStringLiteral("4")));
        QCOMPARE(pendingWhenFirstAnnounced.value(QStringLiteral("3"), true), false);
        QCOMPARE(pendingWhenFirstAnnounced.value(QStringLiteral("4"), true), false);
        QVERIFY(!f.reconciler->hasPendingMutationsForTable(QStringLiteral("4")));
        QCOMPARE(f.replays().size(), 3);
    }

    void batchesFollowEachOther_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QList<int>>("passes");
        QTest::newRow("6") << 6 << QList<int>{5, 1};
        // Each pass sizes its batch from what it loads: 70, 50, 30, 16, 7 and 1 left.
        QTest::newRow("70") << 70 << QList<int>{20, 20, 14, 9, 6, 1};
    }

    // A pass that ended at its batch size with more pending announces a queue change, and that
    // starts the next pass; nothing else does.
    void batchesFollowEachOther()
    {
        QFETCH(int, n);
        QFETCH(QList<int>, passes);
        SyncFixture f;
        // Spread over tables, so that the stand-in's orders stay small.
        for (int i = 0; i < n; ++i)
            f.enqueue(PosMutationType::createOrder, addition(QString::number(1 + i % 6), 1));

        f.flush();
        QCOMPARE(processedPerPass(f), QList<int>{passes.first()});
        QCOMPARE(pendingCount(f), n - passes.first());

        f.worker->start();
        QTRY_COMPARE_WITH_TIMEOUT(pendingCount(f), 0, 20000);
        QTRY_COMPARE(processedPerPass(f), passes);
        QTRY_VERIFY(!f.worker->isFlushing());
        QCOMPARE(f.replays().size(), n);
    }

    // A refused change's lane waits out its back-off: a pass before it ends leaves the lane alone,
    // and its end wakes the worker.
    void failedReplayWaitsItsBackoff()
    {
        SyncFixture f;
        const Json order = f.openOrder(QStringLiteral("3"));
        const PosMutationRecord r = f.enqueue(PosMutationType::transferTable,
                                              Json{{"from_table", "3"}, {"to_table", "5"}, {"line_ids", Json::array({order["items"][0]["id"]})},
                                                   {"order_id", order["id"]}});
        f.server.setFault(QStringLiteral("POST"), kTransferRoute, standin::Response::json(Json{{"message", "busy"}}, 409), 1);
        f.jitter = 321;
        f.flush();
        QCOMPARE(f.status(r.id()), QStringLiteral("pending"));
        QCOMPARE(f.retryCount(r.id()), 1);
        QCOMPARE(f.wakes.armed(), QList<std::chrono::milliseconds>{2321ms});

        f.nowMs += 2320;
        f.flush();
        QCOMPARE(f.replays().size(), 1);
        QCOMPARE(f.status(r.id()), QStringLiteral("pending"));

        f.nowMs += 1;
        QCOMPARE(f.wakes.fire(), 1);
        QTRY_COMPARE(f.status(r.id()), QStringLiteral("synced"));
        QCOMPARE(f.retryCount(r.id()), 1);
        QCOMPARE(f.replays().size(), 2);
    }

    void fiveFailuresFailForGood()
    {
        SyncFixture f;
        f.openOrder(QStringLiteral("3"));
        const PosMutationRecord r = f.enqueue(PosMutationType::printJob, Json{{"table", "3"}, {"order_id", 1}});
        f.server.setFault(QStringLiteral("POST"), kDispatchRoute, standin::Response::json(Json{{"message", "printer room on fire"}}, 500));
        f.jitter = 499;

        QList<std::chrono::milliseconds> backoffs;
        for (int attempt = 1; attempt <= 5; ++attempt) {
            f.flush();
            QCOMPARE(f.retryCount(r.id()), attempt);
            QCOMPARE(f.status(r.id()), attempt < 5 ? QStringLiteral("pending") : QStringLiteral("failed"));
            if (attempt < 5) {
                backoffs << f.wakes.armed().value(0);
                f.nowMs += backoffs.last().count();
            }
        }
        QCOMPARE(backoffs, (QList<std::chrono::milliseconds>{2499ms, 4499ms, 8499ms, 16499ms}));
        QTRY_COMPARE(f.countEvents(QStringLiteral("sync_failed")), 1);
        const PosEventRecord failed = f.events.at(f.eventTypes().indexOf(QStringLiteral("sync_failed")));
        QCOMPARE(failed.scope(), QStringLiteral("_global"));
        QCOMPARE(failed.payload()["mutation_type"], Json("print_job"));
        QCOMPARE(failed.payload()["error"], Json("printer room on fire"));
        QCOMPARE(f.row(r.id())->lastError(), std::optional<QString>(QStringLiteral("printer room on fire")));
        QCOMPARE(f.syncState.statusOf(QStringLiteral("print_job:3")), std::optional<PosSyncStatus>(PosSyncStatus::failed));
        QCOMPARE(f.syncState.statusOf(QStringLiteral("order:3")), std::optional<PosSyncStatus>(PosSyncStatus::failed));

        const int sent = f.replays().size();
        QCOMPARE(sent, 5);
        f.flush();
        QCOMPARE(f.replays().size(), sent);
        QCOMPARE(pendingCount(f), 0);
        // No second announcement: whatever the pass announced has been posted by now.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(f.countEvents(QStringLiteral("sync_failed")), 1);
    }

    void leavingTheForegroundStopsBeforeTheNextMutation()
    {
        SyncFixture f;
        const auto records = f.enqueueAdditions(QStringLiteral("3"), 3);
        std::shared_ptr<PosMutationReplayer> replayer = f.replayer;
        bool secondFlushReady = false;
        f.makeWorker([&f, replayer, &secondFlushReady](PosMutationRecord record) {
            // A flush asked for while this pass replays returns at once.
            auto second = f.worker->flush();
            secondFlushReady = second.isReady();
            f.worker->didChangeAppLifecycleState(PosAppLifecycleState::inactive);
            return replayer->replay(std::move(record));
        });
        f.flush();
        QVERIFY(secondFlushReady);
        QCOMPARE(f.replays().size(), 1);
        QCOMPARE(f.status(records.at(0).id()), QStringLiteral("synced"));
        QCOMPARE(f.status(records.at(1).id()), QStringLiteral("pending"));

        // Not in the foreground: nothing is sent at all.
        f.flush();
        QCOMPARE(f.replays().size(), 1);
        // The row read ahead with the first one's mark is no longer held.
        QVERIFY(!f.inflight.isHeld(records.at(1).id()));
    }

    void aRowWrittenAgainWhileTheOneBeforeIsSentIsNotSentStale()
    {
        SyncFixture f;
        const auto first = f.enqueue(PosMutationType::createOrder, addition(QStringLiteral("3"), 1));
        const auto second = f.enqueue(PosMutationType::createOrder, addition(QStringLiteral("5"), 1));
        std::shared_ptr<PosMutationReplayer> replayer = f.replayer;
        MutationQueueStore *store = f.store;
        bool once = false;
        f.makeWorker([replayer, store, second, &once](PosMutationRecord record) {
            if (!once) {
                once = true;
                // A new write of the second change's id lands while the first is on the wire.
                runTask(store->enqueue(PosMutationRecord::create(second.id(), PosMutationType::createOrder,
                                                                 addition(QStringLiteral("5"), 9), QDateTime::currentDateTime())));
            }
            return replayer->replay(std::move(record));
        });
        f.flush();
        // Only the first is sent in this pass; the second goes in a later one, as written last.
        QCOMPARE(f.replays().size(), 1);
        QCOMPARE(f.replays().first().path, QStringLiteral("/api/v1/pos/tables/3/items"));
        QCOMPARE(f.status(first.id()), QStringLiteral("synced"));
        f.flush();
        QCOMPARE(f.replays().size(), 2);
        QCOMPARE(f.status(second.id()), QStringLiteral("synced"));
        QCOMPARE(qtyOf(f.replays().last()), 9.0);
    }

    // --- triggers

    void returnToForegroundProbesFlushesAndAsksForReconcile()
    {
        SyncFixture f;
        const auto records = f.enqueueAdditions(QStringLiteral("3"), 2);
        f.worker->didChangeAppLifecycleState(PosAppLifecycleState::paused);
        QVERIFY(!f.worker->isForeground());
        QCOMPARE(f.server.requestCount(), 0);

        QSignalSpy flushComplete(&PosSyncEvents::instance(), &PosSyncEvents::flushComplete);
        QSignalSpy reconcileAll(&PosSyncEvents::instance(), &PosSyncEvents::reconcileAll);
        f.worker->didChangeAppLifecycleState(PosAppLifecycleState::resumed);
        QVERIFY(f.worker->isForeground());
        QTRY_COMPARE(reconcileAll.count(), 1);
        QCOMPARE(f.status(records.at(0).id()), QStringLiteral("synced"));
        QCOMPARE(f.status(records.at(1).id()), QStringLiteral("synced"));
        // One after the pass that sent something, one after the return itself.
        QCOMPARE(flushComplete.count(), 2);
        QVERIFY(f.server.requestsTo(QStringLiteral("GET"), ServicesFixture::probePath).size() >= 2);
    }

    void applicationStateDecidesTheForeground()
    {
        SyncFixture f;
        f.worker->start();
        QTRY_VERIFY(!f.worker->isFlushing());
        QVERIFY(QMetaObject::invokeMethod(qApp, "applicationStateChanged", Qt::DirectConnection,
                                          Q_ARG(Qt::ApplicationState, Qt::ApplicationInactive)));
        QVERIFY(!f.worker->isForeground());
        f.enqueueAdditions(QStringLiteral("3"), 1);
        PosSyncEvents::instance().notifyQueueChanged();
        QCoreApplication::sendPostedEvents();
        QTest::qWait(0);
        QVERIFY(!f.worker->isFlushing());
        QCOMPARE(f.replays().size(), 0);

        QVERIFY(QMetaObject::invokeMethod(qApp, "applicationStateChanged", Qt::DirectConnection,
                                          Q_ARG(Qt::ApplicationState, Qt::ApplicationActive)));
        QVERIFY(f.worker->isForeground());
        QTRY_COMPARE(f.replays().size(), 1);
    }

    void queueChangeStartsAPass()
    {
        SyncFixture f;
        f.worker->start();
        f.worker->start(); // idempotent: one subscription
        QTRY_VERIFY(!f.worker->isFlushing());
        const auto records = f.enqueueAdditions(QStringLiteral("3"), 1);
        PosSyncEvents::instance().notifyQueueChanged();
        QTRY_COMPARE(f.status(records.at(0).id()), QStringLiteral("synced"));
        QTRY_VERIFY(!f.worker->isFlushing());
        QCOMPARE(f.replays().size(), 1);
        QTRY_COMPARE(f.countEvents(QStringLiteral("sync_completed")), 1);
    }

    void networkFoundBackStartsAPass()
    {
        SyncFixture f;
        f.takeNetworkDown();
        QSignalSpy connectivity(&PosSyncEvents::instance(), &PosSyncEvents::connectivityChanged);
        f.worker->start();
        // The first announcement can only be "not reachable".
        QTRY_COMPARE(connectivity.count(), 1);
        QCOMPARE(connectivity.first().first().toBool(), false);

        const auto records = f.enqueueAdditions(QStringLiteral("3"), 1);
        f.server.clearFaults();
        // Nothing is sent until something triggers the worker.
        QTest::qWait(0);
        QCOMPARE(f.replays().size(), 0);

        PosSyncEvents::instance().notifyConnectivity(true);
        QTRY_COMPARE(f.status(records.at(0).id()), QStringLiteral("synced"));
        QTRY_VERIFY(!f.worker->isFlushing());
    }

    void networkDownSendsNothing()
    {
        SyncFixture f;
        const auto records = f.enqueueAdditions(QStringLiteral("3"), 1);
        f.takeNetworkDown();
        f.flush();
        QCOMPARE(f.replays().size(), 0);
        QCOMPARE(f.status(records.at(0).id()), QStringLiteral("pending"));
        QCOMPARE(f.countEvents(QStringLiteral("sync_started")), 0);
    }

    // --- a signed-out terminal

    void nothingIsReplayedWithoutASession()
    {
        SyncFixture f;
        const auto records = f.enqueueAdditions(QStringLiteral("3"), 2);
        f.session = false;
        f.flush();
        QCOMPARE(f.server.requestCount(), 0);
        QCOMPARE(f.status(records.at(0).id()), QStringLiteral("pending"));

        // Signed out after the first replay: the second waits.
        f.session = true;
        std::shared_ptr<PosMutationReplayer> replayer = f.replayer;
        f.makeWorker([&f, replayer](PosMutationRecord record) {
            f.session = false;
            return replayer->replay(std::move(record));
        });
        f.flush();
        QCOMPARE(f.replays().size(), 1);
        QCOMPARE(f.status(records.at(0).id()), QStringLiteral("synced"));
        QCOMPARE(f.status(records.at(1).id()), QStringLiteral("pending"));
        QCOMPARE(f.retryCount(records.at(1).id()), 0);
    }

    void unauthorizedAnswerUsesNoAttempt()
    {
        SyncFixture f;
        const auto first = f.enqueue(PosMutationType::createOrder, addition(QStringLiteral("3"), 1));
        const auto other = f.enqueue(PosMutationType::createOrder, addition(QStringLiteral("5"), 1));
        f.server.setFault(QStringLiteral("POST"), kItemsRoute, standin::Response::json(Json{{"message", "Unauthenticated."}}, 401));
        f.flush();
        QCOMPARE(f.replays().size(), 1); // the pass ended
        for (const auto &r : {first, other}) {
            QCOMPARE(f.status(r.id()), QStringLiteral("pending"));
            QCOMPARE(f.retryCount(r.id()), 0);
        }
        QCOMPARE(SqlInspector(f.temp.path()).value(QStringLiteral("SELECT COUNT(*) FROM conflict_log")).toInt(), 0);
        QCOMPARE(f.syncState.statusOf(QStringLiteral("order:3")), std::optional<PosSyncStatus>(PosSyncStatus::localPending));

        f.server.clearFaults();
        f.flush();
        QVERIFY(f.wakes.armed().isEmpty()); // no back-off: still the first attempt
        QCOMPARE(f.status(first.id()), QStringLiteral("synced"));
        QCOMPARE(f.status(other.id()), QStringLiteral("synced"));
    }

    // --- no answer from the server

    void noAnswerEndsThePassWithoutUsingAnAttempt_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("connection reset") << int(standin::Response::Kind::Reset);
        QTest::newRow("hangs") << int(standin::Response::Kind::Hang);
        QTest::newRow("proxy error page") << int(standin::Response::Kind::Answer);
        QTest::newRow("broken exchange") << int(standin::Response::Kind::Garbage);
    }

    void noAnswerEndsThePassWithoutUsingAnAttempt()
    {
        QFETCH(int, kind);
        SyncFixture f;
        f.client->setAttemptTimeout(150ms);
        const auto first = f.enqueue(PosMutationType::createOrder, addition(QStringLiteral("3"), 1));
        const auto other = f.enqueue(PosMutationType::createOrder, addition(QStringLiteral("5"), 1));
        const standin::Response fault = kind == int(standin::Response::Kind::Reset) ? standin::Response::reset()
            : kind == int(standin::Response::Kind::Hang)                             ? standin::Response::hang()
            : kind == int(standin::Response::Kind::Garbage)                          ? standin::Response::garbage()
                                                                                      : standin::Response::html(502);
        f.server.setFault(QStringLiteral("POST"), kItemsRoute, fault);
        f.flush();
        for (const standin::Request &r : f.replays())
            QCOMPARE(r.path, QStringLiteral("/api/v1/pos/tables/3/items")); // the pass ended at the first
        for (const auto &r : {first, other}) {
            QCOMPARE(f.status(r.id()), QStringLiteral("pending"));
            QCOMPARE(f.retryCount(r.id()), 0);
        }
        QCOMPARE(SqlInspector(f.temp.path()).value(QStringLiteral("SELECT COUNT(*) FROM conflict_log")).toInt(), 0);
        QCOMPARE(f.countEvents(QStringLiteral("sync_completed")), 0);

        f.server.clearFaults();
        f.flush();
        QCOMPARE(f.status(first.id()), QStringLiteral("synced"));
        QCOMPARE(f.status(other.id()), QStringLiteral("synced"));
        QVERIFY(f.wakes.armed().isEmpty());
    }

    // --- per-table order

    void aTableWaitsBehindItsPutBackChange()
    {
        SyncFixture f;
        const auto a1 = f.enqueue(PosMutationType::createOrder, addition(QStringLiteral("3"), 1));
        const auto a2 = f.enqueue(PosMutationType::createOrder, addition(QStringLiteral("3"), 2));
        const auto b1 = f.enqueue(PosMutationType::createOrder, addition(QStringLiteral("5"), 1));
        const auto t = f.enqueue(PosMutationType::transferTable,
                                 Json{{"from_table", "6"}, {"to_table", "3"}, {"line_ids", Json::array({1})}});
        f.server.setFault(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/tables/3/items"),
                          standin::Response::json(Json{{"message", "try later"}}, 503), 1);
        f.flush();
        QCOMPARE(f.status(a1.id()), QStringLiteral("pending"));
        QCOMPARE(f.retryCount(a1.id()), 1);
        QCOMPARE(f.status(a2.id()), QStringLiteral("pending"));
        QCOMPARE(f.retryCount(a2.id()), 0);
        QCOMPARE(f.status(b1.id()), QStringLiteral("synced"));
        // A transfer into the held table waits as well.
        QCOMPARE(f.status(t.id()), QStringLiteral("pending"));
        QCOMPARE(f.replays().size(), 2);

        f.server.clearRequests();
        f.flushLater();
        QCOMPARE(f.status(a1.id()), QStringLiteral("synced"));
        QCOMPARE(f.status(a2.id()), QStringLiteral("synced"));
        const QList<standin::Request> sent = f.replays();
        QVERIFY(sent.size() >= 2);
        QCOMPARE(qtyOf(sent.at(0)), 1.0);
        QCOMPARE(qtyOf(sent.at(1)), 2.0);
    }

    // --- overlapping passes and claims

    void twoFlushesNeverOverlap()
    {
        SyncFixture f;
        const auto records = f.enqueueAdditions(QStringLiteral("3"), 4);
        auto one = f.worker->flush();
        auto two = f.worker->flush();
        runTask(std::move(one));
        runTask(std::move(two));
        QCoreApplication::sendPostedEvents();
        QTRY_COMPARE(f.countEvents(QStringLiteral("sync_started")), 1);
        QCOMPARE(f.replays().size(), 4);
        for (const auto &r : records)
            QCOMPARE(f.status(r.id()), QStringLiteral("synced"));
    }

    void aRowDoneMeanwhileIsNotSentAgain()
    {
        SyncFixture f;
        const auto records = f.enqueueAdditions(QStringLiteral("3"), 2);
        const auto other = f.enqueue(PosMutationType::createOrder, addition(QStringLiteral("5"), 1));
        std::shared_ptr<PosMutationReplayer> replayer = f.replayer;
        const QString second = records.at(1).id();
        bool once = false;
        f.makeWorker([&f, replayer, second, &once](PosMutationRecord record) {
            if (!once) {
                once = true;
                runTask(f.store->markSynced(second)); // the engine sent it meanwhile
            }
            return replayer->replay(std::move(record));
        });
        f.flush();
        QCOMPARE(f.replays().size(), 2);
        QCOMPARE(f.status(other.id()), QStringLiteral("synced"));
    }

    void aRowWrittenAgainWhileItIsSentKeepsItsNewChange()
    {
        SyncFixture f;
        // Held here: the change goes out without a read of its table first.
        f.holdServerOrder(QStringLiteral("3"));
        const auto first = f.enqueue(PosMutationType::createOrder, addition(QStringLiteral("3"), 1), QStringLiteral("same-id"));
        std::shared_ptr<PosMutationReplayer> replayer = f.replayer;
        bool once = false;
        f.makeWorker([&f, replayer, &once](PosMutationRecord record) {
            if (!once) {
                once = true;
                // The same id written again while the first version is on its way.
                f.enqueue(PosMutationType::createOrder, addition(QStringLiteral("3"), 9), QStringLiteral("same-id"));
            }
            return replayer->replay(std::move(record));
        });
        f.flush();
        QCOMPARE(f.replays().size(), 1);
        QCOMPARE(qtyOf(f.replays().first()), 1.0);
        // The mark of the first send does not land on the second version: it is still to be sent.
        QCOMPARE(f.status(first.id()), QStringLiteral("pending"));
        f.flush();
        QCOMPARE(f.replays().size(), 2);
        QCOMPARE(qtyOf(f.replays().last()), 9.0);
        QCOMPARE(f.status(first.id()), QStringLiteral("synced"));
    }

    void aRowHeldInThisProcessIsSkippedWithItsTable()
    {
        SyncFixture f;
        const auto a1 = f.enqueue(PosMutationType::createOrder, addition(QStringLiteral("3"), 1));
        const auto a2 = f.enqueue(PosMutationType::createOrder, addition(QStringLiteral("3"), 2));
        const auto b1 = f.enqueue(PosMutationType::createOrder, addition(QStringLiteral("5"), 1));
        QVERIFY(f.inflight.tryClaim(a1.id()));
        f.flush();
        QCOMPARE(f.status(a1.id()), QStringLiteral("pending"));
        QCOMPARE(f.status(a2.id()), QStringLiteral("pending"));
        QCOMPARE(f.status(b1.id()), QStringLiteral("synced"));
        QVERIFY(f.inflight.isHeld(a1.id())); // not released by the worker: not its claim
        f.inflight.release(a1.id());
    }

    // The window is read while the probe asks: a row another sender of this process takes in
    // that time is still left to it, with the rows behind it on its table.
    void aRowTakenWhileTheProbeAsksIsSkippedWithItsTable()
    {
        SyncFixture f;
        const auto a1 = f.enqueue(PosMutationType::createOrder, addition(QStringLiteral("3"), 1));
        const auto a2 = f.enqueue(PosMutationType::createOrder, addition(QStringLiteral("3"), 2));
        const auto b1 = f.enqueue(PosMutationType::createOrder, addition(QStringLiteral("5"), 1));
        bool taken = false;
        MutationInflightRegistry *inflight = &f.inflight;
        const QString heldId = a1.id();
        f.server.route(QStringLiteral("GET"), SyncFixture::probePath, [&taken, inflight, heldId](const standin::Request &) {
            if (!taken)
                taken = inflight->tryClaim(heldId);
            return standin::Response::empty(204);
        });
        f.flush();
        QVERIFY(taken);
        QCOMPARE(f.status(a1.id()), QStringLiteral("pending"));
        QCOMPARE(f.status(a2.id()), QStringLiteral("pending"));
        QCOMPARE(f.status(b1.id()), QStringLiteral("synced"));
        QCOMPARE(f.replays().size(), 1);
        QVERIFY(f.inflight.isHeld(a1.id()));
        f.inflight.release(a1.id());
    }

    void anotherProcessesClaimIsRespectedAndADeadOneTakenOver()
    {
        SyncFixture f;
        const auto live = f.enqueue(PosMutationType::createOrder, addition(QStringLiteral("3"), 1));
        const auto dead = f.enqueue(PosMutationType::createOrder, addition(QStringLiteral("5"), 1));
        // The print agent is sending one right now.
        std::unique_ptr<PosLocalDatabase> agent = f.temp.openAnother();
        QVERIFY(runTask(queueOver(*agent)->claim(live.id())));
        // The other was left "syncing" by a process that ended.
        SqlInspector(f.temp.path()).exec(QStringLiteral("UPDATE mutation_queue SET status = 'syncing' WHERE id = ?"), {dead.id()});

        f.flush();
        QCOMPARE(f.status(live.id()), QStringLiteral("syncing"));
        QCOMPARE(f.status(dead.id()), QStringLiteral("synced"));
        QCOMPARE(f.replays().size(), 1);
        QCOMPARE(f.replays().first().path, QStringLiteral("/api/v1/pos/tables/5/items"));
        agent->shutdown();
    }

    // The first row of a pass is claimed by the run that sends it: a row that changed after the
    // pass read its window is met as it is then, as a claim of its own would meet it.
    void theFirstRowIsTakenAsItIsWhenTheRunClaimsIt_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("firstAfter");
        QTest::addColumn<QString>("sameTableAfter"); // the row behind it on its table
        QTest::addColumn<int>("sent");
        QTest::newRow("claimed by the other process") << QStringLiteral("claimed") << QStringLiteral("syncing") << QStringLiteral("pending") << 1;
        QTest::newRow("delivered by the other process") << QStringLiteral("delivered") << QStringLiteral("synced") << QStringLiteral("synced") << 2;
        // Its lane waits out the back-off, table 5 goes.
        QTest::newRow("put back for a retry") << QStringLiteral("retry") << QStringLiteral("pending") << QStringLiteral("pending") << 1;
    }

    void theFirstRowIsTakenAsItIsWhenTheRunClaimsIt()
    {
        QFETCH(QString, change);
        QFETCH(QString, firstAfter);
        QFETCH(QString, sameTableAfter);
        QFETCH(int, sent);
        SyncFixture f;
        // The print agent holds a row of a table of its own, which tells its claimant's name.
        const auto agentsRow = f.enqueue(PosMutationType::createOrder, addition(QStringLiteral("9"), 1));
        std::unique_ptr<PosLocalDatabase> agent = f.temp.openAnother();
        QVERIFY(runTask(queueOver(*agent)->claim(agentsRow.id())));
        const QString agentOwner =
            SqlInspector(f.temp.path()).value(QStringLiteral("SELECT owner FROM mutation_queue WHERE id = ?"), {agentsRow.id()}).toString();
        QVERIFY(!agentOwner.isEmpty());

        const auto a1 = f.enqueue(PosMutationType::createOrder, addition(QStringLiteral("3"), 1));
        const auto a2 = f.enqueue(PosMutationType::createOrder, addition(QStringLiteral("3"), 2));
        const auto b1 = f.enqueue(PosMutationType::createOrder, addition(QStringLiteral("5"), 1));
        const QString path = f.temp.path();
        bool changed = false;
        f.server.route(QStringLiteral("GET"), SyncFixture::probePath, [&changed, change, path, agentOwner, id = a1.id()](const standin::Request &) {
            if (!changed) {
                changed = true;
                SqlInspector db(path);
                if (change == QLatin1String("claimed"))
                    db.exec(QStringLiteral("UPDATE mutation_queue SET status = 'syncing', owner = ? WHERE id = ?"), {agentOwner, id});
                else if (change == QLatin1String("delivered"))
                    db.exec(QStringLiteral("UPDATE mutation_queue SET status = 'synced' WHERE id = ?"), {id});
                else
                    db.exec(QStringLiteral("UPDATE mutation_queue SET retry_count = 1 WHERE id = ?"), {id});
            }
            return standin::Response::empty(204);
        });
        f.flush();

        QVERIFY(changed);
        QCOMPARE(f.status(a1.id()), firstAfter);
        QCOMPARE(f.status(a2.id()), sameTableAfter);
        QCOMPARE(f.status(b1.id()), QStringLiteral("synced"));
        QCOMPARE(f.replays().size(), sent);
        // Only the other process's claims are left.
        QCOMPARE(SqlInspector(path)
                     .value(QStringLiteral("SELECT COUNT(*) FROM mutation_queue WHERE status = 'syncing' AND owner IS NOT ?"), {agentOwner})
                     .toInt(),
                 0);
        // Each change the server has, it has once, in its table's order.
        QList<double> expected;
        if (change == QLatin1String("retry")) {
            QCOMPARE(f.appliedQuantities(QStringLiteral("3")), expected);
            f.flushLater();
            expected = {1.0, 2.0};
        } else if (sameTableAfter == QLatin1String("synced")) {
            expected = {2.0};
        }
        QCOMPARE(f.appliedQuantities(QStringLiteral("3")), expected);
        agent->shutdown();
    }

    void aClaimedRowIsReadAgainBeforeItIsSent()
    {
        SyncFixture f;
        const auto first = f.enqueue(PosMutationType::createOrder, addition(QStringLiteral("3"), 1));
        const auto second = f.enqueue(PosMutationType::createOrder, addition(QStringLiteral("5"), 1));
        std::shared_ptr<PosMutationReplayer> replayer = f.replayer;
        const QString path = f.temp.path();
        f.makeWorker([replayer, path, id = second.id()](PosMutationRecord record) {
            // After the pass loaded its list, another pass put the second row back twice.
            SqlInspector(path).exec(QStringLiteral("UPDATE mutation_queue SET retry_count = 2 WHERE id = ?"), {id});
            return replayer->replay(std::move(record));
        });
        f.jitter = 7;
        f.flush();
        // Met as it is now: its lane waits out the back-off of a change put back twice.
        QCOMPARE(f.status(first.id()), QStringLiteral("synced"));
        QCOMPARE(f.status(second.id()), QStringLiteral("pending"));
        QCOMPARE(f.wakes.armed(), QList<std::chrono::milliseconds>{4007ms});
        f.nowMs += 4007;
        QCOMPARE(f.wakes.fire(), 1);
        QTRY_COMPARE(f.status(second.id()), QStringLiteral("synced"));
    }

    // --- a run of changes sent and marked on the database thread

    void aRunStopsBeforeItsNextSendWhenThePassMustEnd_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<bool>("resumes"); // a later pass sends the rest
        QTest::newRow("left the foreground") << QStringLiteral("background") << true;
        QTest::newRow("stopped") << QStringLiteral("stop") << false;
        QTest::newRow("signed out") << QStringLiteral("sign-out") << false;
    }

    void aRunStopsBeforeItsNextSendWhenThePassMustEnd()
    {
        QFETCH(QString, cause);
        QFETCH(bool, resumes);
        SyncFixture f;
        const auto records = f.enqueueAdditions(QStringLiteral("3"), 5);
        // While the second change is on the wire (the server runs on this thread).
        int itemRequests = 0;
        QObject::connect(&f.server, &standin::Server::requestReceived, &f.server, [&](int index) {
            if (!f.server.requests().at(index).path.endsWith(QLatin1String("/items")) || ++itemRequests != 2)
                return;
            if (cause == QLatin1String("background")) {
                f.worker->didChangeAppLifecycleState(PosAppLifecycleState::inactive);
            } else if (cause == QLatin1String("stop")) {
                f.worker->stop();
            } else {
                f.session = false;
                posRunDetached(f.client->clearSession(), QStringLiteral("test: "));
            }
        });
        f.flush();
        QCOMPARE(f.replays().size(), 2);
        for (int i = 0; i < records.size(); ++i) {
            QCOMPARE(f.status(records.at(i).id()), i < 2 ? QStringLiteral("synced") : QStringLiteral("pending"));
            QCOMPARE(f.retryCount(records.at(i).id()), 0);
        }
        // No row is left claimed: another process may send them.
        QCOMPARE(SqlInspector(f.temp.path()).value(QStringLiteral("SELECT COUNT(*) FROM mutation_queue WHERE status = 'syncing'")).toInt(), 0);
        if (!resumes)
            return;

        f.worker->didChangeAppLifecycleState(PosAppLifecycleState::resumed);
        QTRY_VERIFY(!f.worker->isFlushing());
        f.flush();
        for (const auto &r : records)
            QCOMPARE(f.status(r.id()), QStringLiteral("synced"));
        // Each change reached the server once, in order.
        QCOMPARE(f.appliedQuantities(QStringLiteral("3")).size(), records.size());
        QCOMPARE(f.replays().size(), records.size());
    }

    void aSessionRefusedInARunIsHandledOnceAndLosesNothing()
    {
        SyncFixture f;
        const std::optional<QString> token = runTask(f.client->getToken());
        int signedOut = 0;
        f.client->setUnauthorizedCallback([&f, &signedOut]() -> QCoro::Task<void> {
            ++signedOut;
            f.session = false;
            co_return;
        });
        const auto records = f.enqueueAdditions(QStringLiteral("3"), 4);
        const auto other = f.enqueue(PosMutationType::createOrder, addition(QStringLiteral("5"), 1));
        int itemRequests = 0;
        QObject::connect(&f.server, &standin::Server::requestReceived, &f.server, [&](int index) {
            if (f.server.requests().at(index).path.endsWith(QLatin1String("/items")) && ++itemRequests == 3)
                f.server.setFault(QStringLiteral("POST"), kItemsRoute, standin::Response::json(Json{{"message", "Unauthenticated."}}, 401), 1);
        });
        f.flush();
        QCOMPARE(signedOut, 1);
        QVERIFY(!f.client->hasToken());
        QCOMPARE(f.replays().size(), 3); // nothing sent after the refusal
        for (int i = 0; i < records.size(); ++i) {
            QCOMPARE(f.status(records.at(i).id()), i < 2 ? QStringLiteral("synced") : QStringLiteral("pending"));
            QCOMPARE(f.retryCount(records.at(i).id()), 0); // a refused session uses no attempt
        }
        QCOMPARE(f.status(other.id()), QStringLiteral("pending"));
        QCOMPARE(SqlInspector(f.temp.path()).value(QStringLiteral("SELECT COUNT(*) FROM conflict_log")).toInt(), 0);

        // Signed in again: the rest goes, each change once.
        runTask(f.client->saveToken(token));
        f.session = true;
        f.flush();
        for (const auto &r : records)
            QCOMPARE(f.status(r.id()), QStringLiteral("synced"));
        QCOMPARE(f.status(other.id()), QStringLiteral("synced"));
        QCOMPARE(f.appliedQuantities(QStringLiteral("3")).size(), records.size());
        QCOMPARE(signedOut, 1);
    }

    void aSendOnTheDatabaseThreadLeavesTheDatabaseToOtherCalls()
    {
        SyncFixture f;
        const auto records = f.enqueueAdditions(QStringLiteral("3"), 2);
        f.server.setFault(QStringLiteral("POST"), kItemsRoute, standin::Response::held(), 1);
        bool passEnded = false;
        posRunDetached([](PosSyncWorker *worker, bool *ended) -> QCoro::Task<void> {
            co_await worker->flush();
            *ended = true;
        }(f.worker.get(), &passEnded), QStringLiteral("test: "));
        QTRY_COMPARE(f.server.heldCount(), 1);
        // The first change is out and unanswered: the database still serves everyone else.
        QCOMPARE(f.status(records.at(0).id()), QStringLiteral("syncing"));
        QCOMPARE(f.status(records.at(1).id()), QStringLiteral("pending"));
        QVERIFY(!passEnded);

        f.server.releaseHeld();
        QTRY_VERIFY(passEnded);
        for (const auto &r : records)
            QCOMPARE(f.status(r.id()), QStringLiteral("synced"));
        QCOMPARE(f.appliedQuantities(QStringLiteral("3")).size(), records.size());
    }

    // --- the server back, housekeeping that fails

    // The probe asks the internet, not the server: a server that hung and came back is noticed by
    // its next answer to any request, and the queue drains then, without another change queued.
    void theServersNextAnswerDrainsTheQueue_data()
    {
        QTest::addColumn<bool>("networkGone");
        QTest::newRow("the server hung") << false;
        QTest::newRow("the network was gone") << true;
    }

    void theServersNextAnswerDrainsTheQueue()
    {
        QFETCH(bool, networkGone);
        SyncFixture f;
        f.client->setAttemptTimeout(150ms);
        f.worker->start();
        QTRY_VERIFY(!f.worker->isFlushing());
        if (networkGone)
            f.takeNetworkDown();
        else
            f.server.setFault(QStringLiteral("POST"), kItemsRoute, standin::Response::hang());
        const auto records = f.enqueueAdditions(QStringLiteral("3"), 2);
        QSignalSpy passes(f.worker.get(), &PosSyncWorker::passesEnded);
        PosSyncEvents::instance().notifyQueueChanged();
        QTRY_VERIFY(f.worker->isFlushing());
        QTRY_VERIFY(!f.worker->isFlushing());
        QCOMPARE(f.status(records.at(0).id()), QStringLiteral("pending"));
        QCOMPARE(f.retryCount(records.at(0).id()), 0);

        f.server.clearFaults();
        // Any request of the terminal that the server answers, here a table's order.
        runTask(f.tables->fetchTableOrder(QStringLiteral("5")));
        for (const auto &r : records)
            QTRY_COMPARE(f.status(r.id()), QStringLiteral("synced"));
        QCOMPARE(f.appliedQuantities(QStringLiteral("3")).size(), records.size());
    }

    // A pass whose event-log trim fails still announces the changes left beyond its batch.
    void aFailedTrimDoesNotHoldBackTheNextBatch()
    {
        SyncFixture f;
        const auto records = f.enqueueAdditions(QStringLiteral("3"), 7); // a batch of 6, then 1
        // The trim's first read fails from now on.
        SqlInspector(f.temp.path()).exec(QStringLiteral("DROP TABLE pos_events"));
        f.worker->start();
        QTRY_COMPARE(pendingCount(f), 0);
        QTRY_VERIFY(!f.worker->isFlushing());
        QCOMPARE(f.appliedQuantities(QStringLiteral("3")).size(), records.size());
    }

    // A change the server refuses is told to the screens, the last refusal as final.
    void aRefusedChangeIsAnnounced()
    {
        SyncFixture f;
        const auto record = f.enqueue(PosMutationType::createOrder, addition(QStringLiteral("3"), 1));
        f.server.setFault(QStringLiteral("POST"), kItemsRoute,
                          standin::Response::json(Json{{"message", "The order is already settled."}}, 409));
        QSignalSpy refused(&PosSyncEvents::instance(), &PosSyncEvents::changeRefused);
        for (int attempt = 0; attempt < PosSyncWorker::maxAttempts; ++attempt)
            f.flushLater();
        QCOMPARE(f.status(record.id()), QStringLiteral("failed"));
        QTRY_COMPARE(refused.count(), PosSyncWorker::maxAttempts);
        for (int i = 0; i < refused.count(); ++i) {
            QCOMPARE(refused.at(i).at(0).toString(), QStringLiteral("3"));
            QCOMPARE(refused.at(i).at(1).toString(), PosMutationType(PosMutationType::createOrder).wireName());
            QCOMPARE(refused.at(i).at(2).toString(), QStringLiteral("The order is already settled."));
            QCOMPARE(refused.at(i).at(3).toBool(), i == refused.count() - 1);
        }
    }

    // A change the server refuses for good waits in the queue for the cashier, with the server's
    // words and the table: failed after the fifth refusal, or at once where the server's state
    // wins over it (sent once, never again). A settlement the server already holds, and a change
    // still to be tried again, are no refusal.
    void aChangeRefusedForGoodWaitsForTheCashier_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("duplicate");
        QTest::addColumn<int>("sends");
        QTest::addColumn<bool>("told");
        const QString table = QStringLiteral("/api/v1/pos/tables/{table}");
        const int attempts = PosSyncWorker::maxAttempts;
        QTest::newRow("addition, conflict") << int(PosMutationType::createOrder) << "POST" << kItemsRoute << 409 << false << attempts << true;
        QTest::newRow("addition, invalid") << int(PosMutationType::createOrder) << "POST" << kItemsRoute << 422 << false << 1 << true;
        QTest::newRow("line edit, line gone") << int(PosMutationType::updateOrder) << "PATCH" << table + "/items/{line}" << 404 << false << 1
                                              << true;
        QTest::newRow("transfer, conflict") << int(PosMutationType::transferTable) << "POST" << kTransferRoute << 409 << false << attempts
                                            << true;
        QTest::newRow("kitchen send, invalid") << int(PosMutationType::printJob) << "POST" << kDispatchRoute << 422 << false << attempts
                                               << true;
        QTest::newRow("settlement, conflict") << int(PosMutationType::settleOrder) << "POST" << table + "/settle" << 409 << false << attempts
                                              << true;
        QTest::newRow("settlement the server holds") << int(PosMutationType::settleOrder) << "POST" << table + "/settle" << 409 << true << 1
                                                     << false;
    }
    void aChangeRefusedForGoodWaitsForTheCashier()
    {
        QFETCH(int, kind);
        QFETCH(QString, method);
        QFETCH(QString, route);
        QFETCH(int, status);
        QFETCH(bool, duplicate);
        QFETCH(int, sends);
        QFETCH(bool, told);
        SyncFixture f;
        const QString words = QStringLiteral("The order is no longer open on this table.");
        const PosMutationType type(static_cast<PosMutationType::Value>(kind));
        Json payload{{"table", "3"}, {"order_id", 41}};
        if (type == PosMutationType::createOrder)
            payload = addition(QStringLiteral("3"), 1);
        else if (type == PosMutationType::updateOrder)
            payload = Json{{"table", "3"}, {"order_item_id", 7}, {"qty", 2.0}};
        else if (type == PosMutationType::transferTable)
            payload = Json{{"from_table", "3"}, {"to_table", "5"}, {"line_ids", Json::array({7})}, {"order_id", 41}};
        else if (type == PosMutationType::settleOrder)
            payload = Json{{"table", "3"}, {"order_id", 41}, {"settlement_type", "cash"}, {"settlement_id", "s-1"}};
        const PosMutationRecord record = f.enqueue(type, payload);
        Json body{{"message", words.toStdString()}};
        if (duplicate)
            body["duplicate"] = true;
        f.server.setFault(method, route, standin::Response::json(body, status));
        QSignalSpy refused(&PosSyncEvents::instance(), &PosSyncEvents::changeRefused);
        for (int attempt = 0; attempt < PosSyncWorker::maxAttempts + 1; ++attempt)
            f.flushLater();

        QCOMPARE(f.replays().size(), sends);
        QCOMPARE(runTask(f.store->loadPending()).size(), 0);
        const QList<PosMutationRecord> waiting = runTask(f.store->loadRefusals());
        QCOMPARE(waiting.size(), told ? 1 : 0);
        QTRY_COMPARE(refused.count(), sends - (told ? 0 : 1));
        if (!told)
            return;
        QCOMPARE(waiting.first().id(), record.id());
        QCOMPARE(waiting.first().table(), QStringLiteral("3"));
        QCOMPARE(waiting.first().type(), type);
        QCOMPARE(waiting.first().lastError(), std::optional<QString>(words));
        // The last announcement says it is not sent again.
        QCOMPARE(refused.last().at(0).toString(), QStringLiteral("3"));
        QCOMPARE(refused.last().at(2).toString(), words);
        QVERIFY(refused.last().at(3).toBool());
    }

    // A queued change the server refuses and that is to be tried again goes again when its
    // back-off ends, with nothing else happening meanwhile (no change, no return to the
    // foreground), and the cashier is told of it, with its table and the server's words, from
    // its first refusal until it reaches the server.
    void aRefusedChangeIsTriedAgainWhenItsBackoffEnds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("words");
        QTest::newRow("kitchen send") << int(PosMutationType::printJob) << kDispatchRoute << QStringLiteral("The kitchen is closed for tonight.");
        QTest::newRow("settlement") << int(PosMutationType::settleOrder) << QStringLiteral("/api/v1/pos/tables/{table}/settle")
                                    << QStringLiteral("The cash register of this shift is closed.");
    }
    void aRefusedChangeIsTriedAgainWhenItsBackoffEnds()
    {
        QFETCH(int, kind);
        QFETCH(QString, route);
        QFETCH(QString, words);
        SyncFixture f;
        const Json order = f.openOrder(QStringLiteral("3"));
        const PosMutationType type(static_cast<PosMutationType::Value>(kind));
        Json payload{{"table", "3"}, {"order_id", order["id"]}};
        if (type == PosMutationType::settleOrder) {
            payload["settlement_type"] = "cash";
            payload["settlement_id"] = "s-77";
        }
        const PosMutationRecord record = f.enqueue(type, payload);
        f.server.setFault(QStringLiteral("POST"), route, standin::Response::json(Json{{"message", words.toStdString()}}, 422));
        f.jitter = 123;
        f.flush();
        QCOMPARE(f.status(record.id()), QStringLiteral("pending"));
        QCOMPARE(f.retryCount(record.id()), 1);
        QCOMPARE(f.replays().size(), 1);
        // Told from the first refusal, as a change that waits to be sent again.
        QList<PosMutationRecord> told = runTask(f.store->loadRefusals());
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.first().id(), record.id());
        QCOMPARE(told.first().table(), QStringLiteral("3"));
        QCOMPARE(told.first().lastError(), std::optional<QString>(words));
        QVERIFY(PosRefusedChanges::isTriedAgain(told.first()));
        // One timer, for the end of the back-off.
        QCOMPARE(f.wakes.armed(), QList<std::chrono::milliseconds>{2123ms});

        // The server takes it now; nothing happens until the back-off has passed.
        f.server.clearFaults();
        f.nowMs += 2123;
        QCOMPARE(f.wakes.fire(), 1);
        QTRY_COMPARE(f.status(record.id()), QStringLiteral("synced"));
        QTRY_VERIFY(!f.worker->isFlushing());
        QCOMPARE(f.replays().size(), 2);
        QVERIFY(f.wakes.armed().isEmpty());
        QVERIFY(runTask(f.store->loadRefusals()).isEmpty());
    }

    // The back-off is counted from the refusal: a pass that meets the change before it ends leaves
    // its lane waiting for what is left of it; the timer wakes the worker for each end once, and
    // not in the background.
    void aPassBeforeTheBackoffEndsLeavesItsLaneWaiting()
    {
        SyncFixture f;
        f.openOrder(QStringLiteral("3"));
        const PosMutationRecord r = f.enqueue(PosMutationType::printJob, Json{{"table", "3"}, {"order_id", 1}});
        f.server.setFault(QStringLiteral("POST"), kDispatchRoute, standin::Response::json(Json{{"message", "busy"}}, 500));
        f.flush();
        QCOMPARE(f.wakes.armed(), QList<std::chrono::milliseconds>{2000ms});
        f.nowMs += 500;
        f.flush();
        QCOMPARE(f.replays().size(), 1);
        QCOMPARE(f.retryCount(r.id()), 1);
        QCOMPARE(f.wakes.armed(), QList<std::chrono::milliseconds>{2000ms});
        f.nowMs += 1500;
        QCOMPARE(f.wakes.fire(), 1);
        QTRY_COMPARE(f.retryCount(r.id()), 2);
        QTRY_VERIFY(!f.worker->isFlushing());
        QCOMPARE(f.wakes.armed(), QList<std::chrono::milliseconds>{4000ms});

        // Due while the application is in the background: no pass; the return starts one.
        f.worker->didChangeAppLifecycleState(PosAppLifecycleState::paused);
        f.nowMs += 4000;
        const int sent = f.replays().size();
        QCOMPARE(f.wakes.fire(), 1);
        QCoreApplication::processEvents();
        QVERIFY(!f.worker->isFlushing());
        QCOMPARE(f.replays().size(), sent);
        QVERIFY(f.wakes.armed().isEmpty());
    }

    void aNewTableSessionReachesTheRestOfARun()
    {
        SyncFixture f;
        const auto records = f.enqueueAdditions(QStringLiteral("3"), 5);
        int itemRequests = 0;
        QObject::connect(&f.server, &standin::Server::requestReceived, &f.server, [&](int index) {
            if (f.server.requests().at(index).path.endsWith(QLatin1String("/items")) && ++itemRequests == 2)
                f.client->setTableSessionToken(QStringLiteral("session-after"));
        });
        f.flush();
        for (const auto &r : records)
            QCOMPARE(f.status(r.id()), QStringLiteral("synced"));
        const QList<standin::Request> sent = f.replays();
        QCOMPARE(sent.size(), records.size()); // each once, in the same pass
        for (int i = 0; i < sent.size(); ++i)
            QCOMPARE(sent.at(i).header("X-Pos-Table-Session"), i < 2 ? QByteArray() : QByteArrayLiteral("session-after"));
    }
};

POS_TEST(TestSyncWorker)
#include "test_sync_worker.moc"

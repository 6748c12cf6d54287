/*
 * Tests how queued offline changes, replayed answers and refetches become the local copy of a
 * table's order, over a temporary database. Most cases store openOrder() as the snapshot of table
 * 12, run one coroutine to its end with runTask, and check the returned "order" or what
 * loadOrderSnapshot finds afterwards. Announcements are checked with spies on the one
 * PosSyncEvents instance of the process, which the store and the reconciler are both given. The
 * last cases cover the replay back-off and the status map for optimistic changes, which use
 * neither the database nor that instance.
 */
#include "domain/mappers/order_state_mapper.h"
#include "offline/mutation_queue_store.h"
#include "offline/optimistic_sync_state.h"
#include "offline/pos_state_reconciler.h"
#include "offline/pos_sync_events.h"
#include "offline/pos_transaction_engine.h"
#include "offline_test_support.h"
#include "support/async_test.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QtTest>

#include <stdexcept>

namespace {

Json openOrder()
{
    return Json{{"id", 301},
                {"table_id", 12},
                {"status", "open"},
                {"items", Json::array({Json{{"id", 1}, {"item_id", 101}, {"qty", 1}, {"kitchen_pending", true}},
                                       Json{{"id", 2}, {"item_id", 102}, {"qty", 2}, {"kitchen_printed", true}}})},
                {"guest_count", 2}};
}

} // namespace

// Database, store and reconciler are new for each case, but the event instance is shared by the
// whole process, so events still posted when a case ends can reach the next one.
class TestStateReconciler : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempDatabase> m_temp;
    // Declared after the database it is built on, and before the reconciler built on both, so the
    // reverse order of destruction also takes the users down first.
    std::unique_ptr<MutationQueueStore> m_store;
    std::unique_ptr<PosStateReconciler> m_reconciler;

    PosStateReconciler &rec() { return *m_reconciler; }
    PosLocalDatabase &db() { return m_temp->db(); }

private slots:
    void init()
    {
        // Delivers what an earlier case left posted while this case has no spy yet, so a late
        // announcement is not counted here.
        QCoreApplication::sendPostedEvents();
        m_temp = std::make_unique<TempDatabase>();
        m_store = std::make_unique<MutationQueueStore>(db(), PosSyncEvents::instance());
        m_reconciler = std::make_unique<PosStateReconciler>(db(), *m_store, PosSyncEvents::instance());
    }

    void cleanup()
    {
        // The reconciler was given the store and the database, and the store the database, so each
        // goes before what it was built on.
        m_reconciler.reset();
        m_store.reset();
        m_temp.reset();
    }

    // The snapshot holds two lines under order 301. The payload brings one item with an id, one
    // without, and order id 302. Both old lines stay and only Tea is appended, so 2 + 1 = 3 lines,
    // and the order's id becomes 302.
    void additionsOnAnOrderKeepItsLinesAndTakeTheOrderId()
    {
        runTask(db().upsertOrderSnapshot(QStringLiteral("12"), openOrder()));
        const Json payload{{"table", "12"},
                           {"items", Json::array({Json{{"item_id", 5}, {"name", "Tea"}, {"unit_price", 750}}, Json{{"qty", 2}}})},
                           {"order_id", 302}};
        const Json wrapped = runTask(rec().wrapOfflineResponse(payload, PosTransactionEngine::queuedResponse(PosMutationType::createOrder, "m"),
                                                               PosMutationType::createOrder));
        const Json order = wrapped["order"];
        QCOMPARE(order["id"], Json(302));
        QCOMPARE(order["items"].size(), size_t(3)); // the item without "item_id" adds nothing
        QCOMPARE(order["items"][2]["name"], Json("Tea"));
        QCOMPARE(order["items"][2]["unit_price"], Json(750));
        // An item without a quantity counts as one. Json compares numbers by value, so an integer
        // 1 would pass here as well.
        QCOMPARE(order["items"][2]["qty"], Json(1.0));
        // This case calls no enqueue: the table counts as having pending changes without a queue
        // row put there by the test.
        QVERIFY(rec().hasPendingMutationsForTable(QStringLiteral("12")));
    }

    // The expected column holds JSON text as dump() writes it, so strings keep their quotes and
    // 3.0 differs from 3. A quantity sent as a JSON integer stays an integer (5), while one read
    // from text becomes a floating-point number (3.0).
    void editsPatchTheOrderOrOneLine_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("pointer");
        QTest::addColumn<QString>("expected");
        QTest::newRow("blank note clears") << R"({"table":"12","notes":"  "})" << "/notes" << "null";
        QTest::newRow("note trimmed") << R"({"table":"12","notes":" window "})" << "/notes" << R"("window")";
        QTest::newRow("guests") << R"({"table":"12","guest_count":4})" << "/guest_count" << "4";
        QTest::newRow("line qty") << R"({"table":"12","order_item_id":2,"qty":5})" << "/items/1/qty" << "5";
        QTest::newRow("line note untrimmed") << R"({"table":"12","order_item_id":"1","notes":" no salt "})" << "/items/0/notes"
                                             << R"(" no salt ")";
        QTest::newRow("other line untouched") << R"({"table":"12","order_item_id":2,"qty":5})" << "/items/0/qty" << "1";
        // The quantity as the server's lines read: "٣" is 3; one that does not read leaves the line.
        QTest::newRow("line qty ٣") << R"({"table":"12","order_item_id":2,"qty":"٣"})" << "/items/1/qty" << "3.0";
        QTest::newRow("line qty 12kg") << R"({"table":"12","order_item_id":2,"qty":"12kg"})" << "/items/1/qty" << "2";
        QTest::newRow("line id 2.5 names no line") << R"({"table":"12","order_item_id":2.5,"qty":5})" << "/items/1/qty" << "2";
    }

    // The answer passed in is empty, so the expected values can come only from the snapshot and
    // the payload. at() throws when the pointer names a missing member, so a cleared note has to
    // be stored as null, not erased from the order.
    void editsPatchTheOrderOrOneLine()
    {
        QFETCH(QString, payload);
        QFETCH(QString, pointer);
        QFETCH(QString, expected);
        runTask(db().upsertOrderSnapshot(QStringLiteral("12"), openOrder()));
        const Json wrapped = runTask(rec().wrapOfflineResponse(Json::parse(payload.toStdString()), Json::object(), PosMutationType::updateOrder));
        QCOMPARE(QString::fromStdString(wrapped["order"].at(Json::json_pointer(pointer.toStdString())).dump()), expected);
    }

    // An added item reads as the server's lines do ("٣" is 3 of it); an item or a quantity that
    // does not read adds no optimistic line, never a line of item 0 or of 1 of something.
    void addedItemsReadByTheOneRules_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("shown"); // item and quantity of the line the screen shows
        QTest::newRow("quantity ٣") << R"({"item_id":5,"qty":"٣"})" << "5 x 3";
        QTest::newRow("quantity ۳") << R"({"item_id":5,"qty":"۳"})" << "5 x 3";
        // A comma reads as the decimal mark, so this is one and a half, not fifteen.
        QTest::newRow("quantity 1,5") << R"({"item_id":5,"qty":"1,5"})" << "5 x 1.5";
        QTest::newRow("quantity missing") << R"({"item_id":5})" << "5 x 1";
        QTest::newRow("item id text 5") << R"({"item_id":"5","qty":2})" << "5 x 2";
        QTest::newRow("quantity 12kg") << R"({"item_id":5,"qty":"12kg"})" << "none";
        QTest::newRow("quantity 1e300") << R"({"item_id":5,"qty":1e300})" << "none";
        QTest::newRow("quantity true") << R"({"item_id":5,"qty":true})" << "none";
        QTest::newRow("item id text 1e19") << R"({"item_id":"1e19"})" << "none";
        // One more than the largest unsigned 64-bit integer, so the JSON parser delivers it as a
        // floating-point number and the item reader never sees an integer.
        QTest::newRow("item id 2^64") << R"({"item_id":18446744073709551616})" << "none";
        // An id given as text must be written as an integer; a whole value such as 5.0 is not
        // enough.
        QTest::newRow("item id text 5.0") << R"({"item_id":"5.0"})" << "none";
        QTest::newRow("item id true") << R"({"item_id":true})" << "none";
        QTest::newRow("item id 5.5") << R"({"item_id":5.5})" << "none";
        QTest::newRow("item id -3") << R"({"item_id":-3})" << "none";
    }
    // No snapshot is stored first, so a line in the result can come only from the item under test.
    void addedItemsReadByTheOneRules()
    {
        QFETCH(QString, item);
        const Json payload{{"table", "12"}, {"items", Json::array({Json::parse(item.toStdString())})}};
        const Json order = runTask(rec().wrapOfflineResponse(payload, Json::object(), PosMutationType::createOrder))["order"];
        // As the screen reads the optimistic order, and as it is stored for the next change.
        const PosOrderStateEntity state = OrderStateMapper::fromEntity(PosTableOrderEntity::fromOrderMap(order));
        // Stays "none" only if the order has no line at all. A line whose item id is missing would
        // show as "0 x ..." through value_or(0) and fail the row instead of passing for a refused
        // item.
        QString shown = QStringLiteral("none");
        if (!state.lines().isEmpty())
            shown = QStringLiteral("%1 x %2").arg(state.lines().first().itemId().value_or(0)).arg(state.lines().first().qty());
        // QTEST takes the expected value from the data column called "shown"; the local variable
        // is the actual one.
        QTEST(shown, "shown");
        // Holds for the refused items too: the table gets a stored order even when no line was
        // added to it.
        QVERIFY(runTask(db().loadOrderSnapshot(QStringLiteral("12"))));
    }

    // Four items whose ids do not read ("1e19", 2^64, "5.0", true) never make four lines of item 0.
    void itemsWhoseIdsDoNotReadShareNoLine()
    {
        // The one item that reads stands last, so each refusal has to skip its own item and must
        // not end the reading of the list.
        const Json payload{{"table", "12"},
                           {"items", Json::parse(R"([{"item_id":"1e19"},{"item_id":18446744073709551616},{"item_id":"5.0"},{"item_id":true},{"item_id":7}])")}};
        const Json order = runTask(rec().wrapOfflineResponse(payload, Json::object(), PosMutationType::createOrder))["order"];
        QCOMPARE(order["items"].size(), size_t(1));
        QCOMPARE(order["items"][0]["item_id"], Json(7));
    }

    void aQueuedDispatchMarksWaitingLinesSent()
    {
        runTask(db().upsertOrderSnapshot(QStringLiteral("12"), openOrder()));
        const Json order = runTask(rec().wrapOfflineResponse(Json{{"table", "12"}, {"order_id", 301}}, Json::object(),
                                                             PosMutationType::printJob))["order"];
        QCOMPARE(order["printed_count"], Json(1));
        QCOMPARE(order["items"][0]["kitchen_pending"], Json(false));
        QCOMPARE(order["items"][0]["kitchen_dispatched"], Json(true));
        QVERIFY(!order["items"][1].contains("kitchen_dispatched"));
    }

    void finishedOrdersAreNeverKept_data()
    {
        QTest::addColumn<QString>("status");
        // The status is compared without its outer blanks and regardless of case.
        QTest::newRow("cancelled") << QStringLiteral("  CANCELLED ");
        QTest::newRow("completed") << QStringLiteral("completed");
    }

    void finishedOrdersAreNeverKept()
    {
        QFETCH(QString, status);
        Json finished = openOrder();
        finished["status"] = status.toStdString();
        // An open copy is stored first, so saving the finished order has to remove a row; merely
        // not writing one would fail the check.
        runTask(db().upsertOrderSnapshot(QStringLiteral("12"), openOrder()));
        runTask(rec().saveSnapshot(QStringLiteral("12"), PosTableOrderEntity::fromOrderMap(finished)));
        QVERIFY(!runTask(db().loadOrderSnapshot(QStringLiteral("12"))));

        // Nor from a replayed answer or a refetch.
        runTask(db().upsertOrderSnapshot(QStringLiteral("12"), openOrder()));
        // The save above removed the copy, so it had to be stored again; without it the check
        // after the replay would pass even if the merge did nothing.
        const auto record = PosMutationRecord::create("m", PosMutationType::createOrder, Json{{"table", "12"}}, QDateTime::currentDateTime());
        runTask(rec().mergeFromReplay(record, Json{{"order", finished}}));
        QVERIFY(!runTask(db().loadOrderSnapshot(QStringLiteral("12"))));
    }

    // An answer without "order" tells nothing about the table's state, so the copy must stay the
    // same to the last character of its dump, while the table is still announced.
    void aReplayWithoutOrderKeepsTheSnapshotAndStillAnnounces()
    {
        runTask(db().upsertOrderSnapshot(QStringLiteral("12"), openOrder()));
        QSignalSpy reconciled(&PosSyncEvents::instance(), &PosSyncEvents::reconciled);
        const auto record = PosMutationRecord::create("m", PosMutationType::updateOrder, Json{{"table", "12"}}, QDateTime::currentDateTime());
        runTask(rec().mergeFromReplay(record, Json{{"ok", true}}));
        // wait() succeeds only on a signal that arrives while it waits, so the announcement has to
        // come after runTask has returned, not from within the merge.
        QVERIFY(reconciled.wait(5000));
        QCOMPARE(reconciled.first().first().toString(), QStringLiteral("12"));
        QCOMPARE(QString::fromStdString(runTask(db().loadOrderSnapshot(QStringLiteral("12")))->dump()),
                 QString::fromStdString(openOrder().dump()));
    }

    // The server took the change; its answer's order does not read. No copy is kept, neither
    // that order nor the one from before the change, whatever the change was, and the table is
    // still announced so that it is read again.
    void anAnswerWhoseOrderDoesNotReadLeavesNoCopy_data()
    {
        // Two fields can make a line unreadable, its quantity and its id. They are spread over
        // three kinds of change because the outcome must not depend on the kind.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("kitchen send, quantity") << int(PosMutationType::printJob) << QStringLiteral("qty") << QStringLiteral("12kg");
        QTest::newRow("kitchen send, line id") << int(PosMutationType::printJob) << QStringLiteral("id") << QStringLiteral("1e19");
        QTest::newRow("addition, quantity") << int(PosMutationType::createOrder) << QStringLiteral("qty") << QStringLiteral("12kg");
        QTest::newRow("line edit, line id") << int(PosMutationType::updateOrder) << QStringLiteral("id") << QStringLiteral("1e19");
    }

    void anAnswerWhoseOrderDoesNotReadLeavesNoCopy()
    {
        QFETCH(int, kind);
        QFETCH(QString, key);
        QFETCH(QString, value);
        Json unreadable = openOrder();
        unreadable["items"][1][key.toStdString()] = value.toStdString();
        const Json answer{{"order", unreadable}, {"printed_count", 1}};
        const auto record = PosMutationRecord::create("m", PosMutationType(PosMutationType::Value(kind)), Json{{"table", "12"}},
                                                      QDateTime::currentDateTime());

        // snapshotOf is static and gets only the record and the answer, so the decision can be
        // checked before any database is involved. A change that names the table but carries no
        // order stands for removing the copy; it is not the same as no change.
        const std::optional<PosLocalDatabase::SnapshotChange> change = PosStateReconciler::snapshotOf(record, answer);
        QVERIFY(change);
        QCOMPARE(change->tableKey, QStringLiteral("12"));
        QVERIFY(!change->order);

        runTask(db().upsertOrderSnapshot(QStringLiteral("12"), openOrder()));
        QSignalSpy reconciled(&PosSyncEvents::instance(), &PosSyncEvents::reconciled);
        runTask(rec().mergeFromReplay(record, answer));
        // Counts the rows themselves instead of calling loadOrderSnapshot, so a row that is left
        // but does not load would show as well.
        QCOMPARE(SqlInspector(m_temp->path()).value(QStringLiteral("SELECT COUNT(*) FROM local_order_snapshots")).toInt(), 0);
        QVERIFY(reconciled.wait(5000));
        QCOMPARE(reconciled.first().first().toString(), QStringLiteral("12"));
    }

    // A move's answer holds the target table's order too. It is kept as that table's copy only by
    // the rules the table's own order is kept by (it reads, it is not finished), and only for a
    // target whose id reads by the one rule of ids (4.5 names no table 4). A target order they
    // refuse leaves that table no copy: its older one is no longer the server's order.
    void aMoveKeepsItsTargetsOrderByTheRulesOfItsOwn_data()
    {
        // The target column says what becomes of table 4's copy. For "kept", change->other carries
        // the order; for "dropped", otherDropped names the table; for "none", both stay empty
        // because the answer names no table.
        QTest::addColumn<QString>("toTableId");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("target");
        QTest::newRow("an order that reads") << "4" << QString() << QString() << "kept";
        QTest::newRow("the target's id as text") << "\"4\"" << QString() << QString() << "kept";
        QTest::newRow("a quantity that does not read") << "4" << "qty" << "12kg" << "dropped";
        QTest::newRow("a line id that does not read") << "4" << "id" << "1e19" << "dropped";
        QTest::newRow("a finished order") << "4" << "status" << "completed" << "dropped";
        QTest::newRow("a target id 4.5") << "4.5" << QString() << QString() << "none";
        QTest::newRow("a target id that is no id") << "true" << QString() << QString() << "none";
    }

    void aMoveKeepsItsTargetsOrderByTheRulesOfItsOwn()
    {
        QFETCH(QString, toTableId);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, target);
        Json toOrder = openOrder();
        toOrder["id"] = 302;
        toOrder["table_id"] = 4;
        // A status belongs to the order itself, the other keys to its second line. An empty key
        // leaves the target order readable and open.
        if (key == QLatin1String("status"))
            toOrder["status"] = value.toStdString();
        else if (!key.isEmpty())
            toOrder["items"][1][key.toStdString()] = value.toStdString();
        // Only the answer's to_table_id varies; the payload names table 4 in all rows. The rows
        // with 4.5 and true thus also show that an unreadable target id is not filled in from the
        // payload.
        const Json answer{{"order", openOrder()}, {"to_table_id", Json::parse(toTableId.toStdString())}, {"to_order", toOrder}};
        const auto record = PosMutationRecord::create("m", PosMutationType::transferTable,
                                                      Json{{"from_table", "12"}, {"to_table", "4"}, {"line_ids", Json::array({1})}},
                                                      QDateTime::currentDateTime());

        const std::optional<PosLocalDatabase::SnapshotChange> change = PosStateReconciler::snapshotOf(record, answer);
        QVERIFY(change);
        QCOMPARE(change->tableKey, QStringLiteral("12"));
        // The source table's order is kept in all rows, so a refused target does not cost table 12
        // its own copy.
        QVERIFY(change->order);
        if (target == QLatin1String("kept")) {
            QVERIFY(change->other);
            QCOMPARE(change->other->first, QStringLiteral("4"));
            QCOMPARE(change->other->second, toOrder);
        } else {
            QVERIFY(!change->other);
            // Table 4 is named only when its id read and its order was refused. With an unreadable
            // id there is no table whose copy could be called out of date.
            QCOMPARE(change->otherDropped, target == QLatin1String("dropped") ? QStringLiteral("4") : QString());
        }
    }

    // The tables to refetch come from the queue, which gets one change for each of 1, 2 and 3.
    // Fetching 2 throws; all three are still asked for, and only 2 ends without a copy.
    void refetchSkipsATableThatFails()
    {
        for (const char *table : {"1", "2", "3"})
            runTask(m_store->enqueue(PosMutationRecord::create(QString::fromLatin1(table), PosMutationType::createOrder,
                                                               Json{{"table", table}}, QDateTime::currentDateTime())));
        QStringList fetched;
        runTask(rec().reconcileOnResume([&fetched](QString key) -> QCoro::Task<PosTableOrderEntity> {
            fetched << key;
            // The throw happens inside a coroutine, so the exception is kept in its task and comes
            // out where the reconciler awaits it, not at the call.
            if (key == QLatin1String("2"))
                throw std::runtime_error("offline");
            Json order = openOrder();
            order["table_id"] = key.toInt();
            co_return PosTableOrderEntity::fromOrderMap(order);
        }));
        QCOMPARE(fetched.size(), 3);
        QVERIFY(runTask(db().loadOrderSnapshot(QStringLiteral("1"))));
        QVERIFY(!runTask(db().loadOrderSnapshot(QStringLiteral("2"))));
        QVERIFY(runTask(db().loadOrderSnapshot(QStringLiteral("3"))));
    }

    // The wait is 2 to the power of the retries, in seconds, capped at 300: 8 retries give 256,
    // while 9 would give 512 and get 300. The row with 40 retries matters because 2 to the power
    // of 40 no longer fits a 32-bit integer, and the cap must hold there too.
    void backoffDoublesUpToFiveMinutes_data()
    {
        QTest::addColumn<int>("retries");
        QTest::addColumn<int>("seconds");
        for (const auto &[r, s] : QList<QPair<int, int>>{{0, 1}, {1, 2}, {4, 16}, {5, 32}, {8, 256}, {9, 300}, {12, 300}, {40, 300}})
            QTest::addRow("%d", r) << r << s;
    }

    void backoffDoublesUpToFiveMinutes()
    {
        QFETCH(int, retries);
        QFETCH(int, seconds);
        QCOMPARE(PosTransactionEngine::backoffFor(retries).count(), seconds);
    }

    void markingSyncedRemovesTheKeyAndAlwaysNotifies()
    {
        OptimisticSyncState state;
        QSignalSpy changed(&state, &OptimisticSyncState::changed);
        // Nothing was marked under this key, yet the signal must come. It is counted straight
        // after the call, with no event loop in between, so changed is emitted directly.
        state.mark(QStringLiteral("order:1"), PosSyncStatus::synced);
        QCOMPARE(changed.count(), 1);
        // Builds the key from order and line, here "order_item:1:7", and marks it localPending
        // without being told a status.
        state.markOrderItem(QStringLiteral("1"), 7);
        QCOMPARE(state.statusOf(QStringLiteral("order_item:1:7")), std::optional(PosSyncStatus::localPending));
        state.mark(QStringLiteral("order_item:1:7"), PosSyncStatus::synced);
        QVERIFY(state.all().isEmpty());
        // One signal for each of the three calls: the synced mark on an absent key, the pending
        // mark, and the synced mark that removed it.
        QCOMPARE(changed.count(), 3);
    }
};

POS_TEST(TestStateReconciler)
#include "test_state_reconciler.moc"

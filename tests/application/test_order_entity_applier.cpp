/*
 * Checks how additions and voids shown before the server answers are folded into order lines,
 * priced, merged with incoming answers and cleared from a table. init() gives each test a new
 * temporary database, offline context and session. Appliers from makeApplier() write to that
 * session, so those tests read the outcome from the session. The coalescing, totals and merge
 * tests instead call static functions on orders written as JSON literals. A test that queues a
 * change must run refreshPendingTables() after touching the store and before asking the applier,
 * because the applier is expected to follow what the reconciler last read.
 */
#include "../offline/offline_test_support.h"
#include "application/order_entity_applier.h"
#include "application/table_order_session.h"
#include "application/table_order_state_error.h"
#include "offline/mutation_queue_store.h"
#include "offline/pos_mutation_record.h"
#include "offline/pos_offline_context.h"
#include "offline/pos_state_reconciler.h"
#include "support/async_test.h"
#include "support/test_registry.h"

#include <QtTest>

namespace {

// Wraps a JSON array of lines in an open dine-in order. The lines are taken as given, so a test
// can leave out qty or unit_price and rely on the defaults.
Json applierTestOrder(const char *items)
{
    Json order = Json{{"id", 301}, {"status", "open"}, {"service_type", "dine_in"}};
    order["items"] = Json::parse(items);
    return order;
}

// Lists quantities in line order, counting a line without qty as 1. An absent entity gives an
// empty list, the same as an entity without lines, so tests that care about the difference check
// currentEntity itself.
QList<double> applierTestQtys(const std::optional<PosTableOrderEntity> &entity)
{
    QList<double> out;
    if (!entity)
        return out;
    for (const JsonSnapshot &line : entity->items())
        out << line.reader().number("qty", 1.0);
    return out;
}

} // namespace

// The applier over a session and a reconciler on a real database file, without a cache.
class TestOrderEntityApplier : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempDatabase> m_temp;
    // Built over m_temp's database, so it has to be released before m_temp.
    std::shared_ptr<PosOfflineContext> m_offline;
    // Shared by the appliers of one test, so a second applier continues with the order the first
    // one left.
    std::shared_ptr<TableOrderSession> m_session;

    // The applier serves table 12. A queued change affects it only if its payload names that same
    // table.
    std::unique_ptr<OrderEntityApplier> makeApplier(bool settlement = false)
    {
        return std::make_unique<OrderEntityApplier>(m_session, 12, nullptr, m_offline, settlement);
    }

    // Items added to an open order holding the given lines (or none).
    std::optional<PosTableOrderEntity> afterAdding(const char *lines, const Json &item, const OptimisticAddLineDisplay &display)
    {
        auto applier = makeApplier();
        // With null lines nothing is applied first, so the addition meets an empty table.
        if (lines)
            applier->apply(PosTableOrderEntity::fromOrderMap(applierTestOrder(lines)), true);
        applier->applyOptimisticAddItems({item}, {display});
        return m_session->currentEntity;
    }

private slots:
    void init()
    {
        m_temp = std::make_unique<TempDatabase>();
        // Waits for the database task to end before the offline context is built over the same
        // object.
        runTask(m_temp->db().database());
        m_offline = PosOfflineContext::over(m_temp->db());
        m_session = std::make_shared<TableOrderSession>();
    }

    void cleanup()
    {
        // Snapshot writes started by the applier end before the database goes.
        runTask(m_offline->reconciler.refreshPendingTables());
        // Released in reverse order of creation, so the context is gone before the database under
        // it.
        m_session.reset();
        m_offline.reset();
        m_temp.reset();
    }

    // A fresh process numbers its optimistic lines −2, −3, …; on an empty table the first
    // addition builds the open order.
    void optimisticIdsCountDownFromMinusTwo()
    {
        auto applier = makeApplier();
        applier->applyOptimisticAddItems({Json{{"item_id", 101}, {"qty", 1}}, Json{{"item_id", 102}, {"qty", 2}}},
                                         {{QStringLiteral("Tea"), 1000}, {QStringLiteral("Cake"), 2500}});
        const Json order = *m_session->currentEntity->embeddedOrder();
        // The exact ids depend on init(): the database is new and holds no stored line that would
        // push the start lower.
        QCOMPARE(order["items"][0]["id"], -2);
        QCOMPARE(order["items"][1]["id"], -3);
        QCOMPARE(order["status"], "open");
        QCOMPARE(order["service_type"], "dine_in");
        // 1 × 1000 + 2 × 2500 = 6000. The prices come from the display records, since the items
        // carry only an id and a quantity.
        QCOMPARE(order["total"].get<double>(), 6000.0);
        QVERIFY(m_session->orderHasLines);
        QCOMPARE(m_session->orderState.state()->lines().size(), 2);
    }

    // Priming reads the stored snapshots: ids start below every stored one.
    void primedIdsStartBelowStoredOnes()
    {
        // The snapshot is stored under table 7, not the applier's table 12, so priming has to look
        // at other tables' snapshots too.
        runTask(m_offline->reconciler.saveSnapshot(QStringLiteral("7"),
                                                   PosTableOrderEntity::fromOrderMap(applierTestOrder(R"([{"id": -40, "item_id": 1}])"))));
        runTask(m_offline->reconciler.primeOptimisticLineIds());
        // The lowest stored id is −40, so the next is −41. Starting again at −2 could in time give
        // a new line an id that a stored line already has.
        QCOMPARE(m_offline->reconciler.takeOptimisticLineId(), qint64(-41));
    }

    void additionFolding_data()
    {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("color");
        QTest::addColumn<QList<double>>("qtys");
        QTest::addColumn<double>("pendingOnFirst");
        QTest::newRow("line with notes: second line") << R"([{"id": 5, "item_id": 101, "qty": 1, "notes": "no onions"}])"
                                                      << QString() << QList<double>{1, 1} << 0.0;
        // 2 + 1 = 3 on the same line, of which only the added 1 is pending.
        QTest::newRow("plain unsent 2 becomes 3") << R"([{"id": 5, "item_id": 101, "qty": 2, "unit_price": 1000}])"
                                                  << QString() << QList<double>{3} << 1.0;
        // A fractional quantity does not take the unit: the result is 1.5 and 1, not 2.5.
        QTest::newRow("quantity 1.5: new line") << R"([{"id": 5, "item_id": 101, "qty": 1.5}])" << QString()
                                                << QList<double>{1.5, 1} << 0.0;
        QTest::newRow("Default colour meets no colour") << R"([{"id": 5, "item_id": 101, "qty": 1}])"
                                                        << QStringLiteral("Default") << QList<double>{2} << 1.0;
        // Folding here would hide the new unit inside a line the kitchen already has.
        QTest::newRow("sent to the kitchen: new line")
            << R"([{"id": 5, "item_id": 101, "qty": 1, "kitchen_dispatched": true}])" << QString() << QList<double>{1, 1} << 0.0;
        // Folding here would give the new unit away for free.
        QTest::newRow("free line: new line") << R"([{"id": 5, "item_id": 101, "qty": 1, "is_hospitality": true}])"
                                             << QString() << QList<double>{1, 1} << 0.0;
    }

    void additionFolding()
    {
        QFETCH(QString, lines);
        QFETCH(QString, color);
        QFETCH(QList<double>, qtys);
        QFETCH(double, pendingOnFirst);
        OptimisticAddLineDisplay display{QStringLiteral("Tea"), 1000};
        // An empty column leaves display.color unset, which is how the other rows say that no
        // colour was chosen.
        if (!color.isEmpty())
            display.color = color;
        // The temporary from toUtf8() lives until the end of this full statement, so the pointer
        // stays valid during the call. Stored in a variable first, it would dangle.
        const auto entity = afterAdding(lines.toUtf8().constData(), Json{{"item_id", 101}, {"qty", 1}}, display);
        // Must stay ahead of the next check: a failing QCOMPARE leaves the function, so an absent
        // entity stops here and is not dereferenced below.
        QCOMPARE(applierTestQtys(entity), qtys);
        // What the addition folded into a server line is marked as not the server's yet.
        QCOMPARE(OrderEntityApplier::pendingQty(entity->items().first().snapshot()), pendingOnFirst);
    }

    void coalescing_data()
    {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QList<double>>("qtys");
        QTest::newRow("notes after a plain line stay apart")
            << R"([{"id": 5, "item_id": 101, "qty": 1}, {"id": 6, "item_id": 101, "qty": 1, "notes": "hot"}])" << QList<double>{1, 1};
        // 1 + 2 = 3: item and price agree and neither line has notes, so a line still waiting for
        // the kitchen may join the server's line.
        QTest::newRow("plain optimistic line folds into the plain server line")
            << R"([{"id": 5, "item_id": 101, "qty": 1, "unit_price": 1000}, {"id": -2, "item_id": 101, "qty": 2, "unit_price": 1000, "kitchen_pending": true}])"
            << QList<double>{3};
        QTest::newRow("other sizes stay apart")
            << R"([{"id": 5, "item_id": 101, "qty": 1, "size": "L"}, {"id": 6, "item_id": 101, "qty": 1, "size": " S "}])" << QList<double>{1, 1};
    }

    void coalescing()
    {
        QFETCH(QString, lines);
        QFETCH(QList<double>, qtys);
        // The input is a bare array of lines, not an order, and the result is read in the same
        // form.
        const Json folded = OrderEntityApplier::coalesceMergeableLines(Json::parse(lines.toStdString()));
        QList<double> got;
        for (const Json &line : folded)
            got << line["qty"].get<double>();
        QCOMPARE(got, qtys);
    }

    // Folding must lose neither the server's identity of the line nor the fact that part of it is
    // still unconfirmed.
    void foldedLineKeepsWhatIsPending()
    {
        const Json folded = OrderEntityApplier::coalesceMergeableLines(Json::parse(
            R"([{"id": 5, "item_id": 101, "qty": 1, "unit_price": 1000}, {"id": -2, "item_id": 101, "qty": 2, "unit_price": 1000, "kitchen_pending": true}])"));
        // The server's id survives, not −2, so a later edit or void can name a line the server
        // knows.
        QCOMPARE(folded[0]["id"], 5);
        // (1 + 2) × 1000 = 3000, worked out by the fold, as neither input line has a line_total.
        QCOMPARE(folded[0]["line_total"].get<double>(), 3000.0);
        QCOMPARE(folded[0]["kitchen_pending"], true);
        // Only the 2 units of the optimistic line are pending, not all 3.
        QCOMPARE(OrderEntityApplier::pendingQty(folded[0]), 2.0);
    }

    void roughTotals_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("total");
        // Ten percent is 1230, expected as 1250. Then 12300 − 1250 = 11050, expected as 11000.
        // Both are the nearest multiple of 250.
        QTest::newRow("10 percent of 12,300") << R"({"discount_type": "percent", "discount_value": 10, "items": [{"line_total": 12300}]})"
                                              << 1250.0 << 11000.0;
        // The discount cannot exceed the 300 on the order, and 300 goes to 250. The 50 left over
        // goes to 0. The blanks and the capital in the type do not matter.
        QTest::newRow("fixed 400 on 300") << R"({"discount_type": " Fixed ", "discount_value": 400, "items": [{"line_total": 300}]})"
                                          << 250.0 << 0.0;
        // The line keeps its 5000, but a free order still totals 0.
        QTest::newRow("free order") << R"({"is_hospitality": true, "items": [{"line_total": 5000}]})" << 0.0 << 0.0;
        QTest::newRow("free line left out") << R"({"items": [{"line_total": 5000, "is_hospitality": true}, {"line_total": 2000}]})"
                                            << 0.0 << 2000.0;
        // 10 percent of 10000 adds 1000. The next row has the same tax settings and differs only
        // in the service type, which alone keeps the tax out.
        QTest::newRow("service tax on a dine-in order")
            << R"({"service_type": "dine_in", "taxes": {"service": {"enabled": true, "rate": 10}}, "items": [{"line_total": 10000}]})"
            << 0.0 << 11000.0;
        QTest::newRow("no taxes on delivery")
            << R"({"service_type": "delivery", "taxes": {"service": {"enabled": true, "rate": 10}}, "items": [{"line_total": 10000}]})"
            << 0.0 << 10000.0;
    }

    void roughTotals()
    {
        QFETCH(QString, order);
        QFETCH(double, discount);
        QFETCH(double, total);
        Json o = Json::parse(order.toStdString());
        // Writes into o itself, hence the copy that is not const. Rows without a discount still
        // need discount_amount written as 0, since a missing value could not be read as a number
        // below.
        OrderEntityApplier::writeRoughTotals(o, true);
        QCOMPARE(o["discount_amount"].get<double>(), discount);
        QCOMPARE(o["total"].get<double>(), total);
    }

    // local is what the screen shows, incoming is the order that arrives, and expected is what the
    // screen must show next.
    void merge_data()
    {
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("incoming");
        QTest::addColumn<QString>("expected"); // "id:qty" per line, optimistic ids as "new"
        QTest::newRow("answer holds the addition")
            << R"([{"id": 5, "item_id": 101, "qty": 1}, {"id": -2, "item_id": 102, "qty": 1, "_optimistic": true}])"
            << R"([{"id": 5, "item_id": 101, "qty": 1}, {"id": 9, "item_id": 102, "qty": 1}])" << "5:1 9:1";
        QTest::newRow("answer predates the addition")
            << R"([{"id": 5, "item_id": 101, "qty": 1}, {"id": -2, "item_id": 102, "qty": 1, "unit_price": 500, "_optimistic": true}])"
            << R"([{"id": 5, "item_id": 101, "qty": 1}])" << "5:1 new:1";
        // Nothing on the local line is marked as a local addition, so its absence from the answer
        // means it is gone.
        QTest::newRow("voided on another terminal: no phantom")
            << R"([{"id": 5, "item_id": 101, "qty": 2}])" << R"([])" << "";
        // Of the 3 units, 2 were the server's and left with the line. The 1 held locally survives
        // as a new line.
        QTest::newRow("moved away while a local addition is held")
            << R"([{"id": 5, "item_id": 101, "qty": 3, "_optimistic_qty": 1}])" << R"([])" << "new:1";
        // The answer's 3 already includes the held unit (2 + 1), so adding it again would wrongly
        // show 4.
        QTest::newRow("held addition answered")
            << R"([{"id": 5, "item_id": 101, "qty": 3, "_optimistic_qty": 1}])" << R"([{"id": 5, "item_id": 101, "qty": 3}])"
            << "5:3";
        QTest::newRow("held addition not yet in a refresh")
            << R"([{"id": 5, "item_id": 101, "qty": 3, "_optimistic_qty": 1}])" << R"([{"id": 5, "item_id": 101, "qty": 2}])"
            << "5:3";
        // Both lines stand for the same queued unit. One remains, with the local name rather than
        // the placeholder.
        QTest::newRow("queued offline: the reconciler's line gives way")
            << R"([{"id": -2, "item_id": 101, "qty": 1, "name": "Tea", "_optimistic": true}])"
            << R"([{"id": -7, "item_id": 101, "qty": 1, "name": "…"}])" << "new:1";
    }

    void merge()
    {
        QFETCH(QString, local);
        QFETCH(QString, incoming);
        QFETCH(QString, expected);
        // Ids handed to the merge start at −100, well below the −2 and −7 of the inputs, so an id
        // of −100 or lower proves that the merge assigned it.
        qint64 next = -100;
        const PosTableOrderEntity merged = OrderEntityApplier::mergePendingOptimistic(
            PosTableOrderEntity::fromOrderMap(applierTestOrder(local.toUtf8().constData())),
            PosTableOrderEntity::fromOrderMap(applierTestOrder(incoming.toUtf8().constData())), [&next] { return next--; });
        QStringList got;
        for (const JsonSnapshot &line : merged.items()) {
            const qint64 id = line.reader().wholeNumber("id", 0);
            got << QStringLiteral("%1:%2").arg(id <= -100 ? QStringLiteral("new") : QString::number(id)).arg(line.reader().number("qty", 1.0));
            if (id <= -100)
                QCOMPARE(line.reader().string("name", QString()) == QStringLiteral("…"), false);
        }
        // A merge without lines joins to an empty string, which is what the voided row expects.
        QCOMPARE(got.join(QLatin1Char(' ')), expected);
    }

    void answerWithoutOrderReleasesOnlyWithoutQueuedChanges()
    {
        auto applier = makeApplier();
        applier->apply(PosTableOrderEntity::fromOrderMap(applierTestOrder(R"([{"id": 5, "item_id": 101}])")), true);
        // An answer whose order is null: the server says that the table has no order.
        const PosTableOrderEntity noOrder(JsonSnapshot(Json{{"order", nullptr}}), {});

        runTask(m_offline->store.enqueue(PosMutationRecord::create(QStringLiteral("m-1"), PosMutationType::createOrder,
                                                                   Json{{"table", "12"}, {"items", Json::array()}},
                                                                   QDateTime::currentDateTime())));
        // Without this the reconciler would not yet know of the queued change, and the next apply
        // could clear the table.
        runTask(m_offline->reconciler.refreshPendingTables());
        // Refused: the queued createOrder may not have reached the server, so an empty answer does
        // not prove that the table is free.
        QVERIFY(!applier->apply(noOrder));
        QVERIFY(m_session->orderState.state());

        runTask(m_offline->store.markSynced(QStringLiteral("m-1")));
        // Refreshed again so that the synced record no longer counts as pending. The same answer
        // is then accepted, and order state, entity and line flag are cleared together.
        runTask(m_offline->reconciler.refreshPendingTables());
        QVERIFY(applier->apply(noOrder));
        QVERIFY(!m_session->orderState.state());
        QVERIFY(!m_session->currentEntity);
        QVERIFY(!m_session->orderHasLines);
    }

    void voidNearlyAllOfTheLastLineClearsTheTable()
    {
        auto applier = makeApplier();
        applier->apply(PosTableOrderEntity::fromOrderMap(
                           applierTestOrder(R"([{"id": 5, "item_id": 101, "qty": 3, "unit_price": 1000}, {"id": 6, "item_id": 102, "qty": 1}])")),
                       true);
        m_session->partialPrintMode = true;
        m_session->printLineIds = {5};
        QVERIFY(applier->applyOptimisticVoidLine(5, 1));
        QCOMPARE(applierTestQtys(m_session->currentEntity), (QList<double>{2, 1}));
        // 3 − 1 = 2 units at 1000 each: the void recalculates the line's total along with its
        // quantity.
        QCOMPARE(m_session->currentEntity->items().first().reader().number("line_total", 0), 2000.0);
        QVERIFY(applier->applyOptimisticVoidLine(6, 0.9995));
        QVERIFY(applier->applyOptimisticVoidLine(5, 2));
        QVERIFY(!m_session->currentEntity);
        QVERIFY(!m_session->orderState.state());
        // The print selection named lines that no longer exist, so it ends with the order.
        QVERIFY(!m_session->partialPrintMode);
        QVERIFY(m_session->printLineIds.isEmpty());
        // On a cleared table a void just returns false, while requireEntity() throws.
        QVERIFY(!applier->applyOptimisticVoidLine(5, 1));
        QVERIFY_THROWS_EXCEPTION(TableOrderStateError, applier->requireEntity());
    }

    // While a settlement is in progress answers replace the entity but not what the cashier sees.
    void settlementKeepsTheOrderState()
    {
        // This applier is destroyed at the end of the statement. The order lives on in the shared
        // session, where the settling applier finds it.
        makeApplier()->apply(PosTableOrderEntity::fromOrderMap(applierTestOrder(R"([{"id": 5, "item_id": 101}])")), true);
        const qint64 version = m_session->orderState.version();
        auto settling = makeApplier(true);
        const auto changed = PosTableOrderEntity::fromOrderMap(applierTestOrder(R"([{"id": 5, "item_id": 101}, {"id": 6, "item_id": 102}])"));
        // The result is false because the order state did not move, even though the entity below
        // already has the second line.
        QVERIFY(!settling->apply(changed, true));
        QCOMPARE(m_session->orderState.version(), version);
        QCOMPARE(m_session->currentEntity->items().size(), 2);
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file.
POS_TEST(TestOrderEntityApplier)
#include "test_order_entity_applier.moc"

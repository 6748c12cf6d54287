#include "offline/pos_conflict_resolver.h"
#include "offline/pos_unanswered_change.h"
#include "support/async_test.h"
#include "support/test_registry.h"
#include "sync_fixture.h"

#include <QtTest>

namespace {

Json oneItem()
{
    return Json::array({Json{{"item_id", 101}, {"qty", 1.0}}});
}

} // namespace

// Rows of the queue as an older version, a crash or a hand may leave them: what this version
// cannot send as it was made stays in the queue, is told to the cashier, and never goes out, while
// the other tables' changes go on.
class TestQueueStoredRows : public QObject
{
    Q_OBJECT

private slots:
    // A null `kind` and an empty one differ here: `QString()` leaves the stored type alone, while
    // `QStringLiteral("")` is not null and is written over it. Keep that difference when adding
    // rows.
    void aRowThatDoesNotReadIsKeptToldAndNeverSent_data()
    {
        QTest::addColumn<QString>("kind"); // as stored; empty: the kind of the payload below
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("payload");
        // The payload of this row and the next is well formed, so the kind alone must stop them.
        QTest::newRow("unknown kind") << QStringLiteral("merge_tables") << int(PosMutationType::createOrder)
                                      << QStringLiteral(R"({"table":"3","items":[{"item_id":101,"qty":1.0}]})");
        QTest::newRow("empty kind") << QStringLiteral("") << int(PosMutationType::createOrder)
                                    << QStringLiteral(R"({"table":"3","items":[{"item_id":101,"qty":1.0}]})");
        QTest::newRow("line 1.5") << QString() << int(PosMutationType::updateOrder)
                                  << QStringLiteral(R"({"table":"3","order_item_id":1.5,"qty":3.0})");
        QTest::newRow("transfer of line 1.5") << QString() << int(PosMutationType::transferTable)
                                              << QStringLiteral(R"({"from_table":"3","to_table":"4","line_ids":[1.5]})");
        // ORDER stands unquoted for the open order's id. The text is not valid JSON until the test
        // has replaced it, so it must not be parsed before that.
        QTest::newRow("debt account 1.5")
            << QString() << int(PosMutationType::settleOrder)
            << QStringLiteral(R"({"table":"3","order_id":ORDER,"settlement_type":"debt","debt_account_id":1.5,"settlement_id":"s-1"})");
        QTest::newRow("addition on order 1001.5") << QString() << int(PosMutationType::createOrder)
                                                  << QStringLiteral(R"({"table":"3","items":[{"item_id":101,"qty":1.0}],"order_id":1001.5})");
        QTest::newRow("addition at version 2.5")
            << QString() << int(PosMutationType::createOrder)
            << QStringLiteral(R"({"table":"3","items":[{"item_id":101,"qty":1.0}],"order_id":ORDER,"expected_state_version":2.5})");
        // Rebuilt by the rules a new change is made by: what they refuse is never sent as
        // something else (item 202, no order, no version guard, no lines).
        QTest::newRow("addition of item 202.5") << QString() << int(PosMutationType::createOrder)
                                                << QStringLiteral(R"({"table":"3","items":[{"item_id":202.5,"qty":1.0}],"order_id":ORDER})");
        QTest::newRow("addition of item abc") << QString() << int(PosMutationType::createOrder)
                                              << QStringLiteral(R"({"table":"3","items":[{"item_id":"abc","qty":1.0}],"order_id":ORDER})");
        QTest::newRow("addition on order -5") << QString() << int(PosMutationType::createOrder)
                                              << QStringLiteral(R"({"table":"3","items":[{"item_id":101,"qty":1.0}],"order_id":-5})");
        QTest::newRow("addition at version -5")
            << QString() << int(PosMutationType::createOrder)
            << QStringLiteral(R"({"table":"3","items":[{"item_id":101,"qty":1.0}],"order_id":ORDER,"expected_state_version":-5})");
        // 1e300 is valid JSON and a finite double, so parsing lets it through and only a range
        // check can refuse it.
        QTest::newRow("addition of 1e300") << QString() << int(PosMutationType::createOrder)
                                           << QStringLiteral(R"({"table":"3","items":[{"item_id":101,"qty":1e300}],"order_id":ORDER})");
        QTest::newRow("line quantity 1e300") << QString() << int(PosMutationType::updateOrder)
                                             << QStringLiteral(R"({"table":"3","order_item_id":1,"qty":1e300})");
        QTest::newRow("line quantity -5") << QString() << int(PosMutationType::updateOrder)
                                          << QStringLiteral(R"({"table":"3","order_item_id":1,"qty":-5.0})");
        // The string "1,2" looks like two line ids but is not an array; read as no lines at all,
        // it would change what the transfer means.
        QTest::newRow("transfer whose lines are not a list")
            << QString() << int(PosMutationType::transferTable) << QStringLiteral(R"({"from_table":"3","to_table":"4","line_ids":"1,2"})");
        QTest::newRow("settlement paying 1e300")
            << QString() << int(PosMutationType::settleOrder)
            << QStringLiteral(R"({"table":"3","order_id":ORDER,"settlement_type":"cash","paid_iqd":1e300,"settlement_id":"s-2"})");
    }

    void aRowThatDoesNotReadIsKeptToldAndNeverSent()
    {
        QFETCH(QString, kind);
        QFETCH(int, type);
        QFETCH(QString, payload);
        SyncFixture f;
        // The order has to be open before the row is queued: its id fills ORDER, and its quantity
        // would show a change that slipped through.
        const Json order = f.openOrder(QStringLiteral("3"));
        const double before = SyncFixture::itemQuantity(f.restaurant.tableOrder(3)["order"]);
        payload.replace(QStringLiteral("ORDER"), QString::number(order["id"].get<qint64>()));
        // The row is first queued under a valid type, because the enum cannot express an unknown
        // kind; the SQL update then overwrites the column.
        const PosMutationRecord stored = f.enqueue(PosMutationType::Value(type), Json::parse(payload.toStdString()));
        if (!kind.isNull())
            SqlInspector(f.temp.path()).exec(QStringLiteral("UPDATE mutation_queue SET type = ? WHERE id = ?"), {kind, stored.id()});
        // Another table's change behind it goes on.
        const PosMutationRecord other = f.enqueue(PosMutationType::createOrder, SyncFixture::addition(QStringLiteral("5"), 1));

        f.flush();
        // A second pass catches a row that the first one refused but left in a state where it
        // would be picked up again.
        f.flush();

        QCOMPARE(f.status(other.id()), QStringLiteral("synced"));
        // The single replay must be table 5's. A failed QCOMPARE returns from the test, so
        // `first()` below is not reached on an empty list.
        QCOMPARE(f.replays().size(), 1);
        QCOMPARE(f.replays().first().path, QStringLiteral("/api/v1/pos/tables/5/items"));
        QCOMPARE(SyncFixture::itemQuantity(f.restaurant.tableOrder(3)["order"]), before);
        // Kept as it was written, never sent again, and told.
        const std::optional<PosMutationRecord> row = f.row(stored.id());
        QVERIFY(row);
        QCOMPARE(row->status().wireName(), QStringLiteral("failed"));
        // Compared as parsed JSON after the marks are taken off, so bookkeeping added to the
        // payload does not count as a change, but a rounded or dropped value does.
        QCOMPARE(PosUnansweredChange::unmarked(row->payload()), Json::parse(payload.toStdString()));
        if (!kind.isNull())
            QCOMPARE(SqlInspector(f.temp.path()).value(QStringLiteral("SELECT type FROM mutation_queue WHERE id = ?"), {stored.id()}).toString(),
                     kind);
        const QList<PosMutationRecord> told = runTask(f.store->loadRefusals());
        // Only the refused row is told; the synced change of table 5 must not appear beside it.
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.first().id(), stored.id());
        // A null `kind` means the type column was left valid and the payload is at fault, so the
        // kind is still known; for "merge_tables" and the empty kind it is not.
        QCOMPARE(told.first().kindKnown(), kind.isNull());
        QCOMPARE(told.first().lastError(), std::optional<QString>(PosConflictResolver::storedChangeUnreadableNote));
    }

    // A change sent without an answer is judged, before it goes again, against the order it was
    // made on. A basis whose order or version is not whole tells nothing: the change is set aside
    // and told, never sent on the order its numbers would be cut to.
    void aMarkWhoseBasisDoesNotReadIsNeverSent_data()
    {
        // The offsets are added to the live order's own numbers. With order id 1001, 0.5 gives
        // 1001.5, which cut to a whole number is 1001 again: the open order itself, so a careless
        // read would find a match.
        QTest::addColumn<double>("orderOff");
        QTest::addColumn<double>("versionOff");
        QTest::newRow("order 1001.5") << 0.5 << 0.0;
        QTest::newRow("version 2.5") << 0.0 << 0.5;
    }

    void aMarkWhoseBasisDoesNotReadIsNeverSent()
    {
        QFETCH(double, orderOff);
        QFETCH(double, versionOff);
        SyncFixture f;
        const Json order = f.openOrder(QStringLiteral("3"));
        const double before = SyncFixture::itemQuantity(f.restaurant.tableOrder(3)["order"]);
        // The flags are set and the quantity is the one just read from the table, which leaves the
        // fraction as the only thing wrong with the basis.
        Json basis{{"known", true}, {"order", true}, {"qty", Json{{"101|", before}}}};
        // With no offset the id stays an integer in the JSON instead of passing through double, so
        // each row has exactly one number that is not whole.
        basis["order_id"] = orderOff == 0 ? Json(order["id"].get<qint64>()) : Json(double(order["id"].get<qint64>()) + orderOff);
        basis["state_version"] = versionOff == 0 ? Json(order["state_version"].get<qint64>())
                                                 : Json(double(order["state_version"].get<qint64>()) + versionOff);
        Json payload{{"table", "3"}, {"items", oneItem()}};
        // The basis goes into a marked copy; `payload` itself stays unmarked for the comparison at
        // the end.
        const PosMutationRecord stored =
            f.enqueue(PosMutationType::createOrder, PosUnansweredChange::marked(payload, basis));

        f.flush();
        f.flush();

        // No other table has a change here, so not even one replay is expected.
        QCOMPARE(f.replays().size(), 0);
        QCOMPARE(SyncFixture::itemQuantity(f.restaurant.tableOrder(3)["order"]), before);
        const std::optional<PosMutationRecord> row = f.row(stored.id());
        // Must come before the row is dereferenced: it ends the test if the change has vanished
        // from the queue.
        QVERIFY(row);
        QVERIFY(PosUnansweredChange::isSetAside(*row));
        QCOMPARE(PosUnansweredChange::unmarked(row->payload()), payload);
    }
};

// The moc include has to follow the class, since a Q_OBJECT class defined in a .cpp needs its
// meta-object code in the same file.
POS_TEST(TestQueueStoredRows)
#include "test_queue_stored_rows.moc"

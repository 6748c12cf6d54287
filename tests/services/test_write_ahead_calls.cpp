#include "core/pos_api_exception.h"
#include "offline/pos_sync_events.h"
#include "services_fixture.h"
#include "support/async_test.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

namespace {

// The request paths in kinds() and the status keys such as "order:3" spell this number out, so it
// cannot change here alone.
const QString kWriteTable = QStringLiteral("3");
// Fixed so that a test can find it again: it must come back as the order's pos_settlement_id and
// as the id of the queued row.
const QString kSettlementId = QStringLiteral("0b7e4a52-61c1-4d0e-9f3a-2a8f5c9d7e10");

// What one test needs of the order it works on.
struct Prepared
{
    // Both ids stay 0 when no order is prepared; only kinds with needsOrder read them.
    qint64 orderId = 0;
    qint64 firstLineId = 0;
    Json order; // the stored snapshot, null when none
};

// One way of changing a table, with what is needed to fault and count its request. The pattern
// names the server route a fault is set on, while the path is the concrete address that requests
// are compared with. An empty path means the address holds a line id and is built by pathOf() once
// the order exists.
struct WriteKind
{
    const char *name;
    PosMutationType type;
    QString method;
    QString pattern;
    QString path;
    // Also decides what a refusal must leave: the prepared snapshot when true, no snapshot at all
    // when false.
    bool needsOrder;
    std::function<QCoro::Task<PosTableOrderResponse>(ServicesFixture &, const Prepared &)> call;
};

// Only the second line has a variant, so the optimistic lines can be checked with and without
// variant_id.
Json addedItems()
{
    return Json::array({Json{{"item_id", 101}, {"qty", 2.0}}, Json{{"item_id", 203}, {"qty", 1.0}, {"variant_id", 2032}}});
}

// The data function stores positions in this list and the test looks them up again, so both must
// see the same order.
const QList<WriteKind> &kinds()
{
    static const QList<WriteKind> all = {
        {"addTableItems", PosMutationType::createOrder, "POST", "/api/v1/pos/tables/{table}/items", "/api/v1/pos/tables/3/items", false,
         [](ServicesFixture &f, const Prepared &) { return f.tables->addTableItems(kWriteTable, addedItems(), 0, std::nullopt); }},
        {"updateTableOrder", PosMutationType::updateOrder, "PATCH", "/api/v1/pos/tables/{table}/order", "/api/v1/pos/tables/3/order", true,
         [](ServicesFixture &f, const Prepared &p) { return f.tables->updateTableOrder(kWriteTable, 4, p.orderId, QStringLiteral(" window ")); }},
        {"updateTableLine", PosMutationType::updateOrder, "PATCH", "/api/v1/pos/tables/{table}/items/{line}", "", true,
         [](ServicesFixture &f, const Prepared &p) { return f.tables->updateTableLine(kWriteTable, p.firstLineId, 0, std::nullopt, 3); }},
        {"transferTableLines", PosMutationType::transferTable, "POST", "/api/v1/pos/tables/{table}/transfer", "/api/v1/pos/tables/3/transfer", true,
         [](ServicesFixture &f, const Prepared &p) {
             // The prepared order lies on the source table, 3, which is also the table whose
             // snapshot is checked afterwards.
             return f.tables->transferTableLines(kWriteTable, QStringLiteral("5"), {p.firstLineId}, p.orderId);
         }},
        {"settleTable", PosMutationType::settleOrder, "POST", "/api/v1/pos/tables/{table}/settle", "/api/v1/pos/tables/3/settle", true,
         [](ServicesFixture &f, const Prepared &p) {
             TableSettleArgs a;
             a.tableKey = kWriteTable;
             a.orderId = p.orderId;
             a.settlementType = QStringLiteral("cash");
             a.settleCurrency = QStringLiteral("IQD");
             a.receivedIqd = 50000;
             a.registerId = 1;
             a.receiptLang = QStringLiteral("ar");
             // Set by the caller, not generated on the way, so a settlement sent again can be
             // recognised as the same one.
             a.settlementId = kSettlementId;
             return f.tables->settleTable(a);
         }},
        {"dispatchTable", PosMutationType::printJob, "POST", "/api/v1/pos/tables/{table}/dispatch", "/api/v1/pos/tables/3/dispatch", true,
         [](ServicesFixture &f, const Prepared &p) { return f.kitchen->dispatchTable(kWriteTable, p.orderId); }},
    };
    return all;
}

// Passed through the test data as an int and cast back. With networkDown the write never reaches
// its route, with timesOut it may arrive but gets no answer, and acceptedForLater is a 202 whose
// body says the work is still to be done.
enum class Scenario { online, networkDown, timesOut, refused, acceptedForLater };

// An open order on the table with two lines not yet sent to the kitchen, kept as the local snapshot.
Prepared prepare(ServicesFixture &f, bool withOrder)
{
    Prepared p;
    // Nothing is sent or stored here, so the test starts with no snapshot for the table.
    if (!withOrder)
        return p;
    // The direct call leaves no row in the queue. The tests rely on that when they expect exactly
    // one row after the write under test.
    const PosTableOrderResponse r = runTask(f.tables->addTableItemsDirect(
        kWriteTable, Json::array({Json{{"item_id", 101}, {"qty", 1.0}}, Json{{"item_id", 102}, {"qty", 1.0}}}), std::nullopt, std::nullopt));
    p.order = *r.order();
    p.orderId = p.order["id"].get<qint64>();
    p.firstLineId = p.order["items"][0]["id"].get<qint64>();
    // A refused change must later give back this order text for text, so saving through the entity
    // has to keep every field and its order.
    runTask(f.reconciler->saveSnapshot(kWriteTable, PosTableOrderEntity::fromOrderMap(p.order)));
    // Keeps the preparing request out of the request counts made later.
    f.server.clearRequests();
    return p;
}

QString pathOf(const WriteKind &k, const Prepared &p)
{
    // With a first line id of 7, for example, the empty path becomes /api/v1/pos/tables/3/items/7.
    return k.path.isEmpty() ? QStringLiteral("/api/v1/pos/tables/3/items/%1").arg(p.firstLineId) : k.path;
}

QStringList keysOf(const Json &object)
{
    // Keys come in the order the object holds them. The expected lists are not alphabetical, so
    // comparing with them also pins the order in which the answer was put together.
    QStringList keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys << QString::fromStdString(it.key());
    return keys;
}

// The optimistic order each kind must show, from the prepared snapshot.
void checkOptimisticOrder(const WriteKind &k, const Prepared &p, const Json &order)
{
    // A failed check returns from this helper only: the test is marked as failed, but its caller
    // carries on with the checks that follow.
    switch (k.type.value()) {
    case PosMutationType::createOrder: {
        // No order yet: the table's number is never taken for an order id.
        QVERIFY(order["id"].is_null());
        // The table key is the text "3", yet the order must hold the number 3.
        QCOMPARE(order["table_id"], Json(3));
        QCOMPARE(order["status"], Json("open"));
        QCOMPARE(order["guest_count"], Json(1));
        // Lines the server has not numbered get negative ids counting down, here -2 then -3, so
        // they cannot be mistaken for server ids. The call carries neither name nor price, hence
        // the placeholder and the zeros.
        const Json expected = Json::array(
            {Json{{"id", -2}, {"item_id", 101}, {"qty", 2.0}, {"name", "…"}, {"unit_price", 0}, {"line_total", 0}, {"_optimistic", true}},
             Json{{"id", -3}, {"item_id", 203}, {"qty", 1.0}, {"name", "…"}, {"unit_price", 0}, {"line_total", 0}, {"variant_id", 2032},
                  {"_optimistic", true}}});
        // Comparing the text is stricter than comparing values: 2 and 2.0 are equal as numbers but
        // differ when dumped.
        QCOMPARE(QString::fromStdString(order["items"].dump()), QString::fromStdString(expected.dump()));
        break;
    }
    case PosMutationType::updateOrder:
        // Two kinds share this type. The one with an empty path changes a single line, the other
        // the order's own fields.
        if (k.path.isEmpty()) {
            QCOMPARE(order["items"][0]["qty"], Json(3.0));
            // The line that was not addressed must keep its quantity.
            QCOMPARE(order["items"][1]["qty"], p.order["items"][1]["qty"]);
        } else {
            QCOMPARE(order["guest_count"], Json(4));
            // The call passed " window ", so the surrounding spaces must be gone.
            QCOMPARE(order["notes"], Json("window"));
        }
        break;
    case PosMutationType::transferTable:
        // A waiting transfer moves nothing locally: the source table still shows the order exactly
        // as prepared.
        QCOMPARE(QString::fromStdString(order.dump()), QString::fromStdString(p.order.dump()));
        break;
    case PosMutationType::settleOrder:
        QCOMPARE(order["status"], Json("completed"));
        QCOMPARE(order["pos_settlement_id"], Json(kSettlementId.toStdString()));
        break;
    case PosMutationType::printJob:
        // Two lines of quantity 1 were prepared and neither had been sent, so the count is 2.
        QCOMPARE(order["printed_count"], Json(2));
        for (const Json &line : order["items"]) {
            QCOMPARE(line["kitchen_printed"], Json(true));
            QCOMPARE(line["kitchen_dispatched"], Json(true));
        }
        break;
    }
}

} // namespace

// Every test builds its own ServicesFixture, so queue, snapshots and server requests start afresh
// for each data row.
class TestWriteAheadCalls : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test and data row. Events still posted from the one before are delivered
    // now, not in the middle of the next.
    void init() { QCoreApplication::sendPostedEvents(); }

    void everyOutcome_data()
    {
        // Plain ints need no metatype registration, unlike the structs and the enum they stand
        // for.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("scenario");
        const QList<QPair<const char *, Scenario>> scenarios = {{"online", Scenario::online},
                                                                 {"network down", Scenario::networkDown},
                                                                 {"times out", Scenario::timesOut},
                                                                 {"refused", Scenario::refused},
                                                                 {"accepted for later", Scenario::acceptedForLater}};
        // Six kinds times five scenarios make 30 rows, named for example "settleTable times out".
        for (int i = 0; i < kinds().size(); ++i)
            for (const auto &[label, s] : scenarios)
                QTest::addRow("%s %s", kinds().at(i).name, label) << i << int(s);
    }

    void everyOutcome()
    {
        QFETCH(int, kind);
        QFETCH(int, scenario);
        const WriteKind &k = kinds().at(kind);
        const Scenario s = Scenario(scenario);
        ServicesFixture f;
        const Prepared p = prepare(f, k.needsOrder);
        // Has to follow prepare(), because the path of a line update contains the id of the
        // prepared line.
        const QString path = pathOf(k, p);

        // Whenever anything reaches the server (the probe included), the change is already queued.
        SqlInspector look(f.temp.path());
        int seenWithoutRow = 0;
        int seen = 0;
        QObject::connect(&f.server, &standin::Server::requestReceived, &f.server, [&](int index) {
            const standin::Request r = f.server.requests().at(index);
            // Other requests say nothing about when this change was queued, so they are not
            // counted.
            if (r.path != path && r.path != ServicesFixture::probePath)
                return;
            ++seen;
            // The queue is read while the request is being received, before the outcome is known.
            // Looking only after the call could not tell a row written first from one written on
            // failure.
            if (look.value(QStringLiteral("SELECT COUNT(*) FROM mutation_queue WHERE type = ?"), {k.type.wireName()}).toInt() != 1)
                ++seenWithoutRow;
        });

        switch (s) {
        case Scenario::online:
            break;
        case Scenario::networkDown:
            f.takeNetworkDown();
            break;
        case Scenario::timesOut:
            // Shortens the wait for an answer that never comes, so these rows finish quickly.
            f.client->setAttemptTimeout(std::chrono::milliseconds(300));
            f.server.setFault(k.method, k.pattern, standin::Response::hang());
            break;
        case Scenario::refused:
            f.server.setFault(k.method, k.pattern, standin::Response::json(Json{{"message", "Refused for the test"}}, 422));
            break;
        case Scenario::acceptedForLater:
            f.server.setFault(k.method, k.pattern,
                              standin::Response::json(Json{{"async", true}, {"accepted", true}, {"message", "Queued"}}, 202));
            break;
        }

        // The outcome is kept aside so that the queue checks below run for a refusal as well as
        // for an answer.
        std::optional<PosTableOrderResponse> answer;
        std::exception_ptr error;
        try {
            answer = runTask(k.call(f, p));
        } catch (...) {
            error = std::current_exception();
        }

        // Without this, the next check would pass even if nothing had reached the server. When the
        // network is down it is the probe that is seen.
        QVERIFY(seen >= 1);
        QCOMPARE(seenWithoutRow, 0);
        const QList<PosMutationRecord> rows = runTask(f.store->loadAll());
        // One row per change: neither a timeout nor an acceptance for later may queue it a second
        // time.
        QCOMPARE(rows.size(), 1);
        const PosMutationRecord row = rows.first();
        QCOMPARE(row.type(), k.type);
        const std::optional<Json> snapshot = runTask(f.db().loadOrderSnapshot(kWriteTable));

        if (s == Scenario::refused) {
            QVERIFY(error);
            // Rethrown only to find its type: it must be the server's own refusal with its status
            // code, not a timeout or a parsing error.
            try {
                std::rethrow_exception(error);
            } catch (const PosApiException &e) {
                QCOMPARE(e.statusCode(), 422);
                // The queue row keeps the same message that the caller gets in the exception.
                QCOMPARE(row.lastError(), std::optional<QString>(e.message()));
            } catch (...) {
                QFAIL("not the server's refusal");
            }
            QCOMPARE(row.status(), PosMutationStatus(PosMutationStatus::failed));
            // A refusal counts as a try, unlike the queued outcomes further down, where the count
            // stays 0.
            QCOMPARE(row.retryCount(), 1);
            QCOMPARE(f.syncState.statusOf(QStringLiteral("order:3")), std::optional(PosSyncStatus::localPending));
            // The screen that made the change shows this refusal now: none is kept to tell later.
            QCOMPARE(runTask(f.store->loadRefusals()).size(), 0);
            // The table's snapshot is as it was before the refused change.
            QCOMPARE(snapshot.has_value(), k.needsOrder);
            if (snapshot)
                QCOMPARE(QString::fromStdString(snapshot->dump()), QString::fromStdString(p.order.dump()));
            return;
        }
        // Any other scenario must answer. Rethrowing fails the test here, before the empty answer
        // would be read.
        if (error)
            std::rethrow_exception(error);
        const Json json = answer->json();

        if (s == Scenario::online) {
            QCOMPARE(row.status(), PosMutationStatus(PosMutationStatus::synced));
            QVERIFY(!json.contains("offline_queued"));
            const Json order = json["order"];
            QVERIFY(order.is_object());
            if (k.type == PosMutationType::settleOrder) {
                QCOMPARE(order["status"], Json("completed"));
                QVERIFY(!snapshot); // a finished order is never kept
            } else {
                QVERIFY(snapshot);
                // The stored copy is the order the server answered with, so the optimistic version
                // has been replaced.
                QCOMPARE(QString::fromStdString(snapshot->dump()), QString::fromStdString(order.dump()));
            }
            // Once synced, the order has no status entry at all.
            QCOMPARE(f.syncState.statusOf(QStringLiteral("order:3")), std::nullopt);
            // Exactly one request: a delivered change is not sent again.
            QCOMPARE(f.server.requestsTo(k.method, path).size(), 1);
            return;
        }

        // Queued, or accepted by the server for later: the row waits for the sync worker.
        QCOMPARE(row.status(), PosMutationStatus(PosMutationStatus::pending));
        // Waiting is not a failed try, even when the request timed out.
        QCOMPARE(row.retryCount(), 0);
        const Json order = json["order"];
        if (s == Scenario::acceptedForLater) {
            // The server's own keys come first and the local ones are added after them. There is
            // no mutation_type or mutation_id, which appear only when the answer is made up
            // locally.
            QCOMPARE(keysOf(json), (QStringList{"async", "accepted", "message", "offline_queued", "order", "sync_status"}));
            QCOMPARE(json["message"], Json("Queued"));
        } else {
            QCOMPARE(keysOf(json),
                     (QStringList{"offline_queued", "mutation_type", "mutation_id", "sync_status", "message", "order"}));
            QCOMPARE(json["mutation_type"], Json(k.type.wireName().toStdString()));
            // Ties the answer to its queue row, so the caller can tell which waiting change it
            // belongs to.
            QCOMPARE(json["mutation_id"], Json(row.id().toStdString()));
            QCOMPARE(json["message"], Json(PosTransactionEngine::queuedMessage.toStdString()));
            QCOMPARE(f.syncState.statusOf(QStringLiteral("order:3")), std::optional(PosSyncStatus::localPending));
            // The table is marked twice, once for its order and once under the kind of change.
            QCOMPARE(f.syncState.statusOf(k.type.wireName() + QStringLiteral(":3")), std::optional(PosSyncStatus::localPending));
        }
        QCOMPARE(json["offline_queued"], Json(true));
        QCOMPARE(json["sync_status"], Json("local_pending"));
        checkOptimisticOrder(k, p, order);
        // A settled order counts as finished even while its row waits, so no snapshot stays. The
        // row takes the settlement id as its own id.
        if (k.type == PosMutationType::settleOrder) {
            QVERIFY(!snapshot);
            QCOMPARE(row.id(), kSettlementId);
        } else {
            QVERIFY(snapshot);
            // What the caller is shown and what is stored must be the same optimistic order.
            QCOMPARE(QString::fromStdString(snapshot->dump()), QString::fromStdString(order.dump()));
            QVERIFY(f.reconciler->hasPendingMutationsForTable(kWriteTable));
        }
        // Together with the request seen above, this shows that only the probe went out and the
        // write was held back.
        if (s == Scenario::networkDown)
            QCOMPARE(f.server.requestsTo(k.method, path).size(), 0);
    }

    void aChangeWaitsBehindAnEarlierChangeOfItsTable()
    {
        ServicesFixture f;
        f.takeNetworkDown();
        // Leaves one pending row for table 3, which the rest of this test depends on.
        runTask(f.tables->addTableItems(kWriteTable, addedItems(), 0, std::nullopt));
        f.server.clearFaults();
        // The network is back, but the first change has not been replayed: the second follows it.
        const PosTableOrderResponse second = runTask(f.tables->addTableItems(kWriteTable, addedItems(), 0, std::nullopt));
        QCOMPARE(second.json()["offline_queued"], Json(true));
        // Two lines from each addition: the second builds on the optimistic order of the first,
        // not on an empty table.
        QCOMPARE(second.json()["order"]["items"].size(), size_t(4));
        // Had the second gone straight out, it would have overtaken the first, so neither may have
        // been sent yet.
        QCOMPARE(f.server.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/tables/3/items")).size(), 0);
        // A transfer into that table waits too; another table goes straight out.
        const Prepared p = prepare(f, true);
        Q_UNUSED(p);
        // Table 6 has nothing waiting, so its change is sent at once; the waiting row of table 3
        // does not hold it up.
        runTask(f.tables->addTableItems(QStringLiteral("6"), addedItems(), 0, std::nullopt));
        QCOMPARE(f.server.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/tables/6/items")).size(), 1);
        // The source, table 6, is clear, but the target, table 3, still has a waiting change. A
        // transfer therefore has to look at both tables.
        const PosTableOrderResponse moved =
            runTask(f.tables->transferTableLines(QStringLiteral("6"), kWriteTable, {1}, std::nullopt));
        QCOMPARE(moved.json()["offline_queued"], Json(true));
        QCOMPARE(f.server.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/tables/6/transfer")).size(), 0);
    }

    void aCaptivePortalPageIsNotADelivery()
    {
        ServicesFixture f;
        // A status of 200 alone proves nothing here: the body is a web page and not the JSON
        // answer, so the change must stay queued and still count no tries.
        f.server.setFault(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/tables/{table}/items"), standin::Response::html(200));
        const PosTableOrderResponse r = runTask(f.tables->addTableItems(kWriteTable, addedItems(), 0, std::nullopt));
        QCOMPARE(r.json()["offline_queued"], Json(true));
        const PosMutationRecord row = runTask(f.store->loadAll()).first();
        QCOMPARE(row.status(), PosMutationStatus(PosMutationStatus::pending));
        QCOMPARE(row.retryCount(), 0);
    }

    void aSettlementTheServerAlreadyHoldsIsASuccess()
    {
        ServicesFixture f;
        const Prepared p = prepare(f, true);
        TableSettleArgs a;
        a.tableKey = kWriteTable;
        a.orderId = p.orderId;
        a.settlementType = QStringLiteral("cash");
        a.settlementId = kSettlementId;
        runTask(f.tables->settleTableDirect(a)); // reached the server, the answer was lost
        // The same settlement id goes out a second time. The server reports a duplicate, which has
        // to end as synced, or the row would wait or fail for a payment already made.
        const PosTableOrderResponse r = runTask(f.tables->settleTable(a));
        QCOMPARE(r.json()["duplicate"], Json(true));
        const PosMutationRecord row = runTask(f.store->loadAll()).first();
        QCOMPARE(row.status(), PosMutationStatus(PosMutationStatus::synced));
        // prepare() had stored a snapshot, so settling must have removed it.
        QVERIFY(!runTask(f.db().loadOrderSnapshot(kWriteTable)));
    }

    void aSnapshotThatCannotBeWrittenLeavesTheChangeSynced()
    {
        ServicesFixture f;
        runTask(f.store->loadPending()); // the file exists with its schema
        {
            // The block ends the life of this handle before removeDatabase() is called, which Qt
            // requires: no QSqlDatabase object may still use the connection.
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("breaker"));
            other.setDatabaseName(f.db().filePath());
            QVERIFY(other.open());
            // Takes away only the snapshot table; the queue itself still works.
            QVERIFY(QSqlQuery(other).exec(QStringLiteral("DROP TABLE local_order_snapshots")));
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("breaker"));
        const PosTableOrderResponse r = runTask(f.tables->addTableItems(kWriteTable, addedItems(), 0, std::nullopt));
        // The server has taken the change, so failing to store the snapshot must not turn the
        // answer into a queued one.
        QVERIFY(!r.json().contains("offline_queued"));
        QVERIFY(r.order());
        const QList<PosMutationRecord> rows = runTask(f.store->loadAll());
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().status(), PosMutationStatus(PosMutationStatus::synced));
    }

    // A stored copy the id and quantity rules refuse is taken as none: a kitchen send and an
    // addition queued on the table answer with an order that reads, and the copy is replaced.
    void aStoredCopyThatDoesNotReadIsTakenAsNone_data()
    {
        // Each row spoils one field of an otherwise readable order: a quantity with a unit, a
        // fractional line id, an item id of 1e19, which is above the qint64 limit of about
        // 9.22e18, and a fractional order id.
        QTest::addColumn<QString>("order");
        QTest::newRow("quantity 12kg") << R"({"id":40,"status":"open","items":[{"id":1,"item_id":101,"qty":"12kg","kitchen_pending":true}]})";
        QTest::newRow("line id 5.5") << R"({"id":40,"status":"open","items":[{"id":5.5,"item_id":101,"qty":1,"kitchen_pending":true}]})";
        QTest::newRow("item id 1e19") << R"({"id":40,"status":"open","items":[{"id":1,"item_id":"1e19","qty":1,"kitchen_pending":true}]})";
        QTest::newRow("order id 7.9") << R"({"id":7.9,"status":"open","items":[{"id":1,"item_id":101,"qty":1,"kitchen_pending":true}]})";
    }
    void aStoredCopyThatDoesNotReadIsTakenAsNone()
    {
        QFETCH(QString, order);
        ServicesFixture f;
        f.takeNetworkDown();
        // Written straight to the database as raw JSON, since saveSnapshot() takes an entity and
        // not the text under test.
        runTask(f.db().upsertOrderSnapshot(kWriteTable, Json::parse(order.toStdString())));
        const PosTableOrderResponse sent = runTask(f.kitchen->dispatchTable(kWriteTable, 0));
        QCOMPARE(sent.json()["offline_queued"], Json(true));
        QVERIFY(sent.order());
        QVERIFY(PosTableOrderEntity::fromOrderMap(*sent.order()).hasEmbeddedOrder());
        const PosTableOrderResponse added = runTask(f.tables->addTableItems(kWriteTable, addedItems(), 0, std::nullopt));
        QVERIFY(added.order());
        // Only the two added lines. Had the unreadable copy been used as a base, its line would
        // make three.
        QCOMPARE((*added.order())["items"].size(), size_t(2));
        const std::optional<Json> stored = runTask(f.db().loadOrderSnapshot(kWriteTable));
        QVERIFY(stored);
        QCOMPARE((*stored)["items"].size(), size_t(2));
        // Both the kitchen send and the addition are queued, even though the stored copy could not
        // be used.
        QCOMPARE(runTask(f.store->loadPending()).size(), 2);
    }

    void optimisticLineIdsStayBelowThoseLeftByAnEarlierRun()
    {
        ServicesFixture f;
        f.takeNetworkDown();
        // The lowest id, -7, belongs to table 8 while the addition goes to table 3. The new ids
        // must therefore start at -8, which shows that the search covers the snapshots of other
        // tables too.
        runTask(f.db().upsertOrderSnapshot(QStringLiteral("8"),
                                           Json{{"id", 40}, {"items", Json::array({Json{{"id", -7}}, Json{{"id", 12}}})}}));
        const PosTableOrderResponse r = runTask(f.tables->addTableItems(kWriteTable, addedItems(), 0, std::nullopt));
        QCOMPARE(r.json()["order"]["items"][0]["id"], Json(-8));
        QCOMPARE(r.json()["order"]["items"][1]["id"], Json(-9));
        // A reconciler of the next run starts below every id stored so far.
        PosStateReconciler next(f.db(), *f.store, PosSyncEvents::instance());
        // The addition above stored -8 and -9, so a reconciler with no memory of this run must
        // find -9 and go on with -10.
        QCOMPARE(runTask(next.nextOptimisticLineId()), qint64(-10));
    }
};

POS_TEST(TestWriteAheadCalls)
#include "test_write_ahead_calls.moc"

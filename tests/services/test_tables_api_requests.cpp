/*
 * Checks which HTTP requests the calls on f.tables cause, with method, path, query and body. The
 * calls sit in one table of cases, and each row runs one of them against a fresh fixture through
 * checkRequestCase(). Several operations come in two forms, a plain one and one ending in Direct,
 * and both must send to the same path. Further tests cover what the table leaves out: table keys
 * that must be refused before sending, and the session token that claiming a table sets and
 * releasing it clears.
 */
#include "request_case.h"
#include "support/test_registry.h"

#include <QtTest>

namespace {

// The cases that address a table all use the key 3, so its path is written once. The target of a
// transfer, table 5, goes into the body instead.
const QString T = QStringLiteral("/api/v1/pos/tables/3");
const QString FP = QStringLiteral("/api/v1/pos/floor-plan");

// One line without a variant and one with, so both forms pass through each call that takes items.
// variant_id must be absent from the first, not null.
Json twoItems()
{
    return Json::array({Json{{"item_id", 101}, {"qty", 2.0}}, Json{{"item_id", 203}, {"qty", 1.0}, {"variant_id", 2032}}});
}

// Fills the settlement except for receivedUsd, which the two cases that use it set to 20
// themselves. The notes carry spaces on both ends to show that they are trimmed before sending.
TableSettleArgs fullSettlement()
{
    TableSettleArgs a;
    a.tableKey = QStringLiteral("3");
    a.debtAccountId = 4;
    a.notes = QStringLiteral("  paid at the bar  ");
    a.orderId = 12;
    a.paidEur = 1.5;
    a.paidIqd = 25000;
    a.paidUsd = 10;
    a.registerId = 2;
    a.receiptLang = QStringLiteral("en");
    a.receivedIqd = 30000;
    a.settleCurrency = QStringLiteral("both");
    a.settlementId = QStringLiteral("6f1c2d9e-8d44-4b55-9a2e-3c7b1f0e9a11");
    a.settlementType = QStringLiteral("cash");
    return a;
}

// The body expected for fullSettlement(), with the notes trimmed and registerId sent as
// pos_register_id. Pass true when received_usd is expected as well; of the two settle forms, only
// the direct one sends it.
Json fullSettlementBody(bool receivedForeign)
{
    Json b{{"notes", "paid at the bar"},       {"settlement_type", "cash"}, {"debt_account_id", 4},
           {"settle_currency", "both"},        {"paid_iqd", 25000.0},       {"paid_usd", 10.0},
           {"paid_eur", 1.5},                  {"received_iqd", 30000.0}};
    if (receivedForeign)
        b["received_usd"] = 20.0;
    b["pos_register_id"] = 2;
    b["receipt_lang"] = "en";
    b["settlement_id"] = "6f1c2d9e-8d44-4b55-9a2e-3c7b1f0e9a11";
    b["order_id"] = 12;
    return b;
}

// An entry holds a name, a coroutine that makes the call, and the requests expected in order. A
// null body stands for a request without one, while Json::object() is an empty object, as sent by
// the POST calls that have no data. Some entries go on with a second JSON value, in which the
// table key stands beside the body's fields, and two settle entries end with the settlement id.
// The lambdas capture nothing, so no coroutine depends on the life of its closure.
const QList<RequestCase> &cases()
{
    // For a register, an order or a state version, 0 means none: fetchFloorPlan(0) sends the same
    // request as no register, while 3 adds pos_register_id=3. Adding or removing a park table
    // takes two requests, the change and then a GET of the floor plan for the same register, so
    // the order within those entries matters.
    static const QList<RequestCase> all = {
        {"fetchMenu", [](ServicesFixture &f) -> QCoro::Task<void> { co_await f.tables->fetchMenu(QStringLiteral("en")); },
         {{"GET", "/api/v1/pos/menu", withLang({}, "en"), nullptr}}},
        {"fetchFloorPlan none", [](ServicesFixture &f) -> QCoro::Task<void> { co_await f.tables->fetchFloorPlan(std::nullopt); },
         {{"GET", FP, withLang({}), nullptr}}},
        {"fetchFloorPlan 0", [](ServicesFixture &f) -> QCoro::Task<void> { co_await f.tables->fetchFloorPlan(0); },
         {{"GET", FP, withLang({}), nullptr}}},
        {"fetchFloorPlan 3", [](ServicesFixture &f) -> QCoro::Task<void> { co_await f.tables->fetchFloorPlan(3); },
         {{"GET", FP, withLang({{"pos_register_id", "3"}}), nullptr}}},
        {"saveFloorPlan",
         [](ServicesFixture &f) -> QCoro::Task<void> {
             // Ids are turned into whole positive numbers or left out: the text "7" becomes 7, and
             // -2 disappears from the second floor. That floor has no tables, and none are added
             // as an empty list.
             const Json floors = Json::array(
                 {Json{{"id", "7"}, {"name", "A"}, {"tables", Json::array({Json{{"id", 7.9}, {"label", "T1"}}, Json{{"id", "x"}, {"label", "T2"}}})}},
                  Json{{"id", -2}, {"name", "B"}}});
             co_await f.tables->saveFloorPlan(floors);
         },
         {{"PUT", FP, withLang({}),
           // 7.9 is no id (not table 7), as "x" is not: left out like it.
           Json{{"floors", Json::array({Json{{"id", 7}, {"name", "A"}, {"tables", Json::array({Json{{"label", "T1"}}, Json{{"label", "T2"}}})}},
                                        Json{{"name", "B"}}})}}}}},
        {"addRegisterParkTable", [](ServicesFixture &f) -> QCoro::Task<void> { co_await f.tables->addRegisterParkTable(1); },
         {{"POST", "/api/v1/pos/registers/1/tables", withLang({}), Json::object()},
          {"GET", FP, withLang({{"pos_register_id", "1"}}), nullptr}}},
        {"removeRegisterParkTable", [](ServicesFixture &f) -> QCoro::Task<void> { co_await f.tables->removeRegisterParkTable(1, 12); },
         {{"DELETE", "/api/v1/pos/registers/1/tables/12", withLang({}), nullptr},
          {"GET", FP, withLang({{"pos_register_id", "1"}}), nullptr}}},
        {"fetchTableOrder", [](ServicesFixture &f) -> QCoro::Task<void> { co_await f.tables->fetchTableOrder(QStringLiteral("3")); },
         {{"GET", T, withLang({}), nullptr}}},
        {"claimTable register", [](ServicesFixture &f) -> QCoro::Task<void> { co_await f.tables->claimTable(QStringLiteral("3"), 2); },
         {{"GET", T + "/claim", withLang({{"pos_register_id", "2"}}), nullptr}}},
        {"claimTable none", [](ServicesFixture &f) -> QCoro::Task<void> { co_await f.tables->claimTable(QStringLiteral("3"), std::nullopt); },
         {{"GET", T + "/claim", withLang({}), nullptr}}},
        {"heartbeatTableSession", [](ServicesFixture &f) -> QCoro::Task<void> { co_await f.tables->heartbeatTableSession(QStringLiteral("3")); },
         {{"POST", T + "/session/heartbeat", withLang({}), Json::object()}}},
        {"releaseTableSession", [](ServicesFixture &f) -> QCoro::Task<void> { co_await f.tables->releaseTableSession(QStringLiteral("3")); },
         {{"POST", T + "/session/release", withLang({}), Json::object()}}},
        {"releaseTable order",
         [](ServicesFixture &f) -> QCoro::Task<void> { co_await f.tables->releaseTable(QStringLiteral("3"), 12, QStringLiteral("guest left")); },
         {{"POST", T + "/release", withLang({}), Json{{"reason", "guest left"}, {"order_id", 12}}}}},
        {"releaseTable no order",
         [](ServicesFixture &f) -> QCoro::Task<void> { co_await f.tables->releaseTable(QStringLiteral("3"), 0, QStringLiteral("no show")); },
         {{"POST", T + "/release", withLang({}), Json{{"reason", "no show"}}}}},
        {"applyTableDiscount typed",
         [](ServicesFixture &f) -> QCoro::Task<void> {
             // The order id comes before the value: 12 ends up in order_id and 10 in
             // discount_value. The untyped case that follows passes no type and order 0, so
             // discount_value is the whole body.
             co_await f.tables->applyTableDiscount(QStringLiteral("3"), QStringLiteral("percent"), 12, 10);
         },
         {{"POST", T + "/discount", withLang({}), Json{{"discount_type", "percent"}, {"discount_value", 10.0}, {"order_id", 12}}}}},
        {"applyTableDiscount untyped",
         [](ServicesFixture &f) -> QCoro::Task<void> { co_await f.tables->applyTableDiscount(QStringLiteral("3"), std::nullopt, 0, 5); },
         {{"POST", T + "/discount", withLang({}), Json{{"discount_value", 5.0}}}}},
        {"setTableHospitality",
         [](ServicesFixture &f) -> QCoro::Task<void> { co_await f.tables->setTableHospitality(QStringLiteral("3"), true, 12); },
         {{"POST", T + "/hospitality", withLang({}), Json{{"is_hospitality", true}, {"order_id", 12}}}}},
        {"addTableItems order",
         [](ServicesFixture &f) -> QCoro::Task<void> { co_await f.tables->addTableItems(QStringLiteral("3"), twoItems(), 0, 12); },
         {{"POST", T + "/items", withLang({}), Json{{"items", twoItems()}, {"order_id", 12}}}},
         Json{{"table", "3"}, {"items", twoItems()}, {"order_id", 12}}},
        {"addTableItems version",
         [](ServicesFixture &f) -> QCoro::Task<void> { co_await f.tables->addTableItems(QStringLiteral("3"), twoItems(), 5, std::nullopt); },
         {{"POST", T + "/items", withLang({}), Json{{"items", twoItems()}, {"expected_state_version", 5}}}},
         Json{{"table", "3"}, {"items", twoItems()}, {"expected_state_version", 5}}},
        {"addTableItemsDirect",
         [](ServicesFixture &f) -> QCoro::Task<void> { co_await f.tables->addTableItemsDirect(QStringLiteral("3"), twoItems(), 5, 12); },
         {{"POST", T + "/items", withLang({}), Json{{"items", twoItems()}, {"order_id", 12}, {"expected_state_version", 5}}}}},
        {"updateTableOrder",
         [](ServicesFixture &f) -> QCoro::Task<void> {
             // All three fields are given and sent. In the direct case that follows, the missing
             // guest count and order 0 are left out, but the empty notes are sent as "", which
             // lets a caller empty them.
             co_await f.tables->updateTableOrder(QStringLiteral("3"), 4, 12, QStringLiteral("window"));
         },
         {{"PATCH", T + "/order", withLang({}), Json{{"guest_count", 4}, {"notes", "window"}, {"order_id", 12}}}},
         Json{{"table", "3"}, {"guest_count", 4}, {"notes", "window"}, {"order_id", 12}}},
        {"updateTableOrderDirect",
         [](ServicesFixture &f) -> QCoro::Task<void> { co_await f.tables->updateTableOrderDirect(QStringLiteral("3"), std::nullopt, 0, QString()); },
         {{"PATCH", T + "/order", withLang({}), Json{{"notes", ""}}}}},
        {"updateTableLine",
         [](ServicesFixture &f) -> QCoro::Task<void> {
             // 77 is the line and goes into the path, 2 is the state version and 1.5 the quantity.
             // The second JSON value has no path to carry the line, so it names it as
             // order_item_id.
             co_await f.tables->updateTableLine(QStringLiteral("3"), 77, 2, QStringLiteral("no onion"), 1.5);
         },
         {{"PATCH", T + "/items/77", withLang({}), Json{{"qty", 1.5}, {"notes", "no onion"}, {"expected_state_version", 2}}}},
         Json{{"table", "3"}, {"order_item_id", 77}, {"qty", 1.5}, {"notes", "no onion"}, {"expected_state_version", 2}}},
        {"updateTableLineDirect",
         [](ServicesFixture &f) -> QCoro::Task<void> { co_await f.tables->updateTableLineDirect(QStringLiteral("3"), 77, 0, std::nullopt, 3); },
         {{"PATCH", T + "/items/77", withLang({}), Json{{"qty", 3.0}}}}},
        {"transferTableLines",
         [](ServicesFixture &f) -> QCoro::Task<void> {
             // A local of the coroutine, so the list lives until the awaited call has finished.
             const QList<qint64> lines{1, 2};
             co_await f.tables->transferTableLines(QStringLiteral("3"), QStringLiteral("5"), lines, 12);
         },
         {{"POST", T + "/transfer", withLang({}), Json{{"to_table", "5"}, {"line_ids", Json::array({1, 2})}, {"order_id", 12}}}},
         Json{{"from_table", "3"}, {"to_table", "5"}, {"line_ids", Json::array({1, 2})}, {"order_id", 12}}},
        {"transferTableLinesDirect",
         [](ServicesFixture &f) -> QCoro::Task<void> {
             // A single line still has to arrive as an array, [9], and the missing order leaves
             // order_id out.
             const QList<qint64> lines{9};
             co_await f.tables->transferTableLinesDirect(QStringLiteral("3"), QStringLiteral("5"), lines, std::nullopt);
         },
         {{"POST", T + "/transfer", withLang({}), Json{{"to_table", "5"}, {"line_ids", Json::array({9})}}}}},
        {"settleTable",
         [](ServicesFixture &f) -> QCoro::Task<void> {
             // The settlement id is expected three times: in the body, in the second JSON value
             // and as the entry's last element. All three must be the id set by the caller, not a
             // new one.
             TableSettleArgs a = fullSettlement();
             a.receivedUsd = 20; // never sent through the engine
             co_await f.tables->settleTable(a);
         },
         {{"POST", T + "/settle", withLang({}), fullSettlementBody(false)}},
         Json{{"table", "3"}, {"order_id", 12}, {"notes", "paid at the bar"}, {"settlement_type", "cash"}, {"debt_account_id", 4},
              {"settle_currency", "both"}, {"paid_iqd", 25000.0}, {"paid_usd", 10.0}, {"paid_eur", 1.5}, {"received_iqd", 30000.0},
              {"pos_register_id", 2}, {"receipt_lang", "en"}, {"settlement_id", "6f1c2d9e-8d44-4b55-9a2e-3c7b1f0e9a11"}},
         QStringLiteral("6f1c2d9e-8d44-4b55-9a2e-3c7b1f0e9a11")},
        {"settleTable blank notes",
         [](ServicesFixture &f) -> QCoro::Task<void> {
             TableSettleArgs a;
             a.tableKey = QStringLiteral("3");
             // Blank notes trim to nothing and are left out, unlike the empty notes of
             // updateTableOrderDirect, which are sent.
             a.notes = QStringLiteral("   ");
             a.orderId = 12;
             // 0 counts as no register, so pos_register_id is missing; the amounts, which are
             // never set here, are missing too.
             a.registerId = 0;
             a.settlementType = QStringLiteral("cash");
             a.settlementId = QStringLiteral("s-1");
             co_await f.tables->settleTable(a);
         },
         {{"POST", T + "/settle", withLang({}), Json{{"settlement_type", "cash"}, {"settlement_id", "s-1"}, {"order_id", 12}}}},
         Json{{"table", "3"}, {"order_id", 12}, {"settlement_type", "cash"}, {"settlement_id", "s-1"}},
         QStringLiteral("s-1")},
        {"settleTableDirect",
         [](ServicesFixture &f) -> QCoro::Task<void> {
             // Same arguments as in the settleTable case, but here received_usd with 20.0 must be
             // in the body.
             TableSettleArgs a = fullSettlement();
             a.receivedUsd = 20;
             co_await f.tables->settleTableDirect(a);
         },
         {{"POST", T + "/settle", withLang({}), fullSettlementBody(true)}}},
    };
    return all;
}

} // namespace

class TestTablesApiRequests : public QObject
{
    Q_OBJECT

private slots:
    void everyEndpoint_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < cases().size(); ++i)
            QTest::newRow(cases().at(i).name) << i;
    }

    void everyEndpoint()
    {
        QFETCH(int, index);
        // A fresh fixture for each row, so requests recorded for one case cannot count for
        // another.
        ServicesFixture f;
        checkRequestCase(f, cases().at(index));
    }

    void tableKeysOtherThanDigitsAreRefusedBeforeSending_data()
    {
        QTest::addColumn<QString>("key");
        // The key becomes part of a path, where "3/../../auth" would climb to another address and
        // "3?x=1" would start a query. A leading space is refused as well, not trimmed, and so is
        // a minus sign.
        QTest::newRow("path climb") << QStringLiteral("3/../../auth");
        QTest::newRow("query") << QStringLiteral("3?x=1");
        QTest::newRow("blank") << QStringLiteral(" 3");
        QTest::newRow("empty") << QString();
        QTest::newRow("negative") << QStringLiteral("-3");
    }

    void tableKeysOtherThanDigitsAreRefusedBeforeSending()
    {
        QFETCH(QString, key);
        ServicesFixture f;
        QVERIFY(taskError(f.tables->fetchTableOrder(key)));
        QVERIFY(taskError(f.tables->addTableItems(key, twoItems(), 0, std::nullopt)));
        // The source is valid here and the target is the key under test: it is checked too,
        // although it travels in the body and not in the path.
        QVERIFY(taskError(f.tables->transferTableLines(QStringLiteral("3"), key, {1}, std::nullopt)));
        QVERIFY(taskError(f.kitchen->dispatchTable(key, 0)));
        // An error alone would not show when the refusal came. No request may have reached the
        // server, and the refused calls may leave nothing in f.store.
        QCOMPARE(f.apiRequests().size(), 0);
        QCOMPARE(runTask(f.store->loadAll()).size(), 0);
    }

    void claimKeepsTheSessionTokenAndReleaseClearsIt()
    {
        ServicesFixture f;
        const PosTableClaimResponse claim = runTask(f.tables->claimTable(QStringLiteral("3"), std::nullopt));
        // Guards the dereference of the token further down, as a failed QVERIFY ends the test
        // here.
        QVERIFY(claim.sessionToken().has_value());
        QCOMPARE(f.client->tableSessionToken(), claim.sessionToken());
        runTask(f.tables->heartbeatTableSession(QStringLiteral("3")));
        // The client adds the token kept from the claim to later calls as a header; the heartbeat
        // call itself is not given it.
        QCOMPARE(f.apiRequests().last().header("X-Pos-Table-Session"), claim.sessionToken()->toUtf8());

        // From here on each connection is reset, so the release cannot get an answer. The short
        // timeout limits how long an attempt can hold up the test.
        f.server.setFaultForAll(standin::Response::reset());
        f.client->setAttemptTimeout(std::chrono::milliseconds(300));
        runTask(f.tables->releaseTableSession(QStringLiteral("3"))); // never fails
        // The token goes even though the server never confirmed the release; otherwise later calls
        // would still carry the token of a table already left.
        QVERIFY(!f.client->tableSessionToken().has_value());
    }
};

POS_TEST(TestTablesApiRequests)
#include "test_tables_api_requests.moc"

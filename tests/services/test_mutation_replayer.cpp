#include "core/pos_api_exception.h"
#include "core/pos_format_exception.h"
#include "core/pos_network_exception.h"
#include "services/api/pos_mutation_replayer.h"
#include "services_fixture.h"
#include "support/async_test.h"
#include "support/test_registry.h"

#include <QtTest>

namespace {

// Members are initialised in declaration order, and both APIs take their client and engine from
// the fixture, so the fixture has to stay first. Destruction runs the other way, which takes the
// replayer and the APIs down before it.
struct Replayer
{
    ServicesFixture f;
    std::shared_ptr<TablesApi> tables = std::make_shared<TablesApi>(f.client, f.engine);
    std::shared_ptr<KitchenApi> kitchen = std::make_shared<KitchenApi>(f.client, f.engine);
    PosMutationReplayer replayer{tables, kitchen};

    // The record goes straight to the replayer and is not put in the store, so the fixed id can
    // serve several records in one test. The payload is parsed here, so a row may hold wrong
    // values but must still be well-formed JSON.
    PosMutationRecord record(PosMutationType type, const QString &payload)
    {
        return PosMutationRecord::create(QStringLiteral("m-1"), type, Json::parse(payload.toStdString()), QDateTime::currentDateTime());
    }
};

} // namespace

class TestMutationReplayer : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the function of the same name without the suffix once per row. The body column
    // is compared as dumped text, so key order and number form count: 2.0 must not be written as
    // 2, and order_id stands where the request puts it, not where the payload had it.
    void sendsTheDirectRequestOfEachKind_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");

        // The table moves from the payload into the path; the other keys stay in the body,
        // including the optional variant of the second item.
        QTest::newRow("addition")
            << int(PosMutationType::createOrder)
            << R"({"table":"3","items":[{"item_id":101,"qty":2.0},{"item_id":203,"qty":1.0,"variant_id":2032}],"order_id":77,"expected_state_version":4})"
            << "POST" << "/api/v1/pos/tables/3/items"
            << R"({"items":[{"item_id":101,"qty":2.0},{"item_id":203,"qty":1.0,"variant_id":2032}],"order_id":77,"expected_state_version":4})";
        // A missing list is sent as an empty one, so the body still has its items key.
        QTest::newRow("addition without items") << int(PosMutationType::createOrder) << R"({"table":"3"})" << "POST"
                                                << "/api/v1/pos/tables/3/items" << R"({"items":[]})";
        // The presence of order_item_id picks the line route: 12 becomes the last path segment and
        // is left out of the body.
        QTest::newRow("line edit") << int(PosMutationType::updateOrder)
                                   << R"({"table":"3","order_item_id":12,"qty":3.0,"notes":"no onion","expected_state_version":2})"
                                   << "PATCH" << "/api/v1/pos/tables/3/items/12"
                                   << R"({"qty":3.0,"notes":"no onion","expected_state_version":2})";
        // On a line edit a null note is dropped, which here leaves an empty object. The order edit
        // in the next row treats the same null differently.
        QTest::newRow("line edit, null note") << int(PosMutationType::updateOrder) << R"({"table":"3","order_item_id":12,"notes":null})"
                                              << "PATCH" << "/api/v1/pos/tables/3/items/12" << R"({})";
        // Without order_item_id the change goes to the order route. There a null note is sent as
        // an empty string, while the row after this one shows that an absent note stays absent.
        QTest::newRow("order edit, null note") << int(PosMutationType::updateOrder)
                                               << R"({"table":"3","guest_count":4,"notes":null,"order_id":77})" << "PATCH"
                                               << "/api/v1/pos/tables/3/order" << R"({"guest_count":4,"notes":"","order_id":77})";
        QTest::newRow("order edit without note") << int(PosMutationType::updateOrder) << R"({"table":"3","guest_count":2})"
                                                 << "PATCH" << "/api/v1/pos/tables/3/order" << R"({"guest_count":2})";
        // Each optional field is filled so that a dropped or renamed one shows up. Paid and
        // received amounts differ in dollars and euros (20.0 against 25.0, 1.5 against 2.0), so
        // swapping those would fail; the dinar amounts are equal and would not tell.
        QTest::newRow("settlement")
            << int(PosMutationType::settleOrder)
            << R"({"table":"3","order_id":77,"notes":"vip","settlement_type":"debt","debt_account_id":5,"settle_currency":"USD","paid_iqd":1000.0,"paid_usd":20.0,"paid_eur":1.5,"received_iqd":1000.0,"received_usd":25.0,"received_eur":2.0,"pos_register_id":1,"receipt_lang":"en","settlement_id":"s-77"})"
            << "POST" << "/api/v1/pos/tables/3/settle"
            << R"({"notes":"vip","settlement_type":"debt","debt_account_id":5,"settle_currency":"USD","paid_iqd":1000.0,"paid_usd":20.0,"paid_eur":1.5,"received_iqd":1000.0,"received_usd":25.0,"received_eur":2.0,"pos_register_id":1,"receipt_lang":"en","settlement_id":"s-77","order_id":77})";
        // A null settlement type falls back to cash, and fields the payload lacks are left out of
        // the body, not sent as null or zero.
        QTest::newRow("settlement, least") << int(PosMutationType::settleOrder) << R"({"table":"3","order_id":77,"settlement_type":null})"
                                           << "POST" << "/api/v1/pos/tables/3/settle" << R"({"settlement_type":"cash","order_id":77})";
        // The source table goes into the path and only the target stays in the body.
        QTest::newRow("transfer") << int(PosMutationType::transferTable)
                                  << R"({"from_table":"3","to_table":"5","line_ids":[4,5],"order_id":77})" << "POST"
                                  << "/api/v1/pos/tables/3/transfer" << R"({"to_table":"5","line_ids":[4,5],"order_id":77})";
        QTest::newRow("transfer without lines") << int(PosMutationType::transferTable) << R"({"from_table":"3","to_table":"5"})"
                                                << "POST" << "/api/v1/pos/tables/3/transfer" << R"({"to_table":"5","line_ids":[]})";
        // The order id is not passed on: the dispatch body is empty even though the payload names
        // order 77.
        QTest::newRow("kitchen dispatch") << int(PosMutationType::printJob) << R"({"table":"3","order_id":77})" << "POST"
                                          << "/api/v1/pos/tables/3/dispatch" << R"({})";
    }

    void sendsTheDirectRequestOfEachKind()
    {
        QFETCH(int, type);
        QFETCH(QString, payload);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QString, body);
        Replayer r;
        const Json answer{{"order", Json{{"id", 77}, {"status", "open"}, {"items", Json::array()}}}, {"note", "as it came"}};
        // This answer serves every route, so the table read that some kinds make first receives it
        // too. The extra note key lets the comparison below show that the answer is returned
        // whole.
        r.f.server.setFaultForAll(standin::Response::json(answer));

        const Json got = runTask(r.replayer.replay(r.record(PosMutationType::Value(type), payload)));

        QCOMPARE(QString::fromStdString(got.dump()), QString::fromStdString(answer.dump()));
        QList<standin::Request> sent = r.f.apiRequests();
        // An addition, a transfer or a kitchen send is judged on the table should its answer be
        // lost; with nothing of the server's order kept here, the table is read first.
        const bool judged = type == PosMutationType::createOrder || type == PosMutationType::transferTable
            || type == PosMutationType::printJob;
        // The read is checked and then taken off this local list, so the checks below see just the
        // change itself for every kind. The emptiness check must come first, since it leaves the
        // function before first() is called on an empty list.
        if (judged) {
            QVERIFY(!sent.isEmpty());
            QCOMPARE(sent.first().method, QStringLiteral("GET"));
            QCOMPARE(sent.first().path, QStringLiteral("/api/v1/pos/tables/3"));
            sent.removeFirst();
        }
        // Exactly one request may remain: a second would mean the change was sent twice, or that a
        // kind outside the judged ones also read the table.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().method, method);
        QCOMPARE(sent.first().path, path);
        QCOMPARE(QString::fromStdString(sent.first().json().dump()), body);
        QVERIFY(sent.first().header("Authorization").startsWith("Bearer "));
        // Never through the engine: nothing is queued by a replay.
        QVERIFY(runTask(r.f.store->loadAll()).isEmpty());
    }

    void aRealReplayReachesTheStandInsOrder()
    {
        Replayer r;
        const Json got = runTask(r.replayer.replay(
            r.record(PosMutationType::createOrder, R"({"table":"4","items":[{"item_id":101,"qty":2.0}]})")));
        QVERIFY(got["order"].is_object());
        QCOMPARE(int(got["order"]["items"].size()), 1);
        QCOMPARE(got["order"]["items"][0]["item_id"], Json(101));
    }

    // The key is present but null. It must not be taken for an order edit, which is what a payload
    // without the key means.
    void aLineEditWithoutItsLineIsNotSent()
    {
        Replayer r;
        const auto error = taskError(r.replayer.replay(r.record(PosMutationType::updateOrder, R"({"table":"3","order_item_id":null})")));
        QVERIFY(error);
        QVERIFY_THROWS_EXCEPTION(PosFormatException, std::rethrow_exception(error));
        QVERIFY(r.f.apiRequests().isEmpty());
    }

    // A stored value that a new change would be refused for is never sent as another one: the
    // row is unreadable (kept and told by the sync worker), and nothing goes out, not even a read.
    void aStoredValueANewChangeIsRefusedForIsNotSent_data()
    {
        // Each row spoils one value and keeps the rest acceptable, so a refusal can be put down to
        // that value. The empty items lists below are fine in themselves, as the addition without
        // items above shows.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("payload");
        const int add = PosMutationType::createOrder;
        const int edit = PosMutationType::updateOrder;
        const int move = PosMutationType::transferTable;
        const int settle = PosMutationType::settleOrder;
        // Must not be cut down to 202, which would order a different dish.
        QTest::newRow("item 202.5") << add << R"({"table":"3","items":[{"item_id":202.5,"qty":1.0}]})";
        QTest::newRow("item as text") << add << R"({"table":"3","items":[{"item_id":"202","qty":1.0}]})";
        QTest::newRow("variant 0") << add << R"({"table":"3","items":[{"item_id":202,"qty":1.0,"variant_id":0}]})";
        QTest::newRow("item quantity 0") << add << R"({"table":"3","items":[{"item_id":202,"qty":0.0}]})";
        // A finite number that parses without trouble, so only a range check can refuse it.
        QTest::newRow("item quantity beyond a till") << add << R"({"table":"3","items":[{"item_id":202,"qty":1e17}]})";
        QTest::newRow("items not a list") << add << R"({"table":"3","items":"202"})";
        QTest::newRow("addition on order 0") << add << R"({"table":"3","items":[],"order_id":0})";
        QTest::newRow("addition at version -1") << add << R"({"table":"3","items":[],"expected_state_version":-1})";
        QTest::newRow("table abc") << add << R"({"table":"abc","items":[]})";
        QTest::newRow("line -5") << edit << R"({"table":"3","order_item_id":-5,"qty":1.0})";
        QTest::newRow("line quantity as words") << edit << R"({"table":"3","order_item_id":5,"qty":"two"})";
        QTest::newRow("line at version -2") << edit << R"({"table":"3","order_item_id":5,"qty":1.0,"expected_state_version":-2})";
        // With no order_item_id this takes the order route, so the order id is checked there as
        // well as on additions.
        QTest::newRow("order edit of order -1") << edit << R"({"table":"3","guest_count":2,"order_id":-1})";
        QTest::newRow("transfer of line -5") << move << R"({"from_table":"3","to_table":"5","line_ids":[-5]})";
        QTest::newRow("transfer of lines given as text") << move << R"({"from_table":"3","to_table":"5","line_ids":"4,5"})";
        QTest::newRow("transfer to table 5b") << move << R"({"from_table":"3","to_table":"5b","line_ids":[4]})";
        QTest::newRow("paid -1") << settle << R"({"table":"3","order_id":77,"paid_iqd":-1.0,"settlement_id":"s-1"})";
        QTest::newRow("received dollars -5") << settle << R"({"table":"3","order_id":77,"received_usd":-5.0,"settlement_id":"s-1"})";
        QTest::newRow("received 2e15") << settle << R"({"table":"3","order_id":77,"received_iqd":2e15,"settlement_id":"s-1"})";
        QTest::newRow("kitchen send to table 3a") << int(PosMutationType::printJob) << R"({"table":"3a"})";
    }
    void aStoredValueANewChangeIsRefusedForIsNotSent()
    {
        QFETCH(int, type);
        QFETCH(QString, payload);
        Replayer r;
        const auto error = taskError(r.replayer.replay(r.record(PosMutationType::Value(type), payload)));
        QVERIFY(error);
        QVERIFY_THROWS_EXCEPTION(PosStoredChangeUnreadable, std::rethrow_exception(error));
        // Additions, transfers and kitchen sends normally begin with a table read, so an empty
        // list here also proves that the payload is checked before that read.
        QVERIFY(r.f.apiRequests().isEmpty());
    }

    // A 2xx answer that is not the server's JSON may come from a server that applied the change
    // (a notice printed before its JSON): it fails as an unreadable answer of that status, which the
    // sync worker counts as an attempt, not as no answer at all.
    void aPageInsteadOfTheServersAnswerIsAnUnreadableAnswer()
    {
        Replayer r;
        // The change's own answer; the table read before it answers as the server does.
        for (const char *route : {"/api/v1/pos/tables/3/items", "/api/v1/pos/tables/3/dispatch"})
            r.f.server.setFault(QStringLiteral("POST"), QLatin1String(route), standin::Response::html(200));
        // One addition and one kitchen send cover both APIs the replayer was given. Both are kinds
        // that read the table first, which is why only the POST routes answer with a page.
        for (const PosMutationRecord &record : {r.record(PosMutationType::createOrder, R"({"table":"3"})"),
                                                r.record(PosMutationType::printJob, R"({"table":"3"})")}) {
            const auto error = taskError(r.replayer.replay(record));
            QVERIFY(error);
            try {
                std::rethrow_exception(error);
            } catch (const PosApiException &e) {
                // The status has to survive into the exception: 200 together with the not-JSON
                // flag is what sets this case apart from a refusal and from a lost connection.
                QCOMPARE(e.statusCode(), 200);
                QVERIFY(e.bodyWasNotJson());
            } catch (...) {
                QFAIL("not an unreadable answer");
            }
        }
    }
};

// The class declares Q_OBJECT inside a .cpp file, so the .moc include after this line is needed
// for its meta-object code to be built.
POS_TEST(TestMutationReplayer)
#include "test_mutation_replayer.moc"

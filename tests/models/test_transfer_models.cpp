/*
 * Feeds short JSON answers to the models' fromJson() and checks what comes out when fields are
 * missing, null or of the wrong kind. Some of these read as a default or as nothing, others raise
 * PosJsonTypeError, and the tests pin which is which. They also pin where some of the errors
 * appear: in fromJson() itself, or later in an accessor. Two tests run once per row of a data
 * table.
 */
#include "core/pos_json_type_error.h"
#include "models/pos_debt_accounts_response.h"
#include "models/pos_login_response.h"
#include "models/pos_bootstrap_response.h"
#include "models/pos_menu_response.h"
#include "models/pos_orders_list_response.h"
#include "models/pos_orders_poll_response.h"
#include "models/pos_table_claim_response.h"
#include "models/pos_table_order_response.h"
#include "support/test_registry.h"

#include <QtTest>

namespace {

Json parse(const char *text)
{
    return Json::parse(text);
}

} // namespace

class TestTransferModels : public QObject
{
    Q_OBJECT

private slots:
    // The order's own lines are used when order is an object with a lines key, even an empty or
    // null one; otherwise the top-level list is used. So an order with only an id leaves the one
    // top-level line, while null inside the order gives 0 although a top-level line is there.
    void tableOrderLines_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("hasOrder");
        QTest::newRow("order without lines key: top-level lines")
            << R"({"order":{"id":1},"lines":[{"id":9}]})" << 1 << true;
        QTest::newRow("order with empty lines wins") << R"({"order":{"lines":[]},"lines":[{"id":9}]})" << 0 << true;
        QTest::newRow("order lines") << R"({"order":{"lines":[{"id":1},{"id":2}]}})" << 2 << true;
        QTest::newRow("order lines null: has the key") << R"({"order":{"lines":null},"lines":[{"id":9}]})" << 0 << true;
        QTest::newRow("order is an array") << R"({"order":[1],"lines":[{"id":9}]})" << 1 << false;
        QTest::newRow("lines not a list") << R"({"lines":{"id":9}})" << 0 << false;
        QTest::newRow("empty answer") << "{}" << 0 << false;
    }
    void tableOrderLines()
    {
        QFETCH(QString, answer);
        QFETCH(int, lines);
        QFETCH(bool, hasOrder);
        const auto model = PosTableOrderResponse::fromJson(Json::parse(answer.toStdString()));
        QCOMPARE(model.lines().size(), lines);
        QCOMPARE(model.order().has_value(), hasOrder);
    }

    void tableOrderLineThatIsNotAnObject()
    {
        // fromJson() takes the answer as it is and lines() does the refusing. One bad entry fails
        // the whole call; the good line before it is not returned.
        const auto model = PosTableOrderResponse::fromJson(parse(R"({"lines":[{"id":1},"x"]})"));
        QVERIFY_THROWS_EXCEPTION(PosJsonTypeError, model.lines());
    }

    void orderIsACopy()
    {
        const auto model = PosTableOrderResponse::fromJson(parse(R"({"order":{"id":1}})"));
        Json order = *model.order();
        order["id"] = 2;
        QCOMPARE(model.order()->at("id"), Json(1));
    }

    void claimSessionToken()
    {
        QCOMPARE(PosTableClaimResponse::fromJson(parse(R"({"session_token":"abc"})")).sessionToken(),
                 std::optional<QString>(QStringLiteral("abc")));
        QVERIFY(!PosTableClaimResponse::fromJson(parse(R"({"session_token":null})")).sessionToken());
        QVERIFY(!PosTableClaimResponse::fromJson(parse("{}")).sessionToken());
        // A number is refused in fromJson() and not turned into the text 5, while null and a
        // missing key above read as no token.
        QVERIFY_THROWS_EXCEPTION(PosJsonTypeError, PosTableClaimResponse::fromJson(parse(R"({"session_token":5})")));
    }

    void loginTokenAndActor()
    {
        const auto plain = PosLoginResponse::fromJson(parse(R"({"token":"t1"})"));
        QCOMPARE(plain.token(), std::optional<QString>(QStringLiteral("t1")));
        QVERIFY(!plain.actor());

        // Permissions are read entry by entry: the text stays, 7 becomes "7" and null is dropped.
        // A missing role becomes employee, and a missing name is empty.
        const auto withActor = PosLoginResponse::fromJson(parse(R"({"actor":{"permissions":["pos.tables",7,null]}})"));
        QVERIFY(!withActor.token());
        QVERIFY(withActor.actor());
        QCOMPARE(withActor.actor()->role(), QStringLiteral("employee"));
        QCOMPARE(withActor.actor()->name(), QString());
        QCOMPARE(withActor.actor()->permissions(), (QStringList{QStringLiteral("pos.tables"), QStringLiteral("7")}));

        QVERIFY_THROWS_EXCEPTION(PosJsonTypeError, PosLoginResponse::fromJson(parse(R"({"token":{"a":1}})")));
        // An actor that is not an object counts as none, while a token of the wrong kind raises
        // the error above.
        QVERIFY(!PosLoginResponse::fromJson(parse(R"({"actor":"owner"})")).actor());
    }

    void actorRoundTrip()
    {
        // A null role takes the default, the name loses its outer blanks, and permissions given as
        // a single text yield an empty list.
        const auto actor = PosActor::fromJson(parse(R"({"role":null,"name":"  Sara ","permissions":"pos.tables"})"));
        QCOMPARE(actor.role(), QStringLiteral("employee"));
        QCOMPARE(actor.name(), QStringLiteral("Sara"));
        QVERIFY(actor.permissions().isEmpty());
        QCOMPARE(actor.toJson(), parse(R"({"role":"employee","name":"Sara","permissions":[]})"));
        // toJson() writes the values after these corrections, so reading them back changes nothing
        // more.
        QCOMPARE(PosActor::fromJson(actor.toJson()), actor);

        const auto bootstrap = PosBootstrapResponse::fromJson(parse(R"({"actor":{"role":"owner","name":"N"}})"));
        QCOMPARE(bootstrap.actor()->role(), QStringLiteral("owner"));
    }

    void menuLists()
    {
        // A value that is not a list gives an empty list, but a list with an entry that is not an
        // object raises the error.
        const auto menu = PosMenuResponse::fromJson(parse(R"({"items":[{"id":1}],"categories":"x"})"));
        QCOMPARE(menu.items().size(), 1);
        QVERIFY(menu.categories().isEmpty());
        QVERIFY_THROWS_EXCEPTION(PosJsonTypeError, PosMenuResponse::fromJson(parse(R"({"items":[1]})")).items());
    }

    // The count is read leniently: the text "12" gives 12, 3.9 is cut to 3, and text that is no
    // number gives 0. has_new is strict: only the JSON value true counts, so 1 and the text "true"
    // both read as false.
    void pollAnswer_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<qint64>("pending");
        QTest::addColumn<bool>("hasNew");
        QTest::newRow("integer") << R"({"pending_count":4,"has_new":true})" << qint64(4) << true;
        QTest::newRow("text 12") << R"({"pending_count":"12"})" << qint64(12) << false;
        QTest::newRow("3.9") << R"({"pending_count":3.9})" << qint64(3) << false;
        QTest::newRow("non-numeric text") << R"({"pending_count":"many"})" << qint64(0) << false;
        QTest::newRow("has_new 1 is false") << R"({"has_new":1})" << qint64(0) << false;
        // 1e30 lies far beyond the qint64 limit of about 9.2e18, so it reads as 0 and not as some
        // cut-off number.
        QTest::newRow("huge count") << R"({"pending_count":1e30})" << qint64(0) << false;
        QTest::newRow("null") << R"({"pending_count":null,"has_new":"true"})" << qint64(0) << false;
    }
    void pollAnswer()
    {
        QFETCH(QString, answer);
        QFETCH(qint64, pending);
        QFETCH(bool, hasNew);
        const auto poll = PosOrdersPollResponse::fromJson(Json::parse(answer.toStdString()));
        QCOMPARE(poll.pendingCount(), pending);
        QCOMPARE(poll.hasNew(), hasNew);
    }

    void pollOrdersAndLatest()
    {
        const auto poll = PosOrdersPollResponse::fromJson(
            parse(R"({"kitchen_sig":"  ab ","orders":[{"id":1},{"id":2}],"latest":{"id":2}})"));
        QCOMPARE(poll.kitchenSig(), QStringLiteral("ab"));
        QCOMPARE(poll.orders().size(), 2);
        QCOMPARE(poll.latestOrder()->json().at("id"), Json(2));
        QVERIFY(!PosOrdersPollResponse::fromJson(parse(R"({"latest":[1]})")).latestOrder());
        QCOMPARE(PosOrdersPollResponse::fromJson(parse("{}")).kitchenSig(), QString());
    }

    void ordersList()
    {
        const auto list = PosOrdersListResponse::fromJson(parse(R"({"orders":[{"id":1},{"id":2}]})"));
        QCOMPARE(list.orders().size(), 2);
        QVERIFY(PosOrdersListResponse::fromJson(parse(R"({"orders":null})")).orders().isEmpty());
        // The entry is itself a list, not an object. Here fromJson() already refuses it, unlike
        // the lines of a table order, which fail only in lines().
        QVERIFY_THROWS_EXCEPTION(PosJsonTypeError, PosOrdersListResponse::fromJson(parse(R"({"orders":[[]]})")));
    }

    // An account whose id does not read (2.7 is not account 2, "x" is no id) is left out, and the
    // others stay usable; a missing id reads as none: an account the server sent without one.
    void debtAccounts()
    {
        // Five accounts go in and three come out: the second (2.7) and the third ("x") drop, so
        // index 1 is the account sent with 3.0, which reads as 3, and index 2 is the one without
        // an id.
        const auto answer = PosDebtAccountsResponse::fromJson(parse(
            R"({"accounts":[{"id":"15","name":"Ali","is_active":true},{"id":2.7,"type":"company","is_active":true},{"id":"x"},)"
            R"({"id":3.0,"type":"company","is_active":1},{"name":"No id"}]})"));
        const auto &accounts = answer.accounts();
        QCOMPARE(accounts.size(), 3);
        QCOMPARE(accounts[0].id(), std::optional<qint64>(15));
        QCOMPARE(accounts[0].type(), QStringLiteral("person"));
        QCOMPARE(accounts[0].name(), QStringLiteral("Ali"));
        QVERIFY(accounts[0].isActive());
        QCOMPARE(accounts[1].id(), std::optional<qint64>(3));
        QCOMPARE(accounts[1].type(), QStringLiteral("company"));
        // is_active was sent as 1, and a number does not make an account active.
        QVERIFY(!accounts[1].isActive());
        QCOMPARE(accounts[2].id(), std::nullopt);
        QCOMPARE(accounts[2].name(), QStringLiteral("No id"));
        // One account read alone refuses an id that does not read, as an order's or a line's.
        QVERIFY_THROWS_EXCEPTION(PosJsonTypeError, PosDebtAccount::fromJson(parse(R"({"id":2.7})")).id());
    }
};

POS_TEST(TestTransferModels)
#include "test_transfer_models.moc"

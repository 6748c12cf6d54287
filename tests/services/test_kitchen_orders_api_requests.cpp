#include "group_cases.h"
#include "request_case.h"
#include "support/test_registry.h"

#include <QtTest>

namespace {

// Holds table 3, the same table the cases below name in their calls.
const QString kTablePath = QStringLiteral("/api/v1/pos/tables/3");
const QString O = QStringLiteral("/api/v1/pos/orders");

const QList<RequestCase> &kitchenCases()
{
    // The lambdas capture nothing and take the fixture as a parameter, so the coroutine depends on
    // the fixture alone and not on the closure. Zero is not treated alike across the calls: order
    // 0 sends an empty body and print queue id 0 sends no since_id, but register 0 goes out as
    // "0", since there only nullopt means no choice.
    static const QList<RequestCase> all = {
        {"dispatchTable order", [](ServicesFixture &f) -> QCoro::Task<void> { co_await f.kitchen->dispatchTable(QStringLiteral("3"), 12); },
         {{"POST", kTablePath + "/dispatch", withLang({}), Json{{"order_id", 12}}}},
         Json{{"table", "3"}, {"order_id", 12}}},
        {"dispatchTable no order", [](ServicesFixture &f) -> QCoro::Task<void> { co_await f.kitchen->dispatchTable(QStringLiteral("3"), 0); },
         {{"POST", kTablePath + "/dispatch", withLang({}), Json::object()}},
         Json{{"table", "3"}, {"order_id", 0}}},
        {"dispatchTableDirect", [](ServicesFixture &f) -> QCoro::Task<void> { co_await f.kitchen->dispatchTableDirect(QStringLiteral("3")); },
         {{"POST", kTablePath + "/dispatch", withLang({}), Json::object()}}},
        {"voidTableLine",
         [](ServicesFixture &f) -> QCoro::Task<void> {
             // The reason is trimmed to "wrong dish" and the quantity travels as a number. In the
             // next case nothing is left of the reason after trimming, so the field is missing
             // from the body and only the quantity 0.5 is sent.
             co_await f.kitchen->voidTableLine(QStringLiteral("3"), 41, QStringLiteral("  wrong dish "), 1);
         },
         {{"POST", kTablePath + "/items/41/void", withLang({}), Json{{"reason", "wrong dish"}, {"qty", 1.0}}}}},
        {"voidTableLine blank reason",
         [](ServicesFixture &f) -> QCoro::Task<void> { co_await f.kitchen->voidTableLine(QStringLiteral("3"), 41, QStringLiteral("  "), 0.5); },
         {{"POST", kTablePath + "/items/41/void", withLang({}), Json{{"qty", 0.5}}}}},
        {"setTableLineHospitality",
         [](ServicesFixture &f) -> QCoro::Task<void> { co_await f.kitchen->setTableLineHospitality(QStringLiteral("3"), 41, false); },
         {{"POST", kTablePath + "/items/41/hospitality", withLang({}), Json{{"is_hospitality", false}}}}},
        {"pollPrintQueue 0", [](ServicesFixture &f) -> QCoro::Task<void> { co_await f.kitchen->pollPrintQueue(0); },
         {{"GET", "/api/v1/pos/print-queue/poll", withLang({}), nullptr}}},
        {"pollPrintQueue 9", [](ServicesFixture &f) -> QCoro::Task<void> { co_await f.kitchen->pollPrintQueue(9); },
         {{"GET", "/api/v1/pos/print-queue/poll", withLang({{"since_id", "9"}}), nullptr}}},
        {"ackPrintJob", [](ServicesFixture &f) -> QCoro::Task<void> { co_await f.kitchen->ackPrintJob(5); },
         {{"POST", "/api/v1/pos/print-queue/5/ack", withLang({}), Json::object()}}},
        {"failPrintJob", [](ServicesFixture &f) -> QCoro::Task<void> { co_await f.kitchen->failPrintJob(5); },
         {{"POST", "/api/v1/pos/print-queue/5/fail", withLang({}), Json::object()}}},
        {"fetchKitchenVoidsReport bare",
         [](ServicesFixture &f) -> QCoro::Task<void> { co_await f.kitchen->fetchKitchenVoidsReport(std::nullopt, std::nullopt, std::nullopt); },
         {{"GET", "/api/v1/pos/reports/kitchen-voids", withLang({}), nullptr}}},
        {"fetchKitchenVoidsReport register 0",
         [](ServicesFixture &f) -> QCoro::Task<void> { co_await f.kitchen->fetchKitchenVoidsReport(std::nullopt, 0, std::nullopt); },
         {{"GET", "/api/v1/pos/reports/kitchen-voids", withLang({{"pos_register_id", "0"}}), nullptr}}},
        {"fetchStationSalesReport",
         [](ServicesFixture &f) -> QCoro::Task<void> {
             // The register stands between the two dates in the call: first from, then register 2,
             // then to. Three different values make a mix-up show in the query.
             co_await f.kitchen->fetchStationSalesReport(QStringLiteral("2025-03-01"), 2, QStringLiteral("2025-03-02"));
         },
         {{"GET", "/api/v1/pos/reports/station-sales",
           withLang({{"from", "2025-03-01"}, {"to", "2025-03-02"}, {"pos_register_id", "2"}}), nullptr}}},
    };
    // A reference to the one static list, so the index of a row means the same case in the data
    // function and in the test.
    return all;
}

const QList<RequestCase> &orderCases()
{
    // For the poll, a count of -1 is left out while 0 is sent, because knowing of no orders is
    // different from not knowing. Its since_id is sent even when 0, unlike that of the print
    // queue. A signature of spaces is dropped, and " a&b=c " has to arrive trimmed and as one
    // value.
    static const QList<RequestCase> all = {
        {"activeOrders", [](ServicesFixture &f) -> QCoro::Task<void> { co_await f.orders->activeOrders(); },
         {{"GET", O + "/active", withLang({}), nullptr}}},
        {"pendingOrders", [](ServicesFixture &f) -> QCoro::Task<void> { co_await f.orders->pendingOrders(); },
         {{"GET", O + "/pending", withLang({}), nullptr}}},
        {"poll bare", [](ServicesFixture &f) -> QCoro::Task<void> { co_await f.orders->poll(QStringLiteral("  "), -1, 0); },
         {{"GET", O + "/poll", withLang({{"since_id", "0"}}), nullptr}}},
        {"poll full", [](ServicesFixture &f) -> QCoro::Task<void> { co_await f.orders->poll(QStringLiteral(" a&b=c "), 0, 17); },
         {{"GET", O + "/poll", withLang({{"since_id", "17"}, {"known_count", "0"}, {"kitchen_sig", "a&b=c"}}), nullptr}}},
        {"acceptOrder", [](ServicesFixture &f) -> QCoro::Task<void> { co_await f.orders->acceptOrder(31); },
         {{"POST", O + "/31/accept", withLang({}), Json::object()}}},
        {"rejectOrder", [](ServicesFixture &f) -> QCoro::Task<void> { co_await f.orders->rejectOrder(31, QStringLiteral(" closed ")); },
         {{"POST", O + "/31/reject", withLang({}), Json{{"reason", "closed"}}}}},
        {"rejectOrder blank", [](ServicesFixture &f) -> QCoro::Task<void> { co_await f.orders->rejectOrder(31, QStringLiteral("  ")); },
         {{"POST", O + "/31/reject", withLang({}), Json::object()}}},
        {"history",
         [](ServicesFixture &f) -> QCoro::Task<void> {
             // The arguments are from, limit, status and a last one that is empty here and adds
             // nothing to the query.
             co_await f.orders->fetchAppOrdersHistory(QStringLiteral("2025-03-01"), 50, QStringLiteral("accepted"), QString());
         },
         {{"GET", O + "/history", withLang({{"limit", "50"}, {"status", "accepted"}, {"from", "2025-03-01"}}), nullptr}}},
        {"receipt default lang",
         [](ServicesFixture &f) -> QCoro::Task<void> {
             // Changed so that the answer to "which language" can be told apart from the fixture's
             // "ar": with no language given, the receipt has to ask for "ku".
             PosApiClient::setUiLang(QStringLiteral("ku"));
             // Joined with a comma into one value, "3,4". As a local of the coroutine, the list
             // lives until the call has finished.
             const QList<qint64> lines{3, 4};
             co_await f.orders->fetchReceipt(8, lines, std::nullopt, QStringLiteral("USD"));
             // Not reached if the call above throws, which is why everyEndpoint sets the language
             // again itself.
             PosApiClient::setUiLang(QStringLiteral("ar"));
         },
         {{"GET", O + "/8/receipt", Q{{"lang", "ku"}, {"line_ids", "3,4"}, {"settle_currency", "USD"}}, nullptr}}},
        {"receipt chosen lang",
         [](ServicesFixture &f) -> QCoro::Task<void> {
             // An empty list sends no line_ids at all, and the empty currency is left out in the
             // same way. The chosen "en" takes the place of the interface language, so it is the
             // only value in the query.
             const QList<qint64> none;
             co_await f.orders->fetchReceipt(8, none, QStringLiteral("en"), QString());
         },
         {{"GET", O + "/8/receipt", Q{{"lang", "en"}}, nullptr}}},
        {"reopenPosOrder", [](ServicesFixture &f) -> QCoro::Task<void> { co_await f.orders->reopenPosOrder(8); },
         {{"POST", O + "/reopen", withLang({}), Json{{"order_id", 8}}}}},
    };
    return all;
}

} // namespace

class TestKitchenApiRequests : public QObject
{
    Q_OBJECT

private slots:
    void everyEndpoint_data()
    {
        QTest::addColumn<int>("index");
        // The row's label is the case's name, and its index is what the test looks up.
        for (int i = 0; i < kitchenCases().size(); ++i)
            QTest::newRow(kitchenCases().at(i).name) << i;
    }

    void everyEndpoint()
    {
        QFETCH(int, index);
        // A new fixture for each row, so what one case changes in the restaurant or the request
        // log can't reach the next.
        ServicesFixture f;
        checkRequestCase(f, kitchenCases().at(index));
    }
};

class TestOrdersApiRequests : public QObject
{
    Q_OBJECT

private slots:
    void everyEndpoint_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < orderCases().size(); ++i)
            QTest::newRow(orderCases().at(i).name) << i;
    }

    void everyEndpoint()
    {
        QFETCH(int, index);
        ServicesFixture f;
        // The receipt case switches the language for the whole process. Setting it on both sides
        // keeps a case that broke off halfway from leaving "ku" to the rows after it.
        PosApiClient::setUiLang(QStringLiteral("ar"));
        checkRequestCase(f, orderCases().at(index));
        PosApiClient::setUiLang(QStringLiteral("ar"));
    }

    // Accepting, rejecting and reopening set an order's state: a send that went out whole without
    // an answer goes once more (the client's one repetition, under a new correlation id), and the
    // order is handled once. When the first send was taken before its connection dropped, the
    // second finds the order handled and the server's refusal says so.
    void anOrderActionWithoutAnAnswerGoesOnceMore_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("taken");
        // Three actions with two kinds of lost answer each make six rows.
        for (const char *action : {"accept", "reject", "reopen"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, the server froze before taking it").arg(QLatin1String(action))))
                << QString::fromLatin1(action) << false;
            QTest::newRow(qPrintable(QStringLiteral("%1, taken, then the connection closed").arg(QLatin1String(action))))
                << QString::fromLatin1(action) << true;
        }
    }

    void anOrderActionWithoutAnAnswerGoesOnceMore()
    {
        QFETCH(QString, action);
        QFETCH(bool, taken);
        ServicesFixture f;
        // The frozen server is given up on after 300 ms, so the second send follows soon.
        f.client->setAttemptTimeout(std::chrono::milliseconds(300));
        qint64 orderId = 0;
        QString path;
        if (action == QLatin1String("reopen")) {
            standin::Caller owner;
            owner.userId = 1;
            const Json opened = f.restaurant.addItems(3, {standin::Restaurant::NewItem{101, 1.0, std::nullopt}}, std::nullopt, owner);
            orderId = opened["order"]["id"].get<qint64>();
            f.settleElsewhere(3, orderId);
            path = QStringLiteral("/api/v1/pos/orders/reopen");
        } else {
            orderId = f.restaurant.placeOnlineOrder(QStringLiteral("delivery"), std::nullopt,
                                                    {standin::Restaurant::NewItem{101, 1.0, std::nullopt}});
            path = QStringLiteral("/api/v1/pos/orders/%1/%2").arg(orderId).arg(action);
        }
        // The closing 1 limits the fault to a single request, so the second send meets the normal
        // route. With closeAfterRoute the route has done its work before the connection drops;
        // with hang it has not been run.
        f.server.setFault(QStringLiteral("POST"), path, taken ? standin::Response::closeAfterRoute() : standin::Response::hang(), 1);

        // The action and id are parameters and not captures. The closure is gone at the end of
        // this statement while the coroutine may still be waiting, and parameters are kept in the
        // coroutine itself.
        QCoro::Task<void> call = [](ServicesFixture &f, QString action, qint64 id) -> QCoro::Task<void> {
            if (action == QLatin1String("accept"))
                co_await f.orders->acceptOrder(id);
            else if (action == QLatin1String("reject"))
                co_await f.orders->rejectOrder(id, QString());
            else
                co_await f.orders->reopenPosOrder(id);
        }(f, action, orderId);
        const std::exception_ptr error = taskError(std::move(call));
        // After a freeze the second send does the work and there is no error. If the first was
        // taken, the second comes too late: reopening is refused with 422, accepting and rejecting
        // with 409.
        QCOMPARE(group_cases::apiStatus(error), taken ? (action == QLatin1String("reopen") ? 422 : 409) : 0);

        const QList<standin::Request> sent = f.server.requestsTo(QStringLiteral("POST"), path);
        // Two sends in both kinds of row: the action is neither given up after the first nor tried
        // a third time.
        QCOMPARE(sent.size(), 2);
        QVERIFY(sent.first().header("X-Correlation-Id") != sent.last().header("X-Correlation-Id"));
        QList<qint64> pending;
        // Read only after the sends were collected, and through the order group itself, so the
        // lists show what a terminal would see.
        for (const PosOrderSummary &order : runTask(f.orders->pendingOrders()))
            pending << order.json().value("id", qint64(0));
        QList<qint64> active;
        for (const PosOrderSummary &order : runTask(f.orders->activeOrders()))
            active << order.json().value("id", qint64(0));
        if (action == QLatin1String("accept")) {
            QVERIFY(!pending.contains(orderId));
            // Counted and not just looked for, as an order handled twice could be listed twice.
            QCOMPARE(active.count(orderId), 1);
        } else if (action == QLatin1String("reject")) {
            // A rejected order is in neither list, so it can't have moved on to the active ones.
            QVERIFY(!pending.contains(orderId) && !active.contains(orderId));
        } else {
            // The table has its old order back under the same id, not a new one made from it.
            QCOMPARE(f.restaurant.tableOrder(3)["order"]["id"].get<qint64>(), orderId);
        }
    }

    void listsWithoutOrdersAreEmpty()
    {
        ServicesFixture f;
        // The field is there but holds a text where a list belongs. That reads as no orders and
        // doesn't fail the call.
        f.server.setFault(QStringLiteral("GET"), QStringLiteral("/api/v1/pos/orders/active"),
                          standin::Response::json(Json{{"orders", "none"}}));
        QCOMPARE(runTask(f.orders->activeOrders()).size(), 0);
    }
};

POS_TEST(TestKitchenApiRequests)
POS_TEST(TestOrdersApiRequests)
#include "test_kitchen_orders_api_requests.moc"

#include "../services/request_case.h"
#include "core/pos_api_exception.h"
#include "data_fixture.h"
#include "support/async_test.h"
#include "support/test_registry.h"

#include <QtTest>

namespace {

// Table paths are fixed to table 3, so a row that uses them must pass "3" to the repository and
// prepare that same table; another number would send a different path from the expected one.
const QString kRepoTable = QStringLiteral("/api/v1/pos/tables/3");
const QString kRepoPos = QStringLiteral("/api/v1/pos");
const QString kRepoFloorPlan = QStringLiteral("/api/v1/pos/floor-plan");
const QString kRepoReports = QStringLiteral("/api/v1/pos/reports");
const QString kRepoDebtAccounts = QStringLiteral("/api/v1/pos/debt-accounts");

// What a returned entity says, as JSON that a case compares with the repoFacts it expects.
Json repoFacts(const PosTableOrderEntity &e)
{
    // Starts from the whole response, so a row can name any field of the answer. line_count is
    // then added from the mapped items, which makes it a check of the mapping and not of the JSON
    // the response holds.
    Json out = e.response().toJson();
    out["line_count"] = e.items().size();
    return out;
}
Json repoFacts(const PosSnapshotEntity &e) { return e.snapshot().toJson(); }
Json repoFacts(const JsonSnapshot &s) { return s.toJson(); }
Json repoFacts(const PosMenuCatalogEntity &m)
{
    // Sizes alone are compared here, so a menu row notices a lost or doubled entry but not a
    // changed name or price.
    return Json{{"categories", m.categories().size()}, {"items", m.items().size()}};
}
Json repoFacts(const PosSessionEntity &s) { return Json{{"restaurant_name", s.restaurantName().toStdString()}}; }
Json repoFacts(const QList<PosOrderSummaryEntity> &orders)
{
    // Starting as an array matters for an empty list: a default Json is null, and the comparison
    // would then report that no array came. The order of the list is kept, so a row also checks
    // sorting, and an order without an id stays in its place as null.
    Json ids = Json::array();
    for (const PosOrderSummaryEntity &o : orders)
        ids.push_back(o.id() ? Json(*o.id()) : Json(nullptr));
    return Json{{"ids", ids}};
}
Json repoFacts(const PosOrdersPollEntity &p)
{
    // The latest order may be absent, and so may its id. The test for the order comes first
    // because && stops there, before anything is read through it; either gap gives null for
    // latest_id.
    return Json{{"has_new", p.hasNew()},
                {"pending_count", p.pendingCount()},
                {"latest_id", p.latestOrder() && p.latestOrder()->id() ? Json(*p.latestOrder()->id()) : Json(nullptr)}};
}
Json repoFacts(const PosDebtAccountEntity &a)
{
    // A missing id becomes null and not 0, so a row can tell an account without an id from one
    // numbered 0.
    return Json{{"id", a.id() ? Json(*a.id()) : Json(nullptr)}, {"name", a.name().toStdString()},
                {"type", a.type().toStdString()}, {"active", a.isActive()}};
}
Json repoFacts(const QList<PosDebtAccountEntity> &accounts)
{
    // Same shape as for orders: positions are kept, a missing id is null and no accounts give an
    // empty array.
    Json ids = Json::array();
    for (const PosDebtAccountEntity &a : accounts)
        ids.push_back(a.id() ? Json(*a.id()) : Json(nullptr));
    return Json{{"ids", ids}};
}
Json repoFacts(const PosDebtAccountsEntity &meta)
{
    // Keeps the mapped accounts and the answer they came from apart: "ids" comes from the mapped
    // list, "answer" holds the snapshot, so neither can hide a fault in the other.
    Json out = repoFacts(meta.accounts());
    out["answer"] = meta.snapshot().toJson();
    return out;
}

// Where `actual` differs from what `expected` names (objects: the keys named; arrays: every
// element, same length; numbers by value); empty when it does not.
QString repoFactsMismatch(const Json &expected, const Json &actual, const QString &at)
{
    // Keys that only the actual object has are ignored. An empty expected object therefore accepts
    // any object, yet still rejects null, an array or a plain value.
    if (expected.is_object()) {
        if (!actual.is_object())
            return at + QStringLiteral(" is not an object");
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            const QString key = at + QLatin1Char('.') + QString::fromStdString(it.key());
            // Absent and null are different results. An expected {"pos_register_id": null} needs
            // the key to be there with a null value; an answer without the key is reported as
            // missing.
            if (!actual.contains(it.key()))
                return key + QStringLiteral(" is missing");
            // The path grows with each level, so a difference deep inside reads like
            // "entity.order.items[0].qty: 2". The first difference found ends the search; later
            // ones show up only after it is gone.
            const QString inner = repoFactsMismatch(it.value(), actual[it.key()], key);
            if (!inner.isEmpty())
                return inner;
        }
        return QString();
    }
    // The length must match even where the elements are loosely described: "jobs":[{},{}] means
    // two objects with whatever content, and an empty expected array accepts only an empty one.
    if (expected.is_array()) {
        if (!actual.is_array() || actual.size() != expected.size())
            return at + QStringLiteral(": ") + QString::fromStdString(actual.dump());
        for (size_t i = 0; i < expected.size(); ++i) {
            const QString inner = repoFactsMismatch(expected[i], actual[i], at + QStringLiteral("[%1]").arg(i));
            if (!inner.isEmpty())
                return inner;
        }
        return QString();
    }
    // Numbers are compared as double, so an expected 3 matches 3.0 from the server. Other values
    // need the same type as well, so the text "2" does not match the number 2. Integers beyond 2
    // to the power 53 can lose their last digits here.
    const bool same = expected.is_number() && actual.is_number() ? expected.get<double>() == actual.get<double>()
                                                                 : expected == actual;
    return same ? QString() : at + QStringLiteral(": ") + QString::fromStdString(actual.dump());
}

// The pointer must hold an exception, since rethrowing a null one is undefined; the caller tests
// it first. An exception that is neither of the two caught types passes on to the caller.
QString repoErrorText(const std::exception_ptr &error)
{
    try {
        // Rethrowing is how the type held by an exception_ptr is found again. The handler for
        // PosApiException stands first so that the status code gets into the text, for example
        // "503 down".
        std::rethrow_exception(error);
    } catch (const PosApiException &e) {
        return QStringLiteral("%1 %2").arg(e.statusCode()).arg(e.message());
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

// One repository operation: the state it needs, the call, the requests it must send and the repoFacts
// of the entity it must give.
struct RepositoryCase
{
    // Becomes the row name in the test output, so it should be unique within its list to allow one
    // row to be picked on the command line.
    const char *name;
    // May be empty, written as nullptr in the rows. It may talk to the server, because the
    // requests it causes are forgotten before the call.
    std::function<void(DataFixture &)> prepare;
    // Returns JSON and not the entity, which lets operations with different result types share one
    // list. Each lambda awaits its repository and applies the fitting repoFacts overload.
    std::function<QCoro::Task<Json>(DataFixture &)> call;
    // In the rows the parts are method, path, query and body, with nullptr as the body of a GET
    // and an empty object for a POST that carries no fields.
    QList<ExpectedRequest> expected;
    // The default, an empty object, accepts any object, so a row that leaves it out checks the
    // request and that the call gave an object without error. Inside the struct this member hides
    // the functions of the same name.
    Json repoFacts = Json::object();
};

void runRepositoryCase(const RepositoryCase &c)
{
    // A new fixture for each row keeps bindings, orders and sign-in from leaking between rows, and
    // lets a row that opens an order count on the number 1001 whatever ran before it.
    DataFixture f;
    // An empty std::function throws when it is called, so rows with nullptr must skip this step.
    if (c.prepare)
        c.prepare(f);
    // Has to come after the preparation and before the call. The heartbeat row, for example,
    // claims the table first, and that claim would otherwise be compared with the expected
    // heartbeat.
    f.forgetRequests();
    Json got;
    std::exception_ptr error;
    // The error is kept and not reported at once, so the requests are checked first. When a wrong
    // body makes the server refuse, the row then fails on the body, which is the cause, and not on
    // the refusal.
    try {
        got = runTask(c.call(f));
    } catch (...) {
        error = std::current_exception();
    }
    checkSentRequests(f, c.expected);
    // A failed QTest check inside a helper leaves that helper only, so the state must be asked for
    // here. Without this return a second failure would be added to the first.
    if (QTest::currentTestFailed())
        return;
    // From here on the requests were as expected, so an error stems from the answer or its
    // mapping. Without this stop the comparison below would run on a null value and report "entity
    // is not an object" in place of the real error.
    if (error)
        QFAIL(qPrintable(repoErrorText(error)));
    // "entity" is the root of the reported path; the lists' expectations are partial, so the
    // arguments must not be swapped: expected first, actual second.
    const QString mismatch = repoFactsMismatch(c.repoFacts, got, QStringLiteral("entity"));
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void addCaseRows(const QList<RepositoryCase> &cases)
{
    // The row carries an int, so RepositoryCase with its functions needs no registration as a meta
    // type. The index fits only the list it was made from, which the slot must use again. Column
    // name and type must match the QFETCH in the slots.
    QTest::addColumn<int>("index");
    for (int i = 0; i < cases.size(); ++i)
        QTest::newRow(cases.at(i).name) << i;
}

QList<Json> repoJsonList(const char *json)
{
    // The text must be a JSON array, since the loop takes its elements; an object would silently
    // give its values without their keys. Malformed text throws from the parser.
    QList<Json> out;
    for (const Json &x : Json::parse(json))
        out.append(x);
    return out;
}

// Table 3 with order 1001: line 1 (two lamb kebabs) and line 2 (one cola).
void repoOrderOnTable3(DataFixture &f)
{
    f.openOrder(3, {{101, 2}, {303, 1}});
}

void repoSentToKitchen(DataFixture &f)
{
    // The order must exist before it can be dispatched. Its two lines give two print jobs, which
    // the print queue rows rely on: the poll expects last_id 2, and the acknowledgement addresses
    // job 1.
    repoOrderOnTable3(f);
    f.restaurant.dispatch(3, std::nullopt, f.owner());
}

QCoro::Task<Json> repoSettleCash(DataFixture &f)
{
    // Debt account 0 and empty notes stand for "none": neither appears in the expected body. The
    // settlement id is passed in by the caller, so the body can be compared in full.
    co_return repoFacts(co_await f.tablesRepo->settleTable(QStringLiteral("3"), 0, QString(), 1001, std::nullopt, std::nullopt,
                                                      std::nullopt, QStringLiteral("ar"), 30000.0, QStringLiteral("IQD"),
                                                      QStringLiteral("s-1"), QStringLiteral("cash")));
}

// Has no pos_register_id, so it fits the rows bound to register 0 and to none. The row for
// register 2 writes out its own body because the register is added there.
const Json kRepoCashBody{{"settlement_type", "cash"}, {"settle_currency", "IQD"}, {"received_iqd", 30000.0},
                     {"receipt_lang", "ar"},      {"settlement_id", "s-1"},   {"order_id", 1001}};

// The list is built on the first call and then kept, so the returned reference stays valid and the
// data slot and the test slot see the same order of rows.
const QList<RepositoryCase> &tablesCases()
{
    // The rows pin down the register rule: bound to 2, pos_register_id goes out as "2" in a query
    // and as 2 in the settle body; bound to 0, to no register or not bound at all, it is left out.
    // fetchFloorPlan(false) leaves it out even when bound to 2.
    static const QList<RepositoryCase> all = {
        {"fetchMenu", nullptr,
         [](DataFixture &f) -> QCoro::Task<Json> { co_return repoFacts(co_await f.tablesRepo->fetchMenu(QStringLiteral("en"))); },
         {{"GET", kRepoPos + "/menu", withLang({}, "en"), nullptr}}, Json{{"categories", 4}, {"items", 11}}},
        {"fetchFloorPlan unbound asks for the whole plan", [](DataFixture &f) { f.bind(2); },
         [](DataFixture &f) -> QCoro::Task<Json> { co_return repoFacts(co_await f.tablesRepo->fetchFloorPlan(false)); },
         {{"GET", kRepoFloorPlan, withLang({}), nullptr}}, Json{{"pos_register_id", nullptr}}},
        {"fetchFloorPlan bound to register 2", [](DataFixture &f) { f.bind(2); },
         [](DataFixture &f) -> QCoro::Task<Json> { co_return repoFacts(co_await f.tablesRepo->fetchFloorPlan(true)); },
         {{"GET", kRepoFloorPlan, withLang({{"pos_register_id", "2"}}), nullptr}}, Json{{"pos_register_id", 2}}},
        {"fetchFloorPlan bound to register 0", [](DataFixture &f) { f.bind(0); },
         [](DataFixture &f) -> QCoro::Task<Json> { co_return repoFacts(co_await f.tablesRepo->fetchFloorPlan(true)); },
         {{"GET", kRepoFloorPlan, withLang({}), nullptr}}, Json{{"pos_register_id", nullptr}}},
        {"fetchFloorPlan bound to no register", [](DataFixture &f) { f.bind(std::nullopt); },
         [](DataFixture &f) -> QCoro::Task<Json> { co_return repoFacts(co_await f.tablesRepo->fetchFloorPlan(true)); },
         {{"GET", kRepoFloorPlan, withLang({}), nullptr}}, Json{{"pos_register_id", nullptr}}},
        {"fetchFloorPlan not bound at all", nullptr,
         [](DataFixture &f) -> QCoro::Task<Json> { co_return repoFacts(co_await f.tablesRepo->fetchFloorPlan(true)); },
         {{"GET", kRepoFloorPlan, withLang({}), nullptr}}, Json{{"pos_register_id", nullptr}}},
        {"saveFloorPlan", nullptr,
         [](DataFixture &f) -> QCoro::Task<Json> {
             // The caller passes the bare array and the repository wraps it under "floors". The
             // second table has no id and must be sent without one, not with null or 0.
             co_return repoFacts(co_await f.tablesRepo->saveFloorPlan(
                 Json::parse(R"([{"id":1,"name":"Hall","tables":[{"id":1,"label":"A1"},{"label":"A2"}]}])")));
         },
         {{"PUT", kRepoFloorPlan, withLang({}), Json::parse(R"({"floors":[{"id":1,"name":"Hall","tables":[{"id":1,"label":"A1"},{"label":"A2"}]}]})")}},
         Json{{"pos_register_id", nullptr}}},
        {"fetchTableOrder", repoOrderOnTable3,
         [](DataFixture &f) -> QCoro::Task<Json> { co_return repoFacts(co_await f.tablesRepo->fetchTableOrder(QStringLiteral("3"))); },
         {{"GET", kRepoTable, withLang({}), nullptr}}, Json{{"order", {{"id", 1001}, {"table_id", 3}}}, {"line_count", 2}}},
        {"claimTable bound to register 2", [](DataFixture &f) { f.bind(2); },
         [](DataFixture &f) -> QCoro::Task<Json> { co_return repoFacts(co_await f.tablesRepo->claimTable(QStringLiteral("3"))); },
         {{"GET", kRepoTable + "/claim", withLang({{"pos_register_id", "2"}}), nullptr}}, Json{{"table_id", 3}, {"order", nullptr}}},
        {"claimTable bound to register 0", [](DataFixture &f) { f.bind(0); },
         [](DataFixture &f) -> QCoro::Task<Json> { co_return repoFacts(co_await f.tablesRepo->claimTable(QStringLiteral("3"))); },
         {{"GET", kRepoTable + "/claim", withLang({}), nullptr}}, Json{{"table_id", 3}}},
        {"claimTable not bound", repoOrderOnTable3,
         [](DataFixture &f) -> QCoro::Task<Json> { co_return repoFacts(co_await f.tablesRepo->claimTable(QStringLiteral("3"))); },
         {{"GET", kRepoTable + "/claim", withLang({}), nullptr}}, Json{{"table_id", 3}, {"order", {{"id", 1001}}}}},
        {"heartbeatTableSession", [](DataFixture &f) { runTask(f.tablesRepo->claimTable(QStringLiteral("3"))); },
         [](DataFixture &f) -> QCoro::Task<Json> {
             // The operation gives no entity, so an empty object is returned to satisfy the
             // default expectation; what is checked is the request and that nothing was thrown.
             // The table is claimed beforehand, so there is a session to keep alive.
             co_await f.tablesRepo->heartbeatTableSession(QStringLiteral("3"));
             co_return Json::object();
         },
         {{"POST", kRepoTable + "/session/heartbeat", withLang({}), Json::object()}}},
        {"releaseTableSession", [](DataFixture &f) { runTask(f.tablesRepo->claimTable(QStringLiteral("3"))); },
         [](DataFixture &f) -> QCoro::Task<Json> {
             // Releases the session claimed in the preparation. This is a different path from
             // releaseTable below, which frees the table itself and carries a reason and an order
             // id.
             co_await f.tablesRepo->releaseTableSession(QStringLiteral("3"));
             co_return Json::object();
         },
         {{"POST", kRepoTable + "/session/release", withLang({}), Json::object()}}},
        {"addTableItems", nullptr,
         [](DataFixture &f) -> QCoro::Task<Json> {
             // No order is open on the table, so the addition opens 1001 with two lines. The two
             // empty options leave no trace in the body, and variant_id stays on the one item that
             // has it.
             co_return repoFacts(co_await f.tablesRepo->addTableItems(
                 QStringLiteral("3"), repoJsonList(R"([{"item_id":101,"qty":2.0},{"item_id":203,"qty":1.0,"variant_id":2032}])"),
                 std::nullopt, std::nullopt));
         },
         {{"POST", kRepoTable + "/items", withLang({}),
           Json::parse(R"({"items":[{"item_id":101,"qty":2.0},{"item_id":203,"qty":1.0,"variant_id":2032}]})")}},
         Json{{"order", {{"id", 1001}}}, {"line_count", 2}}},
        {"updateTableLine", repoOrderOnTable3,
         [](DataFixture &f) -> QCoro::Task<Json> {
             co_return repoFacts(co_await f.tablesRepo->updateTableLine(QStringLiteral("3"), 1, std::nullopt, QStringLiteral("no onion"), 3.0));
         },
         {{"PATCH", kRepoTable + "/items/1", withLang({}), Json{{"qty", 3.0}, {"notes", "no onion"}}}},
         Json::parse(R"({"order":{"items":[{"id":1,"qty":3,"notes":"no onion"},{"id":2}]}})")},
        {"updateTableOrder", repoOrderOnTable3,
         [](DataFixture &f) -> QCoro::Task<Json> {
             // Guest count 4 and order 1001 go out, while the last, empty option adds no key.
             co_return repoFacts(co_await f.tablesRepo->updateTableOrder(QStringLiteral("3"), 4, 1001, std::nullopt));
         },
         {{"PATCH", kRepoTable + "/order", withLang({}), Json{{"guest_count", 4}, {"order_id", 1001}}}},
         Json{{"order", {{"id", 1001}, {"guest_count", 4}}}}},
        {"applyTableDiscount", repoOrderOnTable3,
         [](DataFixture &f) -> QCoro::Task<Json> {
             // The value is given as the integer 10 and expected as 10.0 in the body; in the
             // answer either form passes, since numbers are compared by value.
             co_return repoFacts(co_await f.tablesRepo->applyTableDiscount(QStringLiteral("3"), QStringLiteral("percent"), 1001, 10));
         },
         {{"POST", kRepoTable + "/discount", withLang({}), Json{{"discount_type", "percent"}, {"discount_value", 10.0}, {"order_id", 1001}}}},
         Json{{"order", {{"discount_type", "percent"}, {"discount_value", 10}}}}},
        {"applyTableDiscount removed", repoOrderOnTable3,
         [](DataFixture &f) -> QCoro::Task<Json> {
             // Removing a discount means sending no discount_type at all, while the value 0.0 is
             // still sent. The answer then has to contain discount_type with an explicit null.
             co_return repoFacts(co_await f.tablesRepo->applyTableDiscount(QStringLiteral("3"), std::nullopt, 1001, 0));
         },
         {{"POST", kRepoTable + "/discount", withLang({}), Json{{"discount_value", 0.0}, {"order_id", 1001}}}},
         Json{{"order", {{"discount_type", nullptr}, {"discount_value", 0}}}}},
        {"setTableHospitality", repoOrderOnTable3,
         [](DataFixture &f) -> QCoro::Task<Json> {
             co_return repoFacts(co_await f.tablesRepo->setTableHospitality(QStringLiteral("3"), true, 1001));
         },
         {{"POST", kRepoTable + "/hospitality", withLang({}), Json{{"is_hospitality", true}, {"order_id", 1001}}}},
         Json{{"order", {{"is_hospitality", true}}}}},
        {"transferTableLines", repoOrderOnTable3,
         [](DataFixture &f) -> QCoro::Task<Json> {
             const QList<qint64> lines{2};
             co_return repoFacts(co_await f.tablesRepo->transferTableLines(QStringLiteral("3"), QStringLiteral("5"), lines, 1001));
         },
         {{"POST", kRepoTable + "/transfer", withLang({}), Json{{"to_table", "5"}, {"line_ids", Json::array({2})}, {"order_id", 1001}}}},
         Json::parse(R"({"from_order":{"id":1001},"to_table_id":5,"to_order":{"table_id":5}})")},
        {"releaseTable", repoOrderOnTable3,
         [](DataFixture &f) -> QCoro::Task<Json> {
             // The argument order differs from the body: the order id comes before the reason in
             // the call.
             co_await f.tablesRepo->releaseTable(QStringLiteral("3"), 1001, QStringLiteral("guest left"));
             co_return Json::object();
         },
         {{"POST", kRepoTable + "/release", withLang({}), Json{{"reason", "guest left"}, {"order_id", 1001}}}}},
        {"settleTable cash, register 2", [](DataFixture &f) { f.bind(2); repoSentToKitchen(f); }, repoSettleCash,
         {{"POST", kRepoTable + "/settle", withLang({}),
           Json{{"settlement_type", "cash"}, {"settle_currency", "IQD"}, {"received_iqd", 30000.0}, {"pos_register_id", 2},
                {"receipt_lang", "ar"}, {"settlement_id", "s-1"}, {"order_id", 1001}}}},
         Json{{"order", {{"id", 1001}, {"pos_register_id", 2}, {"settlement_type", "cash"}, {"debt_account_id", nullptr}}}}},
        {"settleTable bound to register 0", [](DataFixture &f) { f.bind(0); repoSentToKitchen(f); }, repoSettleCash,
         {{"POST", kRepoTable + "/settle", withLang({}), kRepoCashBody}}, Json{{"order", {{"pos_register_id", nullptr}}}}},
        {"settleTable not bound", repoSentToKitchen, repoSettleCash, {{"POST", kRepoTable + "/settle", withLang({}), kRepoCashBody}},
         Json{{"order", {{"pos_register_id", nullptr}}}}},
        {"settleTable on a debt account", repoSentToKitchen,
         [](DataFixture &f) -> QCoro::Task<Json> {
             // The notes are passed with spaces around them and must go out trimmed, as "on
             // account". Account 1 is now sent, unlike the 0 of the cash rows, and the missing
             // amount and currency leave their keys out of the body.
             co_return repoFacts(co_await f.tablesRepo->settleTable(QStringLiteral("3"), 1, QStringLiteral(" on account "), 1001,
                                                                std::nullopt, std::nullopt, std::nullopt, QStringLiteral("en"),
                                                                std::nullopt, std::nullopt, QStringLiteral("s-2"),
                                                                QStringLiteral("debt")));
         },
         {{"POST", kRepoTable + "/settle", withLang({}),
           Json{{"notes", "on account"}, {"settlement_type", "debt"}, {"debt_account_id", 1}, {"receipt_lang", "en"},
                {"settlement_id", "s-2"}, {"order_id", 1001}}}},
         Json{{"order", {{"settlement_type", "debt"}, {"debt_account_id", 1}}}}},
    };
    return all;
}

const QList<RepositoryCase> &kitchenCases()
{
    // The print queue row polls from 0 and expects no position in the query, unlike the poll for
    // orders, which sends since_id even when it is 0.
    static const QList<RepositoryCase> all = {
        {"dispatchTable", repoOrderOnTable3,
         [](DataFixture &f) -> QCoro::Task<Json> { co_return repoFacts(co_await f.kitchenRepo->dispatchTable(QStringLiteral("3"), 1001)); },
         {{"POST", kRepoTable + "/dispatch", withLang({}), Json{{"order_id", 1001}}}},
         Json::parse(R"({"order":{"id":1001},"jobs":[{},{}],"printed_count":2})")},
        {"voidTableLine with a reason", repoSentToKitchen,
         [](DataFixture &f) -> QCoro::Task<Json> {
             co_return repoFacts(co_await f.kitchenRepo->voidTableLine(QStringLiteral("3"), 1, QStringLiteral("spilt"), 1));
         },
         {{"POST", kRepoTable + "/items/1/void", withLang({}), Json{{"reason", "spilt"}, {"qty", 1.0}}}},
         Json::parse(R"({"order":{"items":[{"id":1,"qty":1},{"id":2}]},"void_jobs":[{}]})")},
        {"voidTableLine without a reason", repoOrderOnTable3,
         [](DataFixture &f) -> QCoro::Task<Json> {
             co_return repoFacts(co_await f.kitchenRepo->voidTableLine(QStringLiteral("3"), 2, QString(), 1));
         },
         {{"POST", kRepoTable + "/items/2/void", withLang({}), Json{{"qty", 1.0}}}},
         Json::parse(R"({"line_count":1,"void_jobs":[]})")},
        {"setTableLineHospitality", repoOrderOnTable3,
         [](DataFixture &f) -> QCoro::Task<Json> {
             co_return repoFacts(co_await f.kitchenRepo->setTableLineHospitality(QStringLiteral("3"), 2, true));
         },
         {{"POST", kRepoTable + "/items/2/hospitality", withLang({}), Json{{"is_hospitality", true}}}}, Json{{"order", {{"id", 1001}}}}},
        {"pollPrintQueue", repoSentToKitchen,
         [](DataFixture &f) -> QCoro::Task<Json> { co_return repoFacts(co_await f.kitchenRepo->pollPrintQueue(0)); },
         {{"GET", kRepoPos + "/print-queue/poll", withLang({}), nullptr}}, Json::parse(R"({"last_id":2,"jobs":[{},{}]})")},
        {"ackPrintJob", repoSentToKitchen,
         [](DataFixture &f) -> QCoro::Task<Json> {
             // Job 1 exists because the preparation dispatched the order; acknowledging returns
             // nothing to compare.
             co_await f.kitchenRepo->ackPrintJob(1);
             co_return Json::object();
         },
         {{"POST", kRepoPos + "/print-queue/1/ack", withLang({}), Json::object()}}},
        {"fetchKitchenVoidsReport, no period", nullptr,
         [](DataFixture &f) -> QCoro::Task<Json> {
             // Empty dates and an absent register are dropped, so the language is all that remains
             // in the query.
             co_return repoFacts(co_await f.kitchenRepo->fetchKitchenVoidsReport(QString(), std::nullopt, QString()));
         },
         {{"GET", kRepoReports + "/kitchen-voids", withLang({}), nullptr}}},
        {"fetchKitchenVoidsReport", nullptr,
         [](DataFixture &f) -> QCoro::Task<Json> {
             // Mind the argument order shared with other reports: start date, register, end date.
             // The register stands between the dates.
             co_return repoFacts(co_await f.kitchenRepo->fetchKitchenVoidsReport(QStringLiteral("2026-12-01"), 2, QStringLiteral("2026-12-02")));
         },
         {{"GET", kRepoReports + "/kitchen-voids", withLang({{"from", "2026-12-01"}, {"to", "2026-12-02"}, {"pos_register_id", "2"}}), nullptr}}},
        {"fetchStationSalesReport", nullptr,
         [](DataFixture &f) -> QCoro::Task<Json> {
             // An end date of blanks counts as none: "to" must not be sent, not even as an empty
             // value.
             co_return repoFacts(co_await f.kitchenRepo->fetchStationSalesReport(QStringLiteral("2026-12-01"), std::nullopt, QStringLiteral(" ")));
         },
         {{"GET", kRepoReports + "/station-sales", withLang({{"from", "2026-12-01"}}), nullptr}}},
    };
    return all;
}

void repoTwoOnlineOrders(DataFixture &f)
{
    // The order placed first gets 1001, the second 1002. The pending row expects 1002 before 1001,
    // so the newest comes first, and the accept row depends on the second being a dine-in order
    // for table 7.
    f.restaurant.placeOnlineOrder(QStringLiteral("delivery"), std::nullopt, {{201, 2, std::nullopt}},
                                  QStringLiteral("07701234567"), QStringLiteral("Karrada"));
    f.restaurant.placeOnlineOrder(QStringLiteral("dine_in"), 7, {{401, 1, std::nullopt}});
}

void repoSettledOrderOnTable3(DataFixture &f)
{
    repoSentToKitchen(f);
    standin::Restaurant::Settlement cash;
    cash.id = QStringLiteral("s-0");
    cash.type = QStringLiteral("cash");
    cash.currency = QStringLiteral("IQD");
    cash.receivedIqd = 30000;
    cash.receiptLang = QStringLiteral("ar");
    f.restaurant.settle(3, cash, f.owner());
}

const QList<RepositoryCase> &ordersCases()
{
    // Must stay above the list, whose initialiser uses it.
    static const QString O = QStringLiteral("/api/v1/pos/orders");
    // A poll with an empty signature and a known count of -1 sends since_id alone; with real
    // values all three go out. In the expected facts {1002, 1001} becomes a JSON array, because a
    // pair turns into an object entry only when its first part is a string.
    static const QList<RepositoryCase> all = {
        {"activeOrders, none", nullptr,
         [](DataFixture &f) -> QCoro::Task<Json> { co_return repoFacts(co_await f.ordersRepo->activeOrders()); },
         {{"GET", O + "/active", withLang({}), nullptr}}, Json{{"ids", Json::array()}}},
        {"pendingOrders", repoTwoOnlineOrders,
         [](DataFixture &f) -> QCoro::Task<Json> { co_return repoFacts(co_await f.ordersRepo->pendingOrders()); },
         {{"GET", O + "/pending", withLang({}), nullptr}}, Json{{"ids", {1002, 1001}}}},
        {"poll", repoTwoOnlineOrders,
         [](DataFixture &f) -> QCoro::Task<Json> { co_return repoFacts(co_await f.ordersRepo->poll(QString(), -1, 0)); },
         {{"GET", O + "/poll", withLang({{"since_id", "0"}}), nullptr}},
         Json{{"has_new", true}, {"pending_count", 2}, {"latest_id", 1002}}},
        {"poll since the latest", repoTwoOnlineOrders,
         [](DataFixture &f) -> QCoro::Task<Json> { co_return repoFacts(co_await f.ordersRepo->poll(QStringLiteral("sig"), 2, 1002)); },
         {{"GET", O + "/poll", withLang({{"since_id", "1002"}, {"known_count", "2"}, {"kitchen_sig", "sig"}}), nullptr}},
         Json{{"has_new", false}, {"pending_count", 2}}},
        {"acceptOrder", repoTwoOnlineOrders,
         [](DataFixture &f) -> QCoro::Task<Json> { co_return repoFacts(co_await f.ordersRepo->acceptOrder(1002)); },
         {{"POST", O + "/1002/accept", withLang({}), Json::object()}}, Json{{"accept_mode", "dine_in"}, {"table_id", 7}}},
        {"rejectOrder without a reason", repoTwoOnlineOrders,
         [](DataFixture &f) -> QCoro::Task<Json> { co_return repoFacts(co_await f.ordersRepo->rejectOrder(1001, std::nullopt)); },
         {{"POST", O + "/1001/reject", withLang({}), Json::object()}}},
        {"rejectOrder with a reason", repoTwoOnlineOrders,
         [](DataFixture &f) -> QCoro::Task<Json> { co_return repoFacts(co_await f.ordersRepo->rejectOrder(1001, QStringLiteral("closed"))); },
         {{"POST", O + "/1001/reject", withLang({}), Json{{"reason", "closed"}}}}},
        {"fetchAppOrdersHistory", repoTwoOnlineOrders,
         [](DataFixture &f) -> QCoro::Task<Json> {
             // The limit and the status are sent as given, and the two empty options add nothing.
             co_return repoFacts(co_await f.ordersRepo->fetchAppOrdersHistory(std::nullopt, 200, QStringLiteral("pending"), std::nullopt));
         },
         {{"GET", O + "/history", withLang({{"limit", "200"}, {"status", "pending"}}), nullptr}}},
        {"fetchReceipt, whole order", repoOrderOnTable3,
         [](DataFixture &f) -> QCoro::Task<Json> {
             // Without a language the receipt is asked for in "ar", and with no lines named the
             // query has no line_ids, which means the whole order.
             co_return repoFacts(co_await f.ordersRepo->fetchReceipt(1001, std::nullopt, std::nullopt, std::nullopt));
         },
         {{"GET", O + "/1001/receipt", Q{{"lang", "ar"}}, nullptr}}},
        {"fetchReceipt, some lines", repoOrderOnTable3,
         [](DataFixture &f) -> QCoro::Task<Json> {
             const QList<qint64> lines{2};
             co_return repoFacts(co_await f.ordersRepo->fetchReceipt(1001, lines, QStringLiteral("en"), QStringLiteral("USD")));
         },
         {{"GET", O + "/1001/receipt", Q{{"lang", "en"}, {"line_ids", "2"}, {"settle_currency", "USD"}}, nullptr}}},
        {"reopenPosOrder", repoSettledOrderOnTable3,
         [](DataFixture &f) -> QCoro::Task<Json> { co_return repoFacts(co_await f.ordersRepo->reopenPosOrder(1001)); },
         {{"POST", O + "/reopen", withLang({}), Json{{"order_id", 1001}}}}, Json{{"order", {{"id", 1001}, {"status", "open"}}}}},
    };
    return all;
}

const QList<RepositoryCase> &reportsCases()
{
    static const QList<RepositoryCase> all = {
        {"fetchDailyReport", nullptr,
         [](DataFixture &f) -> QCoro::Task<Json> { co_return repoFacts(co_await f.reportsRepo->fetchDailyReport(std::nullopt)); },
         {{"GET", kRepoReports + "/daily", withLang({}), nullptr}}},
        {"fetchRangeReport", nullptr,
         [](DataFixture &f) -> QCoro::Task<Json> {
             // The register, 1, is again the middle argument, between the two dates.
             co_return repoFacts(co_await f.reportsRepo->fetchRangeReport(QStringLiteral("2026-12-01"), 1, QStringLiteral("2026-12-31")));
         },
         {{"GET", kRepoReports + "/range", withLang({{"from", "2026-12-01"}, {"to", "2026-12-31"}, {"pos_register_id", "1"}}), nullptr}}},
        {"fetchDebtsReport, no period", nullptr,
         [](DataFixture &f) -> QCoro::Task<Json> { co_return repoFacts(co_await f.reportsRepo->fetchDebtsReport(QString(), std::nullopt, QString())); },
         {{"GET", kRepoReports + "/debts", withLang({}), nullptr}}},
        {"fetchInvoicesReport asks for 500 whatever the limit", nullptr,
         [](DataFixture &f) -> QCoro::Task<Json> { co_return repoFacts(co_await f.reportsRepo->fetchInvoicesReport(QString(), 20, 2, QString())); },
         {{"GET", kRepoReports + "/invoices", withLang({{"limit", "500"}, {"pos_register_id", "2"}}), nullptr}}},
        {"fetchInvoicesReport with a period", nullptr,
         [](DataFixture &f) -> QCoro::Task<Json> {
             // A limit of 100000 still goes out as 500, as does the 20 of the row before: the
             // caller's number affects neither request.
             co_return repoFacts(co_await f.reportsRepo->fetchInvoicesReport(QStringLiteral("2026-12-01"), 100000, std::nullopt,
                                                                         QStringLiteral("2026-12-02")));
         },
         {{"GET", kRepoReports + "/invoices", withLang({{"limit", "500"}, {"from", "2026-12-01"}, {"to", "2026-12-02"}}), nullptr}}},
        {"fetchReportPrintPayload, current shift", nullptr,
         [](DataFixture &f) -> QCoro::Task<Json> {
             // Without a start date the end date is dropped too, although one is given: the query
             // then means the current shift, and only the register narrows it.
             co_return repoFacts(co_await f.reportsRepo->fetchReportPrintPayload(QString(), 2, QStringLiteral("2026-12-31")));
         },
         {{"GET", kRepoReports + "/print", withLang({{"pos_register_id", "2"}}), nullptr}}},
        {"fetchReportPrintPayload, a period", nullptr,
         [](DataFixture &f) -> QCoro::Task<Json> {
             // With a start date both ends are sent, and the absent register leaves no key.
             co_return repoFacts(co_await f.reportsRepo->fetchReportPrintPayload(QStringLiteral("2026-12-01"), std::nullopt,
                                                                             QStringLiteral("2026-12-31")));
         },
         {{"GET", kRepoReports + "/print", withLang({{"from", "2026-12-01"}, {"to", "2026-12-31"}}), nullptr}}},
        {"fetchShiftTablesSnapshot", repoOrderOnTable3,
         [](DataFixture &f) -> QCoro::Task<Json> { co_return repoFacts(co_await f.reportsRepo->fetchShiftTablesSnapshot()); },
         {{"GET", kRepoReports + "/shift-tables", withLang({}), nullptr}}},
    };
    return all;
}

const QList<RepositoryCase> &settingsCases()
{
    static const QList<RepositoryCase> all = {
        {"fetchPosSettings", nullptr,
         [](DataFixture &f) -> QCoro::Task<Json> { co_return repoFacts(co_await f.settingsRepo->fetchPosSettings()); },
         {{"GET", kRepoPos + "/settings", withLang({}), nullptr}}, Json{{"pos_usd_rate", 1310}, {"pos_shift_start", "08:00"}}},
        {"updatePosSettings", nullptr,
         [](DataFixture &f) -> QCoro::Task<Json> {
             // The arguments are positional and mostly empty, so a shift by one place would put a
             // value under the wrong key; the body check catches that. The new start time and rate
             // differ from the 08:00 and 1310 that the fetch row expects, so an update without
             // effect would fail.
             co_return repoFacts(co_await f.settingsRepo->updatePosSettings(
                 QStringLiteral("07:30"), std::nullopt, 1450.0, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                 std::nullopt, true, 12.5, QStringLiteral("Service"), std::nullopt, std::nullopt));
         },
         {{"PATCH", kRepoPos + "/settings", withLang({}),
           Json{{"pos_shift_start", "07:30"}, {"pos_usd_rate", 1450.0}, {"pos_tax_service_enabled", true},
                {"pos_tax_service_rate", 12.5}, {"pos_tax_service_label", "Service"}}}},
         Json{{"pos_shift_start", "07:30"}, {"pos_usd_rate", 1450}}},
        {"fetchPrintConfig", nullptr,
         [](DataFixture &f) -> QCoro::Task<Json> { co_return repoFacts(co_await f.settingsRepo->fetchPrintConfig()); },
         {{"GET", kRepoPos + "/print-config", withLang({}), nullptr}}},
        {"updatePrintConfig", nullptr,
         [](DataFixture &f) -> QCoro::Task<Json> {
             const Json layout = Json::parse(R"({"paper_mm":58})");
             // The call takes categories, layout, items and stations in that order. The empty item
             // list is sent as [] and not left out, unlike the empty options of other updates.
             co_return repoFacts(co_await f.settingsRepo->updatePrintConfig(repoJsonList(R"([{"id":1,"print_station":"bar"}])"),
                                                                        layout, QList<Json>(),
                                                                        repoJsonList(R"([{"key":"kitchen","label":"K"},{"key":"bar","label":"B"}])")));
         },
         {{"PATCH", kRepoPos + "/print-config", withLang({}),
           Json::parse(R"({"stations":[{"key":"kitchen","label":"K"},{"key":"bar","label":"B"}],)"
                       R"("categories":[{"id":1,"print_station":"bar"}],"items":[],"general_report_layout":{"paper_mm":58}})")}}},
        {"fetchDebtAccounts: the active ones", nullptr,
         [](DataFixture &f) -> QCoro::Task<Json> { co_return repoFacts(co_await f.settingsRepo->fetchDebtAccounts()); },
         {{"GET", kRepoDebtAccounts, withLang({{"active_only", "1"}}), nullptr}}, Json{{"ids", {1, 2}}}},
        {"fetchDebtAccountsMeta: all", nullptr,
         [](DataFixture &f) -> QCoro::Task<Json> { co_return repoFacts(co_await f.settingsRepo->fetchDebtAccountsMeta()); },
         {{"GET", kRepoDebtAccounts, withLang({{"active_only", "0"}}), nullptr}}, Json{{"ids", {1, 2, 3}}}},
        {"createDebtAccount", nullptr,
         [](DataFixture &f) -> QCoro::Task<Json> {
             co_return repoFacts(co_await f.settingsRepo->createDebtAccount(QStringLiteral("Sara"), std::nullopt, QStringLiteral("company")));
         },
         {{"POST", kRepoDebtAccounts, withLang({}), Json{{"name", "Sara"}, {"type", "company"}}}},
         Json{{"id", 4}, {"name", "Sara"}, {"type", "company"}, {"active", true}}},
        {"updateDebtAccount", nullptr,
         [](DataFixture &f) -> QCoro::Task<Json> {
             // Account 3 is missing from the active accounts but present in the full list, so it
             // starts inactive and switching it on is a visible change.
             co_return repoFacts(co_await f.settingsRepo->updateDebtAccount(3, true, std::nullopt, std::nullopt, std::nullopt));
         },
         {{"PATCH", kRepoDebtAccounts + "/3", withLang({}), Json{{"is_active", true}}}}, Json{{"id", 3}, {"active", true}}},
        {"fetchReceiptSample", nullptr,
         [](DataFixture &f) -> QCoro::Task<Json> { co_return repoFacts(co_await f.settingsRepo->fetchReceiptSample(QStringLiteral("en"))); },
         {{"GET", kRepoPos + "/receipt/sample", withLang({}, "en"), nullptr}}},
    };
    return all;
}

const QList<RepositoryCase> &authCases()
{
    static const QList<RepositoryCase> all = {
        {"login", nullptr,
         [](DataFixture &f) -> QCoro::Task<Json> {
             // The device name comes first in the call. The same login is expected under both
             // "login" and "email", and the empty option leaves no key behind.
             co_return repoFacts(co_await f.authRepo->login(QStringLiteral("POS"), standin::Restaurant::kOwnerLogin,
                                                        standin::Restaurant::kOwnerPassword, std::nullopt, standin::Restaurant::kSlug));
         },
         {{"POST", kRepoPos + "/auth/login", withLang({}),
           Json{{"login", standin::Restaurant::kOwnerLogin.toStdString()},
                {"email", standin::Restaurant::kOwnerLogin.toStdString()},
                {"password", standin::Restaurant::kOwnerPassword.toStdString()},
                {"device_name", "POS"},
                {"restaurant_slug", standin::Restaurant::kSlug.toStdString()}}}},
         Json{{"restaurant_name", "مطعم فيلمورا"}}},
        {"bootstrap", nullptr,
         [](DataFixture &f) -> QCoro::Task<Json> { co_return repoFacts(co_await f.authRepo->bootstrap()); },
         {{"GET", kRepoPos + "/bootstrap", withLang({}), nullptr}}},
        {"logout", nullptr,
         [](DataFixture &f) -> QCoro::Task<Json> {
             // The fact is read from the client after the call, so the row checks that signing out
             // also drops the token held locally, which the request alone would not show.
             co_await f.authRepo->logout();
             co_return Json{{"token", f.client->hasToken()}};
         },
         {{"POST", kRepoPos + "/auth/logout", withLang({}), Json::object()}}, Json{{"token", false}}},
    };
    return all;
}

} // namespace

// Qt pairs a slot with the one of the same name ending in _data, so both must use the same list: a
// row index taken from another list would run the wrong case or go out of range.
class TestPosRepositories : public QObject
{
    Q_OBJECT

private slots:
    void tables_data() { addCaseRows(tablesCases()); }
    void tables()
    {
        QFETCH(int, index);
        // Keep this call last: a check that fails inside it returns from that function only, and
        // statements after it would still run.
        runRepositoryCase(tablesCases().at(index));
    }

    void kitchen_data() { addCaseRows(kitchenCases()); }
    void kitchen()
    {
        QFETCH(int, index);
        runRepositoryCase(kitchenCases().at(index));
    }

    void orders_data() { addCaseRows(ordersCases()); }
    void orders()
    {
        QFETCH(int, index);
        runRepositoryCase(ordersCases().at(index));
    }

    void reports_data() { addCaseRows(reportsCases()); }
    void reports()
    {
        QFETCH(int, index);
        runRepositoryCase(reportsCases().at(index));
    }

    void settings_data() { addCaseRows(settingsCases()); }
    void settings()
    {
        QFETCH(int, index);
        runRepositoryCase(settingsCases().at(index));
    }

    void auth_data() { addCaseRows(authCases()); }
    void auth()
    {
        QFETCH(int, index);
        runRepositoryCase(authCases().at(index));
    }

    // With the stand-in unreachable, a write-ahead addition is queued and its answer is the
    // optimistic order, mapped like any other.
    void writeAheadOfflineGivesTheOptimisticOrder()
    {
        DataFixture f;
        // Order 1001 has to be opened while the network is still up.
        repoOrderOnTable3(f);
        f.takeNetworkDown();
        // Clears what the preparation sent, so the count of 0 below speaks for the addition alone.
        f.forgetRequests();
        const PosTableOrderEntity queued = runTask(f.tablesRepo->addTableItems(
            QStringLiteral("3"), repoJsonList(R"([{"item_id":202,"qty":3.0}])"), std::nullopt, 1001));
        QCOMPARE(f.apiRequests().size(), 0);
        // The counterpart of the empty request list: the addition was not lost but waits in the
        // store as one pending entry.
        QCOMPARE(runTask(f.store->loadPending()).size(), 1);
        // The expected items array has one element and lengths must match, so the optimistic order
        // may hold just the queued item 202, marked as optimistic, and not the two lines already
        // on order 1001.
        const QString mismatch = repoFactsMismatch(
            Json::parse(R"({"offline_queued":true,"sync_status":"local_pending",
                            "order":{"id":1001,"table_id":3,"items":[{"item_id":202,"qty":3,"_optimistic":true}]}})"),
            repoFacts(queued), QStringLiteral("entity"));
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }
};

POS_TEST(TestPosRepositories)
#include "test_repositories.moc"

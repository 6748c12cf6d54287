/*
 * Tests that the use cases pass normalised input to the right repository and refuse bad input
 * before anything is sent. Two static tables, goodCalls() and badCalls(), hold one coroutine per
 * row. The data-driven slots run each row against a fresh UseCaseRig, whose fakes record their
 * calls, and compare that record or the exception key with the row. Further tests cover a failing
 * repository, the entity built from a history answer, and how long a pending task keeps its
 * repository alive. That last one uses GatedTables, whose answer is held back until the test
 * starts a timer.
 */
#include "domain/usecases/pos_use_cases.h"
#include "domain_refusal.h"
#include "fake_repositories.h"
#include "support/async_test.h"
#include "support/test_registry.h"

#include <QCoroSignal>
#include <QTimer>
#include <QtTest>

#include <limits>

namespace {

// NaN makes every ordered comparison false, so a check written as "value < 0" would let it
// through. The rows that use it pin that quantities, discounts and amounts refuse it.
const double kUseCaseNaN = std::numeric_limits<double>::quiet_NaN();

// Six recording repositories and the use cases over them.
struct UseCaseRig
{
    // Members are initialised in the order of their declaration, so the six fakes must stay above
    // useCases, which is built from them.
    std::shared_ptr<fake_repo::Auth> auth = std::make_shared<fake_repo::Auth>();
    std::shared_ptr<fake_repo::Kitchen> kitchen = std::make_shared<fake_repo::Kitchen>();
    std::shared_ptr<fake_repo::Orders> orders = std::make_shared<fake_repo::Orders>();
    std::shared_ptr<fake_repo::Reports> reports = std::make_shared<fake_repo::Reports>();
    std::shared_ptr<fake_repo::Settings> settings = std::make_shared<fake_repo::Settings>();
    std::shared_ptr<fake_repo::Tables> tables = std::make_shared<fake_repo::Tables>();
    // Shares the fakes with the rig: what a use case calls here shows up in calls().
    const PosUseCases useCases = PosUseCases::fromRepositories(auth, kitchen, orders, reports, settings, tables);

    // Every recorded call, each after the letter of its repository.
    QStringList calls() const
    {
        // The result is grouped by repository in the fixed order A, K, O, R, S, T, not by time.
        // Calls to one repository keep their own order, but the list can't show which of two
        // repositories was called first.
        QStringList out;
        const auto add = [&out](const char *letter, const fake_repo::Recorder &r) {
            for (const QString &call : r.calls)
                out << QString::fromLatin1(letter) + QLatin1Char(' ') + call;
        };
        add("A", *auth);
        add("K", *kitchen);
        add("O", *orders);
        add("R", *reports);
        add("S", *settings);
        add("T", *tables);
        return out;
    }
};

// Order 9: line 31 (qty 2, sent to the kitchen) and line 32 (qty 1).
PosTableOrderEntity useCaseOrder9()
{
    // The entity supplies the order id 9 that many rows expect in the record, and the line
    // quantities that a void is checked against. Changing these numbers changes the expected text
    // of those rows.
    return PosTableOrderEntity::fromOrderMap(
        Json::parse(R"({"id":9,"items":[{"id":31,"qty":2,"kitchen_dispatched":true},{"id":32,"qty":1}]})"));
}

// Same order id with no lines. Dispatching it is refused as order.empty, while removing a discount
// from it still goes through.
PosTableOrderEntity useCaseNoLines()
{
    return PosTableOrderEntity::fromOrderMap(Json::parse(R"({"id":9,"items":[]})"));
}

QList<Json> useCaseList(const char *json)
{
    QList<Json> out;
    // The parsed value is itself the range expression, so it lives until the loop ends and the
    // references to its elements stay valid.
    for (const Json &x : Json::parse(json))
        out.append(x);
    return out;
}

using UseCaseCall = std::function<QCoro::Task<void>(const PosUseCases &)>;

// The rows are filled by position, so the order of the fields here must match the braces in
// goodCalls().
struct GoodUseCaseCall
{
    // Becomes the Qt Test row name, so it should differ from row to row to tell a failure apart.
    const char *name;
    // A coroutine that holds the bundle by reference only: the rig has to outlive the task it
    // returns. The lambdas capture nothing, so their state is in the coroutine frame and not in
    // the closure.
    UseCaseCall call;
    // The whole expected record: repository letter, a space, then a JSON array of the method name
    // and its arguments. Number forms count, so 1.0 and 1 are different texts.
    QString recorded;
};

// Each use case with good input, through the bundle: the call must reach the repository the use
// case is bound to, with the normalised fields.
const QList<GoodUseCaseCall> &goodCalls()
{
    // Built once, on first use, and then unchanged, so the index that a data slot stores still
    // points at the same row in the test slot. Some rows pin a clamp: "poll" passes -2 and -5 and
    // expects -1 and 0.
    static const QList<GoodUseCaseCall> all = {
        // queries
        {"menu", [](const PosUseCases &u) -> QCoro::Task<void> { co_await u.queries.getMenuCatalog.execute(QStringLiteral("en")); },
         R"(T ["fetchMenu","en"])"},
        {"floor plan", [](const PosUseCases &u) -> QCoro::Task<void> { co_await u.queries.getFloorPlan.execute(true); },
         R"(T ["fetchFloorPlan",true])"},
        {"settings", [](const PosUseCases &u) -> QCoro::Task<void> { co_await u.queries.getPosSettings.execute(); },
         R"(S ["fetchPosSettings"])"},
        {"debt accounts", [](const PosUseCases &u) -> QCoro::Task<void> { co_await u.queries.getDebtAccounts.execute(); },
         R"(S ["fetchDebtAccounts"])"},
        {"debt accounts meta", [](const PosUseCases &u) -> QCoro::Task<void> { co_await u.queries.getDebtAccountsMeta.execute(); },
         R"(S ["fetchDebtAccountsMeta"])"},
        {"receipt, order id alone", [](const PosUseCases &u) -> QCoro::Task<void> { co_await u.queries.getReceipt.execute(9); },
         R"(O ["fetchReceipt",9,null,null,null])"},
        {"receipt, blank texts kept empty",
         [](const PosUseCases &u) -> QCoro::Task<void> {
             // A named list lives in the coroutine frame until the awaited call has ended. In this
             // row the blank text arrives as "" and not as null, while " USD " is trimmed.
             const QList<qint64> lines{31, 32};
             co_await u.queries.getReceipt.execute(9, lines, QStringLiteral(" "), QStringLiteral(" USD "));
         },
         R"(O ["fetchReceipt",9,[31,32],"","USD"])"},
        {"history",
         [](const PosUseCases &u) -> QCoro::Task<void> {
             // Trims the date, trims and lowercases the status, and turns the blank last text into
             // null. The 200 in the record is not passed here; the use case adds it.
             co_await u.queries.getAppOrdersHistory.execute(QStringLiteral(" 2026-12-01"), QStringLiteral(" Out_For_Delivery "),
                                                           QStringLiteral(" "));
         },
         R"(O ["fetchAppOrdersHistory","2026-12-01",200,"out_for_delivery",null])"},
        {"pending", [](const PosUseCases &u) -> QCoro::Task<void> { co_await u.queries.getPendingOrders.execute(); },
         R"(O ["pendingOrders"])"},
        {"active", [](const PosUseCases &u) -> QCoro::Task<void> { co_await u.queries.getActiveOrders.execute(); },
         R"(O ["activeOrders"])"},
        {"poll", [](const PosUseCases &u) -> QCoro::Task<void> { co_await u.queries.pollAppOrders.execute(QStringLiteral(" s "), -2, -5); },
         R"(O ["poll","s",-1,0])"},
        {"print queue", [](const PosUseCases &u) -> QCoro::Task<void> { co_await u.queries.pollPrintQueue.execute(40); },
         R"(K ["pollPrintQueue",40])"},
        {"range report",
         [](const PosUseCases &u) -> QCoro::Task<void> {
             // The number stands between the two dates both in the call and in the record.
             co_await u.queries.getRangeReport.execute(QStringLiteral("2026-12-01"), 2, QStringLiteral("2026-12-31"));
         },
         R"(R ["fetchRangeReport","2026-12-01",2,"2026-12-31"])"},
        {"debts report, no period", [](const PosUseCases &u) -> QCoro::Task<void> { co_await u.queries.getDebtsReport.execute(std::nullopt); },
         R"(R ["fetchDebtsReport","",null,""])"},
        {"station sales",
         [](const PosUseCases &u) -> QCoro::Task<void> {
             // An absent number must arrive as null and not as 0, which is a value of its own: the
             // "daily" row passes 0 and expects 0.
             co_await u.queries.getStationSalesReport.execute(QStringLiteral("2026-12-01"), std::nullopt, QStringLiteral("2026-12-02"));
         },
         R"(K ["fetchStationSalesReport","2026-12-01",null,"2026-12-02"])"},
        {"kitchen voids",
         [](const PosUseCases &u) -> QCoro::Task<void> {
             // The number comes first in this call but second in the record, so the row also
             // catches swapped arguments.
             co_await u.queries.getKitchenVoidsReport.execute(1, QStringLiteral("2026-12-01"), QStringLiteral("2026-12-02"));
         },
         R"(K ["fetchKitchenVoidsReport","2026-12-01",1,"2026-12-02"])"},
        {"daily", [](const PosUseCases &u) -> QCoro::Task<void> { co_await u.queries.getDailyReport.execute(0); },
         R"(R ["fetchDailyReport",0])"},
        {"invoices ask for 500", [](const PosUseCases &u) -> QCoro::Task<void> { co_await u.queries.getInvoicesReport.execute(3); },
         R"(R ["fetchInvoicesReport","",500,3,""])"},
        {"report print payload",
         [](const PosUseCases &u) -> QCoro::Task<void> { co_await u.queries.getReportPrintPayload.execute(std::nullopt, QStringLiteral("2026-12-01")); },
         R"(R ["fetchReportPrintPayload","2026-12-01",null,""])"},
        {"shift tables", [](const PosUseCases &u) -> QCoro::Task<void> { co_await u.queries.getShiftTablesSnapshot.execute(); },
         R"(R ["fetchShiftTablesSnapshot"])"},
        {"print config", [](const PosUseCases &u) -> QCoro::Task<void> { co_await u.queries.getPrintConfig.execute(); },
         R"(S ["fetchPrintConfig"])"},
        {"receipt sample", [](const PosUseCases &u) -> QCoro::Task<void> { co_await u.queries.getReceiptSample.execute(QStringLiteral("ku")); },
         R"(S ["fetchReceiptSample","ku"])"},
        // commands
        {"login",
         [](const PosUseCases &u) -> QCoro::Task<void> {
             // The email and the last text are trimmed, but the password keeps its leading space,
             // since a space can be part of a password. The 0 becomes null, and "POS" is added by
             // the use case.
             co_await u.commands.login.execute(QStringLiteral(" a@b.iq "), QStringLiteral(" pw"), 0, QStringLiteral(" velmora "));
         },
         R"(A ["login","POS","a@b.iq"," pw",null,"velmora"])"},
        {"logout", [](const PosUseCases &u) -> QCoro::Task<void> { co_await u.commands.logout.execute(); }, R"(A ["logout"])"},
        {"bootstrap", [](const PosUseCases &u) -> QCoro::Task<void> { co_await u.commands.bootstrapApp.execute(); },
         R"(A ["bootstrap"])"},
        {"add items",
         [](const PosUseCases &u) -> QCoro::Task<void> {
             // Items are rebuilt, not passed through: 101.0 becomes the integer 101, a missing qty
             // becomes 1.0, and "notes" is dropped. The variant_id is kept, and 7 and 9 follow the
             // items unchanged.
             co_await u.commands.addTableItems.execute(QStringLiteral(" 4 "), useCaseList(R"([{"item_id":101.0,"notes":"x"},{"item_id":203,"qty":2,"variant_id":2032}])"),
                                                       7, 9);
         },
         R"(T ["addTableItems","4",[{"item_id":101,"qty":1.0},{"item_id":203,"qty":2.0,"variant_id":2032}],7,9])"},
        {"update line",
         [](const PosUseCases &u) -> QCoro::Task<void> {
             // Only the text is given; the absent values on both sides of it must arrive as null,
             // so that they differ from values that were set.
             co_await u.commands.updateTableLine.execute(QStringLiteral("4 "), 31, std::nullopt, QStringLiteral(" no salt "), std::nullopt);
         },
         R"(T ["updateTableLine","4",31,null,"no salt",null])"},
        {"void without reason",
         [](const PosUseCases &u) -> QCoro::Task<void> { co_await u.commands.voidTableLine.execute(QStringLiteral("4"), useCaseOrder9(), 32, std::nullopt, 1); },
         R"(K ["voidTableLine","4",32,"",1.0])"},
        {"void with reason",
         [](const PosUseCases &u) -> QCoro::Task<void> {
             co_await u.commands.voidTableLine.execute(QStringLiteral("4"), useCaseOrder9(), 31, QStringLiteral(" spilt "), 2);
         },
         R"(K ["voidTableLine","4",31,"spilt",2.0])"},
        {"discount fixed",
         [](const PosUseCases &u) -> QCoro::Task<void> {
             // The type is trimmed and lowercased to "fixed", and the order id 9 is read from the
             // entity.
             co_await u.commands.applyTableDiscount.execute(QStringLiteral("4"), QStringLiteral(" Fixed"), useCaseOrder9(), 5000);
         },
         R"(T ["applyTableDiscount","4","fixed",9,5000.0])"},
        {"discount removed has no type",
         [](const PosUseCases &u) -> QCoro::Task<void> {
             // A value of 0 removes the discount: the type is sent as null although "fixed" was
             // passed, and an order without lines is accepted.
             co_await u.commands.applyTableDiscount.execute(QStringLiteral("4"), QStringLiteral("fixed"), useCaseNoLines(), 0);
         },
         R"(T ["applyTableDiscount","4",null,9,0.0])"},
        {"order free", [](const PosUseCases &u) -> QCoro::Task<void> { co_await u.commands.setTableHospitality.execute(QStringLiteral("4"), true, 9); },
         R"(T ["setTableHospitality","4",true,9])"},
        {"line free",
         [](const PosUseCases &u) -> QCoro::Task<void> { co_await u.commands.setTableLineHospitality.execute(QStringLiteral("4"), 31, false); },
         R"(K ["setTableLineHospitality","4",31,false])"},
        {"transfer",
         [](const PosUseCases &u) -> QCoro::Task<void> {
             // " 4" is trimmed to "4" but "04" keeps its zero. Keys are compared as text, so these
             // are two tables and the transfer is allowed.
             const QList<qint64> lines{31};
             co_await u.commands.transferTableLines.execute(QStringLiteral(" 4"), QStringLiteral("04"), lines, useCaseOrder9());
         },
         R"(T ["transferTableLines","4","04",[31],9])"},
        {"dispatch", [](const PosUseCases &u) -> QCoro::Task<void> { co_await u.commands.dispatchTable.execute(QStringLiteral("4"), useCaseOrder9()); },
         R"(K ["dispatchTable","4",9])"},
        {"release",
         [](const PosUseCases &u) -> QCoro::Task<void> { co_await u.commands.releaseTable.execute(QStringLiteral("4"), std::nullopt, QStringLiteral(" left ")); },
         R"(T ["releaseTable","4",null,"left"])"},
        {"guest count", [](const PosUseCases &u) -> QCoro::Task<void> { co_await u.commands.updateTableOrder.execute(QStringLiteral("4"), 3, 9); },
         R"(T ["updateTableOrder","4",3,9,null])"},
        {"empty note", [](const PosUseCases &u) -> QCoro::Task<void> { co_await u.commands.saveTableNotes.execute(QStringLiteral("4"), QStringLiteral("  ")); },
         R"(T ["updateTableOrder","4",null,null,""])"},
        {"settle cash",
         [](const PosUseCases &u) -> QCoro::Task<void> {
             // The absent second argument becomes 0, while the absent fifth stays null. Language
             // and payment method are trimmed and lowercased, so " AR " gives "ar" and " Cash "
             // gives "cash".
             co_await u.commands.settleTable.execute(QStringLiteral(" 4"), std::nullopt, QStringLiteral(" thanks "), useCaseOrder9(), std::nullopt,
                                                     10000.0, 20.0, QStringLiteral(" AR "), 12000.0, QStringLiteral("both"),
                                                     QStringLiteral(" s-1 "), QStringLiteral(" Cash "));
         },
         R"(T ["settleTable","4",0,"thanks",9,null,10000.0,20.0,"ar",12000.0,"both","s-1","cash"])"},
        {"settle debt",
         [](const PosUseCases &u) -> QCoro::Task<void> {
             // Counterpart of the cash row: a given 2 is kept, a null note is recorded as "", and
             // the amounts left out stay null and don't become 0.
             co_await u.commands.settleTable.execute(QStringLiteral("4"), 2, QString(), useCaseOrder9(), std::nullopt, std::nullopt,
                                                     std::nullopt, QStringLiteral("en"), std::nullopt, std::nullopt,
                                                     QStringLiteral("s-2"), QStringLiteral("DEBT"));
         },
         R"(T ["settleTable","4",2,"",9,null,null,null,"en",null,null,"s-2","debt"])"},
        {"release session", [](const PosUseCases &u) -> QCoro::Task<void> { co_await u.commands.releaseTableSession.execute(QStringLiteral(" 4 ")); },
         R"(T ["releaseTableSession","4"])"},
        {"heartbeat", [](const PosUseCases &u) -> QCoro::Task<void> { co_await u.commands.heartbeatTableSession.execute(QStringLiteral("007")); },
         R"(T ["heartbeat","007"])"},
        {"claim", [](const PosUseCases &u) -> QCoro::Task<void> { co_await u.commands.claimTable.execute(QStringLiteral(" 12")); },
         R"(T ["claimTable","12"])"},
        {"ack print job", [](const PosUseCases &u) -> QCoro::Task<void> { co_await u.commands.ackPrintJob.execute(77); },
         R"(K ["ackPrintJob",77])"},
        {"accept", [](const PosUseCases &u) -> QCoro::Task<void> { co_await u.commands.acceptOrder.execute(5); },
         R"(O ["acceptOrder",5])"},
        {"reject without reason", [](const PosUseCases &u) -> QCoro::Task<void> { co_await u.commands.rejectOrder.execute(5); },
         R"(O ["rejectOrder",5,null])"},
        {"reject with reason", [](const PosUseCases &u) -> QCoro::Task<void> { co_await u.commands.rejectOrder.execute(5, QStringLiteral(" closed ")); },
         R"(O ["rejectOrder",5,"closed"])"},
        {"reopen", [](const PosUseCases &u) -> QCoro::Task<void> { co_await u.commands.reopenPosOrder.execute(1001); },
         R"(O ["reopenPosOrder",1001])"},
        {"save floor plan",
         [](const PosUseCases &u) -> QCoro::Task<void> {
             // "A1" and "a1" are accepted because they are in separate entries of the plan. The
             // same pair inside one "tables" list is refused in badCalls().
             co_await u.commands.saveFloorPlan.execute(Json::parse(R"([{"tables":[{"label":"A1"}]},{"tables":[{"label":"a1"}]}])"));
         },
         R"(T ["saveFloorPlan",[{"tables":[{"label":"A1"}]},{"tables":[{"label":"a1"}]}]])"},
        {"update settings",
         [](const PosUseCases &u) -> QCoro::Task<void> {
             // Fields not set here must be recorded as null, so that an update names only what
             // changes.
             PosSettingsUpdateInput input;
             // Hour and minute are padded to two digits: "2:5" becomes "02:05".
             input.shiftEnd = QStringLiteral("2:5");
             // Rates come in as text and go out as numbers: " 1310 " is trimmed and recorded as
             // 1310.0.
             input.usdRate = QStringLiteral(" 1310 ");
             input.taxServiceEnabled = true;
             input.taxServiceRate = QStringLiteral("10");
             co_await u.commands.updatePosSettings.execute(input);
         },
         R"(S ["updatePosSettings",null,"02:05",1310.0,null,null,null,null,null,true,10.0,null,null,null])"},
        {"create debt account",
         [](const PosUseCases &u) -> QCoro::Task<void> {
             // A null third text falls back to "person"; the name and the note are only trimmed.
             co_await u.commands.createDebtAccount.execute(QStringLiteral(" Ali "), QStringLiteral(" pays monthly "), QString());
         },
         R"(S ["createDebtAccount","Ali","pays monthly","person"])"},
        {"update debt account",
         [](const PosUseCases &u) -> QCoro::Task<void> { co_await u.commands.updateDebtAccount.execute(3, false, std::nullopt, QStringLiteral(" ")); },
         R"(S ["updateDebtAccount",3,false,null,"",null])"},
        {"update print config",
         [](const PosUseCases &u) -> QCoro::Task<void> {
             // Station keys are case-sensitive, so "kitchen" and "Kitchen" can stand side by side,
             // unlike floor plan labels. The empty third list is recorded as [] and not as null.
             co_await u.commands.updatePrintConfig.execute(useCaseList(R"([{"id":1}])"), Json::parse(R"({"paper_mm":58})"), {},
                                                          useCaseList(R"([{"key":"kitchen"},{"key":"Kitchen"}])"));
         },
         R"(S ["updatePrintConfig",[{"id":1}],{"paper_mm":58},[],[{"key":"kitchen"},{"key":"Kitchen"}]])"},
    };
    return all;
}

// Filled by position like GoodUseCaseCall, but with the expected refusal in place of a record.
struct BadUseCaseCall
{
    const char *name;
    UseCaseCall call;
    // Compared with PosDomainException::key(), so it pins the exact rule that refused the input
    // and not just that something failed.
    QString code;
};

// Refused command input: nothing may reach any repository.
const QList<BadUseCaseCall> &badCalls()
{
    static const QList<BadUseCaseCall> all = {
        {"login without email", [](const PosUseCases &u) -> QCoro::Task<void> { co_await u.commands.login.execute(QStringLiteral(" "), QStringLiteral("pw")); },
         "auth.email_required"},
        {"add items, item_id 1e300",
         [](const PosUseCases &u) -> QCoro::Task<void> { co_await u.commands.addTableItems.execute(QStringLiteral("4"), useCaseList(R"([{"item_id":1e300}])")); },
         "items.invalid_item_id"},
        {"add items, key with a letter",
         [](const PosUseCases &u) -> QCoro::Task<void> { co_await u.commands.addTableItems.execute(QStringLiteral("4a"), useCaseList(R"([{"item_id":1}])")); },
         "table.key_invalid"},
        {"update line, NaN qty",
         [](const PosUseCases &u) -> QCoro::Task<void> { co_await u.commands.updateTableLine.execute(QStringLiteral("4"), 31, std::nullopt, std::nullopt, kUseCaseNaN); },
         "line.qty_invalid"},
        {"void more than the line",
         [](const PosUseCases &u) -> QCoro::Task<void> { co_await u.commands.voidTableLine.execute(QStringLiteral("4"), useCaseOrder9(), 32, std::nullopt, 1.5); },
         "void.qty_exceeds_line"},
        {"discount NaN",
         [](const PosUseCases &u) -> QCoro::Task<void> { co_await u.commands.applyTableDiscount.execute(QStringLiteral("4"), std::nullopt, useCaseOrder9(), kUseCaseNaN); },
         "discount.value_invalid"},
        {"order free without order", [](const PosUseCases &u) -> QCoro::Task<void> { co_await u.commands.setTableHospitality.execute(QStringLiteral("4"), true, std::nullopt); },
         "order.id_required"},
        {"line free line 0", [](const PosUseCases &u) -> QCoro::Task<void> { co_await u.commands.setTableLineHospitality.execute(QStringLiteral("4"), 0, true); },
         "line.id_invalid"},
        {"transfer to itself",
         [](const PosUseCases &u) -> QCoro::Task<void> {
             // " 4 " equals "4" once trimmed, so the keys must be compared after trimming and not
             // as typed.
             const QList<qint64> lines{31};
             co_await u.commands.transferTableLines.execute(QStringLiteral("4"), QStringLiteral(" 4 "), lines, useCaseOrder9());
         },
         "transfer.same_table"},
        {"dispatch empty order", [](const PosUseCases &u) -> QCoro::Task<void> { co_await u.commands.dispatchTable.execute(QStringLiteral("4"), useCaseNoLines()); },
         "order.empty"},
        {"release without reason", [](const PosUseCases &u) -> QCoro::Task<void> { co_await u.commands.releaseTable.execute(QStringLiteral("4"), 9, QString()); },
         "table.release_reason_required"},
        {"0 guests", [](const PosUseCases &u) -> QCoro::Task<void> { co_await u.commands.updateTableOrder.execute(QStringLiteral("4"), 0); },
         "order.guest_count_range"},
        {"501-character note", [](const PosUseCases &u) -> QCoro::Task<void> { co_await u.commands.saveTableNotes.execute(QStringLiteral("4"), QString(501, QLatin1Char('x'))); },
         "table.notes_too_long"},
        {"settle NaN amount",
         [](const PosUseCases &u) -> QCoro::Task<void> {
             // NaN is not below zero, yet it is expected under the amount_negative key. The check
             // therefore can't rest on "amount < 0" alone.
             co_await u.commands.settleTable.execute(QStringLiteral("4"), std::nullopt, QString(), useCaseOrder9(), std::nullopt, kUseCaseNaN, std::nullopt,
                                                     QStringLiteral("ar"), std::nullopt, std::nullopt, QStringLiteral("s"), QStringLiteral("cash"));
         },
         "settlement.amount_negative"},
        {"release session, blank key", [](const PosUseCases &u) -> QCoro::Task<void> { co_await u.commands.releaseTableSession.execute(QStringLiteral(" ")); },
         "table.key_required"},
        {"heartbeat, key 0", [](const PosUseCases &u) -> QCoro::Task<void> { co_await u.commands.heartbeatTableSession.execute(QStringLiteral("0")); },
         "table.key_invalid"},
        {"claim, blank key", [](const PosUseCases &u) -> QCoro::Task<void> { co_await u.commands.claimTable.execute(QStringLiteral("   ")); },
         "table.key_required"},
        {"accept 0", [](const PosUseCases &u) -> QCoro::Task<void> { co_await u.commands.acceptOrder.execute(0); }, "app_order.id_invalid"},
        {"reject with blank reason", [](const PosUseCases &u) -> QCoro::Task<void> { co_await u.commands.rejectOrder.execute(5, QStringLiteral("  ")); },
         "app_order.reject_reason_empty"},
        {"reopen 0", [](const PosUseCases &u) -> QCoro::Task<void> { co_await u.commands.reopenPosOrder.execute(0); }, "app_order.id_invalid"},
        {"floor plan with a repeated label",
         [](const PosUseCases &u) -> QCoro::Task<void> { co_await u.commands.saveFloorPlan.execute(Json::parse(R"([{"tables":[{"label":"A1"},{"label":"a1"}]}])")); },
         "floor_plan.duplicate_label"},
        {"settings with an inf rate",
         [](const PosUseCases &u) -> QCoro::Task<void> {
             // Only one rate is set, so the refusal can only come from that field.
             PosSettingsUpdateInput input;
             input.eurRate = QStringLiteral("inf");
             co_await u.commands.updatePosSettings.execute(input);
         },
         "settings.fx_rate_invalid"},
        {"debt account without name", [](const PosUseCases &u) -> QCoro::Task<void> { co_await u.commands.createDebtAccount.execute(QString(), std::nullopt, QString()); },
         "debt.name_required"},
        {"debt account id 0", [](const PosUseCases &u) -> QCoro::Task<void> { co_await u.commands.updateDebtAccount.execute(0, true); },
         "debt.id_invalid"},
        {"print config duplicate",
         [](const PosUseCases &u) -> QCoro::Task<void> {
             // " bar" is trimmed before the comparison and so repeats "bar". Keys that differ only
             // in case are accepted in goodCalls().
             co_await u.commands.updatePrintConfig.execute({}, Json::object(), {}, useCaseList(R"([{"key":"bar"},{"key":" bar"}])"));
         },
         "print_config.station_key_duplicate"},
        {"receipt, no lines",
         [](const PosUseCases &u) -> QCoro::Task<void> {
             // An empty list is not the same as no list: leaving the lines out sends null and is
             // accepted, while an empty selection is refused.
             const QList<qint64> none;
             co_await u.queries.getReceipt.execute(9, none);
         },
         "receipt.no_lines"},
        {"history, delivered", [](const PosUseCases &u) -> QCoro::Task<void> { co_await u.queries.getAppOrdersHistory.execute(QString(), QStringLiteral("delivered"), QString()); },
         "app_order.status_invalid"},
    };
    return all;
}

// A tables repository whose menu answer waits for its timer.
class GatedTables : public fake_repo::Tables
{
public:
    // Public so that the test can start it. Until then fetchMenu() doesn't finish.
    QTimer gate;

    // Single shot, so one start gives one timeout and the timer doesn't go on firing in the event
    // loop.
    GatedTables() { gate.setSingleShot(true); }

    // The language code is taken by value, which puts a copy in the coroutine frame. A reference
    // could dangle once the caller has gone on.
    QCoro::Task<PosMenuCatalogEntity> fetchMenu(QString languageCode) override
    {
        // Recorded before the wait, so the call is visible while its answer is still pending.
        record("fetchMenu", languageCode);
        // Waits on a timer that is a member of this object, so the repository has to stay alive
        // while the coroutine is suspended here.
        co_await qCoro(&gate, &QTimer::timeout);
        co_return {};
    }
};

} // namespace

// Each data slot feeds the test slot of the same name without "_data"; Qt Test pairs them by that
// name, so both must be renamed together.
class TestUseCases : public QObject
{
    Q_OBJECT

private slots:
    void goodInputReachesItsRepositoryNormalised_data()
    {
        // Only the index goes through the data table, so the row struct with its std::function
        // doesn't have to be handled as a QVariant-like test value.
        QTest::addColumn<int>("index");
        for (int i = 0; i < goodCalls().size(); ++i)
            QTest::newRow(goodCalls().at(i).name) << i;
    }
    void goodInputReachesItsRepositoryNormalised()
    {
        QFETCH(int, index);
        // A new rig for each row, because the fakes keep what they record and calls of earlier
        // rows would add up.
        UseCaseRig rig;
        runTask(goodCalls().at(index).call(rig.useCases));
        // Compares the full list, so a second call or a call to another repository fails the row
        // as well as a wrong argument.
        QCOMPARE(rig.calls(), QStringList{goodCalls().at(index).recorded});
    }

    void refusedInputSendsNothing_data()
    {
        QTest::addColumn<int>("index");
        // Runs over badCalls(), the same list the test slot indexes, so new rows are picked up
        // without a change here.
        for (int i = 0; i < badCalls().size(); ++i)
            QTest::newRow(badCalls().at(i).name) << i;
    }
    void refusedInputSendsNothing()
    {
        QFETCH(int, index);
        UseCaseRig rig;
        const std::exception_ptr error = taskError(badCalls().at(index).call(rig.useCases));
        // Has to come before the rethrow, since std::rethrow_exception() must not be given a null
        // pointer. It also fails the row when the input was accepted.
        QVERIFY(error);
        try {
            // Rethrowing is the way to get at the type and key behind an exception_ptr. An
            // exception of another type is not caught below and so doesn't pass as a refusal.
            std::rethrow_exception(error);
        } catch (const PosDomainException &e) {
            QCOMPARE(e.key(), badCalls().at(index).code);
        }
        // The refusal must come before the first repository call; a read made ahead of the check
        // would fail the row too.
        QCOMPARE(rig.calls(), QStringList());
    }

    void repositoryFailureReachesTheCaller()
    {
        UseCaseRig rig;
        // Id 5 is accepted in goodCalls(), so the error can only come from the repository and not
        // from the input check.
        rig.orders->failure = std::runtime_error("refused");
        const std::exception_ptr error = taskError(rig.useCases.commands.acceptOrder.execute(5));
        QVERIFY(error);
        try {
            std::rethrow_exception(error);
        } catch (const std::runtime_error &e) {
            // The message must arrive unchanged, so the use case may not swallow the error or put
            // its own text in its place.
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("refused"));
        }
    }

    void historyAnswerBecomesEntity()
    {
        // The fake answers an empty snapshot; the entity then has no orders and keeps that snapshot.
        UseCaseRig rig;
        // "all" passes the status check, unlike "delivered" in badCalls(), and the null texts are
        // accepted as no filter.
        const PosOrdersHistoryEntity history =
            runTask(rig.useCases.queries.getAppOrdersHistory.execute(QString(), QStringLiteral("all"), QString()));
        QVERIFY(history.orders().isEmpty());
        QCOMPARE(history.snapshot(), JsonSnapshot());
    }

    // The use case may go before its task ends; the task keeps the repository until then.
    void pendingTaskKeepsItsRepository()
    {
        auto repository = std::make_shared<GatedTables>();
        // A plain pointer that doesn't keep the repository alive. It must be taken before reset()
        // and is valid only while the task still owns the object.
        QTimer *gate = &repository->gate;
        // Observes the repository without owning it, so it can show when the last owner is gone.
        const std::weak_ptr<GatedTables> watch = repository;
        // The lambda is not a coroutine: it returns the task, and useCase is destroyed at that
        // return while the task is still pending. With a co_await inside, useCase would live on in
        // the frame and the test would prove nothing.
        QCoro::Task<PosMenuCatalogEntity> task = [&] {
            const GetMenuCatalogUseCase useCase(repository);
            return useCase.execute(QStringLiteral("ar"));
        }();
        // Drops the test's own reference. With the use case gone too, only the pending task can
        // still hold the repository.
        repository.reset();
        // Also guards the next line, which uses the gate inside that repository.
        QVERIFY(!watch.expired());
        // Even with 0 ms the timeout comes from the event loop and not from start() itself, so it
        // can't fire before the task is run below.
        gate->start(0);
        // Moving hands over the task, and with it the last reference to the repository.
        runTask(std::move(task));
        // The finished task must let go of the repository; a reference left behind, such as a
        // cycle, would show here.
        QVERIFY(watch.expired());
    }
};

// The Q_OBJECT class is defined in a .cpp file, so the moc output has to be included below it,
// where the class is already known.
POS_TEST(TestUseCases)
#include "test_use_cases.moc"

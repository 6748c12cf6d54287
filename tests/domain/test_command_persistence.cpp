/*
 * Runs persistence operations against the recording repositories and compares the JSON lines they
 * leave behind. Each test builds a command or query, drives the returned task to its end with
 * runTask, then checks the whole calls list, so an extra, missing or reordered call fails as well
 * as a wrong argument. The last tests cover the fixed history limit, a command destroyed before
 * its task is run, and an exception raised by the repository.
 */
#include "domain/commands/command_persistence.h"
#include "fake_repositories.h"
#include "support/async_test.h"
#include "support/test_registry.h"

#include <QtTest>

// Fixtures name only the fields that matter; the rest keep their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

// Each persistence operation must hand every field to the repository parameter of the same
// meaning; the fakes write the arguments in declaration order, so a swapped pair shows.
class TestCommandPersistence : public QObject
{
    Q_OBJECT

private slots:
    // Values of the same type differ from each other, so a swap cannot go unnoticed. The command
    // lists the order first and the debt account later, while the call has 0 in second place and
    // 77 in fourth; the unset euro amount gives null ahead of 10000.0 and 20.0.
    void settleHandsEveryFieldToItsParameter()
    {
        fake_repo::Tables repo;
        const TableSettleCommand cmd{.tableKey = QStringLiteral("12"),
                                     .orderId = 77,
                                     .notes = QStringLiteral("window seat"),
                                     .settlementType = QStringLiteral("cash"),
                                     .debtAccountId = 0,
                                     .settleCurrency = QStringLiteral("both"),
                                     .paidIqd = 10000.0,
                                     .paidUsd = 20.0,
                                     .paidEur = std::nullopt,
                                     .receivedIqd = 12000.0,
                                     .receiptLang = QStringLiteral("ar"),
                                     .settlementId = QStringLiteral("5b0c6a1e-0000-4000-8000-000000000001")};
        runTask(TableSettleCommandPersistence::persist(cmd, repo));
        QCOMPARE(repo.calls,
                 QStringList{R"(["settleTable","12",0,"window seat",77,null,10000.0,20.0,"ar",12000.0,"both",)"
                             R"("5b0c6a1e-0000-4000-8000-000000000001","cash"])"});
    }

    // Qt Test calls this slot to fill the table for the test of the same name, which then runs
    // once per row. The number picks the command, since the commands are different types and
    // cannot share one column.
    void tableWritesReachTheirRepository_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("call");
        QTest::newRow("notes change without guest count") << 0
            << R"(["updateTableOrder","4",null,9,"no onions"])";
        QTest::newRow("guest count change without notes") << 1 << R"(["updateTableOrder","4",3,null,null])";
        QTest::newRow("discount") << 2 << R"(["applyTableDiscount","4","percent",9,10.0])";
        QTest::newRow("order hospitality") << 3 << R"(["setTableHospitality","4",true,9])";
        QTest::newRow("transfer") << 4 << R"(["transferTableLines","4","7",[1,2],null])";
        QTest::newRow("release") << 5 << R"(["releaseTable","4",9,"guest left"])";
        // The floor list is a single argument, so it appears as an array nested in the line.
        QTest::newRow("save floor plan") << 6 << R"(["saveFloorPlan",[{"id":1}]])";
    }
    // Numbers here must match the cases below. A row whose number has no case would make no call
    // and fail the comparison against one expected line.
    void tableWritesReachTheirRepository()
    {
        QFETCH(int, which);
        QFETCH(QString, call);
        fake_repo::Tables repo;
        const QString key = QStringLiteral("4");
        switch (which) {
        case 0:
            // The order id comes after the notes in the command but before them in the call. The
            // empty guest count must stay null and not turn into 0.
            runTask(TableUpdateGuestCountCommandPersistence::persist(
                {.tableKey = key, .guestCount = std::nullopt, .notes = QStringLiteral("no onions"), .orderId = 9}, repo));
            break;
        case 1:
            // Notes and order id are left at their defaults and must reach the repository as null,
            // next to the 3.
            runTask(TableUpdateGuestCountCommandPersistence::persist({.tableKey = key, .guestCount = 3}, repo));
            break;
        case 2:
            // The value is written as 10 here but passes through a double parameter, so the
            // expected line has 10.0.
            runTask(TableApplyDiscountCommandPersistence::persist(
                {.tableKey = key, .orderId = 9, .discountType = QStringLiteral("percent"), .value = 10}, repo));
            break;
        case 3:
            runTask(TableHospitalityCommandPersistence::persist({.tableKey = key, .orderId = 9, .isHospitality = true},
                                                                repo));
            break;
        case 4:
            // No order id is given, which explains the null after the line ids [1,2].
            runTask(TableTransferLinesCommandPersistence::persist(
                {.fromTable = key, .toTable = QStringLiteral("7"), .lineIds = {1, 2}}, repo));
            break;
        case 5:
            // The command has the reason before the order id; the call has them the other way
            // round.
            runTask(TableReleaseCommandPersistence::persist(
                {.tableKey = key, .reason = QStringLiteral("guest left"), .orderId = 9}, repo));
            break;
        case 6:
            runTask(SaveFloorPlanCommandPersistence::persist({.floors = Json::parse(R"([{"id":1}])")}, repo));
            break;
        }
        QCOMPARE(repo.calls, QStringList{call});
    }

    // One repository takes all three commands, so the comparison also checks that each makes
    // exactly one call, in the order they were run.
    void kitchenWritesReachTheKitchenRepository()
    {
        fake_repo::Kitchen repo;
        const QString key = QStringLiteral("4");
        runTask(TableDispatchCommandPersistence::persist({.tableKey = key, .orderId = 9}, repo));
        // Quantity comes before reason in the command and after it in the call: "spilled" and then
        // 1.5.
        runTask(TableVoidLineCommandPersistence::persist(
            {.tableKey = key, .lineId = 31, .qty = 1.5, .reason = QStringLiteral("spilled")}, repo));
        runTask(TableLineHospitalityCommandPersistence::persist({.tableKey = key, .lineId = 31, .isHospitality = false},
                                                                repo));
        // The extra parentheses keep the commas between the list elements from being read as
        // separate macro arguments.
        QCOMPARE(repo.calls, (QStringList{R"(["dispatchTable","4",9])", R"(["voidTableLine","4",31,"spilled",1.5])",
                                          R"(["setTableLineHospitality","4",31,false])"}));
    }

    void ordersReadsAndWrites()
    {
        fake_repo::Orders repo;
        // The two receipt queries form a pair: here all optional fields are set, and the language
        // precedes the currency in the call. The next one sets just the order, and the other three
        // must be null.
        runTask(TableReceiptQueryPersistence::fetch(
            {.orderId = 9, .lineIds = QList<qint64>{5}, .settleCurrency = QStringLiteral("USD"),
             .receiptLang = QStringLiteral("en")},
            repo));
        runTask(TableReceiptQueryPersistence::fetch({.orderId = 9}, repo));
        // The call takes these fields in reverse: text first, then the count, then the id. The -1
        // must pass through unchanged.
        runTask(PollAppOrdersCommandPersistence::persist(
            {.sinceId = 40, .knownCount = -1, .kitchenSig = QStringLiteral("abc")}, repo));
        runTask(AcceptOrderCommandPersistence::persist({.orderId = 3}, repo));
        runTask(RejectOrderCommandPersistence::persist({.orderId = 3, .reason = QStringLiteral("closed")}, repo));
        // The query is built without a limit, yet the expected line has 200 in second place,
        // because the query fills it in itself. The date comes first, and the empty second
        // argument ends up last as null.
        runTask(AppOrdersHistoryQueryPersistence::fetch(
            AppOrdersHistoryQuery(QStringLiteral("2026-12-01"), std::nullopt, QStringLiteral("accepted")), repo));
        runTask(ReopenPosOrderCommandPersistence::persist({.orderId = 3}, repo));
        QCOMPARE(repo.calls, (QStringList{
                                 R"(["fetchReceipt",9,[5],"en","USD"])",
                                 R"(["fetchReceipt",9,null,null,null])",
                                 R"(["poll","abc",-1,40])",
                                 R"(["acceptOrder",3])",
                                 R"(["rejectOrder",3,"closed"])",
                                 R"(["fetchAppOrdersHistory","2026-12-01",200,"accepted",null])",
                                 R"(["reopenPosOrder",3])",
                             }));
    }

    void settingsAndSignIn()
    {
        fake_repo::Settings settings;
        runTask(CreateDebtAccountCommandPersistence::persist(
            {.name = QStringLiteral("Ali"), .type = QStringLiteral("customer"), .notes = std::nullopt}, settings));
        // The false must arrive as false and not as null, because an unset flag is recorded
        // differently from one switched off.
        runTask(UpdateDebtAccountCommandPersistence::persist({.id = 6, .notes = QStringLiteral("n"), .isActive = false},
                                                             settings));
        // Only five of the thirteen values are set. They belong at positions 1, 4, 5, 9 and 12 of
        // the arguments, with nulls in between, so a field sent to a neighbouring parameter moves
        // and fails the test.
        runTask(UpdatePosSettingsCommandPersistence::persist(
            {.shiftStart = QStringLiteral("08:00"),
             .eurRate = 1600.0,
             .exchangeRates = QMap<QString, double>{{QStringLiteral("TRY"), 45.0}},
             .taxServiceEnabled = true,
             .itemNotePresets = QStringList{QStringLiteral("حار")}},
            settings));
        // The call order differs from the command: categories, layout, items, stations. The empty
        // item list must be sent as [], not dropped.
        runTask(TablePrintConfigUpdateCommandPersistence::persist(
            {.stations = {Json::parse(R"({"s":1})")},
             .categories = {Json::parse(R"({"c":1})")},
             .items = {},
             .generalReportLayout = Json::parse(R"({"paper":"80"})")},
            settings));
        QCOMPARE(settings.calls,
                 (QStringList{
                     R"(["createDebtAccount","Ali",null,"customer"])",
                     R"(["updateDebtAccount",6,false,null,"n",null])",
                     QStringLiteral(R"(["updatePosSettings","08:00",null,null,1600.0,{"TRY":45.0},null,null,null,)"
                                    R"(true,null,null,["حار"],null])"),
                     R"(["updatePrintConfig",[{"c":1}],{"paper":"80"},[],[{"s":1}]])",
                 }));

        fake_repo::Auth auth;
        // The device name is last in the command but first in the call, and the restaurant id and
        // slug also trade places. With three strings in a row, only the distinct values show a
        // mistake.
        runTask(LoginCommandPersistence::persist({.email = QStringLiteral("a@b.iq"),
                                                  .password = QStringLiteral("pw"),
                                                  .restaurantSlug = QStringLiteral("velmora"),
                                                  .restaurantId = std::nullopt,
                                                  .deviceName = QStringLiteral("Till 1")},
                                                 auth));
        QCOMPARE(auth.calls, QStringList{R"(["login","Till 1","a@b.iq","pw",null,"velmora"])"});
    }

    // The constructor takes no limit, so the 200 can only come from the query itself, even when
    // both optional arguments are empty.
    void historyQueryAlwaysAsksForTwoHundred()
    {
        const AppOrdersHistoryQuery q(std::nullopt, std::nullopt, QStringLiteral("all"));
        QCOMPARE(q.limit, qint64(200));
    }

    // The command may be gone before the task is awaited.
    void commandMayDieBeforeTheTaskEnds()
    {
        fake_repo::Kitchen repo;
        // The lambda is not a coroutine; it only returns the task, so cmd is destroyed when it
        // returns and the task must not depend on it afterwards. The repository is captured by
        // reference and outlives the task.
        QCoro::Task<PosTableOrderEntity> task = [&] {
            const TableVoidLineCommand cmd{.tableKey = QStringLiteral("8"), .lineId = 2, .qty = 1,
                                           .reason = QStringLiteral("x")};
            return TableVoidLineCommandPersistence::persist(cmd, repo);
        }();
        // A task can be moved but not copied, so it is handed over here.
        runTask(std::move(task));
        QCOMPARE(repo.calls, QStringList{R"(["voidTableLine","8",2,"x",1.0])"});
    }

    // The exception must reach the caller with its type and text unchanged, not wrapped or
    // swallowed by the persistence step.
    void repositoryFailurePassesThrough()
    {
        fake_repo::Tables repo;
        repo.failure = std::runtime_error("refused");
        const std::exception_ptr error =
            taskError(TableHospitalityCommandPersistence::persist({.tableKey = QStringLiteral("1"), .orderId = 2}, repo));
        // Must come before the rethrow, because rethrowing a null exception_ptr is undefined
        // behaviour.
        QVERIFY(error);
        try {
            std::rethrow_exception(error);
        } catch (const std::runtime_error &e) {
            // Comparing the text shows that this is the exception set on the repository and not
            // some other runtime_error.
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("refused"));
        }
    }
};

POS_TEST(TestCommandPersistence)
#include "test_command_persistence.moc"

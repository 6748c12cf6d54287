#include "application/cart_flow_handler.h"
#include "application/order_flow_handler.h"
#include "application/payment_flow_handler.h"
#include "application/print_flow_handler.h"
#include "application/table_flow_handler.h"
#include "application/table_order_session.h"
#include "application/table_order_state_error.h"
#include "application/table_remote_editor_hint.h"
#include "application_fixture.h"
#include "core/pos_api_exception.h"
#include "core/pos_json_type_error.h"
#include "core/pos_network_exception.h"
#include "domain/errors/pos_domain_exception.h"
#include "offline/entity_sync_scope.h"
#include "offline/optimistic_sync_state.h"
#include "support/async_test.h"
#include "support/test_metatypes.h"
#include "support/test_registry.h"

#include <QCoroTimer>
#include <QSignalSpy>
#include <QtTest>

namespace {

OptimisticAddLineDisplay tableFlowDisplay(const char *name, double price)
{
    return OptimisticAddLineDisplay{QString::fromUtf8(name), price};
}

QList<Json> tableFlowItem(qint64 itemId, double qty = 1)
{
    return {Json{{"item_id", itemId}, {"qty", qty}}};
}

} // namespace

// One table's order driven through PosCoordinator with no screen: a real server facade and
// repository bundle against the stand-in on loopback, with a real database file. Each step ends
// by comparing what the session shows with what the stand-in holds.
class TestTableFlow : public QObject
{
    Q_OBJECT

private slots:
    // Opened, items added while the first request is held, edited, sent to the kitchen, voided,
    // partly moved to another table and settled.
    void oneTableFromOpeningToSettlement()
    {
        ApplicationFixture f;
        const auto bundle = f.flow(3);
        const TableOrderBootstrapData data = runTask(bundle->table()->bootstrap());
        QVERIFY(!data.initialOrder);
        QVERIFY(!data.menu.items().isEmpty());
        QVERIFY(!bundle->session()->orderState.state());

        // The first tap goes out alone; the two taps made while it is held go as one request.
        QVERIFY(f.addWhileHeld(bundle, tableFlowItem(101), {tableFlowDisplay("Lamb kebab", 12000)}, std::nullopt));
        bundle->cart()->addItemsFast(tableFlowItem(101), {tableFlowDisplay("Lamb kebab", 12000)}, std::nullopt);
        bundle->cart()->addItemsFast(tableFlowItem(101), {tableFlowDisplay("Lamb kebab", 12000)}, std::nullopt);
        QCOMPARE(ApplicationFixture::sessionLines(*bundle), QStringList{QStringLiteral("-2:3")});
        QCOMPARE(bundle->session()->orderState.total(), 36000.0);
        f.server.releaseHeld();
        QTRY_VERIFY(!bundle->cart()->isBusy());
        const QList<standin::Request> adds = f.server.requestsTo(QStringLiteral("POST"), ApplicationFixture::itemsPath(3));
        QCOMPARE(adds.size(), 2);
        QCOMPARE(adds[0].json()["items"][0]["qty"].get<double>(), 1.0);
        QCOMPARE(adds[1].json()["items"][0]["qty"].get<double>(), 2.0);
        QVERIFY(f.addSyncErrors.isEmpty());
        QCOMPARE(ApplicationFixture::sessionLines(*bundle), f.serverLines(3));
        QCOMPARE(f.serverLines(3).size(), 1);
        const qint64 kebab = ApplicationFixture::lineOf(*bundle, 101);
        QVERIFY(kebab > 0);

        const PosTableOrderEntity edited = runTask(bundle->cart()->updateLine(kebab, 4.0));
        QCOMPARE(ApplicationFixture::orderLines(*edited.embeddedOrder()), f.serverLines(3));
        QCOMPARE(ApplicationFixture::sessionLines(*bundle), QStringList{QStringLiteral("%1:4").arg(kebab)});

        QCOMPARE(bundle->order()->beginKitchenDispatch(), 1);
        QVERIFY(!bundle->session()->orderState.hasKitchenPending());
        const OrderFlowHandler::KitchenDispatchResult sent = runTask(bundle->order()->completeKitchenDispatch());
        QCOMPARE(sent.printedCount, 1);
        QVERIFY(f.serverOrder(3)["items"][0]["kitchen_dispatched"].get<bool>());
        QTRY_COMPARE(f.services->dispatchAnswers.size(), 1);

        // A line sent to the kitchen needs a reason and changes only with the server's answer.
        QVERIFY_THROWS_EXCEPTION(PosDomainException, runTask(bundle->cart()->voidLine(kebab, std::nullopt, 1)));
        runTask(bundle->cart()->voidLine(kebab, QStringLiteral("guest changed mind"), 1));
        QCOMPARE(f.serverLines(3), QStringList{QStringLiteral("%1:3").arg(kebab)});
        QCOMPARE(ApplicationFixture::sessionLines(*bundle), f.serverLines(3));
        QTRY_COMPARE(f.services->voidAnswers.size(), 1);

        bundle->cart()->addItemsFast(tableFlowItem(202, 2), {tableFlowDisplay("Falafel", 1500)}, bundle->session()->orderId());
        QTRY_VERIFY(!bundle->cart()->isBusy());
        const qint64 falafel = ApplicationFixture::lineOf(*bundle, 202);
        QVERIFY(falafel > 0);
        const PosFloorPlanEntity plan = runTask(bundle->cart()->loadFloorPlan());
        const CartFlowHandler::TransferResult moved = runTask(bundle->cart()->transferLines(
            QStringLiteral("Hall"), plan, [](const QString &label) { return label; }, QList<qint64>{falafel}, QStringLiteral("4")));
        QVERIFY(moved.entity);
        QCOMPARE(moved.toTableLabel, QStringLiteral("4"));
        QCOMPARE(f.serverLines(4), QStringList{QStringLiteral("%1:2").arg(falafel)});
        QCOMPARE(ApplicationFixture::sessionLines(*bundle), f.serverLines(3));
        QVERIFY(runTask(f.reconciler->loadSnapshot(QStringLiteral("4"))));

        // The settlement, as the screen runs it.
        const qint64 orderId = *bundle->session()->orderId();
        bundle->updateSettlementInProgress(true);
        f.wireCart(bundle);
        bundle->payment()->beginSettlement();
        runTask(bundle->payment()->prefetchSettlementContext());
        QVERIFY(bundle->payment()->assertSettlementVersionLocked());
        const double total = bundle->session()->orderState.total();
        QCOMPARE(total, f.serverOrder(3)["total"].get<double>());
        const TableSettlementInputView cash = bundle->payment()->builders().iqdCash(QStringLiteral("IQD"), 500, total + 500);
        QCOMPARE(bundle->payment()->paidSummaryLines(cash).size(), 2);
        runTask(bundle->order()->saveTableNotes(QStringLiteral("  window seat ")));
        QVERIFY(bundle->payment()->assertSettlementVersionLocked());
        const QString settlementId = *bundle->session()->settlementId;
        const PosTableOrderEntity settled =
            runTask(bundle->payment()->executeSettle(QStringLiteral("window seat"), QStringLiteral("ar"), cash, QStringLiteral("3")));
        bundle->updateSettlementInProgress(false);
        bundle->payment()->endSettlement();
        QVERIFY(settled.hasEmbeddedOrder());
        QVERIFY(f.restaurant.isSettlementKnown(settlementId));
        QVERIFY(f.serverOrder(3).is_null());
        QVERIFY(!bundle->session()->orderState.state());
        QVERIFY(!bundle->session()->currentEntity);
        const auto settles = f.server.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/tables/3/settle"));
        QCOMPARE(settles.size(), 1);
        QCOMPARE(settles[0].json()["order_id"], orderId);
        QCOMPARE(settles[0].json()["settlement_id"].get<std::string>(), settlementId.toStdString());
        QVERIFY_THROWS_EXCEPTION(TableOrderStateError, runTask(bundle->payment()->executeSettle(
                                                           QString(), QStringLiteral("ar"), std::nullopt, QStringLiteral("3"))));
        QVERIFY(f.addSyncErrors.isEmpty());
    }

    // Guest count, discount and free items go straight to the server and come back applied; the
    // bundle is one per table, and a new currency unit rebuilds only the payment handler.
    void orderLevelChanges()
    {
        ApplicationFixture f;
        f.openOrder(4, {{101, 2}, {202, 1}});
        const auto bundle = f.flow(4);
        QCOMPARE(f.flow(4), bundle);
        runTask(bundle->table()->bootstrap());

        runTask(bundle->order()->setGuestCount(4));
        QCOMPARE(f.serverOrder(4)["guest_count"], 4);
        QCOMPARE(bundle->session()->orderState.state()->guestCount(), qint64(4));
        QVERIFY_THROWS_EXCEPTION(PosDomainException, runTask(bundle->order()->setGuestCount(100)));

        runTask(bundle->order()->applyDiscount(QStringLiteral("percent"), *bundle->session()->currentEntity, 10));
        QVERIFY(bundle->session()->orderState.discount() > 0);
        QCOMPARE(bundle->session()->orderState.discount(), f.serverOrder(4)["discount_amount"].get<double>());

        const qint64 falafel = ApplicationFixture::lineOf(*bundle, 202);
        runTask(bundle->order()->toggleLineHospitality(falafel, true));
        QVERIFY(bundle->session()->orderState.lineById(falafel)->isHospitality());
        runTask(bundle->order()->toggleHospitality(true));
        QVERIFY(f.serverOrder(4)["is_hospitality"].get<bool>());
        QCOMPARE(bundle->session()->orderState.total(), 0.0);

        runTask(bundle->order()->saveTableNotes(QStringLiteral(" no onions ")));
        QString notes;
        bundle->order()->syncNotesFromOrder([&notes](const QString &text) { notes = text; });
        QCOMPARE(notes, QStringLiteral("no onions"));

        const auto cart = bundle->cart();
        bundle->updateCurrencySymbol(QStringLiteral("$"));
        QCOMPARE(bundle->payment()->currencyUnit(), QStringLiteral("$"));
        QCOMPARE(bundle->cart(), cart);
        bundle->updateSettlementInProgress(true);
        QVERIFY(bundle->cart() != cart);
        QCOMPARE(bundle->payment()->currencyUnit(), QStringLiteral("$"));
    }

    // A void of a line whose addition the stand-in holds waits for the answer, then voids the
    // server's line: the item is not on the stand-in in the end.
    void voidOfAHeldAddition()
    {
        ApplicationFixture f;
        const auto bundle = f.flow(5);
        runTask(bundle->table()->bootstrap());
        QVERIFY(f.addWhileHeld(bundle, tableFlowItem(201), {tableFlowDisplay("Shawarma", 3500)}, std::nullopt));
        const qint64 optimistic = ApplicationFixture::lineOf(*bundle, 201);
        QVERIFY(optimistic < 0);

        std::optional<PosTableOrderEntity> voided;
        std::exception_ptr error;
        auto voiding = [&]() -> QCoro::Task<void> {
            QCoro::Task<PosTableOrderEntity> call = bundle->cart()->voidLine(optimistic, std::nullopt, 1);
            try {
                voided = co_await std::move(call);
            } catch (...) {
                error = std::current_exception();
            }
        };
        QCoro::Task<void> running = voiding();
        // Nothing is voided while the server may still be adding the item.
        QCOMPARE(f.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/tables/5/items/{line}/void")), 0);
        QCOMPARE(ApplicationFixture::sessionLines(*bundle).size(), 1);
        f.server.releaseHeld();
        runTask(std::move(running));
        QVERIFY(!error);
        QCOMPARE(f.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/tables/5/items/{line}/void")), 1);
        QVERIFY(f.serverLines(5).isEmpty());
        QVERIFY(ApplicationFixture::sessionLines(*bundle).isEmpty());
    }

    // A void of a line whose addition is still queued here sends nothing and takes it out of the
    // queue; one queued offline is refused and the line stays.
    void voidOfQueuedAdditions()
    {
        ApplicationFixture f;
        const auto bundle = f.flow(2);
        runTask(bundle->table()->bootstrap());
        QVERIFY(f.addWhileHeld(bundle, tableFlowItem(101), {tableFlowDisplay("Lamb kebab", 12000)}, std::nullopt));
        bundle->cart()->addItemsFast(tableFlowItem(202, 3), {tableFlowDisplay("Falafel", 1500)}, std::nullopt);
        const qint64 falafel = ApplicationFixture::lineOf(*bundle, 202);
        runTask(bundle->cart()->voidLine(falafel, std::nullopt, 1));
        QCOMPARE(bundle->cart()->queue().size(), 1);
        QCOMPARE(bundle->cart()->queue().first().items.first()["qty"].get<double>(), 2.0);
        runTask(bundle->cart()->voidLine(falafel, std::nullopt, 2));
        QVERIFY(bundle->cart()->queue().isEmpty());
        f.server.releaseHeld();
        QTRY_VERIFY(!bundle->cart()->isBusy());
        QCOMPARE(f.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/tables/2/items")), 1);
        QCOMPARE(f.serverLines(2).size(), 1);
        QCOMPARE(ApplicationFixture::sessionLines(*bundle), f.serverLines(2));

        f.takeNetworkDown();
        bundle->cart()->addItemsFast(tableFlowItem(303), {tableFlowDisplay("Cola", 1000)}, bundle->session()->orderId());
        QTRY_VERIFY(!bundle->cart()->isBusy());
        const qint64 cola = ApplicationFixture::lineOf(*bundle, 303);
        QVERIFY(cola < 0);
        try {
            runTask(bundle->cart()->voidLine(cola, std::nullopt, 1));
            QFAIL("a void of an addition queued offline succeeded");
        } catch (const PosDomainException &e) {
            QCOMPARE(e.key(), CartFlowHandler::voidPendingKey);
        }
        QCOMPARE(ApplicationFixture::lineOf(*bundle, 303), cola);
    }

    // The drainer: refusals other than 409 and 503 end a batch at once; those are tried four times
    // with waits of 80, 160 and 240 ms. The dropped lines leave the screen.
    void drainerRetries_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("attempts");
        QTest::newRow("422 once") << 422 << 1;
        QTest::newRow("503 four times") << 503 << 4;
        QTest::newRow("409 four times") << 409 << 4;
    }

    void drainerRetries()
    {
        QFETCH(int, status);
        QFETCH(int, attempts);
        ApplicationFixture f;
        const auto bundle = f.flow(6);
        runTask(bundle->table()->bootstrap());
        f.server.setFault(QStringLiteral("POST"), ApplicationFixture::itemsPath(6),
                          standin::Response::json(Json{{"message", "refused"}}, status));
        bundle->cart()->addItemsFast(tableFlowItem(101), {tableFlowDisplay("Lamb kebab", 12000)}, std::nullopt);
        QCOMPARE(ApplicationFixture::sessionLines(*bundle).size(), 1);
        QTRY_COMPARE(f.addSyncErrors.size(), 1);
        QTRY_VERIFY(!bundle->cart()->isBusy());
        QCOMPARE(f.requestsTo(QStringLiteral("POST"), ApplicationFixture::itemsPath(6)), attempts);
        QList<std::chrono::milliseconds> expected;
        for (int k = 1; k < attempts; ++k)
            expected << std::chrono::milliseconds(80 * k);
        QCOMPARE(f.waits, expected);
        try {
            std::rethrow_exception(f.addSyncErrors.first());
        } catch (const PosApiException &e) {
            QCOMPARE(e.statusCode(), status);
        }
        // Retries go without a version: the first attempt may have changed the order.
        const auto sent = f.server.requestsTo(QStringLiteral("POST"), ApplicationFixture::itemsPath(6));
        for (int i = 1; i < sent.size(); ++i)
            QVERIFY(!sent[i].json().contains("expected_state_version"));
        QVERIFY(ApplicationFixture::sessionLines(*bundle).isEmpty());
    }

    // A lock held past the guard's limit counts as a failure to retry, not as a refusal.
    void drainerWaitsForTheOrderScope()
    {
        ApplicationFixture f;
        const qint64 orderId = f.openOrder(1, {{101, 1}});
        PosConcurrencyGuard &shortGuard = f.useImpatientGuard(std::chrono::milliseconds(40));
        const auto held = f.flow(1);
        runTask(held->table()->bootstrap());
        QCOMPARE(*held->session()->orderId(), orderId);
        bool release = false;
        auto waitForRelease = [&]() -> QCoro::Task<void> {
            while (!release) {
                QCoro::Task<void> pause = QCoro::sleepFor(std::chrono::milliseconds(5));
                co_await std::move(pause);
            }
        };
        QCoro::Task<void> holding =
            shortGuard.runExclusive(PosConcurrencyGuard::orderScope(orderId), QStringLiteral("test"), waitForRelease);
        held->cart()->addItemsFast(tableFlowItem(101), {tableFlowDisplay("Lamb kebab", 12000)}, orderId);
        QTRY_COMPARE(f.addSyncErrors.size(), 1);
        release = true;
        runTask(std::move(holding));
        QCOMPARE(f.waits.size(), 3);
        QVERIFY_THROWS_EXCEPTION(PosConcurrencyException, std::rethrow_exception(f.addSyncErrors.first()));
        QCOMPARE(f.requestsTo(QStringLiteral("POST"), ApplicationFixture::itemsPath(1)), 0);
    }

    // The heartbeat: a 409 names the other terminal's user, a success clears it, a 409 without a
    // name clears it too; after a settlement's rebuilds nothing beats once the table is left.
    void heartbeatSetsTheRemoteEditor()
    {
        ApplicationFixture f;
        TableFlowOptions o = f.options();
        o.heartbeatPeriod = std::chrono::milliseconds(20);
        f.rebuildCoordinator(o);
        const auto bundle = f.flow(4);
        runTask(bundle->table()->bootstrap());
        TableRemoteEditorHint &hint = TableRemoteEditorHint::instance();
        const QString key = QStringLiteral("4");
        hint.setRemoteEditor(key, std::nullopt);
        bundle->table()->startSessionHeartbeat();
        TableSessionHeartbeat *heartbeat = bundle->table()->heartbeat().get();
        QSignalSpy beats(heartbeat, &TableSessionHeartbeat::beatDone);
        QVERIFY(beats.wait());

        // Our session went quiet and the cashier took the table on another terminal.
        const QDateTime later = QDateTime::currentDateTime().addSecs(standin::Restaurant::kSessionTtlSeconds + 5);
        f.restaurant.setClock([later] { return later; });
        const Json login = f.restaurant.login(standin::Restaurant::kCashierLogin, standin::Restaurant::kCashierPassword,
                                              QStringLiteral("other"), std::nullopt, QString());
        standin::Caller cashier;
        cashier.token = QString::fromStdString(login["token"].get<std::string>());
        cashier.userId = *f.restaurant.userForToken(cashier.token);
        f.restaurant.claimTable(4, std::nullopt, cashier);
        QTRY_COMPARE(hint.editorFor(key).value_or(QString()), f.restaurant.userName(cashier.userId));

        f.restaurant.releaseTableSession(4, cashier);
        QTRY_VERIFY(!hint.editorFor(key));

        hint.setRemoteEditor(key, QStringLiteral("someone"));
        f.server.setFault(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/tables/4/session/heartbeat"),
                          standin::Response::json(Json{{"message", "busy"}}, 409));
        QTRY_VERIFY(!hint.editorFor(key));
        f.server.clearFaults();

        bundle->updateSettlementInProgress(true);
        bundle->updateSettlementInProgress(false);
        QCOMPARE(bundle->table()->heartbeat().get(), heartbeat);
        QVERIFY(bundle->table()->heartbeat()->isRunning());
        runTask(bundle->table()->cleanupOnLeave());
        QVERIFY(!bundle->table()->heartbeat()->isRunning());
        const int sessionCalls = f.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/tables/4/session/heartbeat"));
        beats.clear();
        // Five periods pass without a beat.
        QVERIFY(!beats.wait(100));
        QCOMPARE(f.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/tables/4/session/heartbeat")), sessionCalls);
        QCOMPARE(f.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/tables/4/session/release")), 1);
        f.coordinator->disposeTableFlow(key);
        f.coordinator->disposeTableFlow(key);
    }

    // A settlement started while an addition is held is sent only after the addition's answer,
    // and then reports the order as changed; nothing is settled.
    void settlementWaitsForAHeldAddition()
    {
        ApplicationFixture f;
        f.openOrder(8, {{102, 1}});
        const auto bundle = f.flow(8);
        runTask(bundle->table()->bootstrap());
        QVERIFY(f.addWhileHeld(bundle, tableFlowItem(303), {tableFlowDisplay("Cola", 1000)}, bundle->session()->orderId()));

        bundle->updateSettlementInProgress(true);
        bundle->payment()->beginSettlement();
        std::exception_ptr error;
        auto settling = [&]() -> QCoro::Task<void> {
            QCoro::Task<PosTableOrderEntity> call =
                bundle->payment()->executeSettle(QString(), QStringLiteral("ar"), std::nullopt, QStringLiteral("8"));
            try {
                co_await std::move(call);
            } catch (...) {
                error = std::current_exception();
            }
        };
        QCoro::Task<void> running = settling();
        QCOMPARE(f.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/tables/8/settle")), 0);
        f.server.releaseHeld();
        runTask(std::move(running));
        QVERIFY(error);
        try {
            std::rethrow_exception(error);
        } catch (const PosDomainException &e) {
            QCOMPARE(e.key(), PaymentFlowHandler::staleKey);
        }
        QCOMPARE(f.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/tables/8/settle")), 0);
        QCOMPARE(f.serverLines(8).size(), 2);
        QVERIFY(bundle->payment()->assertSettlementVersionLocked() == false);
        bundle->updateSettlementInProgress(false);
        bundle->payment()->endSettlement();
        QVERIFY(bundle->session()->orderState.state());
    }

    // The wait for additions gives up after the lock guard's limit: nothing is settled.
    void settlementGivesUpBehindAnAddition()
    {
        ApplicationFixture f;
        f.openOrder(2, {{102, 1}});
        f.useImpatientGuard(std::chrono::milliseconds(60));
        const auto bundle = f.flow(2);
        runTask(bundle->table()->bootstrap());
        QVERIFY(f.addWhileHeld(bundle, tableFlowItem(303), {tableFlowDisplay("Cola", 1000)}, bundle->session()->orderId()));
        bundle->updateSettlementInProgress(true);
        bundle->payment()->beginSettlement();
        QVERIFY_THROWS_EXCEPTION(PosConcurrencyException, runTask(bundle->payment()->executeSettle(
                                                             QString(), QStringLiteral("ar"), std::nullopt, QStringLiteral("2"))));
        QCOMPARE(f.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/tables/2/settle")), 0);
        f.server.releaseHeld();
        // The replaced cart's drainer ends with its answer.
        QTRY_VERIFY(!bundle->hasPendingAdditions());
    }

    // A line voided on another terminal stays gone on the next refresh, while a local addition
    // still held by the server survives the same refresh and then arrives.
    void refreshShowsAVoidElsewhereAndKeepsAHeldAddition()
    {
        ApplicationFixture f;
        const qint64 orderId = f.openOrder(1, {{101, 2}, {202, 1}});
        const auto bundle = f.flow(1);
        runTask(bundle->table()->bootstrap());
        const qint64 kebab = ApplicationFixture::lineOf(*bundle, 101);
        const qint64 falafel = ApplicationFixture::lineOf(*bundle, 202);
        QVERIFY(f.addWhileHeld(bundle, tableFlowItem(101), {tableFlowDisplay("Lamb kebab", 12000)}, orderId));
        QCOMPARE(ApplicationFixture::sessionLines(*bundle),
                 (QStringList{QStringLiteral("%1:3").arg(kebab), QStringLiteral("%1:1").arg(falafel)}));

        standin::Caller other = f.owner();
        f.restaurant.voidLine(1, falafel, 1, QStringLiteral("wrong table"), other);
        // The screen's refresh: the current order, applied with both flags.
        const PosTableOrderEntity refreshed = runTask(bundle->table()->fetchCurrentOrder());
        bundle->applier()->apply(refreshed, true, true);
        QCOMPARE(ApplicationFixture::sessionLines(*bundle), QStringList{QStringLiteral("%1:3").arg(kebab)});

        f.server.releaseHeld();
        QTRY_VERIFY(!bundle->cart()->isBusy());
        QCOMPARE(f.serverLines(1), QStringList{QStringLiteral("%1:3").arg(kebab)});
        QCOMPARE(ApplicationFixture::sessionLines(*bundle), f.serverLines(1));
    }

    // Another terminal's addition that comes back with the notes saved during a settlement makes
    // the settlement stale although the order state did not follow it.
    void settlementSeesAnotherTerminalsAddition()
    {
        ApplicationFixture f;
        const qint64 orderId = f.openOrder(7, {{101, 1}});
        const auto bundle = f.flow(7);
        runTask(bundle->table()->bootstrap());
        bundle->updateSettlementInProgress(true);
        bundle->payment()->beginSettlement();
        f.restaurant.addItems(7, {{202, 1, std::nullopt}}, orderId, f.owner());
        runTask(bundle->order()->saveTableNotes(QStringLiteral("birthday")));
        QVERIFY(bundle->payment()->assertSettlementVersionLocked());
        try {
            runTask(bundle->payment()->executeSettle(QStringLiteral("birthday"), QStringLiteral("ar"), std::nullopt, QStringLiteral("7")));
            QFAIL("a stale settlement was sent");
        } catch (const PosDomainException &e) {
            QCOMPARE(e.key(), PaymentFlowHandler::staleKey);
        }
        QCOMPARE(f.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/tables/7/settle")), 0);
        QCOMPARE(f.serverOrder(7)["notes"], "birthday");
    }

    // Starting a table tries once more after 700 ms when the connection fails; a refusal is not
    // tried again, nor a second connection failure.
    void bootstrapRetry_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("healsDuringThePause");
        QTest::addColumn<bool>("opened");
        QTest::newRow("connection back for the second attempt") << false << true << true;
        QTest::newRow("two failed attempts") << false << false << false;
        QTest::newRow("refused") << true << false << false;
    }

    void bootstrapRetry()
    {
        QFETCH(bool, refused);
        QFETCH(bool, healsDuringThePause);
        QFETCH(bool, opened);
        ApplicationFixture f;
        const QString claimPath = QStringLiteral("/api/v1/pos/tables/2/claim");
        f.server.setFault(QStringLiteral("GET"), claimPath,
                          refused ? standin::Response::json(Json{{"occupied_by", "Omar"}}, 409) : standin::Response::reset());
        int claimsBeforeThePause = -1;
        if (healsDuringThePause)
            f.onBootstrapPause = [&f, &claimsBeforeThePause, claimPath] {
                claimsBeforeThePause = f.requestsTo(QStringLiteral("GET"), claimPath);
                f.server.clearFaults();
            };
        const auto bundle = f.flow(2);
        const std::exception_ptr error = taskError(bundle->table()->bootstrap());
        QCOMPARE(!error, opened);
        QCOMPARE(f.bootstrapWaits, refused ? QList<std::chrono::milliseconds>() : QList<std::chrono::milliseconds>{std::chrono::milliseconds(700)});
        if (refused) {
            QCOMPARE(f.requestsTo(QStringLiteral("GET"), claimPath), 1);
            QVERIFY_THROWS_EXCEPTION(PosApiException, std::rethrow_exception(error));
        } else if (!opened) {
            QVERIFY_THROWS_EXCEPTION(PosNetworkException, std::rethrow_exception(error));
        } else {
            QVERIFY(claimsBeforeThePause >= 1);
            QCOMPARE(f.requestsTo(QStringLiteral("GET"), claimPath), claimsBeforeThePause + 1);
        }
    }

    // A claimed table whose order's line ids do not read as ids: the table does not open on two
    // lines of id 0 that a void or an edit could mix up; the claim fails as an answer that cannot
    // be read.
    void aClaimWhoseLineIdsDoNotReadOpensNothing_data()
    {
        QTest::addColumn<Json>("first");
        QTest::addColumn<Json>("second");
        QTest::newRow("exponent and decimal text beyond 64 bits") << Json("1e19") << Json("18446744073709551616.0");
        QTest::newRow("5.0 and 5e0") << Json("5.0") << Json("5e0");
        QTest::newRow("a word and true") << Json("abc") << Json(true);
    }
    void aClaimWhoseLineIdsDoNotReadOpensNothing()
    {
        QFETCH(Json, first);
        QFETCH(Json, second);
        ApplicationFixture f;
        f.openOrder(2, {{101, 1}, {102, 1}});
        Json answer = f.restaurant.tableOrder(2);
        answer["order"]["items"][0]["id"] = first;
        answer["order"]["items"][1]["id"] = second;
        answer["lines"] = answer["order"]["items"];
        answer["session_token"] = "claimed";
        f.server.setFault(QStringLiteral("GET"), QStringLiteral("/api/v1/pos/tables/2/claim"), standin::Response::json(answer));
        const auto bundle = f.flow(2);
        const std::exception_ptr error = taskError(bundle->table()->bootstrap());
        QVERIFY(error);
        QVERIFY_THROWS_EXCEPTION(PosJsonTypeError, std::rethrow_exception(error));
        // Nothing opened: no order state at all, or one without lines.
        const std::optional<PosOrderStateEntity> &state = bundle->session()->orderState.state();
        QVERIFY(!state || (!state->lineById(0) && state->lines().isEmpty()));
    }

    // A local snapshot that sent more to the kitchen without losing a line wins over the server's
    // order at the start; otherwise the server's order is shown.
    void bootstrapChoosesBetweenSnapshotAndServer_data()
    {
        QTest::addColumn<bool>("snapshotDispatched");
        QTest::addColumn<bool>("snapshotWins");
        QTest::newRow("snapshot sent everything") << true << true;
        QTest::newRow("as many waiting lines") << false << false;
    }

    void bootstrapChoosesBetweenSnapshotAndServer()
    {
        QFETCH(bool, snapshotDispatched);
        QFETCH(bool, snapshotWins);
        ApplicationFixture f;
        f.openOrder(6, {{101, 1}, {102, 1}});
        Json snapshot = f.serverOrder(6);
        snapshot["notes"] = "from the snapshot";
        if (snapshotDispatched)
            for (Json &line : snapshot["items"]) {
                line["kitchen_pending"] = false;
                line["kitchen_pending_qty"] = 0;
                line["kitchen_printed"] = true;
                line["kitchen_dispatched"] = true;
            }
        runTask(f.reconciler->saveSnapshot(QStringLiteral("6"), PosTableOrderEntity::fromOrderMap(snapshot)));
        const auto bundle = f.flow(6);
        runTask(bundle->table()->bootstrap());
        QCOMPARE(bundle->session()->orderState.state()->notes() == QStringLiteral("from the snapshot"), snapshotWins);
        QCOMPARE(bundle->session()->orderState.kitchenPendingLineCount(), snapshotWins ? 0 : 2);
    }

    // Cancelling: a refusal shows the order again before it reaches the screen; a release of an
    // empty table gives false on failure.
    void cancelFailureShowsTheOrderAgain()
    {
        ApplicationFixture f;
        const qint64 orderId = f.openOrder(5, {{101, 2}});
        const auto bundle = f.flow(5);
        runTask(bundle->table()->bootstrap());
        f.server.setFault(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/tables/5/release"),
                          standin::Response::json(Json{{"message", "no"}}, 500));
        QVERIFY_THROWS_EXCEPTION(PosApiException, runTask(bundle->order()->cancelTable(orderId, QStringLiteral("mistake"))));
        QCOMPARE(ApplicationFixture::sessionLines(*bundle), f.serverLines(5));
        QVERIFY(!runTask(bundle->table()->releaseEmptyTable(orderId, QStringLiteral("mistake"))));
        QVERIFY(!bundle->session()->orderState.state());
        f.server.clearFaults();
        runTask(bundle->order()->cancelTable(orderId, QStringLiteral("mistake")));
        QVERIFY(f.serverOrder(5).is_null());
    }

    // A failed dispatch puts the lines back as they were before the begin.
    void failedDispatchRestoresTheLines()
    {
        ApplicationFixture f;
        f.openOrder(1, {{101, 1}, {202, 2}});
        const auto bundle = f.flow(1);
        runTask(bundle->table()->bootstrap());
        f.server.setFault(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/tables/1/dispatch"),
                          standin::Response::json(Json{{"message", "kitchen closed"}}, 422));
        QCOMPARE(bundle->order()->beginKitchenDispatch(), 2);
        QCOMPARE(bundle->session()->orderState.kitchenPendingLineCount(), 0);
        QVERIFY_THROWS_EXCEPTION(PosApiException, runTask(bundle->order()->completeKitchenDispatch()));
        QCOMPARE(bundle->session()->orderState.kitchenPendingLineCount(), 2);
        QVERIFY(f.services->dispatchAnswers.isEmpty());
    }

    // Another connection (the other process) takes the file's write lock while the change is at
    // the server, and keeps it beyond the busy time: the server holds the change, so the flow
    // reports it done, and the table's copy that cannot be written yet is no failure the cashier
    // would repeat. The change's mark waits for the lock and is written once it is free.
    void aChangeTheServerTookIsDoneWhileTheFileIsLocked_data()
    {
        QTest::addColumn<bool>("dispatch");
        QTest::newRow("kitchen dispatch") << true;
        QTest::newRow("transfer") << false;
    }

    void aChangeTheServerTookIsDoneWhileTheFileIsLocked()
    {
        QFETCH(bool, dispatch);
        ApplicationFixture f;
        f.openOrder(1, {{101, 1}, {202, 2}});
        const auto bundle = f.flow(1);
        runTask(bundle->table()->bootstrap());
        const qint64 falafel = ApplicationFixture::lineOf(*bundle, 202);
        const PosFloorPlanEntity plan = runTask(bundle->cart()->loadFloorPlan());
        f.db().setBusyTimeout(std::chrono::milliseconds(100));
        const QString path = dispatch ? QStringLiteral("/api/v1/pos/tables/1/dispatch") : QStringLiteral("/api/v1/pos/tables/1/transfer");
        if (dispatch) {
            // An answer without the order: the flow writes the table's copy itself.
            f.server.decorate(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/tables/{table}/dispatch"), [](standin::Response r) {
                Json body = Json::parse(r.body.toStdString());
                body.erase("order");
                return standin::Response::json(body, r.status);
            });
        }
        SqlInspector other(f.temp.path());
        bool locked = false;
        QObject::connect(&f.server, &standin::Server::requestReceived, &f.server, [&](int index) {
            if (!locked && f.server.requests().at(index).path == path) {
                other.exec(QStringLiteral("BEGIN IMMEDIATE"));
                locked = true;
            }
        });

        if (dispatch) {
            QCOMPARE(bundle->order()->beginKitchenDispatch(), 2);
            const OrderFlowHandler::KitchenDispatchResult sent = runTask(bundle->order()->completeKitchenDispatch());
            QCOMPARE(sent.printedCount, 2);
            QCOMPARE(bundle->session()->orderState.kitchenPendingLineCount(), 0);
        } else {
            const CartFlowHandler::TransferResult moved = runTask(bundle->cart()->transferLines(
                QStringLiteral("Hall"), plan, [](const QString &label) { return label; }, QList<qint64>{falafel}, QStringLiteral("4")));
            QVERIFY(moved.entity);
            QCOMPARE(f.serverLines(4), QStringList{QStringLiteral("%1:2").arg(falafel)});
        }
        QVERIFY(locked);
        other.exec(QStringLiteral("ROLLBACK"));
        const QString type = dispatch ? QStringLiteral("print_job") : QStringLiteral("transfer_table");
        QTRY_COMPARE_WITH_TIMEOUT(other.value(QStringLiteral("SELECT status FROM mutation_queue WHERE type = ?"), {type}).toString(),
                                  QStringLiteral("synced"), 10000);
        QCOMPARE(f.server.requestsTo(QStringLiteral("POST"), path).size(), 1);
    }

    // Printing a receipt marks its job; a failure leaves it marked failed.
    void receiptPrinting()
    {
        ApplicationFixture f;
        const qint64 orderId = f.openOrder(2, {{101, 1}});
        const auto bundle = f.flow(2);
        runTask(bundle->table()->bootstrap());
        const QString scope = EntitySyncScope::printJob(QStringLiteral("receipt:%1").arg(orderId));
        runTask(bundle->print()->printReceipt(std::nullopt, orderId, QStringLiteral("ar"), std::nullopt));
        QCOMPARE(f.services->receipts.size(), 1);
        QTRY_COMPARE(f.services->polls, 1);
        QVERIFY(!f.syncState.statusOf(scope));
        f.services->failPrinting = true;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, runTask(bundle->print()->printReceipt(std::nullopt, orderId, QStringLiteral("ar"), std::nullopt)));
        QCOMPARE(f.syncState.statusOf(scope), std::optional<PosSyncStatus>(PosSyncStatus::failed));
        runTask(bundle->print()->openCashDrawer());
        QCOMPARE(f.services->drawerOpens, 1);
    }
};

POS_TEST(TestTableFlow)
#include "test_table_flow.moc"

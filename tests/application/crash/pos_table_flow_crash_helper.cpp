// A terminal that opens a table and then finds the network gone, for the table-flow kill test.
//
//   pos_table_flow_crash_helper <database> <origin> <login> <table>
//     Signs in (password from POS_CRASH_PASSWORD), opens the table through PosCoordinator while
//     the stand-in answers, then adds items, sends them to the kitchen and settles with the
//     reachability probe failing (the test sees to that), so every change is only queued. Prints
//     "settled <settlement id>" once the settlement is queued, then waits to be killed.

#include "../../offline/offline_test_support.h"
#include "application/cart_flow_handler.h"
#include "application/order_flow_handler.h"
#include "application/payment_flow_handler.h"
#include "application/pos_coordinator.h"
#include "application/table_flow_handler.h"
#include "application/table_order_flow_bundle.h"
#include "application/table_order_session.h"
#include "core/pos_api_client.h"
#include "core/pos_detached.h"
#include "data/pos_repositories.h"
#include "offline/pos_local_database.h"
#include "offline/pos_offline_context.h"
#include "platform/pos_secure_store.h"
#include "services/pos_api.h"
#include "support/memory_secure_store.h"
#include "support/temp_preferences.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QTimer>

#include <cstdio>

namespace {

// The flush matters because stdout is a pipe here and therefore buffered: the test waits for these
// lines, and a kill would lose whatever was still in the buffer.
void flowHelperSay(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// Cuts off the fraction instead of rounding, so 12000.75 becomes "12000".
QString flowHelperMoney(double amount)
{
    return QString::number(qint64(amount));
}

// Polls every 5 ms through the event loop, so the cart's own work can go on meanwhile. The bundle
// is taken by value and stays alive in the coroutine across each pause.
QCoro::Task<void> flowHelperWhileBusy(std::shared_ptr<TableOrderFlowBundle> bundle)
{
    while (bundle->cart()->isBusy()) {
        QCoro::Task<void> pause = QCoro::sleepFor(std::chrono::milliseconds(5));
        co_await std::move(pause);
    }
}

// Leaves only by an exception, as the success path ends in an endless wait. The arguments are
// copies because the coroutine goes on after its caller's expressions have ended.
QCoro::Task<int> flowHelperRun(QString path, QString origin, QString login, qint64 tableId)
{
    std::shared_ptr<PosOfflineContext> local = PosOfflineContext::overFile(path);
    // The database is opened and awaited first, so a file that cannot be opened ends the run
    // before any sign-in.
    QCoro::Task<void> open = local->db.database();
    co_await std::move(open);
    // Set before the context is handed to the facade, so the calls made through the facade find
    // this probe in place.
    local->makeProbe = [origin] { return loopbackProbe(origin + QStringLiteral("/generate_204")); };
    PosApi::Options options;
    options.offline = local;
    const std::shared_ptr<PosApi> api = PosApi::create(PosApiClient::create(origin), options);
    QCoro::Task<PosLoginResponse> signIn = api->login(QStringLiteral("flow-helper"), login,
                                                      qEnvironmentVariable("POS_CRASH_PASSWORD"), std::nullopt, std::nullopt);
    co_await std::move(signIn);

    PosCoordinator coordinator(PosRepositoriesFactory::load(api));
    const QString key = QString::number(tableId);
    std::shared_ptr<TableOrderFlowBundle> bundle = coordinator.tableFlow(true, flowHelperMoney, tableId, key);
    // The text contains "error", which the test looks for in the output, so a dropped addition
    // fails the run.
    bundle->cart()->setAddSyncErrorCallback([](std::exception_ptr) { flowHelperSay(QStringLiteral("error an addition was dropped")); });
    QCoro::Task<TableOrderBootstrapData> start = bundle->table()->bootstrap();
    co_await std::move(start);
    // The optional itself is passed on to the additions; the 0 is only for the printed line when
    // there is no order id.
    const std::optional<qint64> orderId = bundle->session()->orderId();
    flowHelperSay(QStringLiteral("opened %1").arg(orderId.value_or(0)));

    // Three taps, the last two merged behind the first.
    const QList<Json> kebab{Json{{"item_id", 101}, {"qty", 1}}};
    const QList<OptimisticAddLineDisplay> kebabShown{{QStringLiteral("Lamb kebab"), 12000}};
    bundle->cart()->addItemsFast(kebab, kebabShown, orderId);
    bundle->cart()->addItemsFast(kebab, kebabShown, orderId);
    const QList<Json> cola{Json{{"item_id", 303}, {"qty", 2}}};
    bundle->cart()->addItemsFast(cola, {{QStringLiteral("Cola"), 1000}}, orderId);
    // The kitchen step must wait until the cart is idle, or it could be queued ahead of an
    // addition. The test expects two addition requests, one kebab and then one kebab with two
    // colas, followed by the dispatch and the settlement.
    QCoro::Task<void> drained = flowHelperWhileBusy(bundle);
    co_await std::move(drained);
    flowHelperSay(QStringLiteral("added"));

    // The two halves are called in this order, and only the second is awaited.
    bundle->order()->beginKitchenDispatch();
    QCoro::Task<OrderFlowHandler::KitchenDispatchResult> dispatch = bundle->order()->completeKitchenDispatch();
    co_await std::move(dispatch);
    flowHelperSay(QStringLiteral("dispatched"));

    bundle->updateSettlementInProgress(true);
    bundle->payment()->beginSettlement();
    // Read after beginSettlement(), since the dereference needs an id in the session, and copied
    // before settling so that the printed id belongs to this settlement.
    const QString settlementId = *bundle->session()->settlementId;
    const double total = bundle->session()->orderState.total();
    const TableSettlementInputView cash = bundle->payment()->builders().iqdCash(QStringLiteral("IQD"), 0, total);
    QCoro::Task<PosTableOrderEntity> settle =
        bundle->payment()->executeSettle(QString(), QStringLiteral("ar"), cash, key);
    co_await std::move(settle);
    flowHelperSay(QStringLiteral("settled %1").arg(settlementId));
    // Killed here.
    for (;;) {
        // Returning here would end the process normally, while the test requires a crash exit.
        QCoro::Task<void> pause = QCoro::sleepFor(std::chrono::seconds(60));
        co_await std::move(pause);
    }
}

QCoro::Task<void> flowHelperMain(QStringList args)
{
    // Stays 1 when the run throws, so a failure gives a non-zero exit code as well as the "error"
    // line that the test searches for.
    int code = 1;
    try {
        QCoro::Task<int> run = flowHelperRun(args.at(1), args.at(2), args.at(3), args.at(4).toLongLong());
        code = co_await std::move(run);
    } catch (const std::exception &e) {
        flowHelperSay(QStringLiteral("error %1").arg(QString::fromUtf8(e.what())));
    }
    QCoreApplication::exit(code);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Five counts the program name and the four arguments, so the at() calls in flowHelperMain()
    // stay in range.
    if (args.size() != 5) {
        std::fputs("usage: pos_table_flow_crash_helper <database> <origin> <login> <table>   (password in POS_CRASH_PASSWORD)\n",
                   stderr);
        return 64;
    }
    // Lives until main() returns, so it outlasts the event loop and the whole flow.
    TempPreferences prefs;
    PosSecureStore::setInstance(std::make_shared<MemorySecureStore>());
    PosApiClient::setUiLang(QStringLiteral("ar"));
    // Started from inside the event loop because QCoreApplication::exit() has no effect before
    // exec() runs; an early failure would otherwise leave the process hanging. Capturing args by
    // reference works since main() stays in exec() meanwhile.
    QTimer::singleShot(0, &app, [&] { posRunDetached(flowHelperMain(args), QStringLiteral("table flow helper")); });
    return app.exec();
}

// Opening a table: the table-order screen pushed onto a page stack until its ready face is painted,
// for a table with a 40-line order and the 1,500-item menu already cached, against a bare window
// of 100 plain labels shown after the same claim sent by a bare QNetworkAccessManager. Target: under
// 250 ms.
#include "bench_screen_env.h"
#include "bench_support.h"
#include "data/pos_repositories.h"
#include "offline_bench_rig.h"
#include "screens/table_order/table_order_screen.h"
#include "screens/table_order/table_order_screen_controller.h"
#include "standin/restaurant.h"
#include "standin/restaurant_routes.h"
#include "widgets/pos_page_stack.h"

#include <QApplication>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QVBoxLayout>

#include <memory>

namespace {

// Shared by the seeding in main, the screen's inputs and the bare claim's URL, so both benchmarks
// open the same table.
constexpr qint64 kBenchTable = 3;

void benchTableOrderFlush()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Lives in main, after the application object, and so is destroyed before it. The stack belongs to
// the window through its parent, so the raw pointer is good only until the window is reset.
struct BenchTableOrderRig
{
    OfflineBenchRig offline;
    standin::Restaurant restaurant;
    QString token;
    std::shared_ptr<const PosRepositories> bundle;
    std::unique_ptr<QWidget> window;
    PosPageStack *stack = nullptr;
};

BenchTableOrderRig *g_tableOrderBench = nullptr;

// Starts pushing at once, as a QCoro task runs up to its first suspension when called. The caller
// keeps the task in a local while it pumps events.
QCoro::Task<void> benchTableOrderPush(PosPageStack *stack, QWidget *page)
{
    co_await stack->push(page);
}

void BM_OpenTable(benchmark::State &state)
{
    BenchTableOrderRig &rig = *g_tableOrderBench;
    for (auto _ : state) {
        TableOrderScreen::Inputs inputs;
        inputs.repositories = rig.bundle;
        inputs.tableId = kBenchTable;
        inputs.tableLabel = QString::number(kBenchTable);
        inputs.permissions = PosPermissions({}, PosPermissions::ownerRole, QStringLiteral("Bench"));
        auto *screen = new TableOrderScreen(inputs);
        QCoro::Task<void> pushed = benchTableOrderPush(rig.stack, screen);
        // The claim's answer reaches this thread through its event loop, so the wait has to pump
        // events; a blocking wait would never see loading end.
        while (screen->controller()->loading())
            QCoreApplication::processEvents();
        benchTableOrderFlush();
        if (screen->face() != QLatin1String("ready"))
            state.SkipWithError("the table did not open");
        // Closing is not part of opening a table, so the delete and the events it causes run off
        // the clock, and the next push starts from a settled stack.
        state.PauseTiming();
        delete screen;
        benchTableOrderFlush();
        state.ResumeTiming();
    }
}

void BM_BareClaimAndLabels(benchmark::State &state)
{
    BenchTableOrderRig &rig = *g_tableOrderBench;
    QNetworkAccessManager network;
    // Built once, before the loop, with the owner's token from main: an iteration then pays for
    // the round trip, the labels and their paint, not for preparing the request.
    QNetworkRequest request(QUrl(rig.offline.server.origin()
                                 + QStringLiteral("/api/v1/pos/tables/%1/claim").arg(kBenchTable)));
    request.setRawHeader("Authorization", "Bearer " + rig.token.toUtf8());
    request.setRawHeader("Accept", "application/json");
    for (auto _ : state) {
        QNetworkReply *reply = network.get(request);
        while (!reply->isFinished())
            QCoreApplication::processEvents();
        const QByteArray body = reply->readAll();
        reply->deleteLater();
        auto *page = new QWidget(rig.window.get());
        auto *column = new QVBoxLayout(page);
        for (int i = 0; i < 100; ++i)
            column->addWidget(new QLabel(QStringLiteral("Line %1").arg(i)));
        // The page is a child of the window but not in its layout, so it is sized by hand to cover
        // the stack.
        page->setGeometry(rig.window->rect());
        page->show();
        benchTableOrderFlush();
        if (body.isEmpty())
            state.SkipWithError("the claim had no answer");
        state.PauseTiming();
        delete page;
        benchTableOrderFlush();
        state.ResumeTiming();
    }
}

// Five repetitions, reported as aggregates only; the ratio printed at the end divides the two
// means.
BENCHMARK(BM_OpenTable)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareClaimAndLabels)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Takes out the idle wait Qt puts before an update request, which would otherwise be added to
    // each measured paint. Like the platform name, it must be set before QApplication is built.
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    QApplication app(argc, argv);
    BenchScreenEnvironment environment(app);

    BenchTableOrderRig rig;
    g_tableOrderBench = &rig;
    // Seeded before the menu is fetched below, so the cached catalogue is the large one.
    rig.restaurant.seedLargeMenu(60, 1500);
    rig.restaurant.seedTableOrder(kBenchTable, 40);
    standin::installRestaurantRoutes(rig.offline.server, rig.restaurant);
    if (!rig.offline.ready())
        return 1;
    rig.token = benchSignInOwner(rig.offline);
    rig.bundle = benchRepositories(rig.offline);
    // The menu cached, as after the first table of the shift.
    QCoro::waitFor(rig.bundle->cachedQueries.getMenuCatalog());
    rig.window = std::make_unique<QWidget>();
    rig.window->resize(1366, 768);
    auto *column = new QVBoxLayout(rig.window.get());
    column->setContentsMargins(0, 0, 0, 0);
    rig.stack = new PosPageStack(rig.window.get());
    column->addWidget(rig.stack);
    // A blank page at the bottom, so that each measured push covers an existing page.
    rig.stack->replace(new QWidget);
    rig.window->show();
    benchTableOrderFlush();
    const int result = runBenchmarksWithRatios(argc, argv, {{"BM_OpenTable", "BM_BareClaimAndLabels"}});
    // The window goes while the application, the environment and the repositories still exist, and
    // the flush handles what its closing leaves queued.
    rig.window.reset();
    benchTableOrderFlush();
    return result;
}

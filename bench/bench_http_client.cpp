// 1,000 GETs through PosApiClient against 1,000 GETs through a bare QNetworkAccessManager, both to
// the stand-in server over loopback. Target: the client costs at most 1.2 times the bare loop.
#include "bench_support.h"
#include "core/pos_api_client.h"
#include "standin/standin_server.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace {

// GETs in one iteration, so the printed time is for a thousand: 500 ms means 0.5 ms a request.
constexpr int kRequests = 1000;
standin::Server *g_server = nullptr;

// Sends the requests strictly one after the other. The client is taken by value so that the
// coroutine keeps it alive across its suspensions.
QCoro::Task<void> clientLoop(std::shared_ptr<PosApiClient> client)
{
    for (int i = 0; i < kRequests; ++i)
        co_await client->get(QStringLiteral("/api/v1/bench/ping"));
}

QCoro::Task<void> bareLoop(QNetworkAccessManager *nam, QString origin)
{
    for (int i = 0; i < kRequests; ++i) {
        QNetworkRequest req(QUrl(origin + QStringLiteral("/api/v1/bench/ping?lang=ar")));
        req.setRawHeader("Accept", "application/json");
        // The manager leaves deleting a reply to its caller, so each one is released at the end of
        // its pass.
        std::unique_ptr<QNetworkReply> reply(nam->get(req));
        co_await qCoro(reply.get()).waitForFinished();
        // The body is parsed as well, so the bare loop also ends with a JSON value and not just
        // raw bytes.
        const auto body = nlohmann::ordered_json::parse(reply->readAll().toStdString());
        benchmark::DoNotOptimize(body);
    }
}

void BM_PosApiClientGets(benchmark::State &state)
{
    auto client = PosApiClient::create(g_server->origin());
    for (auto _ : state)
        QCoro::waitFor(clientLoop(client));
    // Drops the requests the server has recorded, so they do not pile up into the next run.
    g_server->clearRequests();
}

void BM_BareNetworkGets(benchmark::State &state)
{
    QNetworkAccessManager nam;
    for (auto _ : state)
        QCoro::waitFor(bareLoop(&nam, g_server->origin()));
    g_server->clearRequests();
}

// Five iterations repeated three times make 15,000 requests on each side.
BENCHMARK(BM_PosApiClientGets)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);
BENCHMARK(BM_BareNetworkGets)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    standin::Server server;
    server.route(QStringLiteral("GET"), QStringLiteral("/api/v1/bench/ping"),
                 [](const standin::Request &) { return standin::Response::json({{"ok", true}, {"n", 1}}); });
    if (!server.listen())
        return 1;
    // Set only once the server listens, because the benchmarks take its origin from here.
    g_server = &server;
    return runBenchmarksWithRatios(argc, argv, {{"BM_PosApiClientGets", "BM_BareNetworkGets"}});
}

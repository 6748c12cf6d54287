#include "offline_bench_rig.h"

#include "offline/pos_sync_events.h"

namespace {

Json orderAnswer()
{
    Json lines = Json::array();
    for (int i = 1; i <= 8; ++i)
        lines.push_back(Json{{"id", i}, {"item_id", 100 + i}, {"qty", 1.0}, {"name", "Item"}, {"unit_price", 1000}, {"line_total", 1000}});
    return Json{{"order", Json{{"id", 12}, {"table_id", 3}, {"status", "open"}, {"items", lines}, {"guest_count", 2}}}};
}

} // namespace

OfflineBenchRig::OfflineBenchRig()
    : prefs(dir.filePath(QStringLiteral("velmora_pos.ini")))
    , db(dir.filePath(PosLocalDatabase::fileName))
    , store(db, PosSyncEvents::instance())
    , reconciler(db, store, PosSyncEvents::instance())
{
    db.setPreferences(&prefs);
    server.route(QStringLiteral("GET"), QStringLiteral("/generate_204"), [](const standin::Request &) { return standin::Response::empty(204); });
    const QByteArray answer = QByteArray::fromStdString(orderAnswer().dump());
    server.route(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/tables/{table}/items"), [answer](const standin::Request &) {
        return standin::Response::raw(200, answer, "application/json");
    });
    m_listening = server.listen();
    ConnectivityProbe::Options probeOptions;
    probeOptions.endpoints = {QUrl(server.origin() + QStringLiteral("/generate_204"))};
    probe = std::make_shared<ConnectivityProbe>(probeOptions);
    client = PosApiClient::create(server.origin());
}

OfflineBenchRig::~OfflineBenchRig()
{
    db.shutdown();
}

PosTransactionEngine::Options OfflineBenchRig::engineOptions()
{
    PosTransactionEngine::Options o;
    o.db = &db;
    o.store = &store;
    o.reconciler = &reconciler;
    o.syncState = &syncState;
    o.inflight = &inflight;
    o.probe = probe;
    return o;
}

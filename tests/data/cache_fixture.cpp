/*
 * Builds caches for tests over the fixture's repositories, a clock the test sets and the
 * process-wide disk store, and lets a test plant or inspect copies without going through a cache.
 * Planted objects pass through the store's own encoding, so a cache reads them like copies it
 * wrote itself. Live floor-plan patches outlast a fixture, so they are cleared both when it is
 * built and when it goes.
 */
#include "cache_fixture.h"

#include "core/pos_api_client.h"
#include "data/cache/pos_floor_plan_live_sync.h"
#include "domain/services/pos_cache_domain_hash.h"
#include "support/async_test.h"

#include <QFile>
#include <QTemporaryDir>

// Members are initialised in the order the class declares them: the store has to stay declared
// before m_cacheFile, whose path comes from it.
CacheFixture::CacheFixture()
    : useCases(std::make_shared<const PosUseCases>(
          PosUseCases::fromRepositories(authRepo, kitchenRepo, ordersRepo, reportsRepo, settingsRepo, tablesRepo)))
    , store(PosCacheDiskStore::instance())
    , m_cacheFile(std::make_unique<PosPreferences>(store->filePath()))
{
    // Process-wide state that one case would otherwise hand to the next.
    PosCacheDomainHash::resetAll();
    PosFloorPlanLiveSync &live = PosFloorPlanLiveSync::instance();
    for (const auto &[tableId, patch] : live.patches())
        live.clearPatch(tableId);
}

CacheFixture::~CacheFixture()
{
    PosFloorPlanLiveSync &live = PosFloorPlanLiveSync::instance();
    for (const auto &[tableId, patch] : live.patches())
        live.clearPatch(tableId);
    // Copy writes still queued end before the folder goes.
    runTask(store->remove(QStringList()));
}

PosGlobalCache::Options CacheFixture::cacheOptions()
{
    PosGlobalCache::Options o;
    // Reads nowMs anew at each call, so a test moves time by assigning it. The lambda holds the
    // fixture's address, so no cache may ask the time after the fixture has gone.
    o.clock = [this] { return nowMs; };
    o.store = store;
    return o;
}

std::shared_ptr<PosGlobalCache> CacheFixture::newCache()
{
    return PosGlobalCache::create(useCases, cacheOptions());
}

int CacheFixture::gets(const QString &path) const
{
    return int(server.requestsTo(QStringLiteral("GET"), path).size());
}

void CacheFixture::takeServerDown()
{
    server.setFaultForAll(standin::Response::reset());
}

void CacheFixture::plantCopy(const QString &key, const Json &object, std::optional<qint64> timeMs)
{
    m_cacheFile->setString(key, QString::fromLatin1(PosCacheDiskStore::encode(object)));
    // Without a time the time key is removed too, so one planted earlier under the same key cannot
    // pair with the new value.
    if (timeMs)
        m_cacheFile->setInt(key + PosCacheDiskStore::timestampSuffix, *timeMs);
    else
        m_cacheFile->remove(key + PosCacheDiskStore::timestampSuffix);
}

void CacheFixture::plantText(const QString &key, const QString &text)
{
    m_cacheFile->setString(key, text);
}

std::optional<Json> CacheFixture::storedCopy(const QString &key)
{
    const std::optional<QString> text = m_cacheFile->getString(key);
    if (!text)
        return std::nullopt;
    return PosCacheDiskStore::decode(text->toLatin1());
}

std::optional<Json> CacheFixture::copyOnDisk(const QString &key)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("copy.ini"));
    // QFile::copy does not overwrite, hence the fresh folder for each call. It also fails when the
    // store's file does not exist, and the answer is then none.
    if (!QFile::copy(store->filePath(), path))
        return std::nullopt;
    const std::optional<QString> text = PosPreferences(path).getString(key);
    if (!text)
        return std::nullopt;
    return PosCacheDiskStore::decode(text->toLatin1());
}

bool CacheFixture::hasKey(const QString &key)
{
    return m_cacheFile->contains(key);
}

Json CacheFixture::markedMenu(const QString &marker)
{
    Json item{{"id", 9001}, {"category_id", 1}, {"name", marker.toStdString()}, {"price", 1000.0}};
    Json category{{"id", 1}, {"name", "copy"}};
    // The lists stand twice, beside the snapshot and inside it, while the marker is only in the
    // snapshot, where menuMarker looks for it.
    return Json{{"categories", Json::array({category})},
                {"items", Json::array({item})},
                {"snapshot", Json{{"categories", Json::array({category})},
                                  {"items", Json::array({item})},
                                  {"currency_symbol", "د.ع"},
                                  {"marker", marker.toStdString()}}}};
}

QString CacheFixture::menuMarker(const PosMenuCatalogEntity &menu)
{
    return menu.snapshot().reader().string("marker", QStringLiteral("server"));
}

ScopedUiLang::ScopedUiLang(const QString &code)
    : m_previous(PosApiClient::uiLang())
{
    PosApiClient::setUiLang(code);
}

ScopedUiLang::~ScopedUiLang()
{
    PosApiClient::setUiLang(m_previous);
}

#include "data/cache/pos_global_cache.h"

#include "core/pos_api_client.h"
#include "core/pos_detached.h"
#include "core/pos_json_reader.h"
#include "data/cache/pos_cache_entity_codec.h"
#include "data/cache/pos_floor_plan_live_sync.h"
#include "domain/services/pos_cache_domain_hash.h"
#include "util/pos_outage_rules.h"
#include "util/pos_shared_reads.h"

#include <QCoroTimer>
#include <QDateTime>
#include <QDebug>

#include <algorithm>
#include <chrono>
#include <exception>

namespace {

const QString kCacheRefreshLogPrefix = QStringLiteral("PosGlobalCache: menu refresh failed: ");
const QString kCacheCopyLogPrefix = QStringLiteral("PosGlobalCache: floor plan copy failed: ");

bool cacheCopyIsFresh(const std::optional<qint64> &takenAt, qint64 now, qint64 maxAgeMs)
{
    return takenAt && now - *takenAt < maxAgeMs;
}

// The fetch got no answer at all: the server cannot be reached (no connection, a broken exchange,
// a time-out), as opposed to a server that answered with a refusal.
bool cacheServerUnreachable(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return PosOutageRules::forErrorView(e) != PosOutageRules::Outage::none;
    } catch (...) {
        return false;
    }
}

// The patch value under the key, 0 when it is missing.
Json cachePatchNumber(const Json &patch, const char *key)
{
    const auto it = patch.find(key);
    if (it == patch.end() || it->is_null())
        return 0;
    return *it;
}

// Sets the key; false when it already held that very value (an integer and a real of the same
// value count as different, as their texts do).
bool cacheSetKey(Json &table, const char *key, Json value)
{
    const auto it = table.find(key);
    if (it != table.end() && it->type() == value.type() && *it == value)
        return false;
    table[key] = std::move(value);
    return true;
}

// Writes the patch into one table object; false when it changed nothing.
bool cachePatchTable(Json &table, const Json &patch)
{
    bool changed = cacheSetKey(table, "is_open", PosJson::isTrue(patch.value("is_open", Json())));
    changed = cacheSetKey(table, "total", cachePatchNumber(patch, "total")) || changed;
    changed = cacheSetKey(table, "items_count", cachePatchNumber(patch, "items_count")) || changed;
    changed = cacheSetKey(table, "unprinted_count", cachePatchNumber(patch, "unprinted_count")) || changed;
    if (patch.contains("awaiting_accept"))
        changed = cacheSetKey(table, "awaiting_accept", PosJson::isTrue(patch["awaiting_accept"])) || changed;
    return changed;
}

} // namespace

// A held value is returned as an explicit copy (`co_return T(*m_x)`): QCoro's task takes a non-const
// lvalue by forwarding reference and moves from it, which would empty the cache.

const QStringList &PosGlobalCache::menuLanguages()
{
    static const QStringList languages{QStringLiteral("ar"), QStringLiteral("ku"), QStringLiteral("fa"),
                                       QStringLiteral("en"), QStringLiteral("tr")};
    return languages;
}

QString PosGlobalCache::menuLanguage()
{
    const QString code = PosApiClient::uiLang().trimmed().toLower();
    return menuLanguages().contains(code) ? code : QStringLiteral("ar");
}

std::shared_ptr<PosGlobalCache> PosGlobalCache::create(std::shared_ptr<const PosUseCases> useCases, Options options)
{
    return std::shared_ptr<PosGlobalCache>(new PosGlobalCache(std::move(useCases), std::move(options)));
}

PosGlobalCache::PosGlobalCache(std::shared_ptr<const PosUseCases> useCases, Options options)
    : m_useCases(std::move(useCases))
    , m_store(options.store ? std::move(options.store) : PosCacheDiskStore::instance())
    , m_clock(options.clock ? std::move(options.clock) : Clock([] { return QDateTime::currentMSecsSinceEpoch(); }))
    , m_invalidator(*this)
{
    for (auto &generation : m_generations)
        generation = std::make_shared<std::atomic<quint64>>(0);
}

PosGlobalCache::~PosGlobalCache() = default;

// ---- warm-up ----------------------------------------------------------------------------------

QCoro::Task<void> PosGlobalCache::warmFromDisk()
{
    if (m_warmed)
        co_return;
    // Set before any reading: a second caller returns at once instead of waiting.
    m_warmed = true;
    co_await warmUp(weak_from_this());
}

QCoro::Task<void> PosGlobalCache::warmUp(std::weak_ptr<PosGlobalCache> weak)
{
    std::shared_ptr<PosGlobalCache> self = weak.lock();
    if (!self)
        co_return;
    const std::shared_ptr<PosCacheDiskStore> store = self->m_store;
    std::array<quint64, DomainCount> started{};
    for (int d = 0; d < DomainCount; ++d)
        started[d] = self->generation(Domain(d));
    // A domain takes its copy only when no clear came meanwhile and nothing fresher was fetched.
    const auto mayTake = [&](Domain d) { return self && self->generation(d) == started[d]; };
    self.reset();

    auto settings = co_await store->read<PosSettingsEntity>(settingsKey, &PosCacheEntityCodec::settingsFromJson);
    self = weak.lock();
    if (mayTake(SettingsDomain) && settings && !self->m_settings)
        self->m_settings = std::move(*settings);
    self.reset();

    auto plan = co_await store->read<PosFloorPlanEntity>(floorPlanKey, &PosCacheEntityCodec::floorPlanFromJson);
    const std::optional<qint64> planAt = plan ? co_await store->readTimestamp(floorPlanKey) : std::nullopt;
    self = weak.lock();
    if (mayTake(FloorPlanDomain) && plan && planAt && !self->m_floorPlan
        && cacheCopyIsFresh(planAt, self->now(), floorPlanMaxAgeMs))
        self->holdFloorPlan(plan->snapshot(), *planAt);
    // Held alone from here on.
    plan.reset();
    self.reset();

    auto config = co_await store->read<JsonSnapshot>(printConfigKey, &PosCacheEntityCodec::printConfigFromJson);
    const std::optional<qint64> configAt = config ? co_await store->readTimestamp(printConfigKey) : std::nullopt;
    self = weak.lock();
    if (mayTake(PrintConfigDomain) && config && configAt && !self->m_printConfig
        && cacheCopyIsFresh(configAt, self->now(), printConfigMaxAgeMs)) {
        self->m_printConfig = std::move(*config);
        self->m_printConfigAt = configAt;
    }
    self.reset();

    auto meta = co_await store->read<PosDebtAccountsEntity>(debtAccountsMetaKey,
                                                            &PosCacheEntityCodec::debtAccountsMetaFromJson);
    const std::optional<qint64> metaAt = meta ? co_await store->readTimestamp(debtAccountsMetaKey) : std::nullopt;
    self = weak.lock();
    if (mayTake(DebtMetaDomain) && meta && metaAt && !self->m_debtMeta
        && cacheCopyIsFresh(metaAt, self->now(), debtAccountsMetaMaxAgeMs)) {
        self->m_debtMeta = std::move(*meta);
        self->m_debtMetaAt = metaAt;
        self->m_debtMetaDirty = false;
        self->m_debtMetaLanguage = menuLanguage();
    }
}

// ---- menu -------------------------------------------------------------------------------------

QCoro::Task<PosMenuCatalogEntity> PosGlobalCache::getMenuCatalog(bool force)
{
    const auto self = shared_from_this();
    const QString language = menuLanguage();
    co_await warmFromDisk();

    // One language at a time: another one's menu goes, fresh or not.
    if (m_menu && m_menuLanguage != language) {
        m_menu.reset();
        m_menuLanguage.clear();
        m_menuFresh = false;
        force = true;
    }

    if (!force) {
        if (m_menu && m_menuFresh)
            co_return PosMenuCatalogEntity(*m_menu);
        if (!m_menu)
            co_await loadMenuFromDisk(language);
        if (m_menu && m_menuLanguage == language) {
            // A copy from disk: shown at once, refreshed behind it.
            if (!m_menuFresh)
                posRunDetached(refreshMenuBehind(weak_from_this(), language), kCacheRefreshLogPrefix);
            co_return PosMenuCatalogEntity(*m_menu);
        }
    }

    std::optional<PosMenuCatalogEntity> fetched;
    std::exception_ptr failure;
    // Built before the try: GCC 12 destroys temporaries of an awaited call inside a try twice.
    QCoro::Task<PosMenuCatalogEntity> fetch = fetchMenu(weak_from_this(), language);
    try {
        fetched = co_await std::move(fetch);
    } catch (...) {
        failure = std::current_exception();
    }
    if (fetched)
        co_return *std::move(fetched);
    co_await loadMenuFromDisk(language);
    if (m_menu && m_menuLanguage == language)
        co_return PosMenuCatalogEntity(*m_menu);
    std::rethrow_exception(failure);
}

QCoro::Task<PosMenuCatalogEntity> PosGlobalCache::fetchMenu(std::weak_ptr<PosGlobalCache> weak, QString language)
{
    std::shared_ptr<PosGlobalCache> self = weak.lock();
    if (!self)
        throw std::logic_error("menu fetch without its cache");
    const auto useCases = self->m_useCases;
    const auto store = self->m_store;
    const quint64 started = self->generation(MenuDomain);
    const qint64 takenAt = self->now();
    self.reset();

    PosMenuCatalogEntity menu = co_await useCases->queries.getMenuCatalog.execute(language);

    self = weak.lock();
    if (!self || self->generation(MenuDomain) != started)
        co_return menu;
    self->m_menu = menu;
    self->m_menuLanguage = language;
    self->m_menuFresh = true;
    const PosCacheWriteGuard guard = self->writeGuard(MenuDomain, started);
    self.reset();
    // The menu just fetched is returned even when its copy cannot be written.
    PosCacheDiskStore::Encoder encode = [menu] { return JsonSnapshot(PosCacheEntityCodec::menuToJson(menu)); };
    QCoro::Task<void> write = writeCopyLogged(store, menuKeyFor(language), std::move(encode), takenAt, guard);
    co_await std::move(write);
    co_return menu;
}

QCoro::Task<void> PosGlobalCache::refreshMenuBehind(std::weak_ptr<PosGlobalCache> weak, QString language)
{
    co_await fetchMenu(std::move(weak), std::move(language));
}

QCoro::Task<bool> PosGlobalCache::loadMenuFromDisk(QString language)
{
    const auto self = shared_from_this();
    const quint64 started = generation(MenuDomain);
    std::optional<PosMenuCatalogEntity> copy =
        co_await m_store->read<PosMenuCatalogEntity>(menuKeyFor(language), &PosCacheEntityCodec::menuFromJson);
    if (!copy && language == QLatin1String("ar"))
        copy = co_await m_store->read<PosMenuCatalogEntity>(menuKey, &PosCacheEntityCodec::menuFromJson);
    if (!copy || generation(MenuDomain) != started)
        co_return false;
    // A menu of this language fetched meanwhile is newer than any copy.
    if (!(m_menu && m_menuLanguage == language)) {
        m_menu = std::move(*copy);
        m_menuLanguage = language;
        m_menuFresh = false;
    }
    co_return true;
}

// ---- settings, floor plan, print configuration -------------------------------------------------

QCoro::Task<void> PosGlobalCache::writeCopyLogged(std::shared_ptr<PosCacheDiskStore> store, QString key,
                                                  PosCacheDiskStore::Encoder encode, qint64 timeMs,
                                                  PosCacheWriteGuard guard, QString logPrefix)
{
    try {
        // The coroutine's own named parameters, not temporaries: GCC 12 destroys temporaries of a
        // co_await inside a try twice.
        co_await store->writeCopy(std::move(key), std::move(encode), timeMs, std::move(guard));
    } catch (const std::exception &e) {
        qWarning().noquote() << logPrefix + QString::fromUtf8(e.what());
    }
}

template<class T>
QCoro::Task<std::optional<PosGlobalCache::DiskCopy<T>>> PosGlobalCache::readCopyAnyAge(QString key, T (*decode)(Json))
{
    const auto self = shared_from_this();
    std::optional<T> value = co_await m_store->read<T>(key, decode);
    if (!value)
        co_return std::nullopt;
    const std::optional<qint64> timeMs = co_await m_store->readTimestamp(key);
    co_return DiskCopy<T>{std::move(*value), timeMs};
}

QCoro::Task<PosSettingsEntity> PosGlobalCache::getPosSettings(bool force)
{
    const auto self = shared_from_this();
    co_await warmFromDisk();
    if (!force && m_settings)
        co_return PosSettingsEntity(*m_settings);

    const quint64 started = generation(SettingsDomain);
    const qint64 takenAt = now();
    std::optional<PosSettingsEntity> fetched;
    std::exception_ptr failure;
    try {
        fetched = co_await m_useCases->queries.getPosSettings.execute();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (m_settings)
            co_return PosSettingsEntity(*m_settings);
        std::rethrow_exception(failure);
    }
    if (generation(SettingsDomain) != started)
        co_return *fetched;
    m_settings = *fetched;
    const JsonSnapshot snapshot = fetched->snapshot();
    PosCacheDiskStore::Encoder encode = [snapshot] { return snapshot; };
    co_await writeCopyLogged(m_store, settingsKey, std::move(encode), takenAt, writeGuard(SettingsDomain, started));
    co_return *fetched;
}

QCoro::Task<PosFloorPlanEntity> PosGlobalCache::getFloorPlan(bool force)
{
    const auto self = shared_from_this();
    co_await warmFromDisk();
    if (!force && m_floorPlan && cacheCopyIsFresh(m_floorPlanAt, now(), floorPlanMaxAgeMs))
        co_return PosFloorPlanEntity(*m_floorPlan);
    // Both sections' pages (and the cashier's) read the plan again at every table a sync announces:
    // one fetch on its way serves them all, unless the plan was cleared meanwhile.
    PosSharedReads<PosFloorPlanEntity>::Read fetch = [self] { return self->fetchFloorPlan(); };
    QCoro::Task<PosFloorPlanEntity> shared = m_floorPlanReads.run(QString::number(generation(FloorPlanDomain)), std::move(fetch));
    co_return co_await std::move(shared);
}

bool PosGlobalCache::floorPlanOnItsWay() const
{
    return m_floorPlanReads.isOnItsWay(QString::number(generation(FloorPlanDomain)));
}

QCoro::Task<PosFloorPlanEntity> PosGlobalCache::fetchFloorPlan()
{
    const auto self = shared_from_this();
    const qint64 takenAt = now();
    const quint64 started = generation(FloorPlanDomain);
    std::optional<PosFloorPlanEntity> fetched;
    std::exception_ptr failure;
    try {
        fetched = co_await m_useCases->queries.getFloorPlan.execute(true);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Nothing held and the server out of reach: the newest copy on disk, however old.
        if (!m_floorPlan && cacheServerUnreachable(failure)) {
            auto copy = co_await readCopyAnyAge<PosFloorPlanEntity>(floorPlanKey, &PosCacheEntityCodec::floorPlanFromJson);
            if (copy && !m_floorPlan && generation(FloorPlanDomain) == started) {
                holdFloorPlan(copy->value.snapshot(), copy->timeMs);
            }
        }
        if (m_floorPlan)
            co_return PosFloorPlanEntity(*m_floorPlan);
        std::rethrow_exception(failure);
    }
    if (generation(FloorPlanDomain) != started)
        co_return *fetched;

    // Held alone, so that the live patches below change it in place.
    holdFloorPlan(fetched->snapshot(), takenAt);
    fetched.reset();
    // This terminal's own table changes win over what the server has processed so far.
    m_takingLivePatches = true;
    PosFloorPlanLiveSync::instance().applyPatchesToCache(*this);
    m_takingLivePatches = false;

    const PosFloorPlanEntity held(*m_floorPlan);
    const JsonSnapshot snapshot = held.snapshot();
    // This copy is the newest: an older one waiting to be written is dropped.
    m_floorPlanCopyWaiting.reset();
    PosCacheDiskStore::Encoder encode = [snapshot] { return snapshot; };
    co_await writeCopyLogged(m_store, floorPlanKey, std::move(encode), m_floorPlanAt.value_or(takenAt),
                             writeGuard(FloorPlanDomain, started));
    if (generation(FloorPlanDomain) == started)
        PosCacheDomainHash::markChanged(floorPlanHashDomain, snapshot.snapshot());
    co_return held;
}

QCoro::Task<JsonSnapshot> PosGlobalCache::getPrintConfig(bool force)
{
    const auto self = shared_from_this();
    co_await warmFromDisk();
    const qint64 takenAt = now();
    if (!force && m_printConfig && cacheCopyIsFresh(m_printConfigAt, takenAt, printConfigMaxAgeMs))
        co_return JsonSnapshot(*m_printConfig);

    const quint64 started = generation(PrintConfigDomain);
    std::optional<JsonSnapshot> fetched;
    std::exception_ptr failure;
    try {
        fetched = co_await m_useCases->queries.getPrintConfig.execute();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Nothing held and the server out of reach: the newest copy on disk, however old.
        if (!m_printConfig && cacheServerUnreachable(failure)) {
            auto copy = co_await readCopyAnyAge<JsonSnapshot>(printConfigKey, &PosCacheEntityCodec::printConfigFromJson);
            if (copy && !m_printConfig && generation(PrintConfigDomain) == started) {
                m_printConfig = std::move(copy->value);
                m_printConfigAt = copy->timeMs;
            }
        }
        if (m_printConfig)
            co_return JsonSnapshot(*m_printConfig);
        std::rethrow_exception(failure);
    }
    if (generation(PrintConfigDomain) != started)
        co_return *fetched;
    m_printConfig = *fetched;
    m_printConfigAt = takenAt;
    const JsonSnapshot snapshot = *fetched;
    PosCacheDiskStore::Encoder encode = [snapshot] { return snapshot; };
    co_await writeCopyLogged(m_store, printConfigKey, std::move(encode), takenAt, writeGuard(PrintConfigDomain, started));
    co_return *fetched;
}

// ---- debt accounts, shift snapshot -------------------------------------------------------------

QCoro::Task<PosDebtAccountsEntity> PosGlobalCache::getDebtAccountsMeta()
{
    const auto self = shared_from_this();
    co_await warmFromDisk();
    const qint64 takenAt = now();
    const QString language = menuLanguage();
    if (m_debtMeta && !m_debtMetaDirty && m_debtMetaLanguage == language
        && cacheCopyIsFresh(m_debtMetaAt, takenAt, debtAccountsMetaMaxAgeMs))
        co_return PosDebtAccountsEntity(*m_debtMeta);

    const quint64 started = generation(DebtMetaDomain);
    PosDebtAccountsEntity meta = co_await m_useCases->queries.getDebtAccountsMeta.execute();
    if (generation(DebtMetaDomain) != started)
        co_return meta;
    m_debtMeta = meta;
    m_debtMetaDirty = false;
    m_debtMetaAt = takenAt;
    m_debtMetaLanguage = language;
    // Here a copy that cannot be written reaches the caller.
    PosCacheDiskStore::Encoder encode = [meta] {
        return JsonSnapshot(PosCacheEntityCodec::debtAccountsMetaToJson(meta));
    };
    co_await m_store->writeCopy(debtAccountsMetaKey, std::move(encode), takenAt, writeGuard(DebtMetaDomain, started));
    co_return meta;
}

QCoro::Task<QList<PosDebtAccountEntity>> PosGlobalCache::getDebtAccounts()
{
    const auto self = shared_from_this();
    const QString language = menuLanguage();
    if (m_debtAccounts && m_debtAccountsLanguage == language)
        co_return QList<PosDebtAccountEntity>(*m_debtAccounts);
    const quint64 started = generation(DebtListDomain);
    QList<PosDebtAccountEntity> accounts = co_await m_useCases->queries.getDebtAccounts.execute();
    if (generation(DebtListDomain) == started) {
        m_debtAccounts = accounts;
        m_debtAccountsLanguage = language;
    }
    co_return accounts;
}

QCoro::Task<PosReportEntity> PosGlobalCache::getShiftTablesSnapshot()
{
    const auto self = shared_from_this();
    const qint64 takenAt = now();
    if (m_shiftSnapshot && cacheCopyIsFresh(m_shiftSnapshotAt, takenAt, shiftSnapshotMaxAgeMs))
        co_return PosReportEntity(*m_shiftSnapshot);
    const quint64 started = generation(ShiftDomain);
    PosReportEntity snapshot = co_await m_useCases->queries.getShiftTablesSnapshot.execute();
    if (generation(ShiftDomain) == started) {
        m_shiftSnapshot = snapshot;
        m_shiftSnapshotAt = takenAt;
        PosCacheDomainHash::markChanged(shiftSnapshotHashDomain, snapshot.snapshot().snapshot());
    }
    co_return snapshot;
}

QCoro::Task<void> PosGlobalCache::prefetchSettlementContext(bool force)
{
    const auto self = shared_from_this();
    co_await warmFromDisk();
    if (!force && m_settings && m_printConfig) {
        // Both are known: the settlement goes on with them, and a copy past its age is fetched
        // again meanwhile. A server that does not answer keeps nobody waiting.
        posRunDetached(
            [](std::shared_ptr<PosGlobalCache> cache) -> QCoro::Task<void> { co_await cache->getPrintConfig(false); }(self),
            QStringLiteral("PosGlobalCache: "));
        co_return;
    }
    // Both run at once; the failure that came first is the one raised.
    auto firstFailure = std::make_shared<std::exception_ptr>();
    const auto settle = [firstFailure](auto task) -> QCoro::Task<void> {
        try {
            co_await std::move(task);
        } catch (...) {
            if (!*firstFailure)
                *firstFailure = std::current_exception();
        }
    };
    QCoro::Task<void> settings = settle(getPosSettings(force));
    QCoro::Task<void> config = settle(getPrintConfig(force));
    co_await std::move(settings);
    co_await std::move(config);
    if (*firstFailure)
        std::rethrow_exception(*firstFailure);
}

// ---- floor-plan patches ------------------------------------------------------------------------

void PosGlobalCache::holdFloorPlan(JsonSnapshot plan, std::optional<qint64> timeMs)
{
    m_floorPlan = std::move(plan);
    m_floorPlanAt = timeMs;
    m_floorTables.reset();
}

void PosGlobalCache::indexFloorTables()
{
    FloorTableIndex index;
    const Json &plan = m_floorPlan->snapshot();
    const auto floors = plan.find("floors");
    if (floors != plan.end() && floors->is_array()) {
        for (qsizetype f = 0; f < qsizetype(floors->size()); ++f) {
            const Json &floor = (*floors)[std::size_t(f)];
            if (!floor.is_object())
                continue;
            const auto tables = floor.find("tables");
            if (tables == floor.end() || !tables->is_array())
                continue;
            for (qsizetype t = 0; t < qsizetype(tables->size()); ++t) {
                const Json &table = (*tables)[std::size_t(t)];
                if (!table.is_object()) {
                    index.tidy = false;
                    continue;
                }
                const auto id = table.find("id");
                // The plan's reading of a table id: "5" is table 5 here too.
                const std::optional<qint64> whole =
                    id != table.end() ? PosJson::wholeNumberOrIntegerText(*id) : std::nullopt;
                if (whole)
                    index.places.insert(*whole, {f, t});
            }
        }
    }
    m_floorTables = std::move(index);
}

Json &PosGlobalCache::floorPlanForChange()
{
    const Json *before = &m_floorPlan->snapshot();
    Json &plan = m_floorPlan->detach();
    if (&plan != before)
        ++m_floorPlanPatchCopies;
    return plan;
}

bool PosGlobalCache::patchFloorTable(qint64 tableId, const Json &patch)
{
    if (!m_floorPlan)
        return false;
    if (!m_floorTables)
        indexFloorTables();
    if (!m_floorTables->places.contains(tableId))
        return false;

    Json &plan = floorPlanForChange();
    bool changed = false;
    if (!m_floorTables->tidy) {
        // A patched plan keeps only the tables that are objects, on every floor; once tidied, the
        // places are those of the tidy lists.
        for (Json &floor : plan["floors"]) {
            if (!floor.is_object() || !floor.contains("tables") || !floor["tables"].is_array())
                continue;
            Json &tables = floor["tables"];
            const auto end = std::remove_if(tables.begin(), tables.end(), [](const Json &t) { return !t.is_object(); });
            tables.erase(end, tables.end());
        }
        changed = true;
        indexFloorTables();
    }
    // Every table of that id, on any floor, in its place: the rest of the plan is not touched.
    Json &floors = plan["floors"];
    for (const auto &[floor, table] : m_floorTables->places.values(tableId))
        changed = cachePatchTable(floors[std::size_t(floor)]["tables"][std::size_t(table)], patch) || changed;
    if (!changed)
        return true;
    // The text recorded for the plan is that of the plan before this change.
    PosCacheDomainHash::reset(floorPlanHashDomain);
    m_floorPlanAt = now();
    if (!m_takingLivePatches)
        scheduleFloorPlanCopy();
    return true;
}

bool PosGlobalCache::commitFloorPlanSnapshot(Json snapshot)
{
    if (!PosCacheDomainHash::markChanged(floorPlanHashDomain, snapshot))
        return false;
    holdFloorPlan(JsonSnapshot(std::move(snapshot)), now());
    if (!m_takingLivePatches)
        scheduleFloorPlanCopy();
    return true;
}

void PosGlobalCache::scheduleFloorPlanCopy()
{
    // Latest wins: a copy still waiting is replaced, not queued behind. The plan itself is taken
    // when the write starts, so that a plan waiting here is never shared, and so never copied, by
    // the patches that follow.
    m_floorPlanCopyWaiting = FloorPlanCopy{*m_floorPlanAt, generation(FloorPlanDomain)};
    if (m_floorPlanCopyRunning)
        return;
    m_floorPlanCopyRunning = true;
    posRunDetached(drainFloorPlanCopies(weak_from_this()), kCacheCopyLogPrefix);
}

QCoro::Task<void> PosGlobalCache::drainFloorPlanCopies(std::weak_ptr<PosGlobalCache> weak)
{
    // From the next turn of the event loop: the patches of one turn change the plan in place and
    // are written once.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    while (true) {
        std::shared_ptr<PosGlobalCache> self = weak.lock();
        if (!self)
            co_return;
        if (!self->m_floorPlanCopyWaiting) {
            self->m_floorPlanCopyRunning = false;
            co_return;
        }
        const FloorPlanCopy copy = *std::exchange(self->m_floorPlanCopyWaiting, std::nullopt);
        // A clear since: nothing of that plan is written.
        if (!self->m_floorPlan || self->generation(FloorPlanDomain) != copy.generation)
            continue;
        const JsonSnapshot snapshot = *self->m_floorPlan;
        const auto store = self->m_store;
        const PosCacheWriteGuard guard = self->writeGuard(FloorPlanDomain, copy.generation);
        self.reset();
        PosCacheDiskStore::Encoder encode = [snapshot] { return snapshot; };
        QCoro::Task<void> write =
            writeCopyLogged(store, floorPlanKey, std::move(encode), copy.timeMs, guard, kCacheCopyLogPrefix);
        co_await std::move(write);
    }
}

// ---- clearing ----------------------------------------------------------------------------------

QCoro::Task<void> PosGlobalCache::clearMenu(bool disk)
{
    const auto self = shared_from_this();
    startGeneration(MenuDomain);
    m_menu.reset();
    m_menuLanguage.clear();
    m_menuFresh = false;
    if (!disk)
        co_return;
    QStringList keys{menuKey};
    for (const QString &language : menuLanguages())
        keys << menuKeyFor(language);
    co_await m_store->remove(keys);
}

QCoro::Task<void> PosGlobalCache::clearSettings()
{
    const auto self = shared_from_this();
    startGeneration(SettingsDomain);
    m_settings.reset();
    co_await clearMenu(true);
    const QStringList keys{settingsKey};
    co_await m_store->remove(keys);
}

QCoro::Task<void> PosGlobalCache::clearFloorPlan()
{
    const auto self = shared_from_this();
    startGeneration(FloorPlanDomain);
    m_floorPlan.reset();
    m_floorPlanAt.reset();
    m_floorTables.reset();
    m_floorPlanCopyWaiting.reset();
    PosCacheDomainHash::reset(floorPlanHashDomain);
    const QStringList keys{floorPlanKey};
    co_await m_store->remove(keys);
}

QCoro::Task<void> PosGlobalCache::clearPrintConfig()
{
    const auto self = shared_from_this();
    startGeneration(PrintConfigDomain);
    m_printConfig.reset();
    m_printConfigAt.reset();
    const QStringList keys{printConfigKey};
    co_await m_store->remove(keys);
}

QCoro::Task<void> PosGlobalCache::clearDebtAccounts()
{
    const auto self = shared_from_this();
    startGeneration(DebtListDomain);
    startGeneration(DebtMetaDomain);
    m_debtAccounts.reset();
    m_debtMeta.reset();
    m_debtMetaAt.reset();
    const QStringList keys{debtAccountsMetaKey};
    co_await m_store->remove(keys);
}

QCoro::Task<void> PosGlobalCache::clearShiftSnapshot()
{
    const auto self = shared_from_this();
    startGeneration(ShiftDomain);
    m_shiftSnapshot.reset();
    m_shiftSnapshotAt.reset();
    PosCacheDomainHash::reset(shiftSnapshotHashDomain);
    co_return;
}

QCoro::Task<void> PosGlobalCache::clearAll()
{
    const auto self = shared_from_this();
    co_await clearMenu(true);
    co_await clearSettings();
    co_await clearFloorPlan();
    co_await clearPrintConfig();
    co_await clearDebtAccounts();
    co_await clearShiftSnapshot();
    PosCacheDomainHash::resetAll();
}

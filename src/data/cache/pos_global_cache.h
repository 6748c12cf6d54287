#pragma once

#include "core/json.h"
#include "core/json_snapshot.h"
#include "data/cache/pos_cache_disk_store.h"
#include "data/cache/pos_cache_invalidator.h"
#include "domain/entities/pos_debt_accounts_entity.h"
#include "domain/entities/pos_menu_catalog_entity.h"
#include "domain/entities/pos_settings_entity.h"
#include "domain/entities/pos_snapshot_entity.h"
#include "domain/usecases/pos_use_cases.h"
#include "util/pos_shared_reads.h"

#include <QCoroTask>
#include <QList>
#include <QMultiHash>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

// The terminal's reference data between server requests, one cache per repository bundle (held
// by shared_ptr; see create). Menu (one language at a time), settings, floor plan, print
// configuration, debt accounts and the shift tables snapshot are each a domain with its own time
// limit; the first five have a copy on disk, so that a restarted terminal shows them before the
// server answers and keeps working on them while the server cannot be reached. The warm-up takes
// the floor plan and print configuration copies only while young, but a fetch that cannot reach
// the server falls back on them whatever their age.
//
// UI thread only. Every clear starts a new generation of its domain: a fetch or copy write started
// before a clear neither holds nor stores its result after it (a caller awaiting that fetch still
// gets its answer), so a sign-out leaves no copy behind. Work nobody waits for (the disk warm-up,
// a menu refreshed behind a disk copy, floor-plan copy writes) holds the cache weakly and stops
// once the bundle is gone.
class PosGlobalCache : public std::enable_shared_from_this<PosGlobalCache>
{
public:
    // Milliseconds since the Unix epoch (the copies' time stamps are compared with it).
    using Clock = std::function<qint64()>;

    struct Options
    {
        Clock clock;                              // empty: the system clock
        std::shared_ptr<PosCacheDiskStore> store; // null: PosCacheDiskStore::instance()
    };

    static constexpr qint64 floorPlanMaxAgeMs = 60'000;
    static constexpr qint64 printConfigMaxAgeMs = 60'000;
    static constexpr qint64 debtAccountsMetaMaxAgeMs = 45'000;
    static constexpr qint64 shiftSnapshotMaxAgeMs = 30'000;

    static inline const QString menuKey = QStringLiteral("pos_cache_menu");
    static inline const QString settingsKey = QStringLiteral("pos_cache_settings");
    static inline const QString floorPlanKey = QStringLiteral("pos_cache_floor_plan");
    static inline const QString printConfigKey = QStringLiteral("pos_cache_print_config");
    static inline const QString debtAccountsMetaKey = QStringLiteral("pos_cache_debt_accounts_meta");
    static inline const QString floorPlanHashDomain = QStringLiteral("floor_plan");
    static inline const QString shiftSnapshotHashDomain = QStringLiteral("shift_snapshot");

    // "ar", "ku", "fa", "en", "tr".
    static const QStringList &menuLanguages();
    // The interface language of the server client, trimmed and lower-cased; "ar" for anything else.
    static QString menuLanguage();
    static QString menuKeyFor(const QString &language) { return menuKey + QLatin1Char('_') + language; }

    static std::shared_ptr<PosGlobalCache> create(std::shared_ptr<const PosUseCases> useCases, Options options = {});
    ~PosGlobalCache();
    PosGlobalCache(const PosGlobalCache &) = delete;
    PosGlobalCache &operator=(const PosGlobalCache &) = delete;

    // Reads; each but the debt list and the shift snapshot first awaits warmFromDisk.
    QCoro::Task<PosMenuCatalogEntity> getMenuCatalog(bool force = false);
    QCoro::Task<PosFloorPlanEntity> getFloorPlan(bool force = false);
    // A floor-plan fetch is on its way whose answer a read asked for now would take.
    bool floorPlanOnItsWay() const;
    QCoro::Task<JsonSnapshot> getPrintConfig(bool force = false);
    QCoro::Task<PosSettingsEntity> getPosSettings(bool force = false);
    // The server writes the account types in the request's language: a list held for another
    // interface language is fetched again.
    QCoro::Task<PosDebtAccountsEntity> getDebtAccountsMeta();
    QCoro::Task<QList<PosDebtAccountEntity>> getDebtAccounts();
    QCoro::Task<PosReportEntity> getShiftTablesSnapshot();
    // Settings and print configuration together; fails with the first failure. When both are held
    // it returns at once, and a copy past its age is fetched again without being waited for.
    // `force` reads both from the server even when held (a failed read keeps what is held).
    QCoro::Task<void> prefetchSettlementContext(bool force = false);
    // The settings held now, without waiting; none before the first read or the disk warm-up.
    const std::optional<PosSettingsEntity> &heldPosSettings() const { return m_settings; }

    // Takes the settings, floor plan, print configuration and debt metadata copies once per cache;
    // a caller arriving while it runs does not wait for it.
    QCoro::Task<void> warmFromDisk();

    // Writes one table tile's live state (the keys of FloorPlanTablePatch::toMap) into the held
    // floor plan, in place: the cost is that of the table, not of the plan. False when no plan is
    // held or no table of it has that id; a patch that changes nothing stores and writes nothing.
    bool patchFloorTable(qint64 tableId, const Json &patch);
    // Whole-plan copies that patches had to make because the plan was shared (an entity a caller
    // still holds, a copy being written); none while the cache holds the plan alone.
    qint64 floorPlanPatchCopies() const { return m_floorPlanPatchCopies; }
    // While true, a disk copy of the plan may still share it.
    bool floorPlanCopyRunning() const { return m_floorPlanCopyRunning; }
    // Holds a changed floor-plan snapshot and schedules its copy; false when it equals the last
    // floor plan recorded.
    bool commitFloorPlanSnapshot(Json snapshot);

    QCoro::Task<void> clearMenu(bool disk = true);
    // The settings, then every menu.
    QCoro::Task<void> clearSettings();
    QCoro::Task<void> clearFloorPlan();
    QCoro::Task<void> clearPrintConfig();
    // The list and the metadata; the metadata's dirty flag stays as it is.
    QCoro::Task<void> clearDebtAccounts();
    QCoro::Task<void> clearShiftSnapshot();
    // Every domain, then every recorded domain text.
    QCoro::Task<void> clearAll();

    const PosCacheInvalidator &invalidator() const { return m_invalidator; }
    const std::shared_ptr<PosCacheDiskStore> &store() const { return m_store; }

private:
    enum Domain { MenuDomain, SettingsDomain, FloorPlanDomain, PrintConfigDomain, DebtMetaDomain, DebtListDomain,
                  ShiftDomain, DomainCount };

    struct FloorPlanCopy
    {
        qint64 timeMs = 0;
        quint64 generation = 0;
    };

    // Where the tables of the held floor plan lie: table id to (floor, position in its list).
    struct FloorTableIndex
    {
        QMultiHash<qint64, std::pair<qsizetype, qsizetype>> places;
        // Every element of every table list is an object.
        bool tidy = true;
    };

    PosGlobalCache(std::shared_ptr<const PosUseCases> useCases, Options options);

    qint64 now() const { return m_clock(); }
    quint64 generation(Domain d) const { return m_generations[d]->load(); }
    void startGeneration(Domain d) { m_generations[d]->fetch_add(1); }
    PosCacheWriteGuard writeGuard(Domain d, quint64 generation) const { return {m_generations[d], generation}; }

    static QCoro::Task<void> warmUp(std::weak_ptr<PosGlobalCache> weak);
    static QCoro::Task<PosMenuCatalogEntity> fetchMenu(std::weak_ptr<PosGlobalCache> weak, QString language);
    static QCoro::Task<void> refreshMenuBehind(std::weak_ptr<PosGlobalCache> weak, QString language);
    QCoro::Task<bool> loadMenuFromDisk(QString language);
    template<class T>
    struct DiskCopy
    {
        T value;
        std::optional<qint64> timeMs;
    };
    // The copy under the key and its time, whatever its age; none when there is no copy.
    template<class T>
    QCoro::Task<std::optional<DiskCopy<T>>> readCopyAnyAge(QString key, T (*decode)(Json));
    // Writes a copy; a failure is logged under the prefix, not raised. Static: the work nobody
    // waits for calls it without holding the cache.
    static QCoro::Task<void> writeCopyLogged(std::shared_ptr<PosCacheDiskStore> store, QString key,
                                             PosCacheDiskStore::Encoder encode, qint64 timeMs,
                                             PosCacheWriteGuard guard,
                                             QString logPrefix = QStringLiteral("PosGlobalCache: "));
    // Fetches the plan, holds it with the live patches laid over it and writes its copy.
    QCoro::Task<PosFloorPlanEntity> fetchFloorPlan();
    void holdFloorPlan(JsonSnapshot plan, std::optional<qint64> timeMs);
    void indexFloorTables();
    Json &floorPlanForChange();
    void scheduleFloorPlanCopy();
    static QCoro::Task<void> drainFloorPlanCopies(std::weak_ptr<PosGlobalCache> weak);

    const std::shared_ptr<const PosUseCases> m_useCases;
    const std::shared_ptr<PosCacheDiskStore> m_store;
    const Clock m_clock;
    const PosCacheInvalidator m_invalidator;
    // Shared with queued copy writes, which may outlive the cache.
    std::array<std::shared_ptr<std::atomic<quint64>>, DomainCount> m_generations;
    bool m_warmed = false;

    std::optional<PosMenuCatalogEntity> m_menu;
    QString m_menuLanguage;
    bool m_menuFresh = false;

    std::optional<PosSettingsEntity> m_settings;

    std::optional<JsonSnapshot> m_floorPlan;
    std::optional<qint64> m_floorPlanAt;
    // Fetches on their way, by generation.
    PosSharedReads<PosFloorPlanEntity> m_floorPlanReads;
    // Built at the first patch after a plan is held.
    std::optional<FloorTableIndex> m_floorTables;
    qint64 m_floorPlanPatchCopies = 0;
    // Floor-plan copies: one write at a time, the newest snapshot waiting behind it.
    std::optional<FloorPlanCopy> m_floorPlanCopyWaiting;
    bool m_floorPlanCopyRunning = false;
    // While a fetched plan takes the live patches, which its own copy write then includes.
    bool m_takingLivePatches = false;

    std::optional<JsonSnapshot> m_printConfig;
    std::optional<qint64> m_printConfigAt;

    std::optional<PosDebtAccountsEntity> m_debtMeta;
    std::optional<qint64> m_debtMetaAt;
    bool m_debtMetaDirty = true;
    QString m_debtMetaLanguage;
    std::optional<QList<PosDebtAccountEntity>> m_debtAccounts;
    QString m_debtAccountsLanguage;

    std::optional<PosReportEntity> m_shiftSnapshot;
    std::optional<qint64> m_shiftSnapshotAt;
};

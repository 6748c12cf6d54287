#pragma once

#include "data/cache/pos_cache_disk_store.h"
#include "data/cache/pos_global_cache.h"
#include "data_fixture.h"
#include "domain/usecases/pos_use_cases.h"
#include "platform/pos_preferences.h"

#include <QString>

#include <memory>
#include <optional>

// The data fixture with the global cache's pieces: the use cases over its repositories, a manual
// clock, and the process-wide disk store, whose file lies beside the fixture's preferences file.
class CacheFixture : public DataFixture
{
public:
    static inline const QString menuPath = QStringLiteral("/api/v1/pos/menu");
    static inline const QString floorPlanPath = QStringLiteral("/api/v1/pos/floor-plan");
    static inline const QString settingsPath = QStringLiteral("/api/v1/pos/settings");
    static inline const QString printConfigPath = QStringLiteral("/api/v1/pos/print-config");
    static inline const QString debtAccountsPath = QStringLiteral("/api/v1/pos/debt-accounts");
    static inline const QString shiftTablesPath = QStringLiteral("/api/v1/pos/reports/shift-tables");

    CacheFixture();
    ~CacheFixture();

    // A new cache, as after a restart (nothing in memory, the same disk copies).
    std::shared_ptr<PosGlobalCache> newCache();
    PosGlobalCache::Options cacheOptions();

    // GET requests to the path so far.
    int gets(const QString &path) const;
    // Every request fails as a refused connection would.
    void takeServerDown();

    // The copies as another process would see them in the cache's file.
    PosPreferences &cacheFile() { return *m_cacheFile; }
    void plantCopy(const QString &key, const Json &object, std::optional<qint64> timeMs);
    void plantText(const QString &key, const QString &text);
    // The object stored under the key; none when missing or undecodable.
    std::optional<Json> storedCopy(const QString &key);
    // The same, read from a copy of the file: what another process finds on disk, without the
    // values this process failed to write (QSettings keeps those pending in memory).
    std::optional<Json> copyOnDisk(const QString &key);
    bool hasKey(const QString &key);

    // A menu answer of the stand-in's shape with a marker that no server answer carries.
    static Json markedMenu(const QString &marker);
    static QString menuMarker(const PosMenuCatalogEntity &menu);

    qint64 nowMs = 1'700'000'000'000;
    std::shared_ptr<const PosUseCases> useCases;
    std::shared_ptr<PosCacheDiskStore> store;

private:
    std::unique_ptr<PosPreferences> m_cacheFile;
};

// Sets the interface language for one scope.
class ScopedUiLang
{
public:
    explicit ScopedUiLang(const QString &code);
    ~ScopedUiLang();

private:
    QString m_previous;
};

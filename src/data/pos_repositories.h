#pragma once

#include "data/cache/cache_invalidation_use_cases.h"
#include "data/cache/cached_query_use_cases.h"
#include "data/cache/pos_global_cache.h"
#include "data/table_order/table_order_application_use_cases.h"
#include "domain/ports/table_order_application_port.h"
#include "domain/usecases/pos_use_cases.h"

#include <memory>

class PosApi;
class PosAuthRepositoryImpl;
class PosOrdersRepositoryImpl;
class PosTablesRepositoryImpl;
class PosKitchenRepositoryImpl;
class PosReportsRepositoryImpl;
class PosSettingsRepositoryImpl;
class PosRepositories;

// What PosRepositories::loadCore builds before the table-order application use cases.
struct PosRepositoriesWiring
{
    const std::shared_ptr<PosApi> api;
    const std::shared_ptr<const PosUseCases> useCases;
    const CachedQueryUseCases cachedQueries;
    const CacheInvalidationUseCases cacheInvalidation;
    const std::shared_ptr<PosGlobalCache> globalCache;
    const std::shared_ptr<PosAuthRepositoryImpl> auth;
    const std::shared_ptr<PosOrdersRepositoryImpl> orders;
    const std::shared_ptr<PosTablesRepositoryImpl> tables;
    const std::shared_ptr<PosKitchenRepositoryImpl> kitchen;
    const std::shared_ptr<PosReportsRepositoryImpl> reports;
    const std::shared_ptr<PosSettingsRepositoryImpl> settings;

    // The bundle over this wiring and the application use cases.
    std::shared_ptr<const PosRepositories> build(std::shared_ptr<const TableOrderApplicationPort> tableOrderApp) const;
};

// The bundle every screen receives after sign-in (and the print agent's screen at its start): the
// server facade, the use cases, the cached queries and their invalidation over one global cache of
// its own, the table-order application use cases and the tables repository. Immutable; it lives
// as long as whoever holds it, and its cache with it.
class PosRepositories
{
public:
    // The six repositories over `api`, the use cases, the global cache (its disk warm-up started,
    // not awaited), the cached queries and the invalidation. Makes no request.
    static PosRepositoriesWiring loadCore(std::shared_ptr<PosApi> api, PosGlobalCache::Options cacheOptions = {});

    const std::shared_ptr<PosApi> api;
    const std::shared_ptr<const PosUseCases> useCases;
    const CachedQueryUseCases cachedQueries;
    const std::shared_ptr<const TableOrderApplicationPort> tableOrderApp;
    const CacheInvalidationUseCases cacheInvalidation;
    const std::shared_ptr<PosGlobalCache> globalCache;
    // For the per-table flow's direct refetch of a table's order.
    const std::shared_ptr<PosTablesRepositoryImpl> tablesRepository;
};

class PosRepositoriesFactory
{
public:
    // A new bundle over a loaded facade, usable at once: the cache answers while its disk copies
    // are still being read. Makes no request.
    static std::shared_ptr<const PosRepositories> load(std::shared_ptr<PosApi> api,
                                                       PosGlobalCache::Options cacheOptions = {},
                                                       TableOrderApplicationUseCases::Options appOptions = {});
};

/*
 * Assembles the object graph behind the screens in two stages. The first puts one shared server
 * facade under six repositories, the use cases over those, and a single cache over the use cases,
 * whose disk warm-up starts detached. The second builds the table-order application use cases from
 * the finished wiring, and the bundle is then put together from both.
 */
#include "data/pos_repositories.h"

#include "core/pos_detached.h"
#include "data/repositories/pos_auth_repository_impl.h"
#include "data/repositories/pos_kitchen_repository_impl.h"
#include "data/repositories/pos_orders_repository_impl.h"
#include "data/repositories/pos_reports_repository_impl.h"
#include "data/repositories/pos_settings_repository_impl.h"
#include "data/repositories/pos_tables_repository_impl.h"

PosRepositoriesWiring PosRepositories::loadCore(std::shared_ptr<PosApi> api, PosGlobalCache::Options cacheOptions)
{
    // Each repository takes its own shared reference by copy; api must not be moved from before
    // the return below.
    auto auth = std::make_shared<PosAuthRepositoryImpl>(api);
    auto orders = std::make_shared<PosOrdersRepositoryImpl>(api);
    auto tables = std::make_shared<PosTablesRepositoryImpl>(api);
    auto kitchen = std::make_shared<PosKitchenRepositoryImpl>(api);
    auto reports = std::make_shared<PosReportsRepositoryImpl>(api);
    auto settings = std::make_shared<PosSettingsRepositoryImpl>(api);
    auto useCases =
        std::make_shared<const PosUseCases>(PosUseCases::fromRepositories(auth, kitchen, orders, reports, settings, tables));
    auto cache = PosGlobalCache::create(useCases, std::move(cacheOptions));
    // Not awaited: the bundle may be used before the copies have been read.
    posRunDetached(cache->warmFromDisk(), QStringLiteral("PosGlobalCache: warm-up failed: "));
    // The initialisers follow the member order of PosRepositoriesWiring. The queries, the
    // invalidation and globalCache receive the same cache pointer, so a clear acts on the data the
    // queries read.
    return PosRepositoriesWiring{
        std::move(api),
        std::move(useCases),
        CachedQueryUseCases(cache),
        CacheInvalidationUseCases(cache),
        cache,
        std::move(auth),
        std::move(orders),
        std::move(tables),
        std::move(kitchen),
        std::move(reports),
        std::move(settings),
    };
}

std::shared_ptr<const PosRepositories>
PosRepositoriesWiring::build(std::shared_ptr<const TableOrderApplicationPort> tableOrderApp) const
{
    // The members are const, so the temporary's pointers are copied, not moved, into the shared
    // object, and the wiring stays usable afterwards.
    return std::make_shared<const PosRepositories>(PosRepositories{
        api,
        useCases,
        cachedQueries,
        std::move(tableOrderApp),
        cacheInvalidation,
        globalCache,
        tables,
    });
}

std::shared_ptr<const PosRepositories> PosRepositoriesFactory::load(std::shared_ptr<PosApi> api,
                                                                     PosGlobalCache::Options cacheOptions,
                                                                     TableOrderApplicationUseCases::Options appOptions)
{
    const PosRepositoriesWiring wiring = PosRepositories::loadCore(std::move(api), std::move(cacheOptions));
    // Takes the wiring's own cached queries; a second loadCore here would give these use cases a
    // different cache from the bundle's.
    auto tableOrderApp = std::make_shared<const TableOrderApplicationUseCases>(
        BootstrapTableOrderUseCase(wiring.cachedQueries, wiring.useCases->commands.claimTable,
                                   std::move(appOptions.bootstrapRetryDelay)),
        GetForeignExchangeRateUseCase(wiring.cachedQueries), PrefetchSettlementContextUseCase(wiring.cachedQueries));
    return wiring.build(std::move(tableOrderApp));
}

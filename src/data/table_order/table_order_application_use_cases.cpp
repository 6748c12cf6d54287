/*
 * Starts a table by reading the menu and claiming the table, looks up a currency's exchange rate,
 * and warms the cache ahead of a settlement. TableOrderApplicationUseCases only forwards to the
 * three use cases, which do the work as coroutines. They copy their members into locals before the
 * first await, so a running task no longer touches the object it was called on. Failures differ by
 * path: the table start may retry once and then throws, the rate lookup answers none, and the
 * prefetch lets its error through.
 */
#include "data/table_order/table_order_application_use_cases.h"

#include "core/pos_network_exception.h"
#include "domain/engines/table_order_engine.h"
#include "util/pos_network_errors.h"

#include <QCoroTimer>

namespace {

// Only a failure without an answer is worth a second try, and only by its kind.
bool bootstrapFailureIsTransient(const std::exception_ptr &error)
{
    // An exception_ptr reveals its type only when thrown again, so the error is rethrown here just
    // to be sorted.
    try {
        std::rethrow_exception(error);
    } catch (const PosNetworkException &) {
        return PosNetworkErrors::isTransient(error);
    } catch (...) {
        return false;
    }
}

} // namespace

BootstrapTableOrderUseCase::BootstrapTableOrderUseCase(CachedQueryUseCases cachedQueries, ClaimTableUseCase claimTable,
                                                       Delay delay)
    : m_cachedQueries(std::move(cachedQueries))
    , m_claimTable(std::move(claimTable))
    , m_delay(std::move(delay))
{
}

QCoro::Task<TableOrderBootstrapData> BootstrapTableOrderUseCase::execute(QString tableKey) const
{
    // Copies: the use case may go while the start runs.
    const CachedQueryUseCases cachedQueries = m_cachedQueries;
    const ClaimTableUseCase claimTable = m_claimTable;
    const Delay delay = m_delay;
    // The loop has no bound of its own: it ends by co_return or by the rethrow below, after two
    // attempts at the latest.
    for (int attempt = 0;; ++attempt) {
        // Carried out of the handler because co_await is not allowed inside a catch block, and the
        // pause has to be awaited.
        std::exception_ptr error;
        try {
            // Tasks made before their await: GCC 12 destroys temporaries of a co_await inside a
            // try twice.
            QCoro::Task<PosMenuCatalogEntity> menuRead = cachedQueries.getMenuCatalog();
            // The menu comes first, so a failed read leaves the table unclaimed. A second attempt
            // repeats both steps, even when only the claim had failed.
            PosMenuCatalogEntity menu = co_await std::move(menuRead);
            QCoro::Task<PosTableSessionEntity> claimCall = claimTable.execute(tableKey);
            const PosTableSessionEntity claim = co_await std::move(claimCall);
            // Read before the return: the braces evaluate left to right, so the menu is already
            // moved from when the later fields are filled.
            const QString symbol = menu.currencySymbol();
            const QStringList presets = menu.itemNotePresets();
            co_return TableOrderBootstrapData{std::move(menu), symbol, presets, claim.initialOrderEntity()};
        } catch (...) {
            error = std::current_exception();
        }
        // Attempt 0 with a transient error goes on to the pause; attempt 1, or another kind of
        // error, ends the start with the error itself.
        if (attempt > 0 || !bootstrapFailureIsTransient(error))
            std::rethrow_exception(error);
        QCoro::Task<void> pause = delay ? delay(retryPause) : QCoro::sleepFor(retryPause);
        co_await std::move(pause);
    }
}

GetForeignExchangeRateUseCase::GetForeignExchangeRateUseCase(CachedQueryUseCases cachedQueries)
    : m_cachedQueries(std::move(cachedQueries))
{
}

QCoro::Task<std::optional<double>> GetForeignExchangeRateUseCase::execute(QString currencyCode) const
{
    const CachedQueryUseCases cachedQueries = m_cachedQueries;
    try {
        QCoro::Task<PosSettingsEntity> read = cachedQueries.getPosSettings();
        const PosSettingsEntity settings = co_await std::move(read);
        co_return TableOrderEngine::exchangeRateFromSettings(currencyCode, settings.snapshot().snapshot());
    } catch (...) {
        // A failed read and a failed conversion both end as none, so the caller needs no error
        // handling for the rate.
        co_return std::nullopt;
    }
}

PrefetchSettlementContextUseCase::PrefetchSettlementContextUseCase(CachedQueryUseCases cachedQueries)
    : m_cachedQueries(std::move(cachedQueries))
{
}

QCoro::Task<void> PrefetchSettlementContextUseCase::execute() const
{
    const CachedQueryUseCases cachedQueries = m_cachedQueries;
    co_await cachedQueries.prefetchSettlementContext();
}

TableOrderApplicationUseCases::TableOrderApplicationUseCases(BootstrapTableOrderUseCase bootstrap,
                                                             GetForeignExchangeRateUseCase exchangeRate,
                                                             PrefetchSettlementContextUseCase prefetch)
    : m_bootstrap(std::move(bootstrap))
    , m_exchangeRate(std::move(exchangeRate))
    , m_prefetch(std::move(prefetch))
{
}

QCoro::Task<TableOrderBootstrapData> TableOrderApplicationUseCases::bootstrap(QString tableKey) const
{
    return m_bootstrap.execute(std::move(tableKey));
}

QCoro::Task<std::optional<double>> TableOrderApplicationUseCases::getForeignExchangeRate(QString currencyCode) const
{
    return m_exchangeRate.execute(std::move(currencyCode));
}

QCoro::Task<void> TableOrderApplicationUseCases::prefetchSettlementContext() const
{
    return m_prefetch.execute();
}

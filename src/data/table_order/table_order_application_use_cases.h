#pragma once

#include "data/cache/cached_query_use_cases.h"
#include "domain/ports/table_order_application_port.h"
#include "domain/usecases/table_command_use_cases.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

// Starts a table: the cached menu, then the table claim. A transient network failure of the first
// attempt (a failed connection, told by the failure's kind) is tried once more after a pause.
class BootstrapTableOrderUseCase
{
public:
    using Delay = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;
    static constexpr std::chrono::milliseconds retryPause{700};

    // `delay` null: a real timer.
    BootstrapTableOrderUseCase(CachedQueryUseCases cachedQueries, ClaimTableUseCase claimTable, Delay delay = {});

    QCoro::Task<TableOrderBootstrapData> execute(QString tableKey) const;

private:
    CachedQueryUseCases m_cachedQueries;
    ClaimTableUseCase m_claimTable;
    Delay m_delay;
};

// The rate of a foreign currency from the cached settings; none on any failure.
class GetForeignExchangeRateUseCase
{
public:
    explicit GetForeignExchangeRateUseCase(CachedQueryUseCases cachedQueries);
    QCoro::Task<std::optional<double>> execute(QString currencyCode) const;

private:
    CachedQueryUseCases m_cachedQueries;
};

// Settings and print configuration into the global cache before a settlement.
class PrefetchSettlementContextUseCase
{
public:
    explicit PrefetchSettlementContextUseCase(CachedQueryUseCases cachedQueries);
    QCoro::Task<void> execute() const;

private:
    CachedQueryUseCases m_cachedQueries;
};

// The port the repository bundle hands to every screen: what the per-table flow needs besides the
// command use cases. Holds no state.
class TableOrderApplicationUseCases final : public TableOrderApplicationPort
{
public:
    struct Options
    {
        // The pause before the table start's second attempt; null: a real 700 ms timer.
        BootstrapTableOrderUseCase::Delay bootstrapRetryDelay;
    };

    TableOrderApplicationUseCases(BootstrapTableOrderUseCase bootstrap, GetForeignExchangeRateUseCase exchangeRate,
                                  PrefetchSettlementContextUseCase prefetch);

    QCoro::Task<TableOrderBootstrapData> bootstrap(QString tableKey) const override;
    QCoro::Task<std::optional<double>> getForeignExchangeRate(QString currencyCode) const override;
    QCoro::Task<void> prefetchSettlementContext() const override;

private:
    BootstrapTableOrderUseCase m_bootstrap;
    GetForeignExchangeRateUseCase m_exchangeRate;
    PrefetchSettlementContextUseCase m_prefetch;
};

#pragma once

#include "domain/value_objects/table_order_bootstrap_data.h"

#include <QCoroTask>
#include <QString>

#include <optional>

// What the per-table flow needs besides the command use cases: starting a table, the exchange rate
// of a foreign currency, and loading what a settlement needs. Held by the repository bundle; it
// keeps no state of its own.
class TableOrderApplicationPort
{
public:
    virtual ~TableOrderApplicationPort() = default;

    // The menu, its currency symbol and note presets, and the claimed table's open order.
    virtual QCoro::Task<TableOrderBootstrapData> bootstrap(QString tableKey) const = 0;
    // Dinars per unit of the currency from the settings; none when unknown or unreadable.
    virtual QCoro::Task<std::optional<double>> getForeignExchangeRate(QString currencyCode) const = 0;
    // Settings and print configuration into the global cache.
    virtual QCoro::Task<void> prefetchSettlementContext() const = 0;
};

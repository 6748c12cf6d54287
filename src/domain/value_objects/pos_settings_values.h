#pragma once

#include <QString>

#include <optional>

// The validated forms of settings input (made by PosSettingsEngine).

// A normalised 24-hour time, "HH:MM".
struct ShiftTimeValue
{
    QString value;
    bool operator==(const ShiftTimeValue &) const = default;
};

// A tax rate in percent, 0..100.
struct TaxRateValue
{
    double value = 0;
    bool operator==(const TaxRateValue &) const = default;
};

// An exchange rate above 0, or none for a rate that was cleared.
struct ExchangeRateValue
{
    std::optional<double> value;
    bool operator==(const ExchangeRateValue &) const = default;
};

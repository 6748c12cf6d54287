/*
 * Plain value structs that carry the shift hours, the currencies and the two taxes of a settings
 * form. PosSettingsFormView nests the other two, and its defaulted comparison goes through its
 * members, lists included, so one changed rate or a reordered currency makes two forms unequal.
 */
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct TaxSettingView
{
    bool enabled = false;
    // Percent.
    double rate = 0;
    QString label;

    bool operator==(const TaxSettingView &) const = default;
};

struct ExchangeCurrencyView
{
    QString code;
    QString name;
    QString symbol;
    // Base-currency units per one unit of this currency; above 0.
    double rate = 0;

    bool operator==(const ExchangeCurrencyView &) const = default;
};

// What the shift-and-tax settings form shows and edits.
struct PosSettingsFormView
{
    QString shiftStart = QStringLiteral("00:00");
    QString shiftEnd = QStringLiteral("23:59");
    QString currencySymbol;
    QString baseCurrency = QStringLiteral("IQD");
    QString baseCurrencyName;
    // No rate and a rate of 0 are different states and compare unequal.
    std::optional<double> usdRate;
    std::optional<double> eurRate;
    QList<ExchangeCurrencyView> exchangeCurrencies;
    QStringList settleCurrencies;
    TaxSettingView stateTax;
    TaxSettingView serviceTax;

    bool operator==(const PosSettingsFormView &) const = default;
};

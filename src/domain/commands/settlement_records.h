#pragma once

// What the settlement dialogs and the engine exchange before a TableSettleCommand exists.

#include <QMap>
#include <QString>

#include <optional>

struct SettleTableCommand
{
    const QString settlementType = QStringLiteral("cash");
    const std::optional<qint64> debtAccountId;
    const std::optional<QString> settleCurrency;
    const std::optional<double> paidIqd;
    const std::optional<double> paidUsd;
    const std::optional<double> paidEur;
    const std::optional<double> receivedIqd;

    bool operator==(const SettleTableCommand &) const = default;
};

struct SettlementValidationRequest
{
    const SettleTableCommand command;
    const QString settlementId;
    const QString receiptLang;
};

struct TableSettlementDetails
{
    // "cash" or "debt".
    const QString settlementType;
    // "IQD", "USD", "EUR", "both" or "both_eur".
    const std::optional<QString> settleCurrency;
    const std::optional<double> paidIqd;
    const std::optional<double> paidUsd;
    const std::optional<double> paidEur;
    const std::optional<double> receivedIqd;
    const std::optional<double> changeIqd;
    // 0 when none.
    const qint64 debtAccountId = 0;
    const std::optional<QString> debtAccountName;

    bool operator==(const TableSettlementDetails &) const = default;
};

// One line of the paid summary: a translation key and its placeholder values.
struct SettlementSummaryLine
{
    const QString key;
    const QMap<QString, QString> args;

    bool operator==(const SettlementSummaryLine &) const = default;
};

#pragma once

// The figures the payment dialogs show while the cashier types amounts. The payment query fills
// them; they hold no rules of their own.

#include <QString>

#include <optional>

struct CashTenderPreviewView
{
    // The cash typed so far.
    const std::optional<double> received;
    // received − amount due.
    const double diff = 0;
    // The change to hand out, or the (negative) shortfall.
    const double changeIqd = 0;
    const bool smallChangeWaived = false;
    const bool insufficient = false;
};

struct CashTenderResult
{
    const double changeIqd = 0;
    const double receivedIqd = 0;
};

struct CashTenderSubmitView
{
    const std::optional<CashTenderResult> result;
    // "order.enterAmountReceived" or "order.amountReceivedLow".
    const std::optional<QString> errorKey;
};

struct DualCurrencyPreviewView
{
    const std::optional<double> iqdDue;
    const std::optional<double> changeIqd;
    const std::optional<double> foreignSurplusIqd;
    // The whole amount due in the foreign currency; 0 without a positive rate.
    const double foreignDue = 0;
    const bool remainderUnder250 = false;
    const bool smallChangeWaived = false;
    const bool insufficient = false;
};

struct DualCurrencyResult
{
    const double changeIqd = 0;
    const double foreignAmount = 0;
    const double iqdDue = 0;
    const double iqdReceived = 0;
};

struct DualCurrencySubmitView
{
    const std::optional<DualCurrencyResult> result;
    // "order.enterForeignAmount", "order.invalidAmount", "order.enterIqdReceived",
    // "order.iqdReceivedLow" or "order.totalPaidLow".
    const std::optional<QString> errorKey;
};

struct DualCurrencyDueFieldsView
{
    // The formatted dinars due, "0" when nothing is due; empty when cleared.
    const QString dueText;
    // None while the cashier edits the dinar field.
    const std::optional<QString> iqdFieldText;
    // No foreign amount typed.
    const bool cleared = false;
};

struct CashAmountDueView
{
    const double amount = 0;
    const QString symbol;
    const bool isForeign = false;
    const bool rateMissing = false;
};

struct SettlementVersionView
{
    // A settlement version was recorded and the order changed since.
    const bool stale = false;
};

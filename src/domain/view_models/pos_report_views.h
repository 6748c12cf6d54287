/*
 * Plain data for the report screens: period, drawer, invoice, void, station, debt and shift
 * figures. Nested structs build each report from a header part and its rows. Some amounts are
 * numbers, others are ready-made label texts; the few totals that get their label late take the
 * screen's money formatter as an argument, which keeps formatting rules out of the data.
 */
#pragma once

#include "core/json.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The report screen's money label of an optional amount (missing counts as 0).
using ReportMoneyFormatter = std::function<QString(std::optional<double>)>;

// Each bound is optional text, not a parsed date, so comparing two periods compares their
// spelling.
struct ReportPeriodView
{
    std::optional<QString> label;
    std::optional<QString> start;
    std::optional<QString> end;
    std::optional<QString> shiftStart;
    std::optional<QString> shiftEnd;

    bool operator==(const ReportPeriodView &) const = default;
};

// Balances are kept per currency and are not added together here.
struct CashDrawerReportView
{
    double balanceIqd = 0;
    double balanceUsd = 0;
    double balanceDebt = 0;
    double balanceEur = 0;
    double cashSalesIqd = 0;
    double salesGrandTotalIqd = 0;
    double usdRate = 0;
    double eurRate = 0;

    // One positive rate is enough: usdRate 1300 with eurRate 0 gives true. Code that divides by a
    // rate must still test that rate itself.
    bool hasRates() const { return usdRate > 0 || eurRate > 0; }
    bool operator==(const CashDrawerReportView &) const = default;
};

struct ReportSummaryView
{
    qint64 completedOrders = 0;
    double completedTotal = 0;
    qint64 openOrders = 0;
    double openTotal = 0;
    qint64 hospitalityOrders = 0;
    double hospitalityValue = 0;
    qint64 debtOrders = 0;
    double debtTotal = 0;

    bool operator==(const ReportSummaryView &) const = default;
};

// An absent cashDrawer means no drawer figures, which differs from a drawer whose balances are 0.
struct DailyReportView
{
    ReportSummaryView summary;
    ReportPeriodView period;
    std::optional<CashDrawerReportView> cashDrawer;
    std::optional<QString> posShiftStart;
    std::optional<QString> posShiftEnd;

    bool operator==(const DailyReportView &) const = default;
};

struct RangeReportView
{
    ReportSummaryView summary;
    ReportPeriodView period;
    std::optional<CashDrawerReportView> cashDrawer;

    bool operator==(const RangeReportView &) const = default;
};

// The amounts are already formatted texts, so rows cannot be summed from this view.
struct ReportInvoiceView
{
    qint64 orderId = 0;
    QString tableLabel;
    QString dateLabel;
    QString totalLabel;
    QString settlementLabel;
    bool isHospitality = false;
    bool isDebt = false;
    std::optional<QString> paymentLinesLabel;

    // The payment lines when there are any, else the total.
    QString amountDisplayLabel() const
    {
        // The blank test runs on a trimmed copy, but the label is returned as it stands. With
        // payment lines "  " and total "5,000" the result is "5,000".
        return paymentLinesLabel && !paymentLinesLabel->trimmed().isEmpty() ? *paymentLinesLabel : totalLabel;
    }
    bool operator==(const ReportInvoiceView &) const = default;
};

// The row count alone can understate the invoices received; adding unreadableRows accounts for
// those left out.
struct InvoicesReportView
{
    QList<ReportInvoiceView> rows;
    // Invoices of the answer that did not read (an id, an amount outside the rules), left out.
    qint64 unreadableRows = 0;
};

struct ReportInvoiceLineView
{
    QString name;
    QString qtyLabel;
    QString unitPriceLabel;
    QString lineTotalLabel;
    std::optional<QString> variantLabel;
    std::optional<QString> notes;
    bool isHospitality = false;

    bool operator==(const ReportInvoiceLineView &) const = default;
};

// An unset optional lets a missing part, such as a discount, be told from one whose text is empty.
// Each tax has its label and its amount in separate fields, to be shown as a pair.
struct ReportInvoiceDetailView
{
    QList<ReportInvoiceLineView> lines;
    QString totalLabel;
    std::optional<QString> cashierName;
    std::optional<QString> serviceTypeLabel;
    std::optional<QString> settlementBadge;
    std::optional<QString> subtotalLabel;
    std::optional<QString> discountLabel;
    std::optional<QString> taxStateLabel;
    std::optional<QString> taxStateAmount;
    std::optional<QString> taxServiceLabel;
    std::optional<QString> taxServiceAmount;
    std::optional<QString> paymentsLabel;
    std::optional<QString> notes;
};

struct ReportPrintContextView
{
    QString restaurantName;
    QString currencySymbol;
    QString periodLabel;
};

// Kitchen voids.
struct KitchenVoidItemView
{
    QString itemName;
    QString qtyLabel;
    QString tableLabel;
    QString lineTotalLabel;
    QString reason;
    QString voidedAtLabel;
    QString voidedByName;
};

struct KitchenVoidsReportView
{
    qint64 itemsCount = 0;
    double linesTotal = 0;
    QList<KitchenVoidItemView> rows;
    ReportPeriodView period;

    // The formatter must hold a callable; invoking an empty std::function throws
    // std::bad_function_call.
    QString totalLabel(const ReportMoneyFormatter &money) const { return money(linesTotal); }
};

// Sales per print station.
struct StationSalesItemView
{
    QString name;
    QString qtyLabel;
    QString revenueLabel;
};

// Quantity and revenue are texts here, whereas the report's grand figures stay numeric.
struct StationSalesStationView
{
    QString station;
    QString label;
    QString revenueLabel;
    QString qty;
    QList<StationSalesItemView> items;
};

struct StationSalesReportView
{
    double grandRevenue = 0;
    double grandQty = 0;
    QList<StationSalesStationView> stations;
    ReportPeriodView period;
    QString restaurantName;
    QString currencySymbol;

    QString grandQtyLabel() const;
    // Formatted on request from the stored number, so the same report can be shown with another
    // formatter.
    QString grandRevenueLabel(const ReportMoneyFormatter &money) const { return money(grandRevenue); }
};

// Debts by account.
struct DebtInvoiceView
{
    qint64 orderId = 0;
    std::optional<QString> tableLabel;
    QString dateLabel;
    QString totalLabel;
};

// ordersCount is stored separately from the invoices list, so nothing here keeps the two equal.
struct DebtAccountView
{
    QString accountName;
    std::optional<QString> accountType;
    std::optional<QString> accountTypeLabel;
    qint64 ordersCount = 0;
    QString debtTotalLabel;
    QList<DebtInvoiceView> invoices;
};

struct DebtSummaryReportView
{
    double grandTotal = 0;
    qint64 ordersCount = 0;
    QList<DebtAccountView> accounts;
    ReportPeriodView period;

    QString grandTotalLabel(const ReportMoneyFormatter &money) const { return money(grandTotal); }
};

// The shift-tables summary.
struct ShiftFinancialView
{
    double cashIqd = 0;
    double cashUsd = 0;
    double cashEur = 0;
    double debtTotal = 0;
    bool hasCashUsd = false;
    bool hasCashEur = false;
    bool hasDebt = false;
    double cashDrawerTotalIqd = 0;
};

struct ShiftTableRowView
{
    QString label;
    // None, rather than 0, marks a row without an order; the guest count and confirmation time
    // work the same way.
    std::optional<qint64> orderId;
    std::optional<qint64> guestCount;
    qint64 itemsCount = 0;
    double total = 0;
    bool isHospitality = false;
    bool isDebt = false;
    std::optional<QDateTime> confirmedAt;
};

// Tables and orders share one row type but stay in separate lists; the count and totals are
// stored, not derived from either.
struct ShiftSectionView
{
    qint64 count = 0;
    qint64 guestsCount = 0;
    double total = 0;
    QList<ShiftTableRowView> tables;
    QList<ShiftTableRowView> orders;
};

// Open and settled figures are kept apart, so an area's overall total has to be added up by the
// reader.
struct ShiftAreaView
{
    ShiftSectionView open;
    ShiftSectionView settled;
};

struct ShiftTablesSummaryView
{
    QString currencySymbol;
    QString usdSymbol;
    QString eurSymbol;
    ShiftFinancialView financial;
    ShiftAreaView dineIn;
    ShiftAreaView delivery;
};

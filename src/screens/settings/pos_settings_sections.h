#pragma once

#include "domain/view_models/pos_report_views.h"
#include "domain/view_models/pos_settings_form_view.h"
#include "screens/settings/pos_debt_accounts_section.h"
#include "screens/settings/pos_item_note_presets_section.h"
#include "screens/settings/pos_period_filter_bar.h"
#include "screens/settings/pos_print_categories_section.h"
#include "screens/settings/pos_print_stations_section.h"
#include "screens/settings/pos_shift_tax_section.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

// The inputs the settings and reports screen hands its report sections (pos_reports_section.h,
// pos_report_sections.h); each section body has a header of its own. The screen refreshes a body
// in place with new inputs, never builds it again.

struct PosReportsSectionInputs
{
    // shiftMode, loading (the range load), the range, periodLabel, the period and register actions.
    PosPeriodFilterInputs filter;
    // The newest answer of the period on show (its report or its invoices) does not read: the
    // error with a retry stands in place of the figures, the drawer and the invoices.
    bool unreadable = false;
    QString summaryPeriodLabel;
    QString salesLabel;
    qint64 completedOrders = 0;
    QString debtsLabel;
    qint64 debtOrders = 0;
    qint64 openOrders = 0;
    QString openSalesLabel;
    qint64 hospitalityOrders = 0;
    QString hospitalityLabel;
    QList<ReportInvoiceView> invoices;
    // Invoices of the answer that did not read, left out of the list and counted under it.
    qint64 unreadableInvoices = 0;
    // The range's invoices on their way, or the failure of their load (told in the list's place,
    // with onRetryInvoices).
    bool invoicesLoading = false;
    std::exception_ptr invoicesFailure;
    std::function<void()> onRetryInvoices;
    std::optional<CashDrawerReportView> cashDrawer;
    bool canPrint = true;
    QString baseCurrencyName;
    QString currencySymbol;
    std::function<QCoro::Task<ReportInvoiceDetailView>(qint64)> loadInvoiceDetail;
    std::function<void()> onOpenDebts;
    std::function<void()> onPrintDaily;
    std::function<void()> onPrintCashDrawer;
};

// The debts, station-sales and kitchen-voids sections: `unreadable` when the section's newest
// answer does not read (an id, a quantity, an amount or a count outside the rules). The section then
// shows the error with a retry in place of its figures and list, never zeros; its filter stays.
struct PosDebtsSectionInputs
{
    PosPeriodFilterInputs filter;
    bool unreadable = false;
    QString grandTotalLabel;
    qint64 ordersCount = 0;
    qint64 accountsCount = 0;
    QList<DebtAccountView> accounts;
};

struct PosStationSalesSectionInputs
{
    PosPeriodFilterInputs filter;
    bool unreadable = false;
    QString grandRevenueLabel;
    QString grandQtyLabel;
    qint64 stationsCount = 0;
    QList<StationSalesStationView> stations;
    bool canPrint = true;
    std::function<void()> onPrintReport;
    std::function<void(const StationSalesStationView &)> onPrintStation;
};

struct PosKitchenVoidsSectionInputs
{
    PosPeriodFilterInputs filter;
    bool unreadable = false;
    qint64 itemsCount = 0;
    QString totalLabel;
    QList<KitchenVoidItemView> rows;
    bool canPrint = true;
    std::function<void()> onPrint;
    bool marketMode = false;
};

// An amount label of the report mappers ("1,250 IQD", or several joined by " · ") laid out for the
// page's direction, part by part: each signed figure keeps its order and its minus sign, and its
// unit its side, beside text of either direction.
QString posSettingsAmountText(const QString &money, Qt::LayoutDirection direction);

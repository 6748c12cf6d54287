// What the report pages hand their sections: the period filter with its actions, the figures and
// the print actions.
#include "screens/settings/pos_settings_reports_model.h"

#include "core/pos_detached.h"
#include "domain/mappers/report_mapper.h"
#include "screens/settings/pos_settings_reports_controller.h"

#include <QPointer>

// Turns the reports model's state into plain input structs for the four report sections, so that a
// section reads values and calls back without knowing the model. filterInputs fills the period
// filter shared by all four; reportsInputs keeps its actions as they are, while the debts,
// station-sales and kitchen-voids builders then replace the shift, today and show actions with
// ones that load their own report. Those three map the stored raw answer afresh on each call. The
// callbacks hold a QPointer and do nothing, or throw in the case of the invoice detail, once the
// model is gone.
PosPeriodFilterInputs PosSettingsReportsModel::filterInputs(bool loading, const QString &periodLabel) const
{
    // The builder is const because it only reads, but the callbacks it hands out change the model,
    // hence the const_cast. QPointer becomes null when the model is destroyed, so a callback may
    // outlive it.
    QPointer<PosSettingsReportsModel> self(const_cast<PosSettingsReportsModel *>(this));
    PosPeriodFilterInputs in;
    in.shiftMode = m_reportsMode == ReportsMode::shift;
    in.loading = loading;
    in.rangeFrom = m_rangeFrom;
    in.rangeTo = m_rangeTo;
    in.periodLabel = periodLabel;
    in.onRangeMode = [self] {
        if (self)
            self->onReportsRangeMode();
    };
    in.onRangeFromChanged = [self](QDate day) {
        if (self)
            self->onRangeFromChanged(day);
    };
    in.onRangeToChanged = [self](QDate day) {
        if (self)
            self->onRangeToChanged(day);
    };
    in.showRegisterFilter = showRegisterFilter();
    in.registers = m_registers;
    // The filter shows the register the requests carry, not the last one picked: a locked cashier
    // sees the terminal's own register.
    in.selectedRegisterId = apiRegisterId();
    in.allowAllRegisters = allowAllRegisters();
    in.registerFilterLocked = registerFilterLocked();
    in.onRegisterChanged = [self](std::optional<qint64> id) {
        if (self)
            self->run(self->onReportRegisterChanged(id));
    };
    // The reports section's own period actions; the other sections add their own load.
    in.onShiftMode = [self] {
        if (self)
            self->onReportsShiftMode();
    };
    in.onToday = [self] {
        if (self)
            self->run(self->onReportsToday());
    };
    // Show loads the range even from shift mode: loadRangeReport switches the mode itself once its
    // answer is in.
    in.onShow = [self] {
        if (self)
            self->run(self->loadRangeReport());
    };
    return in;
}

// Reads the figures through activeDailyView, which gives shift and range the same shape, so that
// here only the unreadable flag and the invoices are chosen by mode.
PosReportsSectionInputs PosSettingsReportsModel::reportsInputs() const
{
    QPointer<PosSettingsReportsModel> self(const_cast<PosSettingsReportsModel *>(this));
    const DailyReportView active = activeDailyView();
    const QString period = filterPeriodLabel(active.period);
    PosReportsSectionInputs in;
    // A range load marks the filter busy; refreshShiftReports raises no such flag.
    in.filter = filterInputs(m_controller->rangeLoading(), period);
    in.unreadable = m_reportsMode == ReportsMode::shift ? m_shiftUnreadable : m_rangeUnreadable;
    in.summaryPeriodLabel = period;
    in.salesLabel = money(active.summary.completedTotal);
    in.completedOrders = active.summary.completedOrders;
    in.debtsLabel = money(active.summary.debtTotal);
    in.debtOrders = active.summary.debtOrders;
    in.openOrders = active.summary.openOrders;
    in.openSalesLabel = money(active.summary.openTotal);
    in.hospitalityOrders = active.summary.hospitalityOrders;
    in.hospitalityLabel = money(active.summary.hospitalityValue);
    // Both sides are members of one type, so the reference binds to the chosen one and the choice
    // itself copies nothing.
    const std::optional<InvoicesReportView> &invoices = m_reportsMode == ReportsMode::shift ? m_shiftInvoices : m_rangeInvoices;
    if (invoices) {
        in.invoices = invoices->rows;
        in.unreadableInvoices = invoices->unreadableRows;
    }
    // Range invoices come by their own request after the range's figures, so they can still be
    // loading, or have failed alone. In shift mode they are stored together with the daily report
    // and there is nothing separate to retry.
    if (m_reportsMode == ReportsMode::range) {
        in.invoicesLoading = m_rangeInvoicesLoading;
        in.invoicesFailure = m_rangeInvoicesFailure;
        in.onRetryInvoices = [self] {
            if (self)
                self->run(self->retryRangeInvoices());
        };
    }
    in.cashDrawer = active.cashDrawer;
    // Follows saving() alone, so a range load in progress does not clear it.
    in.canPrint = !m_controller->saving();
    in.baseCurrencyName = displayBaseCurrencyName();
    in.currencySymbol = displayCurrencySymbol();
    // A plain lambda, not a coroutine: with the model gone the throw reaches the caller at the
    // call itself, before there is a task to await.
    in.loadInvoiceDetail = [self](qint64 orderId) -> QCoro::Task<ReportInvoiceDetailView> {
        if (!self)
            throw std::runtime_error("the screen is closed");
        return self->loadInvoiceDetail(orderId);
    };
    in.onOpenDebts = [self] {
        if (self)
            self->m_ctx.selectNav(PosSettingsNav::debts);
    };
    in.onPrintDaily = [self] {
        if (self)
            self->run(self->printDailyReport());
    };
    in.onPrintCashDrawer = [self] {
        if (self)
            self->run(self->printCashDrawerReport());
    };
    return in;
}

namespace {

// The period actions of the debts, station-sales and kitchen-voids sections: the reports' own,
// then the section's load.
void reportsScreenSectionActions(PosPeriodFilterInputs &in, QPointer<PosSettingsReportsModel> self,
                                 std::function<QCoro::Task<void>(PosSettingsReportsModel *, std::optional<QString>,
                                                                 std::optional<QString>)>
                                     load)
{
    // Both captures are copies, since the action runs after this function has returned.
    // onReportsShiftMode sets the mode and starts the shift refresh; the section's load then runs
    // beside it, without dates.
    in.onShiftMode = [self, load] {
        if (!self)
            return;
        self->onReportsShiftMode();
        posRunDetached(load(self, std::nullopt, std::nullopt), QStringLiteral("PosSettingsReportsScreen: "));
    };
    in.onToday = [self, load] {
        if (!self)
            return;
        // searchToday only moves the filter, where onReportsToday would also request the range
        // report. It has to run before rangeFrom() is read, or the load would get the old first
        // day.
        self->searchToday();
        const QString day = self->rangeFrom().toString(QStringLiteral("yyyy-MM-dd"));
        posRunDetached(load(self, day, day), QStringLiteral("PosSettingsReportsScreen: "));
    };
    in.onShow = [self, load] {
        if (!self)
            return;
        // In shift mode both stay empty and the load goes out without dates. In range mode the
        // filter's days are sent: a range from the 3rd to the 9th gives those two days as
        // yyyy-MM-dd.
        std::optional<QString> from;
        std::optional<QString> to;
        if (self->reportsMode() == PosSettingsReportsModel::ReportsMode::range) {
            from = self->rangeFrom().toString(QStringLiteral("yyyy-MM-dd"));
            to = self->rangeTo().toString(QStringLiteral("yyyy-MM-dd"));
        }
        posRunDetached(load(self, from, to), QStringLiteral("PosSettingsReportsScreen: "));
    };
}

} // namespace

PosDebtsSectionInputs PosSettingsReportsModel::debtsInputs() const
{
    const ReportMoneyFormatter formatter = moneyFormatter();
    std::optional<DebtSummaryReportView> view;
    if (m_debtsReport) {
        // takeSectionAnswer has already tried this mapping before storing the answer and told any
        // failure then. If it throws here all the same, view stays empty and the section gets zero
        // figures.
        try {
            view = ReportMapper::debtSummary(*m_debtsReport, formatter);
        } catch (...) {
        }
    }
    PosDebtsSectionInputs in;
    // The label prefers the period of this section's own report. Without one, filterPeriodLabel
    // falls back on the shift or range report, whichever the mode shows.
    in.filter = filterInputs(m_controller->debtsLoading(), filterPeriodLabel(view ? std::optional(view->period) : std::nullopt));
    in.unreadable = m_debtsUnreadable;
    // Has to follow the assignment of in.filter, which would otherwise put the reports page's own
    // actions back.
    reportsScreenSectionActions(in.filter, QPointer<PosSettingsReportsModel>(const_cast<PosSettingsReportsModel *>(this)),
                                [](PosSettingsReportsModel *s, std::optional<QString> f, std::optional<QString> t) {
                                    return s->loadDebtsReport(std::move(f), std::move(t));
                                });
    // Zero goes through the formatter too, so that an empty section shows its total in the same
    // money form as a filled one.
    in.grandTotalLabel = view ? view->grandTotalLabel(formatter) : formatter(0);
    in.ordersCount = view ? view->ordersCount : 0;
    in.accountsCount = view ? view->accounts.size() : 0;
    if (view)
        in.accounts = view->accounts;
    return in;
}

PosStationSalesSectionInputs PosSettingsReportsModel::stationSalesInputs() const
{
    const ReportMoneyFormatter formatter = moneyFormatter();
    std::optional<StationSalesReportView> view;
    if (m_stationSalesReport) {
        try {
            view = ReportMapper::stationSales(*m_stationSalesReport, formatter);
        } catch (...) {
        }
    }
    QPointer<PosSettingsReportsModel> self(const_cast<PosSettingsReportsModel *>(this));
    PosStationSalesSectionInputs in;
    in.filter = filterInputs(m_controller->stationSalesLoading(),
                             filterPeriodLabel(view ? std::optional(view->period) : std::nullopt));
    in.unreadable = m_stationSalesUnreadable;
    reportsScreenSectionActions(in.filter, self,
                                [](PosSettingsReportsModel *s, std::optional<QString> f, std::optional<QString> t) {
                                    return s->loadStationSalesReport(std::move(f), std::move(t));
                                });
    in.grandRevenueLabel = view ? view->grandRevenueLabel(formatter) : formatter(0);
    in.grandQtyLabel = view ? view->grandQtyLabel() : QStringLiteral("0");
    in.stationsCount = view ? view->stations.size() : 0;
    if (view)
        in.stations = view->stations;
    // Loading and printing share this busy flag, so either one turns printing off.
    in.canPrint = !m_controller->stationSalesLoading();
    in.onPrintReport = [self] {
        if (self)
            self->run(self->printStationSalesReport());
    };
    // The station comes by reference, but printSingleStationSales takes it by value, so its
    // coroutine works on a copy and does not depend on the section's list.
    in.onPrintStation = [self](const StationSalesStationView &station) {
        if (self)
            self->run(self->printSingleStationSales(station));
    };
    return in;
}

// Built like stationSalesInputs, from the kitchen-voids answer: no view means a zero count, a zero
// total and no rows.
PosKitchenVoidsSectionInputs PosSettingsReportsModel::kitchenVoidsInputs() const
{
    const ReportMoneyFormatter formatter = moneyFormatter();
    std::optional<KitchenVoidsReportView> view;
    if (m_kitchenVoidsReport) {
        try {
            view = ReportMapper::kitchenVoids(*m_kitchenVoidsReport, formatter);
        } catch (...) {
        }
    }
    QPointer<PosSettingsReportsModel> self(const_cast<PosSettingsReportsModel *>(this));
    PosKitchenVoidsSectionInputs in;
    in.filter = filterInputs(m_controller->kitchenVoidsLoading(),
                             filterPeriodLabel(view ? std::optional(view->period) : std::nullopt));
    in.unreadable = m_kitchenVoidsUnreadable;
    reportsScreenSectionActions(in.filter, self,
                                [](PosSettingsReportsModel *s, std::optional<QString> f, std::optional<QString> t) {
                                    return s->loadKitchenVoidsReport(std::move(f), std::move(t));
                                });
    in.itemsCount = view ? view->itemsCount : 0;
    in.totalLabel = view ? view->totalLabel(formatter) : formatter(0);
    if (view)
        in.rows = view->rows;
    in.canPrint = !m_controller->kitchenVoidsLoading();
    in.onPrint = [self] {
        if (self)
            self->run(self->printKitchenVoidsReport());
    };
    in.marketMode = marketPos();
    return in;
}

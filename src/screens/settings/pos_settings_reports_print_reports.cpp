// The report pages' prints: the daily and cash-drawer reports, the station sales and the kitchen
// voids.
#include "screens/settings/pos_settings_reports_model.h"

#include "data/pos_repositories.h"
#include "domain/mappers/receipt_layout_mapper.h"
#include "domain/mappers/report_mapper.h"
#include "l10n/pos_locale_controller.h"
#include "screens/settings/pos_settings_reports_controller.h"

#include <QPointer>

// Touches no member after the await, so it needs no check that the model is still alive.
QCoro::Task<PosReceiptLayout> PosSettingsReportsModel::reportReceiptLayout()
{
    const auto repos = m_ctx.repos;
    const PosSettingsEntity settings = co_await repos->cachedQueries.getPosSettings();
    co_return ReceiptLayoutMapper::fromGeneralReportSettings(settings);
}

QCoro::Task<void> PosSettingsReportsModel::printDailyReport()
{
    co_await printDrawerOrDaily(false);
}

QCoro::Task<void> PosSettingsReportsModel::printCashDrawerReport()
{
    co_await printDrawerOrDaily(true);
}

// Both reports print the same payload with the receipt layout merged in; the drawer flag chooses
// just the printer call and the message.
QCoro::Task<void> PosSettingsReportsModel::printDrawerOrDaily(bool drawer)
{
    // One flag covers both reports, so a daily print also holds back a cash-drawer print started
    // meanwhile, and the other way round.
    if (!mayReport() || m_dailyPrintRunning || refusedForRegister(false))
        co_return;
    QPointer<PosSettingsReportsModel> self(this);
    const auto repos = m_ctx.repos;
    // Copied, so that the port used after the awaits does not depend on the model's members.
    const PosReportPrinterPort printer = m_ctx.printer;
    m_dailyPrintRunning = true;
    m_controller->setSaving(true);
    try {
        // Period and register are read once, when the fetch starts; a change of filter after that
        // does not alter this print.
        const auto [from, to] = rangeQuery();
        const PosReportEntity payload =
            co_await repos->useCases->queries.getReportPrintPayload.execute(apiRegisterId(), from, to);
        if (!self)
            co_return;
        // The layout is read before the printer is called, so a failure to read it ends in the
        // catch with nothing printed.
        const PosReceiptLayout layout = co_await reportReceiptLayout();
        if (!self)
            co_return;
        const Json fields = ReceiptLayoutMapper::applyLayoutFields(ReportMapper::entityPrintFields(payload), layout);
        const bool printed = drawer ? co_await printer.printCashDrawerReport(fields) : co_await printer.printDailyReport(fields);
        if (!self)
            co_return;
        // A cancelled dialog was the user's own choice: nothing to tell, and never "sent".
        if (printed)
            snack(posL10n().t(drawer ? QStringLiteral("reports.cashDrawerPrintSent") : QStringLiteral("reports.reportPrintSent")));
    } catch (...) {
        if (!self)
            co_return;
        failureSnack(std::current_exception());
    }
    // Success, a cancelled dialog and a failure all come here; the returns above happen only once
    // the model is gone. The flag goes down first, so savingChanged runs with the print already
    // ended.
    m_dailyPrintRunning = false;
    m_ctx.savingChanged();
}

// Loading and printing share one busy state, which stays up while either runs: a print that ends
// during a load passes true || false, so the section remains busy.
void PosSettingsReportsModel::setSectionPrinting(PosSettingsNav nav, bool printing)
{
    const SectionSlot slot = sectionSlot(nav);
    // A section without a print flag has no print, so neither its flags nor its busy state are
    // changed.
    if (!slot.printRunning)
        return;
    *slot.printRunning = printing;
    (m_controller->*slot.setBusy)(*slot.loadRunning || printing);
}

// A section's print: the section busy while it runs, then the confirmation or the failure's text;
// nothing when the dialog was cancelled.
QCoro::Task<void> PosSettingsReportsModel::runSectionPrint(PosSettingsNav nav, std::function<QCoro::Task<bool>()> print,
                                                            QString sent)
{
    QPointer<PosSettingsReportsModel> self(this);
    setSectionPrinting(nav, true);
    try {
        // The lambda is itself a coroutine and reads its captures from the function object; print
        // is a parameter by value, so this frame keeps them alive until the task ends.
        const bool printed = co_await print();
        if (!self)
            co_return;
        if (printed)
            snack(sent);
    } catch (...) {
        if (!self)
            co_return;
        failureSnack(std::current_exception());
    }
    // Also reached after a cancelled dialog or a failure; otherwise the section would stay busy
    // and refuse its next print.
    setSectionPrinting(nav, false);
}

// Prints the report the section has already loaded; only the receipt layout is read anew.
QCoro::Task<void> PosSettingsReportsModel::printStationSalesReport()
{
    if (!mayReport() || m_stationSalesPrintRunning || refusedForRegister(false))
        co_return;
    const PosReportPrinterPort printer = m_ctx.printer;
    // A copy, so a reload that replaces the member during the print does not change what is
    // printed.
    const std::optional<PosReportEntity> report = m_stationSalesReport;
    std::optional<StationSalesReportView> view;
    try {
        if (report)
            view = ReportMapper::stationSales(*report, moneyFormatter());
    } catch (...) {
        // A report that cannot be mapped ends here, before the section was set busy, so there is
        // no state to undo.
        failureSnack(std::current_exception());
        co_return;
    }
    // A report that was not loaded and one without stations get the same message.
    if (!view || view->stations.isEmpty()) {
        snack(posL10n().t(QStringLiteral("reports.noSalesToPrint")));
        co_return;
    }
    // The report's own currency symbol goes first; the displayed one fills in only when it is
    // empty.
    const QString symbol = view->currencySymbol.isEmpty() ? displayCurrencySymbol() : view->currencySymbol;
    const QString restaurant = view->restaurantName;
    // Named before the co_await: GCC 12 destroys temporaries of an awaited call twice.
    std::function<QCoro::Task<bool>()> print = [self = QPointer<PosSettingsReportsModel>(this), printer, report, symbol,
                                                restaurant]() -> QCoro::Task<bool> {
        // False is also the answer of a cancelled dialog, so runSectionPrint confirms nothing.
        if (!self)
            co_return false;
        const PosReceiptLayout layout = co_await self->reportReceiptLayout();
        co_return co_await printer.printStationSalesReport(symbol, layout, ReportMapper::entityPrintFields(*report), restaurant);
    };
    const QString sent = posL10n().t(QStringLiteral("reports.reportPrintSent"));
    co_await runSectionPrint(PosSettingsNav::stationSales, std::move(print), sent);
}

QCoro::Task<void> PosSettingsReportsModel::printSingleStationSales(StationSalesStationView station)
{
    if (!mayReport() || m_stationSalesPrintRunning || refusedForRegister(false))
        co_return;
    const PosReportPrinterPort printer = m_ctx.printer;
    const std::optional<PosReportEntity> report = m_stationSalesReport;
    std::optional<Json> part;
    std::optional<StationSalesReportView> view;
    try {
        if (report) {
            // The part holds the one station to print; the view is built from the full report and
            // gives the period, the currency symbol and the restaurant name.
            part = ReportMapper::singleStationPrintPayload(*report, station.station);
            view = ReportMapper::stationSales(*report, moneyFormatter());
        }
    } catch (...) {
        failureSnack(std::current_exception());
        co_return;
    }
    // The two are set together or not at all, since a throw has already returned; empty means that
    // no report was loaded.
    if (!part || !view) {
        snack(posL10n().t(QStringLiteral("reports.loadSalesFirst")));
        co_return;
    }
    const QString period = filterPeriodLabel(view->period);
    const QString symbol = view->currencySymbol.isEmpty() ? displayCurrencySymbol() : view->currencySymbol;
    const QString restaurant = view->restaurantName;
    // Named before the co_await: GCC 12 destroys temporaries of an awaited call twice.
    const PosL10nParams label{{QStringLiteral("label"), station.label}};
    const QString sent = posL10n().t(QStringLiteral("reports.stationPrintSent"), label);
    std::function<QCoro::Task<bool>()> print = [self = QPointer<PosSettingsReportsModel>(this), printer, part, period,
                                                symbol, restaurant]() -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        const PosReceiptLayout layout = co_await self->reportReceiptLayout();
        co_return co_await printer.printSingleStationSales(symbol, layout, period, restaurant, *part);
    };
    co_await runSectionPrint(PosSettingsNav::stationSales, std::move(print), sent);
}

// Unlike the station prints it uses no receipt layout, so its lambda needs nothing from the model
// and captures no pointer to it.
QCoro::Task<void> PosSettingsReportsModel::printKitchenVoidsReport()
{
    if (!mayReport() || m_kitchenVoidsPrintRunning || refusedForRegister(false))
        co_return;
    const PosReportPrinterPort printer = m_ctx.printer;
    const std::optional<PosReportEntity> report = m_kitchenVoidsReport;
    std::optional<KitchenVoidsReportView> view;
    try {
        if (report)
            view = ReportMapper::kitchenVoids(*report, moneyFormatter());
    } catch (...) {
        failureSnack(std::current_exception());
        co_return;
    }
    // Past this check the report is known to be set, because the view is made only from it; the
    // dereferences below rely on that.
    if (!view || view->rows.isEmpty()) {
        snack(posL10n().t(QStringLiteral("reports.noVoidsToPrint")));
        co_return;
    }
    const QString period = filterPeriodLabel(view->period);
    const ReportPrintContextView context = ReportMapper::printContext(*report, displayCurrencySymbol(), period);
    // Named before the co_await: GCC 12 destroys temporaries of an awaited call twice.
    std::function<QCoro::Task<bool>()> print = [printer, report, context, period]() -> QCoro::Task<bool> {
        co_return co_await printer.printKitchenVoidsReport(context.currencySymbol, period, ReportMapper::entityPrintFields(*report),
                                                           context.restaurantName);
    };
    const QString sent = posL10n().t(QStringLiteral("reports.voidsPrintSent"));
    co_await runSectionPrint(PosSettingsNav::kitchenVoids, std::move(print), sent);
}

// The report half of PosReceiptPrinter: each report built from its payload and handed to the
// system print dialog.
#include "printing/receipt/pos_receipt_printer.h"

#include "printing/reports/pos_app_orders_history_report.h"
#include "printing/reports/pos_cash_drawer_report.h"
#include "printing/reports/pos_daily_report.h"
#include "printing/reports/pos_kitchen_voids_report.h"
#include "printing/reports/pos_station_sales_report.h"
#include "printing/toolkit/pos_receipt_pdf_fonts.h"

#include <functional>

namespace {

// The fonts first, then the document (read and checked whole before the dialog opens), then the
// dialog. A cancel is no error; it is told apart from a print so that no one is told "printed".
QCoro::Task<bool> printBuiltReport(std::function<PosReportDocument(const QDateTime &)> build, std::optional<QDateTime> now)
{
    // The fonts must be in place before build runs, since build is an ordinary function and cannot
    // wait for them.
    if (!PosReceiptPdfFonts::fontsReady())
        co_await PosReceiptPdfFonts::warmUp();
    co_await PosReceiptPdfFonts::theme();
    // The clock is read after the fonts have loaded, so a report without a given moment carries
    // the time it was built, not the time it was requested.
    const PosReportDocument report = build(now.value_or(QDateTime::currentDateTime()));
    co_return co_await PosReceiptPrinter::printReportWithDialog(report);
}

} // namespace

// The report is taken by value so that the coroutine holds its own copy, whatever the caller does
// with its object while the dialog is open.
QCoro::Task<bool> PosReceiptPrinter::printReportWithDialog(PosReportDocument report)
{
    // Rendered in full first; an exception here leaves before the dialog opens.
    const QByteArray pdf = report.toPdf();
    co_return co_await PosPrintingService::printPdfWithDialog(pdf, report.jobName, report.paper());
}

QCoro::Task<bool> PosReceiptPrinter::printCashDrawerReport(Json payload, std::optional<QDateTime> now)
{
    // The payload is captured by copy because this method returns its task at once: its parameters
    // are gone while printBuiltReport may still be waiting for fonts. A capture by reference would
    // dangle.
    return printBuiltReport([payload](const QDateTime &at) { return PosCashDrawerReport::build(payload, at); }, now);
}

QCoro::Task<bool> PosReceiptPrinter::printDailyReport(Json payload, std::optional<QDateTime> now)
{
    return printBuiltReport([payload](const QDateTime &at) { return PosDailyReport::build(payload, at); }, now);
}

QCoro::Task<bool> PosReceiptPrinter::printStationSalesReport(QString currencySymbol, PosReceiptLayout layout, Json report,
                                                             QString restaurantName, std::optional<QDateTime> now)
{
    // [=] copies the arguments into the closure for the same reason; only the moment arrives
    // later, from printBuiltReport.
    return printBuiltReport(
        [=](const QDateTime &at) { return PosStationSalesReport::allStations(currencySymbol, layout, report, restaurantName, at); },
        now);
}

QCoro::Task<bool> PosReceiptPrinter::printSingleStationSales(QString currencySymbol, PosReceiptLayout layout,
                                                             QString periodLabel, QString restaurantName, Json station,
                                                             std::optional<QDateTime> now)
{
    return printBuiltReport(
        [=](const QDateTime &at) {
            // Symbol, period and restaurant name are all QString, so swapping two of them still
            // compiles; keep the order when changing either signature.
            return PosStationSalesReport::singleStation(currencySymbol, layout, periodLabel, restaurantName, station, at);
        },
        now);
}

// Takes no layout, unlike the station reports: the paper is settled by the built report, and
// printReportWithDialog asks it through paper().
QCoro::Task<bool> PosReceiptPrinter::printKitchenVoidsReport(QString currencySymbol, QString periodLabel, Json report,
                                                             QString restaurantName, std::optional<QDateTime> now)
{
    return printBuiltReport(
        [=](const QDateTime &at) { return PosKitchenVoidsReport::build(currencySymbol, periodLabel, report, restaurantName, at); },
        now);
}

QCoro::Task<bool> PosReceiptPrinter::printAppOrdersHistoryReport(QString currency, QList<Json> orders, QString periodLabel,
                                                                 QString restaurantName, Json summary,
                                                                 std::optional<QDateTime> now)
{
    return printBuiltReport(
        [=](const QDateTime &at) {
            // The summary is passed on as given, next to the orders; nothing is added up here.
            return PosAppOrdersHistoryReport::build(currency, orders, periodLabel, restaurantName, summary, at);
        },
        now);
}

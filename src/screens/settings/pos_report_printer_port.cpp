/*
 * Binds each function of the port to the PosReceiptPrinter call that does the work. The lambdas
 * capture nothing, so a port holds no state, can be copied, and may outlive the caller of
 * system(). They are not coroutines themselves: each returns the printer's task as it is, and its
 * result or failure reaches the caller unchanged. Arguments come by value and are moved on, so no
 * reference to the caller's data is kept.
 */
#include "screens/settings/pos_report_printer_port.h"

#include "printing/receipt/pos_receipt_printer.h"

PosReportPrinterPort PosReportPrinterPort::system()
{
    PosReportPrinterPort port;
    port.printDailyReport = [](Json payload) { return PosReceiptPrinter::printDailyReport(std::move(payload)); };
    port.printCashDrawerReport = [](Json payload) {
        return PosReceiptPrinter::printCashDrawerReport(std::move(payload));
    };
    port.printStationSalesReport = [](QString symbol, PosReceiptLayout layout, Json report, QString restaurant) {
        return PosReceiptPrinter::printStationSalesReport(std::move(symbol), std::move(layout), std::move(report),
                                                          std::move(restaurant));
    };
    // The symbol, period and restaurant are all QString, so swapping two of them would still
    // compile; the order here has to match the port's declaration.
    port.printSingleStationSales = [](QString symbol, PosReceiptLayout layout, QString period, QString restaurant,
                                      Json station) {
        return PosReceiptPrinter::printSingleStationSales(std::move(symbol), std::move(layout), std::move(period),
                                                          std::move(restaurant), std::move(station));
    };
    port.printKitchenVoidsReport = [](QString symbol, QString period, Json report, QString restaurant) {
        return PosReceiptPrinter::printKitchenVoidsReport(std::move(symbol), std::move(period), std::move(report),
                                                          std::move(restaurant));
    };
    port.printAppOrdersHistory = [](QString currency, QList<Json> orders, QString period, QString restaurant,
                                    Json summary) {
        return PosReceiptPrinter::printAppOrdersHistoryReport(std::move(currency), std::move(orders), std::move(period),
                                                              std::move(restaurant), std::move(summary));
    };
    return port;
}

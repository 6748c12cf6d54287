#include "screens/settings/pos_report_printer_port.h"

#include <stdexcept>

namespace {

// Until the report documents are part of the program, every report print fails with this text.
QCoro::Task<void> reportPrinterMissing()
{
    throw std::runtime_error("Report printing is not available on this terminal");
    co_return;
}

} // namespace

PosReportPrinterPort PosReportPrinterPort::system()
{
    PosReportPrinterPort port;
    port.printDailyReport = [](Json) { return reportPrinterMissing(); };
    port.printCashDrawerReport = [](Json) { return reportPrinterMissing(); };
    port.printStationSalesReport = [](QString, PosReceiptLayout, Json, QString) { return reportPrinterMissing(); };
    port.printSingleStationSales = [](QString, PosReceiptLayout, QString, QString, Json) {
        return reportPrinterMissing();
    };
    port.printKitchenVoidsReport = [](QString, QString, Json, QString) { return reportPrinterMissing(); };
    return port;
}

#pragma once

#include "core/json.h"
#include "domain/value_objects/pos_receipt_layout.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>

// The report prints the settings and reports screen asks of the printing service, in one place.
// Each builds its report and hands it to the system print dialog; it completes when the dialog has
// been dealt with, true when the report was printed and false when the dialog was cancelled (no
// error), and fails with the printing failure.
struct PosReportPrinterPort
{
    // The report print payload with its "layout" entry.
    std::function<QCoro::Task<bool>(Json payload)> printDailyReport;
    std::function<QCoro::Task<bool>(Json payload)> printCashDrawerReport;
    // Currency symbol, layout, the station-sales answer and the restaurant name.
    std::function<QCoro::Task<bool>(QString, PosReceiptLayout, Json, QString)> printStationSalesReport;
    // Currency symbol, layout, period label, restaurant name and one station's entry.
    std::function<QCoro::Task<bool>(QString, PosReceiptLayout, QString, QString, Json)> printSingleStationSales;
    // Currency symbol, period label, the kitchen-voids answer and the restaurant name.
    std::function<QCoro::Task<bool>(QString, QString, Json, QString)> printKitchenVoidsReport;
    // Currency, the online orders' print maps, period label, restaurant name and the summary map.
    std::function<QCoro::Task<bool>(QString, QList<Json>, QString, QString, Json)> printAppOrdersHistory;

    // The terminal's printing service.
    static PosReportPrinterPort system();
};

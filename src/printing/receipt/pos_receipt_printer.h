#pragma once

#include "core/json.h"
#include "core/json_snapshot.h"
#include "domain/value_objects/pos_receipt_layout.h"
#include "platform/pos_printing_service.h"
#include "printing/layout/pos_pdf_document.h"
#include "printing/receipt/pos_receipt_data.h"
#include "printing/reports/pos_report_document.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// Receipt payloads {"restaurant", "order", "receipt", "layout"} turned into PDF documents on a 58
// or 80 mm roll or on A4, in the restaurant's layout, and printed: straight to the terminal's
// receipt printer ("direct") or through the system print dialog. Static operations only.
class PosReceiptPrinter
{
public:
    // Builds and prints the receipt; fonts are loaded first when they are not ready. Every
    // failure (fonts, a money value that is no number, the printer list, the spooler) reaches the
    // caller, and then nothing was sent to a printer. True when the receipt went to a printer,
    // false when the print dialog was cancelled, as the reports answer. A dialog follows the
    // watch, when given (see PosPrintingService::printPdfWithDialog).
    static QCoro::Task<bool> printReceipt(Json payload, QPointer<PosPrintWindowWatch> watch = {});
    static QCoro::Task<bool> printReceiptSnapshot(JsonSnapshot snapshot);

    // The laid-out document, ready for toPdf(). `now` is the moment printed when the payload
    // carries none (the present moment when not given).
    static QCoro::Task<std::unique_ptr<PosPdfDocument>> buildReceiptDocument(
        Json payload, std::optional<QDateTime> now = std::nullopt);
    // The same in two steps. The first reads (and checks) the payload and loads what the document
    // needs (fonts, logo) on the calling thread; the second lays the document out, touches nothing
    // of the UI thread and may run on a worker thread.
    static QCoro::Task<PosReceiptData> prepareReceipt(Json payload, std::optional<QDateTime> now = std::nullopt);
    static std::unique_ptr<PosPdfDocument> layOutReceipt(const PosReceiptData &data);

    // A copy of the payload with "layout" replaced by the layout's map; the payload given is not
    // changed.
    static Json applyLayoutFields(const Json &payload, const PosReceiptLayout &layout);

    // The page a layout prints on: A4 with the layout's margins, else the roll of its width with
    // the layout's margins and no height.
    static PosPdfPageFormat pageFormatOf(const PosReceiptLayout &layout);

    // The printer a "direct" receipt goes to: the one matching the terminal's receipt printer,
    // else the default, else the first; none when no printer is installed (the dialog opens).
    static std::optional<PosPrinterInfo> chooseReceiptPrinter(const QList<PosPrinterInfo> &printers,
                                                              const QString &wanted);

    // Reports (pos_receipt_printer_reports.cpp). Each loads the fonts when they are not ready,
    // builds its document, then hands it to the system print dialog under its job name and
    // completes when the dialog has closed: true when the report went to the chosen printer,
    // false when the dialog was cancelled (no error, and nothing to confirm to the user). A build
    // failure (a number given as text) reaches the caller before any dialog opens, so nothing is
    // printed. `now` is the printed-at moment where a report has none of its own (the present
    // moment).

    // The report print payload {"layout", "restaurant", "report"} on the paper of its layout.
    static QCoro::Task<bool> printCashDrawerReport(Json payload, std::optional<QDateTime> now = std::nullopt);
    static QCoro::Task<bool> printDailyReport(Json payload, std::optional<QDateTime> now = std::nullopt);
    // The station-sales answer, "station-sales.pdf".
    static QCoro::Task<bool> printStationSalesReport(QString currencySymbol, PosReceiptLayout layout, Json report,
                                                     QString restaurantName, std::optional<QDateTime> now = std::nullopt);
    // One station's entry of that answer, "station-<key>.pdf".
    static QCoro::Task<bool> printSingleStationSales(QString currencySymbol, PosReceiptLayout layout, QString periodLabel,
                                                     QString restaurantName, Json station,
                                                     std::optional<QDateTime> now = std::nullopt);
    // The kitchen-voids answer on the 80 mm roll, "kitchen-voids.pdf".
    static QCoro::Task<bool> printKitchenVoidsReport(QString currencySymbol, QString periodLabel, Json report,
                                                     QString restaurantName, std::optional<QDateTime> now = std::nullopt);
    // The online orders' print maps and totals on the 80 mm roll, "app-orders-history.pdf".
    static QCoro::Task<bool> printAppOrdersHistoryReport(QString currency, QList<Json> orders, QString periodLabel,
                                                         QString restaurantName, Json summary,
                                                         std::optional<QDateTime> now = std::nullopt);
    // A built report to the print dialog with its paper and job name; false when cancelled.
    static QCoro::Task<bool> printReportWithDialog(PosReportDocument report);
};

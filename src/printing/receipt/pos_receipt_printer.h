#pragma once

#include "core/json.h"
#include "core/json_snapshot.h"
#include "domain/value_objects/pos_receipt_layout.h"
#include "platform/pos_printing_service.h"
#include "printing/layout/pos_pdf_document.h"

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
    // caller, and then nothing was sent to a printer.
    static QCoro::Task<void> printReceipt(Json payload);
    static QCoro::Task<void> printReceiptSnapshot(JsonSnapshot snapshot);

    // The laid-out document, ready for toPdf(). `now` is the moment printed when the payload
    // carries none (the present moment when not given).
    static QCoro::Task<std::unique_ptr<PosPdfDocument>> buildReceiptDocument(
        Json payload, std::optional<QDateTime> now = std::nullopt);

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
};

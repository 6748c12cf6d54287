/*
 * Turns a receipt payload into a PDF and gets it onto paper. printReceipt drives the run: it reads
 * the layout, makes sure fonts are loaded, has buildReceiptDocument prepare and lay out the data,
 * then renders bytes for a named printer or the print dialog. Preparation awaits fonts and logo;
 * layout awaits nothing, which is what lets the two steps run on different threads. No state is
 * kept between calls.
 */
#include "printing/receipt/pos_receipt_printer.h"

#include "core/pos_device_binding.h"
#include "domain/mappers/receipt_layout_mapper.h"
#include "printing/output/pos_printer_cache.h"
#include "printing/output/pos_printer_match.h"
#include "printing/receipt/pos_receipt_a4_layout.h"
#include "printing/receipt/pos_receipt_data.h"
#include "printing/receipt/pos_receipt_thermal_layout.h"
#include "printing/toolkit/pos_paper_length.h"
#include "printing/toolkit/pos_receipt_logo.h"
#include "printing/toolkit/pos_receipt_pdf_fonts.h"

namespace {

PosPrintPaper receiptPaperOf(const PosReceiptLayout &layout)
{
    const PosPageFormat format = layout.pageFormat();
    return PosPrintPaper{format.widthPt, format.heightPt};
}

} // namespace

PosPdfPageFormat PosReceiptPrinter::pageFormatOf(const PosReceiptLayout &layout)
{
    return PosReceiptData::pageFormatOf(layout);
}

Json PosReceiptPrinter::applyLayoutFields(const Json &payload, const PosReceiptLayout &layout)
{
    return ReceiptLayoutMapper::applyLayoutFields(payload, layout);
}

std::optional<PosPrinterInfo> PosReceiptPrinter::chooseReceiptPrinter(const QList<PosPrinterInfo> &printers,
                                                                      const QString &wanted)
{
    // Say printers A and B, with B the default: a wanted name matching A gives A, one matching
    // neither gives B, and without a default flag the answer is A, by list order.
    if (std::optional<PosPrinterInfo> match = PosPrinterMatch::byName(printers, wanted))
        return match;
    for (const PosPrinterInfo &p : printers)
        if (p.isDefault)
            return p;
    if (!printers.isEmpty())
        return printers.first();
    return std::nullopt;
}

QCoro::Task<std::unique_ptr<PosPdfDocument>> PosReceiptPrinter::buildReceiptDocument(Json payload,
                                                                                    std::optional<QDateTime> now)
{
    const PosReceiptData data = co_await prepareReceipt(std::move(payload), now);
    co_return layOutReceipt(data);
}

QCoro::Task<PosReceiptData> PosReceiptPrinter::prepareReceipt(Json payload, std::optional<QDateTime> now)
{
    // Everything the payload holds is read (and checked) before anything is awaited.
    PosReceiptData data = PosReceiptData::fromPayload(payload, now.value_or(QDateTime::currentDateTime()));
    // Awaited for its effect alone; it must be finished before layOutReceipt, which cannot wait
    // for fonts.
    co_await PosReceiptPdfFonts::theme();
    if (data.layout().showLogo()) {
        const QString url = PosJsonReader::tolerant(data.restaurant()).text("logo", QString());
        data.setLogo(co_await PosReceiptLogo::load(url));
    }
    co_return data;
}

std::unique_ptr<PosPdfDocument> PosReceiptPrinter::layOutReceipt(const PosReceiptData &data)
{
    // A receipt longer than any paper leaves off its last lines, never its totals.
    const int lines = int(data.lines().size());
    // The callback lays out the whole receipt for a given number of kept lines. Of 40 lines, kept
    // = 40 uses the data unchanged, while kept = 25 uses a copy from withLinesKept, so the
    // caller's data stays whole.
    return PosPaperLength::layOutWithin(lines, [&data, lines](int kept) {
        const PosReceiptData shown = kept < lines ? data.withLinesKept(kept) : data;
        if (shown.layout().isA4())
            return PosReceiptA4Layout::layOut(shown);
        auto document = std::make_unique<PosPdfDocument>(shown.pageFormat());
        document->layout(PosReceiptThermalLayout::build(shown));
        return document;
    });
}

QCoro::Task<bool> PosReceiptPrinter::printReceiptSnapshot(JsonSnapshot snapshot)
{
    // Not a coroutine itself: the snapshot is converted during the call, and printReceipt owns the
    // resulting payload from then on.
    return printReceipt(snapshot.toJson());
}

QCoro::Task<bool> PosReceiptPrinter::printReceipt(Json payload, QPointer<PosPrintWindowWatch> watch)
{
    const PosReceiptLayout layout = PosReceiptData::layoutOf(payload);
    if (!PosReceiptPdfFonts::fontsReady())
        co_await PosReceiptPdfFonts::warmUp();
    const std::unique_ptr<PosPdfDocument> document = co_await buildReceiptDocument(payload);
    // The bytes are complete before any printer is looked up, so a build failure cannot leave a
    // job half sent.
    const QByteArray pdf = document->toPdf();
    const PosPrintPaper paper = receiptPaperOf(layout);
    const QString jobName = PosPrintingService::defaultJobName;

    if (layout.printMethod() == QLatin1String("direct")) {
        const QList<PosPrinterInfo> printers = co_await PosPrinterCache::listPrinters();
        const std::optional<PosDeviceBinding> binding = co_await PosDeviceBinding::load();
        // Without a saved binding the wanted name is empty.
        const QString wanted = binding ? binding->receiptPrinter.trimmed() : QString();
        if (const std::optional<PosPrinterInfo> printer = chooseReceiptPrinter(printers, wanted)) {
            // An exception here ends the coroutine, so the dialog below does not open as a second
            // attempt.
            co_await PosPrintingService::instance().printPdf(printer->name, pdf, jobName, paper);
            co_return true;
        }
    }
    // Reached for every method other than "direct", and for "direct" when no printer was found.
    co_return co_await PosPrintingService::printPdfWithDialog(pdf, jobName, paper, watch);
}

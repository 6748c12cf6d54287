/*
 * Turns PDF bytes into bitmaps, either as a list of images or painted onto a printer. Both ways
 * open the document through openPdfPages, which throws unless at least one page is readable, and
 * then take the pages in order through renderPdfPage. Page sizes come in points, 72 to the inch,
 * and are converted to pixels per page, so pages of different sizes may be mixed.
 */
#include "platform/pos_pdf_pages.h"

#include "platform/pos_printing_service.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfDocument>
#include <QPrinter>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// A document over the caller's bytes; they must outlive it.
struct PosPdfPagesSource
{
    // Declared before the document so that it is destroyed after it: the document reads from this
    // buffer for as long as it lives.
    QBuffer buffer;
    QPdfDocument document;
};

std::unique_ptr<PosPdfPagesSource> openPdfPages(const QByteArray &pdf)
{
    auto source = std::make_unique<PosPdfPagesSource>();
    source->buffer.setData(pdf);
    if (!source->buffer.open(QIODevice::ReadOnly))
        throw PosPrintingException("The PDF could not be read");
    // A buffer is no sequential device: the document reads it at once.
    source->document.load(&source->buffer);
    if (source->document.status() != QPdfDocument::Status::Ready || source->document.pageCount() < 1)
        throw PosPrintingException("The document is no readable PDF");
    return source;
}

// Qt Pdf leaves the page transparent where nothing is printed: lay it on white paper.
QImage renderPdfPage(QPdfDocument &document, int page, QSize pixels)
{
    const QImage ink = document.render(page, pixels);
    if (ink.isNull())
        throw PosPrintingException("A page of the PDF could not be rendered");
    QImage paper(ink.size(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter painter(&paper);
    painter.drawImage(0, 0, ink);
    painter.end();
    return paper;
}

} // namespace

QSize PosPdfPages::pixelsAt(const QSizeF &points, double dpi)
{
    // An A4 page of 595 × 842 points at 300 dpi gives 2479 × 3508 pixels. The lower bound of 1
    // keeps a tiny page from rounding to an empty size.
    return QSize(std::max(1, int(std::lround(points.width() * dpi / 72))),
                 std::max(1, int(std::lround(points.height() * dpi / 72))));
}

QList<QImage> PosPdfPages::render(const QByteArray &pdf, double dpi)
{
    // Written as a negation so that NaN is refused too.
    if (!(dpi > 0) || dpi > 1200)
        throw PosPrintingException("Resolution out of range");
    return render(pdf, [dpi](const QSizeF &points) { return pixelsAt(points, dpi); });
}

QList<QImage> PosPdfPages::render(const QByteArray &pdf, const std::function<QSize(const QSizeF &points)> &sizeFor,
                                  const std::function<bool()> &stop)
{
    const auto source = openPdfPages(pdf);
    QList<QImage> pages;
    for (int i = 0; i < source->document.pageCount(); ++i) {
        if (stop && stop())
            break;
        const QSize pixels = sizeFor(source->document.pagePointSize(i));
        // Empty means a width or height below 1, which a caller's sizeFor may return.
        if (pixels.isEmpty())
            throw PosPrintingException("Page size out of range");
        pages << renderPdfPage(source->document, i, pixels);
    }
    return pages;
}

void PosPdfPages::paint(const QByteArray &pdf, QPrinter &printer)
{
    const auto source = openPdfPages(pdf);
    // Above 300 dpi the bitmap of an A4 page grows past 100 MB and gains nothing on paper.
    const double printerDpi = printer.resolution();
    const double rasterDpi = std::min(printerDpi, 300.0);
    // Puts the origin at the corner of the paper instead of the printable area, so the page
    // rectangle below covers the whole sheet.
    printer.setFullPage(true);

    QPainter painter;
    for (int i = 0; i < source->document.pageCount(); ++i) {
        const QSizeF points = source->document.pagePointSize(i);
        // Size and margins are set before begin or newPage, since a page takes its layout when it
        // is started.
        printer.setPageSize(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch));
        printer.setPageMargins(QMarginsF(), QPageLayout::Point);
        if (i == 0) {
            if (!painter.begin(&printer))
                throw PosPrintingException("The printer could not be opened");
        } else if (!printer.newPage()) {
            painter.end();
            throw PosPrintingException("The printer refused a new page");
        }
        const QImage image = renderPdfPage(source->document, i, PosPdfPages::pixelsAt(points, rasterDpi));
        // The target is measured in printer pixels, not bitmap pixels: at 600 dpi an A4 width of
        // 595 points spans about 4958, and the 2479-pixel bitmap is stretched to fill it.
        painter.drawImage(QRectF(0, 0, points.width() * printerDpi / 72, points.height() * printerDpi / 72), image);
    }
    if (!painter.end())
        throw PosPrintingException("The printer did not take the document");
}

#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>

#include <functional>

class QPrinter;

// PDF pages through Qt Pdf, for the screen preview and for printers that cannot take PDF bytes
// (Windows). Blocking: call on a worker thread. Raise PosPrintingException for bytes that are no
// readable PDF.
namespace PosPdfPages {

QList<QImage> render(const QByteArray &pdf, double dpi);

// A page's size in pixels at a resolution, at least 1 × 1.
QSize pixelsAt(const QSizeF &points, double dpi);

// Each page drawn straight at the pixel size `sizeFor` gives for its size in points (a preview at
// the size it is shown, with no scaling afterwards). `stop` is asked before each page; when it says
// so the pages drawn so far are returned, for a caller that drops them.
QList<QImage> render(const QByteArray &pdf, const std::function<QSize(const QSizeF &points)> &sizeFor,
                     const std::function<bool()> &stop = {});

// Paints every page on the printer at the printer's resolution, each page on paper of its own size
// without margins; the printer's name, document name and copies are left as they are.
void paint(const QByteArray &pdf, QPrinter &printer);

} // namespace PosPdfPages

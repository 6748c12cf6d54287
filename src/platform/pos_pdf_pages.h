#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

class QPrinter;

// PDF pages through Qt Pdf, for the screen preview and for printers that cannot take PDF bytes
// (Windows). Blocking: call on a worker thread. Raise PosPrintingException for bytes that are no
// readable PDF.
namespace PosPdfPages {

QList<QImage> render(const QByteArray &pdf, double dpi);

// Paints every page on the printer at the printer's resolution, each page on paper of its own size
// without margins; the printer's name, document name and copies are left as they are.
void paint(const QByteArray &pdf, QPrinter &printer);

} // namespace PosPdfPages

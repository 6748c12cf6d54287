#pragma once

// Inside the platform layer only: what each operating system's printing file provides.

#include "platform/pos_printing_service.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QPrinter;

namespace PosPrintingBackend {

// The service of this operating system.
std::shared_ptr<PosPrintingService> makeSystemService();

// Prints the bytes on the printer the print dialog chose, with the copies asked for there. Runs on
// a worker thread; nobody else touches the printer meanwhile. Raises PosPrintingException.
void printOnChosenPrinter(QPrinter &printer, const QByteArray &pdf, const QString &jobName);

} // namespace PosPrintingBackend

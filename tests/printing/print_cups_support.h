#pragma once

#include "printing/pdf_probe.h"
#include "support/private_cups.h"

// Why the tests that print through a private CUPS and read the PDFs back cannot run here, or empty.
inline QString missingCupsPrintingTools()
{
    const QString missing = PrivateCups::missingTools();
    return missing.isEmpty() ? PdfProbe::missingTools() : missing;
}

#pragma once

#include "printing/pdf_probe.h"
#include "printing/print_test_support.h"
#include "support/private_cups.h"

// Why the tests that print through a private CUPS and read the PDFs back cannot run here, or empty.
inline QString missingCupsPrintingTools()
{
    const QString missing = PrivateCups::missingTools();
    return missing.isEmpty() ? PdfProbe::missingTools() : missing;
}

// For a test class that prints through a private CUPS: the compiled-in fonts loaded, or the reason
// why the class cannot run here.
inline QString readyForCupsPrinting()
{
    const QString missing = missingCupsPrintingTools();
    if (missing.isEmpty())
        loadPrintFonts();
    return missing;
}

/*
 * Fixes the shared 80 mm roll format and renders a finished report's content to PDF bytes.
 */
#include "printing/reports/pos_report_document.h"

#include "domain/value_objects/pos_receipt_layout.h"

PosPdfPageFormat PosReportDocument::roll80()
{
    return PosPdfPageFormat{PosPageFormat::roll80().widthPt, std::nullopt, QMarginsF(8, 8, 8, 8)};
}

QByteArray PosReportDocument::toPdf() const
{
    return PosPdfDocument::render(content, page, jobName);
}

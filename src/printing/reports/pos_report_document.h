#pragma once

#include "platform/pos_printing_service.h"
#include "printing/layout/pos_pdf_document.h"

#include <QByteArray>
#include <QString>

// A report built and ready for its print dialog: the content column, the paper it is laid out on
// and the job name the dialog is given.
struct PosReportDocument
{
    PosPdfNode content;
    PosPdfPageFormat page;
    // The printing service's default where the report names none.
    QString jobName = PosPrintingService::defaultJobName;

    // The 80 mm roll with 8 points on every side, for the reports that ignore the layout.
    static PosPdfPageFormat roll80();

    // The report frame. A roll is one page as high as its content; A4 flows onto further pages,
    // breaking between blocks and between table rows, so that no figure is cut off the paper.
    QByteArray toPdf() const;
    // The paper the print dialog is told of.
    PosPrintPaper paper() const { return PosPrintPaper{page.widthPt, page.heightPt}; }
};

#pragma once

#include "printing/layout/pos_pdf_document.h"

#include <QByteArray>
#include <QString>

class PosReceiptLayout;

// A report built and ready for its print dialog: the content column, the paper it is laid out on
// and the job name the dialog is given.
struct PosReportDocument
{
    // What the printing service calls a job when the report names none.
    static inline const QString defaultJobName = QStringLiteral("Document");

    PosPdfNode content;
    PosPdfPageFormat page;
    QString jobName = defaultJobName;

    // The paper of a layout (A4, or a 58 or 80 mm roll) with the layout's four margins.
    static PosPdfPageFormat pageOf(const PosReceiptLayout &layout);
    // The 80 mm roll with 8 points on every side, for the reports that ignore the layout.
    static PosPdfPageFormat roll80();

    // The report frame. A roll is one page as high as its content; A4 flows onto further pages,
    // breaking between blocks and between table rows, so that no figure is cut off the paper.
    QByteArray toPdf() const;
};

#pragma once

#include "core/json.h"
#include "domain/value_objects/pos_receipt_layout.h"
#include "printing/layout/pos_pdf_element.h"
#include "printing/toolkit/pos_receipt_spacing.h"

// How a report is put on paper, taken from the receipt layout: paper, base size, alignment,
// margins and line spacing.
class PosReportPrintStyle
{
public:
    static PosReportPrintStyle fromLayout(const PosReceiptLayout &layout);
    // The payload's "layout"; a missing or malformed one gives the default layout (80 mm roll,
    // size 13, spacing 4, normal density, centred, margins 8).
    static PosReportPrintStyle fromPayload(const Json &payload);

    const PosReceiptLayout &layout() const { return m_layout; }
    const PosReceiptSpacing &spacing() const { return m_spacing; }
    // Left for "start", centred otherwise.
    PosPdfAlign ta() const;
    // The base font size: 5 … 28 points, × 0.92 when compact.
    double fs() const;

private:
    PosReportPrintStyle(PosReceiptLayout layout, PosReceiptSpacing spacing)
        : m_layout(std::move(layout))
        , m_spacing(spacing)
    {
    }

    PosReceiptLayout m_layout;
    PosReceiptSpacing m_spacing;
};

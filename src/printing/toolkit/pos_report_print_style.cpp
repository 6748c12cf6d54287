/*
 * Builds a report's print style from a receipt layout object or from the "layout" entry of a JSON
 * payload. fromPayload() ends in fromLayout(), so the spacing is derived from the same layout that
 * is stored beside it.
 */
#include "printing/toolkit/pos_report_print_style.h"

#include "core/pos_json_type_error.h"
#include "domain/mappers/receipt_layout_mapper.h"

PosReportPrintStyle PosReportPrintStyle::fromLayout(const PosReceiptLayout &layout)
{
    return PosReportPrintStyle(layout, PosReceiptSpacing::fromLayout(layout));
}

PosReportPrintStyle PosReportPrintStyle::fromPayload(const Json &payload)
{
    PosReceiptLayout layout;
    if (payload.is_object()) {
        const auto it = payload.find("layout");
        if (it != payload.end()) {
            try {
                layout = ReceiptLayoutMapper::fromMap(*it);
            } catch (const PosJsonTypeError &) {
                layout = PosReceiptLayout();
            }
        }
    }
    return fromLayout(layout);
}

PosPdfAlign PosReportPrintStyle::ta() const
{
    // Tests the left bit alone: an alignment without it, right included, comes out centred.
    return m_layout.textAlign() & Qt::AlignLeft ? PosPdfAlign::Left : PosPdfAlign::Center;
}

double PosReportPrintStyle::fs() const
{
    return m_layout.baseFontSize();
}
